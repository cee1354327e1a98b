#pragma once
// A gift box placed inside another dialog (the sticker of the day) that hands out the next rewarded sticker.
//
// When it starts it takes the next rewarded sticker and records it as earned at once, before any animation, so
// leaving the app during the show keeps the sticker. AbrirRegalo opens it (or, called before it has started,
// makes it open as soon as it starts); the opening animation calls PlayStickerAnimation, the sticker grows,
// says its name and flies into the album button, and OnAnimationEnded is raised. With every rewarded sticker
// earned already the gift hands out nothing.
#include <memory>
#include <vector>

#include "platform/runtime/animator.h"
#include "platform/runtime/event.h"
#include "platform/runtime/object.h"
#include "platform/runtime/particles.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/resources.h"
#include "platform/runtime/sequence.h"

class Sticker;

class StickerGift : public rt::Component {
 public:
  // Set in the template.
  std::shared_ptr<rt::AudioClip> SnareRoll;
  std::shared_ptr<rt::AudioClip> WaterDripAudio;
  rt::Ref<rt::GameObject> Regalo;
  rt::Ref<rt::GameObject> StickersButton;
  std::vector<rt::Ref<rt::ParticleSystem>> Confetti;
  bool AbrirAlIniciar = false;

  // The sticker shown (made when the gift starts).
  rt::Ref<::Sticker> Sticker;

  rt::Event<StickerGift*> OnAnimationEnded;

  void AbrirRegalo();
  // Animation event of the opening.
  void PlayStickerAnimation();

  void Start() override;

  static void Reflect(auto& t) {
    t.Field("SnareRoll", &StickerGift::SnareRoll);
    t.Field("WaterDripAudio", &StickerGift::WaterDripAudio);
    t.Field("Regalo", &StickerGift::Regalo);
    t.Field("StickersButton", &StickerGift::StickersButton);
    t.Field("Confetti", &StickerGift::Confetti);
    t.Field("AbrirAlIniciar", &StickerGift::AbrirAlIniciar);
    t.Method("AbrirRegalo", &StickerGift::AbrirRegalo);
    t.Method("PlayStickerAnimation", &StickerGift::PlayStickerAnimation);
  }

 private:
  void ConfigureSticker();
  void Sticker_OnStickerAnimationFinished(::Sticker* sender, const rt::EventArgs& args);
  rt::Seq FlyAway();
  rt::Seq EndWithoutSticker();

  rt::Ref<rt::Animator> animator_;
  bool started_ = false;
  bool opened_ = false;
  bool stickerAnimationStarted_ = false;
};
