/*
 * Works out a render size from the device's screen size and hands it to an installed callback,
 * keeping the request in a static field either way.
 */
#include "core/setup_resolution.h"

#include <algorithm>

#include "platform/runtime/device.h"
#include "platform/runtime/log.h"

std::optional<SetupResolution::Resolution> SetupResolution::CappedResolution(int screenWidth, int screenHeight) {
  if (screenWidth <= 0 || screenHeight <= 0) return std::nullopt;
  // The cap of 1 prevents enlarging: 1536 x 2048 gets factor 0.5 and becomes 768 x 1024, while 800
  // x 600 stays as it is.
  float factor = std::min(1.0f, static_cast<float>(kMaxHeight) / static_cast<float>(screenHeight));
  Resolution r;
  r.width = static_cast<int>(static_cast<float>(screenWidth) * factor);
  r.height = static_cast<int>(static_cast<float>(screenHeight) * factor);
  return r;
}

void SetupResolution::Start() {
  const rt::Device& device = rt::Device::Instance();
  auto r = CappedResolution(device.screenWidth, device.screenHeight);
  if (!r) {
    rt::LogWarningf("Screen size {} x {} is not known yet; the render resolution is left as it is", device.screenWidth,
                    device.screenHeight);
    return;
  }
  lastRequest = r;
  if (applyResolution) applyResolution(*r);
  else rt::Logf("Render resolution {} x {} (no backend to apply it)", r->width, r->height);
}
