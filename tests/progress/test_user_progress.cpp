// The progress screen: the bar from the level's old share to its new one, the Next button, the automatic close,
// the gift with its sticker flying into the album button, the final state, and the game's callback exactly once.
#include <gtest/gtest.h>

#include <functional>

#include "platform/runtime/animator.h"
#include "platform/runtime/ui.h"
#include "progress/progression_manager.h"
#include "progress/sticker.h"
#include "progress/user_progress_controller.h"
#include "tests/progress/progress_test_support.h"

namespace test_user_progress {

using progress_test_support::ProgressTest;
using PM = ProgressionManager;

// Plays out the end of a game. Finish acts as the game and keeps hold of the screen, RunUntil
// steps the frames, and the counter records how often the game got control back.
struct ProgressScreenTest : ProgressTest {
  // Finish does not clear this, so a test that ends several games has to set it to 0 itself.
  int callbacks = 0;
  // Turns false once the screen is gone, which is how the tests see that it closed. Check it again
  // after each step that may close the screen.
  rt::Ref<UserProgressController> screen;

  // A game ends: GameCompleted, then the frame in which the screen starts.
  UserProgressController* Finish(int points, bool withCallback = true) {
    // Left empty, this stands for a game that passes no callback, the case in which a partly
    // filled screen closes by itself.
    std::function<void()> callback;
    if (withCallback) callback = [this] { ++callbacks; };
    PM::GameCompleted(callback, points, 0);
    // Looked up before the frame runs, so the returned pointer is null both when no screen was
    // made and when it went away during that frame.
    screen = rt.FindObjectOfType<UserProgressController>(true);
    clock.Frames(1);
    return screen.get();
  }
  // Frames until the condition holds; false after `seconds` without it.
  bool RunUntil(const std::function<bool()>& done, double seconds = 15) { return clock.RunUntil(done, seconds); }
  // The bar was asked to fill to the screen's final share and has got there.
  bool BarFilled() {
    // The null check comes first because the screen can close while RunUntil polls. A bar at rest
    // proves too little, since it also rests when no fill was asked for; hence the comparison with
    // the requested share.
    return screen && screen->ProgressBar->newProgress == screen->FinalProgress && !screen->ProgressBar->animationRunning;
  }
  rt::Animator* NextAnimator() { return screen->NextButton->GetComponent<rt::Animator>(); }
  rt::Vec2 WorldOf(rt::Component* c) { return c->transform().position().xy(); }
};

// Level 0 takes 10 points, so 6 points start the bar at 60 and 3 more bring it to 90. That is
// short of 100, so no gift comes.
TEST_F(ProgressScreenTest, PartialFillShowsNextAndTheGameContinuesOnlyFromIt) {
  Levels({10, 10});
  PM::SetUserLevelPoints(6);
  ASSERT_TRUE(Finish(3));
  EXPECT_FLOAT_EQ(screen->StartProgress, 60);
  EXPECT_FLOAT_EQ(screen->FinalProgress, 90);
  EXPECT_TRUE(log.Contains("Final progress: 90"));
  // The points are stored as soon as the screen shows, before the bar fills.
  EXPECT_EQ(PM::UserLevelPoints(), 9);
  EXPECT_EQ(PM::UserLevel(), 0);
  EXPECT_FLOAT_EQ(screen->ProgressBar->Progress, 60);

  ASSERT_TRUE(RunUntil([&] { return BarFilled(); }));
  EXPECT_FLOAT_EQ(screen->ProgressBar->Progress, 90);
  ASSERT_TRUE(RunUntil([&] { return NextAnimator()->IsInState("Shown"); }, 2));
  // With a callback given the screen must not close by itself, so two idle seconds have to change
  // nothing.
  clock.Seconds(2);
  EXPECT_EQ(callbacks, 0);
  EXPECT_TRUE(screen);
  EXPECT_FALSE(PM::NewStickersNotification());

  // Taps at the button's place instead of calling NextClicked, so the button must also be
  // reachable by touch.
  clock.Tap(WorldOf(screen->NextButton.get()));
  EXPECT_EQ(callbacks, 1);
  EXPECT_FALSE(screen);
  // Leaves time for a late second call to show up in the counter.
  clock.Seconds(1);
  EXPECT_EQ(callbacks, 1);
}

// 2 points plus 3 make 5 of 10, so the fill ends at half of its full width.
TEST_F(ProgressScreenTest, BarWidthGrowsFromTheLeftEdge) {
  Levels({10, 10});
  PM::SetUserLevelPoints(2);
  Finish(3);
  ASSERT_TRUE(RunUntil([&] { return BarFilled(); }));
  auto* bar = screen->ProgressBar.get();
  auto* fill = bar->BarraCompleta.get();
  EXPECT_NEAR(fill->width(), bar->AnchoTotal * 0.5f, 0.01f);
  // The full-width fill sits centred in a bar 1000 wide, which fixes the gap on the left at half
  // of what remains. A half fill growing from the middle would start a quarter of AnchoTotal
  // further right and fail here.
  EXPECT_NEAR(fill->GetWorldCorners()[0].x - bar->GetComponent<rt::RectTransform>()->GetWorldCorners()[0].x,
              (1000 - bar->AnchoTotal) / 2, 0.5f);
  // The scale takes the share as a fraction, 0.5, where Progress counts to 100.
  EXPECT_NEAR(bar->Medio->transform().localScale().x, 0.5f, 1e-4f);
}

TEST_F(ProgressScreenTest, FullBarOpensTheGiftAndCallsBackAfterTheStickerLanded) {
  // The gift's steps are followed by their sounds, so TimesHeard needs the sound manager running
  // first.
  StartSoundManager();
  Levels({10, 10});
  PM::SetUserLevelPoints(9);
  ASSERT_TRUE(Finish(3));
  EXPECT_FLOAT_EQ(screen->StartProgress, 90);
  EXPECT_FLOAT_EQ(screen->FinalProgress, 100);  // capped
  // The level is complete at once; the sticker shown is the one this level gives.
  EXPECT_EQ(PM::UserLevel(), 1);
  // 9 plus 3 make 12 of 10, and the 2 left over are not carried into the next level.
  EXPECT_EQ(PM::UserLevelPoints(), 0);
  EXPECT_TRUE(PM::NewStickersNotification());
  rt::Ref<Sticker> sticker = screen->sticker();
  ASSERT_TRUE(sticker);
  EXPECT_EQ(sticker->ImagePath, "images/abeja");
  EXPECT_TRUE(sticker->Unlocked());
  EXPECT_FALSE(sticker->ButtonEnabled);
  EXPECT_EQ(sticker->StickerImage->sortingLayerName, "modal1");

  // The waits below follow the order of the sequence: gift animation, drum roll, sticker name,
  // drip. Swapping them could let a step pass unnoticed.
  ASSERT_TRUE(RunUntil([&] { return screen->GetComponent<rt::Animator>()->IsInState("AbrirRegalo"); }, 3));
  EXPECT_FALSE(NextAnimator()->IsInState("Shown"));
  ASSERT_TRUE(RunUntil([&] { return TimesHeard("sounds/fx/snareroll") == 1; }, 2));
  // The sticker grows over the gift and says its name.
  ASSERT_TRUE(RunUntil([&] { return TimesHeard("sounds/nouns/abeja") == 1; }, 4));
  EXPECT_GT(sticker->transform().localScale().x, 1.4f);
  EXPECT_EQ(callbacks, 0);
  // It flies into the album button, the drip plays, and only then the game gets control back.
  ASSERT_TRUE(RunUntil([&] { return TimesHeard("sounds/fx/waterdrip") == 1; }, 6));
  EXPECT_EQ(callbacks, 0);
  // Measured in the frame the drip is first heard, so the sound has to coincide with the landing.
  EXPECT_NEAR(sticker->transform().position().x, screen->StickersButton->transform().position().x, 1);
  ASSERT_TRUE(RunUntil([&] { return callbacks > 0; }, 2));
  EXPECT_FALSE(screen);
  clock.Seconds(2);
  EXPECT_EQ(callbacks, 1);
}

TEST_F(ProgressScreenTest, WithoutCallbackAPartialFillClosesBySelf) {
  Levels({10, 10});
  Finish(3, /*withCallback=*/false);
  ASSERT_TRUE(RunUntil([&] { return BarFilled(); }));
  // Unscaled time is read in the first frame that finds the bar full, because the closing delay
  // counts from there. The tolerance below covers the steps between polls.
  double filled = rt.time().unscaledTime;
  EXPECT_FALSE(NextAnimator()->IsInState("Show"));
  ASSERT_TRUE(RunUntil([&] { return !screen; }, 3));
  EXPECT_NEAR(rt.time().unscaledTime - filled, UserProgressController::kAutoCloseSeconds, 0.05);
  EXPECT_EQ(PM::UserLevelPoints(), 3);
}

TEST_F(ProgressScreenTest, AtTheLastLevelOnlyTheRoundNextShowsAndNoPointsAreAdded) {
  Levels({3, 3, 3});
  // Levels count from 0, so 2 is the last of the three.
  PM::SetUserLevel(2);
  PM::SetUserLevelPoints(1);
  ASSERT_TRUE(Finish(5));
  EXPECT_FALSE(screen->ModalContainer->activeSelf());
  EXPECT_TRUE(screen->CircleNextButton->gameObject()->activeInHierarchy());
  EXPECT_EQ(screen->sticker(), nullptr);
  clock.Seconds(1);
  EXPECT_EQ(PM::UserLevel(), 2);
  // The game brought 5 points, yet the single point from before stays as it was.
  EXPECT_EQ(PM::UserLevelPoints(), 1);
  EXPECT_EQ(callbacks, 0);
  clock.Tap(WorldOf(screen->CircleNextButton.get()));
  EXPECT_EQ(callbacks, 1);
  EXPECT_FALSE(screen);
}

TEST_F(ProgressScreenTest, CallbackRunsExactlyOnceWhicheverWayTheScreenCloses) {
  // One way of closing. The game always adds 2 points, so collected picks the path: 2 gives 4 of
  // 10 and a partial fill, 9 gives 11 and the gift.
  struct Way {
    const char* name;
    int collected;
    // Just the sign is read below: 0 or more puts the player on level 2, the last one, whatever
    // the number.
    int finalLevel;  // -1: not at the last level
    std::function<void(ProgressScreenTest&)> close;
  };
  const Way ways[] = {
      {"NextTwiceInOneFrame", 2, -1,
       [](ProgressScreenTest& t) {
         ASSERT_TRUE(t.RunUntil([&] { return t.screen && t.NextAnimator()->IsInState("Shown"); }));
         t.screen->NextClicked();
         // The first click may already have destroyed the screen, so the ref is tested again
         // before the second.
         if (t.screen) t.screen->NextClicked();
       }},
      {"RoundNextTwice", 0, 1,
       [](ProgressScreenTest& t) {
         rt::Ref<UserProgressController> s = t.screen;
         s->NextClicked();
         if (s) s->NextClicked();
       }},
      {"NextDuringTheGiftThenItsOwnEnd", 9, -1,
       [](ProgressScreenTest& t) {
         ASSERT_TRUE(t.RunUntil([&] { return t.TimesHeard("sounds/fx/snareroll") > 0; }));
         ASSERT_TRUE(t.screen);
         t.screen->NextClicked();
       }},
      {"GiftToItsEnd", 9, -1, [](ProgressScreenTest&) {}},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    StartSoundManager();
    Levels({10, 10, 10});
    // The level outlives a round, and the gift rounds raise it, so level, points and counter are
    // set anew each time.
    PM::SetUserLevel(way.finalLevel >= 0 ? 2 : 0);
    PM::SetUserLevelPoints(way.collected);
    callbacks = 0;
    ASSERT_TRUE(Finish(2));
    // An ASSERT that fails inside close leaves just that lambda; the checks below still run.
    way.close(*this);
    // The result is not used here, as the last check of the round reports a screen that stayed
    // open.
    RunUntil([&] { return !screen; }, 15);
    clock.Seconds(3);
    EXPECT_EQ(callbacks, 1);
    EXPECT_FALSE(screen);
  }
}

TEST_F(ProgressScreenTest, SceneButtonsAreOffWhileTheScreenIsUpAndComeBackAfter) {
  rt::GameObject* canvas = rt.CreateObject("Canvas");
  canvas->AddComponent<rt::RectTransform>();
  canvas->AddComponent<rt::Canvas>();
  rt::GameObject* back = rt.CreateObject("Back", canvas);
  back->AddComponent<rt::RectTransform>();
  auto* button = back->AddComponent<rt::Button>();
  rt::GameObject* off = rt.CreateObject("AlreadyOff", canvas);
  off->AddComponent<rt::RectTransform>();
  auto* offButton = off->AddComponent<rt::Button>();
  // Already off before the screen comes, so it must stay off afterwards: the old state is
  // restored, not simply switched on.
  offButton->interactable = false;
  Levels({10, 10});
  Finish(1);
  EXPECT_FALSE(button->interactable);
  screen->NextClicked();
  EXPECT_TRUE(button->interactable);
  EXPECT_FALSE(offButton->interactable);
}

TEST_F(ProgressScreenTest, WithoutItsTemplateTheGameStillGetsItsPointsAndControlBack) {
  Levels({4, 4});
  // With these roots the screen's template is not found. Finish is not used, because there is no
  // screen to look up and the callback has to run within GameCompleted itself.
  rt.resources().SetRoots({WP_CONTENT_DIR});
  int called = 0;
  PM::GameCompleted([&] { ++called; }, 2, 0);
  EXPECT_EQ(called, 1);
  EXPECT_EQ(PM::UserLevelPoints(), 2);
  EXPECT_TRUE(log.Contains("could not be shown"));
}

TEST_F(ProgressScreenTest, PortraitScreensUseThePortraitTemplate) {
  // The size is set before the game ends, since the template is picked when the screen is made.
  rt::Device::Instance().screenWidth = 1242;
  rt::Device::Instance().screenHeight = 2208;
  rt.input().camera().SetScreenSize(1242, 2208);
  Levels({10, 10});
  ASSERT_TRUE(Finish(3));
  EXPECT_EQ(screen->ModalCanvas->referenceResolution, (rt::Vec2{1242, 2208}));
  ASSERT_TRUE(RunUntil([&] { return BarFilled(); }));
  EXPECT_FLOAT_EQ(screen->ProgressBar->Progress, 30);
}

}  // namespace test_user_progress
