#pragma once
// The built-in stand-in ad network: the ad network's shape (start-up, consent form, banner, interstitial,
// rewarded, rewarded interstitial; load, show, callbacks) with house ads drawn by the app itself, so that every
// path of the app's ad code can be reached and seen on the desktop.
//
// What it draws (templates under assets/prefab/ads/, on the front sorting layer over everything):
// - interstitial: a full-screen card with a close button in the corner; the button counts down and works after
//   `interstitialCloseAfter` seconds (at most 5);
// - rewarded and rewarded interstitial: the same card with a countdown to the reward; the close button works at
//   once, and closing before the countdown ends gives no reward;
// - banner: a strip along the bottom edge of the screen, as wide as the screen;
// - consent form: a card with "Agree" and "Do not agree" (only with StandInConsent::Ask).
//
// Fill, failures, latency and the offline state are settings. Loads and the consent update complete after
// `loadSeconds` of real time; every callback is raised on the main thread, in a later frame than the call that
// caused it. Timers and views live on a hidden persistent object ("[HouseAds]") of the current runtime.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/runtime/object.h"
#include "platform/runtime/ref.h"
#include "platform/runtime/render.h"
#include "platform/runtime/ui.h"
#include "platform/services/ads_network.h"

namespace rt {
class Registry;
}

namespace svc::ads {

enum class StandInConsent {
  NotRequired,  // the rules ask for no consent here
  Ask,          // the consent form is shown until someone agrees
  Accept,       // consent is given without a form (tests, automation)
  Refuse,       // consent is refused without a form
};
const char* StandInConsentName(StandInConsent consent);
// "not-required", "ask", "accept", "refuse"; nothing for other text.
std::optional<StandInConsent> ParseStandInConsent(const std::string& text);

struct StandInSettings {
  double fillRate = 1.0;          // share of requests that get an ad, 0 to 1
  bool offline = false;           // loads fail as without a network, and consent cannot be updated
  std::string failWith;           // not empty: every load fails with this message
  int failNextLoads = 0;          // the next n loads fail (then it counts down)
  bool failInitialization = false;
  StandInConsent consent = StandInConsent::NotRequired;
  float loadSeconds = 0.3f;
  float interstitialCloseAfter = 3.0f;  // clamped to 0..5
  float rewardedSeconds = 5.0f;
  uint32_t seed = 1;
};

// The settings of the stand-in CurrentAdNetwork() makes; the command line fills them before the first use.
StandInSettings& StandInDefaults();

// One ad request as the network received it.
struct RecordedRequest {
  std::string kind;  // "banner", "interstitial", "rewarded", "rewarded_interstitial"
  std::string adUnitId;
  AdRequest request;
};

class StandInAdNetwork : public AdNetwork, public std::enable_shared_from_this<StandInAdNetwork> {
 public:
  explicit StandInAdNetwork(StandInSettings settings = {});
  ~StandInAdNetwork() override;

  StandInSettings& settings() { return settings_; }

  void SetPauseAppDuringFullScreenAds(bool pause) override { pauseDuringAds_ = pause; }
  void SetRaiseCallbacksOnMainThread(bool onMain) override { callbacksOnMain_ = onMain; }
  void SetRequestConfiguration(const RequestConfiguration& configuration) override { configuration_ = configuration; }
  void Initialize(std::function<void(std::optional<InitializationStatus>)> done) override;
  std::shared_ptr<ConsentComponent> Consent() override;
  AdSize AnchoredAdaptiveBannerSize(BannerOrientation orientation, int width) override;
  std::unique_ptr<BannerView> CreateBanner(const std::string& adUnitId, const AdSize& size,
                                           AdPosition position) override;
  void LoadInterstitial(const std::string& adUnitId, const AdRequest& request,
                        LoadCallback<InterstitialAd> done) override;
  void LoadRewarded(const std::string& adUnitId, const AdRequest& request, LoadCallback<RewardedAd> done) override;
  void LoadRewardedInterstitial(const std::string& adUnitId, const AdRequest& request,
                                LoadCallback<RewardedInterstitialAd> done) override;

  // ---- what it saw and shows (tests, tools) ----
  const RequestConfiguration& requestConfiguration() const { return configuration_; }
  bool pauseDuringAds() const { return pauseDuringAds_; }
  bool callbacksOnMainThread() const { return callbacksOnMain_; }
  const std::vector<RecordedRequest>& requests() const { return requests_; }
  int initializeCalls() const { return initializeCalls_; }
  // The full-screen house ad or consent form on screen, if any.
  rt::GameObject* ShownFullScreen() const { return fullScreen_.get(); }
  // The banner strip on screen (loaded and not hidden), if any.
  rt::GameObject* ShownBanner() const;

  // ---- used by its ads and views ----
  // Runs `fn` on the main thread once `seconds` of real time have passed (at the earliest in the next frame).
  void After(float seconds, std::function<void()> fn);
  // Whether the next load gets an ad; the error when it does not.
  std::optional<AdError> DecideLoad(const std::string& kind, const std::string& adUnitId, const AdRequest& request);
  // Puts a full-screen template on screen; null (with `error`) when another is showing or the template is missing.
  rt::GameObject* ShowFullScreen(const std::string& templatePath, std::string* error);
  void Tick();
  std::vector<rt::Ref<rt::GameObject>> banners;  // live banner strips, for ShownBanner

 private:
  struct Timer {
    double due;
    uint64_t order;
    std::function<void()> fn;
  };
  void EnsureHost();

  StandInSettings settings_;
  RequestConfiguration configuration_;
  bool pauseDuringAds_ = false;
  bool callbacksOnMain_ = false;
  int initializeCalls_ = 0;
  std::vector<RecordedRequest> requests_;
  std::vector<Timer> timers_;
  uint64_t nextTimer_ = 0;
  std::mt19937 random_;
  std::shared_ptr<ConsentComponent> consent_;
  rt::Ref<rt::GameObject> host_;
  rt::Runtime* hostRuntime_ = nullptr;
  rt::Ref<rt::GameObject> fullScreen_;
};

// ---- the house ad views (components of the templates) ----

// A full-screen house ad: picture, title, close button with its countdown, and for rewarded ads the countdown
// to the reward.
class HouseFullScreenView : public rt::Component {
 public:
  rt::Ref<rt::Image> Picture;
  rt::Ref<rt::Text> Title;
  rt::Ref<rt::Button> CloseButton;
  rt::Ref<rt::Text> CloseCountdown;  // whole seconds until the close button works
  rt::Ref<rt::GameObject> CloseCross;
  rt::Ref<rt::Text> RewardText;      // rewarded ads only
  rt::Ref<rt::Image> RewardBar;      // fills as the reward countdown runs

  // Set by the network right after the view is made.
  float closeAfter = 0;       // seconds until the close button works
  float rewardSeconds = -1;   // below 0: not a rewarded ad
  std::function<void()> onEarned;
  std::function<void()> onClosed;
  std::function<void()> onClicked;

  // The countdown starts with the view; until then the close button does not work either.
  bool closable() const { return started_ && closeLeft_ <= 0; }
  bool earned() const { return earned_; }

  void Start() override;
  void Update() override;
  void Close_Clicked();
  void Ad_Clicked();

  static void Reflect(auto& t) {
    t.Field("Picture", &HouseFullScreenView::Picture);
    t.Field("Title", &HouseFullScreenView::Title);
    t.Field("CloseButton", &HouseFullScreenView::CloseButton);
    t.Field("CloseCountdown", &HouseFullScreenView::CloseCountdown);
    t.Field("CloseCross", &HouseFullScreenView::CloseCross);
    t.Field("RewardText", &HouseFullScreenView::RewardText);
    t.Field("RewardBar", &HouseFullScreenView::RewardBar);
    t.Method("Close_Clicked", &HouseFullScreenView::Close_Clicked);
    t.Method("Ad_Clicked", &HouseFullScreenView::Ad_Clicked);
  }

 private:
  void Refresh();
  float closeLeft_ = 0;
  float rewardLeft_ = 0;
  bool started_ = false;
  bool earned_ = false;
  bool closed_ = false;
};

// The banner strip along the bottom edge.
class HouseBannerView : public rt::Component {
 public:
  rt::Ref<rt::RectTransform> Strip;
  rt::Ref<rt::Image> Picture;
  rt::Ref<rt::Text> Title;
  std::function<void()> onClicked;

  // Height of the strip in canvas units.
  void SetHeight(float height);
  void Banner_Clicked();

  static void Reflect(auto& t) {
    t.Field("Strip", &HouseBannerView::Strip);
    t.Field("Picture", &HouseBannerView::Picture);
    t.Field("Title", &HouseBannerView::Title);
    t.Method("Banner_Clicked", &HouseBannerView::Banner_Clicked);
  }
};

// The consent form.
class HouseConsentView : public rt::Component {
 public:
  std::function<void(bool agreed)> onAnswer;
  void Agree_Clicked();
  void Refuse_Clicked();

  static void Reflect(auto& t) {
    t.Method("Agree_Clicked", &HouseConsentView::Agree_Clicked);
    t.Method("Refuse_Clicked", &HouseConsentView::Refuse_Clicked);
  }

 private:
  void Answer(bool agreed);
  bool answered_ = false;
};

// Registers the three views under their type names.
void RegisterHouseAdComponents(rt::Registry& registry);

}  // namespace svc::ads
