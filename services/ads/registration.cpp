/*
 * Enters the ads' component classes in the caller's registry, each under a text name written out
 * by hand, so renaming a class leaves its registered name unchanged.
 */
#include "services/ads/registration.h"

#include "platform/runtime/registry.h"
#include "platform/services/ads_stand_in.h"
#include "services/ads/ads_showcase.h"
#include "services/ads/no_internet_ad_dialog.h"
#include "services/ads/portrait_banner_screen.h"
#include "services/ads/screens_manager.h"
#include "services/ads/why_show_ads_dialog_controller.h"

void RegisterAdsComponents(rt::Registry& registry) {
  registry.Add<ScreensManager>("ScreensManager");
  registry.Add<PortraitBannerScreen>("PortraitBannerScreen");
  registry.Add<NoInternetAdDialog>("NoInternetAdDialog");
  registry.Add<WhyShowAdsDialogController>("WhyShowAdsDialogController");
  registry.Add<AdsShowcase>("AdsShowcase");
  svc::ads::RegisterHouseAdComponents(registry);
}
