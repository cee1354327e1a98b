// A full frame (update and render) on SDL's software renderer at 1280 x 720, headless: the showcase scene, a
// typical scene of 200 sprites, and 2,000 sprites at rest, moving and spinning; and the cold start of the app to
// its first presented frame. Goal: a typical frame (under 200 sprites) under 2 ms of CPU; a cold start under
// 100 ms on the dummy driver.
#if WP_HAVE_SDL
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/runtime/log.h"
#include "platform/runtime/render.h"
#include "platform/runtime/resources.h"
#include "platform/runtime/runtime.h"
#include "platform/sdl/platform.h"
#include "platform/sdl/renderer.h"

extern char** environ;

namespace bench_render {

constexpr float kDt = 1.0f / 60;

struct Window {
  rt::Runtime rt;
  rt::sdl::Platform platform{rt};
  bool ok = false;
  Window() {
    rt::SetLogQuiet(true);
    rt::sdl::PlatformOptions o;
    o.headless = true;
    o.audio = false;
    o.width = 1280;
    o.height = 720;
    ok = platform.Start(o);
  }
};

void Report(benchmark::State& state, Window& w) {
  const auto& s = w.platform.renderer()->stats();
  state.counters["units"] = s.items;
  state.counters["copies"] = s.copies;
  state.counters["scaled"] = s.scaled;
  state.counters["triangles"] = s.geometry;
  state.counters["bakes"] = s.bakes;
  state.counters["texts"] = s.texts;
  state.counters["sprite_ms"] = s.spriteMs;
  state.counters["canvas_ms"] = s.canvasMs;
  state.counters["particle_ms"] = s.particleMs;
  state.counters["line_ms"] = s.lineMs;
}

void RunFrames(benchmark::State& state, Window& w) {
  for (int i = 0; i < 10; ++i) w.rt.Frame(kDt);  // starts, texture loads and pre-transformed quads
  for (auto _ : state) w.rt.Frame(kDt);
  Report(state, w);
}

void BM_ShowcaseFrame(benchmark::State& state) {
  Window w;
  if (!w.ok || !w.rt.LoadSceneNow("RuntimeShowcase", false)) return state.SkipWithError("no showcase");
  if (state.range(0) == 0)
    if (rt::GameObject* p = w.rt.Find("Particles")) p->transform().Find("Sparkles")->gameObject()->SetActive(false);
  RunFrames(state, w);
}
// With and without its particle effect (some sixty particles that change size, colour and angle every frame).
BENCHMARK(BM_ShowcaseFrame)->ArgName("particles")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Sprites in a grid over the screen, a quarter of them tinted; each frame they move or spin as asked.
struct Mover : rt::Component {
  int mode = 0;
  float phase = 0;
  void Update() override {
    phase += kDt;
    if (mode == 1) {
      rt::Vec3 p = transform().localPosition();
      transform().SetLocalPosition({p.x + std::sin(phase * 3) * 2, p.y, p.z});
    } else if (mode == 2) {
      transform().SetLocalRotation(transform().localRotation() + 3);
    }
  }
};

void BuildSprites(rt::Runtime& rt, int count, int mode, bool background) {
  const char* names[] = {"prefab/showcase/star", "prefab/showcase/disc", "prefab/showcase/arrow",
                         "prefab/showcase/square"};
  if (background) {
    auto* bg = rt.CreateObject("Background")->AddComponent<rt::SpriteRenderer>();
    bg->sprite = rt.resources().LoadSprite("prefab/showcase/picture");
    bg->sortingLayerName = "Background";
    bg->transform().SetLocalScale({2208.0f / 320, 1242.0f / 200, 1});
  }
  int cols = static_cast<int>(std::ceil(std::sqrt(count * 16.0 / 9.0)));
  int rows = (count + cols - 1) / cols;
  for (int i = 0; i < count; ++i) {
    auto* o = rt.CreateObject("Sprite");
    float x = -1000 + 2000.0f * static_cast<float>(i % cols) / static_cast<float>(std::max(cols - 1, 1));
    float y = -560 + 1120.0f * static_cast<float>(i / cols) / static_cast<float>(std::max(rows - 1, 1));
    o->transform().SetLocalPosition({x, y, 0});
    o->transform().SetLocalScale(0.5f + 0.1f * static_cast<float>(i % 4));
    auto* s = o->AddComponent<rt::SpriteRenderer>();
    s->sprite = rt.resources().LoadSprite(names[i % 4]);
    s->sortingOrder = i % 7;
    if (i % 4 == 0) s->color = {1, 0.6f, 0.3f, 0.9f};
    if (mode) o->AddComponent<Mover>()->mode = mode;
  }
}

void BM_TypicalScene200Sprites(benchmark::State& state) {
  Window w;
  if (!w.ok) return state.SkipWithError("no video");
  BuildSprites(w.rt, 200, static_cast<int>(state.range(0)), true);
  RunFrames(state, w);
}
BENCHMARK(BM_TypicalScene200Sprites)->ArgName("moving")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Sprites2000(benchmark::State& state) {
  Window w;
  if (!w.ok) return state.SkipWithError("no video");
  BuildSprites(w.rt, 2000, static_cast<int>(state.range(0)), false);
  RunFrames(state, w);
}
// 0: at rest, 1: moving, 2: spinning (new pixels every frame: SDL's own rotation).
BENCHMARK(BM_Sprites2000)->ArgName("mode")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The app from exec to its first presented frame, as it reports it, and the whole run of one frame.
void BM_ColdStartToFirstFrame(benchmark::State& state) {
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "wobblepark";
  if (!std::filesystem::exists(exe)) return state.SkipWithError("wobblepark is not built");
  std::vector<double> firstFrame, whole;
  for (auto _ : state) {
    int pipefd[2];
    if (pipe(pipefd) != 0) return state.SkipWithError("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipefd[1], 2);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 0, 0);
    posix_spawn_file_actions_addclose(&actions, pipefd[0]);
    std::string dataDir = std::filesystem::temp_directory_path() / "wp_bench_cold_start";
    std::vector<std::string> args{exe.string(), "--scene", "RuntimeShowcase", "--headless", "--seconds", "0",
                                  "--data-dir", dataDir};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipefd[1]);
    std::string err;
    char buf[4096];
    for (ssize_t n; (n = read(pipefd[0], buf, sizeof buf)) > 0;) err.append(buf, static_cast<size_t>(n));
    close(pipefd[0]);
    int status = 0;
    if (rc == 0) waitpid(pid, &status, 0);
    whole.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    auto at = err.find("First frame presented after ");
    if (rc != 0 || at == std::string::npos) return state.SkipWithError("the app did not report its first frame");
    firstFrame.push_back(std::stod(err.substr(at + 28)));
  }
  std::sort(firstFrame.begin(), firstFrame.end());
  std::sort(whole.begin(), whole.end());
  state.counters["first_frame_ms_median"] = firstFrame[firstFrame.size() / 2];
  state.counters["first_frame_ms_min"] = firstFrame.front();
  state.counters["process_ms_median"] = whole[whole.size() / 2];
}
BENCHMARK(BM_ColdStartToFirstFrame)->Iterations(7)->Unit(benchmark::kMillisecond);

}  // namespace bench_render
#endif
