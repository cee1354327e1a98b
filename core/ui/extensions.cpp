/*
 * Runs a volume fade as a coroutine that advances one step per frame and holds the source through
 * a reference it tests again after each wait.
 */
#include "core/ui/extensions.h"

#include <cmath>

#include "platform/runtime/runtime.h"

rt::Seq Extensions::FadeOut(rt::Ref<rt::AudioSource> audioSource, float FadeTime) {
  if (!audioSource) co_return;
  const float startVolume = audioSource->volume;
  // The negated test also catches NaN; an infinite time would make every step 0.
  const bool instant = !(FadeTime > 0) || !std::isfinite(FadeTime);
  while (audioSource && audioSource->volume > 0) {
    float next = instant ? 0.0f : audioSource->volume - startVolume * rt::GetTime().deltaTime / FadeTime;
    audioSource->SetVolume(next > 0 ? next : 0.0f);
    if (audioSource->volume > 0) co_await rt::WaitNextFrame();
  }
  if (!audioSource) co_return;
  audioSource->Stop();
  audioSource->SetVolume(startVolume);
}
