/*
 * Reads and writes the look of objects that may be world sprites or UI graphics, and runs the
 * timed sticker sequences. The sequences are coroutines that start tweens and then wait for
 * matching times, so tween lengths and waits have to be changed together.
 */
#include "progress/progress_visuals.h"

#include "platform/runtime/render.h"
#include "platform/runtime/ui.h"
#include "progress/progress_services.h"
#include "progress/sticker.h"

namespace progress_visuals {

float Alpha(rt::GameObject* object) {
  if (!object) return 0;
  // The sprite renderer wins when an object carries both kinds; SetAlpha uses the same order, so a
  // fade reads and writes the same component.
  if (auto* s = object->GetComponent<rt::SpriteRenderer>()) return s->color.a;
  if (auto* g = object->GetComponent<rt::Graphic>()) return g->color.a;
  return 0;
}

void SetAlpha(rt::GameObject* object, float alpha) {
  if (!object) return;
  if (auto* s = object->GetComponent<rt::SpriteRenderer>()) s->color.a = alpha;
  else if (auto* g = object->GetComponent<rt::Graphic>()) g->color.a = alpha;
}

rt::TweenHandle FadeTo(rt::GameObject* object, float alpha, float seconds) {
  if (!object) return {};
  rt::Ref<rt::GameObject> target(object);
  // The callbacks hold a Ref instead of the raw pointer and look the object up on each step, and
  // both helpers accept null.
  return rt::Tweens().To<float>(
      object, [target] { return Alpha(target.get()); }, [target](float a) { SetAlpha(target.get(), a); }, alpha,
      seconds);
}

void SetSprite(rt::GameObject* object, std::shared_ptr<rt::SpriteAsset> sprite) {
  if (!object || !sprite) return;
  if (auto* s = object->GetComponent<rt::SpriteRenderer>()) s->SetSprite(std::move(sprite));
  else if (auto* i = object->GetComponent<rt::Image>()) i->sprite = std::move(sprite);
}

rt::Seq RevealSticker(rt::Ref<Sticker> sticker, std::vector<rt::Ref<rt::ParticleSystem>> confetti) {
  for (auto& c : confetti)
    if (c) c->Play();
  if (!sticker) co_return;
  auto& tweens = rt::Tweens();
  tweens.Scale(sticker->gameObject(), kRevealScale, 0.5f).SetEase(rt::Ease::OutQuad);
  tweens.MoveY(sticker->gameObject(), kRevealHeight, 0.5f).SetEase(rt::Ease::OutQuad);
  co_await rt::Wait(0.5f);
  // The sticker may have been destroyed during the wait, so it is checked again before it is used.
  if (!sticker) co_return;
  tweens.MoveY(sticker->gameObject(), 0, 0.5f).SetEase(rt::Ease::OutQuad);
  co_await sticker->AnimateSticker();
}

rt::Seq FlyStickerToButton(rt::Ref<Sticker> sticker, rt::Ref<rt::GameObject> stickersButton,
                           std::shared_ptr<rt::AudioClip> waterDrip) {
  auto& tweens = rt::Tweens();
  if (stickersButton) FadeTo(stickersButton.get(), 1, 0.5f);
  co_await rt::Wait(0.5f);
  if (sticker) {
    rt::Vec3 target = stickersButton ? stickersButton->transform().position() : sticker->transform().position();
    // Keeps the sticker's own depth, so the flight changes only x and y.
    target.z = sticker->transform().position().z;
    tweens.Move(sticker->gameObject(), target, 0.5f);
    // Shrinking takes 0.1 s longer than the flight, so the drip sound below starts while the
    // sticker is still vanishing.
    tweens.Scale(sticker->gameObject(), 0.0f, 0.6f);
  }
  co_await rt::Wait(0.5f);
  progress_services::PlaySingle(waterDrip);
  if (stickersButton) tweens.Scale(stickersButton.get(), 1.1f, 0.15f);
  co_await rt::Wait(0.15f);
  if (stickersButton) tweens.Scale(stickersButton.get(), 1.0f, 0.15f);
  co_await rt::Wait(0.15f);
  co_await rt::Wait(0.5f);
}

}  // namespace progress_visuals
