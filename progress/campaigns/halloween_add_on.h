#pragma once
// A Halloween decoration: when it starts it stays active exactly while Halloween runs today. Place it active in
// the scene (an inactive object never starts); it hides itself on the other days.
#include "platform/runtime/object.h"

class HalloweenAddOn : public rt::Component {
 public:
  void Start() override;
};
