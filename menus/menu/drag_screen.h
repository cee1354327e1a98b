#pragma once
// Drag-to-scroll for layered backgrounds: a one-finger drag (or the held mouse) moves every layer sideways,
// deeper layers by more of the drag, each within [minDragX, maxDragX]. The last layer leads: the others move
// only while it has not reached either end.
#include <vector>

#include "platform/runtime/object.h"
#include "platform/runtime/registry.h"

class DragScreen : public rt::Component {
 public:
  std::vector<rt::Ref<rt::GameObject>> Layers;
  float DragSpeed = 0.1f;
  float mousePosXStart = 0;
  float minDragX = -2500;
  float maxDragX = 2500;
  float parallaxIncrement = 1;
  float parallaxDivisor = 10;

  // One frame of dragging by `amount` screen pixels (the touch's movement, or the mouse's distance from where it
  // was pressed).
  void DragLayers(float amount);

  void Update() override;

  static void Reflect(auto& t) {
    t.Field("Layers", &DragScreen::Layers);
    t.Field("DragSpeed", &DragScreen::DragSpeed);
    t.Field("minDragX", &DragScreen::minDragX);
    t.Field("maxDragX", &DragScreen::maxDragX);
    t.Field("parallaxIncrement", &DragScreen::parallaxIncrement);
    t.Field("parallaxDivisor", &DragScreen::parallaxDivisor);
  }

 private:
  bool warned_ = false;
};
