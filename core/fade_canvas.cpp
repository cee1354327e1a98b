/*
 * Moves one image's alpha between 0 and 1: both public fades end in FadeTo, which keeps a single
 * tween in fade_ and switches tap catching along with the alpha.
 */
#include "core/fade_canvas.h"

void FadeCanvas::Start() {
  if (rt::Image* layer = FadeLayer.get()) layer->color.a = 1;  // colour kept
  FadeIn();
}

void FadeCanvas::FadeIn() { FadeTo(0, FadeInOnStart ? kFadeSeconds : 0); }

void FadeCanvas::FadeOut() { FadeTo(1, kFadeSeconds); }

void FadeCanvas::FadeTo(float alpha, float seconds) {
  rt::Image* layer = FadeLayer.get();
  if (!layer) return;
  fade_.Kill();
  // A fade-out blocks taps from its first frame; a fade-in keeps blocking until done() runs.
  if (alpha > 0) layer->raycastTarget = true;
  rt::Ref<rt::Image> ref(layer);
  auto done = [ref, alpha] {
    if (rt::Image* l = ref.get()) l->raycastTarget = alpha > 0;
  };
  if (seconds <= 0) {
    layer->color.a = alpha;
    done();
    return;
  }
  fade_ = rt::Tweens()
              .To<float>(
                  layer, [ref] { return ref ? ref->color.a : 0.0f; },
                  [ref](float a) {
                    if (rt::Image* l = ref.get()) l->color.a = a;
                  },
                  alpha, seconds)
              .SetLink(this)
              .OnComplete(done);
}
