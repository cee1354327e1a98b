#pragma once
// Scrolling background layers that follow a front layer (the menu's icon strip) at lower speeds.
//
// Every frame in which the front layer's x changed by dx, layer i (0-based) moves by dx / (ParallaxFactor x
// (i + 1)), the opposite way for the layer at InvertScrollLayerIndex (none by default). The front layer's x is
// kept in the class-level ScrollPosition, so the menu reopens where the child left it.
#include <vector>

#include "platform/runtime/object.h"
#include "platform/runtime/registry.h"

class ParallaxEffect : public rt::Component {
 public:
  rt::Ref<rt::GameObject> FrontLayer;
  std::vector<rt::Ref<rt::GameObject>> Layers;
  float ParallaxFactor = 0.8f;
  int InvertScrollLayerIndex = -2;
  float lastX = 0;

  // The front layer's x when the menu was last seen; survives scene changes, not the process.
  static inline float ScrollPosition = 0;

  static constexpr float kScrollDelay = 0.5f;
  static constexpr float kScrollSeconds = 1.0f;

  // After 0.5 s the front layer moves to x = newGameX over 1 s.
  void ScrollToNewGame(float newGameX);
  // Follows the front layer's movement since the last call.
  void UpdateLayers();

  // When it first becomes active: the front layer goes back to ScrollPosition and the layers follow it.
  void Start() override;
  void Update() override;

  static void Reflect(auto& t) {
    t.Field("FrontLayer", &ParallaxEffect::FrontLayer);
    t.Field("Layers", &ParallaxEffect::Layers);
    t.Field("ParallaxFactor", &ParallaxEffect::ParallaxFactor);
    t.Field("InvertScrollLayerIndex", &ParallaxEffect::InvertScrollLayerIndex);
    t.Method("ScrollToNewGame", &ParallaxEffect::ScrollToNewGame);
  }
};
