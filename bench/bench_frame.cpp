// One frame of the runtime with many live objects and running tweens, and the heap use of an idle frame.
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.h"
#include "platform/runtime/log.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/tween.h"

namespace bench_frame {

struct Spinner : rt::Component {
  float speed = 1;
  void Update() override { transform().SetLocalRotation(transform().localRotation() + speed); }
};

void BuildWorld(rt::Runtime& rt, int objects, bool withTweens) {
  for (int i = 0; i < objects; ++i) {
    auto* o = rt.CreateObject("obj");
    o->transform().SetLocalPosition({static_cast<float>(i % 100) * 20.0f, static_cast<float>(i / 100) * 20.0f, 0});
    o->AddComponent<Spinner>();
    if (withTweens)
      rt.tweens().Move(o, {1000, 500, 0}, 1e6f).SetLoops(-1, rt::LoopType::Yoyo);
  }
  rt.Frame(1.0f / 60);  // starts
}

void BM_Frame2000ObjectsAnd2000Tweens(benchmark::State& state) {
  rt::SetLogQuiet(true);
  rt::Runtime rt;
  BuildWorld(rt, 2000, true);
  for (auto _ : state) rt.Frame(1.0f / 60);
  state.counters["tweens"] = static_cast<double>(rt.tweens().ActiveCount());
  state.counters["objects"] = static_cast<double>(rt.roots().size());
}
BENCHMARK(BM_Frame2000ObjectsAnd2000Tweens)->Unit(benchmark::kMicrosecond);

// A scene at rest: objects that update but nothing animating. The frame must not touch the heap.
void BM_IdleFrameAllocations(benchmark::State& state) {
  rt::SetLogQuiet(true);
  rt::Runtime rt;
  for (int i = 0; i < 200; ++i) rt.CreateObject("still");
  rt.Frame(1.0f / 60);
  rt.Frame(1.0f / 60);
  size_t before = bench::Allocations();
  size_t frames = 0;
  for (auto _ : state) {
    rt.Frame(1.0f / 60);
    ++frames;
  }
  size_t allocs = bench::Allocations() - before;
  state.counters["allocations_per_frame"] = frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0;
  if (allocs != 0) state.SkipWithError("an idle frame allocated on the heap");
}
BENCHMARK(BM_IdleFrameAllocations)->Unit(benchmark::kMicrosecond);

}  // namespace bench_frame
