/*
 * Lights or hides a star, remembering the last value so that only a change from off to on bounces.
 */
#include "progress/game_progress_star.h"

#include "platform/runtime/tween.h"

void GameProgressStar::SetActive(bool value) {
  rt::GameObject* star = EstrellaEncendida.get();
  if (value && !active && star) {
    star->transform().SetLocalScale(0);
    star->SetActive(true);
    rt::Tweens().Scale(star, 1.0f, kBounceSeconds).SetEase(rt::Ease::OutBounce);
  } else if (!value && star) {
    // Ends a bounce that is still running before the star is hidden.
    rt::Tweens().KillTarget(star);
    star->SetActive(false);
  }
  active = value;
}
