// Easing curves against their closed forms, endpoints and name parsing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "platform/runtime/ease.h"

using namespace rt;

namespace ease_test {

constexpr double kPiD = 3.14159265358979323846;

double BounceOut(double t) {
  const double n1 = 7.5625, d1 = 2.75;
  if (t < 1 / d1) return n1 * t * t;
  if (t < 2 / d1) {
    t -= 1.5 / d1;
    return n1 * t * t + 0.75;
  }
  if (t < 2.5 / d1) {
    t -= 2.25 / d1;
    return n1 * t * t + 0.9375;
  }
  t -= 2.625 / d1;
  return n1 * t * t + 0.984375;
}

struct Curve {
  Ease ease;
  // Works in double, so the reference values carry far less rounding error than the float results
  // they are compared with.
  std::function<double(double)> formula;
};

// The usual closed forms, written independently of the implementation.
const std::vector<Curve>& Curves() {
  // The lambdas below capture these by value. They are kept in a static vector that outlives this
  // call, so references to the locals would dangle.
  const double c1 = 1.70158, c2 = c1 * 1.525, c3 = c1 + 1, c4 = 2 * kPiD / 3, c5 = 2 * kPiD / 4.5;
  static const std::vector<Curve> curves = {
      {Ease::Linear, [](double t) { return t; }},
      {Ease::InQuad, [](double t) { return t * t; }},
      {Ease::OutQuad, [](double t) { return 1 - (1 - t) * (1 - t); }},
      {Ease::InOutQuad, [](double t) { return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2; }},
      {Ease::InCubic, [](double t) { return t * t * t; }},
      {Ease::OutCubic, [](double t) { return 1 - std::pow(1 - t, 3); }},
      {Ease::InOutCubic, [](double t) { return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2; }},
      {Ease::InQuart, [](double t) { return std::pow(t, 4); }},
      {Ease::OutQuart, [](double t) { return 1 - std::pow(1 - t, 4); }},
      {Ease::InOutQuart, [](double t) { return t < 0.5 ? 8 * std::pow(t, 4) : 1 - std::pow(-2 * t + 2, 4) / 2; }},
      {Ease::InQuint, [](double t) { return std::pow(t, 5); }},
      {Ease::OutQuint, [](double t) { return 1 - std::pow(1 - t, 5); }},
      {Ease::InOutQuint, [](double t) { return t < 0.5 ? 16 * std::pow(t, 5) : 1 - std::pow(-2 * t + 2, 5) / 2; }},
      {Ease::InSine, [](double t) { return 1 - std::cos(t * kPiD / 2); }},
      {Ease::OutSine, [](double t) { return std::sin(t * kPiD / 2); }},
      {Ease::InOutSine, [](double t) { return -(std::cos(kPiD * t) - 1) / 2; }},
      {Ease::InExpo, [](double t) { return t == 0 ? 0 : std::pow(2, 10 * t - 10); }},
      {Ease::OutExpo, [](double t) { return t == 1 ? 1 : 1 - std::pow(2, -10 * t); }},
      {Ease::InOutExpo,
       [](double t) {
         // The power terms only come close to the endpoints: at t = 0 the formula would give 2^-10
         // / 2, about 0.0005, which is well outside the test's tolerance of 2e-5.
         if (t == 0 || t == 1) return t;
         return t < 0.5 ? std::pow(2, 20 * t - 10) / 2 : (2 - std::pow(2, -20 * t + 10)) / 2;
       }},
      {Ease::InCirc, [](double t) { return 1 - std::sqrt(1 - t * t); }},
      {Ease::OutCirc, [](double t) { return std::sqrt(1 - (t - 1) * (t - 1)); }},
      {Ease::InOutCirc,
       [](double t) {
         return t < 0.5 ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - std::pow(-2 * t + 2, 2)) + 1) / 2;
       }},
      {Ease::InBack, [=](double t) { return c3 * t * t * t - c1 * t * t; }},
      {Ease::OutBack, [=](double t) { return 1 + c3 * std::pow(t - 1, 3) + c1 * std::pow(t - 1, 2); }},
      {Ease::InOutBack,
       [=](double t) {
         // The halves meet at t = 0.5: the first gives ((c2 + 1) - c2) / 2 and the second (-(c2 +
         // 1) + c2 + 2) / 2, both 0.5.
         return t < 0.5 ? (std::pow(2 * t, 2) * ((c2 + 1) * 2 * t - c2)) / 2
                        : (std::pow(2 * t - 2, 2) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
       }},
      {Ease::InElastic,
       [=](double t) {
         // The ends need the same special case here, since at t = 0 the decaying sine still gives
         // about -0.0005.
         if (t == 0 || t == 1) return t;
         return -std::pow(2, 10 * t - 10) * std::sin((t * 10 - 10.75) * c4);
       }},
      {Ease::OutElastic,
       [=](double t) {
         if (t == 0 || t == 1) return t;
         return std::pow(2, -10 * t) * std::sin((t * 10 - 0.75) * c4) + 1;
       }},
      {Ease::InOutElastic,
       [=](double t) {
         if (t == 0 || t == 1) return t;
         return t < 0.5 ? -(std::pow(2, 20 * t - 10) * std::sin((20 * t - 11.125) * c5)) / 2
                        : (std::pow(2, -20 * t + 10) * std::sin((20 * t - 11.125) * c5)) / 2 + 1;
       }},
      {Ease::InBounce, [](double t) { return 1 - BounceOut(1 - t); }},
      {Ease::OutBounce, [](double t) { return BounceOut(t); }},
      {Ease::InOutBounce,
       [](double t) { return t < 0.5 ? (1 - BounceOut(1 - 2 * t)) / 2 : (1 + BounceOut(2 * t - 1)) / 2; }},
  };
  return curves;
}

TEST(Ease, EveryCurveMatchesItsClosedForm) {
  // A curve added to the enum and to kEaseCount without a formula stops the test here. Only the
  // number of rows is compared, so a duplicated row could hide a missing one.
  ASSERT_EQ(Curves().size(), static_cast<size_t>(kEaseCount));
  // The quarter points, plus points near both ends where a curve that snaps to its endpoint would show.
  const double samples[] = {0, 0.25, 0.5, 0.75, 1, 0.001, 0.1, 0.9, 0.999};
  for (const auto& c : Curves()) {
    SCOPED_TRACE(std::string(EaseName(c.ease)));
    for (double t : samples)
      EXPECT_NEAR(Evaluate(c.ease, static_cast<float>(t)), c.formula(t), 2e-5) << "at t = " << t;
  }
}

TEST(Ease, EndpointsAreExactAndInputIsClamped) {
  for (int i = 0; i < kEaseCount; ++i) {
    // The cast relies on the enumerators running from 0 to kEaseCount - 1 without gaps.
    Ease e = static_cast<Ease>(i);
    SCOPED_TRACE(std::string(EaseName(e)));
    // Exact comparison, not EXPECT_NEAR: a finished animation has to land on its target value,
    // with no rounding left over. This includes the elastic and back curves, which overshoot in
    // between.
    EXPECT_EQ(Evaluate(e, 0), 0.0f);
    EXPECT_EQ(Evaluate(e, 1), 1.0f);
    EXPECT_EQ(Evaluate(e, -3), 0.0f);
    EXPECT_EQ(Evaluate(e, 7), 1.0f);
    // NaN compares false with everything, so a clamp made of plain comparisons can let it through.
    // It has to count as the start of the curve.
    EXPECT_EQ(Evaluate(e, std::nanf("")), 0.0f);
  }
}

TEST(Ease, ProjectDefaultIsOutQuad) { EXPECT_EQ(kDefaultEase, Ease::OutQuad); }

TEST(Ease, NamesAsWrittenInAuthoredData) {
  for (int i = 0; i < kEaseCount; ++i) {
    Ease e = static_cast<Ease>(i);
    // Whatever name EaseName prints must be readable again, so names written out by code can be
    // loaded back.
    EXPECT_EQ(EaseFromName(EaseName(e)), e) << EaseName(e);
  }
  struct Case {
    const char* text;
    std::optional<Ease> want;
  };
  // Case and the separators between words do not matter, but the whole text has to match: OutQuadX
  // is refused and not read as OutQuad with something extra.
  const Case cases[] = {
      {"out-quad", Ease::OutQuad}, {"OUT_QUAD", Ease::OutQuad}, {"in out cubic", Ease::InOutCubic},
      {"outElastic", Ease::OutElastic}, {"", std::nullopt}, {"wobbly", std::nullopt}, {"OutQuadX", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(EaseFromName(c.text), c.want) << '"' << c.text << '"';
}

}  // namespace ease_test
