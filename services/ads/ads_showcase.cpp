#include "services/ads/ads_showcase.h"

#include "platform/runtime/log.h"
#include "platform/runtime/runtime.h"
#include "services/ads/ads_manager.h"
#include "services/ads/no_internet_ad_dialog.h"
#include "services/ads/screens_manager.h"
#include "services/ads/why_show_ads_dialog_controller.h"

void AdsShowcase::Start() {
  AdsManager::Initialize();
  if (!Show.empty()) StartSequence(ShowWhenReady());
}

rt::Seq AdsShowcase::ShowWhenReady() {
  if (Show == "no_internet") {
    NoInternet_Clicked();
    co_return;
  }
  if (Show == "why_ads") {
    WhyAds_Clicked();
    co_return;
  }
  if (Show == "banner") {
    Banner_Clicked();
    co_return;
  }
  if (Show == "banner_portrait") {
    PortraitBanner_Clicked();
    co_return;
  }
  // Full-screen ads: wait (up to 10 s of real time) for the network to start and the ad to load.
  double until = rt::GetTime().unscaledTime + 10;
  auto ready = [this, until] {
    if (rt::GetTime().unscaledTime > until) return true;
    auto& c = AdsManager::client;
    if (!c) return false;
    return Show == "rewarded" ? c->HasRewarded() : c->HasInterstitial();
  };
  co_await rt::WaitUntil(ready);
  if (Show == "interstitial") Interstitial_Clicked();
  else if (Show == "rewarded") Rewarded_Clicked();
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
