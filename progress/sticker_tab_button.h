/*
 * Keeps one flag and the scene objects that display it; Start and SetActive both go through Apply,
 * so pictures and label follow the flag.
 */
#pragma once
// One tab of the sticker album: its active or inactive picture and the colour of its label.
#include "platform/runtime/math.h"
#include "platform/runtime/object.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/render.h"

class StickerTabButton : public rt::Component {
 public:
  rt::Ref<rt::GameObject> ActiveButtonImage;
  rt::Ref<rt::GameObject> InactiveButtonImage;
  rt::Color ActiveColor = rt::Color::White();
  rt::Color InactiveColor = rt::Color::White();
  rt::Ref<rt::Text> ButtonText;

  bool Active() const { return active_; }
  void SetActive(bool active);

  void Start() override { Apply(); }

  static void Reflect(auto& t) {
    t.Field("ActiveButtonImage", &StickerTabButton::ActiveButtonImage);
    t.Field("InactiveButtonImage", &StickerTabButton::InactiveButtonImage);
    t.Field("ActiveColor", &StickerTabButton::ActiveColor);
    t.Field("InactiveColor", &StickerTabButton::InactiveColor);
    t.Field("ButtonText", &StickerTabButton::ButtonText);
    // Bound to the private flag itself, so a loaded value does not pass through SetActive and
    // shows once Start calls Apply.
    t.Field("Active", &StickerTabButton::active_);
  }

 private:
  void Apply();
  bool active_ = false;
};
