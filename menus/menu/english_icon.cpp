#include "menus/menu/english_icon.h"

#include <algorithm>

#include "core/game_master.h"
#include "platform/runtime/render.h"
#include "platform/runtime/ui.h"

namespace {
// Every badge alive, whatever the state of its object; kept by construction and destruction so that badges
// on inactive objects (which never had Awake) are re-evaluated too.
std::vector<EnglishIcon*>& AllIcons() {
  static std::vector<EnglishIcon*> icons;
  return icons;
}

std::string CurrentLanguage() {
  if (GameMaster::instance) return GameMaster::instance->LanguagePrefix;
  return "es";
}
}  // namespace

EnglishIcon::EnglishIcon() { AllIcons().push_back(this); }

EnglishIcon::~EnglishIcon() {
  auto& icons = AllIcons();
  icons.erase(std::remove(icons.begin(), icons.end(), this), icons.end());
}

bool EnglishIcon::IsExcluded(std::string_view languageCode) const {
  return std::find(ExcludedLanguages.begin(), ExcludedLanguages.end(), languageCode) != ExcludedLanguages.end();
}

void EnglishIcon::Evaluate() {
  if (!gameObject()) return;
  bool show = IsExcluded(CurrentLanguage());
  if (auto* image = GetComponent<rt::Image>()) image->SetEnabled(show);
  if (auto* sprite = GetComponent<rt::SpriteRenderer>()) sprite->SetEnabled(show);
}

bool EnglishIcon::IsShown() const {
  if (auto* image = GetComponent<rt::Image>()) return image->enabled();
  if (auto* sprite = GetComponent<rt::SpriteRenderer>()) return sprite->enabled();
  return false;
}

void EnglishIcon::Awake() { Evaluate(); }

void EnglishIcon::RefreshIcons() {
  // Copied: evaluating touches no badge list, but a badge destroyed meanwhile must not be visited.
  auto icons = AllIcons();
  for (auto* icon : icons) {
    if (!icon->IsDestroyed()) icon->Evaluate();
  }
}
