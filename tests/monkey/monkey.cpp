/*
 * Plays a whole app at random from one seeded generator and stops at the first broken check. Run
 * sets up the outside world (device, URL opener, log capture, store folder), then loops over
 * events, each of them a scene load, a relaunch or a PlayEvent. Input goes in through Touch, time
 * advances through Frame, and Frame ends in Check, which compares logs, opened addresses and
 * stored progress with what earlier frames left. Fail records the first problem and clears the ok
 * flag that the loops watch. Launch and Shutdown must come in pairs, since rt_ is valid only
 * between them.
 */
#include "tests/monkey/monkey.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string_view>
#include <vector>

#include "app/registration.h"
#include "core/dialogs/parental_control_controller.h"
#include "core/ui/random_helper.h"
#include "core/scene_flow.h"
#include "core/scene_names.h"
#include "localization/localization_manager.h"
#include "menus/menu/game_flags.h"
#include "menus/menu/parallax_effect.h"
#include "platform/runtime/device.h"
#include "platform/runtime/input.h"
#include "platform/runtime/log.h"
#include "platform/runtime/physics2d.h"
#include "platform/runtime/prefs.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/ui.h"
#include "platform/runtime/url_opener.h"
#include "platform/services/services.h"
#include "progress/campaigns/easter_egg_storage.h"
#include "progress/progression_manager.h"
#include "platform/services/ads_stand_in.h"
#include "services/ads/ads_command_line.h"
#include "services/ads/ads_manager.h"
#include "services/ads/network_manager.h"
#include "services/ads/screens_manager.h"
#include "tests/core/app_harness.h"
#include "tests/games/memory/memory_test_support.h"

namespace monkey {

namespace {

namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 60.0f;
// A return from the background: the platform clamps the first frame's step to this.
constexpr float kResumeFrame = 0.1f;
// Wider than high, to agree with the landscape orientation Launch requests; Frame swaps the two
// when the app asks for the other one.
constexpr int kScreenWidth = 2208;
constexpr int kScreenHeight = 1242;
// Sizes fingersDown_ and bounds MultiTouch. Touch indexes that vector by finger number, so a
// finger must be in 0..4.
constexpr int kMaxFingers = 5;
// Scenes no path of the app loads, or that only stand in for others.
constexpr std::string_view kNeverLoaded[] = {"TestScene", "Placeholder"};

// CPU time of the calling thread only, so sleeping or a busy machine doesn't count against the
// frame limit. 2 s and 500,000,000 ns give 2500 ms.
double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Folds v into h so that the order of the values matters. The added constant makes even a zero
// value change a zero digest.
uint64_t Mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h;
}

// Records the addresses the app hands to the opener (nothing leaves the machine).
class WatchingOpener final : public rt::UrlOpenerBackend {
 public:
  // Filled while a frame runs; Check matches the entries against gate passes and then empties it.
  std::vector<std::string> opened;

 private:
  bool Launch(const std::string& url) override {
    opened.push_back(url);
    // Tells the app that the address was opened, so it carries on as it would on a device.
    return true;
  }
};

// The stored progress that may only grow.
struct Progress {
  int level = 0, points = 0, rewarded = 0, eggs = 0;
};

// The last eggs text and its count belong to the caller and act as a cache: this runs after each
// frame, and the JSON is parsed again only when the text has changed. Parsing is set not to throw,
// so malformed text or a missing "Eggs" array counts as 0.
Progress ReadProgress(const rt::PreferenceStore& prefs, std::string& eggsText, int& eggsCount) {
  Progress p;
  p.level = prefs.GetInt("UserLevel", 0);
  p.points = prefs.GetInt("UserLevelPoints", 0);
  p.rewarded = prefs.GetInt("RewardedUserLevel", 0);
  std::string eggs = prefs.GetString("EggsListStorage-2022", "");
  if (eggs != eggsText) {
    eggsText = eggs;
    auto doc = nlohmann::json::parse(eggs, nullptr, false);
    eggsCount = doc.is_object() && doc.contains("Eggs") && doc["Eggs"].is_array() ? static_cast<int>(doc["Eggs"].size())
                                                                                  : 0;
  }
  p.eggs = eggsCount;
  return p;
}

// What went backwards, or empty.
std::string Backwards(const Progress& before, const Progress& now) {
  // Points are compared only within one level, because they may start again at the next. Level 3
  // with 40 points followed by level 4 with 5 is progress; level 4 with 5 followed by level 4 with
  // 3 is a step back.
  if (now.level < before.level)
    return fmt::format("the user level went back from {} to {}", before.level, now.level);
  if (now.level == before.level && now.points < before.points)
    return fmt::format("the points of level {} went back from {} to {}", now.level, before.points, now.points);
  if (now.rewarded < before.rewarded)
    return fmt::format("the rewarded stickers went back from {} to {}", before.rewarded, now.rewarded);
  if (now.eggs < before.eggs) return fmt::format("the Easter eggs found went back from {} to {}", before.eggs, now.eggs);
  return {};
}

Progress Max(const Progress& a, const Progress& b) {
  Progress m;
  // Level and points are taken as a pair from the higher level. Merging (3, 40) with (4, 5) gives
  // (4, 5); taking each maximum alone would give (4, 40), a state that was never stored, and the
  // next check would fail on it.
  if (a.level != b.level) {
    const Progress& hi = a.level > b.level ? a : b;
    m.level = hi.level;
    m.points = hi.points;
  } else {
    m.level = a.level;
    m.points = std::max(a.points, b.points);
  }
  m.rewarded = std::max(a.rewarded, b.rewarded);
  m.eggs = std::max(a.eggs, b.eggs);
  return m;
}

// Class-level state of the app that a new process starts without.
void ResetProcess() {
  // Called before a runtime is made and again after it is destroyed, so neither the next launch
  // nor code that runs after the monkey sees leftovers. Static state newly added to the app needs
  // its reset here, or a relaunch stops behaving like a cold start.
  app_harness::ResetProcessState();
  memory_test_support::ResetMemoryState();
  ProgressionManager::ResetConfiguration();
  AdsManager::ResetForTests();
  svc::ads::SetCurrentAdNetwork(nullptr);  // a new stand-in network, made from the defaults at its first use
  ScreensManager::ratingDialogOpener = nullptr;
  LocalizationManager::ResetInstance();
  ParallaxEffect::ScrollPosition = 0;
  DifferencesCurtainFlag::StartWithLoadingImage = false;
  EasterEggStorage::ResetProcessState();
}

class Monkey {
 public:
  explicit Monkey(const Options& o) : o_(o), rng_(o.seed) {}

  Result Run() {
    auto wallStart = std::chrono::steady_clock::now();
    rt::ScopedDevice restoreDevice;
    if (!o_.traceFile.empty()) trace_out_ = std::fopen(o_.traceFile.c_str(), "a");
    savedDevice_ = rt::Device::Instance();
    // Declared at function scope so that the folder outlives the relaunches, which must find the
    // same store again.
    std::optional<app_harness::TempFolder> temp;
    dataDir_ = o_.dataDir;
    if (dataDir_.empty()) {
      temp.emplace();
      dataDir_ = temp->path();
    }
    auto opener = std::make_shared<WatchingOpener>();
    // A borrowed pointer: the local shared_ptr keeps the opener alive until Run returns.
    opener_ = opener.get();
    rt::ScopedUrlOpenerBackend scopedOpener(opener);
    rt::LogCapture log(/*mute=*/true);
    log_ = &log;
    // Launch overwrites these process-wide settings, so they are kept here and put back after
    // Shutdown.
    const svc::ads::StandInSettings savedAds = svc::ads::StandInDefaults();
    const bool savedOffline = NetworkManager::SimulatedOffline;

    Launch();
    int64_t nextScene = NextGap(o_.sceneChangeEvery);
    int64_t nextRelaunch = NextGap(o_.relaunchEvery);
    // Phases: a child's pace, far faster than any child, and a patient child who stays in one game (no back
    // presses, no scene changes) long enough to finish it.
    bool human = true;
    // Counts events, not frames. The first phase is at a child's pace.
    int64_t phaseLeft = Uniform(50, 400);
    while (r_.ok && r_.events < o_.events) {
      if (--phaseLeft <= 0) {
        // Of 20 equal rolls, 0 and 1 start a focused phase, 2 to 5 a fast one and 6 to 19 one at a
        // child's pace: 10%, 20% and 70%. Focused phases also play at a child's pace, through the
        // argument of PlayEvent below.
        int64_t roll = Uniform(0, 19);
        focused_ = roll < 2;
        human = roll >= 6;
        phaseLeft = focused_ ? Uniform(300, 1500) : Uniform(50, 400);
      }
      // The short-circuit keeps both countdowns still during a focused phase. The relaunch
      // countdown also stands still on the event that loads a scene, so the real gaps run a little
      // longer than the numbers drawn.
      if (!focused_ && o_.sceneChangeEvery > 0 && --nextScene <= 0) {
        nextScene = NextGap(o_.sceneChangeEvery);
        LoadRandomScene();
      } else if (!focused_ && o_.relaunchEvery > 0 && --nextRelaunch <= 0) {
        nextRelaunch = NextGap(o_.relaunchEvery);
        Relaunch();
      } else {
        PlayEvent(human || focused_);
      }
      // Raised after the event has been played, so during an event it holds the number of events
      // finished before it. Fail relies on this.
      ++r_.events;
      if (o_.reportEvery > 0 && r_.events % o_.reportEvery == 0) {
        fmt::print("wp_monkey: {} events, {} frames, scene \"{}\", {:.0f} s\n", r_.events, r_.frames,
                   rt_->activeSceneName(),
                   std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count());
        std::fflush(stdout);
      }
    }
    // Must come before the settings are restored and log_ is cleared, as the app is still running
    // on them until here.
    Shutdown();
    svc::ads::StandInDefaults() = savedAds;
    SimulateOfflineDevice(savedOffline);
    svc::ads::SetCurrentAdNetwork(nullptr);
    log_ = nullptr;
    if (trace_out_) std::fclose(trace_out_);
    trace_out_ = nullptr;
    // Taken from best_, which spans all launches, since the runtime and its store object are gone
    // by now.
    r_.levelReached = best_.level;
    r_.pointsReached = best_.points;
    r_.rewardedReached = best_.rewarded;
    r_.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    return r_;
  }

 private:
  // ---- launches ----
  void Launch() {
    // The order matters: statics are cleared before the new runtime exists, the store is opened
    // before the services are configured, and the device is in place before the camera reads its
    // screen.
    ResetProcess();
    runtime_ = std::make_unique<rt::Runtime>();
    rt_ = runtime_.get();
    RegisterSystemComponents(rt_->registry());
    // The same file at each launch, which is how progress survives a relaunch.
    rt_->prefs().Open(dataDir_ / "prefs.json");
    svc::ConfigureServices({"", dataDir_});
    // A device of its own for each launch: one of the app's languages (now and then another one), sometimes a
    // region with its own resources, and a day that may fall in a seasonal campaign.
    static constexpr const char* kLanguages[] = {"ar", "de", "en", "es", "fr", "id", "it", "pl", "pt", "ru", "tr", "ja"};
    // Starts from the device saved at the beginning of Run, so a turned screen or a region from
    // the previous launch doesn't carry over.
    rt::Device d = savedDevice_;
    d.languageCode = kLanguages[Uniform(0, std::size(kLanguages) - 1)];
    d.language = rt::LanguageFromIsoCode(d.languageCode);
    d.region = Chance(0.2) ? "MX" : "";
    int64_t day = Uniform(0, 9);
    // Days 0 and 1 pick the April date, 2 and 3 the October one, 4 to 9 the December one: 20%, 20%
    // and 60%.
    d.fixedToday = day < 2 ? rt::Date{2022, 4, 10} : day < 4 ? rt::Date{2023, 10, 20} : rt::Date{2026, 12, 23};
    d.screenWidth = kScreenWidth;
    d.screenHeight = kScreenHeight;
    d.requestedOrientation = rt::ScreenOrientation::Landscape;
    d.dataFolder = dataDir_;
    rt::Device::Instance() = d;
    rt_->input().camera().FollowDeviceScreen();
    // The app's own random draws (shuffles, games, the stand-in ad network's fill) follow the seed too, so a run
    // replays exactly. Nothing goes to the internet: the connectivity check answers "offline" at once, and some
    // launches are a device without any network (ads fail to load).
    RandomHelper::Seed(Mix(o_.seed, static_cast<uint64_t>(r_.relaunches)));
    svc::ads::StandInDefaults().seed = static_cast<uint32_t>(Mix(o_.seed, static_cast<uint64_t>(r_.relaunches) + 17));
    svc::ads::StandInDefaults().fillRate = Chance(0.5) ? 1.0 : 0.5;
    SimulateOfflineDevice(Chance(0.3));
    NetworkManager::SimulatedOffline = true;
    // Runs after the store is open and before the first Check, so a fault planted in the store is
    // already seen there.
    if (o_.onLaunch) o_.onLaunch(*rt_);
    fingersDown_.assign(kMaxFingers, false);
    // The count at this point is the baseline; Check reports a difference from it.
    exceptionsSeen_ = rt_->escapedExceptions();
    Check();  // what the store holds before anything runs must not be behind what an earlier launch left
    if (!r_.ok) return;
    Guarded("loading the first scene", [&] { rt_->LoadSceneNow(o_.startScene, false); });
  }

  void Shutdown() {
    // Makes a second call harmless. Services are shut down while the runtime still exists, and
    // statics are reset once it is gone.
    if (!runtime_) return;
    svc::ShutdownServices();
    runtime_.reset();
    rt_ = nullptr;
    ResetProcess();
  }

  void Relaunch() {
    // Must precede Shutdown, because Count reads the scene name from the runtime.
    Count("relaunch");
    CancelFingers();
    // Gives the app one frame to handle the cancelled touches before it goes away.
    Frame(kFrame);
    rt_->prefs().OnAboutToBackground();
    Shutdown();
    // Raised before Launch, which mixes this number into its seeds.
    ++r_.relaunches;
    Launch();
  }

  // ---- frames and checks ----
  template <class F>
  void Guarded(const char* what, F&& f) {
    // Turns an exception into a recorded failure, so the run still ends with a report and a replay
    // command instead of terminating the process.
    try {
      f();
    } catch (const std::exception& e) {
      Fail(fmt::format("exception escaped {}: {}", what, e.what()));
    } catch (...) {
      Fail(fmt::format("unknown exception escaped {}", what));
    }
  }

  void Frame(float dt) {
    // Turns into a no-op after a failure, so callers may go on asking for frames without
    // disturbing the reported state.
    if (!r_.ok) return;
    // Read before the frame, which may itself switch scenes; the time is charged to the scene the
    // frame started in.
    std::string scene = rt_->activeSceneName();
    double t0 = ThreadCpuMs();
    Guarded("a frame", [&] { rt_->Frame(dt); });
    double ms = ThreadCpuMs() - t0;
    ++r_.frames;
    // The device turns when the app asks for the other orientation, as a phone does after a moment.
    rt::Device& device = rt::Device::Instance();
    // Swapped after the frame, so the app sees the new size from the next one on.
    if (device.requestedOrientation != device.Orientation()) std::swap(device.screenWidth, device.screenHeight);
    ++r_.sceneFrames[scene.empty() ? std::string("(none)") : scene];
    if (ms > r_.maxFrameMs) {
      r_.maxFrameMs = ms;
      r_.maxFrameScene = scene;
    }
    if (ms > o_.maxFrameMs)
      Fail(fmt::format("a frame in scene \"{}\" took {:.0f} ms of work (limit {:.0f} ms)", scene, ms, o_.maxFrameMs));
    Check();
  }

  void Frames(int n) {
    for (int i = 0; i < n && r_.ok; ++i) Frame(kFrame);
  }

  void Check() {
    if (!r_.ok) return;
    // The log is read before the exception count, so that the line logged for an escaped exception
    // can be quoted in the failure.
    for (const auto& rec : log_->Records())
      if (rec.level == rt::LogLevel::Error) {
        ++r_.errorLines;
        // errorSamples keeps the first five different messages for the summary, while lastErrors_
        // keeps the latest five, repeats included, for the failure text.
        if (r_.errorSamples.size() < 5 &&
            std::find(r_.errorSamples.begin(), r_.errorSamples.end(), rec.message) == r_.errorSamples.end())
          r_.errorSamples.push_back(rec.message);
        lastErrors_.push_back(rec.message);
        if (lastErrors_.size() > 5) lastErrors_.erase(lastErrors_.begin());
      }
    // Emptied each time, so that a line is counted once.
    log_->Clear();
    if (rt_->escapedExceptions() != exceptionsSeen_) {
      exceptionsSeen_ = rt_->escapedExceptions();
      std::string last = lastErrors_.empty() ? std::string("(no log line)") : lastErrors_.back();
      Fail(fmt::format("an exception escaped a frame in scene \"{}\": {}", rt_->activeSceneName(), last));
      return;
    }
    WatchGates();
    if (!opener_->opened.empty()) {
      for (const auto& url : opener_->opened) {
        ++r_.urlsOpened;
        // Each address uses up one pass. With one pass and two addresses in the same frame, the
        // first is accepted and the second fails the run.
        if (gatesThisFrame_ <= 0) {
          Fail(fmt::format("\"{}\" was opened without the parental gate (scene \"{}\")", url, rt_->activeSceneName()));
          return;
        }
        --gatesThisFrame_;
      }
      opener_->opened.clear();
    }
    // Unused passes expire here, so a gate passed now can't cover an address opened in a later
    // frame.
    gatesThisFrame_ = 0;
    Progress now = ReadProgress(rt_->prefs(), eggsText_, eggsCount_);
    std::string back = Backwards(best_, now);
    if (!back.empty()) {
      Fail(fmt::format("stored progress moved backwards in scene \"{}\": {}", rt_->activeSceneName(), back));
      return;
    }
    best_ = Max(best_, now);
  }

  // Every gate on screen is watched: a pass lets one address out in the frame it happens.
  void WatchGates() {
    // References whose gate has been destroyed test false and are dropped.
    std::erase_if(gates_, [](const rt::Ref<ParentalControlController>& g) { return !g; });
    for (auto* gate : rt_->FindObjectsOfType<ParentalControlController>(true)) {
      // A gate must be subscribed to once only. A second handler would count one pass twice and
      // let two addresses through.
      bool known = std::any_of(gates_.begin(), gates_.end(), [&](auto& g) { return g.get() == gate; });
      if (known) continue;
      gates_.emplace_back(gate);
      ++r_.gatesSeen;
      gate->OnParentalControlValidated.Subscribe([this](ParentalControlController*, const ParentalControlValidatedArgs&) {
        ++gatesThisFrame_;
        ++r_.gatesPassed;
      });
    }
  }

  void Fail(std::string what) {
    // The first failure wins; later ones are often its consequences.
    if (!r_.ok) return;
    r_.ok = false;
    // The failing event isn't counted yet, hence the + 1: a failure while 41 events are finished
    // needs 42 events to replay.
    r_.failure = fmt::format("{} (event {}, frame {}; replay: {})", what, r_.events, r_.frames,
                             ReplayCommand(o_, r_.events + 1));
    if (!lastErrors_.empty()) {
      r_.failure += "\n  last error lines of the app:";
      for (const auto& l : lastErrors_) r_.failure += "\n    " + l;
    }
  }

  // ---- random choices ----
  int64_t Uniform(int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng_); }
  float UniformF(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }
  bool Chance(double p) { return std::bernoulli_distribution(p)(rng_); }
  // Draws from half the mean to one and a half times it: 400 gives 200 to 600. The lower bound of
  // 1 covers a mean of 1, whose half rounds down to 0. A mean of 0 or less returns 0, and Run
  // tests the option itself before it counts down.
  int64_t NextGap(int mean) { return mean <= 0 ? 0 : Uniform(std::max(1, mean / 2), mean + mean / 2); }
  void Count(const char* kind) {
    // Written before this event is mixed in, so the digest covers what came before it. Where two
    // trace files first differ in the digest, look at the event on the line above.
    if (trace_out_) std::fprintf(trace_out_, "%lld %s frame %llu scene %s digest %016llx\n", static_cast<long long>(r_.events), kind,
                     static_cast<unsigned long long>(r_.frames), rt_->activeSceneName().c_str(), static_cast<unsigned long long>(trace_));
    ++r_.eventKinds[kind];
    trace_ = Mix(trace_, std::hash<std::string_view>{}(kind));
    r_.trace = trace_;
  }

  rt::Vec2 RandomPoint() {
    rt::Vec2 view = rt_->input().camera().viewSize();
    rt::Vec3 c = rt_->input().camera().position();
    // World coordinates around the camera's centre. Braces evaluate left to right, so x is drawn
    // before y and a seed gives the same point each time.
    return {c.x + UniformF(-view.x / 2, view.x / 2), c.y + UniformF(-view.y / 2, view.y / 2)};
  }

  // What a child would aim at: interactable buttons and toggles, and 2D colliders.
  std::vector<rt::Vec2> Targets() {
    std::vector<rt::Vec2> out;
    for (auto* s : rt_->FindObjectsOfType<rt::Selectable>()) {
      // In a focused phase back buttons are no targets, as a tap on one would leave the game that
      // the phase is meant to finish.
      if (!s->IsInteractable() || (focused_ && IsBackName(s->gameObject()->name()))) continue;
      auto* r = s->gameObject()->GetComponent<rt::RectTransform>();
      if (!r) continue;
      // Opposite corners, whose midpoint is the centre of the rectangle.
      auto corners = r->GetWorldCorners();
      out.push_back({(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2});
    }
    for (auto* c : rt_->FindObjectsOfType<rt::Collider2D>())
      if (c->isActiveAndEnabled()) out.push_back(c->transform().TransformPoint(c->offset));
    return out;
  }

  rt::Vec2 Aim(double targetedShare) {
    // The share is a chance, not a promise: with nothing to aim at, the point is random as well.
    if (Chance(targetedShare)) {
      auto targets = Targets();
      if (!targets.empty()) {
        rt::Vec2 t = targets[static_cast<size_t>(Uniform(0, static_cast<int64_t>(targets.size()) - 1))];
        // Up to 15 units off the centre on each axis, like an inexact finger.
        return t + rt::Vec2{UniformF(-15, 15), UniformF(-15, 15)};
      }
    }
    return RandomPoint();
  }

  static bool IsBackName(std::string name) {
    // The unsigned char matters: tolower is undefined for negative values, which a plain char can
    // hold.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return std::tolower(ch); });
    return name.find("back") != std::string::npos;
  }

  // The back button of the scene (any interactable button whose object is named like one).
  std::optional<rt::Vec2> BackButton() {
    for (auto* b : rt_->FindObjectsOfType<rt::Button>()) {
      if (!b->IsInteractable() || !IsBackName(b->gameObject()->name())) continue;
      auto* r = b->gameObject()->GetComponent<rt::RectTransform>();
      if (!r) continue;
      auto corners = r->GetWorldCorners();
      return rt::Vec2{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
    }
    return std::nullopt;
  }

  // ---- input ----
  void Touch(int finger, rt::TouchPhase phase, rt::Vec2 world) {
    // Positions are in world units up to here, while the input layer takes screen points.
    rt::Vec2 s = rt_->input().camera().WorldToScreen(rt::Vec3(world, 0));
    rt_->input().InjectTouch(finger, phase, s);
    // Ended and Canceled mark the finger as up. CancelFingers and MultiTouch decide from this flag
    // whom they still have to lift.
    fingersDown_[static_cast<size_t>(finger)] = phase == rt::TouchPhase::Began || phase == rt::TouchPhase::Moved ||
                                                phase == rt::TouchPhase::Stationary;
    trace_ = Mix(trace_, static_cast<uint64_t>(finger) * 31 + static_cast<uint64_t>(phase));
    // Rounded to whole pixels and packed into one number: (100, 7) gives 100 * 65599 + 7 =
    // 6559907.
    trace_ = Mix(trace_, static_cast<uint64_t>(std::lround(s.x)) * 65599 + static_cast<uint64_t>(std::lround(s.y)));
    r_.trace = trace_;
  }

  void CancelFingers() {
    for (int f = 0; f < kMaxFingers; ++f)
      if (fingersDown_[static_cast<size_t>(f)]) Touch(f, rt::TouchPhase::Canceled, RandomPoint());
  }

  void Tap(rt::Vec2 at, int holdFrames) {
    // With holdFrames 0 both phases are injected before the same frame, a tap quicker than one
    // frame.
    Touch(0, rt::TouchPhase::Began, at);
    Frames(holdFrames);
    Touch(0, rt::TouchPhase::Ended, at);
  }

  // ---- events ----
  int Idle(int64_t lo, int64_t hi) { return static_cast<int>(std::lround(static_cast<double>(Uniform(lo, hi)) * o_.idleScale)); }

  // A parent at the gate: four digits on its number pad, mostly a year that lets them through.
  bool AdultAtTheGate() {
    std::erase_if(gates_, [](const rt::Ref<ParentalControlController>& g) { return !g; });
    // The chance is drawn only while a gate is on screen. True tells PlayEvent that this event has
    // been used up.
    if (gates_.empty() || !Chance(0.3)) return false;
    rt::Ref<ParentalControlController> gate = gates_.front();  // the gate goes away once it has its year
    Count("adult-year");
    int year = Chance(0.7) ? static_cast<int>(Uniform(1900, 2005)) : static_cast<int>(Uniform(2010, 2099));
    std::string digits = std::to_string(year);
    for (char d : digits) {
      if (!r_.ok || !gate) break;
      // The year 1987 looks for Key1, Key9, Key8 and Key7 in turn. The buttons are looked up again
      // for each digit, because the frames in between may change or remove the gate.
      std::string key = std::string("Key") + d;
      rt::Button* button = nullptr;
      for (auto* b : gate->gameObject()->GetComponentsInChildren<rt::Button>())
        if (b->gameObject()->name() == key && b->IsInteractable()) button = b;
      if (!button) break;
      auto* r = button->gameObject()->GetComponent<rt::RectTransform>();
      if (!r) break;
      auto k = r->GetWorldCorners();
      Tap({(k[0].x + k[2].x) / 2, (k[0].y + k[2].y) / 2}, 2);
      Frames(static_cast<int>(Uniform(3, 12)));
    }
    return true;
  }

  void PlayEvent(bool human) {
    if (AdultAtTheGate()) return;
    // Drawn up front, though a wait or a trip to the background replaces it below.
    int after = human ? Idle(4, 45) : static_cast<int>(Uniform(0, 1));
    // One roll of 0 to 99 picks the kind: tap 42%, drag 14%, multi-touch 8%, back 6% (a wait in a
    // focused phase), background 2%, wait 12%, burst 16%.
    int roll = static_cast<int>(Uniform(0, 99));
    if (roll < 42) {
      Count("tap");
      Tap(Aim(0.75), human ? static_cast<int>(Uniform(2, 8)) : static_cast<int>(Uniform(0, 1)));
    } else if (roll < 56) {
      Count("drag");
      rt::Vec2 from = Aim(0.7), to = Chance(0.5) ? Aim(0.6) : RandomPoint();
      int steps = human ? static_cast<int>(Uniform(8, 40)) : static_cast<int>(Uniform(1, 4));
      Touch(0, rt::TouchPhase::Began, from);
      Frame(kFrame);
      for (int i = 1; i <= steps && r_.ok; ++i) {
        // Runs from 1/steps to 1, so the last move lands exactly on the end point: 4 steps give
        // 0.25, 0.5, 0.75 and 1.
        float t = static_cast<float>(i) / static_cast<float>(steps);
        Touch(0, rt::TouchPhase::Moved, from + (to - from) * t);
        Frame(kFrame);
      }
      Touch(0, Chance(0.1) ? rt::TouchPhase::Canceled : rt::TouchPhase::Ended, to);
    } else if (roll < 64) {
      Count("multi-touch");
      MultiTouch(human);
    } else if (roll < 70 && !focused_) {
      Count("back");
      if (auto back = BackButton()) Tap(*back, human ? 3 : 0);
      else Tap(RandomPoint(), 0);
    } else if (roll < 70) {
      Count("wait");
    } else if (roll < 72) {
      Count("background");
      // The touches are cancelled and given a frame first, then the store gets its background
      // call, and the long resume frame follows.
      CancelFingers();
      Frame(kFrame);
      rt_->prefs().OnAboutToBackground();
      after = 0;
      Frame(kResumeFrame);
    } else if (roll < 84) {
      Count("wait");
      after = human ? Idle(10, 180) : static_cast<int>(Uniform(1, 10));
    } else {
      Count("burst");
      int n = static_cast<int>(Uniform(3, 25));
      for (int i = 0; i < n && r_.ok; ++i) {
        rt::Vec2 at = Aim(0.8);
        // Down and up without a frame between them. As a frame follows only half the time, several
        // taps can reach the app in one frame.
        Touch(0, rt::TouchPhase::Began, at);
        Touch(0, rt::TouchPhase::Ended, at);
        if (Chance(0.5)) Frame(kFrame);
      }
    }
    // At least one frame, so that the last touches are delivered and Check sees their effect
    // before the event is counted.
    Frames(std::max(after, 1));
  }

  // Two to five fingers landing, moving and lifting at their own times; sometimes the system cancels them.
  void MultiTouch(bool human) {
    int n = static_cast<int>(Uniform(2, kMaxFingers));
    std::vector<rt::Vec2> at(static_cast<size_t>(n));
    std::vector<int> liftAt(static_cast<size_t>(n));
    int length = human ? static_cast<int>(Uniform(10, 60)) : static_cast<int>(Uniform(1, 6));
    for (int f = 0; f < n; ++f) {
      at[static_cast<size_t>(f)] = Aim(0.6);
      // At most length, so the loop below lifts each finger by its last frame, unless a failure
      // ends it early; the loop at the end lifts what is left.
      liftAt[static_cast<size_t>(f)] = static_cast<int>(Uniform(1, length));
      Touch(f, rt::TouchPhase::Began, at[static_cast<size_t>(f)]);
      if (human && Chance(0.5)) Frame(kFrame);
    }
    // Decided once for the whole gesture: either the fingers all lift normally or they are all
    // cancelled.
    bool cancel = Chance(0.1);
    for (int frame = 1; frame <= length && r_.ok; ++frame) {
      for (int f = 0; f < n; ++f) {
        auto i = static_cast<size_t>(f);
        if (!fingersDown_[i]) continue;
        if (frame >= liftAt[i]) {
          Touch(f, cancel ? rt::TouchPhase::Canceled : rt::TouchPhase::Ended, at[i]);
        } else if (Chance(0.6)) {
          at[i] = at[i] + rt::Vec2{UniformF(-40, 40), UniformF(-40, 40)};
          Touch(f, rt::TouchPhase::Moved, at[i]);
        }
      }
      Frame(kFrame);
    }
    for (int f = 0; f < n; ++f)
      if (fingersDown_[static_cast<size_t>(f)]) Touch(f, rt::TouchPhase::Ended, at[static_cast<size_t>(f)]);
  }

  void LoadRandomScene() {
    std::vector<std::string_view> names;
    for (auto n : SceneNames::kAll)
      if (std::find(std::begin(kNeverLoaded), std::end(kNeverLoaded), n) == std::end(kNeverLoaded))
        names.push_back(n);
    std::string name(names[static_cast<size_t>(Uniform(0, static_cast<int64_t>(names.size()) - 1))]);
    Count("scene-load");
    // Count mixes in only the kind of event, so the chosen scene is added to the digest here.
    trace_ = Mix(trace_, std::hash<std::string>{}(name));
    CancelFingers();
    // The camera scene is laid over the scene that opens it; every other scene replaces the current one.
    bool additive = name == SceneNames::DeviceCamera;
    Guarded("a scene load", [&] { SceneFlow::LoadScene(name, additive); });
    Frames(static_cast<int>(Uniform(1, 30)));
  }

  Options o_;
  // The choices of the monkey all draw from this one generator. Adding, removing or reordering a
  // draw changes what an existing seed plays from that point on.
  std::mt19937_64 rng_;
  rt::Device savedDevice_;
  bool focused_ = false;
  Result r_;
  fs::path dataDir_;
  std::unique_ptr<rt::Runtime> runtime_;
  // Borrowed from runtime_, and null between Shutdown and the next Launch.
  rt::Runtime* rt_ = nullptr;
  rt::LogCapture* log_ = nullptr;
  WatchingOpener* opener_ = nullptr;
  std::vector<rt::Ref<ParentalControlController>> gates_;
  int gatesThisFrame_ = 0;
  uint64_t exceptionsSeen_ = 0;
  std::vector<bool> fingersDown_;
  std::vector<std::string> lastErrors_;
  // The furthest progress seen in the run. It is kept across relaunches, so progress lost by a
  // restart shows up in the first Check of the new launch.
  Progress best_;
  std::string eggsText_;
  int eggsCount_ = 0;
  uint64_t trace_ = 0;
  std::FILE* trace_out_ = nullptr;
};

}  // namespace

// A new Monkey for each call, so no counters or progress pass from one run to the next.
Result Run(const Options& options) { return Monkey(options).Run(); }

std::string ReplayCommand(const Options& o, int64_t events) {
  // A default Options to compare with: only settings that differ are written. Seed 7, 120 events
  // and an idle scale of 0.5 give "wp_monkey --seed 7 --events 120 --idle-scale 0.5".
  Options d;
  std::string cmd = fmt::format("wp_monkey --seed {} --events {}", o.seed, events);
  if (o.startScene != d.startScene) cmd += " --start-scene " + o.startScene;
  if (o.maxFrameMs != d.maxFrameMs) cmd += fmt::format(" --max-frame-ms {}", o.maxFrameMs);
  if (o.sceneChangeEvery != d.sceneChangeEvery) cmd += fmt::format(" --scene-every {}", o.sceneChangeEvery);
  if (o.relaunchEvery != d.relaunchEvery) cmd += fmt::format(" --relaunch-every {}", o.relaunchEvery);
  if (o.idleScale != d.idleScale) cmd += fmt::format(" --idle-scale {}", o.idleScale);
  return cmd;
}

std::string Summary(const Options& o, const Result& r) {
  std::string out = fmt::format("wp_monkey: seed {}, {} events, {} frames ({:.0f} s of app time), {:.1f} s wall\n",
                                o.seed, r.events, r.frames, static_cast<double>(r.frames) * kFrame, r.wallSeconds);
  out += "  events:";
  for (const auto& [k, n] : r.eventKinds) out += fmt::format(" {} {},", k, n);
  // Removes the comma after the last entry. Without the test an empty map would lose the colon of
  // the heading.
  if (!r.eventKinds.empty()) out.pop_back();
  out += fmt::format("\n  scenes visited ({}):", r.sceneFrames.size());
  for (const auto& [k, n] : r.sceneFrames) out += fmt::format(" {} ({} frames),", k, n);
  if (!r.sceneFrames.empty()) out.pop_back();
  out += fmt::format("\n  slowest frame {:.1f} ms of work (in \"{}\"); relaunches {}; parental gates shown {}, passed {}, "
                     "addresses opened {}; app error lines {}\n",
                     r.maxFrameMs, r.maxFrameScene, r.relaunches, r.gatesSeen, r.gatesPassed, r.urlsOpened,
                     r.errorLines);
  out += fmt::format("  stored progress reached: level {}, points {}, rewarded stickers {}; trace {:016x}\n",
                     r.levelReached, r.pointsReached, r.rewardedReached, r.trace);
  for (const auto& e : r.errorSamples) out += "  app error line: " + e + "\n";
  out += r.ok ? "  PASSED\n" : "  FAILED: " + r.failure + "\n";
  return out;
}

}  // namespace monkey
