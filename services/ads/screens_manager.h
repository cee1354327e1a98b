#pragma once
// Screen counting and the pacing of rating requests and interstitials.
//
// Every game and tool reports each new screen (its scene start, each next round or level). The lifetime
// screen count is the stored "ScreenCount"; after the first free screens, a screen whose count is a multiple
// of the rating frequency offers the rating request while the app is not rated, otherwise a multiple of the
// interstitial frequency (the caller's own, or the general one) shows an interstitial. All thresholds are
// remote settings.
//
// The operations are class-level: they keep no state of their own. One ScreensManager object lives with the
// splash's persistent singletons; a second one destroys itself.
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/runtime/object.h"
#include "platform/runtime/ref.h"

class ScreensManager : public rt::Component {
 public:
  static inline rt::Ref<ScreensManager> instance;

  // Opens the rating request (the menus' rating dialog). When nothing is installed, the template
  // "prefab/RatingAppModal" is created at the origin if it exists.
  static inline std::function<void()> ratingDialogOpener;

  static void NewScreenDisplayed() { NewScreenDisplayed(false, std::nullopt); }
  static void NewScreenDisplayed(bool bannerEnabled, std::optional<int64_t> interstitialFrecuence = std::nullopt);
  static void ShowRatingDialog();
  static void ShowAds();

  void Awake() override;
  void OnDestroy() override;
};
