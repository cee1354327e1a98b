/*
 * Turns the features' requests into controller calls and passes the controller's notifications on
 * through static events. Load results also steer the offline notice: a failure starts a
 * connectivity check that may set showNoInternetAd, and the next successful load clears it.
 * Connectivity answers arrive late, so they are compared with the controller and load generation
 * they were asked for. Initialize has to run first; without a client the requests do nothing.
 */
#include "services/ads/ads_manager.h"

#include "platform/runtime/log.h"
#include "platform/runtime/runtime.h"
#include "platform/services/ads_network.h"
#include "services/ads/network_manager.h"
#include "services/ads/no_internet_ad_dialog.h"
#include "services/analytics/analytics_manager.h"
#include "services/remote/remote_services_manager.h"

namespace ads_manager {

bool NoInternetEnabled() {
  auto* remote = RemoteServicesManager::Instance();
  return remote && remote->NoInternetEnabled();
}

}  // namespace ads_manager

void AdsManager::Initialize() {
  if (!client) {
    client = std::make_shared<AdNetworkController>(svc::ads::CurrentAdNetwork());
    client->TestMode = false;
    client->OnAdLoadedEvent.Subscribe(&AdsManager::OnAdLoaded);
    client->OnAdFailedToLoadEvent.Subscribe(&AdsManager::OnAdFailedToLoad);
    client->OnAdFailedToShowEvent.Subscribe(&AdsManager::OnAdFailedToShow);
    // An ad that was never loaded and one that failed to show end in the same handler, so features
    // receive a single event for both.
    client->OnRewardedAdNotLoadedEvent.Subscribe(&AdsManager::OnAdFailedToShow);
    client->OnUserEarnedRewardEvent.Subscribe(&AdsManager::OnUserRewarded);
    client->OnAdClosedEvent.Subscribe(&AdsManager::OnClientAdClosed);
    // Read once per process: a later change of the remote value does not start or stop rewarded ads.
    auto* remote = RemoteServicesManager::Instance();
    client->RewardedAdsActive = remote && remote->RewardedStickersEnabled();
  }
  // Runs at every menu start, not just the first. The network's start state prevents a second
  // start, but consent is gathered again.
  client->Initialize();
  auto* remote = RemoteServicesManager::Instance();
  if (remote && remote->VideoAdNetworkEnabled() && !VideoAdNetworkClient) {
    VideoAdNetworkClient = std::make_shared<VideoAdNetworkController>();
    VideoAdNetworkClient->Initialize();
  }
}

// The orientation starts as landscape, so a first landscape call takes the show path and a first
// portrait call requests a banner. A change needs a new request because a banner's size belongs to
// one orientation.
void AdsManager::ShowBanner(bool portrait) {
  if (!client) return;
  IsBannerVisible = true;
  if (portrait == IsBannerPortrait) {
    client->ShowBanner(portrait);
  } else {
    IsBannerPortrait = portrait;
    // RequestBannerAd does not test this switch itself, whereas ShowBanner does.
    if (!RemoteServicesManager::AdsDisabled()) client->RequestBannerAd(portrait);
  }
  rt::Log(std::string("Banner Orientation: ") + (portrait ? "Portrait" : "Landscape"));
}

void AdsManager::HideBanner() {
  if (!client) return;
  IsBannerVisible = false;
  client->HideBannerAd();
}

void AdsManager::ShowInterstitial() {
  if (!client) return;
  if (showNoInternetAd && ads_manager::NoInternetEnabled()) {
    // The decision waits for the connectivity check, which runs off the main thread.
    if (interstitialCheckPending_) return;
    interstitialCheckPending_ = true;
    std::weak_ptr<AdNetworkController> asked = client;
    NetworkManager::IsInternetAvailableAsync([asked](bool online) {
      // Cleared before the stale-answer test, so that returning early does not block later
      // interstitials.
      interstitialCheckPending_ = false;
      if (!client || asked.lock() != client) return;  // the facade was reset meanwhile
      if (!online) {
        rt::Log("NO-ADS: Mostrando cartel de No Ads");
        OpenNoInternetAdDialog();
      } else {
        client->ShowInterstitialAd();
      }
    });
    return;
  }
  client->ShowInterstitialAd();
}

void AdsManager::OpenNoInternetAdDialog() {
  if (NoInternetAdDialog::instance) return;  // one notice at a time
  rt::GameObject* dialog = rt::Runtime::Current().InstantiateTemplate("prefab/NoInternetAd", {0, 0, 0});
  if (!dialog) return;
  if (auto* controller = dialog->GetComponent<NoInternetAdDialog>()) controller->ShowDialog();
  else rt::LogWarning("prefab/NoInternetAd has no NoInternetAdDialog");
}

void AdsManager::ShowRewarded() {
  if (client) client->ShowRewardedAd();
}

void AdsManager::ShowRewardedInterstitial() {
  if (client) client->ShowRewardedInterstitialAd();
}

bool AdsManager::IsRewardedAdLoaded() { return client && client->IsRewardedAdLoaded(); }

void AdsManager::OnAdFailedToLoad(AdNetworkController*, const AdEventArgs&) {
  uint64_t generation = loadGeneration_;
  std::weak_ptr<AdNetworkController> asked = client;
  NetworkManager::IsInternetAvailableAsync([generation, asked](bool online) {
    // A load that succeeded during the check makes the answer outdated: a failure noted at
    // generation 4 is ignored once the counter is 5.
    if (online || generation != loadGeneration_ || asked.lock() != client) return;
    rt::Log("NO-ADS: Activo cartel de no ADS");
    showNoInternetAd = true;
  });
}

void AdsManager::OnAdLoaded(AdNetworkController*, const AdEventArgs&) {
  ++loadGeneration_;
  rt::Log("NO-ADS: Desactivo cartel de no ADS");
  showNoInternetAd = false;
  if (!client) return;
  // Runs after a load of any kind and reapplies the wanted visibility, so a banner that finishes
  // loading after HideBanner is hidden again.
  if (IsBannerVisible) client->ShowBanner(IsBannerPortrait);
  else client->HideBannerAd();
}

void AdsManager::OnAdFailedToShow(AdNetworkController* sender, const AdEventArgs& args) {
  AnalyticsManager::LogEvent("rewarded_failed_to_show");
  OnRewardedFailedToShow.Raise(sender, args);
}

void AdsManager::OnUserRewarded(AdNetworkController* sender, const AdEventArgs& args) { OnRewarded.Raise(sender, args); }

void AdsManager::OnClientAdClosed(AdNetworkController* sender, const AdEventArgs& args) {
  OnAdClosed.Raise(sender, args);
}

void AdsManager::ResetForTests() {
  client.reset();
  VideoAdNetworkClient.reset();
  showNoInternetAd = false;
  IsBannerPortrait = false;
  IsBannerVisible = false;
  interstitialCheckPending_ = false;
  // Raised rather than zeroed: after a reset the expired controller and the empty client compare
  // equal, so only the generation rejects a pending load-failure check.
  ++loadGeneration_;
  OnRewarded.Clear();
  OnRewardedFailedToShow.Clear();
  OnAdClosed.Clear();
  // The start state outlives the controller; without this the next one could not start the
  // network.
  AdNetworkController::ResetStartStateForTests();
}
