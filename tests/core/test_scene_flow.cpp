// Start-up and scene flow: the splash sequence and where it goes, the scene list and its placeholder, the
// curtain, the fade layer and the resolution cap.
#include <gtest/gtest.h>

#include "core/courtain.h"
#include "core/fade_canvas.h"
#include "core/placeholder_controller.h"
#include "core/quillmoss_controller.h"
#include "core/scene_flow.h"
#include "core/scene_names.h"
#include "core/setup_resolution.h"
#include "menus/menu/menu_iconos_controller.h"
#include "platform/runtime/audio.h"
#include "platform/runtime/camera.h"
#include "platform/runtime/ease.h"
#include "platform/runtime/render.h"
#include "tests/core/app_harness.h"

namespace test_scene_flow {

using app_harness::Launch;
using app_harness::TempFolder;

// The tests drive scene changes on a launched app and step its clock to look at chosen moments. A
// splash waits for its logo and jingle, then goes to onboarding or to the main menu.
// SceneFlow::LoadScene takes effect when a frame runs, and a listed scene without content opens
// with a placeholder that carries its name. Leaving a placeholder closes the curtain first and
// sets a class-level flag, which the menu reads and clears to decide whether to open with the
// curtain. The remaining tests check the curtain, the fade layer and the resolution cap alone.
struct SceneFlowTest : ::testing::Test {
  TempFolder data;
  rt::ScopedDevice device;
  rt::LogCapture log;
  SceneFlowTest() { rt::Device::Instance().fixedToday = rt::Date{2024, 5, 17}; }

  void SeedStore(const std::function<void(rt::PreferenceStore&)>& f) {
    rt::PreferenceStore seed;
    seed.Open(data.path() / "prefs.json");
    f(seed);
  }
  static PlaceholderController* Placeholder(Launch& app) {
    return app.rt().FindObjectOfType<PlaceholderController>();
  }
};

TEST_F(SceneFlowTest, SplashGoesToOnboardingOnlyWithBothFlags) {
  struct Case {
    bool firstStart;
    bool useOnboarding;
    const char* expected;
  };
  // Onboarding needs both a first start and the remote switch. With either one missing the splash
  // goes to the menu.
  const Case cases[] = {
      {true, true, "Onboarding"},
      {true, false, "Menu4"},
      {false, true, "Menu4"},
      {false, false, "Menu4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("first start ") + (c.firstStart ? "yes" : "no") + ", use_onboarding " +
                 (c.useOnboarding ? "true" : "false"));
    TempFolder folder;
    // The remote values are written before Launch, so the app finds them already activated when
    // the splash makes its choice.
    app_harness::StoreActivatedRemoteValues(folder.path(), {{"use_onboarding", c.useOnboarding}});
    // A later start is imitated with a stored opening date and a cleared onboarding flag; the
    // first-start cases leave the store without either.
    if (!c.firstStart) {
      rt::PreferenceStore seed;
      seed.Open(folder.path() / "prefs.json");
      seed.SetString("FirstOpenDate", "2023-01-01");
      seed.SetString("OnboardingAvailable", "false");
    }
    Launch app(folder.path());
    ASSERT_TRUE(app.rt().LoadSceneNow("Splash", false));
    // The splash needs time for its sequence, so the app runs until the active scene changes
    // instead of for a fixed time.
    ASSERT_TRUE(app.RunUntil([&] { return app.rt().activeSceneName() != "Splash"; }));
    EXPECT_EQ(app.rt().activeSceneName(), c.expected);
    if (std::string(c.expected) == "Menu4") {
      EXPECT_NE(app.rt().FindObjectOfType<MenuIconosController>(), nullptr) << "the real menu";
    } else {
      // Onboarding is not built yet: its placeholder stands in.
      ASSERT_NE(Placeholder(app), nullptr);
      EXPECT_EQ(Placeholder(app)->StandsFor, c.expected);
    }
    // Skipping onboarding leaves the first-start flag for a later start.
    if (c.firstStart) {
      EXPECT_TRUE(GameMaster::OnboardingAvailable());
    }
    ASSERT_TRUE(GameMaster::instance);
    // The splash scene is gone by now, so this shows that the application state outlived the scene
    // change.
    EXPECT_EQ(GameMaster::instance->gameObject()->sceneId(), rt::GameObject::kPersistentScene);
  }
}

TEST_F(SceneFlowTest, SplashBouncesTheLogoThenPlaysTheJingleThenLoads) {
  Launch app(data.path());
  auto& rt = app.rt();
  // The splash is put together by hand, which lets the test choose the delay and the clip length
  // that the moments below depend on.
  rt::GameObject* bean = rt.CreateObject("Bean");
  // Starting from scale 0 makes a half-finished bounce visible as a value strictly between 0 and
  // 1.
  bean->transform().SetLocalScale(0.0f);
  rt::GameObject* splash = rt.CreateObject("Splash");
  auto* source = splash->AddComponent<rt::AudioSource>();
  auto* controller = splash->AddComponent<QuillmossController>();
  auto jingle = std::make_shared<rt::AudioClip>();
  jingle->path = "test/jingle";
  jingle->lengthSeconds = 2.0;
  controller->Bean = bean;
  controller->Source = source;
  controller->IntroMusic = jingle;
  // The jingle starts about 1.0 s in and lasts 2.0 s, so the scene change is due at about 3.0 s.
  controller->MusicDelay = 1.0f;

  app.clock().Seconds(0.5);
  float half = bean->transform().localScale().x;
  EXPECT_GT(half, 0.0f);
  EXPECT_LT(half, 1.0f);
  EXPECT_TRUE(rt.audio().history().empty()) << "the jingle waits for the logo";

  // The total is now 1.05 s, just past the delay: the logo has its full size and the jingle has
  // started exactly once.
  app.clock().Seconds(0.55);
  EXPECT_FLOAT_EQ(bean->transform().localScale().x, 1.0f);
  ASSERT_EQ(rt.audio().history().size(), 1u);
  EXPECT_EQ(rt.audio().history()[0].clip, "test/jingle");
  EXPECT_FALSE(rt.audio().history()[0].loop);

  // At 2.85 s the jingle is still playing, so no load may be waiting. The objects were made
  // without a scene, which is why the active name is empty.
  app.clock().Seconds(1.8);
  EXPECT_FALSE(rt.HasPendingSceneLoad());
  EXPECT_EQ(rt.activeSceneName(), "");
  // This brings the total to 3.15 s, past the end of the jingle.
  app.clock().Seconds(0.3);
  EXPECT_EQ(rt.activeSceneName(), "Menu4");
}

TEST_F(SceneFlowTest, SecondSplashLoadKeepsTheFirstApplicationState) {
  Launch app(data.path());
  ASSERT_TRUE(app.rt().LoadSceneNow("Splash", false));
  GameMaster* first = GameMaster::instance.get();
  ASSERT_NE(first, nullptr);
  first->LanguagePrefix = "it";  // not saved: a reload of the settings would lose it
  // Memory holds "it" and the store "pl", so the final check can tell a kept object from one that
  // loaded its settings again.
  app.prefs().SetString("LanguagePrefix", "pl");

  app.clock().Frames(2);
  ASSERT_TRUE(app.rt().LoadSceneNow("Splash", false));
  // These frames let the second splash settle before the GameMaster objects are counted; exactly
  // one may remain.
  app.clock().Frames(2);
  EXPECT_EQ(GameMaster::instance.get(), first);
  EXPECT_EQ(first->LanguagePrefix, "it");
  EXPECT_EQ(app.rt().FindObjectsOfType<GameMaster>().size(), 1u);
}

TEST_F(SceneFlowTest, MainMenuNameFromTheRemoteConfigurationMustBeAMenuScene) {
  struct Case {
    const char* remote;
    const char* expected;
    bool logged;
  };
  // A name is accepted only if it is a menu scene. "Sizes" is a scene of the app but a game, so it
  // is refused like an empty or made-up name.
  const Case cases[] = {
      {"Menu4", "Menu4", false},
      {"MainMenu", "MainMenu", false},
      {"Menu4_Halloween", "Menu4_Halloween", false},
      {"Sizes", "Menu4", true},
      {"../../etc/passwd", "Menu4", true},
      {"", "Menu4", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.remote);
    TempFolder folder;
    app_harness::StoreActivatedRemoteValues(folder.path(), {{"main_menu_scene_name", c.remote}});
    Launch app(folder.path());
    app.rt().CreateObject("GameMaster")->AddComponent<GameMaster>();
    // The capture is shared by all cases, so a warning from an earlier one would otherwise still
    // be found here.
    log.Clear();
    EXPECT_EQ(SceneFlow::MainMenuSceneName(), c.expected);
    // The comparison works both ways: a refused name must be logged and an accepted one must not
    // be.
    EXPECT_EQ(log.Contains("is not a menu scene of the app; using \"Menu4\""), c.logged);
  }
}

TEST_F(SceneFlowTest, EveryListedSceneOpensEvenBeforeItIsBuilt) {
  Launch app(data.path());
  auto& rt = app.rt();
  for (auto name : SceneNames::kAll) {
    std::string scene(name);
    // Splash would move on to another scene by itself, so it does not fit a walk that expects each
    // scene to stay active.
    if (scene == "Splash" || scene == "DeviceCamera") continue;
    SCOPED_TRACE(scene);
    SceneFlow::LoadScene(scene);
    app.clock().Frames(1);
    EXPECT_EQ(rt.activeSceneName(), scene);
    // A scene without its own description text must have opened with the placeholder. Once the
    // description exists, this check drops out by itself.
    if (!rt.resources().Locate(rt::ResourceKind::Text, "scenes/" + scene)) {
      auto* placeholder = Placeholder(app);
      ASSERT_NE(placeholder, nullptr);
      EXPECT_EQ(placeholder->StandsFor, scene == "Placeholder" ? "Placeholder" : scene);
    }
  }
  SceneFlow::LoadScene("NoSuchScene");
  app.clock().Frames(1);
  EXPECT_EQ(rt.activeSceneName(), "Menu4");
  EXPECT_TRUE(log.Contains("\"NoSuchScene\" is not a scene of the app; loading \"Menu4\" instead"));
}

TEST_F(SceneFlowTest, PlaceholderBackButtonClosesTheCurtainIntoTheMenu) {
  Launch app(data.path());
  auto& rt = app.rt();
  SceneFlow::LoadScene("Sizes");
  app.clock().Frames(2);
  PlaceholderController* sizes = Placeholder(app);
  ASSERT_NE(sizes, nullptr);
  ASSERT_TRUE(sizes->Back);
  EXPECT_TRUE(sizes->Back->gameObject()->activeInHierarchy());
  Courtain* curtain = Courtain::Find();
  ASSERT_NE(curtain, nullptr);
  EXPECT_TRUE(curtain->IsMoving()) << "a game's placeholder opens with the curtain";

  // One second outlasts the 0.7 s opening move, so Back is pressed with the curtain at rest.
  app.clock().Seconds(1);
  sizes->Back_Clicked();
  // The button goes off at the tap itself, so a second tap cannot start another closing move.
  EXPECT_FALSE(sizes->Back->interactable);
  EXPECT_TRUE(MainMenuCurtainFlag::StartWithLoadingImage);
  // The closing move takes 0.7 s. At 0.5 s the game scene is still active, and at 0.8 s in total
  // the menu has replaced it.
  app.clock().Seconds(0.5);
  EXPECT_EQ(rt.activeSceneName(), "Sizes") << "the menu loads once the curtain is closed";
  app.clock().Seconds(0.3);
  EXPECT_EQ(rt.activeSceneName(), "Menu4");
  app.clock().Frames(2);
  EXPECT_NE(app.rt().FindObjectOfType<MenuIconosController>(), nullptr);
  // Clearing the flag matters because it is class-level: left set, it would make a later menu
  // opening move the curtain as well.
  EXPECT_FALSE(MainMenuCurtainFlag::StartWithLoadingImage) << "the menu reads and clears its flag";
  ASSERT_NE(Courtain::Find(), nullptr);
  EXPECT_TRUE(Courtain::Find()->IsMoving()) << "coming back from a game the menu opens with the curtain";
}

TEST_F(SceneFlowTest, MenuOpenedFromTheSplashHasNoCurtainMove) {
  Launch app(data.path());
  SceneFlow::LoadScene("Menu4");
  app.clock().Frames(2);
  Courtain* curtain = Courtain::Find();
  ASSERT_NE(curtain, nullptr);
  EXPECT_FALSE(curtain->IsMoving());
  // Without the flag the curtain stays where it started, which is its open position.
  EXPECT_FLOAT_EQ(curtain->transform().position().y, curtain->courtainStartY);
}

TEST_F(SceneFlowTest, CurtainMovesBetweenItsOpenAndClosedPositions) {
  Launch app(data.path());
  rt::GameObject* obj = app.rt().CreateObject("Courtain");
  // The position is set before the component is added, because the component takes its open height
  // from it at that moment. The x of 35 is off centre so that the move to x 0 can be seen.
  obj->transform().SetPosition({35, 1400, 0});
  auto* curtain = obj->AddComponent<Courtain>();
  EXPECT_FLOAT_EQ(curtain->courtainStartY, 1400);
  EXPECT_EQ(curtain->ClosedPosition(), (rt::Vec3{0, -200, 0}));

  struct Case {
    bool open;
    rt::Ease ease;
    float from, to;
  };
  // The order matters: closing runs first and leaves the curtain at -200, where the opening move
  // begins.
  for (const Case c : {Case{false, rt::Ease::OutQuad, 1400, -200}, Case{true, rt::Ease::InQuad, -200, 1400}}) {
    SCOPED_TRACE(c.open ? "open" : "close");
    int done = 0;
    if (c.open) curtain->Open([&] { ++done; });
    else curtain->Close([&] { ++done; });
    app.clock().Seconds(0.35);
    // Half-way in time, OutQuad has covered 0.75 of the way and InQuad 0.25, so both moves pass y
    // 200: 1400 - 1600 * 0.75 and -200 + 1600 * 0.25. A linear move would be at 600, far outside
    // the tolerance of 25.
    float expected = c.from + (c.to - c.from) * rt::Evaluate(c.ease, 0.35f / 0.7f);
    EXPECT_NEAR(obj->transform().position().y, expected, 25.0f);
    EXPECT_EQ(done, 0);
    // The total of 0.75 s is just past the 0.7 s move, so the end position must be exact and the
    // callback must have run once.
    app.clock().Seconds(0.4);
    EXPECT_FLOAT_EQ(obj->transform().position().y, c.to);
    EXPECT_FLOAT_EQ(obj->transform().position().x, 0) << "the curtain moves to x 0";
    EXPECT_EQ(done, 1);
  }
}

TEST_F(SceneFlowTest, CurtainTemplateCoversTheDesignAreaClosedAndClearsItOpen) {
  Launch app(data.path());
  // A scene that holds only the curtain template gives the position and size set in the template,
  // with no other script moving it.
  app.rt().resources().AddMemoryText("scenes/CurtainOnly",
                                     R"({"objects": [{"name": "Courtain", "instance": "prefab/core/Courtain"}]})");
  ASSERT_TRUE(app.rt().LoadSceneNow("CurtainOnly", false));
  rt::GameObject* obj = app.rt().Find("Courtain");
  ASSERT_NE(obj, nullptr);
  auto* sprite = obj->GetComponent<rt::SpriteRenderer>();
  auto* curtain = obj->GetComponent<Courtain>();
  ASSERT_NE(sprite, nullptr);
  ASSERT_NE(curtain, nullptr);
  if (!sprite->sprite) GTEST_SKIP() << "the curtain picture is generated with the content";
  // The design area is centred on the origin, so its edges lie at plus and minus half its size.
  const float halfW = rt::kDesignSizeLandscape.x / 2, halfH = rt::kDesignSizeLandscape.y / 2;
  rt::Rect open = sprite->worldBounds();
  // The y of the bounds is the lower edge; it has to be at or above the top of the screen.
  EXPECT_GE(open.y, halfH) << "open, the curtain is above the screen";
  obj->transform().SetPosition(curtain->ClosedPosition());
  rt::Rect closed = sprite->worldBounds();
  EXPECT_LE(closed.x, -halfW);
  EXPECT_GE(closed.xMax(), halfW);
  EXPECT_LE(closed.y, -halfH);
  EXPECT_GE(closed.yMax(), halfH);
}

TEST_F(SceneFlowTest, FadeLayerFadesInOnStartAndOutOnRequest) {
  for (bool fadeInOnStart : {true, false}) {
    SCOPED_TRACE(fadeInOnStart ? "fade in on start" : "clear at once");
    Launch app(data.path());
    rt::GameObject* obj = app.rt().CreateObject("FadeCanvas");
    auto* image = obj->AddComponent<rt::Image>();
    // An alpha of 0.3 is neither end of a fade, so the values checked below must come from
    // FadeCanvas. The unequal colour parts show that the fade leaves the colour alone.
    image->color = {0.2f, 0.4f, 0.6f, 0.3f};
    auto* fade = obj->AddComponent<FadeCanvas>();
    // The layer and the option are assigned after the component is added, which works because
    // FadeCanvas acts on them only when the first frame runs.
    fade->FadeLayer = image;
    fade->FadeInOnStart = fadeInOnStart;
    app.clock().Frames(1);
    if (fadeInOnStart) {
      // The fade in begins from an opaque layer whatever alpha the image had, so one frame later
      // it is still above 0.9.
      EXPECT_GT(image->color.a, 0.9f);
      app.clock().Seconds(0.6);
    }
    EXPECT_FLOAT_EQ(image->color.a, 0.0f);
    EXPECT_FLOAT_EQ(image->color.r, 0.2f);
    EXPECT_FALSE(image->raycastTarget) << "a clear layer does not catch taps";
    fade->FadeOut();
    // The layer catches taps as soon as the fade out begins, not only once it is opaque.
    EXPECT_TRUE(image->raycastTarget);
    app.clock().Seconds(0.6);
    EXPECT_FLOAT_EQ(image->color.a, 1.0f);
  }
}

TEST_F(SceneFlowTest, ResolutionIsCappedAtAHeightOf1024) {
  struct Case {
    int w, h;
    std::optional<SetupResolution::Resolution> expected;
  };
  // Only heights above 1024 are scaled, and the width follows in proportion: 2732 * 1024 / 2048 is
  // 1366, and 1920 * 1024 / 1080 is 1820.4, cut to 1820. A height of 720 is not enlarged, and a
  // size that is not positive gives no resolution.
  const Case cases[] = {
      {2732, 2048, SetupResolution::Resolution{1366, 1024, true, 15}},
      {1920, 1080, SetupResolution::Resolution{1820, 1024, true, 15}},
      {1280, 720, SetupResolution::Resolution{1280, 720, true, 15}},
      {1366, 1024, SetupResolution::Resolution{1366, 1024, true, 15}},
      {0, 0, std::nullopt},
      {1280, -5, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    EXPECT_EQ(SetupResolution::CappedResolution(c.w, c.h), c.expected);
  }
}

}  // namespace test_scene_flow
