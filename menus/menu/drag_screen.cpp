/*
 * Takes one drag amount per frame from touch or mouse and turns it into a sideways shift for each
 * layer, with the last layer deciding whether the others may follow.
 */
#include "menus/menu/drag_screen.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/input.h"
#include "platform/runtime/log.h"
#include "platform/runtime/runtime.h"

void DragScreen::Update() {
  rt::Input& input = rt::Runtime::Current().input();
  if (input.GetMouseButtonDown(0)) mousePosXStart = input.mousePosition().x;
  bool oneTouchMoving = input.touchCount() == 1 && input.GetTouch(0).phase == rt::TouchPhase::Moved;
  if (!oneTouchMoving && !input.GetMouseButton(0)) return;
  float amount = oneTouchMoving ? input.GetTouch(0).deltaPosition.x : input.mousePosition().x - mousePosXStart;
  DragLayers(amount);
}

void DragScreen::DragLayers(float amount) {
  if (Layers.empty()) return;
  if (parallaxDivisor == 0 || !std::isfinite(parallaxDivisor) || !std::isfinite(amount)) {
    // Update comes here every frame of a drag, so the warning is given only once.
    if (!warned_)
      rt::LogWarningf("DragScreen on \"{}\": parallaxDivisor {} (or the drag) is not usable; nothing moves",
                      gameObject()->name(), parallaxDivisor);
    warned_ = true;
    return;
  }
  float low = std::min(minDragX, maxDragX), high = std::max(minDragX, maxDragX);
  rt::GameObject* last = Layers.back().get();
  for (size_t i = 0; i < Layers.size(); ++i) {
    rt::GameObject* layer = Layers[i].get();
    if (!layer) continue;
    rt::Vec3 p = layer->transform().localPosition();
    // With the default fields, a drag of 100 moves layer 0 by 100 * 0.1 * 1 / 10 = 1 and layer 2
    // by 3.
    float x = std::clamp(p.x + amount * DragSpeed * (parallaxIncrement + static_cast<float>(i)) / parallaxDivisor,
                         low, high);
    bool isLast = i + 1 == Layers.size();
    if (!isLast) {
      // The last layer has not moved yet this frame: its x is where it stood.
      float lastX = last ? last->transform().localPosition().x : 0;
      // The ends themselves count as reached. The last layer skips this test, so a drag back moves
      // it off the end and frees the others from the next frame on.
      if (!(lastX > minDragX && lastX < maxDragX)) continue;
    }
    layer->transform().SetLocalPosition({x, p.y, 0});
  }
}
