#pragma once
// A stream of balloons rising over the screen, and the balloon itself.
//
// BaloonCelebration sits on a rectangle (its RectTransform, or a zero-size one at its position) along which the
// balloons start: every 0.05 s one balloon of the next template appears at a random whole x inside the rectangle,
// scaled 0.70 to 0.99 and at alpha 0.8, and rises by itself. The celebration never destroys them: each balloon
// removes itself when a finger taps it (with a pop) or when it has risen above y = 2000.
#include <vector>

#include "platform/runtime/object.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/sequence.h"

class Baloon : public rt::Component {
 public:
  static constexpr float kRiseSpeed = 450;
  static constexpr float kTopY = 2000;

  void Start() override;
  void Update() override;
};

class BaloonCelebration : public rt::Component {
 public:
  std::vector<rt::Prefab> BaloonPrefabs;
  int BaloonCount = 200;
  int baloonIndex = 0;

  static constexpr float kSpawnInterval = 0.05f;

  // A sequence the caller runs and waits for; it ends when the last balloon has been released.
  rt::Seq Celebrate();
  // Advances baloonIndex (wrapping after the last template) and returns the template there; null without any.
  rt::GameObject* GetNextBaloonPrefab();

  static void Reflect(auto& t) {
    t.Field("BaloonPrefabs", &BaloonCelebration::BaloonPrefabs);
    t.Field("BaloonCount", &BaloonCelebration::BaloonCount);
  }
};
