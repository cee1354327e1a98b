#pragma once
// One game icon of the menu strip. Its `Button` (a child object covering the icon) receives the tap; a click
// raises OnLevelClicked. Disable() deactivates the button object, so a second tap on the same icon reaches
// nothing; Enable() brings it back.
#include "platform/runtime/event.h"
#include "platform/runtime/object.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/ui.h"

class GameIconButton : public rt::Component {
 public:
  rt::Ref<rt::Button> Button;
  rt::Event<GameIconButton*> OnLevelClicked;

  void Disable();
  void Enable();
  // Whether the icon takes taps: its button object is active.
  bool IsEnabled() const;

  // When the icon first becomes active: every picture of the icon in its own colours, the button listened to.
  void Awake() override;

  static void Reflect(auto& t) {
    t.Field("Button", &GameIconButton::Button);
    t.Method("Disable", &GameIconButton::Disable);
    t.Method("Enable", &GameIconButton::Enable);
  }

 private:
  void Button_Clicked();
};
