/*
 * Imitates a card turning over by squeezing one side's width to zero and then widening the other.
 * A click only raises an event; the listener decides whether to call FlipCard, and a second event
 * reports the end of the turn.
 */
#include "games/memory/memotest_card.h"

#include "platform/runtime/ease.h"

void MemotestCard::Start() { ShowStartingSide(); }

void MemotestCard::ShowStartingSide() {
  // Must run once: a second pass on a face-down card would read the width already set to 0 as
  // scaleIndex, and the front would never show.
  if (sidesShown_) return;
  sidesShown_ = true;
  if (Front) {
    scaleIndex = Front->transform().localScale().x;
    Front->transform().SetLocalScale({IsFaceUp ? scaleIndex : 0.0f, scaleIndex, 0});
  }
  if (Back) Back->transform().SetLocalScale({IsFaceUp ? 0.0f : 1.0f, 1, 0});
}

void MemotestCard::FlipCard() {
  if (IsFlipping) return;
  // A flip can arrive before Start, and scaleIndex must be known by then.
  ShowStartingSide();
  IsFlipping = true;

  auto& tw = rt::Tweens();
  rt::TweenHandle closing, opening;
  if (!IsFaceUp) {
    if (Back) closing = tw.Scale(Back->gameObject(), {0, 1, 0}, kHalfTurnSeconds).SetEase(rt::Ease::InQuint);
    if (Front)
      opening = tw.Scale(Front->gameObject(), {scaleIndex, scaleIndex, 0}, kHalfTurnSeconds).SetEase(rt::Ease::OutQuint);
  } else {
    if (Front) closing = tw.Scale(Front->gameObject(), {0, scaleIndex, 0}, kHalfTurnSeconds).SetEase(rt::Ease::InQuint);
    if (Back) opening = tw.Scale(Back->gameObject(), {1, 1, 0}, kHalfTurnSeconds).SetEase(rt::Ease::OutQuint);
  }
  // The sequence keeps the two halves and the end of the turn together; it dies with the card.
  turn_ = tw.Sequence().SetLink(this);
  if (closing) turn_.Append(closing);
  else turn_.AppendInterval(kHalfTurnSeconds);
  if (opening) turn_.Append(opening);
  else turn_.AppendInterval(kHalfTurnSeconds);
  turn_.AppendCallback([this] {
    // Both flags change before the event, so listeners see the new side and can flip the card
    // again at once.
    IsFaceUp = !IsFaceUp;
    IsFlipping = false;
    OnCardFlipped.Raise(this);
  });
}

void MemotestCard::Back_Clicked() { OnCardClicked.Raise(this); }

void MemotestCard::Sparkle() {
  if (SparkleEffect) SparkleEffect->Play();
}
