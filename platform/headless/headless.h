#pragma once
// The headless backend: a virtual clock that advances the runtime by exact frames or seconds.
// Audio is recorded by the runtime's audio system (no backend attached), so tests assert what was heard.
#include "platform/runtime/runtime.h"

namespace rt {

class HeadlessClock {
 public:
  explicit HeadlessClock(Runtime& rt, float frameSeconds = 1.0f / 60.0f) : rt_(rt), dt_(frameSeconds) {}
  float frameSeconds() const { return dt_; }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) rt_.Frame(dt_);
  }
  // Whole frames until at least `seconds` of real time have passed.
  void Seconds(double seconds) {
    double target = rt_.time().unscaledTime + seconds - 1e-6;
    while (rt_.time().unscaledTime < target) rt_.Frame(dt_);
  }

 private:
  Runtime& rt_;
  float dt_;
};

}  // namespace rt
