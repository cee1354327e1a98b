/*
 * Moves ads through a cycle of start, load, show and reload. Initialize settles the configuration
 * and consent, InitializeAdNetwork starts the network, and OnInitializationComplete asks for the
 * first full-screen ads. A load answer reaches its On...Loaded handler through ToMain; success
 * stores the ad and wires its callbacks, failure goes to StartRetry, whose sequence calls RetryNow
 * after the delay. Closing a full-screen ad asks for the next one. The rewarded kinds share
 * rewardedFlag_, which tells the closed event whether the viewer earned the reward.
 */
#include "services/ads/ad_network_controller.h"

#include <fmt/format.h>

#include "core/game_master.h"
#include "platform/runtime/camera.h"
#include "platform/runtime/log.h"
#include "platform/runtime/runtime.h"
#include "services/analytics/analytics_manager.h"
#include "services/remote/remote_services_manager.h"

namespace ad_network_controller {

using svc::ads::AdError;

IRemoteServicesWrapper* Remote() { return RemoteServicesManager::Instance(); }
bool AdsDisabled() { return RemoteServicesManager::AdsDisabled(); }
// Without remote services the answer is true, while the other switches read through Remote() fall
// back to off and the unit ids to an empty string.
bool RaiseOnMain() { return Remote() ? Remote()->RaiseAdEventsOnMainThread() : true; }
bool DisableConsent() { return Remote() && Remote()->AdNetworkDisableConsent(); }
bool UseRewardedInterstitials() { return Remote() && Remote()->UseRewardedInterstitialAds(); }
std::string BannerId() { return Remote() ? Remote()->AdNetworkBannerId() : std::string(); }
std::string InterstitialId() { return Remote() ? Remote()->AdNetworkInterstitialId() : std::string(); }
std::string RewardedId() { return Remote() ? Remote()->AdNetworkRewardedId() : std::string(); }
std::string RewardedInterstitialId() { return Remote() ? Remote()->AdNetworkRewardedInterstitialId() : std::string(); }

std::string ErrorText(const std::optional<AdError>& error) { return error ? error->message : std::string(); }

// Hosts the retry sequences when the application state is not there (tools, tests without a splash).
class AdsRetryHost : public rt::Component {};

// Finds a component to run the retry sequences on. GameMaster is preferred; otherwise the roots
// are searched for a live "[AdRetries]" object, so repeated retries share one holder instead of
// adding one each time.
rt::Component* RetryHost() {
  if (GameMaster::instance) return GameMaster::instance.get();
  rt::Runtime& runtime = rt::Runtime::Current();
  for (auto& root : runtime.roots())
    if (!root->IsDestroyed() && root->name() == "[AdRetries]")
      if (auto* host = root->GetComponent<AdsRetryHost>()) return host;
  rt::GameObject* holder = runtime.CreateObject("[AdRetries]");
  // Keeps the holder across scene loads; a wait that is still running would otherwise end with its
  // scene.
  runtime.DontDestroyOnLoad(holder);
  return holder->AddComponent<AdsRetryHost>();
}

// The arguments are taken by value because the sequence outlives the StartRetry call that made it.
// The weak pointer lets the controller be destroyed during the wait, in which case the retry does
// nothing.
rt::Seq RetryAfter(std::weak_ptr<AdNetworkController> controller, float seconds, AdNetworkController::AdKind kind) {
  co_await rt::Wait(seconds);
  if (auto c = controller.lock()) c->RetryNow(kind);
}

}  // namespace ad_network_controller

namespace anc = ad_network_controller;
using svc::ads::AdError;

// The network must not be null, since its consent component is fetched at once. The controller has
// to be owned by a shared_ptr: the callbacks reach it through weak_from_this(), which stays empty
// otherwise, and their work would be dropped.
AdNetworkController::AdNetworkController(std::shared_ptr<svc::ads::AdNetwork> network)
    : network_(std::move(network)), mainThread_(svc::BindMainThread()) {
  consent_ = network_->Consent();
}

// Only the banner is destroyed explicitly; the full-screen ads are just released with their shared
// pointers.
AdNetworkController::~AdNetworkController() {
  if (banner_) banner_->Destroy();
}

svc::ads::AdRequest AdNetworkController::MakeRequest() {
  svc::ads::AdRequest request;
  request.childDirected = svc::ads::ChildDirectedTag::ChildDirected;
  request.maxContentRating = svc::ads::MaxContentRating::G;
  return request;
}

// Holds the controller weakly twice over: network callbacks lock it to get here, and the posted
// task locks it again when it runs, because the controller may be destroyed between the two. `fn`
// should use the reference it is given rather than capture the controller.
void AdNetworkController::ToMain(std::function<void(AdNetworkController&)> fn) {
  std::weak_ptr<AdNetworkController> weak = weak_from_this();
  svc::PostToMain(mainThread_, [weak, fn = std::move(fn)] {
    if (auto self = weak.lock()) fn(*self);
  });
}

// ---- start-up and consent ----

bool AdNetworkController::CanStartNetwork() const {
  // A network without a consent component counts as Unknown, which does not permit a start; then
  // only the DisableConsent switch can start it.
  auto status = consent_ ? consent_->Status() : svc::ads::ConsentStatus::Unknown;
  return status == svc::ads::ConsentStatus::Obtained || status == svc::ads::ConsentStatus::NotRequired;
}

// May be called repeatedly: the configuration is applied and consent gathered again on each call,
// while InitializeAdNetwork lets only the first start through.
void AdNetworkController::Initialize() {
  network_->SetPauseAppDuringFullScreenAds(true);
  // The setting is optional because ToMain posts the work to the main thread whichever thread the
  // network uses.
  if (anc::RaiseOnMain()) network_->SetRaiseCallbacksOnMainThread(true);
  svc::ads::RequestConfiguration configuration;
  configuration.childDirected = svc::ads::ChildDirectedTag::ChildDirected;
  configuration.maxContentRating = svc::ads::MaxContentRating::G;
  configuration.testDeviceIds.push_back("SIMULATOR");
  // The list is copied here, so ids added to TestDeviceID later take effect only with another
  // Initialize.
  configuration.testDeviceIds.insert(configuration.testDeviceIds.end(), TestDeviceID.begin(), TestDeviceID.end());
  network_->SetRequestConfiguration(configuration);

  // A consent status already known from before starts the network without waiting for the new
  // gathering. Consent is still gathered afterwards, even when the switch made it unnecessary for
  // the start.
  if (anc::DisableConsent() || CanStartNetwork()) InitializeAdNetwork();
  InitializeAdNetworkConsent();
}

void AdNetworkController::InitializeAdNetworkConsent() {
  rt::Log("Gathering ad consent.");
  if (!consent_) return;
  consent_->GatherConsent([this_ = weak_from_this()](std::optional<AdError> error) {
    auto self = this_.lock();
    if (!self) return;
    self->ToMain([error](AdNetworkController& c) {
      if (error) rt::Log("Failed to gather consent with error: " + error->message);
      else rt::Log(std::string("Consent updated, status: ") + svc::ads::ConsentStatusName(c.consent_->Status()));
      // Checked after an error too: a failed update may leave an earlier status that still permits
      // the start. If the network was already started above, the call has no effect.
      if (c.CanStartNetwork()) c.InitializeAdNetwork();
    });
  });
}

// Claims the start by swapping NotStarted for Starting in one atomic step, so of two competing
// calls one proceeds and the other returns. The state is static and therefore shared by all
// controllers: one that finds the network Starting or Started returns here and does not get
// OnInitializationComplete.
void AdNetworkController::InitializeAdNetwork() {
  int expected = static_cast<int>(StartState::NotStarted);
  if (!startState_.compare_exchange_strong(expected, static_cast<int>(StartState::Starting))) return;
  rt::Log("Initializing the ad network.");
  network_->Initialize([this_ = weak_from_this()](std::optional<svc::ads::InitializationStatus> status) {
    if (!status) {
      // Any thread: only the atomic flag is touched here; the log line goes to the main thread.
      startState_ = static_cast<int>(StartState::NotStarted);
      if (auto self = this_.lock())
        self->ToMain([](AdNetworkController&) { rt::Log("Ad network initialization failed."); });
      return;
    }
    // Written before the controller is looked up, so the process-wide state is right even if the
    // controller that began the start is gone.
    startState_ = static_cast<int>(StartState::Started);
    if (auto self = this_.lock())
      self->ToMain([](AdNetworkController& c) {
        rt::Log("Ad network initialization completed.");
        c.OnInitializationComplete();
      });
  });
}

void AdNetworkController::OnInitializationComplete() {
  // The network is started even with ads disabled; only the loads are left out.
  if (anc::AdsDisabled()) return;
  RequestAndLoadInterstitialAd();
  // At most one rewarded kind is loaded at start-up, the same one IsRewardedAdLoaded looks at as
  // long as the remote switch keeps its value.
  if (RewardedAdsActive) {
    if (anc::UseRewardedInterstitials()) RequestAndLoadRewardedInterstitialAd();
    else RequestAndLoadRewardedAd();
  }
}

// ---- retries ----

void AdNetworkController::ResetRetryDelays() {
  interstitialRetryDelay_ = 0;
  rewardedRetryDelay_ = 0;
  rewardedInterstitialRetryDelay_ = 0;
}

// Adds a fixed step before waiting, so the first failure already waits. Successive interstitial
// failures wait 5, 10 and 15 seconds, the rewarded kinds 10, 20 and 30, until a load resets them.
// Each kind has its own delay, so failures of one do not slow the others.
void AdNetworkController::StartRetry(AdKind kind) {
  float* delay = kind == AdKind::Interstitial ? &interstitialRetryDelay_
                 : kind == AdKind::Rewarded   ? &rewardedRetryDelay_
                                              : &rewardedInterstitialRetryDelay_;
  *delay += kind == AdKind::Interstitial ? 5.0f : 10.0f;
  rt::Log(fmt::format("Waiting {} seconds to retry Ad loading", *delay));
  anc::RetryHost()->StartSequence(anc::RetryAfter(weak_from_this(), *delay, kind));
}

void AdNetworkController::RetryNow(AdKind kind) {
  switch (kind) {
    case AdKind::Interstitial: RequestAndLoadInterstitialAd(); break;
    case AdKind::Rewarded: RequestAndLoadRewardedAd(); break;
    case AdKind::RewardedInterstitial: RequestAndLoadRewardedInterstitialAd(); break;
  }
}

// ---- banner ----

void AdNetworkController::ShowBanner(bool portrait) {
  if (anc::AdsDisabled()) return;
  if (banner_) banner_->Show();
  else RequestBannerAd(portrait);
  rt::Log("SHOW BANNER");
}

// Replaces the banner instead of resizing it, because the adaptive size is computed for one
// orientation and the camera's current pixel width. The old banner is destroyed before the new one
// is created, so at most one is held.
void AdNetworkController::RequestBannerAd(bool portrait) {
  std::string unit = anc::BannerId();
  rt::Log("Requesting Banner with AdUnitID: " + unit);
  DestroyBannerAd();
  auto orientation = portrait ? svc::ads::BannerOrientation::Portrait : svc::ads::BannerOrientation::Landscape;
  svc::ads::AdSize size = network_->AnchoredAdaptiveBannerSize(orientation, rt::Camera::Main().pixelWidth());
  banner_ = network_->CreateBanner(unit, size, svc::ads::AdPosition::Bottom);
  // Each banner gets its own number, copied into its callbacks. If banner 1 queues a callback and
  // banner 2 replaces it before that runs, 1 no longer equals bannerSerial_ and the callback is
  // skipped.
  uint64_t serial = ++bannerSerial_;
  std::weak_ptr<AdNetworkController> weak = weak_from_this();
  // Callbacks of a banner that was replaced in the meantime are dropped.
  auto post = [weak, serial](std::function<void(AdNetworkController&)> fn) {
    if (auto self = weak.lock())
      self->ToMain([serial, fn = std::move(fn)](AdNetworkController& c) {
        // The null check covers a banner destroyed without a replacement: its serial would still
        // match.
        if (c.banner_ && c.bannerSerial_ == serial) fn(c);
      });
  };
  banner_->OnBannerAdLoaded = [post] {
    post([](AdNetworkController& c) {
      rt::Log("Banner ad loaded.");
      c.ResetRetryDelays();
      c.OnAdLoadedEvent.Raise(&c, {});
    });
  };
  // A failed banner is reported but not retried here; AdKind has no banner value, and a new
  // attempt needs another RequestBannerAd.
  banner_->OnBannerAdLoadFailed = [post](const AdError& error) {
    post([error](AdNetworkController& c) {
      rt::Log("Banner ad failed to load with error: " + error.message);
      c.OnAdFailedToLoadEvent.Raise(&c, AdEventArgs{std::nullopt, error.message, 0});
    });
  };
  banner_->OnAdImpressionRecorded = [post] {
    post([](AdNetworkController&) { rt::Log("Banner ad recorded an impression."); });
  };
  banner_->OnAdClicked = [post] { post([](AdNetworkController&) { rt::Log("Banner ad recorded a click."); }); };
  banner_->OnAdFullScreenContentOpened = [post] {
    post([](AdNetworkController& c) {
      rt::Log("Banner ad opening.");
      c.OnAdOpeningEvent.Raise(&c, {});
    });
  };
  banner_->OnAdFullScreenContentClosed = [post] {
    post([](AdNetworkController& c) {
      rt::Log("Banner ad closed.");
      c.OnAdClosedEvent.Raise(&c, {});
    });
  };
  // Loading comes last so that the callbacks are in place before a result can arrive.
  banner_->LoadAd(MakeRequest());
}

void AdNetworkController::HideBannerAd() {
  if (!banner_) return;
  rt::Log("HIDE BANNER");
  banner_->Hide();
}

// Leaves bannerSerial_ unchanged; callbacks still queued are stopped by the empty banner_. Calling
// it without a banner does nothing.
void AdNetworkController::DestroyBannerAd() {
  if (!banner_) return;
  banner_->Destroy();
  banner_.reset();
}

// ---- interstitial ----

void AdNetworkController::RequestAndLoadInterstitialAd() {
  std::string unit = anc::InterstitialId();
  rt::Log("Requesting Interstitial with AdUnitID: " + unit);
  if (interstitial_) {
    interstitial_->Destroy();
    interstitial_.reset();
  }
  network_->LoadInterstitial(unit, MakeRequest(),
                             [weak = weak_from_this()](std::shared_ptr<svc::ads::InterstitialAd> ad,
                                                       std::optional<AdError> error) {
                               if (auto self = weak.lock())
                                 self->ToMain([ad, error](AdNetworkController& c) { c.OnInterstitialLoaded(ad, error); });
                             });
}

// An answer without an error but also without an ad counts as a failure; its event then carries an
// empty message. The failure event is what makes AdsManager check the connectivity.
void AdNetworkController::OnInterstitialLoaded(std::shared_ptr<svc::ads::InterstitialAd> ad,
                                               std::optional<AdError> error) {
  if (error || !ad) {
    if (error) rt::Log("Interstitial ad failed to load with error: " + error->message);
    else rt::Log("Interstitial ad failed to load.");
    StartRetry(AdKind::Interstitial);
    OnAdFailedToLoadEvent.Raise(this, AdEventArgs{std::nullopt, anc::ErrorText(error), 0});
    return;
  }
  rt::Log("Interstitial ad loaded.");
  ResetRetryDelays();
  OnAdLoadedEvent.Raise(this, {});
  // Two requests can overlap, for example a retry and a direct call, so an ad from the other one
  // may already be stored. It is destroyed unless both answers brought the same object.
  if (interstitial_ && interstitial_ != ad) interstitial_->Destroy();
  interstitial_ = ad;
  std::weak_ptr<AdNetworkController> weak = weak_from_this();
  // The controller owns the ad and the ad owns this callback, so a strong pointer here would form
  // a cycle and keep both alive.
  ad->OnAdFullScreenContentOpened = [weak] {
    if (auto self = weak.lock())
      self->ToMain([](AdNetworkController& c) {
        rt::Log("Interstitial ad opening.");
        c.OnAdOpeningEvent.Raise(&c, {});
      });
  };
  ad->OnAdFullScreenContentClosed = [weak] {
    if (auto self = weak.lock())
      self->ToMain([](AdNetworkController& c) {
        rt::Log("Interstitial ad closed.");
        // The shown ad is given up and the next one requested before subscribers hear of the
        // close. The new answer cannot interrupt them, since it comes through ToMain in a later
        // frame.
        c.RequestAndLoadInterstitialAd();
        c.OnAdClosedEvent.Raise(&c, {});
      });
  };
}

void AdNetworkController::ShowInterstitialAd() {
  if (anc::AdsDisabled()) return;
  // Holding an ad is not enough: the ad itself must also say it can be shown. Otherwise the call
  // only logs, and raises no event.
  if (!interstitial_ || !interstitial_->CanShowAd()) {
    rt::Log("Interstitial ad is not ready yet");
    return;
  }
  interstitial_->Show();
  // Counted as soon as Show has been called, without waiting for the opened callback.
  AnalyticsManager::LogAdView();
}

// ---- rewarded ----

void AdNetworkController::RequestAndLoadRewardedAd() {
  std::string unit = anc::RewardedId();
  rt::Log("Requesting Rewarded Ad with AdUnitID: " + unit);
  network_->LoadRewarded(unit, MakeRequest(),
                         [weak = weak_from_this()](std::shared_ptr<svc::ads::RewardedAd> ad,
                                                   std::optional<AdError> error) {
                           if (auto self = weak.lock())
                             self->ToMain([ad, error](AdNetworkController& c) { c.OnRewardedLoaded(ad, error); });
                         });
}

// Both failure branches schedule a retry without raising OnAdFailedToLoadEvent, so a missing
// rewarded ad does not start AdsManager's connectivity check.
void AdNetworkController::OnRewardedLoaded(std::shared_ptr<svc::ads::RewardedAd> ad, std::optional<AdError> error) {
  if (error) {
    rt::Log("Rewarded ad failed to load with error: " + error->message);
    StartRetry(AdKind::Rewarded);
    return;
  }
  if (!ad) {
    StartRetry(AdKind::Rewarded);
    rt::Log("Rewarded ad failed to load.");
    return;
  }
  rt::Log("Rewarded ad loaded.");
  ResetRetryDelays();
  OnAdLoadedEvent.Raise(this, {});
  if (rewarded_ && rewarded_ != ad) rewarded_->Destroy();
  rewarded_ = ad;
  std::weak_ptr<AdNetworkController> weak = weak_from_this();
  ad->OnAdFullScreenContentOpened = [weak] {
    if (auto self = weak.lock())
      self->ToMain([](AdNetworkController& c) {
        rt::Log("Rewarded ad opening.");
        c.OnAdOpeningEvent.Raise(&c, {});
      });
  };
  ad->OnAdFullScreenContentClosed = [weak] {
    if (auto self = weak.lock())
      self->ToMain([](AdNetworkController& c) {
        rt::Log("Rewarded ad closed.");
        c.RequestAndLoadRewardedAd();
        // The flag is read when this task runs, not when the ad closes on the network's thread, so
        // a reward task that ran earlier is included. With no reward the event carries false,
        // which differs from the nullopt of events that say nothing about rewards.
        c.OnAdClosedEvent.Raise(&c, AdEventArgs{c.rewardedFlag_, {}, 0});
      });
  };
  ad->OnAdFullScreenContentFailed = [weak](const AdError& e) {
    if (auto self = weak.lock())
      self->ToMain([e](AdNetworkController& c) {
        rt::Log("Rewarded ad failed to show with error: " + e.message);
        c.OnAdFailedToShowEvent.Raise(&c, AdEventArgs{std::nullopt, e.message, 0});
      });
  };
}

// With no ad held, the caller learns it through OnRewardedAdNotLoadedEvent and rewardedFlag_ keeps
// its last value.
void AdNetworkController::ShowRewardedAd() {
  if (!rewarded_) {
    rt::Log("Rewarded ad is not ready yet.");
    OnRewardedAdNotLoadedEvent.Raise(this, {});
    return;
  }
  // The flag says whether this ad granted its reward: an earlier ad's reward must not count for it.
  rewardedFlag_ = false;
  // The reward is copied into the posted task because the reference belongs to the network's
  // callback, which has returned by the time the task runs.
  rewarded_->Show([weak = weak_from_this()](const svc::ads::Reward& reward) {
    if (auto self = weak.lock())
      self->ToMain([reward](AdNetworkController& c) {
        rt::Log(fmt::format("Rewarded ad granted a reward: {}", reward.amount));
        c.rewardedFlag_ = true;
        c.OnUserEarnedRewardEvent.Raise(&c, AdEventArgs{std::nullopt, {}, reward.amount});
      });
  });
}

// ---- rewarded interstitial ----

void AdNetworkController::RequestAndLoadRewardedInterstitialAd() {
  network_->LoadRewardedInterstitial(
      anc::RewardedInterstitialId(), MakeRequest(),
      [weak = weak_from_this()](std::shared_ptr<svc::ads::RewardedInterstitialAd> ad, std::optional<AdError> error) {
        if (auto self = weak.lock())
          self->ToMain([ad, error](AdNetworkController& c) { c.OnRewardedInterstitialLoaded(ad, error); });
      });
}

// Missing ads and errors both lead to a retry, with no load-failure event, as for rewarded ads. A
// success clears the delays of the other kinds too.
void AdNetworkController::OnRewardedInterstitialLoaded(std::shared_ptr<svc::ads::RewardedInterstitialAd> ad,
                                                       std::optional<AdError> error) {
  if (error || !ad) {
    if (error) rt::Log("Rewarded interstitial ad failed to load with error: " + error->message);
    else rt::Log("Rewarded interstitial ad failed to load.");
    StartRetry(AdKind::RewardedInterstitial);
    return;
  }
  rt::Log("Rewarded interstitial ad loaded.");
  ResetRetryDelays();
  OnAdLoadedEvent.Raise(this, {});
  if (rewardedInterstitial_ && rewardedInterstitial_ != ad) rewardedInterstitial_->Destroy();
  rewardedInterstitial_ = ad;
  std::weak_ptr<AdNetworkController> weak = weak_from_this();
  ad->OnAdFullScreenContentOpened = [weak] {
    if (auto self = weak.lock())
      self->ToMain([](AdNetworkController&) { rt::Log("Rewarded interstitial ad opening."); });
  };
  ad->OnAdFullScreenContentClosed = [weak] {
    if (auto self = weak.lock())
      self->ToMain([](AdNetworkController& c) {
        rt::Log("Rewarded interstitial ad closed.");
        c.RequestAndLoadRewardedInterstitialAd();
        c.OnAdClosedEvent.Raise(&c, AdEventArgs{c.rewardedFlag_, {}, 0});
      });
  };
  ad->OnAdFullScreenContentFailed = [weak](const AdError& e) {
    if (auto self = weak.lock())
      self->ToMain([e](AdNetworkController& c) {
        rt::Log("Rewarded interstitial ad failed to show with error: " + e.message);
        c.OnAdFailedToShowEvent.Raise(&c, AdEventArgs{std::nullopt, e.message, 0});
      });
  };
}

void AdNetworkController::ShowRewardedInterstitialAd() {
  if (!rewardedInterstitial_) {
    rt::Log("Rewarded interstitial ad is not ready yet.");
    OnRewardedAdNotLoadedEvent.Raise(this, {});
    return;
  }
  // The flag is shared with ShowRewardedAd, so it is cleared here as well; a reward from either
  // kind would otherwise be reported when this ad closes.
  rewardedFlag_ = false;
  rewardedInterstitial_->Show([weak = weak_from_this()](const svc::ads::Reward& reward) {
    if (auto self = weak.lock())
      self->ToMain([reward](AdNetworkController& c) {
        rt::Log(fmt::format("Rewarded interstitial granded a reward: {}", reward.amount));
        c.rewardedFlag_ = true;
        c.OnUserEarnedRewardEvent.Raise(&c, AdEventArgs{std::nullopt, {}, reward.amount});
      });
  });
}

// Tests only whether an ad is held, for the kind the remote switch selects now. With the switch on
// and just a plain rewarded ad held, the answer is false.
bool AdNetworkController::IsRewardedAdLoaded() const {
  return anc::UseRewardedInterstitials() ? rewardedInterstitial_ != nullptr : rewarded_ != nullptr;
}
