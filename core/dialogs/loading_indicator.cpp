/*
 * Clamps a percentage and shows it as a number and a ring.
 */
#include "core/dialogs/loading_indicator.h"

#include <algorithm>
#include <string>

#include "platform/runtime/log.h"

// 130 logs a warning, then shows 100 and a full ring.
void LoadingIndicator::SetProgress(int progress) {
  if (progress < 0 || progress > 100)
    rt::LogWarningf("LoadingIndicator: progress {} is outside 0..100; clamped", progress);
  Progress = std::clamp(progress, 0, 100);
  if (auto* t = Text.get()) t->SetText(std::to_string(Progress));
  if (auto* c = Circle.get()) c->SetFillAmount(static_cast<float>(Progress) / 100.0f);
}

// Draws the initial Progress, which may come from the template.
void LoadingIndicator::Start() { SetProgress(Progress); }
