/*
 * Turns changes in the front layer's x into background movement, with lastX as the reference point
 * between calls. Start() zeroes lastX before restoring ScrollPosition, so the first UpdateLayers()
 * treats the whole restored offset as one movement and brings the layers along.
 */
#include "menus/menu/parallax_effect.h"

#include <cmath>

#include "platform/runtime/log.h"
#include "platform/runtime/tween.h"

void ParallaxEffect::Start() {
  lastX = 0;
  if (rt::GameObject* front = FrontLayer.get()) {
    rt::Vec3 p = front->transform().localPosition();
    front->transform().SetLocalPosition({ScrollPosition, p.y, 0});
  }
  UpdateLayers();
}

void ParallaxEffect::Update() { UpdateLayers(); }

void ParallaxEffect::UpdateLayers() {
  rt::GameObject* front = FrontLayer.get();
  if (!front) return;
  float x = front->transform().localPosition().x;
  if (x == lastX || !std::isfinite(x)) return;
  float dx = x - lastX;
  lastX = x;
  ScrollPosition = x;
  if (ParallaxFactor == 0 || !std::isfinite(ParallaxFactor)) {
    rt::LogWarningf("ParallaxEffect on \"{}\": ParallaxFactor {} cannot divide; the layers stay", gameObject()->name(),
                    ParallaxFactor);
    return;
  }
  for (size_t i = 0; i < Layers.size(); ++i) {
    rt::GameObject* layer = Layers[i].get();
    if (!layer) continue;
    // Later layers move less: with dx = 8 and a factor of 0.8, layer 0 moves by 10 and layer 1 by
    // 5.
    float step = dx / (ParallaxFactor * static_cast<float>(i + 1));
    if (static_cast<int>(i) == InvertScrollLayerIndex) step = -step;
    rt::Vec3 p = layer->transform().localPosition();
    layer->transform().SetLocalPosition({p.x + step, p.y, 0});
  }
}

void ParallaxEffect::ScrollToNewGame(float newGameX) {
  rt::GameObject* front = FrontLayer.get();
  if (!front) return;
  rt::Tweens().MoveX(front, newGameX, kScrollSeconds).SetDelay(kScrollDelay).SetLink(this);
}
