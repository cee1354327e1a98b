/*
 * Stores a tab's active flag and redraws its two pictures and label colour to match, skipping
 * unset references.
 */
#include "progress/sticker_tab_button.h"

void StickerTabButton::SetActive(bool active) {
  active_ = active;
  Apply();
}

void StickerTabButton::Apply() {
  if (ActiveButtonImage) ActiveButtonImage->SetActive(active_);
  if (InactiveButtonImage) InactiveButtonImage->SetActive(!active_);
  if (ButtonText) ButtonText->color = active_ ? ActiveColor : InactiveColor;
}
