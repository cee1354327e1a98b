#pragma once
// The ads facade every feature uses: the banner, interstitials and rewarded ads, and the events of the reward.
// Features never talk to the ad network; the facade drives the AdNetworkController it makes on the first
// Initialize (a menu start) and keeps for the process.
//
// Offline: when a banner or interstitial fails to load and the device turns out to be offline, the next
// interstitial is replaced by the app's own no-internet dialog (when the remote switch allows it). The
// connectivity check runs on the probe thread; the frame loop goes on while it runs.
//
// Main thread only. Subscribers of the three events are dropped when their owner is destroyed.
#include <cstdint>
#include <functional>
#include <memory>

#include "services/ads/ad_events.h"
#include "services/ads/ad_network_controller.h"
#include "services/ads/video_ad_network_controller.h"

class AdsManager {
 public:
  AdsManager() = delete;

  static inline AdEvent OnRewarded;              // the viewer earned the reward of a rewarded ad
  static inline AdEvent OnRewardedFailedToShow;  // a rewarded ad failed to show or was not loaded
  static inline AdEvent OnAdClosed;              // a full-screen ad (or the banner's full-screen content) closed

  static inline bool showNoInternetAd = false;
  static inline std::shared_ptr<AdNetworkController> client;
  static inline std::shared_ptr<VideoAdNetworkController> VideoAdNetworkClient;
  static inline bool IsBannerPortrait = false;
  static inline bool IsBannerVisible = false;

  // Called by the menus when their scene starts.
  static void Initialize();
  static void ShowBanner(bool portrait);
  static void HideBanner();
  static void ShowInterstitial();
  static void ShowRewarded();
  static void ShowRewardedInterstitial();
  static bool IsRewardedAdLoaded();

  // Handlers attached to the controller's notifications.
  static void OnAdLoaded(AdNetworkController* sender, const AdEventArgs& args);
  static void OnAdFailedToLoad(AdNetworkController* sender, const AdEventArgs& args);
  static void OnAdFailedToShow(AdNetworkController* sender, const AdEventArgs& args);
  static void OnUserRewarded(AdNetworkController* sender, const AdEventArgs& args);
  static void OnClientAdClosed(AdNetworkController* sender, const AdEventArgs& args);

  // Whether an interstitial decision waits for the connectivity check.
  static bool IsCheckingConnectivity() { return interstitialCheckPending_; }
  // Forgets the controller, the flags and every subscriber, as in a fresh process (tests).
  static void ResetForTests();

 private:
  static void OpenNoInternetAdDialog();
  static inline bool interstitialCheckPending_ = false;
  // Raised by every successful load, so that the answer of a connectivity check started before it is ignored.
  static inline uint64_t loadGeneration_ = 0;
};
