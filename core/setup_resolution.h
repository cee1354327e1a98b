#pragma once
// Caps the render resolution at a height of 1024 when it first becomes active.
#include <functional>
#include <optional>

#include "platform/runtime/object.h"

class SetupResolution : public rt::Component {
 public:
  struct Resolution {
    int width = 0;
    int height = 0;
    bool fullScreen = true;
    int refreshRate = 15;
    bool operator==(const Resolution&) const = default;
  };
  static constexpr int kMaxHeight = 1024;

  // factor = min(1, 1024 / height); the size is the integer part of width and height times the factor. Nothing
  // for a screen that is not ready yet (a side of 0 or less).
  static std::optional<Resolution> CappedResolution(int screenWidth, int screenHeight);

  // The backend applies the resolution (until it installs this, the request is only logged).
  static inline std::function<void(const Resolution&)> applyResolution;
  // The last resolution asked for.
  static inline std::optional<Resolution> lastRequest;

  void Start() override;
};
