// The authored files of the progress screens: every template, scene and animation loads without a complaint,
// and the development scene runs the whole reward path from its buttons.
#include <gtest/gtest.h>

#include "platform/runtime/animator.h"
#include "progress/progression_manager.h"
#include "progress/reward_path_controller.h"
#include "progress/user_progress_controller.h"
#include "services/ads/ads_manager.h"
#include "tests/progress/progress_test_support.h"

namespace test_progress_files {

using progress_test_support::ProgressTest;
using PM = ProgressionManager;

// Loads authored content into the runtime and judges it by its log: a template or scene passes
// when no record has a level other than Info. One test goes further and plays a game's end through
// the development scene, from the tapped button to the progress screen and back to the controller.
// AdsManager keeps static state, so the fixture resets it both before and after each test.
struct ProgressFilesTest : ProgressTest {
  ProgressFilesTest() { AdsManager::ResetForTests(); }
  ~ProgressFilesTest() override { AdsManager::ResetForTests(); }
  // Clears the log when done, so each call judges only what was logged since the last one and a
  // bad template is not reported again under the next name.
  void ExpectNoComplaints(const std::string& what) {
    for (const auto& r : log.Records())
      EXPECT_EQ(r.level, rt::LogLevel::Info) << what << ": " << r.message;
    log.Clear();
  }
};

TEST_F(ProgressFilesTest, TemplatesLoadAndAnimateWithoutComplaints) {
  for (const char* path : {"prefab/UserProgress", "prefab/UserProgressPortrait", "prefab/StickerOfTheDay",
                           "stickersAlbum/Sticker"}) {
    rt::GameObject* o = rt.InstantiateTemplate(path);
    ASSERT_TRUE(o) << path;
    clock.Seconds(0.5);
    for (rt::Animator* a : o->GetComponentsInChildren<rt::Animator>(true))
      EXPECT_TRUE(a->controllerData()) << path << " " << a->gameObject()->name();
    rt.Destroy(o);
    // This frame runs before the log is read, so complaints made while the object goes away count
    // against this path too.
    clock.Frames(1);
    ExpectNoComplaints(path);
  }
}

TEST_F(ProgressFilesTest, AlbumSceneLoadsWithoutComplaints) {
  ASSERT_TRUE(rt.LoadSceneNow("StickersAlbum", false));
  clock.Seconds(0.5);
  ExpectNoComplaints("StickersAlbum");
}

TEST_F(ProgressFilesTest, DevelopmentSceneEndsAGameFromItsButtons) {
  ASSERT_TRUE(rt.LoadSceneNow("dev/RewardPath", false));
  RemoteServicesManager::SetInstance(remote);  // the scene's application state installs the real service
  Levels({4, 4, 4});
  clock.Frames(2);
  auto* controller = rt.FindObjectOfType<RewardPathController>();
  ASSERT_TRUE(controller);
  rt::GameObject* game3 = rt.Find("Game3");
  ASSERT_TRUE(game3);
  clock.Tap(game3->transform().position().xy());
  clock.Frames(1);
  rt::Ref<UserProgressController> screen = rt.FindObjectOfType<UserProgressController>();
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->Points, 3);
  // Three points against a need of 4 leave level 0 unfinished, so the stored points still equal
  // those on the screen.
  EXPECT_EQ(PM::UserLevelPoints(), 3);
  clock.Seconds(3);
  screen->NextClicked();
  EXPECT_EQ(controller->CallbacksReceived(), 1);

  // Starting from level 0, six completions stop at 2, the last index of the three-entry table.
  controller->CompleteLevels_Clicked(6);
  EXPECT_EQ(PM::UserLevel(), 2);  // never past the last level
  clock.Frames(1);
  EXPECT_TRUE(controller->Status->GetText().find("Level 2") != std::string::npos);
}

}  // namespace test_progress_files
