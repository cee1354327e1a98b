#pragma once
// The only code that talks to the ad network: gathers the ad consent, starts the network once per process,
// keeps one banner, one interstitial, one rewarded ad and one rewarded interstitial loaded, retries failed
// loads with a growing delay, and reports what happens through its notifications (AdsManager subscribes).
//
// Every network callback is brought to the main thread before it touches anything (it runs at the start of a
// later frame), whatever thread the network raised it on. Retries run as sequences on the persistent
// application state (GameMaster), so they survive scene changes.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/sequence.h"
#include "platform/services/ads_network.h"
#include "platform/services/main_thread.h"
#include "services/ads/ad_events.h"

class AdNetworkController : public std::enable_shared_from_this<AdNetworkController> {
 public:
  explicit AdNetworkController(std::shared_ptr<svc::ads::AdNetwork> network);
  ~AdNetworkController();
  AdNetworkController(const AdNetworkController&) = delete;
  AdNetworkController& operator=(const AdNetworkController&) = delete;

  AdEvent OnAdLoadedEvent;             // any ad finished loading
  AdEvent OnAdFailedToLoadEvent;       // a banner or interstitial failed to load
  AdEvent OnAdOpeningEvent;            // a full-screen ad (or the banner's full-screen content) opened
  AdEvent OnAdFailedToShowEvent;       // a rewarded ad or rewarded interstitial failed to show
  AdEvent OnRewardedAdNotLoadedEvent;  // a rewarded ad was asked for but none is loaded
  AdEvent OnUserEarnedRewardEvent;     // the viewer earned the reward
  AdEvent OnAdClosedEvent;             // a full-screen ad (or the banner's full-screen content) closed
  AdEvent OnAdLeavingApplicationEvent; // never raised

  // Whether rewarded ads are loaded at all.
  bool RewardedAdsActive = false;
  // Test ads of the network instead of the configured units (off in the app).
  bool TestMode = false;

  // The developers' test devices (hashed device ids): deployment data, empty unless the configuration sets it.
  static inline std::vector<std::string> TestDeviceID;

  enum class StartState { NotStarted, Starting, Started };
  // The network's start-up state, for the whole process.
  static StartState NetworkStartState() { return static_cast<StartState>(startState_.load()); }
  static void ResetStartStateForTests() { startState_ = static_cast<int>(StartState::NotStarted); }

  void Initialize();

  void ShowBanner(bool portrait);
  void RequestBannerAd(bool portrait);
  void HideBannerAd();
  void DestroyBannerAd();

  void ShowInterstitialAd();
  void RequestAndLoadInterstitialAd();

  void ShowRewardedAd();
  void RequestAndLoadRewardedAd();

  void ShowRewardedInterstitialAd();
  void RequestAndLoadRewardedInterstitialAd();

  // A rewarded interstitial when UseRewardedInterstitialAds is on, else a rewarded ad, is held.
  bool IsRewardedAdLoaded() const;

  // ---- state, for tests and tools ----
  float InterstitialRetryDelay() const { return interstitialRetryDelay_; }
  float RewardedRetryDelay() const { return rewardedRetryDelay_; }
  float RewardedInterstitialRetryDelay() const { return rewardedInterstitialRetryDelay_; }
  bool HasBanner() const { return banner_ != nullptr; }
  bool HasInterstitial() const { return interstitial_ != nullptr; }
  bool HasRewarded() const { return rewarded_ != nullptr; }
  bool HasRewardedInterstitial() const { return rewardedInterstitial_ != nullptr; }
  bool RewardedFlag() const { return rewardedFlag_; }
  // The request every load sends: no targeting, the child audience's flags.
  static svc::ads::AdRequest MakeRequest();

  enum class AdKind { Interstitial, Rewarded, RewardedInterstitial };
  // Called by the retry sequence.
  void RetryNow(AdKind kind);

 private:
  void InitializeAdNetwork();
  void InitializeAdNetworkConsent();
  void OnInitializationComplete();
  void StartRetry(AdKind kind);
  void ResetRetryDelays();
  bool CanStartNetwork() const;
  // Runs `fn` on the main thread at the start of a later frame, unless this controller is gone by then.
  void ToMain(std::function<void(AdNetworkController&)> fn);

  void OnInterstitialLoaded(std::shared_ptr<svc::ads::InterstitialAd> ad, std::optional<svc::ads::AdError> error);
  void OnRewardedLoaded(std::shared_ptr<svc::ads::RewardedAd> ad, std::optional<svc::ads::AdError> error);
  void OnRewardedInterstitialLoaded(std::shared_ptr<svc::ads::RewardedInterstitialAd> ad,
                                    std::optional<svc::ads::AdError> error);

  std::shared_ptr<svc::ads::AdNetwork> network_;
  std::shared_ptr<svc::ads::ConsentComponent> consent_;
  svc::MainThreadTargetPtr mainThread_;

  std::unique_ptr<svc::ads::BannerView> banner_;
  uint64_t bannerSerial_ = 0;
  std::shared_ptr<svc::ads::InterstitialAd> interstitial_;
  std::shared_ptr<svc::ads::RewardedAd> rewarded_;
  std::shared_ptr<svc::ads::RewardedInterstitialAd> rewardedInterstitial_;

  float interstitialRetryDelay_ = 0;
  float rewardedRetryDelay_ = 0;
  float rewardedInterstitialRetryDelay_ = 0;
  bool rewardedFlag_ = false;

  static inline std::atomic<int> startState_{0};
};
