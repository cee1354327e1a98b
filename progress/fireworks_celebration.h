#pragma once
// A firework burst with a cheer (5 s): the cannon fires, the cheer plays, after 0.5 s the firework sound, after
// 4.5 s more the cannon stops and OnCelebrationEnd is raised. A second Celebrate while one runs starts a second
// show alongside the first.
#include <memory>

#include "platform/runtime/event.h"
#include "platform/runtime/object.h"
#include "platform/runtime/particles.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/resources.h"
#include "platform/runtime/sequence.h"

class FireworksCelebration : public rt::Component {
 public:
  rt::Ref<rt::ParticleSystem> FireworksCannon;
  std::shared_ptr<rt::AudioClip> FireworksClip;

  rt::Event<FireworksCelebration*> OnCelebrationEnd;

  static constexpr float kClipDelay = 0.5f;
  static constexpr float kShowRest = 4.5f;

  // Starts the show and returns at once.
  void Celebrate();

  static void Reflect(auto& t) {
    t.Field("FireworksCannon", &FireworksCelebration::FireworksCannon);
    t.Field("FireworksClip", &FireworksCelebration::FireworksClip);
    t.Method("Celebrate", &FireworksCelebration::Celebrate);
  }

 private:
  rt::Seq Show();
};
