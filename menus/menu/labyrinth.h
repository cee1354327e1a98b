#pragma once
// The labyrinth icon's character: the icon's animation calls Walk() and StopWalk() as the character crosses the
// little maze, which switch the character's own walking animation (its animator's "Walk" bool) on and off.
#include "platform/runtime/object.h"
#include "platform/runtime/registry.h"

class Labyrinth : public rt::Component {
 public:
  static constexpr const char* kWalkParameter = "Walk";

  rt::Ref<rt::GameObject> Player;

  void Walk();
  void StopWalk();
  // Whether the character's walking animation is on.
  bool IsWalking() const;

  static void Reflect(auto& t) {
    t.Field("Player", &Labyrinth::Player);
    t.Method("Walk", &Labyrinth::Walk);
    t.Method("StopWalk", &Labyrinth::StopWalk);
  }

 private:
  void SetWalking(bool on);
};
