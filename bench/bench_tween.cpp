// Cost of the tween step: a frame with 2,000 running tweens, and an idle frame. Each benchmark also reports the
// heap allocations per step, which should be 0 in all of them.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "bench/alloc_counter.h"
#include "platform/runtime/log.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/tween.h"

namespace bench_tween {

void ReportAllocations(benchmark::State& state, uint64_t before) {
  uint64_t during = bench::Allocations() - before;
  double steps = static_cast<double>(state.iterations());
  state.counters["allocs_per_step"] = static_cast<double>(during) / steps;
}

rt::Time Frame() {
  rt::Time t;
  t.deltaTime = t.unscaledDeltaTime = 1.0f / 60;
  return t;
}

void BM_AdvanceMoves(benchmark::State& state) {
  rt::SetLogQuiet(true);
  rt::Runtime runtime;
  auto& tweens = runtime.tweens();
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    rt::GameObject* o = runtime.CreateObject("mover");
    tweens.Move(o, {static_cast<float>(i), 500, 0}, 1.0f).SetLoops(-1, rt::LoopType::Yoyo);
  }
  rt::Time t = Frame();
  tweens.Advance(t);  // every tween has started: what follows is the steady state
  uint64_t before = bench::Allocations();
  for (auto _ : state) tweens.Advance(t);
  ReportAllocations(state, before);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AdvanceMoves)->Arg(2000);

// Property tweens go through a getter and a setter (how fades and fills are built).
struct Fader : rt::Component {
  float alpha = 1;
};

void BM_AdvanceFades(benchmark::State& state) {
  rt::SetLogQuiet(true);
  rt::Runtime runtime;
  auto& tweens = runtime.tweens();
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    auto* f = runtime.CreateObject("fader")->AddComponent<Fader>();
    tweens.To<float>(f, [f] { return f->alpha; }, [f](float a) { f->alpha = a; }, 0.0f, 1.0f)
        .SetLoops(-1, rt::LoopType::Yoyo)
        .OnUpdate([] {});
  }
  rt::Time t = Frame();
  tweens.Advance(t);
  uint64_t before = bench::Allocations();
  for (auto _ : state) tweens.Advance(t);
  ReportAllocations(state, before);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AdvanceFades)->Arg(2000);

void BM_AdvanceIdle(benchmark::State& state) {
  rt::SetLogQuiet(true);
  rt::Runtime runtime;
  auto& tweens = runtime.tweens();
  // A burst that has ended leaves free slots behind; an idle step must still do nothing.
  for (int i = 0; i < 100; ++i) tweens.MoveX(runtime.CreateObject("o"), 1, 0);
  rt::Time t = Frame();
  tweens.Advance(t);
  uint64_t before = bench::Allocations();
  for (auto _ : state) tweens.Advance(t);
  ReportAllocations(state, before);
}
BENCHMARK(BM_AdvanceIdle);

}  // namespace bench_tween
