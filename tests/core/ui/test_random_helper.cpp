// The shared generator and the two shuffles: small inputs, fairness, repeatability.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <numeric>
#include <span>
#include <string>
#include <vector>

#include "core/ui/random_helper.h"

namespace test_random_helper {

// Every permutation of {0, 1, 2, 3} drawn `trials` times; returns the chi-square statistic against the
// uniform distribution over the 24 permutations.
template <class Shuffle>
double ChiSquareOfFour(int trials, Shuffle shuffle) {
  std::map<std::array<int, 4>, int> seen;
  for (int t = 0; t < trials; ++t) {
    std::array<int, 4> a{0, 1, 2, 3};
    shuffle(a);
    ++seen[a];
  }
  EXPECT_EQ(seen.size(), 24u) << "some permutation never appears";
  const double expected = trials / 24.0;
  double chi = 0;
  for (auto& [perm, n] : seen) chi += (n - expected) * (n - expected) / expected;
  chi += (24.0 - static_cast<double>(seen.size())) * expected;  // permutations never seen
  return chi;
}

// The 0.999 quantile of chi-square with 23 degrees of freedom: a fair shuffle exceeds it once in a thousand
// seeds, a shuffle with the classic off-by-one biases exceeds it by far.
constexpr double kChiSquare23At999 = 49.73;

TEST(RandomHelperTest, ShortListsAndArraysAreLeftAlone) {
  RandomHelper::Seed(1);
  std::vector<std::string> empty;
  RandomHelper::Randomize(empty);
  EXPECT_TRUE(empty.empty());

  std::vector<std::string> one{"a"};
  std::array<int, 1> oneArray{7};
  std::array<int, 0> emptyArray{};
  for (int i = 0; i < 20; ++i) {
    RandomHelper::Randomize(one);
    RandomHelper::Randomize(oneArray);
    RandomHelper::Randomize(emptyArray);
  }
  EXPECT_EQ(one, std::vector<std::string>{"a"});
  EXPECT_EQ(oneArray[0], 7);
}

TEST(RandomHelperTest, TwoElementsSwapAboutHalfTheTime) {
  RandomHelper::Seed(2);
  constexpr int kTrials = 20000;
  int listSwaps = 0, arraySwaps = 0;
  for (int i = 0; i < kTrials; ++i) {
    std::vector<int> list{1, 2};
    RandomHelper::Randomize(list);
    listSwaps += list[0] == 2;
    int array[2] = {1, 2};
    RandomHelper::Randomize(array);
    arraySwaps += array[0] == 2;
  }
  // Five standard deviations (sqrt(20000 / 4) = 70.7) around 10000.
  EXPECT_NEAR(listSwaps, kTrials / 2, 354);
  EXPECT_NEAR(arraySwaps, kTrials / 2, 354);
}

TEST(RandomHelperTest, ShufflesOfFourAreUniform) {
  RandomHelper::Seed(3);
  constexpr int kTrials = 48000;
  double listChi = ChiSquareOfFour(kTrials, [](std::array<int, 4>& a) {
    std::vector<int> v(a.begin(), a.end());
    RandomHelper::Randomize(v);
    std::copy(v.begin(), v.end(), a.begin());
  });
  double arrayChi = ChiSquareOfFour(kTrials, [](std::array<int, 4>& a) { RandomHelper::Randomize(a); });
  double spanChi = ChiSquareOfFour(kTrials, [](std::array<int, 4>& a) { RandomHelper::Randomize(std::span<int>(a)); });
  EXPECT_LT(listChi, kChiSquare23At999);
  EXPECT_LT(arrayChi, kChiSquare23At999);
  EXPECT_LT(spanChi, kChiSquare23At999);
}

TEST(RandomHelperTest, TheStatisticCatchesABiasedShuffle) {
  // The naive shuffle (swap each element with any element) is the usual mistake; the check must see it.
  RandomHelper::Seed(4);
  double naive = ChiSquareOfFour(48000, [](std::array<int, 4>& a) {
    for (int i = 0; i < 4; ++i) std::swap(a[i], a[RandomHelper::Range(0, 4)]);
  });
  EXPECT_GT(naive, kChiSquare23At999);
}

TEST(RandomHelperTest, OneSeedRepeatsTheWholeRun) {
  auto run = [] {
    std::vector<int> v(10);
    std::iota(v.begin(), v.end(), 0);
    RandomHelper::Randomize(v);
    v.push_back(RandomHelper::Range(0, 1000));
    v.push_back(static_cast<int>(RandomHelper::Range(0.0f, 1000.0f)));
    return v;
  };
  RandomHelper::Seed(42);
  auto first = run();
  RandomHelper::Seed(42);
  EXPECT_EQ(run(), first);
}

TEST(RandomHelperTest, RangesStayInsideAndEmptyRangesGiveTheirMinimum) {
  RandomHelper::Seed(5);
  for (int i = 0; i < 1000; ++i) {
    int n = RandomHelper::Range(3, 7);
    EXPECT_GE(n, 3);
    EXPECT_LT(n, 7);
    float f = RandomHelper::Range(-1.0f, 1.0f);
    EXPECT_GE(f, -1.0f);
    EXPECT_LE(f, 1.0f);
  }
  EXPECT_EQ(RandomHelper::Range(5, 5), 5);
  EXPECT_EQ(RandomHelper::Range(5, 2), 5);
  EXPECT_EQ(RandomHelper::Range(2.0f, 1.0f), 2.0f);
}

}  // namespace test_random_helper
