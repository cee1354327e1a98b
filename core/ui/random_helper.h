#pragma once
// The app's one pseudo-random generator and the in-place shuffles built on it.
//
// Every shuffle, and every game that draws random numbers, goes through RandomHelper::rng(), so one call of
// Seed() makes a whole run repeatable (tests do this). Until someone seeds it, the generator is seeded once
// from the clock when it is first used.
#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <span>
#include <utility>
#include <vector>

class RandomHelper {
 public:
  using Engine = std::mt19937_64;

  // The shared generator.
  static Engine& rng();
  // Restarts the shared generator from a fixed seed.
  static void Seed(uint64_t seed);

  // A whole number in [minInclusive, maxExclusive); minInclusive when the range is empty.
  static int Range(int minInclusive, int maxExclusive);
  // A number in [min, max]; min when max < min.
  static float Range(float min, float max);

  // Lists: for i from n - 1 down to 1, swap element i with a random element of [0, i].
  template <class T>
  static void Randomize(std::vector<T>& list) {
    const size_t n = list.size();
    if (n < 2) return;
    for (size_t i = n - 1; i >= 1; --i) {
      size_t j = std::uniform_int_distribution<size_t>(0, i)(rng());
      std::swap(list[j], list[i]);
    }
  }

  // Arrays: for i from 0 up to length - 2, swap element i with a random element of [i, length - 1].
  template <class T>
  static void Randomize(std::span<T> array) {
    const size_t n = array.size();
    if (n < 2) return;
    for (size_t i = 0; i + 1 < n; ++i) {
      size_t j = std::uniform_int_distribution<size_t>(i, n - 1)(rng());
      std::swap(array[i], array[j]);
    }
  }
  template <class T, size_t N>
  static void Randomize(std::array<T, N>& array) {
    Randomize(std::span<T>(array));
  }
  template <class T, size_t N>
  static void Randomize(T (&array)[N]) {
    Randomize(std::span<T>(array, N));
  }
};
