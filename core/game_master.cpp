/*
 * Keeps one settings object alive for the whole app and moves its values between fields and the
 * preference store. Awake claims the singleton, loads the settings, prepares the placeholder
 * scenes and installs the remote services, which Start then initializes. LoadSettings replaces bad
 * stored values by usable ones as it reads them; the setters change a field, write to the store
 * and call the plugged-in handlers where there are any. The counters bypass the object and go
 * straight to the store.
 */
#include "core/game_master.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include "core/scene_flow.h"
#include "platform/runtime/log.h"
#include "platform/runtime/prefs.h"
#include "services/remote/remote_services_manager.h"
#include "services/remote/remote_services_wrapper_implementation.h"

namespace game_master {

rt::PreferenceStore& Store() { return rt::Runtime::Current().prefs(); }

// "True"/"False" in any case (surrounding blanks allowed); other text is reported and reads as `def`.
bool ParseStoredBool(const char* key, const std::string& text, bool def) {
  // Blank text is handled too: the first erase empties it, and the npos + 1 of the second wraps to
  // 0, which is a valid position in an empty string.
  std::string s = text;
  s.erase(0, s.find_first_not_of(" \t\r\n"));
  s.erase(s.find_last_not_of(" \t\r\n") + 1);
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  if (s == "true") return true;
  if (s == "false") return false;
  rt::LogWarningf("Stored \"{}\" is \"{}\", not a boolean; using {}", key, text, def ? "True" : "False");
  return def;
}

// These capitalized forms suit ParseStoredBool, which ignores case; OnboardingAvailable compares
// with exactly "true" and would read them as false.
const char* BoolText(bool b) { return b ? "True" : "False"; }

float ReadVolume(const char* key) {
  float v = Store().GetFloat(key, 1.0f);
  // An out-of-range value goes to the nearer end, so 1.7 gives 1 and -0.2 gives 0, while NaN or
  // infinity gives full volume. The stored value stays as it is until SaveSettings runs.
  if (!std::isfinite(v) || v < 0.0f || v > 1.0f) {
    float clamped = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f;
    rt::LogWarningf("Stored \"{}\" is {}, outside 0..1; using {}", key, v, clamped);
    return clamped;
  }
  return v;
}

}  // namespace game_master

bool GameMaster::IsSupportedLanguage(std::string_view code) {
  return std::find(kLanguageCodes.begin(), kLanguageCodes.end(), code) != kLanguageCodes.end();
}

std::string GameMaster::LanguageCodeFor(rt::SystemLanguage language) {
  using L = rt::SystemLanguage;
  switch (language) {
    case L::Arabic: return "ar";
    case L::French: return "fr";
    case L::German: return "de";
    case L::Indonesian: return "id";
    case L::Italian: return "it";
    case L::Polish: return "pl";
    case L::Portuguese: return "pt";
    case L::Russian: return "ru";
    case L::Spanish: return "es";
    case L::Turkish: return "tr";
    default: return "en";
  }
}

// ---- class-level stored properties ----

bool GameMaster::OnboardingAvailable() { return game_master::Store().GetString("OnboardingAvailable") == "true"; }
void GameMaster::SetOnboardingAvailable(bool value) {
  game_master::Store().SetString("OnboardingAvailable", value ? "true" : "false");
}
int GameMaster::ScreenCount() { return game_master::Store().GetInt("ScreenCount", 0); }
void GameMaster::SetScreenCount(int value) { game_master::Store().SetInt("ScreenCount", value); }
int GameMaster::AdsCounter() { return game_master::Store().GetInt("AdsCounter", 0); }
void GameMaster::SetAdsCounter(int value) { game_master::Store().SetInt("AdsCounter", value); }
int GameMaster::MoreGamesCount() { return game_master::Store().GetInt("MoreGamesCount", 0); }
void GameMaster::SetMoreGamesCount(int value) { game_master::Store().SetInt("MoreGamesCount", value); }

// ---- lifecycle ----

void GameMaster::Awake() {
  if (instance) {
    // A second splash load never makes a second application state.
    rt::Destroy(gameObject());
    return;
  }
  // Set before LoadSettings, so that code run by onSettingsLoaded can already reach the singleton.
  instance = this;
  LoadSettings();
  rt::Runtime::Current().DontDestroyOnLoad(gameObject());
  // Scenes of the app that are not built yet open as the placeholder, however they are loaded.
  SceneFlow::InstallPlaceholders(rt::Runtime::Current());
  RemoteServicesManager::SetInstance(std::make_shared<RemoteServicesWrapperImplementation>());
}

void GameMaster::Start() { RemoteServicesManager::InitializeApp(); }

// ---- settings ----

void GameMaster::LoadSettings() {
  auto& store = game_master::Store();
  LanguagePrefix = store.GetString("LanguagePrefix", "");
  if (!LanguagePrefix.empty() && !IsSupportedLanguage(LanguagePrefix)) {
    rt::LogWarningf("Stored \"LanguagePrefix\" \"{}\" is not a language of the app; choosing the device language",
                    LanguagePrefix);
    LanguagePrefix.clear();
  }
  // An empty FirstOpenDate marks the first start. This check has to come before the date is
  // written below, or onboarding would never be switched on here.
  if (store.GetString("FirstOpenDate", "").empty()) SetOnboardingAvailable(true);
  SetDefaultLanguage();
  RegionInfo = rt::Device::Instance().region;
  rt::Log("Current Region: " + RegionInfo);
  MusicVolume = game_master::ReadVolume("MusicVolume");
  FXVolume = game_master::ReadVolume("FXVolume");
  IsAppRated = game_master::ParseStoredBool("IsAppRated", store.GetString("IsAppRated", "false"), false);

  rt::Date today = rt::Device::Instance().Today();
  std::string storedDate = store.GetString("FirstOpenDate", rt::FormatDate(today, rt::DateFormat::Dashed));
  if (auto parsed = rt::ParseDate(storedDate, rt::DateFormat::Dashed)) {
    FirstOpenDate = *parsed;
  } else {
    rt::LogWarningf("Stored \"FirstOpenDate\" \"{}\" is not a yyyy-MM-dd date; using today", storedDate);
    FirstOpenDate = today;
  }
  // Stores the date in use, so a first start or an unreadable date is settled once and later loads
  // read the same day.
  store.SetString("FirstOpenDate", rt::FormatDate(FirstOpenDate, rt::DateFormat::Dashed));

  WhyShowAdsEnabled =
      game_master::ParseStoredBool("WhyShowAdsEnabled", store.GetString("WhyShowAdsEnabled", "True"), true);
  TotalGames = store.GetInt("TotalGames", 0);

  if (onSettingsLoaded) onSettingsLoaded(*this);
}

void GameMaster::SaveSettings() {
  auto& store = game_master::Store();
  store.SetString("LanguagePrefix", LanguagePrefix);
  store.SetFloat("MusicVolume", MusicVolume);
  store.SetFloat("FXVolume", FXVolume);
  store.SetString("IsAppRated", game_master::BoolText(IsAppRated));
  store.SetString("WhyShowAdsEnabled", game_master::BoolText(WhyShowAdsEnabled));
  store.SetString("FirstOpenDate", rt::FormatDate(FirstOpenDate, rt::DateFormat::Dashed));
}

void GameMaster::SetMusicVolume(float volume) {
  MusicVolume = volume;
  if (onMusicVolumeChanged) onMusicVolumeChanged(volume);
  SaveSettings();
}

void GameMaster::SetFXVolume(float volume) {
  // The handler runs before the field changes, so it has to use its argument; reading FXVolume
  // there gives the old volume.
  if (onFXVolumeChanged) onFXVolumeChanged(volume);
  FXVolume = volume;
  SaveSettings();
}

void GameMaster::MarkAppAsRated() {
  IsAppRated = true;
  SaveSettings();
}

void GameMaster::SetTotalGames(int total) {
  TotalGames = total;
  // SaveSettings leaves this key out, so it is written here.
  game_master::Store().SetInt("TotalGames", total);
}

void GameMaster::SetDefaultLanguage() {
  auto& store = game_master::Store();
  int version = store.GetInt("LanguagePackVersion", 0);
  // Raising kLanguagePackVersion makes the next load choose by device language even when a
  // language is stored: a stored version 2 with "fr" gets the device's language, while a stored 3
  // keeps "fr".
  if (version < kLanguagePackVersion || LanguagePrefix.empty()) {
    store.SetInt("LanguagePackVersion", kLanguagePackVersion);
    AssignDefaultLanguage();
  }
}

void GameMaster::AssignDefaultLanguage() { LanguagePrefix = LanguageCodeFor(rt::Device::Instance().language); }

bool GameMaster::ChangeLanguage(const std::string& code) {
  if (code == LanguagePrefix) return false;
  if (!IsSupportedLanguage(code)) {
    rt::LogWarningf("Language \"{}\" is not a language of the app; keeping \"{}\"", code, LanguagePrefix);
    return false;
  }
  // Built before LanguagePrefix changes, or the previous code would be lost. Saving comes before
  // the event, so subscribers find field and store already on the new language.
  LanguageChangedArgs args{LanguagePrefix, code};
  LanguagePrefix = code;
  SaveSettings();
  OnLanguageChanged.Raise(this, args);
  return true;
}

std::string GameMaster::LocatedResourcePath(rt::ResourceKind kind, const std::string& filePath) {
  // An installed resolver decides alone. Otherwise "sounds/ask_for_help" with "fr" is tried as
  // "sounds/ask_for_help_fr", and the plain path is returned when that does not exist or no
  // language is set.
  if (locatedResourceResolver) return locatedResourceResolver(kind, filePath);
  if (instance && !instance->LanguagePrefix.empty()) {
    std::string localized = filePath + "_" + instance->LanguagePrefix;
    if (rt::Runtime::Current().resources().Exists(kind, localized)) return localized;
  }
  return filePath;
}
