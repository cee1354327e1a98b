// The whole app on SDL's dummy video driver with the software renderer (1280 x 720), as a phone without a GPU
// would run it, on the real scenes. Goals (the counters print the figures; "goal" repeats the goal):
//   cold start to the first presented frame           < 100 ms    BM_ColdStartFirstFrame (a new process)
//   cold start to the first interactive menu frame    < 300 ms    BM_ColdStartInteractiveMenu
//   scene switch, menu to game and back                < 50 ms    BM_SceneSwitch
//   CPU per frame in the menu and in the memory game   < 2 ms     BM_FrameCpu
//   peak memory after playing a memory level          < 120 MB    BM_PeakMemory (the app, a new process)
//   CPU while the menu sits idle                      < 2 % of one core   BM_IdleMenuCpu (the app, paced)
//
// "Interactive" is the first frame after which a tap at the centre of some interactable button of the menu would
// reach that button: the menu is the active scene, no scene load is pending, the curtain is not moving, and the
// frontmost UI under the button's centre belongs to it (a dialog the menu opens at once counts with its buttons).
#if WP_HAVE_SDL
#include <benchmark/benchmark.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/registration.h"
#include "core/courtain.h"
#include "core/scene_flow.h"
#include "core/scene_names.h"
#include "games/memory/memotest_game_manager.h"
#include "platform/runtime/log.h"
#include "platform/runtime/prefs.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/ui.h"
#include "platform/sdl/platform.h"
#include "platform/services/services.h"
#include "tests/core/app_harness.h"

extern char** environ;

namespace bench_app {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr float kDt = 1.0f / 60;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// One launch of the app as main() makes it: a runtime with the app's components, the store in a fresh data
// folder, the services, the SDL platform headless (dummy video, software renderer), the first scene.
struct App {
  app_harness::TempFolder data;
  std::unique_ptr<rt::Runtime> rt;
  std::unique_ptr<rt::sdl::Platform> platform;
  bool ok = false;

  explicit App(bool audio = false) {
    rt::SetLogQuiet(true);
    app_harness::ResetProcessState();
    MemotestGameManager::instance.Reset();
    MemotestGameManager::StartWithLoadingImage = false;
    MemotestGameManager::ShowDemo = false;
    rt = std::make_unique<rt::Runtime>();
    RegisterSystemComponents(rt->registry());
    rt->prefs().Open(data.path() / "prefs.json");
    svc::ConfigureServices({"", data.path()});
    platform = std::make_unique<rt::sdl::Platform>(*rt);
    rt::sdl::PlatformOptions o;
    o.headless = true;
    o.softwareRenderer = true;
    o.audio = audio;
    o.width = 1280;
    o.height = 720;
    ok = platform->Start(o);
  }
  ~App() {
    svc::ShutdownServices();
    platform.reset();
    rt.reset();
    app_harness::ResetProcessState();
  }
  void Frame() {
    platform->PumpEvents();
    rt->Frame(kDt);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  bool RunUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      Frame();
    }
    return done();
  }
  bool InScene(const std::string& name) const { return rt->activeSceneName() == name && !rt->HasPendingSceneLoad(); }

  rt::Vec2 Centre(rt::Selectable* s) {
    auto k = s->GetComponent<rt::RectTransform>()->GetWorldCorners();
    return {(k[0].x + k[2].x) / 2, (k[0].y + k[2].y) / 2};
  }
  // Whether a tap at the button's centre would reach it.
  bool Reachable(rt::Selectable* s) {
    if (!s->IsInteractable() || !s->GetComponent<rt::RectTransform>()) return false;
    auto hits = rt::RaycastUi(*rt, rt->input().camera().WorldToScreen(rt::Vec3(Centre(s), 0)));
    if (hits.empty()) return false;
    for (rt::GameObject* o = hits.front()->gameObject(); o; o = o->parentObject())
      if (auto* owner = o->GetComponent<rt::Selectable>(); owner && owner->isActiveAndEnabled()) return owner == s;
    return false;
  }
  bool Interactive(const std::string& menu) {
    if (!InScene(menu)) return false;
    if (auto* c = rt->FindObjectOfType<Courtain>(); c && c->IsMoving()) return false;
    for (auto* s : rt->FindObjectsOfType<rt::Selectable>())
      if (Reachable(s)) return true;
    return false;
  }
  void Tap(rt::Vec2 world) {
    rt::Vec2 s = rt->input().camera().WorldToScreen(rt::Vec3(world, 0));
    rt->input().InjectTouch(0, rt::TouchPhase::Began, s);
    Frame();
    rt->input().InjectTouch(0, rt::TouchPhase::Ended, s);
    Frame();
  }
};

// ---- cold start, a new process: the app's own "First frame presented" line ----

struct Spawned {
  std::string err;
  double wallMs = 0;
  double cpuMs = 0;  // user + system time of the child
  double maxRssMb = 0;
  bool ok = false;
};

Spawned SpawnApp(std::vector<std::string> args) {
  Spawned out;
  fs::path exe = fs::read_symlink("/proc/self/exe").parent_path() / "wobblepark";
  if (!fs::exists(exe)) return out;
  args.insert(args.begin(), exe.string());
  int pipefd[2];
  if (pipe(pipefd) != 0) return out;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipefd[1], 2);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 0, 0);
  posix_spawn_file_actions_addclose(&actions, pipefd[0]);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envs{"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "SDL_RENDER_DRIVER=software"};
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("SDL_", 0) != 0) envs.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);
  auto t0 = Clock::now();
  pid_t pid = 0;
  int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipefd[1]);
  if (rc != 0) {
    close(pipefd[0]);
    return out;
  }
  // The child's own peak: the high-water mark of its memory after exec, read while it runs (its rusage would
  // also count the benchmark process, whose peak Linux carries over into a spawned child).
  const std::string procStatus = "/proc/" + std::to_string(pid) + "/status";
  char buf[4096];
  for (;;) {
    pollfd p{pipefd[0], POLLIN, 0};
    if (poll(&p, 1, 10) > 0) {
      ssize_t n = read(pipefd[0], buf, sizeof buf);
      if (n <= 0) break;
      out.err.append(buf, static_cast<size_t>(n));
    }
    std::ifstream st(procStatus);
    for (std::string line; std::getline(st, line);)
      if (line.rfind("VmHWM:", 0) == 0) out.maxRssMb = std::max(out.maxRssMb, std::stod(line.substr(6)) / 1024.0);
  }
  close(pipefd[0]);
  int status = 0;
  rusage ru{};
  wait4(pid, &status, 0, &ru);
  out.wallMs = Ms(Clock::now() - t0);
  out.cpuMs = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 +
              static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
  out.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return out;
}

// Splash is the app's first scene; Menu4 started directly shows what the heaviest first screen costs.
void BM_ColdStartFirstFrame(benchmark::State& state) {
  const std::string scene = state.range(0) == 0 ? SceneNames::Splash : SceneNames::Menu4;
  std::vector<double> firstFrame;
  for (auto _ : state) {
    app_harness::TempFolder data;
    Spawned s = SpawnApp({"--scene", scene, "--headless", "--software", "--seconds", "0", "--data-dir",
                          data.path().string()});
    auto at = s.err.find("First frame presented after ");
    if (!s.ok || at == std::string::npos) return state.SkipWithError("the app did not report its first frame");
    firstFrame.push_back(std::stod(s.err.substr(at + 28)));
  }
  state.SetLabel(scene);
  state.counters["first_frame_ms"] = Median(firstFrame);
  state.counters["goal_ms"] = 100;
}
BENCHMARK(BM_ColdStartFirstFrame)->ArgName("menu")->Arg(0)->Arg(1)->Iterations(7)->Unit(benchmark::kMillisecond);

// ---- cold start to the interactive menu, in one process ----

// From nothing (no runtime, no window) to the first interactive frame of the main menu. Through the splash
// (arg 0), frames are run back to back: the figure is the work, and "splash_s" the app time the splash's own
// animation takes on a device; started directly on the menu (arg 1), nothing but the menu's own work.
void BM_ColdStartInteractiveMenu(benchmark::State& state) {
  const bool throughSplash = state.range(0) == 0;
  std::vector<double> interactive, splash, frames;
  for (auto _ : state) {
    auto t0 = Clock::now();
    App app(/*audio=*/true);
    if (!app.ok) return state.SkipWithError("SDL did not start");
    app.rt->LoadSceneNow(throughSplash ? SceneNames::Splash : SceneNames::Menu4, false);
    const std::string menu = SceneFlow::MainMenuSceneName();
    // At least one frame drawn: a menu is interactive only once the child can see it.
    if (!app.RunUntil([&] { return app.platform->presentedFrames() > 0 && app.Interactive(menu); }, 60 * 20))
      return state.SkipWithError("the menu never became interactive");
    interactive.push_back(Ms(Clock::now() - t0));
    splash.push_back(app.rt->time().unscaledTime);
    frames.push_back(static_cast<double>(app.rt->time().frameCount));
  }
  state.SetLabel(throughSplash ? "through the splash" : "menu first");
  state.counters["interactive_ms"] = Median(interactive);
  state.counters["app_time_s"] = Median(splash);
  state.counters["frames"] = Median(frames);
  state.counters["goal_ms"] = 300;
}
BENCHMARK(BM_ColdStartInteractiveMenu)->ArgName("direct")->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond);

// ---- scene switches ----

// The switch itself: from the frame that performs the load to the first presented frame of the new scene (the
// frame that loads it and the frame that starts and draws it). The curtains' designed 0.7 s are not counted.
void BM_SceneSwitch(benchmark::State& state) {
  App app;
  if (!app.ok) return state.SkipWithError("SDL did not start");
  const std::string menu = SceneNames::Menu4;
  const std::string game = state.range(0) == 0 ? MemotestGameManager::kLevelSceneName : MemotestGameManager::kSceneName;
  app.rt->LoadSceneNow(menu, false);
  app.Frames(120);
  std::vector<double> toGame, toMenu;
  auto switchTo = [&](const std::string& name) {
    app.Frames(30);  // the scene settles
    auto t0 = Clock::now();
    app.rt->LoadScene(name, false);
    app.Frame();  // loads
    app.Frame();  // starts and draws
    double ms = Ms(Clock::now() - t0);
    if (!app.InScene(name)) state.SkipWithError(("the switch to " + name + " did not happen").c_str());
    return ms;
  };
  for (auto _ : state) {
    toGame.push_back(switchTo(game));
    toMenu.push_back(switchTo(menu));
  }
  state.SetLabel("Menu4 <-> " + game);
  state.counters["to_game_ms"] = Median(toGame);
  state.counters["to_menu_ms"] = Median(toMenu);
  state.counters["slowest_ms"] = std::max(*std::max_element(toGame.begin(), toGame.end()),
                                          *std::max_element(toMenu.begin(), toMenu.end()));
  state.counters["goal_ms"] = 50;
}
BENCHMARK(BM_SceneSwitch)->ArgName("game")->Arg(0)->Arg(1)->Iterations(10)->Unit(benchmark::kMillisecond);

// ---- CPU per frame ----

// Main-thread CPU of one frame (update and software rendering) in the menu at rest and in the memory game with
// the cards dealt.
void BM_FrameCpu(benchmark::State& state) {
  App app;
  if (!app.ok) return state.SkipWithError("SDL did not start");
  const bool memory = state.range(0) == 1;
  if (memory) {
    MemotestGameManager::GameLevel = 1;
    app.rt->LoadSceneNow(MemotestGameManager::kSceneName, false);
  } else {
    app.rt->LoadSceneNow(SceneNames::Menu4, false);
  }
  app.Frames(240);  // intro animations, the deal, the first-start dialog
  std::vector<double> cpu;
  for (auto _ : state) {
    double c0 = ThreadCpuMs();
    app.Frame();
    cpu.push_back(ThreadCpuMs() - c0);
  }
  state.SetLabel(memory ? "Memotest" : "Menu4");
  state.counters["cpu_ms_median"] = Median(cpu);
  std::sort(cpu.begin(), cpu.end());
  state.counters["cpu_ms_p95"] = cpu[cpu.size() * 95 / 100];
  state.counters["goal_ms"] = 2;
}
BENCHMARK(BM_FrameCpu)->ArgName("memory")->Arg(0)->Arg(1)->Iterations(600)->Unit(benchmark::kMillisecond);

// ---- peak memory ----

// The app itself (a new process, so nothing else counts) on the menu for 3 s (arg 0), and playing the memory
// game through the menu as the project's demo script does (arg 1: the level choice, two whole categories with
// the progress screen and the sticker gift, back to the menu; the script's screenshots left out). The figure is
// the process's peak resident size.
void BM_PeakMemory(benchmark::State& state) {
  const bool play = state.range(0) == 1;
  double peak = 0;
  for (auto _ : state) {
    app_harness::TempFolder data;
    std::vector<std::string> args{"--headless", "--software", "--data-dir", data.path().string()};
    if (play) {
      std::ifstream in(std::string(WP_ASSETS_DIR) + "/scripts/memory_demo.txt");
      if (!in) return state.SkipWithError("assets/scripts/memory_demo.txt is missing");
      fs::path script = data.path() / "memory_level.txt";
      std::ofstream out(script);
      for (std::string line; std::getline(in, line);)
        if (line.rfind("screenshot", 0) != 0) out << line << "\n";
      out.close();
      args.insert(args.end(), {"--script", script.string()});
    } else {
      args.insert(args.end(), {"--scene", SceneNames::Menu4, "--seconds", "3"});
    }
    Spawned s = SpawnApp(args);
    if (!s.ok) return state.SkipWithError("the app did not run");
    if (play) {
      rt::PreferenceStore prefs;
      prefs.Open(data.path() / "prefs.json");
      if (prefs.GetInt("UserLevel") < 1 && prefs.GetInt("UserLevelPoints") < 1)
        return state.SkipWithError("the script did not finish a memory level");
    }
    peak = std::max(peak, s.maxRssMb);
  }
  state.SetLabel(play ? "a memory level played through the menu" : "the menu, 3 s");
  state.counters["peak_rss_mb"] = peak;
  state.counters["goal_mb"] = 120;
}
BENCHMARK(BM_PeakMemory)->ArgName("play")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- idle CPU ----

// The app itself on the menu, paced in real time (--realtime) with its audio on the dummy driver: the CPU of a
// short and a long run; their difference over the difference of their lengths is the menu's idle share of one
// core, start-up excluded.
void BM_IdleMenuCpu(benchmark::State& state) {
  const double shortS = 3, longS = 9;
  double share = 0;
  for (auto _ : state) {
    auto run = [&](double seconds) {
      app_harness::TempFolder data;
      return SpawnApp({"--scene", SceneNames::Menu4, "--headless", "--realtime", "--software", "--seconds",
                       std::to_string(seconds), "--data-dir", data.path().string()});
    };
    Spawned a = run(shortS), b = run(longS);
    if (!a.ok || !b.ok) return state.SkipWithError("the app did not run");
    share = (b.cpuMs - a.cpuMs) / ((b.wallMs - a.wallMs) > 0 ? (b.wallMs - a.wallMs) : 1) * 100;
  }
  state.counters["idle_cpu_percent"] = share;
  state.counters["goal_percent"] = 2;
}
BENCHMARK(BM_IdleMenuCpu)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace bench_app
#endif
