#pragma once
// The one persistent application-state object: the user's settings, a few counters and flags, the date of the
// first start. It lives on a root object of the splash scene, survives every scene change, starts the remote
// services and resolves localized resources.
//
// Stored values go through the preference store of the current runtime (rt::Runtime::Current().prefs()).
// Stored text that does not parse (a date, a boolean) reads as the key's default, with a log line; the stored
// form of every key stays what other versions of the app expect.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/runtime/device.h"
#include "platform/runtime/event.h"
#include "platform/runtime/object.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/resources.h"
#include "platform/runtime/runtime.h"

struct LanguageChangedArgs {
  std::string previous;
  std::string current;
};

class GameMaster : public rt::Component {
 public:
  // The live singleton; empty until the splash's object is created.
  static inline rt::Ref<GameMaster> instance;

  std::string LanguagePrefix = "es";  // "es" until the settings are loaded
  float MusicVolume = 1;
  float FXVolume = 1;
  bool IsAppRated = false;
  bool WhyShowAdsEnabled = true;
  rt::Date FirstOpenDate = rt::Device::Instance().Today();
  int TotalGames = 0;
  std::string RegionInfo;
  std::shared_ptr<rt::FontAsset> ArabicFont;  // set in the scene

  // The language codes the app has tables for.
  static constexpr std::array<std::string_view, 11> kLanguageCodes = {"ar", "de", "en", "es", "fr", "id",
                                                                      "it", "pl", "pt", "ru", "tr"};
  static constexpr int kLanguagePackVersion = 3;
  static bool IsSupportedLanguage(std::string_view code);
  // The code the app uses for a system language: one of the eleven, "en" for any other.
  static std::string LanguageCodeFor(rt::SystemLanguage language);

  // ---- class-level properties, read from and written to the store at every access ----
  // Stored as the lower-case text "true"/"false"; only exactly "true" reads as true.
  static bool OnboardingAvailable();
  static void SetOnboardingAvailable(bool value);
  static int ScreenCount();
  static void SetScreenCount(int value);
  static int AdsCounter();
  static void SetAdsCounter(int value);
  static int MoreGamesCount();
  static void SetMoreGamesCount(int value);

  // ---- operations ----
  void LoadSettings();
  // Writes the language, both volumes, the rated and why-ads flags and the first-open date.
  void SaveSettings();
  void SetMusicVolume(float volume);
  void SetFXVolume(float volume);
  void MarkAppAsRated();
  void SetTotalGames(int total);
  void SetDefaultLanguage();
  void AssignDefaultLanguage();
  // The language change of the settings dialog and of onboarding: sets the code, saves, then raises
  // OnLanguageChanged, whose subscribers (sounds, texts, icons, analytics) reload in subscription order.
  // Choosing the language already set, or a code the app has no tables for, changes nothing (false).
  bool ChangeLanguage(const std::string& code);
  static inline rt::Event<GameMaster*, LanguageChangedArgs> OnLanguageChanged;

  // The current language's variant of a resource: the path with "_" and the language code when that exists,
  // else the plain path.
  template <class T>
  auto GetLocatedResource(const std::string& filePath) const {
    return rt::Runtime::Current().resources().Load<T>(LocatedResourcePath(rt::ResourceTraits<T>::kind, filePath));
  }
  // The path GetLocatedResource loads. Uses locatedResourceResolver when one is installed.
  static std::string LocatedResourcePath(rt::ResourceKind kind, const std::string& filePath);

  // ---- seams for the subsystems that plug in later ----
  // The localization manager routes localized lookups (regional redirection, the language suffix) through
  // this when it installs one.
  static inline std::function<std::string(rt::ResourceKind, const std::string&)> locatedResourceResolver;
  // Runs at the end of LoadSettings: the localization layer obtains its manager and resolves the texts.
  static inline std::function<void(GameMaster&)> onSettingsLoaded;
  // The sound manager applies a new music volume to both music sources, an effects volume to its effects source.
  static inline std::function<void(float)> onMusicVolumeChanged;
  static inline std::function<void(float)> onFXVolumeChanged;

  void Awake() override;
  void Start() override;

  static void Reflect(auto& t) { t.Field("ArabicFont", &GameMaster::ArabicFont); }
};
