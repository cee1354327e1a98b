#pragma once
// One star of the rating dialog: a lit and an unlit picture and the button that reports the tap.
#include "platform/runtime/event.h"
#include "platform/runtime/object.h"
#include "platform/runtime/ui.h"

class RatingStarButton : public rt::Component {
 public:
  rt::Ref<rt::GameObject> Encendida;  // the lit star
  rt::Ref<rt::GameObject> Apagada;    // the unlit star
  rt::Ref<rt::Button> Button;
  rt::Event<RatingStarButton*> OnStarClicked;

  // Whether the lit star is shown.
  bool IsOn() const;
  void SetOn(bool on);
  // Whether the star's button is active.
  bool ButtonEnabled() const;
  void SetButtonEnabled(bool enabled);

  // Bound to the button's click.
  void Clicked();

  void Awake() override;
  void OnDestroy() override;

  static void Reflect(auto& t) {
    t.Field("Encendida", &RatingStarButton::Encendida);
    t.Field("Apagada", &RatingStarButton::Apagada);
    t.Field("Button", &RatingStarButton::Button);
    t.Method("Clicked", &RatingStarButton::Clicked);
  }
};
