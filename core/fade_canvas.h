#pragma once
// A full-screen layer that fades the scene in when it starts and out on request (onboarding's end).
#include "platform/runtime/object.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/tween.h"
#include "platform/runtime/ui.h"

class FadeCanvas : public rt::Component {
 public:
  static constexpr float kFadeSeconds = 0.5f;

  rt::Ref<rt::Image> FadeLayer;  // covers the screen
  bool FadeInOnStart = false;

  // To alpha 0: over 0.5 s with FadeInOnStart, at once otherwise. Once clear the layer stops catching taps.
  void FadeIn();
  // To alpha 1 over 0.5 s; the layer catches taps again.
  void FadeOut();
  bool IsFading() const { return fade_.IsActive(); }

  void Start() override;

  static void Reflect(auto& t) {
    t.Field("FadeLayer", &FadeCanvas::FadeLayer);
    t.Field("FadeInOnStart", &FadeCanvas::FadeInOnStart);
    t.Method("FadeIn", &FadeCanvas::FadeIn);
    t.Method("FadeOut", &FadeCanvas::FadeOut);
  }

 private:
  void FadeTo(float alpha, float seconds);
  rt::TweenHandle fade_;
};
