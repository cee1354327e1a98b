#pragma once
// A round-progress star of the games: lighting it pops the lit star in with a bounce; clearing it hides it.
#include "platform/runtime/object.h"
#include "platform/runtime/registry.h"

class GameProgressStar : public rt::Component {
 public:
  rt::Ref<rt::GameObject> EstrellaEncendida;  // the lit star, set in the scene

  static constexpr float kBounceSeconds = 0.5f;

  bool IsActive() const { return active; }
  // Off to on: the lit star appears from scale 0 with an out-bounce over 0.5 s (on twice does not replay it).
  // Off: the lit star is hidden.
  void SetActive(bool value);

  static void Reflect(auto& t) {
    t.Field("EstrellaEncendida", &GameProgressStar::EstrellaEncendida);
    t.Method("SetActive", &GameProgressStar::SetActive);
  }

 private:
  bool active = false;
};
