#pragma once
// Easing curves for value animations.
//
// Every curve maps normalised time t in [0, 1] to eased progress, with Evaluate(e, 0) == 0 and Evaluate(e, 1) == 1
// exactly. In between, back and elastic curves overshoot (progress below 0 or above 1) and bounce curves touch 1
// several times. The formulas are the usual closed forms (quad t^2, cubic t^3, ..., sine, expo 2^(10t-10), circ,
// back with overshoot 1.70158, elastic with period 0.3, bounce with the 7.5625 / 2.75 parabolas).
//
// The project-wide default is out-quad: every tween that names no easing uses kDefaultEase.
#include <cstdint>
#include <optional>
#include <string_view>

namespace rt {

enum class Ease : uint8_t {
  Linear,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InSine, OutSine, InOutSine,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};

inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

// The easing used wherever a tween names none.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// Eased progress at normalised time t. t is clamped to [0, 1]; NaN counts as 0.
float Evaluate(Ease e, float t);

// "OutQuad", "InOutCubic", "Linear", ...
std::string_view EaseName(Ease e);

// Reads an easing name as written in authored data. Case, '-', '_' and spaces are ignored, so "OutQuad",
// "outQuad", "out-quad" and "out_quad" all name the same curve. Nothing for an unknown name.
std::optional<Ease> EaseFromName(std::string_view name);

}  // namespace rt
