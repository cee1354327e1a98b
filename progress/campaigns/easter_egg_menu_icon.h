#pragma once
// The menu's Easter decoration: on its first frame it hides itself unless Easter runs today.
#include "platform/runtime/object.h"

class EasterEggMenuIcon : public rt::Component {
 public:
  void Update() override;

 private:
  bool firstFrame = true;
};
