// wobblepark: the app's entry point. Parses the command line, fills the device facts, starts the SDL platform
// (a window, or headless on SDL's dummy drivers), loads the first scene and runs the frame loop.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/registration.h"
#include "app/script.h"
#include "core/scene_flow.h"
#include "platform/headless/headless.h"
#include "platform/runtime/device.h"
#include "platform/runtime/log.h"
#include "platform/runtime/prefs.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/resources.h"
#include "platform/runtime/runtime.h"
#include "platform/services/analytics_service.h"
#include "platform/services/http_get.h"
#include "platform/services/services.h"
#include "services/ads/ads_command_line.h"
#if WP_HAVE_SDL
#include "platform/sdl/platform.h"
#endif

namespace app_main {

constexpr const char* kDefaultScene = "Splash";
constexpr const char* kFallbackScene = "RuntimeShowcase";
constexpr double kHeadlessDefaultSeconds = 5;

// The result of parsing the command line. A negative `seconds` means --seconds was not given,
// which Run tells apart from 0, a run of a single frame.
struct Options {
  std::string dataDir, lang, region, size, scene = kDefaultScene, screenshot, script, remoteConfig, today;
  AdsCommandLine ads;
  double at = 0, seconds = -1;
  bool fullscreen = false, headless = false, software = false, realtime = false;
};

std::string Lower(std::string s) {
  // The parameter is unsigned char because std::tolower is undefined for negative values, which
  // the bytes of non-ASCII text have where plain char is signed.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}
std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}
// Both length limits are inclusive.
bool Letters(const std::string& s, size_t minLen, size_t maxLen) {
  return s.size() >= minLen && s.size() <= maxLen &&
         std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isalpha(c) != 0; });
}

// "1280x720"; nothing (logged) for anything else or sizes outside 64..16384.
std::optional<std::pair<int, int>> ParseSize(const std::string& text) {
  int w = 0, h = 0;
  char x = 0, extra = 0;
  // The fourth conversion is there to fail: "1280x720" fills three fields and passes, "1280x720p"
  // fills all four and is refused, and "1280" fills only one.
  if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &extra) == 3 && (x == 'x' || x == 'X') && w >= 64 &&
      h >= 64 && w <= 16384 && h <= 16384)
    return std::make_pair(w, h);
  rt::LogErrorf("--size \"{}\": expected WIDTHxHEIGHT between 64 and 16384 pixels; using 1280x720", text);
  return std::nullopt;
}

// Detection runs first, so that the options overwrite what the environment says and a malformed
// option leaves the detected value standing.
void ApplyDeviceOptions(const Options& o) {
  rt::Device& d = rt::Device::Instance();
  d.DetectFromEnvironment();
  if (!o.dataDir.empty()) d.dataFolder = o.dataDir;
  if (!o.lang.empty()) {
    if (Letters(o.lang, 2, 3)) {
      // The code and the language value derived from it change together, so they cannot disagree.
      // "ES" is lowered to "es" before the lookup.
      d.languageCode = Lower(o.lang);
      d.language = rt::LanguageFromIsoCode(d.languageCode);
    } else {
      rt::LogErrorf("--lang \"{}\": expected a two-letter language code such as \"es\"; keeping \"{}\"", o.lang,
                    d.languageCode);
    }
  }
  if (!o.region.empty()) {
    if (Letters(o.region, 2, 2)) d.region = Upper(o.region);
    else rt::LogErrorf("--region \"{}\": expected a two-letter country code such as \"MX\"; ignored", o.region);
  }
  if (!o.today.empty()) {
    if (auto date = rt::ParseDate(o.today, rt::DateFormat::Dashed)) d.fixedToday = *date;
    else rt::LogErrorf("--today \"{}\": expected a real date as YYYY-MM-DD; using the clock's date", o.today);
  }
}

// The scene to start on: the one asked for, or the showcase when there is no such scene file.
std::string ResolveScene(rt::Runtime& rt, const std::string& wanted) {
  // The test for an empty name has to come first, since front() on an empty string is undefined. A
  // name with ".." in it or a leading '/' is treated like a missing scene, which keeps the lookup
  // under scenes/.
  bool safe = !wanted.empty() && wanted.find("..") == std::string::npos && wanted.front() != '/';
  if (safe && rt.resources().Exists<std::string>("scenes/" + wanted)) return wanted;
  rt::LogErrorf("Scene \"{}\" does not exist (no assets/scenes/{}.json); starting on {}", wanted, wanted,
                kFallbackScene);
  return kFallbackScene;
}

// Sets everything up in dependency order, runs frames until one of the end conditions holds, then
// shuts the services down. The exit code is 1 only when the picture asked for through `screenshot`
// failed; pictures taken by a script do not affect it.
int Run(const Options& o, std::chrono::steady_clock::time_point start) {
  ApplyDeviceOptions(o);
  rt::Runtime runtime;
  // Has to happen before the first scene is loaded, because scene files refer to components by
  // their registered names.
  RegisterSystemComponents(runtime.registry());
  const rt::Device& device = rt::Device::Instance();
  // With no data folder the preferences are never opened on a file.
  if (!device.dataFolder.empty()) runtime.prefs().Open(device.dataFolder / "prefs.json");
  svc::ConfigureServices({o.remoteConfig, device.dataFolder});
  ApplyAdsCommandLine(o.ads);

  // Working copies, because a missing display changes these values further down.
  std::string screenshot = o.screenshot;
  double at = o.at, seconds = o.seconds;
  bool headless = o.headless;
#if WP_HAVE_SDL
  // Declared after the runtime it refers to, so it is destroyed first.
  rt::sdl::Platform platform(runtime);
  rt::sdl::PlatformOptions po;
  po.headless = o.headless;
  po.fullscreen = o.fullscreen;
  po.softwareRenderer = o.software;
  po.startTime = start;
  // A missing or malformed size leaves the width and height defaults of PlatformOptions untouched.
  if (!o.size.empty())
    if (auto s = ParseSize(o.size)) {
      po.width = s->first;
      po.height = s->second;
    }
  bool started = platform.Start(po);
  // True as well when a window was wanted but the platform failed to start or came up without a
  // display; the pacing and end conditions below depend on this value, not on the option.
  headless = !started || platform.headless();
  if (started && headless && !o.headless && screenshot.empty()) {
    // Without a display the app still shows its first screen: as a picture.
    screenshot = "first-screen.png";
    at = 5;
    // The picture is due at 5 seconds and the run ends at 6, which leaves a second for it to be
    // written. A length given by the user is kept.
    if (seconds < 0) seconds = 6;
    rt::Logf("The first screen is written to {}", screenshot);
  }
  // Returns whether the request was accepted. After a refusal `done` is never called, so the
  // caller has to settle its own state.
  auto requestShot = [&](const std::filesystem::path& file, std::function<void(bool)> done) {
    if (started) platform.RequestScreenshot(file, std::move(done));
    else rt::LogErrorf("Screenshot {}: nothing is drawn without video", file.string());
    return started;
  };
#else
  (void)start;
  headless = true;
  auto requestShot = [&](const std::filesystem::path& file, std::function<void(bool)>) {
    rt::LogErrorf("Screenshot {}: this build has no renderer", file.string());
    return false;
  };
#endif
  // A headless run has no window to close, so it needs another way to end. The default length
  // applies only when no length, picture or script supplies one.
  if (headless && seconds < 0 && screenshot.empty() && o.script.empty()) {
    seconds = kHeadlessDefaultSeconds;
    rt::Logf("Headless run for {} seconds", seconds);
  }

  // Listed scenes that are not built yet open as the placeholder scene, also when asked for by name here.
  SceneFlow::InstallPlaceholders(runtime);
  std::string scene = ResolveScene(runtime, o.scene);
  runtime.LoadSceneNow(scene, false);

  std::optional<app::ScriptPlayer> script;
  // An unreadable script gives a player with no commands, which counts as finished from the start;
  // a headless run without --seconds or a pending picture then ends after one frame.
  if (!o.script.empty()) script.emplace(app::LoadScript(o.script));

  // Without a picture to take, the first two flags start out true, so the end conditions below do
  // not wait for one.
  bool shotRequested = screenshot.empty(), shotDone = screenshot.empty(), shotOk = true;
  const float fixedDt = 1.0f / 60.0f;
  // An unpaced run uses the fixed step and never sleeps, so 5 seconds of app time are about 300
  // frames computed as fast as the machine allows.
  bool paced = !headless || o.realtime;
  auto last = std::chrono::steady_clock::now();
  for (;;) {
#if WP_HAVE_SDL
    if (started && !platform.PumpEvents()) break;
#endif
    float dt = fixedDt;
    auto now = std::chrono::steady_clock::now();
    // The first frame keeps the fixed step, as there is no earlier frame to measure from. Later
    // steps are capped at 0.1 s, so a stall of 2 seconds moves the app on by only a tenth of a
    // second.
    if (paced && runtime.time().frameCount > 0)
      dt = std::clamp(std::chrono::duration<float>(now - last).count(), 0.0f, 0.1f);
    last = now;
    double t = runtime.time().unscaledTime;
    // t + dt is the time the coming frame will reach, so the request goes in just before the frame
    // that gets to `at`; with `at` 0 that is the first frame. The 1e-9 absorbs rounding in the
    // summed steps.
    if (!shotRequested && t + dt + 1e-9 >= at) {
      shotRequested = true;
      bool accepted = requestShot(screenshot, [&](bool ok) {
        shotOk = ok;
        shotDone = true;
      });
      // No callback follows a refusal. Without setting shotDone here, a run that ends on its
      // picture would never stop.
      if (!accepted) {
        shotOk = false;
        shotDone = true;
      }
    }
    // Runs ahead of Frame so that the touches it injects are there for this frame to handle.
    if (script)
      script->BeforeFrame(runtime, [&](const std::filesystem::path& f) { requestShot(f, {}); });
    runtime.Frame(dt);
    double after = runtime.time().unscaledTime;
    if (script && script->quitRequested()) break;
    // Tested after the frame, so --seconds 0 still runs one. The limit also cuts off a script that
    // has commands left.
    if (seconds >= 0 && after + 1e-9 >= seconds) break;
    // With a script present the picture does not end the run, since the script may still have work
    // to do.
    if (seconds < 0 && !screenshot.empty() && shotDone && !script) break;
    // Only a headless run ends with its script; in a window the app stays open for the user.
    if (seconds < 0 && headless && script && script->finished() && shotDone) break;
    if (paced) {
      // About 60 frames a second. Renderers that wait for the display's refresh already take that long; some
      // report vsync without waiting (software drawing into an X window), so the loop keeps its own pace too.
      auto spent = std::chrono::steady_clock::now() - now;
      // Slightly shorter than the 16.67 ms of a 60 Hz refresh, so the sleep does not push a frame
      // past the display's own wait. A frame that took 5 ms sleeps for 11, one that took 17 not at
      // all.
      auto frame = std::chrono::microseconds(16000);
      if (spent < frame) std::this_thread::sleep_for(frame - spent);
    }
  }
  // Counted from the start of main, so it includes start-up and scene loading.
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  rt::Logf("Ran {} frames ({:.1f} s of app time) in {:.1f} s", runtime.time().frameCount, runtime.time().unscaledTime,
           wall);
  // Quitting takes the same route as going to the background. The runtime is still alive here and
  // is destroyed only when this function returns.
  runtime.prefs().OnAboutToBackground();
  svc::ShutdownAnalytics();
  svc::StopProbeThread();
  svc::ShutdownServices();
  return shotOk ? 0 : 1;
}

}  // namespace app_main

int main(int argc, char** argv) {
  // Taken before parsing so that the reported times cover the whole start-up.
  auto start = std::chrono::steady_clock::now();
  app_main::Options o;
  CLI::App cli{"Wobble Park: mini-games for toddlers"};
  cli.add_option("--data-dir", o.dataDir, "Folder for preferences, queues and pictures (default: the user's data folder)");
  cli.add_option("--lang", o.lang, "Language code instead of the desktop's (ar, de, en, es, fr, id, it, pl, pt, ru, tr)");
  cli.add_option("--region", o.region, "Two-letter country code instead of the desktop's");
  cli.add_option("--size", o.size, "Window size in landscape, WIDTHxHEIGHT (default 1280x720)");
  cli.add_flag("--fullscreen", o.fullscreen, "Full screen");
  cli.add_option("--scene", o.scene, "Start on this scene (a file assets/scenes/NAME.json)")->capture_default_str();
  cli.add_option("--screenshot", o.screenshot, "Write a PNG of the screen (design size) to this file");
  cli.add_option("--at", o.at, "With --screenshot: after this many seconds (default 0: the first frame)");
  cli.add_flag("--headless", o.headless, "No window: SDL's dummy video and audio drivers, a fixed 1/60 s step");
  cli.add_option("--seconds", o.seconds, "Run this long, then quit (0: one frame)");
  cli.add_option("--script", o.script, "Play a script of taps, drags and waits in design coordinates");
  cli.add_flag("--software", o.software, "Draw with SDL's software renderer");
  cli.add_flag("--realtime", o.realtime, "With --headless: advance by the clock instead of a fixed step");
  cli.add_option("--remote-config", o.remoteConfig, "Address of the remote configuration (a JSON object of values)");
  cli.add_option("--today", o.today, "Take this day (YYYY-MM-DD) as today, for the seasonal campaigns and daily rewards");
  cli.add_option("--analytics-url", o.ads.analyticsUrl, "Upload the analytics queue to this https address");
  cli.add_option("--ads-fill", o.ads.fill, "Share of ad requests the stand-in ad network fills, 0..1 (default 1)");
  cli.add_option("--ads-fail", o.ads.failWith, "Every ad load fails with this message");
  cli.add_option("--ads-consent", o.ads.consent, "The consent answer: not-required, ask, accept or refuse");
  cli.add_option("--ads-latency", o.ads.loadSeconds, "Seconds an ad load takes");
  cli.add_flag("--offline", o.ads.offline, "Behave as a device without a network (ads and the connectivity check)");
  // This macro returns from main by itself on a parse error or --help, so Run sees only options
  // that parsed.
  CLI11_PARSE(cli, argc, argv);
  return app_main::Run(o, start);
}
