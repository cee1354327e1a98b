/*
 * Runs one board from deal to finish. ConfigureGame must come before StartGame: it gives the cards
 * their pictures and listeners and leaves them at scale zero, and StartGame grows them in. A tap
 * marks a card active and starts its flip; when flips end, the cards' event leads to a comparison
 * once two active cards are face up. IsActive is the shared selection state: it blocks a third tap
 * until the pair has matched or begun turning back.
 */
#include "games/memory/memotest.h"

#include <span>

#include "core/ui/random_helper.h"
#include "games/common/game_contract.h"
#include "games/memory/memotest_game_manager.h"
#include "platform/runtime/log.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/tween.h"
#include "services/analytics/analytics_manager.h"

void Memotest::ConfigureGame() {
  // Only the list order is shuffled, so pair k can take slots 2k and 2k+1: with 3 paths and 6
  // cards, the last pair takes slots 4 and 5.
  RandomHelper::Randomize(std::span<rt::Ref<MemotestCard>>(Cards));
  std::vector<std::string> paths = GetConfigurationCards();
  auto& resources = rt::Runtime::Current().resources();
  // Two cards per path; a template with fewer cards than that (reported when the scene started) deals what fits.
  size_t pairs = std::min(paths.size(), Cards.size() / 2);
  for (size_t k = 0; k < pairs; ++k) {
    auto clip = GameContract::LoadLocatedClip(paths[k]);
    auto sprite = resources.LoadSprite(paths[k]);
    for (size_t i = 2 * k; i <= 2 * k + 1; ++i) {
      MemotestCard* card = Cards[i].get();
      if (!card) continue;
      if (card->Front) card->Front->SetSprite(sprite);
      card->Sound = clip;
      card->CardID = static_cast<int>(k);
      card->OnCardClicked.Subscribe(this, &Memotest::Memotest_OnCardClicked);
      card->OnCardFlipped.Subscribe(this, &Memotest::Memotest_OnCardFlipped);
      card->transform().SetLocalScale({0, 0, 0});
    }
  }
}

std::vector<std::string> Memotest::GetConfigurationCards() { return Configuration.Cards; }

void Memotest::StartGame() {
  AnalyticsManager::LogLevelStart("Memotest-" + LevelName);
  auto& tw = rt::Tweens();
  for (auto& ref : Cards) {
    MemotestCard* card = ref.get();
    if (!card) continue;
    card->transform().SetLocalScale({0, 0, 0});
    // The grow takes as many seconds as the final scale: 1 s at scale 1.
    tw.Scale(card->gameObject(), card->FinalScale, card->FinalScale).SetEase(rt::Ease::OutBounce);
    card->IsActive = false;
  }
  if (MemotestGameManager::ShowDemo && gameObject()->activeInHierarchy()) {
    // Cleared before the demo starts, so later boards do not repeat it until the flag is set
    // again.
    MemotestGameManager::ShowDemo = false;
    StartSequence(ShowDemo());
  }
}

// After a deal, slots 0 and 2 belong to pairs 0 and 1, so the two cards differ and go back down
// through the normal mismatch path.
rt::Seq Memotest::ShowDemo() {
  co_await rt::Wait(kDemoFirstTapDelay);
  if (Cards.size() > 0 && Cards[0]) Memotest_OnCardClicked(Cards[0].get(), {});
  co_await rt::Wait(kDemoSecondTapDelay);
  if (Cards.size() > 2 && Cards[2]) Memotest_OnCardClicked(Cards[2].get(), {});
}

int Memotest::SelectedCount() const {
  int n = 0;
  for (auto& c : Cards)
    if (c && c->IsActive) ++n;
  return n;
}

void Memotest::Memotest_OnCardClicked(MemotestCard* sender, const rt::EventArgs&) {
  if (!sender || SelectedCount() >= 2) return;
  GameContract::PlaySingle(CardTouchedClip);
  // Tested after the sound, so tapping a card in mid-turn is heard but changes nothing.
  if (sender->IsFlipping) return;
  sender->IsActive = true;
  sender->FlipCard();
}

void Memotest::Memotest_OnCardFlipped(MemotestCard* sender, const rt::EventArgs&) {
  // Turns that end face down raise this event as well and need no comparison.
  if (!sender || !sender->IsFaceUp) return;
  std::vector<MemotestCard*> up;
  for (auto& c : Cards)
    if (c && c->IsActive && c->IsFaceUp) up.push_back(c.get());
  if (up.size() != 2) return;
  MemotestCard* first = up[0];
  MemotestCard* second = up[1];
  if (first->CardID != second->CardID) {
    // Both cards stay active during the delay, which keeps the count at 2 and refuses further
    // taps.
    StartSequence(TurnDownCards(first, second));
    return;
  }
  auto& tw = rt::Tweens();
  for (MemotestCard* c : up) {
    c->Sparkle();
    tw.ShakeRotation(c->gameObject(), kPairShakeSeconds, kPairShakeDegrees, kPairShakeVibrato, kPairShakeRandomness,
                     true);
  }
  GameContract::PlaySparkle();
  GameContract::PlaySingle(first->Sound);
  StartSequence(CheckGameFinished());
  first->IsActive = false;
  second->IsActive = false;
}

rt::Seq Memotest::TurnDownCards(rt::Ref<MemotestCard> card1, rt::Ref<MemotestCard> card2) {
  co_await rt::Wait(kTurnDownDelay);
  for (auto* card : {card1.get(), card2.get()}) {
    if (!card) continue;
    // Flipping comes first: IsFlipping is then already set when IsActive is cleared, so a tap on
    // this card cannot select it until it lies face down.
    card->FlipCard();
    card->IsActive = false;
  }
}

rt::Seq Memotest::CheckGameFinished() {
  for (auto& c : Cards)
    if (c && !c->IsFaceUp) co_return;
  AnalyticsManager::LogLevelEnd("Memotest");
  co_await rt::Wait(kClearedPause);
  if (ConfettiCannon) ConfettiCannon->Play();
  GameContract::PlayYeah();
  auto& tw = rt::Tweens();
  bool first = true;
  for (auto& ref : Cards) {
    MemotestCard* card = ref.get();
    if (!card) continue;
    float y = card->transform().position().y - kCardsLeaveDistance;
    rt::TweenHandle move = tw.MoveY(card->gameObject(), y, kCardsLeaveSeconds).SetLink(this);
    // Only the first remaining card carries the callback, so completion is raised once, not once
    // per card; the moves all have the same length.
    if (first) move.OnComplete([this] { MemotestCompleted(); });
    first = false;
  }
  if (first) MemotestCompleted();  // a board without cards
}

void Memotest::MemotestCompleted() { OnMemotestCompleted.Raise(this); }

bool Memotest::HasCardsFor(size_t pathCount, std::string_view where) const {
  if (Cards.size() == 2 * pathCount) return true;
  rt::LogErrorf("Memory board \"{}\" ({}) has {} cards for a round of {} pictures; it needs {}", gameObject()->name(),
                where, Cards.size(), pathCount, 2 * pathCount);
  return false;
}
