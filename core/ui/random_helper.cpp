/*
 * Keeps one 64-bit Mersenne Twister engine for the whole program, built on first use and drawn on
 * by both ranges.
 */
#include "core/ui/random_helper.h"

#include <chrono>

namespace random_helper {

RandomHelper::Engine& Shared() {
  static RandomHelper::Engine engine(
      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
  return engine;
}

}  // namespace random_helper

RandomHelper::Engine& RandomHelper::rng() { return random_helper::Shared(); }

void RandomHelper::Seed(uint64_t seed) { random_helper::Shared().seed(seed); }

int RandomHelper::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // The distribution includes both ends, hence the minus 1: Range(0, 3) gives 0, 1 or 2. The guard
  // above keeps its bounds in order.
  return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(rng());
}

float RandomHelper::Range(float min, float max) {
  if (!(max > min)) return min;
  return std::uniform_real_distribution<float>(min, max)(rng());
}
