/*
 * Translates through the text's LocalizedText when it has one; otherwise it writes the translated
 * string once, and a later language change does not refresh it.
 */
#include "menus/dialogs/dialog_texts.h"

#include "localization/localization_manager.h"
#include "localization/localized_text.h"

namespace dialog_texts {

void SetTranslated(rt::Text* text, const std::string& key, const std::vector<std::string>& parameters) {
  if (!text) return;
  LocalizationManager& localization = LocalizationManager::instance();
  if (auto* localized = text->GetComponent<LocalizedText>()) {
    localized->Identifier = key;
    localized->Parameters = parameters;
    // The key and parameters must be stored first, because ResolveText works from the component.
    localization.ResolveText(*localized);
    return;
  }
  text->SetText(localization.TranslateText(key, parameters));
}

}  // namespace dialog_texts
