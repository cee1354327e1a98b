// The menu's small components on objects made in code: the English badge, the parallax layers, drag-to-scroll,
// the drifting clouds and the game icon's button.
#include <gtest/gtest.h>

#include "core/game_master.h"
#include "menus/menu/drag_screen.h"
#include "menus/menu/english_icon.h"
#include "menus/menu/game_icon_button.h"
#include "menus/menu/intro_cloud_movement.h"
#include "menus/menu/parallax_effect.h"
#include "platform/headless/headless.h"
#include "platform/runtime/camera.h"
#include "platform/runtime/log.h"
#include "platform/runtime/render.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/ui.h"
#include "app/registration.h"

namespace test_menu_components {

// Builds the menu's components by hand in a bare runtime, with no scene file, and checks them by
// stepping a headless clock. A test creates objects, sets the component's fields and then runs
// frames or calls the component directly. Where the fields must be in place before the component
// wakes, the object stays inactive until they are set. The scroll position and the GameMaster
// instance are static and outlive a runtime, so the fixture resets them around the tests.
struct MenuParts : ::testing::Test {
  rt::LogCapture log;
  rt::Runtime rt;
  // The clock holds on to the runtime, so it is declared after it: members are built in this order
  // and destroyed in reverse.
  rt::HeadlessClock clock{rt};
  MenuParts() {
    RegisterSystemComponents(rt.registry());
    rt.input().camera().SetScreenSize(2208, 1242);
    // A position left from another test would move the front layer as soon as a ParallaxEffect
    // starts.
    ParallaxEffect::ScrollPosition = 0;
  }
  ~MenuParts() override {
    ParallaxEffect::ScrollPosition = 0;
    // This body runs before the runtime member is destroyed, so the static instance is let go
    // while its object still exists.
    GameMaster::instance.Reset();
  }
  rt::GameObject* Layer(const char* name, float x, float y = 10) {
    rt::GameObject* o = rt.CreateObject(name);
    // The depth of 5 is there to be overwritten: tests can see that a moved layer ends at z 0.
    o->transform().SetLocalPosition({x, y, 5});
    return o;
  }
};

TEST_F(MenuParts, EnglishBadgeShowsForItsExcludedLanguagesAndRefreshReachesInactiveBadges) {
  auto* gm = rt.CreateObject("GameMaster")->AddComponent<GameMaster>();
  gm->LanguagePrefix = "en";
  rt::GameObject* holder = rt.CreateObject("Icons");
  rt::GameObject* shown = rt.CreateObject("Soup", holder);
  shown->AddComponent<rt::SpriteRenderer>();
  rt::GameObject* hidden = rt.CreateObject("Boxes", holder);
  hidden->SetActive(false);  // never awoken: only RefreshIcons reaches it
  hidden->AddComponent<rt::SpriteRenderer>();
  auto* a = shown->AddComponent<EnglishIcon>();
  a->ExcludedLanguages = {"ar", "ru"};
  // The list was filled after the component was added to an active object, so the badge has to be
  // evaluated again by hand.
  a->Evaluate();
  auto* b = hidden->AddComponent<EnglishIcon>();
  b->ExcludedLanguages = {"ar", "ru"};
  EXPECT_FALSE(a->IsShown());
  EXPECT_TRUE(b->IsShown()) << "not evaluated yet";

  struct Case {
    const char* language;
    bool shown;
  };
  // The sequence ends with a hidden badge, so the last check of the test needs a real change back
  // to shown.
  for (Case c : {Case{"ru", true}, Case{"ar", true}, Case{"es", false}, Case{"en", false}}) {
    SCOPED_TRACE(c.language);
    gm->LanguagePrefix = c.language;
    EnglishIcon::RefreshIcons();
    EXPECT_EQ(a->IsShown(), c.shown);
    EXPECT_EQ(b->IsShown(), c.shown);
  }
  // A badge gone is no longer visited.
  rt.Destroy(shown);
  // The destruction takes effect with the frame, so the refresh below runs with the first badge
  // gone.
  clock.Frames(1);
  gm->LanguagePrefix = "ru";
  EnglishIcon::RefreshIcons();
  EXPECT_TRUE(b->IsShown());
}

TEST_F(MenuParts, BadgeEvaluatesItselfWhenItFirstBecomesActive) {
  auto* gm = rt.CreateObject("GameMaster")->AddComponent<GameMaster>();
  gm->LanguagePrefix = "ar";
  rt::GameObject* o = rt.CreateObject("Badge");
  o->SetActive(false);
  auto* image = o->AddComponent<rt::Image>();
  // The picture starts switched off, so finding it on later proves that the badge evaluated
  // itself.
  image->SetEnabled(false);
  auto* badge = o->AddComponent<EnglishIcon>();
  badge->ExcludedLanguages = {"ar"};
  o->SetActive(true);
  EXPECT_TRUE(image->enabled());
}

TEST_F(MenuParts, ParallaxLayersFollowTheFrontLayerAtTheirDepthAndTheScrollPositionSurvives) {
  rt::GameObject* front = Layer("Front", 0, 40);
  rt::GameObject* l0 = Layer("L0", 100);
  rt::GameObject* l1 = Layer("L1", 200);
  rt::GameObject* l2 = Layer("L2", 300);
  auto* p = rt.CreateObject("Parallax")->AddComponent<ParallaxEffect>();
  p->FrontLayer = front;
  p->Layers = {l0, l1, l2};
  p->ParallaxFactor = 0.5f;
  p->InvertScrollLayerIndex = 1;
  // The first frame fixes the front layer's starting point, from which the next movement is
  // measured.
  clock.Frames(1);
  front->transform().SetLocalPosition({-120, 40, 0});
  clock.Frames(1);
  // dx = -120: layer i moves by dx / (0.5 (i + 1)); layer 1 the other way; y kept, z 0.
  EXPECT_FLOAT_EQ(l0->transform().localPosition().x, 100 - 240);
  // For layer 1, -120 / (0.5 x 2) is -120, turned round to +120, so it ends at 320. For layer 2,
  // -120 / (0.5 x 3) is -80, so it ends at 220.
  EXPECT_FLOAT_EQ(l1->transform().localPosition().x, 200 + 120);
  EXPECT_FLOAT_EQ(l2->transform().localPosition().x, 300 - 80);
  EXPECT_FLOAT_EQ(l2->transform().localPosition().y, 10);
  EXPECT_FLOAT_EQ(l2->transform().localPosition().z, 0);
  // The stored value is the front layer's own x, not the distance of the last step.
  EXPECT_FLOAT_EQ(ParallaxEffect::ScrollPosition, -120);
  clock.Frames(1);
  EXPECT_FLOAT_EQ(l0->transform().localPosition().x, 100 - 240) << "no movement, no change";

  // A new menu: the front layer goes back to where it was left, and the fresh layers take that offset.
  rt::GameObject* front2 = Layer("Front2", 0, 40);
  rt::GameObject* m0 = Layer("M0", 100);
  auto* p2 = rt.CreateObject("Parallax2")->AddComponent<ParallaxEffect>();
  p2->FrontLayer = front2;
  p2->Layers = {m0};
  clock.Frames(1);
  EXPECT_FLOAT_EQ(front2->transform().localPosition().x, -120);
  EXPECT_FLOAT_EQ(front2->transform().localPosition().y, 40);
  // No factor is set on this component, so 0.8 is its default: -120 / 0.8 is -150, which puts the
  // layer at -50.
  EXPECT_FLOAT_EQ(m0->transform().localPosition().x, 100 - 120 / 0.8f);

  p2->ScrollToNewGame(-900);
  // The scroll waits before it starts, so after 0.45 seconds the front layer has not moved.
  clock.Seconds(0.45);
  EXPECT_FLOAT_EQ(front2->transform().localPosition().x, -120);
  clock.Seconds(1.2);
  EXPECT_FLOAT_EQ(front2->transform().localPosition().x, -900);
  EXPECT_FLOAT_EQ(ParallaxEffect::ScrollPosition, -900);
}

TEST_F(MenuParts, DragScreenMovesDeeperLayersMoreClampsThemAndTheLastLayerLeads) {
  rt::GameObject* a = Layer("A", 0);
  rt::GameObject* b = Layer("B", 0);
  auto* drag = rt.CreateObject("Drag")->AddComponent<DragScreen>();
  drag->Layers = {a, b};
  drag->minDragX = -100;
  drag->maxDragX = 100;
  // 100 pixels: layer i moves 100 x 0.1 x (1 + i) / 10.
  drag->DragLayers(100);
  EXPECT_FLOAT_EQ(a->transform().localPosition().x, 1);
  EXPECT_FLOAT_EQ(b->transform().localPosition().x, 2);
  EXPECT_FLOAT_EQ(b->transform().localPosition().y, 10);
  EXPECT_FLOAT_EQ(b->transform().localPosition().z, 0);
  // A long drag: the last layer reaches its end and stops there; the other one stops with it.
  for (int i = 0; i < 60; ++i) drag->DragLayers(1000);
  // Each long drag moves B by 1000 x 0.1 x 2 / 10 = 20. From 2 it reaches 82 after four drags, and
  // the fifth would give 102, so it is held at 100.
  EXPECT_FLOAT_EQ(b->transform().localPosition().x, 100);
  float aAtEnd = a->transform().localPosition().x;
  drag->DragLayers(1000);
  EXPECT_FLOAT_EQ(a->transform().localPosition().x, aAtEnd) << "the last layer is at its end";
  EXPECT_LE(aAtEnd, 100);
  // Back the other way: the last layer leaves its end, so the others follow again.
  drag->DragLayers(-1000);
  EXPECT_FLOAT_EQ(b->transform().localPosition().x, 80);
  drag->DragLayers(-1000);
  // A moves 10 per long drag, yet two drags back took it only 10. During the first one the last
  // layer still stood at its end, so A stayed; it follows from the second.
  EXPECT_FLOAT_EQ(a->transform().localPosition().x, aAtEnd - 10);
  drag->parallaxDivisor = 0;
  drag->DragLayers(100);
  // B had come back to 60. A divisor of zero moves nothing and leaves a log entry instead of
  // dividing.
  EXPECT_FLOAT_EQ(b->transform().localPosition().x, 60);
  EXPECT_TRUE(log.Contains("parallaxDivisor"));
}

TEST_F(MenuParts, DragScreenReadsOneMovingTouch) {
  rt::GameObject* a = Layer("A", 0);
  auto* drag = rt.CreateObject("Drag")->AddComponent<DragScreen>();
  drag->Layers = {a};
  clock.Frames(1);
  clock.Drag({0, 0}, {200, 0}, 4);
  // Touch frames: each moving frame adds its own movement; the mouse the finger also drives is not added on top.
  float moved = a->transform().localPosition().x;
  // The drag is given in world units while the layers move by screen pixels, so the expected
  // distance is converted first.
  float pixels = clock.ToScreen({200, 0}).x - clock.ToScreen({0, 0}).x;
  EXPECT_NEAR(moved, pixels * 0.1f * 1 / 10, 0.01);
}

TEST_F(MenuParts, CloudsDriftPerFrameAndComeBackOnTheRight) {
  rt::GameObject* cloud = rt.CreateObject("Cloud");
  auto* sprite = cloud->AddComponent<rt::SpriteRenderer>();
  sprite->SetSprite(rt.resources().LoadSprite("menu/cloud1"));
  float width = sprite->worldBounds().width;
  auto* move = cloud->AddComponent<IntroCloudMovement>();
  move->Speed = -4;
  // Half the view plus a whole cloud width puts the cloud fully outside the picture before it
  // changes sides.
  float limit = rt::Camera::Main().viewSize().x / 2 + width;
  cloud->transform().SetPosition({-limit + 6, 300, 3});
  clock.Frames(1);
  // Six units from the limit, a step of -4 leaves 2. The next step would pass the limit, so the
  // cloud is put at the right-hand limit instead.
  EXPECT_FLOAT_EQ(cloud->transform().position().x, -limit + 2);
  clock.Frames(1);
  EXPECT_FLOAT_EQ(cloud->transform().position().x, limit);
  EXPECT_FLOAT_EQ(cloud->transform().position().y, 300);
  EXPECT_FLOAT_EQ(cloud->transform().position().z, 0);
  move->Speed = 1;  // the default drifts right by one unit a frame
  clock.Frames(3);
  // Moving right beyond the right-hand limit does not send the cloud back.
  EXPECT_FLOAT_EQ(cloud->transform().position().x, limit + 3);
}

TEST_F(MenuParts, IconShowsItsPicturesInTheirOwnColoursAndItsButtonRaisesTheClick) {
  rt::GameObject* icon = rt.CreateObject("Icon");
  // The icon stays inactive until its button and pictures are in place, because it sets itself up
  // when it wakes.
  icon->SetActive(false);
  icon->AddComponent<rt::RectTransform>();
  auto* picture = icon->AddComponent<rt::Image>();
  picture->sprite = rt.resources().LoadSprite("menu/icons/Puzzle");
  picture->color = {0.3f, 0.3f, 0.3f, 0.5f};
  rt::GameObject* hit = rt.CreateObject("Button", icon);
  auto* area = hit->AddComponent<rt::Image>();
  area->color = {1, 1, 1, 0};
  auto* button = hit->AddComponent<rt::Button>();
  auto* game = icon->AddComponent<GameIconButton>();
  game->Button = button;
  int clicks = 0;
  game->OnLevelClicked.Subscribe([&](GameIconButton* sender, const rt::EventArgs&) {
    EXPECT_EQ(sender, game);
    ++clicks;
  });
  icon->SetActive(true);
  EXPECT_FLOAT_EQ(picture->color.a, 1);
  EXPECT_FLOAT_EQ(picture->color.r, 1);
  // Only the icon's own picture is turned white and opaque; the image on its child keeps its
  // alpha.
  EXPECT_FLOAT_EQ(area->color.a, 0) << "the transparent tap area stays transparent";
  button->Click();
  EXPECT_EQ(clicks, 1);
  game->Disable();
  EXPECT_FALSE(game->IsEnabled());
  EXPECT_TRUE(icon->activeSelf()) << "the picture stays on screen";
  button->Click();
  EXPECT_EQ(clicks, 1);
  game->Enable();
  button->Click();
  // The count is 2 and not 3, so enabling again does not subscribe to the button a second time.
  EXPECT_EQ(clicks, 2);
}

}  // namespace test_menu_components
