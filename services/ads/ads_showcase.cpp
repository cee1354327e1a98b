#include "services/ads/ads_showcase.h"

#include "platform/runtime/log.h"
#include "platform/runtime/runtime.h"
#include "services/ads/ads_command_line.h"
#include "services/ads/ads_manager.h"
#include "services/ads/network_manager.h"
#include "services/ads/no_internet_ad_dialog.h"
#include "services/ads/screens_manager.h"
#include "services/ads/why_show_ads_dialog_controller.h"

void AdsShowcase::Start() { StartSequence(Run()); }

rt::Seq AdsShowcase::Run() {
  // After the application state's start, which registers the remote defaults the ads read.
  co_await rt::WaitNextFrame();
  if (Offline) SimulateOfflineDevice(true);
  AdsManager::Initialize();
  if (RewardedAds && AdsManager::client && !AdsManager::client->RewardedAdsActive) {
    // Only this development scene overrides the remote switch; the network is asked once it has started.
    // When the network has not started yet, its start-up asks for the rewarded ad itself.
    AdsManager::client->RewardedAdsActive = true;
    if (AdNetworkController::NetworkStartState() == AdNetworkController::StartState::Started)
      AdsManager::client->RequestAndLoadRewardedAd();
  }
  if (Show.empty()) co_return;
  if (Show == "no_internet") {
    NoInternet_Clicked();
    co_return;
  }
  if (Show == "why_ads") {
    WhyAds_Clicked();
    co_return;
  }
  if (Show == "banner" || Show == "banner_portrait") {
    AdsManager::ShowBanner(Show == "banner_portrait");
    co_return;
  }
  // Full-screen ads: wait (up to 10 s of real time) for the network to start and the ad to load, or, offline,
  // for the failed load to switch on the no-internet notice.
  double until = rt::GetTime().unscaledTime + 10;
  bool rewarded = Show == "rewarded";
  co_await rt::WaitUntil([until, rewarded, offline = Offline] {
    if (rt::GetTime().unscaledTime > until) return true;
    if (offline) return AdsManager::showNoInternetAd;
    auto& c = AdsManager::client;
    return c && (rewarded ? c->HasRewarded() : c->HasInterstitial());
  });
  if (Show == "interstitial") Interstitial_Clicked();
  else if (rewarded) Rewarded_Clicked();
  else rt::LogWarning("AdsShowcase: nothing called \"" + Show + "\" to show");
}

void AdsShowcase::Interstitial_Clicked() { AdsManager::ShowInterstitial(); }
void AdsShowcase::Rewarded_Clicked() { AdsManager::ShowRewarded(); }
void AdsShowcase::Banner_Clicked() { AdsManager::ShowBanner(false); }
void AdsShowcase::PortraitBanner_Clicked() { AdsManager::ShowBanner(true); }
void AdsShowcase::HideBanner_Clicked() { AdsManager::HideBanner(); }

void AdsShowcase::NoInternet_Clicked() {
  if (NoInternetAdDialog::instance) return;
  rt::GameObject* dialog = rt::Runtime::Current().InstantiateTemplate("prefab/NoInternetAd", {0, 0, 0});
  if (auto* c = dialog ? dialog->GetComponent<NoInternetAdDialog>() : nullptr) c->ShowDialog();
}

void AdsShowcase::WhyAds_Clicked() { WhyShowAdsDialogController::Open(); }
void AdsShowcase::NewScreen_Clicked() { ScreensManager::NewScreenDisplayed(true); }

void AdsShowcase::Offline_Clicked() {
  Offline = !Offline;
  SimulateOfflineDevice(Offline);
  rt::Log(Offline ? "AdsShowcase: the device is offline now" : "AdsShowcase: the device is online again");
}
