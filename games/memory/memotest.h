#pragma once
// A memory board: the object made from one of the board templates, holding its cards.
//
// Dealing shuffles the card positions and lays the pairs out on them; the child turns two cards at a time, a pair
// stays face up with a sparkle and the picture's spoken name, two different cards turn back 0.7 s after the
// second one finished turning up. When every card is face up the board celebrates, slides its cards away and
// raises OnMemotestCompleted.
//
// The board is the base of the timed memory board, which overrides the virtual operations.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "games/memory/memotest_card.h"
#include "games/memory/memotest_configuration.h"
#include "platform/runtime/audio.h"
#include "platform/runtime/event.h"
#include "platform/runtime/object.h"
#include "platform/runtime/particles.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/sequence.h"

class Memotest : public rt::Component {
 public:
  static constexpr float kDemoFirstTapDelay = 1.0f;
  static constexpr float kDemoSecondTapDelay = 0.5f;
  static constexpr float kTurnDownDelay = 0.7f;
  static constexpr float kClearedPause = 1.0f;
  static constexpr float kCardsLeaveDistance = 1500.0f;
  static constexpr float kCardsLeaveSeconds = 0.75f;
  static constexpr float kPairShakeSeconds = 0.5f;
  static constexpr float kPairShakeDegrees = 30.0f;
  static constexpr int kPairShakeVibrato = 10;
  static constexpr float kPairShakeRandomness = 90.0f;

  std::vector<rt::Ref<MemotestCard>> Cards;     // set in the template: twice the paths of the rounds it serves
  std::string LevelName;                        // set in the template, for analytics
  MemotestRound Configuration;                  // the round being played, set by the manager
  std::shared_ptr<rt::AudioClip> CardTouchedClip;
  rt::Ref<rt::ParticleSystem> ConfettiCannon;   // set by the manager
  rt::Event<Memotest*> OnMemotestCompleted;

  // ---- overridable operations ----
  // Deals the board from GetConfigurationCards().
  virtual void ConfigureGame();
  // The paths to deal, one per pair.
  virtual std::vector<std::string> GetConfigurationCards();
  // Ends the board when every card is face up: level end, a pause, confetti and cheer, the cards slide away.
  virtual rt::Seq CheckGameFinished();
  // Grows the cards in and plays the demonstration when the level choice asked for it.
  virtual void StartGame();
  // Taps two different cards as a child would, so they show and turn back.
  virtual rt::Seq ShowDemo();

  void MemotestCompleted();
  rt::Seq TurnDownCards(rt::Ref<MemotestCard> card1, rt::Ref<MemotestCard> card2);
  void Memotest_OnCardClicked(MemotestCard* sender, const rt::EventArgs& args);
  void Memotest_OnCardFlipped(MemotestCard* sender, const rt::EventArgs& args);

  // Whether the board has exactly two cards per path for a round of `pathCount` paths; logs the mismatch
  // (authored data, checked once when a scene starts).
  bool HasCardsFor(size_t pathCount, std::string_view where) const;

  static void Reflect(auto& t) {
    t.Field("Cards", &Memotest::Cards);
    t.Field("LevelName", &Memotest::LevelName);
    t.Field("Configuration", &Memotest::Configuration);
    t.Field("CardTouchedClip", &Memotest::CardTouchedClip);
    t.Field("ConfettiCannon", &Memotest::ConfettiCannon);
  }

 private:
  int SelectedCount() const;
};
