/*
 * Builds a small world in which the ads code runs against fakes that the test controls. AdsWorld
 * clears the class-level state, makes a runtime and clock, and installs fake settings and a
 * recording analytics wrapper; the test then installs a network itself. With ScriptedNetwork a
 * load waits in a queue until Answer, which creates the ad and raises the callback; once shown,
 * the ad is driven by Reward, Close or FailToShow. Much of this state belongs to the process, so
 * one AdsWorld at a time should be alive.
 */
#pragma once
// Shared pieces of the ads and analytics tests: a fresh runtime with the app's components, remote settings the
// test sets field by field, an analytics wrapper that records calls, a scripted ad network, and frame loops that
// wait for real-time answers with a deadline.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/registration.h"
#include "core/game_master.h"
#include "platform/headless/headless.h"
#include "platform/runtime/device.h"
#include "platform/runtime/log.h"
#include "platform/runtime/prefs.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/runtime.h"
#include "platform/services/ads_network.h"
#include "platform/services/ads_stand_in.h"
#include "platform/services/analytics_service.h"
#include "platform/services/http_get.h"
#include "services/ads/ads_manager.h"
#include "services/ads/network_manager.h"
#include "services/ads/no_internet_ad_dialog.h"
#include "services/ads/screens_manager.h"
#include "services/analytics/analytics_manager.h"
#include "services/analytics/analytics_wrapper_stub.h"
#include "services/remote/remote_services_manager.h"
#include "services/remote/remote_services_wrapper_stub.h"
#include "tests/temp_folder.h"

namespace ads_test_support {

namespace fs = std::filesystem;

using TempFolder = test_support::TempFolder;

// Remote settings with the app's defaults, each one settable by the test.
struct FakeRemote : RemoteServicesWrapperStub {
  // The getters read these fields anew at each call, so a test may change one in mid-run and the
  // next question gets the new value.
  bool available = true;
  bool adsDisabled = false;
  int64_t screensFree = 2;
  int64_t ratingFrequence = 5;
  int64_t interstitialFrequence = 2;
  int64_t noInternetDuration = 10;
  bool noInternetEnabled = true;
  bool useRewardedInterstitials = false;
  bool rewardedStickersEnabled = true;
  bool disableConsent = false;
  bool raiseOnMain = true;
  bool videoAdNetwork = false;

  bool IsAvailable() const override { return available; }
  bool AdsDisabled() const override { return adsDisabled; }
  int64_t ScreensFree() const override { return screensFree; }
  int64_t RatingFrequence() const override { return ratingFrequence; }
  int64_t InterstitialAdsFrequence() const override { return interstitialFrequence; }
  int64_t NoInternetAdDuration() const override { return noInternetDuration; }
  bool NoInternetEnabled() const override { return noInternetEnabled; }
  bool UseRewardedInterstitialAds() const override { return useRewardedInterstitials; }
  bool RewardedStickersEnabled() const override { return rewardedStickersEnabled; }
  bool AdNetworkDisableConsent() const override { return disableConsent; }
  bool RaiseAdEventsOnMainThread() const override { return raiseOnMain; }
  bool VideoAdNetworkEnabled() const override { return videoAdNetwork; }
  // Each kind of ad has its own id, so a test can tell from a load's adUnitId which setting it
  // came from.
  std::string AdNetworkBannerId() const override { return "unit-banner"; }
  std::string AdNetworkInterstitialId() const override { return "unit-interstitial"; }
  std::string AdNetworkRewardedId() const override { return "unit-rewarded"; }
  std::string AdNetworkRewardedInterstitialId() const override { return "unit-rewarded-interstitial"; }
};

// Analytics calls as "Operation:argument" lines, nothing sent.
struct RecordingAnalytics : AnalyticsWrapperStub {
  std::vector<std::string> calls;
  void LogScreenDisplayed(int count) override { calls.push_back("LogScreenDisplayed:" + std::to_string(count)); }
  void LogAdView() override { calls.push_back("LogAdView"); }
  void LogAdLoadNoInternet() override { calls.push_back("LogAdLoadNoInternet"); }
  void LogAdLoadDismiss() override { calls.push_back("LogAdLoadDismiss"); }
  void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& p) override {
    // Just the number of parameters is kept: an event "x" with two of them becomes "LogEvent:x:2".
    calls.push_back("LogEvent:" + name + ":" + std::to_string(p.size()));
  }
  // Compares whole lines, so arguments have to be given as well; "LogScreenDisplayed" without its
  // count finds nothing.
  size_t Count(const std::string& call) const { return static_cast<size_t>(std::count(calls.begin(), calls.end(), call)); }
};

// Forgets every class-level state the ads and analytics keep, as in a fresh process.
inline void ResetAdsState() {
  // AdsWorld runs this both before it builds anything and when it ends, so it has to work when
  // nothing has been set yet. A new class-level field in the ads code needs a line here, or its
  // value leaks into the next test.
  AdsManager::ResetForTests();
  ScreensManager::instance.Reset();
  ScreensManager::ratingDialogOpener = nullptr;
  NoInternetAdDialog::instance.Reset();
  NetworkManager::ProbeAddress = "https://www.example.com/";
  NetworkManager::ProbeTimeoutMs = 2000;
  NetworkManager::SimulatedOffline = false;
  AnalyticsManager::SetWrapper(nullptr);
  svc::ads::SetCurrentAdNetwork(nullptr);
  svc::StopProbeThread();
  svc::ResetAnalyticsForTests();
  RemoteServicesManager::SetInstance(nullptr);
  GameMaster::instance.Reset();
}

// A runtime on a landscape design-size screen with the app's components, fake remote settings and a recording
// analytics wrapper.
struct AdsWorld {
  std::unique_ptr<rt::Runtime> runtime;
  std::unique_ptr<rt::HeadlessClock> clock;
  std::shared_ptr<FakeRemote> remote = std::make_shared<FakeRemote>();
  std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
  std::thread::id mainThread = std::this_thread::get_id();

  explicit AdsWorld(int width = 2208, int height = 1242) {
    // Clears leftovers first. After the installs below, the same call would take the remote
    // settings and the analytics wrapper out again.
    ResetAdsState();
    runtime = std::make_unique<rt::Runtime>();
    RegisterSystemComponents(runtime->registry());
    runtime->input().camera().SetScreenSize(width, height);
    clock = std::make_unique<rt::HeadlessClock>(*runtime);
    RemoteServicesManager::SetInstance(remote);
    AnalyticsManager::SetWrapper(analytics);
  }
  ~AdsWorld() {
    // Stops the probe thread first, then clears the class-level state while the runtime still
    // exists, and drops the clock before the runtime it refers to.
    svc::StopProbeThread();
    ResetAdsState();
    clock.reset();
    runtime.reset();
  }
  // The destructor clears state shared by the whole process, so a second copy would wipe it under
  // the first.
  AdsWorld(const AdsWorld&) = delete;
  AdsWorld& operator=(const AdsWorld&) = delete;

  rt::Runtime& rt() { return *runtime; }
  void Frames(int n) { clock->Frames(n); }
  void Seconds(double s) { clock->Seconds(s); }

  // Frames until `done` holds, for at most `realSeconds` of real time (answers from other threads come in real
  // time); true when it held.
  bool RunUntil(const std::function<bool()>& done, double realSeconds = 5) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    // The condition is tested before the deadline, so one that already holds costs no frame, and
    // one met during the last frame still counts. Each pass adds a whole frame of game time but
    // sleeps 1 ms of real time, so game timers do not run at the pace of `realSeconds`.
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      clock->Frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  // A scene UI root named "Canvas" (what dialogs hide) with one button.
  rt::GameObject* MakeSceneCanvas() {
    rt::GameObject* canvas = runtime->CreateObject("Canvas");
    canvas->AddComponent<rt::RectTransform>()->sizeDelta = {2208, 1242};
    canvas->AddComponent<rt::Canvas>();
    rt::GameObject* button = runtime->CreateObject("Button", canvas);
    button->AddComponent<rt::RectTransform>()->sizeDelta = {200, 100};
    button->AddComponent<rt::Image>();
    button->AddComponent<rt::Button>();
    return canvas;
  }
};

// The stand-in network with instant loads, installed as the app's network.
inline std::shared_ptr<svc::ads::StandInAdNetwork> InstallStandIn(svc::ads::StandInSettings settings = {}) {
  // A load time equal to the default is taken as not set and becomes 0; another value is kept.
  // Passing the default on purpose therefore also gives instant loads.
  if (settings.loadSeconds == svc::ads::StandInSettings{}.loadSeconds) settings.loadSeconds = 0;
  auto network = std::make_shared<svc::ads::StandInAdNetwork>(settings);
  // AdsWorld's constructor clears the current network, so this has to be called after the world is
  // created.
  svc::ads::SetCurrentAdNetwork(network);
  return network;
}

// Log lines that contain `fragment`, in order.
inline std::vector<std::string> LinesWith(const rt::LogCapture& log, const std::string& fragment) {
  std::vector<std::string> out;
  for (const auto& r : log.Records())
    if (r.message.find(fragment) != std::string::npos) out.push_back(r.message);
  return out;
}

inline std::string AllLines(const rt::LogCapture& log) {
  std::string out;
  for (const auto& r : log.Records()) out += r.message + "\n";
  return out;
}

// ---- a scripted ad network ----

// Every load waits until the test answers it; callbacks can be raised from another thread.
class ScriptedNetwork : public svc::ads::AdNetwork {
 public:
  struct PendingLoad {
    std::string kind;
    std::string adUnitId;
    svc::ads::AdRequest request;
    std::function<void(bool ok, const std::string& error)> answer;
  };
  struct Ad {
    std::string kind;
    bool shown = false;
    std::function<void(const svc::ads::Reward&)> onReward;
    // A plain pointer to the ad object that this record belongs to. It stays valid while the
    // network lives, because the network keeps its full-screen ads in `ads_`.
    svc::ads::FullScreenAd* events = nullptr;
  };

  svc::ads::ConsentStatus storedConsent = svc::ads::ConsentStatus::NotRequired;
  std::optional<svc::ads::ConsentStatus> consentAfterGathering;  // what the form ends with (default: stored)
  // Independent of the status above: gathering can change the status and still report an error.
  std::optional<std::string> consentError;
  bool initializationFails = false;
  bool fromOtherThread = false;  // raise every callback from a separate thread
  int initializeCalls = 0;
  std::vector<std::function<void()>> pendingInitialization;
  std::deque<PendingLoad> loads;
  std::vector<std::shared_ptr<Ad>> shownAds;
  std::vector<std::string> bannerCalls;
  svc::ads::RequestConfiguration configuration;

  // Both settings are ignored: `fromOtherThread` alone decides where Raise runs a callback.
  void SetPauseAppDuringFullScreenAds(bool) override {}
  void SetRaiseCallbacksOnMainThread(bool) override {}
  void SetRequestConfiguration(const svc::ads::RequestConfiguration& c) override { configuration = c; }

  void Initialize(std::function<void(std::optional<svc::ads::InitializationStatus>)> done) override {
    ++initializeCalls;
    // The outcome is fixed when the start-up is asked for; changing `initializationFails`
    // afterwards does not affect a request that is already waiting.
    bool fails = initializationFails;
    pendingInitialization.push_back([this, done, fails] {
      Raise([done, fails] {
        if (fails) done(std::nullopt);
        else done(svc::ads::InitializationStatus{});
      });
    });
  }
  // Answers the start-up the network was asked for.
  void FinishInitialization() {
    // The list is emptied before the callbacks run, because a callback may call Initialize again
    // and grow it. Such a new request waits for the next call.
    auto pending = std::move(pendingInitialization);
    pendingInitialization.clear();
    for (auto& f : pending) f();
  }

  class ScriptedConsent : public svc::ads::ConsentComponent {
   public:
    explicit ScriptedConsent(ScriptedNetwork* n) : n_(n) {}
    svc::ads::ConsentStatus Status() const override { return n_->storedConsent; }
    void GatherConsent(std::function<void(std::optional<svc::ads::AdError>)> done) override {
      // The status changes before the callback is raised, so a callback that asks for it gets the
      // new one. Unlike the loads, consent is answered at once.
      if (n_->consentAfterGathering) n_->storedConsent = *n_->consentAfterGathering;
      std::optional<svc::ads::AdError> error;
      if (n_->consentError) error = svc::ads::AdError{1, *n_->consentError};
      n_->Raise([done, error] { done(error); });
    }

   private:
    ScriptedNetwork* n_;
  };
  std::shared_ptr<svc::ads::ConsentComponent> Consent() override {
    if (!consent_) consent_ = std::make_shared<ScriptedConsent>(this);
    return consent_;
  }

  svc::ads::AdSize AnchoredAdaptiveBannerSize(svc::ads::BannerOrientation o, int width) override {
    // The height is a fixed 100; the orientation is passed through because CreateBanner reads it
    // to label the banner's calls.
    return {width, 100, o};
  }

  class Banner : public svc::ads::BannerView {
   public:
    Banner(ScriptedNetwork* n, std::string unit, bool portrait) : n_(n), unit_(std::move(unit)), portrait_(portrait) {}
    ~Banner() override { *alive_ = false; }
    void LoadAd(const svc::ads::AdRequest& request) override {
      n_->bannerCalls.push_back(std::string("load ") + (portrait_ ? "portrait" : "landscape"));
      n_->loads.push_back({"banner", unit_, request, [this, alive = alive_](bool ok, const std::string& error) {
                             // The queued answer can outlive the banner, which the caller owns.
                             // The shared flag is therefore tested first, before `destroyed_` is
                             // read through `this`. The load stays in the queue, so Answer still
                             // finds it and returns true.
                             if (!*alive || destroyed_) return;
                             if (ok) OnBannerAdLoaded();
                             else OnBannerAdLoadFailed({0, error});
                           }});
    }
    void Show() override { n_->bannerCalls.push_back(std::string("show ") + (portrait_ ? "portrait" : "landscape")); }
    void Hide() override { n_->bannerCalls.push_back("hide"); }
    void Destroy() override {
      if (!destroyed_) n_->bannerCalls.push_back(std::string("destroy ") + (portrait_ ? "portrait" : "landscape"));
      destroyed_ = true;
    }

   private:
    ScriptedNetwork* n_;
    std::string unit_;
    bool portrait_;
    bool destroyed_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  };
  std::unique_ptr<svc::ads::BannerView> CreateBanner(const std::string& unit, const svc::ads::AdSize& size,
                                                     svc::ads::AdPosition) override {
    return std::make_unique<Banner>(this, unit, size.orientation == svc::ads::BannerOrientation::Portrait);
  }

  template <class Base>
  class FullScreen : public Base {
   public:
    explicit FullScreen(std::shared_ptr<Ad> record) : record_(std::move(record)) { record_->events = this; }
    bool CanShowAd() const override { return !record_->shown; }
    // Leaves the object and its record alone, so Close or FailToShow can still reach an ad that
    // the caller has destroyed.
    void Destroy() override {}

   protected:
    std::shared_ptr<Ad> record_;
  };
  class Interstitial : public FullScreen<svc::ads::InterstitialAd> {
   public:
    using FullScreen::FullScreen;
    ScriptedNetwork* n = nullptr;
    void Show() override {
      // Showing just marks and records the ad; no event comes until the test calls Close or
      // FailToShow.
      record_->shown = true;
      n->shownAds.push_back(record_);
    }
  };
  template <class Base>
  class WithReward : public FullScreen<Base> {
   public:
    using FullScreen<Base>::FullScreen;
    ScriptedNetwork* n = nullptr;
    void Show(std::function<void(const svc::ads::Reward&)> onReward) override {
      // The base depends on a template parameter, so `record_` is not found without `this->`.
      this->record_->shown = true;
      this->record_->onReward = std::move(onReward);
      n->shownAds.push_back(this->record_);
    }
  };

  void LoadInterstitial(const std::string& unit, const svc::ads::AdRequest& request,
                        svc::ads::LoadCallback<svc::ads::InterstitialAd> done) override {
    loads.push_back({"interstitial", unit, request, [this, done](bool ok, const std::string& error) {
                       // A failure hands over no ad, just an error with code 0 and the text given
                       // to Answer.
                       if (!ok) return Raise([done, error] { done(nullptr, svc::ads::AdError{0, error}); });
                       auto ad = std::make_shared<Interstitial>(std::make_shared<Ad>(Ad{"interstitial"}));
                       // The network pointer is set and the ad is stored before the callback is
                       // raised, since the callback may show the ad at once.
                       ad->n = this;
                       ads_.push_back(ad);
                       Raise([done, ad] { done(ad, std::nullopt); });
                     }});
  }
  void LoadRewarded(const std::string& unit, const svc::ads::AdRequest& request,
                    svc::ads::LoadCallback<svc::ads::RewardedAd> done) override {
    loads.push_back({"rewarded", unit, request, [this, done](bool ok, const std::string& error) {
                       if (!ok) return Raise([done, error] { done(nullptr, svc::ads::AdError{0, error}); });
                       auto ad = std::make_shared<WithReward<svc::ads::RewardedAd>>(
                           std::make_shared<Ad>(Ad{"rewarded"}));
                       ad->n = this;
                       ads_.push_back(ad);
                       Raise([done, ad] { done(ad, std::nullopt); });
                     }});
  }
  void LoadRewardedInterstitial(const std::string& unit, const svc::ads::AdRequest& request,
                                svc::ads::LoadCallback<svc::ads::RewardedInterstitialAd> done) override {
    // Kinds are matched as whole strings, so asking for "rewarded" does not find this one.
    loads.push_back({"rewarded_interstitial", unit, request, [this, done](bool ok, const std::string& error) {
                       if (!ok) return Raise([done, error] { done(nullptr, svc::ads::AdError{0, error}); });
                       auto ad = std::make_shared<WithReward<svc::ads::RewardedInterstitialAd>>(
                           std::make_shared<Ad>(Ad{"rewarded_interstitial"}));
                       ad->n = this;
                       ads_.push_back(ad);
                       Raise([done, ad] { done(ad, std::nullopt); });
                     }});
  }

  // Answers the oldest pending load of that kind; false when there is none.
  bool Answer(const std::string& kind, bool ok, const std::string& error = "No fill.") {
    for (auto it = loads.begin(); it != loads.end(); ++it)
      if (it->kind == kind) {
        // The entry is taken out before its answer is called: the callback may start a new load,
        // and adding to the deque would make `it` invalid. With "banner", "rewarded", "rewarded"
        // waiting, Answer("rewarded") takes the second and leaves the third. The result says that
        // a load was found, also when `ok` is false.
        auto answer = std::move(it->answer);
        loads.erase(it);
        answer(ok, error);
        return true;
      }
    return false;
  }
  size_t Pending(const std::string& kind) const {
    return static_cast<size_t>(std::count_if(loads.begin(), loads.end(), [&](const PendingLoad& l) { return l.kind == kind; }));
  }

  // The last shown ad: grant its reward, then close it.
  void Reward() {
    // An ad must have been shown, since back() on an empty list is undefined, and it must be of a
    // rewarded kind, since an interstitial has no onReward to call. The ad stays in the list, so a
    // following Close reaches the same one.
    auto ad = shownAds.back();
    Raise([ad] { ad->onReward({"sticker", 1}); });
  }
  void Close() {
    auto ad = shownAds.back();
    Raise([ad] { ad->events->OnAdFullScreenContentClosed(); });
  }
  void FailToShow(const std::string& message) {
    auto ad = shownAds.back();
    Raise([ad, message] { ad->events->OnAdFullScreenContentFailed({0, message}); });
  }

 private:
  // Runs a network callback, on this thread or on a thread of its own.
  void Raise(std::function<void()> f) {
    if (!fromOtherThread) return f();
    // The thread is joined straight away, so the callback has finished when Raise returns. A
    // callback that waited for the calling thread would hang here.
    std::thread t(std::move(f));
    t.join();
  }
  std::shared_ptr<svc::ads::ConsentComponent> consent_;
  std::vector<std::shared_ptr<svc::ads::FullScreenAd>> ads_;
};

}  // namespace ads_test_support
