// The rating request: opened by the screen pacing, a low rating thanks and closes, a high one goes to the store
// page behind the parental gate, the close button, and stars tapped while something else runs.
#include <gtest/gtest.h>

#include "menus/dialogs/rating_app_modal.h"
#include "menus/dialogs/rating_starts_container.h"
#include "platform/runtime/animator.h"
#include "platform/runtime/render.h"
#include "services/ads/screens_manager.h"
#include "tests/menus/dialogs/menu_dialogs_test_support.h"

namespace test_rating_dialog {

using menu_dialogs_test_support::MenuDialogsTest;

constexpr const char* kRatingUrl = "https://play.google.com/store/apps/details?id=com.example.wobblepark";

struct RatingTest : MenuDialogsTest {
  RatingAppModal* modal = nullptr;
  rt::Ref<RatingAppModal> alive;

  // The way the app opens it: the screen pacing on a screen that is due for the rating request.
  void Open(bool byThePacing = true) {
    if (byThePacing) {
      GameMaster::SetScreenCount(static_cast<int>(remote->RatingFrequence()) - 1);
      ScreensManager::NewScreenDisplayed();
    } else {
      ScreensManager::ShowRatingDialog();
    }
    modal = Find<RatingAppModal>();
    ASSERT_NE(modal, nullptr) << "the screen pacing did not show the rating dialog";
    alive = modal;
    clock().Frames(1);  // started
  }
  void TapStar(int index) { Tap(modal->Stars[index]->gameObject()); }
  std::string Lit() {
    std::string s;
    for (auto& star : modal->Stars) s += star->IsOn() ? '*' : '.';
    return s;
  }
  std::string TitleText() { return modal->Title->GetText(); }
};

TEST_F(RatingTest, OpensFromTheScreenPacingWithTheTitleAndTheSceneButtonsOff) {
  Start();
  Open();
  EXPECT_EQ(TitleText(), "Do you like Wobble Park?");
  EXPECT_EQ(modal->Message->GetText(), "Tap the stars to rate us");
  EXPECT_EQ(modal->url, kRatingUrl);
  EXPECT_FALSE(sceneButton->interactable);
  EXPECT_TRUE(sceneCanvas->activeSelf()) << "the scene stays visible behind the request";
  EXPECT_EQ(modal->Stars.size(), 5u);
  for (auto& star : modal->Stars) EXPECT_FLOAT_EQ(star->transform().localScale().x, 1.0f);

  // The idle animation lights the stars together and puts them out again.
  std::string seen;
  for (int i = 0; i < 4 * 60; ++i) {
    clock().Frames(1);
    std::string now = Lit();
    if (seen.empty() || seen.back() != now[0]) seen += now[0];
    EXPECT_TRUE(now == "....." || now == "*****") << now;
  }
  EXPECT_NE(seen.find(".*."), std::string::npos) << seen;
}

TEST_F(RatingTest, TwoStarsLightTwoThankForThreeSecondsCloseAndCountAsRated) {
  Start();
  Open();
  TapStar(1);
  clock().Seconds(0.2);
  EXPECT_EQ(Lit(), "**...");
  EXPECT_FALSE(modal->StarsContainer->GetComponent<rt::Animator>()->enabled()) << "the idle animation stopped";
  clock().Seconds(0.5);
  EXPECT_EQ(TitleText(), "Thank you!");
  EXPECT_EQ(modal->Message->GetText(), "We've received your rating.");
  EXPECT_FALSE(modal->StarsContainer->activeSelf());
  EXPECT_TRUE(gm->IsAppRated);
  EXPECT_EQ(prefs().GetString("IsAppRated"), "True");
  clock().Seconds(2.6);
  EXPECT_TRUE(alive) << "the thanks stay for 3 s";
  clock().Seconds(0.4);
  EXPECT_FALSE(alive);
  EXPECT_TRUE(sceneButton->interactable);
  EXPECT_EQ(Gate(), nullptr);
  EXPECT_TRUE(Opened().empty());
}

TEST_F(RatingTest, FiveStarsAskTheGateClosingItKeepsTheDialogValidatingOpensTheStore) {
  Start();
  Open();
  TapStar(4);
  clock().Seconds(0.2);
  EXPECT_EQ(Gate(), nullptr) << "the gate comes after the stars";
  clock().Seconds(0.6);
  ASSERT_NE(Gate(), nullptr);
  EXPECT_TRUE(Opened().empty());

  CloseGate();
  EXPECT_EQ(Gate(), nullptr);
  ASSERT_TRUE(alive);
  EXPECT_EQ(Lit(), "*****");
  EXPECT_FALSE(gm->IsAppRated);
  EXPECT_TRUE(Opened().empty());
  clock().Seconds(4);
  EXPECT_EQ(Lit(), "*****") << "the idle animation stays stopped";

  TapStar(4);
  clock().Seconds(0.8);
  PassGate();
  EXPECT_EQ(Opened(), std::vector<std::string>{kRatingUrl});
  EXPECT_TRUE(gm->IsAppRated);
  EXPECT_FALSE(alive);
  EXPECT_TRUE(sceneButton->interactable);
}

TEST_F(RatingTest, TheCloseButtonLeavesTheAppUnrated) {
  Start();
  Open();
  TapPart(modal, "ModalContainer/Dialog/Close");
  clock().Frames(1);
  EXPECT_FALSE(alive);
  EXPECT_FALSE(gm->IsAppRated);
  EXPECT_EQ(prefs().GetString("IsAppRated", "false"), "false");
  EXPECT_TRUE(sceneButton->interactable);
}

TEST_F(RatingTest, StarsTappedDuringTheAnimationTheGateOrTheThanksAreIgnored) {
  Start();
  Open();
  TapStar(4);
  TapStar(0);  // during the star animation
  clock().Seconds(0.8);
  ASSERT_NE(Gate(), nullptr);
  EXPECT_EQ(Lit(), "*****");
  EXPECT_FALSE(gm->IsAppRated) << "the ignored low rating did not count";
  // While the gate is up (in front of the stars, so the tap goes to the star's own handler).
  modal->Stars[3]->Clicked();
  clock().Seconds(1);
  EXPECT_EQ(rt().FindObjectsOfType<ParentalControlController>().size(), 1u);
  PassGate();
  EXPECT_EQ(Opened().size(), 1u);
  EXPECT_FALSE(alive);

  // A low rating, then more taps during the thank-you wait: one close, at 3 s.
  Open(false);
  TapStar(2);
  clock().Seconds(0.8);
  modal->Stars[4]->Clicked();
  clock().Seconds(1);
  EXPECT_EQ(Gate(), nullptr);
  EXPECT_EQ(TitleText(), "Thank you!");
  clock().Seconds(2.5);
  EXPECT_FALSE(alive);
  EXPECT_EQ(Opened().size(), 1u);
}

TEST_F(RatingTest, WithoutAStoreAddressTheValidatedGateOnlyLogs) {
  Start();
  Open();
  modal->url.clear();
  TapStar(3);
  clock().Seconds(0.8);
  PassGate();
  EXPECT_TRUE(log.Contains("Unable to open URL, invalid OS"));
  EXPECT_TRUE(Opened().empty());
  EXPECT_TRUE(gm->IsAppRated);
  EXPECT_FALSE(alive);
}

}  // namespace test_rating_dialog
