#pragma once
// A cloud drifting across the sky: every frame its x grows by `Speed` world units (per frame). A cloud that has
// drifted out past the left edge (half the camera's view width plus its own width) comes back in on the right.
#include "platform/runtime/object.h"
#include "platform/runtime/registry.h"

class IntroCloudMovement : public rt::Component {
 public:
  float Speed = 1;

  void Update() override;

  static void Reflect(auto& t) { t.Field("Speed", &IntroCloudMovement::Speed); }
};
