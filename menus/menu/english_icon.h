#pragma once
// The badge on a game icon that marks a game without voices in the current language.
//
// The badge's picture (a UI image or a sprite on the same object) is shown exactly when the current language
// code is one of `ExcludedLanguages`. A badge evaluates itself when it first becomes active; RefreshIcons()
// re-evaluates every badge in memory, active or not, after a language change.
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/object.h"
#include "platform/runtime/registry.h"

class EnglishIcon : public rt::Component {
 public:
  std::vector<std::string> ExcludedLanguages;

  EnglishIcon();
  ~EnglishIcon() override;

  // Shows or hides the badge for the current language.
  void Evaluate();
  // Whether the badge is shown for `languageCode`.
  bool IsExcluded(std::string_view languageCode) const;
  // Whether the badge's picture is currently drawn.
  bool IsShown() const;

  // Re-evaluates every badge that exists, whether its object is active or not.
  static void RefreshIcons();

  void Awake() override;

  static void Reflect(auto& t) { t.Field("ExcludedLanguages", &EnglishIcon::ExcludedLanguages); }
};
