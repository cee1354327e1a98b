// The why-ads dialog: it hides the scene, pops its button in, and Continue turns it off for good while stopping
// only its own animations.
#include <gtest/gtest.h>

#include "platform/runtime/tween.h"
#include "services/ads/why_show_ads_dialog_controller.h"
#include "tests/services/ads/ads_test_support.h"

namespace test_why_show_ads {

using ads_test_support::AdsWorld;

// Supplies what the dialog changes: the game master that stores the setting, and a scene canvas to
// be hidden and shown again.
struct WhyShowAdsTest : ::testing::Test {
  AdsWorld world;
  rt::LogCapture log;
  GameMaster* gameMaster = nullptr;
  rt::GameObject* sceneCanvas = nullptr;

  WhyShowAdsTest() {
    gameMaster = world.rt().CreateObject("GameMaster")->AddComponent<GameMaster>();
    // Set after the game master is added, because that installs a wrapper of its own, which would
    // replace the fake one.
    RemoteServicesManager::SetInstance(world.remote);
    sceneCanvas = world.MakeSceneCanvas();
  }
};

TEST_F(WhyShowAdsTest, ContinueTurnsTheDialogOffForGoodAndLeavesOtherAnimationsRunning) {
  ASSERT_TRUE(gameMaster->WhyShowAdsEnabled);
  // The menu's curtain is still opening when the dialog appears.
  rt::GameObject* curtain = world.rt().CreateObject("Courtain");
  curtain->transform().SetPosition({0, -223, 0});
  bool curtainOpened = false;
  // The curtain needs 1 second, longer than the 0.4 seconds waited before the tap, so it is still
  // moving when Continue stops the dialog's animations.
  rt::Tweens().MoveY(curtain, 1560, 1.0f).OnComplete([&] { curtainOpened = true; });

  WhyShowAdsDialogController* dialog = WhyShowAdsDialogController::Open();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->gameObject()->name(), "WhyShowAds");
  EXPECT_FALSE(sceneCanvas->activeSelf()) << "the scene's UI is hidden";
  EXPECT_FLOAT_EQ(dialog->ContinueButton->transform().localScale().x, 0);
  world.Frames(1);
  EXPECT_EQ(dialog->ModalCanvas->sortingLayerName, "modal1");
  world.Seconds(0.4);
  EXPECT_FLOAT_EQ(dialog->ContinueButton->transform().localScale().x, 1) << "the button popped in";

  // Taken before the tap, since the raw pointer must not be used once the dialog is destroyed.
  rt::Ref<WhyShowAdsDialogController> alive = dialog;
  world.clock->Tap(dialog->ContinueButton->transform().position().xy());
  world.Frames(1);
  EXPECT_TRUE(alive.IsDestroyed());
  EXPECT_FALSE(gameMaster->WhyShowAdsEnabled);
  EXPECT_EQ(world.rt().prefs().GetString("WhyShowAdsEnabled"), "False") << "saved";
  EXPECT_TRUE(sceneCanvas->activeSelf());

  world.Seconds(1);
  EXPECT_TRUE(curtainOpened) << "the curtain's animation was not stopped";
}

TEST_F(WhyShowAdsTest, ContinueDuringThePopStopsOnlyTheDialogsTween) {
  // Counts are compared with this starting value, so tweens that were already running do not
  // matter. Opening adds exactly one, the button's pop, and Continue removes exactly that one.
  size_t before = rt::Tweens().ActiveCount();
  WhyShowAdsDialogController* dialog = WhyShowAdsDialogController::Open();
  EXPECT_EQ(rt::Tweens().ActiveCount(), before + 1);
  dialog->ContinueButton_Clicked();
  dialog->ContinueButton_Clicked();  // a second tap in the same frame does nothing more
  EXPECT_EQ(rt::Tweens().ActiveCount(), before);
  EXPECT_FALSE(gameMaster->WhyShowAdsEnabled);
}

TEST_F(WhyShowAdsTest, APortraitScreenGetsThePortraitVariant) {
  // Open takes no argument and picks the variant from the current screen. At 1242 by 2208 the
  // screen is taller than it is wide, so the portrait one is created.
  AdsWorld portrait(1242, 2208);
  WhyShowAdsDialogController* dialog = WhyShowAdsDialogController::Open();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->gameObject()->name(), "WhyShowAdsPortrait");
}

}  // namespace test_why_show_ads
