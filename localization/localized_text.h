#pragma once
// A UI text whose content comes from the string table: Identifier names the key, Parameters fill its
// placeholders. The localization manager also puts the Arabic font on it while the language is "ar" and
// its own font back otherwise; while the language is "ar" a text aligned to the left or to the right is
// aligned to the other side, so that lines start where Arabic reading starts.
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/object.h"
#include "platform/runtime/render.h"
#include "platform/runtime/resources.h"

class LocalizedText : public rt::Component {
 public:
  std::string Identifier;
  // The text's own font; remembered from the text the first time it is needed when the scene sets none.
  std::shared_ptr<rt::FontAsset> OriginalFont;
  std::vector<std::string> Parameters;

  void AddParameter(std::string p);
  // Remembers the UI text's font as OriginalFont (unless the scene set one) and its alignment, once.
  void RememberOriginalFont();
  // The UI text's alignment as the scene has it.
  rt::TextAnchor OriginalAlignment() const { return originalAlignment_; }

  void Start() override;

  static void Reflect(auto& t) {
    t.Field("Identifier", &LocalizedText::Identifier);
    t.Field("OriginalFont", &LocalizedText::OriginalFont);
    t.Field("Parameters", &LocalizedText::Parameters);
  }

 private:
  bool originalFontKnown_ = false;
  rt::TextAnchor originalAlignment_ = rt::TextAnchor::MiddleCenter;
};
