#include "localization/localization_components.h"

#include "core/game_master.h"
#include "localization/language_change.h"
#include "localization/localization_manager.h"
#include "localization/localized_text.h"
#include "platform/runtime/registry.h"

namespace localization_components {

std::string LocatedPath(rt::ResourceKind kind, const std::string& filePath) {
  std::string candidate = LocalizationManager::instance().GetLocatedFilePath(filePath);
  if (candidate != filePath && rt::Runtime::Current().resources().Exists(kind, candidate)) return candidate;
  return filePath;
}

void SettingsLoaded(GameMaster&) {
  // A manager made before these settings were loaded (an earlier runtime) loads its tables again.
  bool existed = LocalizationManager::HasInstance();
  LocalizationManager& localization = LocalizationManager::instance();
  if (existed) localization.LoadLocalization();
  localization.ResolveTexts();
}

}  // namespace localization_components

void RegisterLocalizationComponents(rt::Registry& registry) {
  registry.Add<LocalizedText>("LocalizedText");
  GameMaster::locatedResourceResolver = localization_components::LocatedPath;
  GameMaster::onSettingsLoaded = localization_components::SettingsLoaded;
  // Registration comes before any scene object can subscribe, so the reload runs first. Registering again
  // (a new runtime) replaces the subscription instead of adding a second one.
  static rt::SubscriptionToken reload;
  GameMaster::OnLanguageChanged.Unsubscribe(reload);
  reload = GameMaster::OnLanguageChanged.Subscribe(
      [](GameMaster*, const LanguageChangedArgs&) { ReloadLanguageDependentContent(); });
}
