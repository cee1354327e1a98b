/*
 * Runs a dialog that offers a rewarded sticker for watching a video, and decides when a menu
 * button sparkles. Start picks the wording and one of two modes, a countdown to an automatic ad or
 * buttons to watch and close, and then subscribes to the ad events. Those events drive the rest: a
 * reward opens the gift, whose end closes the dialog, a failure shows an error, and an ad closed
 * without a reward closes the dialog. The flags closed_ and rewardHandled_ keep late or repeated
 * events from acting twice.
 */
#include "progress/sticker_of_the_day.h"

#include <cmath>

#include <fmt/format.h>

#include "core/dialogs/operation_result_controller.h"
#include "core/ui/ui_helper.h"
#include "localization/localization_manager.h"
#include "localization/localized_text.h"
#include "platform/runtime/log.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/tween.h"
#include "progress/progress_services.h"
#include "progress/progress_visuals.h"
#include "progress/progression_manager.h"
#include "progress/sticker_gift.h"
#include "services/ads/ads_manager.h"
#include "services/analytics/analytics_manager.h"
#include "services/remote/remote_services_manager.h"

namespace sticker_of_the_day {

void SetIdentifier(const rt::Ref<LocalizedText>& text, const char* identifier) {
  LocalizedText* t = text.get();
  if (!t) return;
  t->Identifier = identifier;
  // Changing the identifier only swaps the key, so the text is resolved again to match it.
  LocalizationManager::instance().ResolveText(*t);
}

void Show(rt::Component* c, bool visible) {
  if (c) c->gameObject()->SetActive(visible);
}

}  // namespace sticker_of_the_day

namespace sotd = sticker_of_the_day;

void StickerOfTheDay::Start() {
  IRemoteServicesWrapper* remote = RemoteServicesManager::Instance();
  if (ModalContainer) ModalContainer->transform().SetLocalScale(0);
  // Without remote services the countdown starts at 5 seconds, the sticker-of-the-day wording is
  // used and the interstitial mode stays off.
  timeLeft = remote ? static_cast<float>(NarrowRemoteInt(remote->RewardedInterstitialCountdown())) : 5.0f;

  int mode = remote ? NarrowRemoteInt(remote->RewardedStickersMode()) : ProgressionManager::StickerOfDeDay;
  // The title, the subtitle and the spoken prompt change together, so what is heard matches what
  // is written.
  if (mode == ProgressionManager::StickerOfDeDay) {
    sotd::SetIdentifier(Title, "StickerOfTheDay_Title");
    sotd::SetIdentifier(Text, "StickerOfTheDay_Subtitle");
    WatchAVideo = progress_services::LoadLocalizedClip("stickerOfTheDay/watch_a_video");
  } else {
    sotd::SetIdentifier(Title, "StickerOfTheDay_TitleWatch");
    sotd::SetIdentifier(Text, "WatchToWin_Subtitle");
    WatchAVideo = progress_services::LoadLocalizedClip("stickerOfTheDay/watch/watch_a_video");
  }
  progress_visuals::SetSprite(CountdownText.get(), progress_services::LoadLocalizedSprite(kCountdownPicture));

  useRewardedInterstitial_ = remote && remote->UseRewardedInterstitialAds();
  SetInterstitialMode(useRewardedInterstitial_);

  if (StickerGift) {
    StickerGift->OnAnimationEnded.Subscribe(this, &StickerOfTheDay::StickerGift_OnAnimationEnded);
    // The gift's Start records a sticker as earned, so its object is switched off here and
    // switched on only in AdsManager_OnRewarded.
    StickerGift->gameObject()->SetActive(false);
  }
  UIHelper::ConfigureCanvasForModal(ModalCanvas.get(), "modal1");
  modal_.Opened(ModalBackdrop::DisableSceneButtons, gameObject());
  SubscribeToAds();
  Show();
}

// Swaps two sets of controls: the countdown with NoThanks, or the watch button with the close
// button. Update calls it with false after the automatic ad, which leaves the user the buttons.
void StickerOfTheDay::SetInterstitialMode(bool on) {
  if (Countdown) Countdown->SetActive(on);
  sotd::Show(NoThanks.get(), on);
  sotd::Show(WatchButton.get(), !on);
  sotd::Show(CloseButton.get(), !on);
}

void StickerOfTheDay::Show() {
  progress_visuals::FadeTo(Overlay.get(), kOverlayAlpha, kShowSeconds);
  // The buttons stay disabled while the dialog grows, and the callback enables them again as the
  // spoken prompt starts. Without a container there is nothing to scale, so the callback runs
  // directly.
  UIHelper::DisableButtonsInComponent(gameObject());
  auto shown = [this] {
    progress_services::PlaySingle(WatchAVideo);
    UIHelper::EnableButtonsInComponent(gameObject());
  };
  if (!ModalContainer) {
    shown();
    return;
  }
  // The callback uses this, so the tween is linked to the component in case the dialog goes away
  // while it is still growing.
  rt::Tweens().Scale(ModalContainer.get(), 1.0f, kShowSeconds).SetEase(rt::Ease::OutExpo).SetLink(this).OnComplete(shown);
}

void StickerOfTheDay::Update() {
  if (!useRewardedInterstitial_ || closed_) return;
  // The time is tested before it is reduced, so the ad is requested one frame after the value
  // drops below zero. The flag is set before the request, and this branch cannot run twice.
  if (!interstitialDisplayed && timeLeft < 0) {
    interstitialDisplayed = true;
    AdsManager::ShowRewardedInterstitial();
    SetInterstitialMode(false);
    return;
  }
  if (interstitialDisplayed) return;
  // Unscaled time keeps the countdown running even if the game's time scale is changed or set to
  // 0.
  timeLeft -= rt::GetTime().unscaledDeltaTime;
  // Truncation shows whole seconds left: a start at 5 reads 4 after the first frame, and 0.4 reads
  // 0.
  if (CountdownTimer) CountdownTimer->SetText(fmt::format("{0}", static_cast<int>(std::trunc(timeLeft))));
}

void StickerOfTheDay::WatchVideo() {
  if (closed_) return;
  // Cuts off the spoken prompt; it has to come before PlayTick, or the click would be silenced
  // too.
  progress_services::StopAll();
  progress_services::PlayTick();
  AnalyticsManager::LogStickerOfTheDayWatchVideo();
  // Nothing is granted here; the outcome arrives through the handlers set up in SubscribeToAds.
  AdsManager::ShowRewarded();
}

void StickerOfTheDay::Close() {
  if (closed_) return;
  progress_services::PlayTick();
  CloseDialog();
}

// ---- the ads facade ----

void StickerOfTheDay::SubscribeToAds() {
  // The tokens are kept because these events belong to AdsManager and outlive the dialog;
  // UnsubscribeFromAds needs them to detach it.
  rewardedToken_ = AdsManager::OnRewarded.Subscribe(this, &StickerOfTheDay::AdsManager_OnRewarded);
  failedToken_ = AdsManager::OnRewardedFailedToShow.Subscribe(this, &StickerOfTheDay::AdsManager_OnRewardedFailedToShow);
  closedToken_ = AdsManager::OnAdClosed.Subscribe(this, &StickerOfTheDay::AdsManager_OnAdClosed);
}

void StickerOfTheDay::UnsubscribeFromAds() {
  if (rewardedToken_) AdsManager::OnRewarded.Unsubscribe(rewardedToken_);
  if (failedToken_) AdsManager::OnRewardedFailedToShow.Unsubscribe(failedToken_);
  if (closedToken_) AdsManager::OnAdClosed.Unsubscribe(closedToken_);
}

void StickerOfTheDay::AdsManager_OnRewarded(AdNetworkController*, const AdEventArgs&) {
  // A repeated reward event must not count a second reward in the analytics or open the gift
  // again.
  if (rewardHandled_ || closed_) return;
  rewardHandled_ = true;
  rt::Log("RECOMPENSA GANADA");
  AnalyticsManager::LogStickerOfTheDayRewarded();
  if (!StickerGift) {
    rt::LogError("The sticker-of-the-day dialog has no gift; the dialog closes");
    CloseDialog();
    return;
  }
  // The gift is activated before it is opened. If its Start has not run by then, AbrirRegalo only
  // notes the request and Start carries it out.
  StickerGift->gameObject()->SetActive(true);
  if (ModalContainer) ModalContainer->SetActive(false);
  StickerGift->AbrirRegalo();
}

void StickerOfTheDay::AdsManager_OnRewardedFailedToShow(AdNetworkController*, const AdEventArgs&) {
  rt::Log("AdsManager_OnRewardedFailedToShow");
  if (closed_ || IsDestroyed()) return;
  ShowError();
}

void StickerOfTheDay::ShowError() {
  // One error dialog at a time; the callback clears the reference, so a later failure can show a
  // new one.
  if (errorDialog_) return;
  OperationResultController* result = OperationResultController::ShowError(
      LocalizationManager::instance().TranslateText(kErrorText),
      [this](OperationResultController*, const rt::EventArgs&) {
        errorDialog_.Reset();
        if (!closed_) gameObject()->SetActive(true);
      },
      this);
  if (!result) return;
  errorDialog_ = result->gameObject();
  // The dialog is hidden behind the error and returns when the error is dismissed, unless it has
  // been closed meanwhile. If the error dialog could not be created, the early return leaves this
  // one visible.
  gameObject()->SetActive(false);
}

void StickerOfTheDay::AdsManager_OnAdClosed(AdNetworkController*, const AdEventArgs& args) {
  if (!args.Rewarded.has_value()) return;  // a banner or an interstitial
  // An ad closed without a reward ends the dialog. After a reward it stays open, even if Rewarded
  // is false, because the gift is still playing and closes it at its end.
  if (!*args.Rewarded && !rewardHandled_) CloseDialog();
}

// ---- the gift and closing ----

void StickerOfTheDay::StickerGift_OnAnimationEnded(::StickerGift*, const rt::EventArgs&) {
  // Raised before CloseDialog, which clears this event's subscribers.
  OnStickerAnimationCompleted.Raise(this);
  CloseDialog();
}

void StickerOfTheDay::CloseDialog() {
  if (closed_) return;
  // Set first, so that a handler of OnDialogClosed that calls back into the dialog finds it closed
  // already. The event is raised before the object is destroyed, which gives its handlers a valid
  // sender, and unused resources are released last.
  closed_ = true;
  modal_.Close();
  OnStickerAnimationCompleted.Clear();
  UnsubscribeFromAds();
  OnDialogClosed.Raise(this);
  rt::Runtime& runtime = rt::Runtime::Current();
  if (errorDialog_) runtime.Destroy(errorDialog_.get());
  runtime.Destroy(gameObject());
  runtime.resources().ReleaseUnused();
}

void StickerOfTheDay::OnDestroy() {
  // Covers a dialog destroyed without CloseDialog, for example along with its scene; the ad events
  // would otherwise keep calling it.
  UnsubscribeFromAds();
  modal_.Abandon();
}

// ---- the menu button ----

void StickerOfTheDayButton::PlaySparkle() {
  IRemoteServicesWrapper* remote = RemoteServicesManager::Instance();
  int mode = remote ? NarrowRemoteInt(remote->StickerOfTheDayMode()) : 0;
  // Once the sparkle has been recorded as played, modes 1 and 2 still repeat it on each call,
  // while other modes, including the 0 used without remote services, skip it.
  if (ProgressionManager::StickerOfTheDaySparklePlayed() && mode != 1 && mode != 2) return;
  if (StarsEffect) StarsEffect->Play();
  progress_services::PlaySparkle();
  ProgressionManager::SetStickerOfTheDaySparklePlayed(true);
}
