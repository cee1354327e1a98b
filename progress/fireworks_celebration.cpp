/*
 * Plays the firework show as a sequence that Celebrate starts and that waits between its steps.
 */
#include "progress/fireworks_celebration.h"

#include "progress/progress_services.h"

void FireworksCelebration::Celebrate() { StartSequence(Show()); }

rt::Seq FireworksCelebration::Show() {
  if (rt::ParticleSystem* cannon = FireworksCannon.get()) {
    cannon->Play();
    if (!cannon->isPlaying()) cannon->Play();
  }
  progress_services::PlayYeah();
  co_await rt::Wait(kClipDelay);
  progress_services::PlaySingle(FireworksClip);
  co_await rt::Wait(kShowRest);
  // The reference is asked again because the cannon may have gone during the waits.
  if (rt::ParticleSystem* cannon = FireworksCannon.get()) cannon->Stop();
  OnCelebrationEnd.Raise(this);
}
