#pragma once
// An Easter egg placed in a scene, with its own EggId (set in the scene, unique per egg).
//
// When it starts it hides itself if that egg was already found; on its first frame it hides itself unless
// Easter runs today. A tap (a press and release on its collider that did not move farther than the drag
// threshold, and not over UI, so a tap on a dialog in front of it never finds it) calls EggClicked: the egg is
// recorded as found at once, shrinks away, pops, and the progress screen gives the child 2 points. An egg already
// found ignores further taps, so two quick taps give the points once.
#include <string>

#include "platform/runtime/object.h"
#include "platform/runtime/registry.h"

class EasterEgg : public rt::Component {
 public:
  static constexpr int kPoints = 2;
  static constexpr float kShrinkSeconds = 0.1f;

  std::string EggId;

  void EggClicked();

  void Start() override;
  void Update() override;
  void OnMouseDown() override;
  void OnMouseUp() override;

  static void Reflect(auto& t) {
    t.Field("EggId", &EasterEgg::EggId);
    t.Method("EggClicked", &EasterEgg::EggClicked);
  }

 private:
  bool firstFrame = true;
  bool pressed_ = false;
};
