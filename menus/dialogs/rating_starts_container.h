#pragma once
// The row of stars of the rating dialog. Its idle animation (an Animator on the same object) calls these
// through animation events: the stars light up together with a tick, a sparkle and the particle effect,
// then go out again, inviting a tap.
#include <vector>

#include "menus/dialogs/rating_star_button.h"
#include "platform/runtime/object.h"
#include "platform/runtime/particles.h"

class RatingStartsContainer : public rt::Component {
 public:
  std::vector<rt::Ref<RatingStarButton>> Stars;
  rt::Ref<rt::ParticleSystem> SparkleEffect;

  void PlaySound();
  void EnableAllStars();
  void DiableStars();

  static void Reflect(auto& t) {
    t.Field("Stars", &RatingStartsContainer::Stars);
    t.Field("SparkleEffect", &RatingStartsContainer::SparkleEffect);
    t.Method("PlaySound", &RatingStartsContainer::PlaySound);
    t.Method("EnableAllStars", &RatingStartsContainer::EnableAllStars);
    t.Method("DiableStars", &RatingStartsContainer::DiableStars);
  }
};
