/*
 * Captures a UI text's scene font and alignment once, then has the localization manager translate
 * it at start.
 */
#include "localization/localized_text.h"

#include "localization/localization_manager.h"

void LocalizedText::AddParameter(std::string p) { Parameters.push_back(std::move(p)); }

void LocalizedText::RememberOriginalFont() {
  if (originalFontKnown_) return;
  // Set before the component check, so an object without a UI text is not searched again.
  originalFontKnown_ = true;
  auto* text = GetComponent<rt::Text>();
  if (!text) return;
  originalAlignment_ = text->alignment;
  if (!OriginalFont) OriginalFont = text->font;
}

void LocalizedText::Start() {
  // Has to come before ResolveText, which can change the font and alignment being remembered.
  RememberOriginalFont();
  if (!Identifier.empty()) LocalizationManager::instance().ResolveText(*this);
}
