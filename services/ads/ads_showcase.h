#pragma once
// A development scene's controller (assets/scenes/dev/AdsShowcase): buttons that put each ad and ad dialog on
// screen through the app's real paths, and `Show`, what to open by itself when the scene starts, so that the
// house ads and dialogs can be looked at and screenshot.
#include <string>

#include "platform/runtime/object.h"
#include "platform/runtime/sequence.h"

class AdsShowcase : public rt::Component {
 public:
  // "interstitial", "rewarded", "banner", "banner_portrait", "no_internet", "why_ads", or "" (buttons only).
  std::string Show;
  // An offline device: ad loads fail and the connectivity check says so, so a due interstitial becomes the
  // no-internet notice.
  bool Offline = false;
  // Rewarded ads even where the remote configuration has not switched them on (the default).
  bool RewardedAds = true;

  void Start() override;

  void Interstitial_Clicked();
  void Rewarded_Clicked();
  void Banner_Clicked();
  void PortraitBanner_Clicked();
  void HideBanner_Clicked();
  void NoInternet_Clicked();
  void WhyAds_Clicked();
  void NewScreen_Clicked();
  void Offline_Clicked();

  static void Reflect(auto& t) {
    t.Field("Show", &AdsShowcase::Show);
    t.Field("Offline", &AdsShowcase::Offline);
    t.Field("RewardedAds", &AdsShowcase::RewardedAds);
    t.Method("Interstitial_Clicked", &AdsShowcase::Interstitial_Clicked);
    t.Method("Rewarded_Clicked", &AdsShowcase::Rewarded_Clicked);
    t.Method("Banner_Clicked", &AdsShowcase::Banner_Clicked);
    t.Method("PortraitBanner_Clicked", &AdsShowcase::PortraitBanner_Clicked);
    t.Method("HideBanner_Clicked", &AdsShowcase::HideBanner_Clicked);
    t.Method("NoInternet_Clicked", &AdsShowcase::NoInternet_Clicked);
    t.Method("WhyAds_Clicked", &AdsShowcase::WhyAds_Clicked);
    t.Method("NewScreen_Clicked", &AdsShowcase::NewScreen_Clicked);
    t.Method("Offline_Clicked", &AdsShowcase::Offline_Clicked);
  }

 private:
  rt::Seq Run();
};
