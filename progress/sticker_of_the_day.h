#pragma once
// The sticker-of-the-day dialog (template "prefab/StickerOfTheDay") and the menu button's sparkle.
//
// The dialog invites the child to watch a video; when the ads facade reports the reward, the gift opens and the
// next rewarded sticker flies into the album button, then the dialog closes. In rewarded-interstitial mode a
// countdown starts the ad by itself. The reward is handled once per dialog (a second report does nothing), a
// video left before its reward closes the dialog, and a video that cannot be shown brings up the no-internet
// message, after which the dialog comes back.
//
// The dialog listens to the facade only while it exists: its subscriptions are dropped when it closes and,
// should it be destroyed some other way, when it is destroyed.
#include <memory>

#include "core/ui/modal_dialog.h"
#include "localization/localized_text.h"
#include "platform/runtime/event.h"
#include "platform/runtime/object.h"
#include "platform/runtime/particles.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/render.h"
#include "platform/runtime/resources.h"
#include "platform/runtime/ui.h"
#include "services/ads/ad_events.h"

class StickerGift;

class StickerOfTheDay : public rt::Component {
 public:
  // Set in the template.
  rt::Ref<rt::Canvas> ModalCanvas;
  rt::Ref<rt::GameObject> ModalContainer;
  rt::Ref<rt::GameObject> Overlay;
  rt::Ref<LocalizedText> Title;
  rt::Ref<LocalizedText> Text;
  rt::Ref<rt::Button> WatchButton;
  rt::Ref<rt::Button> CloseButton;
  rt::Ref<::StickerGift> StickerGift;
  rt::Ref<rt::GameObject> Countdown;
  rt::Ref<rt::GameObject> CountdownText;  // the countdown's button picture
  rt::Ref<rt::Text> CountdownTimer;
  rt::Ref<rt::Button> NoThanks;

  // Set by the code.
  float timeLeft = 0;
  bool interstitialDisplayed = false;
  std::shared_ptr<rt::AudioClip> WatchAVideo;

  rt::Event<StickerOfTheDay*> OnStickerAnimationCompleted;
  rt::Event<StickerOfTheDay*> OnDialogClosed;

  static constexpr float kOverlayAlpha = 0.8f;
  static constexpr float kShowSeconds = 0.5f;
  static constexpr const char* kCountdownPicture = "stickerOfTheDay/watch/btn";
  static constexpr const char* kErrorText = "InternetUnaviable";

  bool IsClosed() const { return closed_; }
  bool RewardReceived() const { return rewardHandled_; }

  // The watch button.
  void WatchVideo();
  // The close and no-thanks buttons.
  void Close();

  // Handlers of the ads facade's events.
  void AdsManager_OnRewarded(AdNetworkController* sender, const AdEventArgs& args);
  void AdsManager_OnRewardedFailedToShow(AdNetworkController* sender, const AdEventArgs& args);
  void AdsManager_OnAdClosed(AdNetworkController* sender, const AdEventArgs& args);

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  static void Reflect(auto& t) {
    t.Field("ModalCanvas", &StickerOfTheDay::ModalCanvas);
    t.Field("ModalContainer", &StickerOfTheDay::ModalContainer);
    t.Field("Overlay", &StickerOfTheDay::Overlay);
    t.Field("Title", &StickerOfTheDay::Title);
    t.Field("Text", &StickerOfTheDay::Text);
    t.Field("WatchButton", &StickerOfTheDay::WatchButton);
    t.Field("CloseButton", &StickerOfTheDay::CloseButton);
    t.Field("StickerGift", &StickerOfTheDay::StickerGift);
    t.Field("Countdown", &StickerOfTheDay::Countdown);
    t.Field("CountdownText", &StickerOfTheDay::CountdownText);
    t.Field("CountdownTimer", &StickerOfTheDay::CountdownTimer);
    t.Field("NoThanks", &StickerOfTheDay::NoThanks);
    t.Method("WatchVideo", &StickerOfTheDay::WatchVideo);
    t.Method("Close", &StickerOfTheDay::Close);
  }

 private:
  void SetInterstitialMode(bool on);
  void CloseDialog();
  void Show();
  void SubscribeToAds();
  void UnsubscribeFromAds();
  void StickerGift_OnAnimationEnded(::StickerGift* sender, const rt::EventArgs& args);
  void ShowError();

  ModalSession modal_;
  bool useRewardedInterstitial_ = false;
  bool rewardHandled_ = false;
  bool closed_ = false;
  rt::SubscriptionToken rewardedToken_, failedToken_, closedToken_;
  rt::Ref<rt::GameObject> errorDialog_;
};

// The menus' sticker-of-the-day button: its own animation calls PlaySparkle.
class StickerOfTheDayButton : public rt::Component {
 public:
  rt::Ref<rt::ParticleSystem> StarsEffect;

  // Sparkles once after each earned rewarded sticker (mode 0), or whenever asked (modes 1 and 2).
  void PlaySparkle();

  static void Reflect(auto& t) {
    t.Field("StarsEffect", &StickerOfTheDayButton::StarsEffect);
    t.Method("PlaySparkle", &StickerOfTheDayButton::PlaySparkle);
  }
};
