// Application state: settings loaded from the store, the language choice, the stored class-level properties.
#include <gtest/gtest.h>

#include "core/game_master.h"
#include "tests/core/app_harness.h"

namespace test_game_master {

using app_harness::Launch;
using app_harness::TempFolder;

// Each test launches the app on a preference store in a temporary folder, creates a GameMaster and
// compares its fields with the stored keys. The device is pinned to 17 May 2024, German and region
// AT, so expected values such as "de" and "2024-05-17" come from the fixture and not from the
// machine. Tests that need earlier data write prefs.json through a second store, which goes out of
// scope before Launch opens the same folder. Settings are loaded while the component is added, so
// device values, stored values and the loading hook must be in place before Create is called.
struct GameMasterTest : ::testing::Test {
  TempFolder data;
  rt::ScopedDevice device;
  rt::LogCapture log;
  GameMasterTest() {
    rt::Device::Instance().fixedToday = rt::Date{2024, 5, 17};
    rt::Device::Instance().language = rt::SystemLanguage::German;
    rt::Device::Instance().region = "AT";
  }
  // Creates the application-state object the way the splash scene does.
  GameMaster* Create(Launch& app) {
    // The tests read fields and stored keys straight after this returns, without running a frame,
    // so loading has to be complete when AddComponent comes back.
    auto* obj = app.rt().CreateObject("GameMaster");
    return obj->AddComponent<GameMaster>();
  }
};

TEST_F(GameMasterTest, FirstStartOnAnEmptyStore) {
  Launch app(data.path());
  GameMaster* gm = Create(app);
  auto& store = app.prefs();
  EXPECT_TRUE(GameMaster::OnboardingAvailable());
  EXPECT_EQ(store.GetString("OnboardingAvailable"), "true");
  EXPECT_EQ(store.GetString("FirstOpenDate"), "2024-05-17");
  // An empty store is marked with the current language pack version at once, so the next start
  // does not take it for an older pack.
  EXPECT_EQ(store.GetInt("LanguagePackVersion"), 3);
  EXPECT_EQ(gm->LanguagePrefix, "de");
  EXPECT_FALSE(store.HasKey("LanguagePrefix")) << "the assigned language is stored by the next SaveSettings";
  EXPECT_EQ(gm->MusicVolume, 1.0f);
  EXPECT_EQ(gm->FXVolume, 1.0f);
  EXPECT_FALSE(gm->IsAppRated);
  EXPECT_TRUE(gm->WhyShowAdsEnabled);
  EXPECT_EQ(gm->TotalGames, 0);
  EXPECT_EQ(gm->RegionInfo, "AT");
  EXPECT_TRUE(log.Contains("Current Region: AT"));
  EXPECT_EQ(GameMaster::instance.get(), gm);
  // The object belongs to the persistent scene, so loading another scene does not remove it.
  EXPECT_EQ(gm->gameObject()->sceneId(), rt::GameObject::kPersistentScene);
  ASSERT_NE(RemoteServicesManager::Instance(), nullptr);
  EXPECT_NE(dynamic_cast<RemoteServicesWrapperImplementation*>(RemoteServicesManager::Instance()), nullptr);
}

TEST_F(GameMasterTest, DeviceLanguageGivesTheAppLanguage) {
  using L = rt::SystemLanguage;
  const std::pair<L, const char*> cases[] = {
      {L::Arabic, "ar"},     {L::French, "fr"},  {L::German, "de"},  {L::Indonesian, "id"},
      {L::Italian, "it"},    {L::Polish, "pl"},  {L::Portuguese, "pt"}, {L::Russian, "ru"},
      {L::Spanish, "es"},    {L::Turkish, "tr"}, {L::English, "en"}, {L::Other, "en"},  // Japanese, for one
  };
  for (auto [language, code] : cases) {
    SCOPED_TRACE(rt::SystemLanguageName(language));
    // A fresh folder for each language keeps one case's stored values out of the next. It is
    // declared before the Launch that uses it and so outlives it.
    TempFolder folder;
    rt::Device::Instance().language = language;
    Launch app(folder.path());
    EXPECT_EQ(Create(app)->LanguagePrefix, code);
  }
}

TEST_F(GameMasterTest, LanguagePackVersionDecidesWhetherTheDeviceLanguageReplacesTheStoredOne) {
  struct Case {
    const char* stored;
    int packVersion;
    const char* expected;
  };
  // A stored version below 3 gives the device language priority: "fr" with version 2 becomes "de"
  // on this German device. With version 3, "fr" stays, and only an empty or unknown code falls
  // back to the device.
  const Case cases[] = {
      {"fr", 2, "de"},  // an older language pack: the device language once
      {"fr", 3, "fr"},  // the current pack keeps the choice
      {"", 3, "de"},    // nothing chosen yet
      {"xx", 3, "de"},  // a code the app has no tables for
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.stored) + " v" + std::to_string(c.packVersion));
    TempFolder folder;
    {
      rt::PreferenceStore seed;
      seed.Open(folder.path() / "prefs.json");
      seed.SetString("LanguagePrefix", c.stored);
      seed.SetInt("LanguagePackVersion", c.packVersion);
      // A stored date makes this an ordinary later start, so the cases differ only in language and
      // pack version.
      seed.SetString("FirstOpenDate", "2020-01-01");
    }
    Launch app(folder.path());
    EXPECT_EQ(Create(app)->LanguagePrefix, c.expected);
    // Writing version 3 during loading is what limits the replacement to one start: a case seeded
    // with 2 would keep its stored choice next time.
    EXPECT_EQ(app.prefs().GetInt("LanguagePackVersion"), 3);
  }
}

TEST_F(GameMasterTest, StoredTextValuesReadWithTheirRules) {
  struct Case {
    const char* key;
    const char* stored;
    bool expected;
  };
  // Two reading rules are at work. IsAppRated and WhyShowAdsEnabled ignore case, and " TRUE "
  // shows that surrounding spaces are ignored too; text that is no boolean gives the field's
  // default, false for the first and true for the second. OnboardingAvailable is true only for the
  // exact text "true".
  const Case cases[] = {
      {"IsAppRated", "True", true},          {"IsAppRated", "false", false},
      {"IsAppRated", " TRUE ", true},        {"IsAppRated", "yes", false},  // not a boolean: the default
      {"IsAppRated", "", false},             {"WhyShowAdsEnabled", "False", false},
      {"WhyShowAdsEnabled", "garbage", true}, {"WhyShowAdsEnabled", "true", true},
      {"OnboardingAvailable", "true", true}, {"OnboardingAvailable", "True", false},  // only lower-case counts
      {"OnboardingAvailable", "TRUE", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.stored);
    TempFolder folder;
    {
      rt::PreferenceStore seed;
      seed.Open(folder.path() / "prefs.json");
      seed.SetString(c.key, c.stored);
      seed.SetString("FirstOpenDate", "2020-01-01");  // not a first start
    }
    Launch app(folder.path());
    GameMaster* gm = Create(app);
    // Any key other than the first two is read through the class-level getter, so a new key in the
    // table needs its own branch here.
    bool actual = std::string(c.key) == "IsAppRated"          ? gm->IsAppRated
                  : std::string(c.key) == "WhyShowAdsEnabled" ? gm->WhyShowAdsEnabled
                                                              : GameMaster::OnboardingAvailable();
    EXPECT_EQ(actual, c.expected);
    EXPECT_EQ(app.prefs().GetString(c.key), c.stored) << "reading never rewrites the stored form";
  }
}

TEST_F(GameMasterTest, FirstOpenDateThatDoesNotParseBecomesTodayAndIsStored) {
  struct Case {
    const char* stored;
    const char* expected;
  };
  // The date must exist and be zero-padded: 29 February passes in 2024 but not in 2023, and
  // "2021-3-4" fails for its single digits. Each failure gives the pinned day, 2024-05-17.
  const Case cases[] = {
      {"2021-03-04", "2021-03-04"}, {"2024-02-29", "2024-02-29"},
      {"2023-02-29", "2024-05-17"}, {"2021-3-4", "2024-05-17"}, {"04/03/2021", "2024-05-17"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    TempFolder folder;
    {
      rt::PreferenceStore seed;
      seed.Open(folder.path() / "prefs.json");
      seed.SetString("FirstOpenDate", c.stored);
    }
    Launch app(folder.path());
    GameMaster* gm = Create(app);
    EXPECT_EQ(rt::FormatDate(gm->FirstOpenDate, rt::DateFormat::Dashed), c.expected);
    EXPECT_EQ(app.prefs().GetString("FirstOpenDate"), c.expected);
    EXPECT_FALSE(GameMaster::OnboardingAvailable()) << "a stored date, even a bad one, is not a first start";
  }
}

TEST_F(GameMasterTest, VolumesOutsideTheRangeAreClampedAndTheSettersStoreTheirValue) {
  {
    rt::PreferenceStore seed;
    seed.Open(data.path() / "prefs.json");
    // 7.5 is cut to the upper limit 1.0, while a stored 0.0 is a valid mute and must not be taken
    // for a missing value, whose default is 1.0.
    seed.SetFloat("MusicVolume", 7.5f);
    seed.SetFloat("FXVolume", 0.0f);
  }
  Launch app(data.path());
  GameMaster* gm = Create(app);
  EXPECT_EQ(gm->MusicVolume, 1.0f);
  EXPECT_EQ(gm->FXVolume, 0.0f);

  std::vector<std::pair<std::string, float>> heard;
  GameMaster::onMusicVolumeChanged = [&](float v) { heard.emplace_back("music", v); };
  GameMaster::onFXVolumeChanged = [&](float v) { heard.emplace_back("fx", v); };
  gm->SetFXVolume(1);
  gm->SetMusicVolume(0);
  // Each setter notifies its own listener once, in the order of the calls, and loading itself is
  // not heard because the listeners were attached after Create.
  EXPECT_EQ(heard, (std::vector<std::pair<std::string, float>>{{"fx", 1.0f}, {"music", 0.0f}}));
  // The fallback of -1 tells a stored 0.0 from a key that was never written.
  EXPECT_EQ(app.prefs().GetFloat("MusicVolume", -1), 0.0f);
  EXPECT_EQ(app.prefs().GetFloat("FXVolume", -1), 1.0f);
  EXPECT_EQ(app.prefs().GetString("LanguagePrefix"), "de") << "every save writes the language too";
}

TEST_F(GameMasterTest, SavedSettingsUseTheStoredForms) {
  Launch app(data.path());
  GameMaster* gm = Create(app);
  gm->MarkAppAsRated();
  gm->WhyShowAdsEnabled = false;
  gm->SaveSettings();
  gm->SetTotalGames(23);
  auto& s = app.prefs();
  // These flags are stored with a capital letter, while OnboardingAvailable below is stored in
  // lower case. The forms must not be swapped, since the onboarding reader rejects "True".
  EXPECT_EQ(s.GetString("IsAppRated"), "True");
  EXPECT_EQ(s.GetString("WhyShowAdsEnabled"), "False");
  EXPECT_EQ(s.GetString("FirstOpenDate"), "2024-05-17");
  EXPECT_EQ(s.GetInt("TotalGames"), 23);

  // The class-level setters write to the store themselves; no SaveSettings follows before the
  // values are checked. The screen count starts at 0, so adding one stores 1.
  GameMaster::SetScreenCount(GameMaster::ScreenCount() + 1);
  GameMaster::SetAdsCounter(4);
  GameMaster::SetMoreGamesCount(2);
  GameMaster::SetOnboardingAvailable(false);
  EXPECT_EQ(s.GetInt("ScreenCount"), 1);
  EXPECT_EQ(s.GetInt("AdsCounter"), 4);
  EXPECT_EQ(s.GetInt("MoreGamesCount"), 2);
  EXPECT_EQ(s.GetString("OnboardingAvailable"), "false");
}

TEST_F(GameMasterTest, LanguageChangeSavesAndNotifiesOnce) {
  Launch app(data.path());
  GameMaster* gm = Create(app);
  std::vector<std::string> seen;
  GameMaster::OnLanguageChanged.Subscribe(
      [&](GameMaster*, const LanguageChangedArgs& a) { seen.push_back(a.previous + ">" + a.current); });
  EXPECT_TRUE(gm->ChangeLanguage("es"));
  EXPECT_FALSE(gm->ChangeLanguage("es")) << "the language already set changes nothing";
  EXPECT_FALSE(gm->ChangeLanguage("zz"));
  // Only the first call is announced, with the old and the new code. The repeated "es" and the
  // unknown "zz" return false and raise no event.
  EXPECT_EQ(seen, std::vector<std::string>{"de>es"});
  EXPECT_EQ(app.prefs().GetString("LanguagePrefix"), "es");
}

TEST_F(GameMasterTest, LocatedResourcesTryTheLanguageSuffixFirst) {
  Launch app(data.path());
  GameMaster* gm = Create(app);
  auto& res = app.rt().resources();
  res.AddMemoryText("test/greeting", "hello");
  res.AddMemoryText("test/greeting_de", "hallo");
  EXPECT_EQ(gm->GetLocatedResource<std::string>("test/greeting").value_or(""), "hallo");
  // There is no "test/greeting_fr", so the lookup falls back to the path without a suffix.
  gm->LanguagePrefix = "fr";
  EXPECT_EQ(gm->GetLocatedResource<std::string>("test/greeting").value_or(""), "hello");

  // The language is still "fr", so "hallo" can only come from the path this resolver returns.
  GameMaster::locatedResourceResolver = [](rt::ResourceKind, const std::string& path) { return path + "_de"; };
  EXPECT_EQ(gm->GetLocatedResource<std::string>("test/greeting").value_or(""), "hallo");
}

TEST_F(GameMasterTest, SettingsLoadedSeamRunsAtTheEndOfLoading) {
  std::string seenLanguage;
  Launch app(data.path());
  // The hook has to be set before Create, because loading runs there. It sees "de", which proves
  // the language is assigned before the hook is called.
  GameMaster::onSettingsLoaded = [&](GameMaster& gm) { seenLanguage = gm.LanguagePrefix; };
  Create(app);
  EXPECT_EQ(seenLanguage, "de");
}

}  // namespace test_game_master
