#pragma once
// A language tile: a picture of the language's name over a background that is clear when the tile is the
// chosen language and dimmed otherwise.
#include <string>

#include "platform/runtime/object.h"
#include "platform/runtime/ui.h"

class LanguageButton : public rt::Component {
 public:
  static constexpr float kUnselectedAlpha = 0.4f;

  bool Selected = false;
  std::string LanguageCode;  // one of the language codes of the string tables ("en", "es", ...)

  // Sets Selected and the background's alpha (colour kept): 0 when selected, 0.4 when not.
  void SetSelected(bool selected);
  rt::Image* backgroundImage() const { return backgroundImage_.get(); }

  void Awake() override;

  static void Reflect(auto& t) {
    t.Field("Selected", &LanguageButton::Selected);
    t.Field("LanguageCode", &LanguageButton::LanguageCode);
  }

 private:
  rt::Ref<rt::Image> backgroundImage_;  // the Image on the same object, found when the tile first becomes active
};
