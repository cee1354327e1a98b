/*
 * Cycles the button's face through app pictures and keeps a badge for apps not seen yet. Start
 * shuffles the pictures, sets the badge from the stored count and starts an endless sequence; a
 * tap opens the dialog, stores the current count and hides the badge.
 */
#include "menus/dialogs/more_games_button_controller.h"

#include "audio/sound_manager.h"
#include "core/game_master.h"
#include "core/ui/random_helper.h"
#include "platform/runtime/log.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/tween.h"

void MoreGamesButtonController::Start() {
  if (auto* canvas = Canvas.get()) {
    canvas->overrideSorting = true;
    canvas->sortingLayerName = "Effects";
  }
  RandomHelper::Randomize(ButtonImages);
  const int count = static_cast<int>(ButtonImages.size());
  // With 5 pictures and a stored count of 3 the badge shows; after a tap has stored 5, a later
  // start hides it until the list grows.
  if (auto* badge = Notification.get()) badge->SetActive(count > 0 && GameMaster::MoreGamesCount() < count);
  // The sequence reads the first picture and divides by the list size, so it must not start on an
  // empty list.
  if (count > 0) StartSequence(FaceAnimation());
}

void MoreGamesButtonController::Fade(float alpha) {
  rt::SpriteRenderer* face = SpriteRenderer.get();
  if (!face) return;
  // The fade runs on after this call, so its lambdas hold a Ref and test it in case the face is
  // destroyed meanwhile.
  rt::Ref<rt::SpriteRenderer> target(face);
  rt::Tweens()
      .To<float>(
          face, [target] { return target ? target->color.a : 0.0f; },
          [target](float a) {
            if (target) target->color.a = a;
          },
          alpha, kFadeSeconds)
      .SetLink(this);
}

rt::Seq MoreGamesButtonController::FaceAnimation() {
  if (auto* face = SpriteRenderer.get()) face->color.a = 0;
  // Has no end; the index wraps. One picture takes 0.5 + 3.5 + 0.5 + 0.5 = 5 s, so three pictures
  // repeat every 15 s.
  for (size_t i = 0;; i = (i + 1) % ButtonImages.size()) {
    if (auto* face = SpriteRenderer.get()) face->SetSprite(ButtonImages[i]);
    Fade(1);
    // Fade only starts the tween and returns, so this wait lasts as long as the fade does.
    co_await rt::Wait(kFadeSeconds);
    co_await rt::Wait(kHoldSeconds);
    Fade(0);
    co_await rt::Wait(kFadeSeconds);
    co_await rt::Wait(kGapSeconds);
  }
}

void MoreGamesButtonController::Button_Clicked() {
  if (auto* s = SoundManager::instance.get()) s->PlayTick();
  if (!rt::Runtime::Current().InstantiateTemplate(kDialogTemplate, {0, 0, 0}))
    rt::LogErrorf("More games: the template \"{}\" could not be made", kDialogTemplate);
  GameMaster::SetMoreGamesCount(static_cast<int>(ButtonImages.size()));
  if (auto* badge = Notification.get()) badge->SetActive(false);
}
