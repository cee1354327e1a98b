// Seasonal campaigns: which one runs on which day, what the menu scene and the menu music become, the objects that
// show only while their campaign runs, Easter eggs found once for good, the Easter greeting shown once per
// installation, and stored egg lists that are not what the app writes.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/sound_manager.h"
#include "core/scene_flow.h"
#include "localization/localization_manager.h"
#include "platform/runtime/audio.h"
#include "platform/runtime/device.h"
#include "platform/runtime/log.h"
#include "platform/runtime/prefs.h"
#include "platform/runtime/runtime.h"
#include "progress/campaigns/campaign_base.h"
#include "progress/campaigns/campaign_manager.h"
#include "progress/campaigns/easter_campaign.h"
#include "progress/campaigns/easter_campaign_modal.h"
#include "progress/campaigns/easter_egg.h"
#include "progress/campaigns/easter_egg_menu_icon.h"
#include "progress/campaigns/easter_egg_storage.h"
#include "progress/campaigns/halloween_add_on.h"
#include "progress/campaigns/halloween_campaign.h"
#include "progress/progression_manager.h"
#include "progress/user_progress_controller.h"
#include "services/remote/remote_services_manager.h"
#include "services/remote/remote_services_wrapper_stub.h"
#include "tests/core/app_harness.h"

namespace test_campaigns {

using app_harness::Launch;
using app_harness::TempFolder;

// The scene most of the app tests here load. The checks below expect it to hold three eggs, one
// menu icon and four Halloween objects, so a change to the scene means a change to those numbers.
constexpr const char* kShowcase = "tests/CampaignShowcase";
constexpr const char* kEggsKey = EasterEggStorage::kPreferenceKey;

// Writes to the one shared device object, so the new day applies from the next read of the date,
// with or without an app running.
void Today(int year, int month, int day) { rt::Device::Instance().fixedToday = rt::Date{year, month, day}; }

// No running campaign becomes an empty string, so that the tables below can write "none" as "".
std::string RunningName() {
  CampaignBase* running = CampaignManager::RunningCampaign();
  return running ? running->Name : "";
}

// Launches of the app on one data folder; a second Start() is a restart (a new process on the same store).
struct CampaignTest : ::testing::Test {
  rt::ScopedDevice device;
  rt::LogCapture log;
  std::unique_ptr<TempFolder> data = std::make_unique<TempFolder>();
  // Declared after the data folder, so it is destroyed before it: the app must not outlive the
  // store it writes to.
  std::unique_ptr<Launch> app;

  // The default day lies inside Easter's span. A test that sets no other day therefore runs with
  // the Easter campaign on, greeting included.
  CampaignTest() {
    rt::Device::Instance().screenWidth = 2208;
    rt::Device::Instance().screenHeight = 1242;
    Today(2022, 4, 10);
  }
  ~CampaignTest() override { Stop(); }

  // The old app is stopped before the new one is made, so two runtimes never exist together. The
  // folder stays the same, so stored preferences carry over. The returned reference is good until
  // the next Start, Stop or Reinstall.
  Launch& Start() {
    Stop();
    app = std::make_unique<Launch>(data->path());
    app->rt().input().camera().SetScreenSize(2208, 1242);
    return *app;
  }
  // The runtime goes first, then the class-level state that outlives it. Without these resets a
  // second Start would still see what the previous launch left in memory, and a restart would
  // prove nothing about the store. Calling it with no app running is fine.
  void Stop() {
    app.reset();
    EasterEggStorage::ResetProcessState();
    ProgressionManager::ResetConfiguration();
    LocalizationManager::ResetInstance();
  }
  // A new installation: an empty data folder.
  void Reinstall() {
    // The app must let go of the old folder before that folder is replaced. The new folder is made
    // before the old one is destroyed. No app is running afterwards, so Start has to follow before
    // rt() or prefs() is used.
    Stop();
    data = std::make_unique<TempFolder>();
  }
  // Dereferences the app, so it is valid only between Start and Stop; the same holds for prefs()
  // below.
  rt::Runtime& rt() { return app->rt(); }
  rt::PreferenceStore& prefs() { return app->prefs(); }

  // Needs a started app. A failed assertion here leaves only this helper, and the calling test
  // goes on.
  void LoadShowcase() {
    ASSERT_TRUE(rt().LoadSceneNow(kShowcase, false)) << app_harness::Lines(log);
    app->clock().Frames(2);  // starts, then the first frame
  }
  // The search includes inactive objects, because an egg already found is hidden but must still be
  // looked up. An unknown id records a failure and gives null, which Shown reads as hidden.
  EasterEgg* Egg(const std::string& id) {
    for (EasterEgg* egg : rt().FindObjectsOfType<EasterEgg>(true))
      if (egg->EggId == id) return egg;
    ADD_FAILURE() << "no egg " << id;
    return nullptr;
  }
  // Looks at the whole chain of parents: an object that is itself on but sits under a hidden
  // parent counts as not shown.
  static bool Shown(const rt::Component* c) { return c && c->gameObject()->activeInHierarchy(); }
  // Filters the play history down to the effects source, in the order played, so music does not
  // disturb the counts.
  std::vector<std::string> EffectsHeard() {
    std::vector<std::string> out;
    for (const auto& r : rt().audio().history())
      if (r.source == "FXSource") out.push_back(r.clip);
    return out;
  }
  // The whole clip path must match; each match adds 1 to the sum, anything else 0.
  size_t Heard(const std::string& clip) {
    size_t n = 0;
    for (const auto& c : EffectsHeard()) n += c == clip;
    return n;
  }
  // Counts inactive dialogs too, so zero means that none exists, not merely that it is out of
  // sight.
  size_t Dialogs() { return rt().FindObjectsOfType<EasterCampaignModal>(true).size(); }
  size_t ProgressScreens() { return rt().FindObjectsOfType<UserProgressController>(true).size(); }
  // Touches the component's place on screen instead of calling its handler, so whatever lies in
  // front can take the touch. The test with the greeting over the eggs depends on this.
  void Tap(const rt::Component* c) { app->clock().Tap(c->transform().position().xy()); }
};

// The table stands on both edges of each span: the first and last day belong to it, the days next
// to them do not. The year counts as well, so 15 April 2023 and 15 October 2022 have no campaign.
TEST(CampaignCalendar, TheRunningCampaignFollowsTheDate) {
  rt::ScopedDevice device;
  struct Case {
    rt::Date day;
    std::string running;
  };
  const Case cases[] = {
      {{2022, 3, 31}, ""},          {{2022, 4, 1}, "Easter"},     {{2022, 4, 30}, "Easter"},
      {{2022, 5, 1}, ""},           {{2023, 4, 15}, ""},          {{2023, 9, 30}, ""},
      {{2023, 10, 1}, "Halloween"}, {{2023, 10, 31}, "Halloween"}, {{2023, 11, 1}, ""},
      {{2024, 3, 10}, ""},          {{2022, 10, 15}, ""},
  };
  for (const Case& c : cases) {
    rt::Device::Instance().fixedToday = c.day;
    SCOPED_TRACE(rt::FormatDate(c.day, rt::DateFormat::Dashed));
    EXPECT_EQ(RunningName(), c.running);
    // The general lookup and each campaign's own answer must agree; on a day without a campaign
    // both of these must be false.
    EXPECT_EQ(EasterCampaign::IsRunning(), c.running == "Easter");
    EXPECT_EQ(HalloweenCampaign::IsRunning(), c.running == "Halloween");
  }
}

TEST_F(CampaignTest, MenuSceneAndMenuMusicAreTheCampaignsOnlyWhileItRuns) {
  struct Case {
    rt::Date day;
    std::string menuScene, menuMusic;
  };
  const Case cases[] = {
      {{2024, 3, 10}, "Menu4", "sounds/menu-music"},  // both spans in the past
      {{2023, 10, 15}, "Menu4_Halloween", "sounds/menu-music-halloween"},
      {{2022, 4, 10}, "Menu4", "sounds/menu-music"},  // Easter names neither
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(rt::FormatDate(c.day, rt::DateFormat::Dashed));
    // The day is set before the launch, so whatever the app decides while starting already sees
    // it.
    rt::Device::Instance().fixedToday = c.day;
    Start();
    RemoteServicesManager::SetInstance(std::make_shared<RemoteServicesWrapperStub>());
    EXPECT_EQ(RemoteServicesManager::Instance()->MainMenuSceneName(), c.menuScene);
    // Two routes lead to the menu scene's name, and both must give the campaign's scene.
    EXPECT_EQ(SceneFlow::MainMenuSceneName(), c.menuScene);

    rt().InstantiateTemplate("prefab/audio/SoundManager");
    app->clock().Frames(1);
    ASSERT_TRUE(SoundManager::instance && SoundManager::instance->MenuMusicClip);
    EXPECT_EQ(SoundManager::instance->MenuMusicClip->path, c.menuMusic);
  }
}

TEST_F(CampaignTest, CampaignObjectsShowOnlyWhileTheirCampaignRuns) {
  struct Case {
    rt::Date day;
    bool easter, halloween;
  };
  const Case cases[] = {
      {{2022, 4, 10}, true, false},
      {{2023, 10, 15}, false, true},
      {{2024, 3, 10}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(rt::FormatDate(c.day, rt::DateFormat::Dashed));
    rt::Device::Instance().fixedToday = c.day;
    // An empty store for each case, so that the greeting expected at Easter does not depend on
    // what an earlier case stored.
    Reinstall();
    Start();
    LoadShowcase();
    // Hidden objects are included, and the exact counts keep the loops from passing with nothing
    // to check.
    auto eggs = rt().FindObjectsOfType<EasterEgg>(true);
    ASSERT_EQ(eggs.size(), 3u);
    for (EasterEgg* egg : eggs) EXPECT_EQ(Shown(egg), c.easter) << egg->EggId;
    auto icons = rt().FindObjectsOfType<EasterEggMenuIcon>(true);
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(Shown(icons[0]), c.easter);
    auto decorations = rt().FindObjectsOfType<HalloweenAddOn>(true);
    ASSERT_EQ(decorations.size(), 4u);
    for (HalloweenAddOn* d : decorations) EXPECT_EQ(Shown(d), c.halloween) << d->gameObject()->name();
    // The greeting is Easter's start action, and nothing else opens it.
    EXPECT_EQ(Dialogs(), c.easter ? 1u : 0u);
  }
}

TEST_F(CampaignTest, AnEggFoundGivesTwoPointsOnceEvenTappedTwiceAndStaysHiddenAfterARestart) {
  Start();
  // Must come before the scene loads, since loading it is what opens the greeting.
  prefs().SetString(CampaignBase::kLastRunnedCampaignKey, "Easter");  // no greeting in front of the eggs
  LoadShowcase();
  ASSERT_EQ(Dialogs(), 0u);
  EasterEgg* egg = Egg("CampaignShowcase-2");
  ASSERT_TRUE(egg && Shown(egg));
  int pointsBefore = ProgressionManager::UserLevelPoints();

  // The second tap lands while the egg is still shrinking.
  Tap(egg);
  // Proves that the egg still has some size when the second tap lands; on an egg already shrunk
  // away, that tap would test nothing.
  ASSERT_GT(egg->transform().localScale().x, 0.05f);
  Tap(egg);
  app->clock().Seconds(1.5);

  EXPECT_EQ(ProgressionManager::UserLevelPoints(), pointsBefore + EasterEgg::kPoints);
  EXPECT_EQ(ProgressScreens(), 1u);
  EXPECT_EQ(Heard("sounds/fx/corkpop"), 1u);
  EXPECT_EQ(egg->transform().localScale().x, 0.0f);
  // The stored text is compared character by character, so this also fixes its compact form,
  // without spaces.
  EXPECT_EQ(prefs().GetString(kEggsKey), R"({"Eggs":["CampaignShowcase-2"]})");

  Start();  // restart: a new runtime on the same store
  LoadShowcase();
  // The egg is a new object in a new runtime here; only its id in the store can tell that it was
  // found.
  EXPECT_FALSE(Shown(Egg("CampaignShowcase-2")));
  EXPECT_TRUE(Shown(Egg("CampaignShowcase-1")));
  EXPECT_TRUE(Shown(Egg("CampaignShowcase-3")));
  EXPECT_FALSE(EasterCampaign::IsEggAvailable("CampaignShowcase-2"));

  // A second egg is appended after the first, in the order found.
  Tap(Egg("CampaignShowcase-3"));
  app->clock().Seconds(0.5);
  EXPECT_EQ(prefs().GetString(kEggsKey), R"({"Eggs":["CampaignShowcase-2","CampaignShowcase-3"]})");
}

// The same egg is tapped twice at the same place. The second tap, with the greeting gone, finds
// it, which shows that the first failed because it was covered and not because it missed.
TEST_F(CampaignTest, ATapOnTheGreetingDoesNotFindTheEggBehindIt) {
  Start();
  LoadShowcase();
  ASSERT_EQ(Dialogs(), 1u);
  app->clock().Seconds(1);  // the greeting is up, its backdrop covering the eggs
  EasterEgg* egg = Egg("CampaignShowcase-2");
  ASSERT_TRUE(egg && Shown(egg));
  Tap(egg);
  app->clock().Seconds(0.5);
  EXPECT_TRUE(EasterCampaign::IsEggAvailable(egg->EggId));
  EXPECT_EQ(ProgressScreens(), 0u);

  rt().FindObjectOfType<EasterCampaignModal>()->Close_Clicked();
  app->clock().Seconds(1);
  // The dialog has to be gone, not just closing, before the second tap means anything.
  ASSERT_EQ(Dialogs(), 0u);
  Tap(egg);
  app->clock().Seconds(0.5);
  EXPECT_FALSE(EasterCampaign::IsEggAvailable(egg->EggId));
}

TEST_F(CampaignTest, TheEasterGreetingSlidesInAndOutAndShowsOncePerInstallation) {
  Start();
  LoadShowcase();
  ASSERT_EQ(Dialogs(), 1u);
  // The campaign is recorded as soon as the greeting opens, not when it is closed, so quitting
  // with it on screen does not bring it back.
  EXPECT_EQ(prefs().GetString(CampaignBase::kLastRunnedCampaignKey), "Easter");
  EasterCampaignModal* dialog = rt().FindObjectOfType<EasterCampaignModal>();
  ASSERT_TRUE(dialog && dialog->ModalContainer && dialog->ModalCanvas);
  EXPECT_EQ(dialog->ModalCanvas->sortingLayerName, "modal1");
  // The container starts more than 1000 units below its resting place at 0, before the slide has
  // moved it far.
  EXPECT_LT(dialog->ModalContainer->transform().localPosition().y, -1000.0f);
  EXPECT_EQ(Heard("sounds/fx/arrastra"), 1u);
  int closed = 0;
  dialog->OnDialogClosed.Subscribe([&](EasterCampaignModal*, const rt::EventArgs&) { ++closed; });

  // The slide runs on real time: it ends even with the game's time stopped.
  rt().time().timeScale = 0;
  app->clock().Seconds(1);
  rt().time().timeScale = 1;
  EXPECT_FLOAT_EQ(dialog->ModalContainer->transform().localPosition().y, 0.0f);
  EXPECT_EQ(Heard("sounds/fx/sparkle"), 1u);
  rt::GameObject* sceneCanvas = rt().Find("Canvas", true);
  ASSERT_TRUE(sceneCanvas);
  // The scene's canvas is switched off while the greeting is up. It is back right after the close
  // click, before the slide out has had any time to run.
  EXPECT_FALSE(sceneCanvas->activeSelf());

  // Asking again while it runs opens nothing more.
  CampaignManager::CheckCampaigns();
  app->clock().Frames(1);
  EXPECT_EQ(Dialogs(), 1u);

  // Only the first of two clicks counts: one tick, one more slide sound (two with the opening) and
  // a single closed event.
  dialog->Close_Clicked();
  dialog->Close_Clicked();
  EXPECT_TRUE(sceneCanvas->activeSelf());
  EXPECT_EQ(Heard("sounds/fx/tick"), 1u);
  EXPECT_EQ(Heard("sounds/fx/arrastra"), 2u);
  app->clock().Seconds(1);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(Dialogs(), 0u);

  // The dialog and canvas pointers above belong to the old runtime and must not be used after
  // this.
  Start();  // restart on the same store
  LoadShowcase();
  CampaignManager::CheckCampaigns();
  app->clock().Frames(1);
  EXPECT_EQ(Dialogs(), 0u);
}

// The stored name is compared exactly, so "easter" in lower case still brings the greeting. So
// does "Halloween": once another campaign is recorded as the last one, Easter greets again.
TEST_F(CampaignTest, TheGreetingDependsOnlyOnWhetherEasterRanLast) {
  struct Case {
    std::optional<std::string> stored;
    size_t dialogs;
  };
  const Case cases[] = {{std::nullopt, 1}, {"", 1}, {"Halloween", 1}, {"easter", 1}, {"Easter", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.value_or("(nothing stored)"));
    Reinstall();
    Start();
    // An absent key and an empty text are separate cases, so nothing is written for the first.
    if (c.stored) prefs().SetString(CampaignBase::kLastRunnedCampaignKey, *c.stored);
    CampaignManager::CheckCampaigns();
    app->clock().Frames(1);
    EXPECT_EQ(Dialogs(), c.dialogs);
    // Holds in the last case too, where no dialog opens: the record stays as it was.
    EXPECT_EQ(prefs().GetString(CampaignBase::kLastRunnedCampaignKey), "Easter");
  }
}

TEST(EasterEggStorageParse, ReadsTheStoredFormAndRejectsEverythingElse) {
  struct Case {
    std::string text;
    bool ok;
    std::vector<std::string> eggs;
  };
  // Repeated ids are kept in order and unknown keys are ignored, but the key "Eggs" must match in
  // case. One wrong entry rejects the whole list: ["a",1] gives no eggs, not "a". The last row
  // nests 100000 arrays, which must be refused without exhausting the stack.
  const Case cases[] = {
      {R"({"Eggs":[]})", true, {}},
      {R"({"Eggs":["a","b","a"]})", true, {"a", "b", "a"}},
      {R"({"Eggs":["ñandú-1"],"Other":1})", true, {"ñandú-1"}},
      {"", false, {}},
      {"{Eggs:", false, {}},
      {R"({"Eggs":["a"]} trailing)", false, {}},
      {R"(["a"])", false, {}},
      {R"("a")", false, {}},
      {"42", false, {}},
      {"null", false, {}},
      {"{}", false, {}},
      {R"({"eggs":["a"]})", false, {}},
      {R"({"Eggs":"a"})", false, {}},
      {R"({"Eggs":null})", false, {}},
      {R"({"Eggs":{"0":"a"}})", false, {}},
      {R"({"Eggs":["a",1]})", false, {}},
      {R"({"Eggs":[null]})", false, {}},
      {R"({"Eggs":[["a"]]})", false, {}},
      {std::string("{\"Eggs\":[\"\xff\"]}"), false, {}},
      {std::string(100000, '[') + std::string(100000, ']'), false, {}},
  };
  for (const Case& c : cases) {
    // Cut to 40 bytes, since the nested row is 200000 characters long.
    SCOPED_TRACE(c.text.substr(0, 40));
    // Starts as the opposite of the expected answer, so a Parse that leaves it unwritten fails the
    // case.
    bool ok = !c.ok;
    std::string error;
    EXPECT_EQ(EasterEggStorage::Parse(c.text, &ok, &error), c.eggs);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(error.empty(), c.ok);
  }
  // Both out-parameters may be left out.
  EXPECT_EQ(EasterEggStorage::Parse(R"({"Eggs":["x"]})", nullptr), std::vector<std::string>{"x"});
  // What Serialize writes reads back.
  bool ok = false;
  // The parentheses around the vector keep the macro from taking the comma between its braces as
  // the start of another argument.
  EXPECT_EQ(EasterEggStorage::Parse(EasterEggStorage::Serialize({"a", "b"}), &ok), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(ok);
}

TEST_F(CampaignTest, AMalformedStoredListReadsAsNoEggsAndIsKeptUntilAnEggIsFound) {
  struct Case {
    std::string name;
    std::optional<std::string> text;  // nothing: stored as a number
  };
  const Case cases[] = {
      {"not JSON", "{Eggs:"},
      {"not an object", R"(["a"])"},
      {"\"Eggs\" not an array", R"({"Eggs":"a"})"},
      {"no \"Eggs\"", "{}"},
      {"an entry that is not text", R"({"Eggs":["a",1]})"},
      {"empty text", ""},
      {"a number", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reinstall();
    Start();
    // A case without text stores a number under the same key, a value of the wrong type rather
    // than bad JSON.
    if (c.text) prefs().SetString(kEggsKey, *c.text);
    else prefs().SetInt(kEggsKey, 7);
    log.Clear();

    EXPECT_TRUE(EasterCampaign::IsEggAvailable("a"));
    EXPECT_TRUE(EasterCampaign::IsEggAvailable("b"));
    // The memory of having logged must not last into the next case, which expects its own line
    // again.
    EXPECT_EQ(log.Count(kEggsKey), 1u) << app_harness::Lines(log);  // one line, however often it is read
    if (c.text) {
      // Reading leaves the malformed value in place; only finding an egg may overwrite it.
      EXPECT_EQ(prefs().GetString(kEggsKey), *c.text);
    } else {
      EXPECT_EQ(prefs().GetInt(kEggsKey), 7);
    }

    // Eggs in a scene start as not found.
    LoadShowcase();
    EXPECT_TRUE(Shown(Egg("CampaignShowcase-1")));
    EXPECT_EQ(rt().escapedExceptions(), 0u);

    // The first egg found replaces the value, and the replaced text is in the log.
    log.Clear();
    EasterCampaign::MarkEggFounded("b");
    EXPECT_EQ(prefs().GetString(kEggsKey), R"({"Eggs":["b"]})");
    EXPECT_TRUE(log.Contains("replacing the malformed stored value")) << app_harness::Lines(log);
    // An empty text gives nothing to search for and a number has no text, so this check covers the
    // other five cases.
    if (c.text && !c.text->empty()) {
      EXPECT_TRUE(log.Contains(*c.text)) << app_harness::Lines(log);
    }
    EXPECT_FALSE(EasterCampaign::IsEggAvailable("b"));
    // Nothing is rescued from the malformed list, not even the valid "a" in ["a",1].
    EXPECT_TRUE(EasterCampaign::IsEggAvailable("a"));
  }
}

// A missing key is the normal state of a new installation, unlike a malformed value, so it is not
// logged, and reading it does not create it.
TEST_F(CampaignTest, NoStoredListIsNoEggsFoundWithoutALogLine) {
  Start();
  EXPECT_TRUE(EasterCampaign::IsEggAvailable("a"));
  EXPECT_EQ(log.Count(kEggsKey), 0u);
  EXPECT_FALSE(prefs().HasKey(kEggsKey));
}

}  // namespace test_campaigns
