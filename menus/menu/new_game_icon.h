#pragma once
// The "new" ribbon on a game icon. LoadIcon() puts the current language's picture on it; the ribbon's own
// animation calls it.
#include "platform/runtime/object.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/ui.h"

class NewGameIcon : public rt::Component {
 public:
  static constexpr const char* kPicture = "gameMode/newGame/nuevo";

  rt::Ref<rt::Image> Icon;

  void LoadIcon();

  static void Reflect(auto& t) {
    t.Field("Icon", &NewGameIcon::Icon);
    t.Method("LoadIcon", &NewGameIcon::LoadIcon);
  }
};
