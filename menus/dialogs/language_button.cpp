/*
 * Keeps a tile's selection flag and background alpha in step; a selection made before Awake is
 * applied there.
 */
#include "menus/dialogs/language_button.h"

void LanguageButton::Awake() {
  backgroundImage_ = rt::Ref<rt::Image>(gameObject()->GetComponent<rt::Image>());
  SetSelected(Selected);
}

void LanguageButton::SetSelected(bool selected) {
  Selected = selected;
  if (auto* image = backgroundImage_.get()) image->color.a = selected ? 0.0f : kUnselectedAlpha;
}
