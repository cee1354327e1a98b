#pragma once
// One card of a memory board: a back that takes the child's tap and a face that shows the picture.
//
// A turn squeezes the visible side to zero width and opens the other side: 0.2 s in-quint, then 0.2 s
// out-quint. While a card is face up its back has zero width, so it cannot be tapped.
#include <memory>

#include "platform/runtime/audio.h"
#include "platform/runtime/event.h"
#include "platform/runtime/object.h"
#include "platform/runtime/particles.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/render.h"
#include "platform/runtime/tween.h"
#include "platform/runtime/ui.h"

class MemotestCard : public rt::Component {
 public:
  static constexpr float kHalfTurnSeconds = 0.2f;

  rt::Ref<rt::Button> Back;                  // the card back; its click raises OnCardClicked
  rt::Ref<rt::SpriteRenderer> Front;         // the face; its sprite is set when the board is dealt
  std::shared_ptr<rt::AudioClip> Sound;      // the spoken name of the picture
  rt::Ref<rt::ParticleSystem> SparkleEffect;
  float FinalScale = 1;                      // the uniform scale the card grows to when the board is shown
  int CardID = 0;                            // pair number: the two cards of a pair share it
  bool IsActive = false;                     // selected: turned by the child and not yet judged
  rt::Event<MemotestCard*> OnCardFlipped;    // a turn has finished
  rt::Event<MemotestCard*> OnCardClicked;    // the back was clicked
  bool IsFaceUp = false;
  bool IsFlipping = false;
  float scaleIndex = 1;                      // the face's authored horizontal scale: its full width

  // Turns the card over; ignored while a turn is running.
  void FlipCard();
  void Back_Clicked();
  void Sparkle();

  void Start() override;

  static void Reflect(auto& t) {
    t.Field("Back", &MemotestCard::Back);
    t.Field("Front", &MemotestCard::Front);
    t.Field("Sound", &MemotestCard::Sound);
    t.Field("SparkleEffect", &MemotestCard::SparkleEffect);
    t.Field("FinalScale", &MemotestCard::FinalScale);
    t.Field("CardID", &MemotestCard::CardID);
    t.Field("IsFaceUp", &MemotestCard::IsFaceUp);
    t.Method("Back_Clicked", &MemotestCard::Back_Clicked);
    t.Method("FlipCard", &MemotestCard::FlipCard);
    t.Method("Sparkle", &MemotestCard::Sparkle);
  }

 private:
  // Reads the face's width and shows the side IsFaceUp names. Runs once, when the card starts, or at its
  // first turn if that comes earlier.
  void ShowStartingSide();
  bool sidesShown_ = false;
  rt::TweenHandle turn_;
};
