#pragma once
// The main camera: an orthographic view of the 2D world, and the screen it draws on.
//
// Screen space is in pixels from the top-left corner of the screen, y down. World space is in design pixels with
// the origin at the centre of the screen and y up. Landscape screens are designed at 2208 x 1242 and portrait
// screens (narrower than tall) at 1242 x 2208.
//
// The camera always shows the whole design area ("expand"): on a screen of another aspect ratio the view grows
// in one direction, never shrinks. On a screen of the design's aspect ratio the orthographic half-height is 621
// (landscape) or 1104 (portrait), so one world unit is one design pixel and canvases scaled against the design
// resolution have a world scale of exactly 1.
//
// There is one main camera per runtime (Camera::Main(), owned by the runtime's Input). Its screen size follows the
// device facts (Device::Instance()) unless SetScreenSize gives it one of its own; tests give it 2208 x 1242, where
// screen and design pixels coincide.
#include <optional>

#include "platform/runtime/math.h"

namespace rt {

inline constexpr Vec2 kDesignSizeLandscape{2208, 1242};
inline constexpr Vec2 kDesignSizePortrait{1242, 2208};

class Camera {
 public:
  struct ScreenSizeValue {
    int width, height;
  };
  Camera() = default;

  // The main camera of the current runtime.
  static Camera& Main();

  // ---- screen ----
  // Gives the camera a screen size of its own; a size below one pixel is logged and ignored.
  void SetScreenSize(int width, int height);
  // Back to following the device facts.
  void FollowDeviceScreen() { screen_.reset(); }
  int pixelWidth() const;
  int pixelHeight() const;
  Vec2 screenSize() const { return {static_cast<float>(pixelWidth()), static_cast<float>(pixelHeight())}; }
  bool IsPortrait() const { return pixelWidth() < pixelHeight(); }
  // 2208 x 1242 on landscape screens, 1242 x 2208 on portrait ones.
  Vec2 designSize() const { return IsPortrait() ? kDesignSizePortrait : kDesignSizeLandscape; }

  // ---- view ----
  // Where the camera looks (the world point at the centre of the screen); z is kept for callers and not used by
  // the projection.
  Vec3 position() const { return position_; }
  void SetPosition(Vec3 p) { position_ = p; }
  // Half the view's height in world units.
  float orthographicSize() const;
  // Width over height of the screen.
  float aspect() const;
  // The view's full width and height in world units.
  Vec2 viewSize() const;
  // The world rectangle the camera shows.
  Rect viewRect() const;
  // World units per screen pixel (the same on both axes).
  float worldUnitsPerPixel() const;

  // ---- conversions ----
  // The world point under a screen pixel, on the 2D plane (z = 0).
  Vec3 ScreenToWorld(Vec2 screen) const;
  // The screen pixel of a world point (its z is ignored).
  Vec2 WorldToScreen(Vec3 world) const;
  // A movement on the screen as a movement in the world (y flipped, scaled).
  Vec2 ScreenToWorldVector(Vec2 screenDelta) const;

 private:
  std::optional<ScreenSizeValue> screen_;
  Vec3 position_{};
};

}  // namespace rt
