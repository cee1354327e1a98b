#pragma once
// The one language change of the app, shared by the settings dialog and onboarding.
#include <functional>
#include <string>

// Changes the language in this order: GameMaster.LanguagePrefix is set and saved, the praise clips are
// reloaded, the string and regional tables are reloaded and every text is resolved again (these two run
// first among the subscribers of GameMaster.OnLanguageChanged), then `refresh` runs (the caller's own
// language-dependent updates, such as the menu badges), and the analytics user property "AppLanguage" is
// set. Choosing the language already set, or one the app has no tables for, does nothing. A failure on the
// way is logged and reported, and the app goes on. Returns true when the language was changed completely.
bool ChangeLanguage(const std::string& code, const std::function<void()>& refresh = {});

// What a language change reloads: the praise clips, both localization tables, every text.
void ReloadLanguageDependentContent();
