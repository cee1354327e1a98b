/*
 * Plays the part of an ad network inside the app: loads succeed or fail by StandInSettings, and
 * ads and the consent form are templates instantiated in the current runtime. A load is recorded
 * and decided by DecideLoad when it is requested, then its result waits in a timer queue filled by
 * After and drained by Tick, which a host object calls from its Update. Full-screen ads and the
 * consent form share one slot in ShowFullScreen. Ads, banners, timers and views refer back to the
 * network through weak pointers, so none of them keeps it alive. The network itself must be owned
 * by a shared_ptr, because those weak pointers come from weak_from_this.
 */
#include "platform/services/ads_stand_in.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/runtime/camera.h"
#include "platform/runtime/log.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/runtime.h"
#include "platform/services/files.h"
#include "platform/services/services.h"

namespace svc::ads {

namespace ads_stand_in {

constexpr const char* kHostName = "[HouseAds]";
constexpr const char* kInterstitialTemplate = "prefab/ads/HouseInterstitial";
constexpr const char* kRewardedTemplate = "prefab/ads/HouseRewarded";
constexpr const char* kBannerTemplate = "prefab/ads/HouseBanner";
constexpr const char* kConsentTemplate = "prefab/ads/ConsentForm";
constexpr const char* kConsentFile = "ad_consent.json";

// What the house ads advertise: the app's own games.
struct Creative {
  const char* picture;
  const char* title;
};
constexpr Creative kCreatives[] = {
    {"menu/icons/Puzzle", "Puzzles for little hands"},
    {"menu/icons/Drum", "Play the drums!"},
    {"menu/icons/Balloons", "Pop the balloons!"},
    {"menu/icons/Memotest", "Find the pairs!"},
    {"menu/icons/Draw", "Draw and colour!"},
};

// One counter serves banners and full-screen ads, so they take turns through the same list. With
// five creatives, counts 0 to 4 pick each once and count 5 starts again at the first.
size_t g_nextCreative = 0;
const Creative& NextCreative() {
  const Creative& c = kCreatives[g_nextCreative % std::size(kCreatives)];
  ++g_nextCreative;
  return c;
}

// Either target may be null, in which case that half of the creative is skipped.
void ApplyCreative(rt::Image* picture, rt::Text* title, const Creative& c) {
  if (picture) picture->sprite = rt::Runtime::Current().resources().LoadSprite(c.picture);
  if (title) title->SetText(c.title);
}

template <class F, class... A>
void Call(const F& f, A&&... a) {
  // An empty handler is skipped, so callers need not check whether a callback was set.
  F copy = f;  // the handler may replace itself
  if (copy) copy(std::forward<A>(a)...);
}

// Ticks the network's timers once per frame on the current runtime.
class HouseAdsHost : public rt::Component {
 public:
  // Weak, so the host object does not keep the network alive; once the network is gone, Update
  // does nothing.
  std::weak_ptr<StandInAdNetwork> network;
  void Update() override {
    if (auto n = network.lock()) n->Tick();
  }
};

// ---- consent ----

class StandInConsentComponent : public ConsentComponent, public std::enable_shared_from_this<StandInConsentComponent> {
 public:
  explicit StandInConsentComponent(std::weak_ptr<StandInAdNetwork> network) : network_(std::move(network)) {}

  // Nothing stored yet where the rules ask for no consent: not required, as the first update would find.
  ConsentStatus Status() const override {
    Load();
    auto net = network_.lock();
    // Only Unknown is replaced here. A stored Required stays Required even with the NotRequired
    // setting, until GatherConsent stores the new state.
    if (status_ == ConsentStatus::Unknown && net && net->settings().consent == StandInConsent::NotRequired)
      return ConsentStatus::NotRequired;
    return status_;
  }

  void GatherConsent(std::function<void(std::optional<AdError>)> done) override {
    auto net = network_.lock();
    if (!net) return;
    // The queued timer holds the component weakly. If the component is released before the delay
    // ends, the request lapses and `done` is not called.
    std::weak_ptr<StandInConsentComponent> weak = weak_from_this();
    net->After(net->settings().loadSeconds, [weak, done] {
      auto self = weak.lock();
      if (!self) return;
      self->Resolve(done);
    });
  }

 private:
  // Runs after the load delay and reads the settings at that moment, so a change to offline or
  // consent made while the request was waiting still counts.
  void Resolve(const std::function<void(std::optional<AdError>)>& done) {
    auto net = network_.lock();
    if (!net) return;
    // Loading before any Store matters: Load reads the file only once, so a later Status() cannot
    // overwrite a newly stored state with the old file.
    Load();
    const StandInSettings& s = net->settings();
    if (s.offline) {
      Call(done, AdError{2, "Network error: the consent state could not be updated."});
      return;
    }
    switch (s.consent) {
      case StandInConsent::NotRequired: Store(ConsentStatus::NotRequired); break;
      case StandInConsent::Accept: Store(ConsentStatus::Obtained); break;
      // A refusal is a normal outcome: `done` gets no error, and the caller learns of it from
      // Status(), which stays Required.
      case StandInConsent::Refuse: Store(ConsentStatus::Required); break;
      case StandInConsent::Ask:
        // Consent given earlier is kept and reported without a form. A stored Required, from an
        // earlier refusal, asks again.
        if (status_ == ConsentStatus::Obtained) break;
        ShowForm(done);
        return;
    }
    Call(done, std::nullopt);
  }

  void ShowForm(const std::function<void(std::optional<AdError>)>& done) {
    // Not checked for null because the only caller, Resolve, holds its own locked pointer to the
    // network for the whole call.
    auto net = network_.lock();
    std::string error;
    rt::GameObject* form = net->ShowFullScreen(kConsentTemplate, &error);
    auto* view = form ? form->GetComponent<HouseConsentView>() : nullptr;
    if (!view) {
      // Without a HouseConsentView nothing could deliver an answer, so the object is removed and
      // the request ends with an error.
      if (form) rt::Destroy(form);
      Call(done, AdError{1, "The consent form could not be shown: " + (error.empty() ? "no form view" : error)});
      return;
    }
    std::weak_ptr<StandInConsentComponent> weak = weak_from_this();
    view->onAnswer = [weak, done](bool agreed) {
      auto self = weak.lock();
      if (!self) return;
      self->Store(agreed ? ConsentStatus::Obtained : ConsentStatus::Required);
      // The state is stored first, then `done` is put off to a later frame. By then
      // HouseConsentView::Answer has already asked for the form to be destroyed, so the handler
      // does not run inside the form's own click.
      if (auto n = self->network_.lock()) n->After(0, [done] { Call(done, std::nullopt); });
    };
  }

  void Load() const {
    if (loaded_) return;
    // Set before reading, so a missing or unreadable file is tried once and not on every Status()
    // call.
    loaded_ = true;
    std::filesystem::path file = ServiceDataFile(kConsentFile);
    if (file.empty()) return;
    auto text = ReadFile(file);
    if (!text) return;
    // Parsing with exceptions turned off gives a discarded value for bad JSON. That is not an
    // object, so the name stays empty, matches no status and ends in the warning below.
    auto json = nlohmann::json::parse(*text, nullptr, false);
    std::string name = json.is_object() && json.contains("status") && json["status"].is_string()
                           ? json["status"].get<std::string>()
                           : "";
    for (ConsentStatus s : {ConsentStatus::Unknown, ConsentStatus::Required, ConsentStatus::NotRequired,
                            ConsentStatus::Obtained})
      if (name == ConsentStatusName(s)) {
        status_ = s;
        return;
      }
    rt::LogWarningf("Stored ad consent in {} is unreadable; consent is unknown", file.string());
  }

  void Store(ConsentStatus status) {
    // Memory is updated before the file, so the answer holds for this run even when there is no
    // data file or the write fails.
    status_ = status;
    std::filesystem::path file = ServiceDataFile(kConsentFile);
    if (file.empty()) return;
    std::string error;
    if (!WriteFileAtomically(file, nlohmann::json{{"status", ConsentStatusName(status)}}.dump(), &error))
      rt::LogWarning("Ad consent could not be stored: " + error);
  }

  std::weak_ptr<StandInAdNetwork> network_;
  mutable bool loaded_ = false;
  mutable ConsentStatus status_ = ConsentStatus::Unknown;
};

// ---- banner ----

struct BannerState {
  std::weak_ptr<StandInAdNetwork> network;
  std::string adUnitId;
  AdSize size;
  BannerView* owner = nullptr;
  bool visible = true;
  bool destroyed = false;
  // Number of the latest LoadAd call; a pending result with an older number is dropped.
  uint64_t loadSerial = 0;
  rt::Ref<rt::GameObject> view;

  void UpdateView() {
    // A banner hidden before its load finishes gets its view created inactive, since Present ends
    // with this call.
    if (auto* v = view.get()) v->SetActive(visible && !destroyed);
  }
};

class StandInBanner : public BannerView {
 public:
  StandInBanner(std::weak_ptr<StandInAdNetwork> network, std::string adUnitId, AdSize size)
      : state_(std::make_shared<BannerState>()) {
    state_->network = std::move(network);
    state_->adUnitId = std::move(adUnitId);
    state_->size = size;
    state_->owner = this;
  }
  ~StandInBanner() override { Destroy(); }

  void LoadAd(const AdRequest& request) override {
    auto net = state_->network.lock();
    if (!net || state_->destroyed) return;
    // A newer load replaces a pending one. After two quick calls the serials are 1 and 2; the
    // first timer finds 1 against 2 and returns without any callback, so only the second reports.
    uint64_t serial = ++state_->loadSerial;
    std::weak_ptr<BannerState> weak = state_;
    // Decided now and only delivered later, so settings changed during the delay do not alter this
    // load.
    std::optional<AdError> outcome = net->DecideLoad("banner", state_->adUnitId, request);
    net->After(net->settings().loadSeconds, [weak, serial, outcome] {
      auto s = weak.lock();
      if (!s || s->destroyed || serial != s->loadSerial) return;
      if (outcome) {
        Call(s->owner->OnBannerAdLoadFailed, *outcome);
        return;
      }
      Present(s);
      Call(s->owner->OnBannerAdLoaded);
      if (s->visible) Call(s->owner->OnAdImpressionRecorded);
    });
  }

  void Show() override {
    state_->visible = true;
    state_->UpdateView();
  }
  void Hide() override {
    state_->visible = false;
    state_->UpdateView();
  }
  void Destroy() override {
    // Makes a second call harmless, which is needed because the destructor calls Destroy even
    // after the owner has done so.
    if (state_->destroyed) return;
    state_->destroyed = true;
    if (auto* v = state_->view.get()) rt::Destroy(v);
    state_->view.Reset();
  }

 private:
  static void Present(const std::shared_ptr<BannerState>& s) {
    auto net = s->network.lock();
    rt::Runtime* runtime = rt::Runtime::CurrentOrNull();
    if (!net || !runtime) return;
    // The view is made on the first successful load and reused by later ones, which only change
    // its creative and height.
    if (!s->view) {
      rt::GameObject* view = runtime->InstantiateTemplate(kBannerTemplate);
      if (!view) return;
      runtime->DontDestroyOnLoad(view);
      s->view = view;
      // Listed with the network so that ShownBanner can find it.
      net->banners.push_back(view);
    }
    auto* banner = s->view->GetComponent<HouseBannerView>();
    if (banner) {
      const Creative& c = NextCreative();
      ApplyCreative(banner->Picture.get(), banner->Title.get(), c);
      // The banner size is in screen pixels but the strip is measured in world units. At 0.02
      // units per pixel, a 50 pixel banner becomes 1 unit high.
      banner->SetHeight(static_cast<float>(s->size.height) * rt::Camera::Main().worldUnitsPerPixel());
      // The view keeps this callback, so it holds the state weakly; otherwise an open view would
      // keep the state of a released banner alive.
      std::weak_ptr<BannerState> weak = s;
      banner->onClicked = [weak] {
        if (auto st = weak.lock(); st && !st->destroyed) Call(st->owner->OnAdClicked);
      };
    }
    s->UpdateView();
  }

  std::shared_ptr<BannerState> state_;
};

// ---- full-screen ads ----

template <class Base, bool Rewarded>
class StandInFullScreen : public Base, public std::enable_shared_from_this<StandInFullScreen<Base, Rewarded>> {
 public:
  explicit StandInFullScreen(std::weak_ptr<StandInAdNetwork> network) : network_(std::move(network)) {}

  bool CanShowAd() const override { return !shown_ && !destroyed_; }
  // Only marks the ad as unusable for a later Show; a view that is already open is not closed by
  // it.
  void Destroy() override { destroyed_ = true; }

 protected:
  // Shared by the interstitial and both rewarded kinds. Opening, failure, reward and close are
  // reported through After, in a later frame, so the caller's handlers do not run inside Show.
  // Clicks are passed on directly.
  void ShowWith(std::function<void(const Reward&)> onReward) {
    auto net = network_.lock();
    if (!net) return;
    auto weak = this->weak_from_this();
    if (!CanShowAd()) {
      net->After(0, [weak] {
        if (auto self = weak.lock()) Call(self->OnAdFullScreenContentFailed, AdError{4, "The ad was already shown."});
      });
      return;
    }
    // Set before the view is opened, so an attempt that fails also uses up the ad and a new one
    // has to be loaded.
    shown_ = true;
    std::string error;
    rt::GameObject* object = net->ShowFullScreen(Rewarded ? kRewardedTemplate : kInterstitialTemplate, &error);
    auto* view = object ? object->GetComponent<HouseFullScreenView>() : nullptr;
    if (!view) {
      if (object) rt::Destroy(object);
      if (error.empty()) error = "the house ad has no view";
      net->After(0, [weak, error] {
        if (auto self = weak.lock()) Call(self->OnAdFullScreenContentFailed, AdError{1, error});
      });
      return;
    }
    const Creative& c = NextCreative();
    ApplyCreative(view->Picture.get(), view->Title.get(), c);
    const StandInSettings& s = net->settings();
    // The setting is held to 0 to 5 seconds for interstitials: 8 becomes 5 and -1 becomes 0.
    view->closeAfter = Rewarded ? 0.0f : std::clamp(s.interstitialCloseAfter, 0.0f, 5.0f);
    // A negative value tells the view that there is no reward at all, while 0 means a reward
    // earned as soon as the view starts.
    view->rewardSeconds = Rewarded ? std::max(0.0f, s.rewardedSeconds) : -1.0f;
    std::weak_ptr<StandInAdNetwork> weakNet = network_;
    view->onEarned = [weakNet, onReward] {
      // The reward callback is captured itself, not through the ad, so it still arrives if the app
      // has let go of the ad object. The close event below does need the ad alive.
      if (auto n = weakNet.lock()) n->After(0, [onReward] { Call(onReward, Reward{"sticker", 1}); });
    };
    view->onClosed = [weakNet, weak] {
      if (auto n = weakNet.lock())
        n->After(0, [weak] {
          if (auto self = weak.lock()) Call(self->OnAdFullScreenContentClosed);
        });
    };
    view->onClicked = [weak] {
      if (auto self = weak.lock()) Call(self->OnAdClicked);
    };
    // Queued before the view can queue anything, and Tick keeps the order of timers with equal due
    // times, so opening is reported ahead of reward and close.
    net->After(0, [weak] {
      auto self = weak.lock();
      if (!self) return;
      Call(self->OnAdFullScreenContentOpened);
      Call(self->OnAdImpressionRecorded);
    });
  }

  std::weak_ptr<StandInAdNetwork> network_;
  bool shown_ = false;
  bool destroyed_ = false;
};

class StandInInterstitial : public StandInFullScreen<InterstitialAd, false> {
 public:
  using StandInFullScreen::StandInFullScreen;
  void Show() override { ShowWith({}); }
};

class StandInRewarded : public StandInFullScreen<RewardedAd, true> {
 public:
  using StandInFullScreen::StandInFullScreen;
  void Show(std::function<void(const Reward&)> onReward) override { ShowWith(std::move(onReward)); }
};

class StandInRewardedInterstitial : public StandInFullScreen<RewardedInterstitialAd, true> {
 public:
  using StandInFullScreen::StandInFullScreen;
  void Show(std::function<void(const Reward&)> onReward) override { ShowWith(std::move(onReward)); }
};

template <class Ad, class Concrete>
void LoadFullScreen(StandInAdNetwork& net, const char* kind, const std::string& adUnitId, const AdRequest& request,
                    LoadCallback<Ad> done) {
  // Recorded and decided at the request; the timer only delivers the result. `done` then gets
  // either an ad or an error, not both, and is dropped if the network has gone.
  std::optional<AdError> outcome = net.DecideLoad(kind, adUnitId, request);
  std::weak_ptr<StandInAdNetwork> weak = net.weak_from_this();
  net.After(net.settings().loadSeconds, [weak, outcome, done] {
    if (weak.expired()) return;
    if (outcome) {
      Call(done, std::shared_ptr<Ad>(), outcome);
      return;
    }
    Call(done, std::shared_ptr<Ad>(std::make_shared<Concrete>(weak)), std::optional<AdError>());
  });
}

// Guards only the g_network pointer and its creation on first use; calls made on the returned
// network run outside this lock.
std::mutex g_mutex;
std::shared_ptr<AdNetwork> g_network;

}  // namespace ads_stand_in

// ---- names ----

const char* MaxContentRatingName(MaxContentRating rating) {
  switch (rating) {
    case MaxContentRating::G: return "G";
    case MaxContentRating::PG: return "PG";
    case MaxContentRating::T: return "T";
    case MaxContentRating::MA: return "MA";
    default: return "Unspecified";
  }
}

// These strings are also what the consent file stores and Load compares, so changing one makes
// files written earlier unreadable.
const char* ConsentStatusName(ConsentStatus status) {
  switch (status) {
    case ConsentStatus::Required: return "Required";
    case ConsentStatus::NotRequired: return "NotRequired";
    case ConsentStatus::Obtained: return "Obtained";
    default: return "Unknown";
  }
}

const char* StandInConsentName(StandInConsent consent) {
  switch (consent) {
    case StandInConsent::Ask: return "ask";
    case StandInConsent::Accept: return "accept";
    case StandInConsent::Refuse: return "refuse";
    default: return "not-required";
  }
}

std::optional<StandInConsent> ParseStandInConsent(const std::string& text) {
  // Compares with StandInConsentName, so both directions share one spelling. The match is exact:
  // "ask" is accepted, "Ask" is not. A new enum value must be added to this list too.
  for (StandInConsent c : {StandInConsent::NotRequired, StandInConsent::Ask, StandInConsent::Accept,
                           StandInConsent::Refuse})
    if (text == StandInConsentName(c)) return c;
  return std::nullopt;
}

// The network copies these settings when it is made. Changes must come before the first
// CurrentAdNetwork call, or before the next one after SetCurrentAdNetwork(nullptr).
StandInSettings& StandInDefaults() {
  static StandInSettings settings;
  return settings;
}

std::shared_ptr<AdNetwork> CurrentAdNetwork() {
  std::lock_guard<std::mutex> lock(ads_stand_in::g_mutex);
  if (!ads_stand_in::g_network) ads_stand_in::g_network = std::make_shared<StandInAdNetwork>(StandInDefaults());
  return ads_stand_in::g_network;
}

void SetCurrentAdNetwork(std::shared_ptr<AdNetwork> network) {
  std::lock_guard<std::mutex> lock(ads_stand_in::g_mutex);
  ads_stand_in::g_network = std::move(network);
}

// ---- the network ----

StandInAdNetwork::StandInAdNetwork(StandInSettings settings) : settings_(std::move(settings)), random_(settings_.seed) {}

StandInAdNetwork::~StandInAdNetwork() {
  // The host is destroyed only while the runtime it was made in is still the current one.
  if (rt::Runtime::CurrentOrNull() == hostRuntime_ && hostRuntime_) {
    if (auto* h = host_.get()) rt::Destroy(h);
  }
}

// Called before timers are queued or full-screen views opened. If only the host object was lost, a
// new one is made and pending timers stay. If the runtime changed, timers, banners and the
// full-screen slot are dropped first, and the dropped callbacks do not run.
void StandInAdNetwork::EnsureHost() {
  rt::Runtime* runtime = rt::Runtime::CurrentOrNull();
  if (!runtime) return;
  if (host_ && hostRuntime_ == runtime) return;
  if (hostRuntime_ != runtime) {
    timers_.clear();  // they belonged to a runtime that is gone
    banners.clear();
    fullScreen_.Reset();
  }
  rt::GameObject* host = runtime->CreateObject(ads_stand_in::kHostName);
  runtime->DontDestroyOnLoad(host);
  host->AddComponent<ads_stand_in::HouseAdsHost>()->network = weak_from_this();
  host_ = host;
  hostRuntime_ = runtime;
}

void StandInAdNetwork::After(float seconds, std::function<void()> fn) {
  EnsureHost();
  rt::Runtime* runtime = rt::Runtime::CurrentOrNull();
  if (!runtime) return;
  // Written as a negated comparison so that NaN becomes 0 along with negative values.
  if (!(seconds > 0)) seconds = 0;
  double due = runtime->time().unscaledTime + seconds;
  // Due times use unscaled time. The frame number stored beside them keeps a timer out of the
  // frame that queued it, and without a runtime the callback is dropped above.
  timers_.push_back({due, runtime->time().frameCount, std::move(fn)});
}

void StandInAdNetwork::Tick() {
  rt::Runtime* runtime = rt::Runtime::CurrentOrNull();
  if (!runtime) return;
  // The small margin keeps floating-point rounding from delaying a timer by a frame.
  double now = runtime->time().unscaledTime + 1e-9;
  uint64_t frame = runtime->time().frameCount;
  std::vector<std::function<void()>> due;
  std::vector<Timer> later;
  // A stable sort keeps timers with equal due times in the order they were queued, which callers
  // rely on, for example for opened before closed.
  std::stable_sort(timers_.begin(), timers_.end(), [](const Timer& a, const Timer& b) { return a.due < b.due; });
  for (auto& t : timers_) {
    // After(0) in frame 10 is stored with 10. A Tick still in frame 10 fails 10 < 10 and keeps it;
    // frame 11 runs it.
    if (t.due <= now && t.order < frame) due.push_back(std::move(t.fn));
    else later.push_back(std::move(t));
  }
  // The queue is put back before any callback runs, because callbacks may call After, which
  // appends to timers_. Such new timers wait for a later Tick.
  timers_ = std::move(later);
  for (auto& fn : due) rt::Runtime::Guard("house ads", fn);
}

void StandInAdNetwork::Initialize(std::function<void(std::optional<InitializationStatus>)> done) {
  ++initializeCalls_;
  // Copied at the call, so a later change of the setting does not affect a start already under
  // way.
  bool fail = settings_.failInitialization;
  After(settings_.loadSeconds, [done, fail] {
    if (fail) ads_stand_in::Call(done, std::nullopt);
    else ads_stand_in::Call(done, InitializationStatus{{{"HouseAds", "Ready"}}});
  });
}

std::shared_ptr<ConsentComponent> StandInAdNetwork::Consent() {
  // Made once and shared, so every caller sees the same loaded state.
  if (!consent_) consent_ = std::make_shared<ads_stand_in::StandInConsentComponent>(weak_from_this());
  return consent_;
}

AdSize StandInAdNetwork::AnchoredAdaptiveBannerSize(BannerOrientation orientation, int width) {
  width = std::max(width, 1);
  float share = orientation == BannerOrientation::Landscape ? 0.055f : 0.15f;
  // Landscape 1920 wide gives 105.6, rounded to 106; portrait 1080 gives 162. Landscape 400 would
  // give 22 and is raised to the minimum of 32.
  int height = std::max(32, static_cast<int>(std::lround(static_cast<float>(width) * share)));
  return {width, height, orientation};
}

std::unique_ptr<BannerView> StandInAdNetwork::CreateBanner(const std::string& adUnitId, const AdSize& size,
                                                           AdPosition) {
  return std::make_unique<ads_stand_in::StandInBanner>(weak_from_this(), adUnitId, size);
}

void StandInAdNetwork::LoadInterstitial(const std::string& adUnitId, const AdRequest& request,
                                        LoadCallback<InterstitialAd> done) {
  ads_stand_in::LoadFullScreen<InterstitialAd, ads_stand_in::StandInInterstitial>(*this, "interstitial", adUnitId,
                                                                                  request, std::move(done));
}

void StandInAdNetwork::LoadRewarded(const std::string& adUnitId, const AdRequest& request,
                                    LoadCallback<RewardedAd> done) {
  ads_stand_in::LoadFullScreen<RewardedAd, ads_stand_in::StandInRewarded>(*this, "rewarded", adUnitId, request,
                                                                          std::move(done));
}

void StandInAdNetwork::LoadRewardedInterstitial(const std::string& adUnitId, const AdRequest& request,
                                                LoadCallback<RewardedInterstitialAd> done) {
  ads_stand_in::LoadFullScreen<RewardedInterstitialAd, ads_stand_in::StandInRewardedInterstitial>(
      *this, "rewarded_interstitial", adUnitId, request, std::move(done));
}

std::optional<AdError> StandInAdNetwork::DecideLoad(const std::string& kind, const std::string& adUnitId,
                                                    const AdRequest& request) {
  // Recorded before any check, so failed requests are in the list as well.
  requests_.push_back({kind, adUnitId, request});
  // The checks run in a fixed order. Being offline comes first and so does not use up a scripted
  // failure from failNextLoads.
  if (settings_.offline) return AdError{2, "Network error: no internet connection."};
  if (settings_.failNextLoads > 0) {
    --settings_.failNextLoads;
    return AdError{0, "Internal error (a scripted failure)."};
  }
  if (!settings_.failWith.empty()) return AdError{0, settings_.failWith};
  if (adUnitId.empty()) return AdError{1, "Invalid request: no ad unit id."};
  double fill = std::clamp(settings_.fillRate, 0.0, 1.0);
  // The draw lies in [0, 1), so a fill rate of 1 always fills and 0 never does. Requests that
  // failed above draw no number and leave the seeded sequence where it was.
  if (std::uniform_real_distribution<double>(0.0, 1.0)(random_) >= fill) return AdError{3, "No fill."};
  return std::nullopt;
}

rt::GameObject* StandInAdNetwork::ShowFullScreen(const std::string& templatePath, std::string* error) {
  EnsureHost();
  rt::Runtime* runtime = rt::Runtime::CurrentOrNull();
  if (!runtime) {
    if (error) *error = "no runtime";
    return nullptr;
  }
  // One view at a time: an open consent form blocks an ad and the other way round. The caller gets
  // null and a reason, and must report the failure itself.
  if (fullScreen_) {
    if (error) *error = "another full-screen ad is showing";
    return nullptr;
  }
  rt::GameObject* object = runtime->InstantiateTemplate(templatePath);
  if (!object) {
    if (error) *error = "the template \"" + templatePath + "\" is missing";
    return nullptr;
  }
  runtime->DontDestroyOnLoad(object);
  fullScreen_ = object;
  return object;
}

rt::GameObject* StandInAdNetwork::ShownBanner() const {
  for (const auto& b : banners)
    if (auto* o = b.get(); o && o->activeInHierarchy()) return o;
  return nullptr;
}

// ---- views ----

void HouseFullScreenView::Start() {
  // closeAfter and rewardSeconds are read here, so they must be set between instantiating the view
  // and its Start, as ShowWith does.
  closeLeft_ = std::max(0.0f, closeAfter);
  rewardLeft_ = rewardSeconds;
  started_ = true;
  if (rewardSeconds >= 0 && rewardLeft_ <= 0 && !earned_) {
    earned_ = true;
    if (onEarned) onEarned();
  }
  Refresh();
}

void HouseFullScreenView::Update() {
  if (!started_ || closed_) return;
  // Unscaled time keeps the countdowns running when game time is slowed or stopped.
  float dt = rt::GetTime().unscaledDeltaTime;
  if (closeLeft_ > 0) closeLeft_ -= dt;
  if (rewardSeconds >= 0 && !earned_) {
    rewardLeft_ -= dt;
    if (rewardLeft_ <= 0) {
      // Set before the callback, so the reward is reported only once.
      earned_ = true;
      ads_stand_in::Call(onEarned);
    }
  }
  Refresh();
}

void HouseFullScreenView::Refresh() {
  bool canClose = closable();
  if (auto* t = CloseCountdown.get()) {
    t->gameObject()->SetActive(!canClose);
    // Rounded up, so 2.1 seconds left shows 3 and the last part of a second shows 1, not 0.
    t->SetText(fmt::format("{}", static_cast<int>(std::ceil(std::max(0.0f, closeLeft_)))));
  }
  if (auto* cross = CloseCross.get()) cross->SetActive(canClose);
  if (auto* b = CloseButton.get()) b->interactable = canClose;
  if (rewardSeconds >= 0) {
    if (auto* t = RewardText.get()) {
      t->SetText(earned_ ? std::string("Reward earned!")
                         : fmt::format("Reward in {}", static_cast<int>(std::ceil(std::max(0.0f, rewardLeft_)))));
    }
    if (auto* bar = RewardBar.get())
      bar->SetFillAmount(rewardSeconds > 0 ? 1.0f - std::max(0.0f, rewardLeft_) / rewardSeconds : 1.0f);
  }
}

void HouseFullScreenView::Close_Clicked() {
  // Checked here as well as through the button's interactable flag, so an early or repeated call
  // neither closes the ad nor reports a second close.
  if (!closable() || closed_) return;
  closed_ = true;
  ads_stand_in::Call(onClosed);
  rt::Destroy(gameObject());
}

void HouseFullScreenView::Ad_Clicked() { ads_stand_in::Call(onClicked); }

void HouseBannerView::SetHeight(float height) {
  // Only the height changes; the width set in the template is kept.
  if (auto* strip = Strip.get()) strip->SetSizeDelta({strip->sizeDelta.x, height});
}

void HouseBannerView::Banner_Clicked() { ads_stand_in::Call(onClicked); }

void HouseConsentView::Agree_Clicked() { Answer(true); }
void HouseConsentView::Refuse_Clicked() { Answer(false); }

void HouseConsentView::Answer(bool agreed) {
  // The first answer counts. A second click arriving before the form is gone would otherwise store
  // and report again.
  if (answered_) return;
  answered_ = true;
  ads_stand_in::Call(onAnswer, agreed);
  rt::Destroy(gameObject());
}

void RegisterHouseAdComponents(rt::Registry& registry) {
  registry.Add<HouseFullScreenView>("HouseFullScreenView");
  registry.Add<HouseBannerView>("HouseBannerView");
  registry.Add<HouseConsentView>("HouseConsentView");
}

}  // namespace svc::ads
