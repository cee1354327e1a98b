/*
 * Converts between screen pixels, with y pointing down, and world units, with y pointing up,
 * around the camera position at the screen's centre. One scale, worldUnitsPerPixel, serves both
 * axes and underlies the view size and all conversions. It is recomputed on each call from the
 * design size and the screen size, which comes from SetScreenSize or else from the device.
 */
#include "platform/runtime/camera.h"

#include <algorithm>

#include "platform/runtime/device.h"
#include "platform/runtime/input.h"
#include "platform/runtime/log.h"
#include "platform/runtime/runtime.h"

namespace rt {

namespace camera_detail {
// The device's screen, or the landscape design size (logged once) when the device reports no usable size.
Camera::ScreenSizeValue DeviceScreen() {
  const Device& d = Device::Instance();
  if (d.screenWidth >= 1 && d.screenHeight >= 1) return {d.screenWidth, d.screenHeight};
  static bool reported = false;
  if (!reported) {
    reported = true;
    LogWarningf("Camera: the device reports a screen of {} x {} pixels; using 2208 x 1242", d.screenWidth,
                d.screenHeight);
  }
  return {static_cast<int>(kDesignSizeLandscape.x), static_cast<int>(kDesignSizeLandscape.y)};
}
}  // namespace camera_detail

Camera& Camera::Main() { return Runtime::Current().input().camera(); }

// A rejected size leaves the earlier one in force. Sizes of at least 1 keep the divisions by width
// and height valid.
void Camera::SetScreenSize(int width, int height) {
  if (width < 1 || height < 1) {
    LogErrorf("Camera: a screen of {} x {} pixels is not possible; the screen size stays {} x {}", width, height,
              pixelWidth(), pixelHeight());
    return;
  }
  screen_ = ScreenSizeValue{width, height};
}

int Camera::pixelWidth() const { return screen_ ? screen_->width : camera_detail::DeviceScreen().width; }
int Camera::pixelHeight() const { return screen_ ? screen_->height : camera_detail::DeviceScreen().height; }

float Camera::aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }

// For a 2208 x 1242 design on a 1104 x 828 screen the ratios are 2 and 1.5; taking 2 shows 2208 x
// 1656 units, so the spare room is vertical.
float Camera::worldUnitsPerPixel() const {
  Vec2 design = designSize();
  Vec2 screen = screenSize();
  // The larger ratio makes the whole design area fit: the other axis gets extra room.
  return std::max(design.x / screen.x, design.y / screen.y);
}

float Camera::orthographicSize() const { return worldUnitsPerPixel() * static_cast<float>(pixelHeight()) * 0.5f; }

Vec2 Camera::viewSize() const { return screenSize() * worldUnitsPerPixel(); }

Rect Camera::viewRect() const {
  Vec2 size = viewSize();
  return {position_.x - size.x * 0.5f, position_.y - size.y * 0.5f, size.x, size.y};
}

// With 2 units per pixel, a 1104 x 828 screen and the camera at the origin, pixel (0, 0) gives
// (-1104, 828). The result lies on the z = 0 plane.
Vec3 Camera::ScreenToWorld(Vec2 screen) const {
  float k = worldUnitsPerPixel();
  Vec2 half = screenSize() * 0.5f;
  return {position_.x + (screen.x - half.x) * k, position_.y + (half.y - screen.y) * k, 0.0f};
}

// Inverse of ScreenToWorld for x and y; the world z is ignored.
Vec2 Camera::WorldToScreen(Vec3 world) const {
  float k = worldUnitsPerPixel();
  Vec2 half = screenSize() * 0.5f;
  return {half.x + (world.x - position_.x) / k, half.y - (world.y - position_.y) / k};
}

// Converts a distance, not a point, so neither camera position nor screen centre enters: at 2
// units per pixel, (10, 10) becomes (20, -20).
Vec2 Camera::ScreenToWorldVector(Vec2 screenDelta) const {
  float k = worldUnitsPerPixel();
  return {screenDelta.x * k, -screenDelta.y * k};
}

}  // namespace rt
