// The settings dialog: the slide in and out with the scene hidden meanwhile, the switches against the stored
// volumes, and language changes (the current one, a real one, one that fails on the way).
#include <gtest/gtest.h>

#include <stdexcept>

#include "localization/localized_text.h"
#include "menus/dialogs/settings_controller.h"
#include "menus/menu/english_icon.h"
#include "platform/runtime/audio.h"
#include "platform/runtime/prefs.h"
#include "platform/runtime/render.h"
#include "tests/menus/dialogs/menu_dialogs_test_support.h"

namespace test_settings_dialog {

using menu_dialogs_test_support::MenuDialogsTest;

// Opens the settings dialog over the test scene, counts its two events and finds the language
// tiles by their code. Tests seed the stored preferences through the callback of Start, open the
// dialog, tap its parts and compare the display with the game state and the store. The handlers
// write to the fixture's counters, so the fixture has to outlive the dialog.
struct SettingsTest : MenuDialogsTest {
  SettingsController* settings = nullptr;
  int closedEvents = 0;
  int languageEvents = 0;

  void Open() {
    settings = SettingsController::Open();
    ASSERT_NE(settings, nullptr);
    settings->OnDialogClosed.Subscribe([this](SettingsController*, const rt::EventArgs&) { ++closedEvents; });
    settings->OnLanguageChanged.Subscribe([this](SettingsController*, const rt::EventArgs&) { ++languageEvents; });
    // The scene is hidden only when the slide has ended, so the tests that use this helper work
    // with an inactive scene behind the dialog.
    clock().Seconds(1.0);  // slid in
  }
  LanguageButton* Tile(const std::string& code) {
    for (auto& t : settings->Buttons)
      if (t->LanguageCode == code) return t.get();
    // An unknown code fails the test and gives null, on which TapTile skips its tap.
    ADD_FAILURE() << "no tile " << code;
    return nullptr;
  }
  std::vector<std::string> SelectedTiles() {
    std::vector<std::string> out;
    for (auto& t : settings->Buttons) {
      // Every call also checks that the look agrees with the state: a selected tile has a
      // background alpha of 0, the others kUnselectedAlpha.
      EXPECT_FLOAT_EQ(t->backgroundImage()->color.a, t->Selected ? 0.0f : LanguageButton::kUnselectedAlpha)
          << t->LanguageCode;
      if (t->Selected) out.push_back(t->LanguageCode);
    }
    return out;
  }
  void TapTile(const std::string& code) {
    if (LanguageButton* t = Tile(code)) Tap(t->gameObject());
  }
  std::string Title() { return Part(settings, "ModalContainer/Title")->GetComponent<rt::Text>()->GetText(); }
};

TEST_F(SettingsTest, SlidesUpOverAHiddenSceneAndDownAgainOnClose) {
  Start();
  // Opened directly, because the helper would wait a whole second and miss the slide.
  settings = SettingsController::Open();
  ASSERT_NE(settings, nullptr);
  int closed = 0;
  settings->OnDialogClosed.Subscribe([&](SettingsController*, const rt::EventArgs&) { ++closed; });
  rt::Transform& panel = settings->ModalContainer->transform();
  clock().Frames(1);
  EXPECT_LT(panel.localPosition().y, -2500.0f);
  EXPECT_TRUE(sceneCanvas->activeSelf()) << "the scene stays until the panel is in";
  clock().Seconds(0.4);
  // Between the hidden position and 0 the panel is still on its way, which shows that it moves
  // instead of jumping.
  EXPECT_GT(panel.localPosition().y, SettingsController::kHiddenY);
  EXPECT_LT(panel.localPosition().y, 0.0f);
  clock().Seconds(0.5);
  EXPECT_FLOAT_EQ(panel.localPosition().y, 0.0f);
  EXPECT_FALSE(sceneCanvas->activeSelf());
  EXPECT_EQ(Title(), "Settings");

  rt::Ref<SettingsController> alive(settings);
  TapPart(settings, "ModalContainer/Close");
  EXPECT_TRUE(sceneCanvas->activeSelf()) << "the scene comes back as the panel leaves";
  // Half a second after the tap the panel is still leaving and no event has come. At 0.9 s the
  // dialog is gone and the event has fired once, so listeners hear of the end of the slide and not
  // of the tap.
  clock().Seconds(0.5);
  EXPECT_TRUE(alive);
  EXPECT_EQ(closed, 0);
  clock().Seconds(0.4);
  EXPECT_FALSE(alive);
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(sceneButton->IsInteractable());
}

TEST_F(SettingsTest, SwitchesShowTheStoredVolumesAndTurnThemOnAndOff) {
  Start([](rt::PreferenceStore& p) {
    // Written before the app reads its preferences, so the switches have to take their first state
    // from the store: music off, effects on.
    p.SetFloat("MusicVolume", 0);
    p.SetFloat("FXVolume", 1);
  });
  Open();
  EXPECT_FALSE(settings->Music->Enabled());
  EXPECT_FALSE(settings->Music->On->activeSelf());
  EXPECT_TRUE(settings->Music->Off->activeSelf());
  EXPECT_TRUE(settings->Sound->Enabled());

  SoundManager* sound = SoundManager::instance.get();
  EXPECT_FLOAT_EQ(sound->MusicSource->volume, 0.0f);
  TapPart(settings, "ModalContainer/Music");
  EXPECT_TRUE(settings->Music->Enabled());
  EXPECT_TRUE(settings->Music->On->activeSelf());
  EXPECT_FALSE(settings->Music->Off->activeSelf());
  EXPECT_FLOAT_EQ(sound->MusicSource->volume, 1.0f);
  EXPECT_FLOAT_EQ(sound->MenuMusicSource->volume, 1.0f);
  // The default of -1 tells a missing key from a stored volume of 0 or 1.
  EXPECT_FLOAT_EQ(prefs().GetFloat("MusicVolume", -1), 1.0f);

  TapPart(settings, "ModalContainer/Sound");
  EXPECT_FALSE(settings->Sound->Enabled());
  EXPECT_FLOAT_EQ(gm->FXVolume, 0.0f);
  EXPECT_FLOAT_EQ(prefs().GetFloat("FXVolume", -1), 0.0f);
  // One tick for the music switch and one for the sound switch. The last entry is therefore the
  // tick of the tap that turned the effects off.
  ASSERT_EQ(Heard("sounds/fx/tick"), 2u);
  EXPECT_GT(rt().audio().history().back().volume, 0.0f) << "the sound switch's own tick plays before the effects go off";

  TapPart(settings, "ModalContainer/Music");
  EXPECT_FALSE(settings->Music->Enabled());
  EXPECT_FLOAT_EQ(prefs().GetFloat("MusicVolume", -1), 0.0f);
}

TEST_F(SettingsTest, TheCurrentLanguageReMarksTheTilesAndChangesNothing) {
  Start([](rt::PreferenceStore& p) { p.SetString("LanguagePrefix", "en"); });
  Open();
  EXPECT_EQ(settings->Buttons.size(), GameMaster::kLanguageCodes.size());
  EXPECT_EQ(SelectedTiles(), std::vector<std::string>{"en"});
  Tile("de")->SetSelected(true);  // a stale mark
  // Drops what the start and the opening logged, so that only the tap can leave an event.
  analytics->events.clear();

  TapTile("en");
  // The tap clears the stale mark on de although en was already the language, so the tiles are
  // marked anew before the change is skipped.
  EXPECT_EQ(SelectedTiles(), std::vector<std::string>{"en"});
  EXPECT_EQ(languageEvents, 0);
  EXPECT_EQ(gm->LanguagePrefix, "en");
  EXPECT_EQ(Title(), "Settings");
  EXPECT_TRUE(analytics->events.empty());
  EXPECT_TRUE(log.Contains("Language selected: en"));
}

TEST_F(SettingsTest, ALanguageChangeReResolvesEveryTextRefreshesTheBadgesAndReportsIt) {
  Start([](rt::PreferenceStore& p) { p.SetString("LanguagePrefix", "en"); });
  // A text and a badge of the scene behind the dialog (hidden while it is up).
  rt::GameObject* label = rt().CreateObject("Label", sceneCanvas);
  label->AddComponent<rt::RectTransform>();
  auto* sceneText = label->AddComponent<rt::Text>();
  label->AddComponent<LocalizedText>()->Identifier = "Rating_ThankYou";
  rt::GameObject* badgeObject = rt().CreateObject("Badge", sceneCanvas);
  badgeObject->AddComponent<rt::RectTransform>();
  badgeObject->AddComponent<rt::Image>();
  auto* badge = badgeObject->AddComponent<EnglishIcon>();
  // Going by the checks below, a listed language is one in which the badge shows: it is hidden in
  // en and appears in es.
  badge->ExcludedLanguages = {"es"};
  // The list was filled after the component was added, so the badge has to be evaluated with it by
  // hand.
  badge->Evaluate();
  clock().Frames(1);
  ASSERT_EQ(sceneText->GetText(), "Thank you!");
  ASSERT_FALSE(badge->IsShown());

  Open();
  analytics->events.clear();
  TapTile("es");
  EXPECT_EQ(SelectedTiles(), std::vector<std::string>{"es"});
  EXPECT_EQ(gm->LanguagePrefix, "es");
  EXPECT_EQ(prefs().GetString("LanguagePrefix"), "es");
  EXPECT_EQ(Title(), "Ajustes");
  // The scene is inactive at this moment, so the refresh has to reach texts and badges on hidden
  // objects too. A search through active objects alone would leave the old language behind the
  // dialog.
  EXPECT_EQ(sceneText->GetText(), "¡Gracias!");
  EXPECT_TRUE(badge->IsShown());
  EXPECT_EQ(analytics->Count("property:AppLanguage=es"), 1u);
  EXPECT_EQ(languageEvents, 1);
  EXPECT_TRUE(log.Contains("Language selected: es"));

  // And back: the badge goes again.
  TapTile("en");
  EXPECT_EQ(Title(), "Settings");
  EXPECT_FALSE(badge->IsShown());
  EXPECT_EQ(languageEvents, 2);
}

TEST_F(SettingsTest, AFailureDuringTheChangeIsLoggedAndTheDialogStaysUsable) {
  Start([](rt::PreferenceStore& p) { p.SetString("LanguagePrefix", "en"); });
  Open();
  // Added after the counting handler of the helper, this one throws in the middle of the change.
  settings->OnLanguageChanged.Subscribe(
      [](SettingsController*, const rt::EventArgs&) { throw std::runtime_error("menu broke"); });
  TapTile("fr");
  EXPECT_TRUE(log.Contains("Error al cambiar el lenguaje: menu broke Stack Trace:"));
  EXPECT_TRUE(log.Contains("Language selected: fr"));
  // The new language is kept and not rolled back, and the tiles agree with it.
  EXPECT_EQ(gm->LanguagePrefix, "fr");
  EXPECT_EQ(SelectedTiles(), std::vector<std::string>{"fr"});

  TapPart(settings, "ModalContainer/Music");
  EXPECT_FLOAT_EQ(gm->MusicVolume, 0.0f);
  // The throwing handler is still subscribed, so this second change fails in the same way and must
  // still set the language.
  TapTile("en");
  EXPECT_EQ(gm->LanguagePrefix, "en");
}

TEST_F(SettingsTest, OpenWithoutItsTemplateGivesNothing) {
  Start();
  // The templates are looked up in the test's data folder from here on. Done after Start, so the
  // app itself comes up normally and only the settings template is not found.
  rt().resources().SetRoots({data.path()});
  EXPECT_EQ(SettingsController::Open(), nullptr);
  // The log names the path, so a missing template can be told from other causes of a null result.
  EXPECT_TRUE(log.Contains("prefab/Settings"));
}

}  // namespace test_settings_dialog
