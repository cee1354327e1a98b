/*
 * Shows a star by switching between two picture objects and passes its tap on as an event. No flag
 * holds the lit state: IsOn reads it back from the lit picture.
 */
#include "menus/dialogs/rating_star_button.h"

void RatingStarButton::Awake() { SetOn(false); }

void RatingStarButton::OnDestroy() { OnStarClicked.Clear(); }

bool RatingStarButton::IsOn() const {
  const rt::GameObject* lit = Encendida.get();
  return lit && lit->activeSelf();
}

void RatingStarButton::SetOn(bool on) {
  if (auto* lit = Encendida.get()) lit->SetActive(on);
  if (auto* unlit = Apagada.get()) unlit->SetActive(!on);
}

bool RatingStarButton::ButtonEnabled() const {
  const rt::Button* b = Button.get();
  return b && b->gameObject()->activeSelf();
}

void RatingStarButton::SetButtonEnabled(bool enabled) {
  if (auto* b = Button.get()) b->gameObject()->SetActive(enabled);
}

void RatingStarButton::Clicked() { OnStarClicked.Raise(this); }
