/*
 * Counts screens and picks at most one interruption for each: the rating request or an
 * interstitial. NewScreenDisplayed works in a fixed order, and an early return also skips the
 * steps below it, the banner request included. The count is kept through GameMaster, and the
 * thresholds come from the remote services, with local defaults until those exist.
 */
#include "services/ads/screens_manager.h"

#include <fmt/format.h>

#include <limits>

#include "core/game_master.h"
#include "platform/runtime/log.h"
#include "platform/runtime/runtime.h"
#include "services/ads/ads_manager.h"
#include "services/analytics/analytics_manager.h"
#include "services/remote/remote_services_manager.h"

namespace screens_manager {

// The defaults of the remote settings, for the moments before the remote services exist.
constexpr int64_t kScreensFree = 2;
constexpr int64_t kRatingFrequence = 5;
constexpr int64_t kInterstitialAdsFrequence = 2;

// Whether `count` is a multiple of a frequency. 0 never matches; a negative frequency is not a frequency (a
// misconfigured remote value), so it never matches either.
bool IsMultiple(int64_t count, int64_t frequency, const char* what) {
  if (frequency < 0) {
    rt::LogWarningf("{} frequency {} is negative; it never triggers", what, frequency);
    return false;
  }
  // Zero is tested first, since count % 0 is undefined.
  return frequency != 0 && count % frequency == 0;
}

bool IsAppRated() { return GameMaster::instance && GameMaster::instance->IsAppRated; }

}  // namespace screens_manager

void ScreensManager::Awake() {
  if (instance && instance.get() != this) {
    rt::Destroy(gameObject());
    return;
  }
  instance = this;
  rt::Runtime::Current().DontDestroyOnLoad(gameObject());
}

void ScreensManager::OnDestroy() {
  // A duplicate destroyed by Awake must not clear the reference to the object that stays.
  if (instance.get() == this) instance.Reset();
}

void ScreensManager::NewScreenDisplayed(bool bannerEnabled, std::optional<int64_t> interstitialFrecuence) {
  int previous = GameMaster::ScreenCount();
  // At the largest int the count stays put instead of overflowing.
  int count = previous < std::numeric_limits<int>::max() ? previous + 1 : previous;
  GameMaster::SetScreenCount(count);

  AnalyticsManager::LogScreenDisplayed(count);
  rt::Log(fmt::format("Screens Count: {}", count));

  if (!bannerEnabled) AdsManager::HideBanner();

  auto* remote = RemoteServicesManager::Instance();
  int64_t screensFree = remote ? remote->ScreensFree() : screens_manager::kScreensFree;
  // With the defaults (2 free, rating 5, interstitial 2), counts 1 to 3 show neither, 4 and 6 an
  // interstitial, and 5 the rating request. At 10 both match and the rating wins; once the app is
  // rated, that screen gets the interstitial.
  if (screensFree >= count) return;

  int64_t ratingFrequence = remote ? remote->RatingFrequence() : screens_manager::kRatingFrequence;
  if (!screens_manager::IsAppRated() && screens_manager::IsMultiple(count, ratingFrequence, "Rating")) {
    ShowRatingDialog();
    return;
  }

  if (RemoteServicesManager::AdsDisabled()) {
    rt::Log("Ads disabled by the remote configuration");
    return;
  }

  // A caller's 0 is a given value, so it means no interstitial for this screen, not a fall back to
  // the general setting.
  int64_t frequency = interstitialFrecuence
                          ? *interstitialFrecuence
                          : (remote ? remote->InterstitialAdsFrequence() : screens_manager::kInterstitialAdsFrequence);
  rt::Log(fmt::format("Interstitial Frequence:{} Screen Count: {}", frequency, count));
  if (screens_manager::IsMultiple(count, frequency, "Interstitial")) ShowAds();

  // Comes after ShowAds, which hides the banner, so a screen that wants one asks for it again.
  if (bannerEnabled) AdsManager::ShowBanner(false);
}

void ScreensManager::ShowRatingDialog() {
  rt::Log("ScreensManager.ShowRatingDialog");
  if (ratingDialogOpener) {
    ratingDialogOpener();
    return;
  }
  rt::Runtime& runtime = rt::Runtime::Current();
  if (runtime.resources().Exists<std::string>("prefab/RatingAppModal")) {
    runtime.InstantiateTemplate("prefab/RatingAppModal", {0, 0, 0});
  } else {
    rt::Log("No rating dialog in this build (prefab/RatingAppModal is missing)");
  }
}

void ScreensManager::ShowAds() {
  AdsManager::HideBanner();
  rt::Log("ScreensManager.ShowAds");
  AdsManager::ShowInterstitial();
}
