#pragma once
// The headless backend: a virtual clock that advances the runtime by exact frames or seconds, and scripted
// touches in design (world) coordinates. Audio is recorded by the runtime's audio system (no backend attached),
// so tests assert what was heard through Runtime::audio().history().
#include "platform/runtime/input.h"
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
  // Frames until `done` holds; false once `seconds` of virtual time passed without it.
  template <class Done>
  bool RunUntil(Done&& done, double seconds) {
    double end = rt_.time().unscaledTime + seconds;
    while (!done()) {
      if (rt_.time().unscaledTime > end) return false;
      rt_.Frame(dt_);
    }
    return true;
  }

  // A finger touching and lifting at a world point: pressed in one frame, released in the next.
  void Tap(Vec2 world, int finger = 0) {
    Vec2 s = ToScreen(world);
    rt_.input().InjectTouch(finger, TouchPhase::Began, s);
    rt_.Frame(dt_);
    rt_.input().InjectTouch(finger, TouchPhase::Ended, s);
    rt_.Frame(dt_);
  }
  // A finger dragged from one world point to another over `frames` frames, then lifted.
  void Drag(Vec2 from, Vec2 to, int frames = 10, int finger = 0) {
    rt_.input().InjectTouch(finger, TouchPhase::Began, ToScreen(from));
    rt_.Frame(dt_);
    for (int i = 1; i <= frames; ++i) {
      float t = static_cast<float>(i) / static_cast<float>(frames);
      rt_.input().InjectTouch(finger, TouchPhase::Moved, ToScreen(from + (to - from) * t));
      rt_.Frame(dt_);
    }
    rt_.input().InjectTouch(finger, TouchPhase::Ended, ToScreen(to));
    rt_.Frame(dt_);
  }
  Vec2 ToScreen(Vec2 world) const { return rt_.input().camera().WorldToScreen(Vec3(world, 0)); }

 private:
  Runtime& rt_;
  float dt_;
};

}  // namespace rt
