/*
 * Offers small steps for an animation to call, each passing over stars, a sound manager or an
 * effect that are not there.
 */
#include "menus/dialogs/rating_starts_container.h"

#include "audio/sound_manager.h"

void RatingStartsContainer::PlaySound() {
  if (auto* s = SoundManager::instance.get()) {
    s->PlayTick();
    s->PlaySparkle();
  }
  if (auto* effect = SparkleEffect.get()) effect->Play();
}

void RatingStartsContainer::EnableAllStars() {
  for (auto& star : Stars)
    if (auto* s = star.get()) s->SetOn(true);
}

void RatingStartsContainer::DiableStars() {
  for (auto& star : Stars)
    if (auto* s = star.get()) s->SetOn(false);
}
