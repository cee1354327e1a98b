// The memory game played end to end on the headless backend, as a child would: from the splash with an empty
// data folder through the menu and the level choice, a whole level-0 category by tapping the cards, the progress
// screen and its callback dealing the next category, the sticker gift when the user level fills, and both back
// buttons.
#include <gtest/gtest.h>

#include <set>

#include "core/game_master.h"
#include "core/scene_flow.h"
#include "core/scene_names.h"
#include "games/memory/memotest_game_manager.h"
#include "games/memory/memotest_level_controller.h"
#include "menus/menu/menu_iconos_controller.h"
#include "platform/runtime/prefs.h"
#include "platform/services/ads_stand_in.h"
#include "progress/progression_manager.h"
#include "progress/user_progress_controller.h"
#include "services/ads/no_internet_ad_dialog.h"
#include "services/ads/why_show_ads_dialog_controller.h"
#include "tests/games/memory/memory_test_support.h"

namespace test_memory_end_to_end {

using memory_test_support::MemoryTest;

struct EndToEnd : MemoryTest {
  // Frames until `done` holds, at most `seconds` of virtual time.
  bool RunUntil(const std::function<bool()>& done, double seconds) { return clock().RunUntil(done, seconds); }
  bool InScene(const std::string& name) { return rt().activeSceneName() == name && !rt().HasPendingSceneLoad(); }
  void TapButton(rt::Button* button) {
    ASSERT_TRUE(button);
    auto corners = button->GetComponent<rt::RectTransform>()->GetWorldCorners();
    clock().Tap({(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2});
  }
  // The menu's memory-game icon, which opens the level choice.
  rt::Button* MemoryGameButton() {
    auto* menu = rt().FindObjectOfType<MenuIconosController>();
    return menu && menu->Memotest ? menu->Memotest->Button.get() : nullptr;
  }
  size_t Heard(const std::string& clip) {
    size_t n = 0;
    for (const auto& r : rt().audio().history())
      if (r.clip == clip) ++n;
    return n;
  }
  UserProgressController* ProgressScreen() { return rt().FindObjectOfType<UserProgressController>(); }
  // The interstitial a screen asked for (the menu has started the ad network), or the app's own notice when the
  // ad network has none to show: closed once its countdown has run. The network answers
  // on its own thread, so this waits in real time.
  void CloseInterstitial() {
    using svc::ads::HouseFullScreenView;
    ASSERT_TRUE(launch->RunUntil(
        [&] { return rt().FindObjectOfType<HouseFullScreenView>() || rt().FindObjectOfType<NoInternetAdDialog>(); },
        10));
    if (auto* ad = rt().FindObjectOfType<HouseFullScreenView>()) {
      ASSERT_TRUE(RunUntil([&] { return ad->closable(); }, 10));
      TapButton(ad->CloseButton.get());
      ASSERT_TRUE(RunUntil([&] { return !rt().FindObjectOfType<HouseFullScreenView>(); }, 2));
    } else {
      rt::Ref<NoInternetAdDialog> notice = rt().FindObjectOfType<NoInternetAdDialog>();
      ASSERT_TRUE(RunUntil([&] { return notice->CloseImage && notice->CloseImage->activeInHierarchy(); }, 15));
      TapButton(notice->CloseButton.get());
      ASSERT_TRUE(RunUntil([&] { return !notice; }, 2));
    }
    clock().Frames(2);
  }
};

TEST_F(EndToEnd, SplashMenuLevelChoiceAWholeCategoryTheProgressScreenAndBackToTheMenu) {
  ASSERT_TRUE(rt().LoadSceneNow(SceneNames::Splash, false));
  const std::string menu = SceneFlow::MainMenuSceneName();
  ASSERT_TRUE(RunUntil([&] { return InScene(menu); }, 10)) << rt().activeSceneName();
  clock().Seconds(1);

  // A fresh install: the menu first shows the dialog about ads; Continue closes it.
  auto* whyAds = rt().FindObjectOfType<WhyShowAdsDialogController>();
  ASSERT_TRUE(whyAds);
  TapButton(whyAds->ContinueButton.get());
  ASSERT_TRUE(RunUntil([&] { return !rt().FindObjectOfType<WhyShowAdsDialogController>(); }, 3));
  clock().Frames(2);

  // The menu's memory icon: the level choice, straight away.
  TapButton(MemoryGameButton());
  ASSERT_TRUE(RunUntil([&] { return InScene(MemotestGameManager::kLevelSceneName); }, 3));
  clock().Frames(2);
  auto* level = rt().FindObjectOfType<MemotestLevelController>();
  ASSERT_TRUE(level);

  // The first level: 3 pairs a board, behind the curtain, with the demonstration.
  size_t ticks = Heard("sounds/fx/tick");
  TapButton(level->Level1Button.get());
  EXPECT_EQ(Heard("sounds/fx/tick"), ++ticks);
  ASSERT_TRUE(RunUntil([&] { return InScene(MemotestGameManager::kSceneName); }, 3));
  clock().Frames(1);
  MemotestGameManager* game = MemotestGameManager::instance.get();
  ASSERT_TRUE(game);
  EXPECT_EQ(MemotestGameManager::GameLevel, 0);
  const MemotestCategory first = game->Configuration->Levels[0].Categories[0];
  clock().Seconds(3.5);  // the demonstration's two cards have turned back

  std::vector<std::string> dealt;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    Memotest* board = game->Game.get();
    ASSERT_TRUE(board);
    ASSERT_EQ(board->Cards.size(), 6u);
    for (auto& c : board->Cards) dealt.push_back(c->Front->sprite->path);
    ClearBoard(*board);
    EXPECT_FALSE(ProgressScreen());
    ASSERT_TRUE(RunUntil([&] { return game->Game.get() != board || ProgressScreen(); }, 3));
    if (round < 2) clock().Seconds(1.1);
  }
  std::vector<std::string> expected;
  for (const auto& r : first.Rounds)
    for (const auto& p : r.Cards) expected.insert(expected.end(), {p, p});
  std::sort(dealt.begin(), dealt.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(dealt, expected);

  // The progress screen: 2 points for the category, stored; the bar is not full (3 are needed).
  UserProgressController* progress = ProgressScreen();
  ASSERT_TRUE(progress);
  clock().Seconds(2);
  EXPECT_EQ(launch->prefs().GetInt("UserLevelPoints", -1), 2);
  EXPECT_EQ(ProgressionManager::UserLevel(), 0);
  EXPECT_EQ(GameMaster::ScreenCount(), 3);
  ASSERT_TRUE(progress->NextButton);
  TapButton(progress->NextButton.get());
  EXPECT_EQ(Heard("sounds/fx/tick"), ++ticks);
  ASSERT_TRUE(RunUntil([&] { return !ProgressScreen(); }, 2));
  clock().Frames(2);

  // Its callback dealt the next category and reported a new screen.
  EXPECT_EQ(game->CategoryIndex, 1);
  EXPECT_EQ(game->GameIndex, 0);
  ASSERT_TRUE(game->Game);
  std::set<std::string> next;
  for (auto& c : game->Game->Cards) next.insert(c->Front->sprite->path);
  const auto& nextRound = game->Configuration->Levels[0].Categories[1].Rounds[0].Cards;
  EXPECT_EQ(next, std::set<std::string>(nextRound.begin(), nextRound.end()));
  EXPECT_EQ(GameMaster::ScreenCount(), 4);
  EXPECT_EQ(launch->prefs().GetInt("ScreenCount", -1), 4);
  // The pacing's defaults (2 free screens, an interstitial every 2nd): screen 4, the callback's, asks for one.
  EXPECT_EQ(log.Count("ScreensManager.ShowAds"), 1u);
  CloseInterstitial();

  EXPECT_EQ(analytics->Count("start:Memotest-3"), 4u);
  EXPECT_EQ(analytics->Count("end:Memotest"), 3u);
  for (int s = 1; s <= 4; ++s) EXPECT_EQ(analytics->Count("screen:" + std::to_string(s)), 1u) << s;

  // What was heard: the game's music, a touch per turned card, a sparkle and a spoken name per pair, a cheer per
  // board.
  EXPECT_EQ(Heard("sounds/music/memotest"), 1u);
  EXPECT_EQ(Heard("sounds/fx/sparkle"), 9u);
  EXPECT_EQ(Heard("sounds/fx/yeah"), 3u);
  EXPECT_EQ(Heard("sounds/fx/toca"), 2u + 18u);  // the demonstration's two, then two per pair
  for (const auto& r : first.Rounds)
    for (const auto& p : r.Cards) {
      size_t spoken = Heard(p) + Heard(GameMaster::LocatedResourcePath(rt::ResourceKind::Clip, p));
      EXPECT_GE(spoken, 1u) << p;
    }

  // The second category fills the first user level: the gift opens, the level's sticker comes out, and the
  // screen closes by itself and deals the third category. Screen 5 asks for the rating, screen 6 for an ad.
  int ratingRequests = 0;
  ScreensManager::ratingDialogOpener = [&] { ++ratingRequests; };
  const MemotestCategory second = game->Configuration->Levels[0].Categories[1];
  clock().Seconds(1.1);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    Memotest* board = game->Game.get();
    ClearBoard(*board);
    ASSERT_TRUE(RunUntil([&] { return game->Game.get() != board || ProgressScreen(); }, 3));
    if (round == 1) CloseInterstitial();  // screen 6
    if (round < 2) clock().Seconds(1.1);
  }
  EXPECT_EQ(ratingRequests, 1);
  EXPECT_EQ(log.Count("ScreensManager.ShowAds"), 2u);
  progress = ProgressScreen();
  ASSERT_TRUE(progress);
  clock().Frames(2);
  EXPECT_EQ(ProgressionManager::UserLevel(), 1);
  EXPECT_EQ(ProgressionManager::UserLevelPoints(), 0);
  EXPECT_TRUE(ProgressionManager::NewStickersNotification());
  EXPECT_TRUE(progress->sticker());  // the first level's sticker, shown by the gift
  ASSERT_TRUE(RunUntil([&] { return !ProgressScreen(); }, 20));
  clock().Frames(2);
  EXPECT_EQ(game->CategoryIndex, 2);
  EXPECT_EQ(GameMaster::ScreenCount(), 7);
  EXPECT_EQ(analytics->Count("end:Memotest"), 6u);
  clock().Seconds(1.1);

  // Back to the level choice through the curtain, then to the menu.
  TapButton(game->BackButton.get());
  EXPECT_EQ(Heard("sounds/fx/tick"), ++ticks);
  ASSERT_TRUE(RunUntil([&] { return InScene(MemotestGameManager::kLevelSceneName); }, 2));
  EXPECT_FALSE(rt().audio().IsPlaying("sounds/music/memotest"));
  clock().Seconds(1);
  level = rt().FindObjectOfType<MemotestLevelController>();
  ASSERT_TRUE(level);
  TapButton(level->BackButton.get());
  EXPECT_EQ(Heard("sounds/fx/tick"), ++ticks);
  ASSERT_TRUE(RunUntil([&] { return InScene(menu); }, 2));
  EXPECT_FALSE(MemotestGameManager::StartWithLoadingImage);
  // Nothing for the category left unfinished.
  EXPECT_EQ(ProgressionManager::UserLevel(), 1);
  EXPECT_EQ(ProgressionManager::UserLevelPoints(), 0);
}

}  // namespace test_memory_end_to_end
