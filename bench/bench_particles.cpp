// Particle simulation: one step of a warm system with many live particles, and a frame of many small effects.
// Each benchmark also reports the heap allocations per step, which should be 0 once the systems are warm.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/alloc_counter.h"
#include "platform/runtime/particles.h"
#include "platform/runtime/runtime.h"

namespace bench_particles {

constexpr float kDt = 1.0f / 60;

void ReportAllocations(benchmark::State& state, uint64_t before) {
  const uint64_t during = bench::Allocations() - before;
  state.counters["allocs_per_step"] = static_cast<double>(during) / static_cast<double>(state.iterations());
}

// A looping fountain whose live count settles at about `live` particles.
rt::ParticleSystem* Fountain(rt::Runtime& rt, int live) {
  auto* ps = rt.CreateObject("fountain")->AddComponent<rt::ParticleSystem>();
  ps->looping = true;
  ps->duration = 1;
  ps->startLifetime = {0.8f, 1.2f};
  ps->rateOverTime = static_cast<float>(live);
  ps->maxParticles = live * 2;
  ps->startSpeed = {300, 600};
  ps->startRotation = {0, 360};
  ps->rotationSpeed = {-180, 180};
  ps->gravity = 981;
  ps->shape = {rt::ParticleShapeType::Cone, 20, 30};
  ps->SetStartColor(rt::Color(1, 0, 0, 1), rt::Color(1, 1, 0, 1));
  ps->colorOverLifetime = {rt::Color::White(), rt::Color(1, 1, 1, 0)};
  ps->sizeOverLifetime = {1, 0.2f};
  return ps;
}

void BM_WarmSystemStep(benchmark::State& state) {
  rt::Runtime rt;
  rt::ParticleSystem* ps = Fountain(rt, static_cast<int>(state.range(0)));
  for (int i = 0; i < 180; ++i) rt.Frame(kDt);  // warm: past the longest lifetime
  const uint64_t before = bench::Allocations();
  for (auto _ : state) {
    ps->Simulate(kDt);
    benchmark::DoNotOptimize(ps->particles().data());
  }
  ReportAllocations(state, before);
  state.counters["live"] = static_cast<double>(ps->particleCount());
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(ps->particleCount()));
}
BENCHMARK(BM_WarmSystemStep)->Arg(100)->Arg(1000)->Arg(10000);

// A confetti screen: 40 looping systems of bursts, stepped through the runtime's frame.
void BM_FrameOfManyBursts(benchmark::State& state) {
  rt::Runtime rt;
  for (int i = 0; i < 40; ++i) {
    auto* ps = rt.CreateObject("confetti")->AddComponent<rt::ParticleSystem>();
    ps->looping = true;
    ps->duration = 1.5f;
    ps->rateOverTime = 0;
    ps->bursts = {{0, 40}, {0.5f, 20}};
    ps->startLifetime = {1, 1.5f};
    ps->startSpeed = {200, 800};
    ps->gravity = 600;
    ps->shape = {rt::ParticleShapeType::Circle, 30, 0};
  }
  for (int i = 0; i < 240; ++i) rt.Frame(kDt);
  const uint64_t before = bench::Allocations();
  for (auto _ : state) rt.Frame(kDt);
  ReportAllocations(state, before);
}
BENCHMARK(BM_FrameOfManyBursts);

}  // namespace bench_particles
