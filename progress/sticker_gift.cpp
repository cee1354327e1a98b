/*
 * Hands out one rewarded sticker and plays the show around it. Start creates and records the
 * sticker, AbrirRegalo starts the opening, and PlayStickerAnimation reveals the sticker. When the
 * sticker reports that its animation has finished, FlyAway runs and raises OnAnimationEnded, which
 * the surrounding dialog waits for before it closes.
 */
#include "progress/sticker_gift.h"

#include "platform/runtime/log.h"
#include "progress/progress_services.h"
#include "progress/progress_visuals.h"
#include "progress/progression_manager.h"
#include "progress/sticker.h"
#include "progress/sticker_collection.h"

namespace sticker_gift {

// Returns false when the animator, its controller or the trigger is missing, which lets the caller
// choose a fallback.
bool Fire(rt::Animator* animator, const char* trigger) {
  if (!animator || !animator->controllerData() || !animator->HasParameter(trigger)) return false;
  animator->SetTrigger(trigger);
  return true;
}

}  // namespace sticker_gift

void StickerGift::Start() {
  animator_ = GetComponent<rt::Animator>();
  started_ = true;
  ConfigureSticker();
  if (AbrirAlIniciar) AbrirRegalo();
}

void StickerGift::ConfigureSticker() {
  const StickerEntry* entry = ProgressionManager::GetRewardedStickerForLevel();
  if (!entry) {
    rt::LogWarning("Every rewarded sticker is earned already; the gift has nothing to give");
    return;
  }
  ::Sticker* s = entry->InstantiateSticker(gameObject());
  if (!s) return;
  s->SetUnlocked(true);
  // Must follow SetUnlocked, which turns ButtonEnabled on; the sticker in the gift is not meant to
  // react to taps.
  s->ButtonEnabled = false;
  s->BringToModal1();
  s->transform().SetLocalScale(0);
  Sticker = s;
  // Recorded only once the sticker object exists, so a sticker that could not be created is not
  // counted as earned.
  ProgressionManager::UnlockRewardedSticker();
  s->OnStickerAnimationFinished.Subscribe(this, &StickerGift::Sticker_OnStickerAnimationFinished);
}

void StickerGift::AbrirRegalo() {
  if (!started_) {
    AbrirAlIniciar = true;
    return;
  }
  if (opened_) return;
  opened_ = true;
  progress_services::PlaySingle(SnareRoll);
  bool animated = sticker_gift::Fire(animator_.get(), "AbrirRegalo");
  if (Regalo) sticker_gift::Fire(Regalo->GetComponentInChildren<rt::Animator>(true), "AnimateOpening");
  // Without the opening animation no animation event would call PlayStickerAnimation, and the gift
  // would never end.
  if (!animated) {
    rt::LogWarning("Sticker gift has no \"AbrirRegalo\" animation; the sticker is shown at once");
    PlayStickerAnimation();
  }
}

void StickerGift::PlayStickerAnimation() {
  // The animation event and the fallback in AbrirRegalo can both arrive here; only the first call
  // counts.
  if (stickerAnimationStarted_) return;
  stickerAnimationStarted_ = true;
  if (!Sticker) {
    StartSequence(EndWithoutSticker());
    return;
  }
  StartSequence(progress_visuals::RevealSticker(Sticker, Confetti));
}

void StickerGift::Sticker_OnStickerAnimationFinished(::Sticker*, const rt::EventArgs&) { StartSequence(FlyAway()); }

rt::Seq StickerGift::FlyAway() {
  co_await progress_visuals::FlyStickerToButton(Sticker, StickersButton, WaterDripAudio);
  OnAnimationEnded.Raise(this);
}

rt::Seq StickerGift::EndWithoutSticker() {
  // With no sticker to show, OnAnimationEnded still follows after half a second, so the dialog
  // does not stay open.
  co_await rt::Wait(0.5f);
  OnAnimationEnded.Raise(this);
}
