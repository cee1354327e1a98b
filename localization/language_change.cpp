/*
 * Guards a language change so that a std::exception is logged and recorded instead of reaching the
 * caller. GameMaster's call comes first; if it returns false, neither refresh nor the analytics
 * property is touched.
 */
#include "localization/language_change.h"

#include "audio/sound_manager.h"
#include "core/game_master.h"
#include "localization/localization_manager.h"
#include "localization/service_calls.h"
#include "platform/runtime/log.h"

bool ChangeLanguage(const std::string& code, const std::function<void()>& refresh) {
  GameMaster* gm = GameMaster::instance.get();
  if (!gm) {
    rt::LogError("Language change to \"" + code + "\" before GameMaster exists");
    return false;
  }
  try {
    if (!gm->ChangeLanguage(code)) return false;
    // If refresh throws, the result is false although GameMaster has already accepted the new
    // language.
    if (refresh) refresh();
    SetAppLanguageUserProperty(code);
    return true;
  } catch (const std::exception& e) {
    // A C++ exception carries no stack trace; the line keeps its usual shape.
    rt::LogError(std::string("Error al cambiar el lenguaje: ") + e.what() + " Stack Trace:");
    RecordCaughtException(e, {{"LanguagePrefix", code}});
    return false;
  }
}

void ReloadLanguageDependentContent() {
  if (SoundManager* sound = SoundManager::instance.get()) sound->ReloadLocatedSounds();
  LocalizationManager& localization = LocalizationManager::instance();
  // The tables come first because ResolveTexts reads them and would otherwise write the old
  // language again.
  localization.LoadLocalization();
  localization.ResolveTexts();
}
