/*
 * Computes eased progress for a curve and time, and translates between curves and their names.
 * Evaluate settles everything outside the open range 0 to 1 first, then hands the time to a tweeny
 * curve or to one of the local elastic formulas. Those formulas miss an endpoint slightly, so they
 * depend on that early exit. The name table serves both directions, and reading a name compares
 * folded spellings. Nothing here keeps state between calls.
 */
#include "platform/runtime/ease.h"

#include <tweeny/easing.h>

#include <cctype>
#include <cmath>
#include <iterator>
#include <string>

#include "platform/runtime/math.h"

namespace rt {

namespace ease_detail {

using tweeny::easing;

// Penner-style curves from the tweeny package, evaluated from 0 to 1. Its polynomial, sine, circ, back and bounce
// curves are the closed forms. Its expo curves are too, apart from the exact endpoints, which Evaluate pins.
template <class Curve>
float Run(const Curve& curve, float t) {
  // The float ends make the result a float; integer ends would make it a whole number and lose the
  // progress in between.
  return curve.run(t, 0.0f, 1.0f);
}

// tweeny's elastic curves snap to the end from t >= 0.999 and to the start below 1e-5, which leaves a small jump
// near the end of the curve; these follow the closed forms over the whole range instead.
constexpr float kElasticPeriod = 2.0f * kPi / 3.0f;     // 2π / 3: period 0.3 of the normalised curve
constexpr float kElasticInOutPeriod = 2.0f * kPi / 4.5f;  // 2π / 4.5: period 0.45

// At t = 1 the sine's angle is -0.75 * 120 = -90 degrees, so the result is 1. At t = 0 it is about
// -0.0005 instead of 0, which Evaluate's early return hides.
float InElastic(float t) { return -std::exp2(10 * t - 10) * std::sin((10 * t - 10.75f) * kElasticPeriod); }
// Mirrors InElastic: t = 0 gives sin(-90 degrees) + 1 = 0, while t = 1 would give about 1.0005 if
// Evaluate let it through.
float OutElastic(float t) { return std::exp2(-10 * t) * std::sin((10 * t - 0.75f) * kElasticPeriod) + 1; }
float InOutElastic(float t) {
  // The halves meet at t = 0.5: the power is 2^0 = 1 and the angle -1.125 * 80 = -90 degrees, so
  // this one tends to 1 / 2 and the other gives -1 / 2 + 1, both 0.5.
  if (t < 0.5f) return -(std::exp2(20 * t - 10) * std::sin((20 * t - 11.125f) * kElasticInOutPeriod)) / 2;
  return std::exp2(-20 * t + 10) * std::sin((20 * t - 11.125f) * kElasticInOutPeriod) / 2 + 1;
}

struct NamedEase {
  Ease ease;
  std::string_view name;
};

constexpr NamedEase kNames[] = {
    {Ease::Linear, "Linear"},
    {Ease::InQuad, "InQuad"},         {Ease::OutQuad, "OutQuad"},         {Ease::InOutQuad, "InOutQuad"},
    {Ease::InCubic, "InCubic"},       {Ease::OutCubic, "OutCubic"},       {Ease::InOutCubic, "InOutCubic"},
    {Ease::InQuart, "InQuart"},       {Ease::OutQuart, "OutQuart"},       {Ease::InOutQuart, "InOutQuart"},
    {Ease::InQuint, "InQuint"},       {Ease::OutQuint, "OutQuint"},       {Ease::InOutQuint, "InOutQuint"},
    {Ease::InSine, "InSine"},         {Ease::OutSine, "OutSine"},         {Ease::InOutSine, "InOutSine"},
    {Ease::InExpo, "InExpo"},         {Ease::OutExpo, "OutExpo"},         {Ease::InOutExpo, "InOutExpo"},
    {Ease::InCirc, "InCirc"},         {Ease::OutCirc, "OutCirc"},         {Ease::InOutCirc, "InOutCirc"},
    {Ease::InBack, "InBack"},         {Ease::OutBack, "OutBack"},         {Ease::InOutBack, "InOutBack"},
    {Ease::InElastic, "InElastic"},   {Ease::OutElastic, "OutElastic"},   {Ease::InOutElastic, "InOutElastic"},
    {Ease::InBounce, "InBounce"},     {Ease::OutBounce, "OutBounce"},     {Ease::InOutBounce, "InOutBounce"},
};
// Catches a curve added to the enum without a row here, as long as InOutBounce stays the last
// enumerator, since kEaseCount is derived from it. It compares counts only, not which curves the
// rows name.
static_assert(std::size(kNames) == static_cast<size_t>(kEaseCount));

// "In-Out_Quad" becomes "inoutquad". The cast to unsigned char is needed because tolower is
// undefined for negative values, which non-ASCII bytes can be.
std::string Fold(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (c != '-' && c != '_' && c != ' ') out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  return out;
}

}  // namespace ease_detail

float Evaluate(Ease e, float t) {
  using namespace ease_detail;
  if (!(t > 0)) return 0;  // also NaN
  if (t >= 1) return 1;
  // There is no default case, so a compiler that checks enum switches can point out a curve
  // missing here.
  switch (e) {
    case Ease::Linear: return t;
    case Ease::InQuad: return Run(easing::quadraticIn, t);
    case Ease::OutQuad: return Run(easing::quadraticOut, t);
    case Ease::InOutQuad: return Run(easing::quadraticInOut, t);
    case Ease::InCubic: return Run(easing::cubicIn, t);
    case Ease::OutCubic: return Run(easing::cubicOut, t);
    case Ease::InOutCubic: return Run(easing::cubicInOut, t);
    case Ease::InQuart: return Run(easing::quarticIn, t);
    case Ease::OutQuart: return Run(easing::quarticOut, t);
    case Ease::InOutQuart: return Run(easing::quarticInOut, t);
    case Ease::InQuint: return Run(easing::quinticIn, t);
    case Ease::OutQuint: return Run(easing::quinticOut, t);
    case Ease::InOutQuint: return Run(easing::quinticInOut, t);
    case Ease::InSine: return Run(easing::sinusoidalIn, t);
    case Ease::OutSine: return Run(easing::sinusoidalOut, t);
    case Ease::InOutSine: return Run(easing::sinusoidalInOut, t);
    case Ease::InExpo: return Run(easing::exponentialIn, t);
    case Ease::OutExpo: return Run(easing::exponentialOut, t);
    case Ease::InOutExpo: return Run(easing::exponentialInOut, t);
    case Ease::InCirc: return Run(easing::circularIn, t);
    case Ease::OutCirc: return Run(easing::circularOut, t);
    case Ease::InOutCirc: return Run(easing::circularInOut, t);
    case Ease::InBack: return Run(easing::backIn, t);
    case Ease::OutBack: return Run(easing::backOut, t);
    case Ease::InOutBack: return Run(easing::backInOut, t);
    case Ease::InElastic: return InElastic(t);
    case Ease::OutElastic: return OutElastic(t);
    case Ease::InOutElastic: return InOutElastic(t);
    case Ease::InBounce: return Run(easing::bounceIn, t);
    case Ease::OutBounce: return Run(easing::bounceOut, t);
    case Ease::InOutBounce: return Run(easing::bounceInOut, t);
  }
  return t;  // an out-of-range enum value (a cast from bad data) moves linearly
}

// The fallback matches Evaluate, which also treats a value outside the enum as linear. The view
// refers to a string literal and stays valid.
std::string_view EaseName(Ease e) {
  for (const auto& n : ease_detail::kNames)
    if (n.ease == e) return n.name;
  return "Linear";
}

// Both sides are folded, so the table can keep its readable spelling. Text made only of
// separators, such as "--", folds to nothing and names no curve.
std::optional<Ease> EaseFromName(std::string_view name) {
  std::string want = ease_detail::Fold(name);
  if (want.empty()) return std::nullopt;
  for (const auto& n : ease_detail::kNames)
    if (ease_detail::Fold(n.name) == want) return n.ease;
  return std::nullopt;
}

}  // namespace rt
