#pragma once
// Puts a translated text on a dialog's UI text. When the text carries a LocalizedText, its key and parameters
// change too, so a later re-resolution of every text (a language change) keeps the new text.
#include <string>
#include <vector>

#include "platform/runtime/render.h"

namespace dialog_texts {

void SetTranslated(rt::Text* text, const std::string& key, const std::vector<std::string>& parameters = {});

}  // namespace dialog_texts
