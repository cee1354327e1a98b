/*
 * Runs the end-of-game progress dialog as a chain of events. Start computes the old and new bar
 * shares, prepares a hidden sticker and opens the dialog; the bar's finished event then decides
 * between opening the gift, waiting for Next and closing by itself. The gift path goes on through
 * the reveal and the flight to the album button. The paths that end the dialog meet in Close,
 * where closed_ lets only the first one through.
 */
#include "progress/user_progress_controller.h"

#include <algorithm>

#include "core/ui/ui_helper.h"
#include "platform/runtime/log.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/tween.h"
#include "progress/progress_services.h"
#include "progress/progress_visuals.h"
#include "progress/progression_manager.h"
#include "progress/sticker.h"
#include "progress/sticker_collection.h"

namespace user_progress_controller {

// Fires a trigger when the animator has a controller that knows it; false otherwise.
bool Fire(rt::Animator* animator, const char* trigger) {
  // Reports a missing animator, controller or parameter as false, which OpenGift uses to decide
  // whether it must run the animation events itself.
  if (!animator || !animator->controllerData() || !animator->HasParameter(trigger)) return false;
  animator->SetTrigger(trigger);
  return true;
}

}  // namespace user_progress_controller

void UserProgressController::Start() {
  animator_ = GetComponent<rt::Animator>();
  // Sampled once, so the game must subscribe before Start runs; a later subscriber would still be
  // called, but the dialog would close by itself instead of offering Next.
  hasCallback_ = OnProgressUpdated.Count() > 0;
  if (ProgressionManager::IsFinalLevelReached()) {
    ShowFinalState();
    return;
  }
  if (CircleNextButton) CircleNextButton->gameObject()->SetActive(false);

  int need = ProgressionManager::PointsToComplete();
  float collected = static_cast<float>(ProgressionManager::UserLevelPoints());
  if (need > 0) {
    // With 200 points needed, 50 collected and 30 new, the bar runs from 25 to 40. With 200 new
    // points the result of 125 is capped at 100, which opens the gift.
    StartProgress = std::clamp(collected / static_cast<float>(need) * 100.0f, 0.0f, 100.0f);
    FinalProgress = std::min((collected + static_cast<float>(Points)) / static_cast<float>(need) * 100.0f, 100.0f);
  } else {
    StartProgress = FinalProgress = 100;  // a level that needs nothing is full
  }
  rt::Logf("Final progress: {}", FinalProgress);

  if (ProgressBar) ProgressBar->OnProgressUpdated.Subscribe(this, &UserProgressController::ProgressBar_OnProgressUpdated);
  // Looks up the sticker before AddPoints below changes the stored progress.
  PrepareSticker();

  if (ModalContainer) ModalContainer->transform().SetLocalScale(0);
  progress_visuals::SetSprite(Title.get(), progress_services::LoadLocalizedSprite(kTitleSprite));
  UIHelper::ConfigureCanvasForModal(ModalCanvas.get(), "modal1");
  modal_.Opened(ModalBackdrop::DisableSceneButtons, gameObject());

  if (sticker_)
    sticker_->OnStickerAnimationFinished.Subscribe(this, &UserProgressController::Sticker_OnStickerAnimationFinished);

  Show();
  // Must follow the share calculation above, or the new points would be counted twice in
  // FinalProgress.
  ProgressionManager::AddPoints(Points);
}

void UserProgressController::ShowFinalState() {
  if (ModalContainer) ModalContainer->SetActive(false);
  progress_visuals::FadeTo(Overlay.get(), kOverlayAlpha, 0.5f);
  UIHelper::ConfigureCanvasForModal(ModalCanvas.get(), "modal1");
  modal_.Opened(ModalBackdrop::DisableSceneButtons, gameObject());
  if (CircleNextButton) CircleNextButton->gameObject()->SetActive(true);
}

// May leave sticker_ null; PlayStickerAnimation copes with that. The sticker waits at scale 0,
// shown as earned but not tappable, even if the bar turns out not to fill.
void UserProgressController::PrepareSticker() {
  const StickerEntry* entry = ProgressionManager::GetStickerForLevel();
  if (!entry) return;
  Sticker* s = entry->InstantiateSticker(gameObject());
  if (!s) return;
  s->SetUnlocked(true);
  s->ButtonEnabled = false;
  s->BringToModal1();
  s->transform().SetLocalScale(0);
  sticker_ = s;
}

void UserProgressController::Show() {
  progress_visuals::FadeTo(Overlay.get(), kOverlayAlpha, 0.2f);
  if (ProgressBar) ProgressBar->Progress = StartProgress;
  UIHelper::DisableButtonsInComponent(gameObject());
  // Runs when the dialog has finished growing, or at once without a container. Buttons stay
  // disabled until then, and Next is revealed only when a callback waits and no gift will follow.
  auto opened = [this] {
    UIHelper::EnableButtonsInComponent(gameObject());
    if (ProgressBar) ProgressBar->UpdateProgress(FinalProgress);
    if (hasCallback_ && FinalProgress < 100 && NextButton)
      user_progress_controller::Fire(NextButton->GetComponent<rt::Animator>(), "Show");
  };
  if (!ModalContainer) {
    opened();
    return;
  }
  rt::Tweens().Scale(ModalContainer.get(), 1.0f, 0.2f).SetEase(rt::Ease::OutExpo).SetLink(this).OnComplete(opened);
}

void UserProgressController::ProgressBar_OnProgressUpdated(ProgressBarController*, const rt::EventArgs&) {
  // A bar below 100 with a callback does nothing here: the dialog stays open until Next is tapped.
  if (FinalProgress >= 100) OpenGift();
  else if (!hasCallback_) StartSequence(CloseAfter(kAutoCloseSeconds));
}

void UserProgressController::OpenGift() {
  // Only the dialog's own trigger counts for the fallback, because its clip carries the events;
  // the gift box's result is ignored.
  bool dialogAnimated = user_progress_controller::Fire(animator_.get(), "AbrirRegalo");
  if (Regalo) user_progress_controller::Fire(Regalo->GetComponentInChildren<rt::Animator>(true), "AnimateOpening");
  if (!dialogAnimated) {
    // Without its opening animation nothing would call the events: run them now so the dialog still ends.
    rt::LogWarning("Progress screen has no \"AbrirRegalo\" animation; the sticker is shown at once");
    PlaySnareRoll();
    PlayStickerAnimation();
  }
}

void UserProgressController::PlaySnareRoll() { progress_services::PlaySingle(SnareRoll); }

void UserProgressController::PlayStickerAnimation() {
  // The animation event can arrive more than once or after closing; only the first call may start
  // the reveal.
  if (stickerAnimationStarted_ || closed_) return;
  stickerAnimationStarted_ = true;
  if (!sticker_) {
    // No sticker to show (it could not be made): the level is still complete, so the dialog just ends.
    StartSequence(CloseAfter(kAutoCloseSeconds));
    return;
  }
  StartSequence(progress_visuals::RevealSticker(sticker_, Confetti));
}

void UserProgressController::Sticker_OnStickerAnimationFinished(Sticker*, const rt::EventArgs&) {
  StartSequence(FlyAway());
}

rt::Seq UserProgressController::FlyAway() {
  // Close waits for the flight to end, because it destroys this object.
  co_await progress_visuals::FlyStickerToButton(sticker_, StickersButton, WaterDripAudio);
  Close();
}

rt::Seq UserProgressController::CloseAfter(float seconds) {
  co_await rt::Wait(seconds);
  Close();
}

void UserProgressController::NextClicked() {
  if (closed_) return;
  progress_services::PlayTick();
  Close();
}

void UserProgressController::Close() {
  if (closed_) return;
  // Set before the callback runs, so a callback that leads back here returns at once. The modal
  // session ends before the game is called, and destruction comes last so the listeners run while
  // the dialog still exists.
  closed_ = true;
  modal_.Close();
  OnProgressUpdated.Invoke();
  OnProgressUpdated.RemoveAllListeners();
  rt::Runtime& runtime = rt::Runtime::Current();
  runtime.Destroy(gameObject());
  runtime.resources().ReleaseUnused();
}

// Also reached after a normal Close, since that destroys the object.
void UserProgressController::OnDestroy() { modal_.Abandon(); }
