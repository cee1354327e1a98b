/*
 * Switches a sticker between its picture and one of two holders, and runs the sequence that
 * follows a tap. SetUnlocked may come before or after Start: before it, only visibility changes,
 * and Start then calls ShowState to load the sprite. A tap passes from OnMouseDown and OnMouseUp
 * to StickerClicked, which starts TapSequence; that in turn awaits AnimateSticker, which other
 * code can also run without a tap.
 */
#include "progress/sticker.h"

#include "platform/runtime/input.h"
#include "platform/runtime/log.h"
#include "platform/runtime/physics2d.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/tween.h"
#include "progress/progress_services.h"

namespace sticker {

void Show(const rt::Ref<rt::SpriteRenderer>& renderer, bool visible) {
  if (rt::SpriteRenderer* r = renderer.get()) r->SetEnabled(visible);
}

}  // namespace sticker

void Sticker::SetUnlocked(bool unlocked) {
  unlocked_ = unlocked;
  // Overwrites whatever ButtonEnabled held, so a caller that wants another value must set it after
  // this call. A locked sticker raises OnLockedStickerClicked only if ButtonEnabled was turned on
  // again that way.
  ButtonEnabled = unlocked;
  if (shown_) ShowState();
  else {
    sticker::Show(Holder, !unlocked && !UseRewardedHolder);
    sticker::Show(StickerImage, unlocked);
  }
}

void Sticker::Start() {
  // Without an image renderer shown_ stays false and no sound is loaded, so later SetUnlocked
  // calls keep to the visibility-only branch.
  if (!StickerImage) return;
  shown_ = true;
  ShowState();
  if (!AudioPath.empty()) sound_ = progress_services::LoadLocalizedClip(AudioPath);
}

void Sticker::ShowState() {
  rt::Resources& resources = rt::Runtime::Current().resources();
  const bool named = !ImagePath.empty();  // a bare template shows nothing until it is given a sticker
  if (unlocked_) {
    if (rt::SpriteRenderer* image = StickerImage.get()) {
      if (named) image->SetSprite(resources.LoadSprite(kImageFolder + ImagePath));
      image->SetEnabled(true);
    }
    sticker::Show(RewardedHolder, false);
    sticker::Show(Holder, false);
    return;
  }
  sticker::Show(StickerImage, false);
  sticker::Show(RewardedHolder, UseRewardedHolder);
  sticker::Show(Holder, !UseRewardedHolder);
  // The rewarded holder keeps the sprite it already has; only the plain holder gets one per
  // sticker, such as "stickersAlbum/images/gato_holder" for "images/gato".
  if (!UseRewardedHolder && named)
    if (rt::SpriteRenderer* holder = Holder.get())
      holder->SetSprite(resources.LoadSprite(kImageFolder + ImagePath + "_holder"));
}

rt::Seq Sticker::AnimateSticker() {
  float seconds = kSilentAnimationSeconds;
  if (sound_) {
    progress_services::PlaySingle(sound_);
    seconds = static_cast<float>(sound_->lengthSeconds);
  }
  co_await rt::Wait(seconds);
  OnStickerAnimationFinished.Raise(this);
}

void Sticker::SetSortingLayer(const std::string& layer) {
  // Passing true extends the search to inactive children, so a holder or picture that is switched
  // off is on the right layer when it appears later.
  for (rt::SpriteRenderer* r : gameObject()->GetComponentsInChildren<rt::SpriteRenderer>(true))
    r->sortingLayerName = layer;
}
void Sticker::BringToFront() { SetSortingLayer("PuzzleElements"); }
void Sticker::BringToModal1() { SetSortingLayer("modal1"); }
void Sticker::SendToBack() { SetSortingLayer("Holders"); }

void Sticker::OnMouseDown() { pressed_ = true; }

void Sticker::OnMouseUp() {
  if (!pressed_) return;
  pressed_ = false;
  if (rt::ReleasedAsTapOn(*gameObject())) StickerClicked();
}

void Sticker::StickerClicked() {
  if (!ButtonEnabled) return;
  if (!unlocked_) {
    OnLockedStickerClicked.Raise(this);
    return;
  }
  // A second tap during the sequence would record the enlarged sticker's position as its home, so
  // taps are dropped until it is back.
  if (tapRunning_) return;
  progress_services::PlayTick();
  OnStickerClicked.Raise(this);
  // A handler of OnStickerClicked may have destroyed this sticker, and no sequence may start on it
  // then.
  if (IsDestroyed()) return;
  StartSequence(TapSequence());
}

rt::Seq Sticker::TapSequence() {
  tapRunning_ = true;
  auto& tweens = rt::Tweens();
  // The way back leads to the position held at the moment of the tap. With a clip of 1.4 s the
  // waits add up to 0.3 + 1.4 + 0.3 = 2 s; without a sound they add up to 1.6 s.
  initialPosition_ = transform().position();
  BringToFront();
  tweens.Move(gameObject(), {0, 0, initialPosition_.z}, kTapMoveSeconds);
  tweens.Scale(gameObject(), kTapScale, kTapMoveSeconds);
  co_await rt::Wait(kTapMoveSeconds);
  co_await AnimateSticker();
  tweens.Move(gameObject(), initialPosition_, kTapMoveSeconds);
  tweens.Scale(gameObject(), 1.0f, kTapMoveSeconds);
  co_await rt::Wait(kTapMoveSeconds);
  SendToBack();
  tapRunning_ = false;
  OnStickerClosed.Raise(this);
}
