// The language change shared by the settings dialog and onboarding, and the start-up resolution of texts.
#include <gtest/gtest.h>

#include "audio/sound_manager.h"
#include "localization/language_change.h"
#include "localization/localized_text.h"
#include "platform/runtime/prefs.h"
#include "platform/runtime/render.h"
#include "services/analytics/analytics_manager.h"
#include "services/analytics/analytics_wrapper_stub.h"
#include "tests/localization/localization_test_support.h"

namespace test_language_change {

using localization_test_support::AppTest;

// Every test starts in Spanish with a title already showing "Hola" and a sound manager already
// started, then calls ChangeLanguage and looks at the same live objects. A result therefore shows
// what the change did to things on screen, not what a freshly made text would load.
struct LanguageChangeTest : AppTest {
  std::shared_ptr<rt::FontAsset> latin = std::make_shared<rt::FontAsset>();
  std::shared_ptr<rt::FontAsset> arabic = std::make_shared<rt::FontAsset>();
  SoundManager* sound = nullptr;
  rt::Text* title = nullptr;

  LanguageChangeTest() {
    Table("localization/strings", R"({"Items":[{"Key":"Title","Value":"Hello"}]})");
    Table("localization/strings_es", R"({"Items":[{"Key":"Title","Value":"Hola"}]})");
    Table("localization/strings_ar", R"({"Items":[{"Key":"Title","Value":"مرحبا"}]})");
    Table("localization/strings_ru", R"({"Items":[{"Key":"Title","Value":"Привет"}]})");
    // Only the "excellent" praise exists, in a plain, a Spanish and an Arabic form, so the path
    // that Praise returns tells which language's clips the sound manager holds.
    clips.Add({"sounds/motivation/excellent", "sounds/motivation/excellent_es", "sounds/motivation/excellent_ar"});
    gm->ArabicFont = arabic;
    // The language is saved as well as set, so the field and the stored preference agree on "es"
    // before a test changes either.
    gm->LanguagePrefix = "es";
    gm->SaveSettings();
    UseSettings("es");

    rt::GameObject* o = rt.CreateObject("SoundManager");
    sound = o->AddComponent<SoundManager>();
    sound->FXSource = rt.CreateObject("FXSource", o)->AddComponent<rt::AudioSource>();
    rt::GameObject* label = rt.CreateObject("Title");
    title = label->AddComponent<rt::Text>();
    // This font is in place before the first resolution, so it is the one that has to come back
    // when the language leaves Arabic.
    title->font = latin;
    label->AddComponent<LocalizedText>()->Identifier = "Title";
    // One frame starts the components, which turns the title into "Hola". Tests rely on this
    // having happened.
    clock.Frames(1);
    rt.audio().ClearHistory();
  }
  // Reads the newest entry of the play history, so it needs the sound manager to have really
  // played a clip just before.
  std::string Praise() {
    sound->PlayMotivationalSound();
    return rt.audio().history().back().clip;
  }
};

TEST_F(LanguageChangeTest, ChangesSavesReloadsClipsAndTextsThenRefreshesAndSetsTheProperty) {
  ASSERT_EQ(title->text, "Hola");
  AnalyticsManager::SetWrapper(std::make_shared<AnalyticsWrapperStub>());
  std::string textSeenByRefresh;
  EXPECT_TRUE(ChangeLanguage("ar", [&] { textSeenByRefresh = title->text; }));
  EXPECT_EQ(log.Count("SetUserProperty name: AppLanguage value: ar"), 1u);
  // The wrapper is shared by the whole process, so it is removed before the second change and does
  // not outlive the test.
  AnalyticsManager::SetWrapper(nullptr);
  EXPECT_EQ(gm->LanguagePrefix, "ar");
  EXPECT_EQ(rt.prefs().GetString("LanguagePrefix"), "ar");
  EXPECT_EQ(title->text, "مرحبا");
  EXPECT_EQ(title->font, arabic);
  EXPECT_EQ(textSeenByRefresh, "مرحبا");  // the caller's refresh runs after the texts
  EXPECT_EQ(Praise(), "sounds/motivation/excellent_ar");

  // Leaving Arabic is the half that restores the font: the title's own Latin one must return
  // together with the Russian text.
  EXPECT_TRUE(ChangeLanguage("ru"));
  EXPECT_EQ(title->text, "Привет");
  EXPECT_EQ(title->font, latin);
}

TEST_F(LanguageChangeTest, TheSameLanguageOrOneWithoutTablesChangesNothing) {
  // "es" is already the current language, while "xx" and the empty code have no table of their
  // own. Each is refused before the refresh runs, with the prefix and the title untouched.
  for (const char* code : {"es", "xx", ""}) {
    bool refreshed = false;
    EXPECT_FALSE(ChangeLanguage(code, [&] { refreshed = true; })) << code;
    EXPECT_FALSE(refreshed) << code;
    EXPECT_EQ(gm->LanguagePrefix, "es");
    EXPECT_EQ(title->text, "Hola");
  }
  EXPECT_EQ(Praise(), "sounds/motivation/excellent_es");
}

TEST_F(LanguageChangeTest, AFailureIsLoggedAndReportedAndTheAppGoesOn) {
  // The refresh is the last step, so its exception arrives when the texts are already Russian. The
  // call returns false although the language has changed.
  EXPECT_FALSE(ChangeLanguage("ru", [] { throw std::runtime_error("icons broke"); }));
  EXPECT_TRUE(log.Contains("Error al cambiar el lenguaje: icons broke Stack Trace:"));
  ASSERT_EQ(services->recorded.size(), 1u);
  EXPECT_EQ(services->recorded[0].what, "icons broke");
  EXPECT_EQ(services->Parameter(0, "LanguagePrefix"), "ru");
  EXPECT_EQ(title->text, "Привет");  // what ran before the failure stays done
  // This also proves that the failed call left "ru" as the current language: had it gone back to
  // "es", this would count as the same language and return false.
  EXPECT_TRUE(ChangeLanguage("es"));
  EXPECT_EQ(title->text, "Hola");
}

TEST_F(LanguageChangeTest, LoadingTheSettingsResolvesTheTextsInTheStoredLanguage) {
  // The stored values must be written before the new GameMaster is created, because it reads them
  // as it is added.
  rt.prefs().SetString("LanguagePrefix", "ru");
  rt.prefs().SetInt("LanguagePackVersion", 3);
  rt.Destroy(gm->gameObject());
  auto* second = rt.CreateObject("GameMaster")->AddComponent<GameMaster>();
  // Creating a GameMaster installs its own remote service, so the fixture's recording one is put
  // back.
  RemoteServicesManager::SetInstance(services);
  EXPECT_EQ(second->LanguagePrefix, "ru");
  EXPECT_EQ(title->text, "Привет");  // at once, before the next frame
}

}  // namespace test_language_change
