// The two memory scenes as shipped: the level choice, the game's flow through rounds, categories and levels,
// the progress screen once per category, the demonstration once per level choice, and both back buttons.
#include <gtest/gtest.h>

#include "core/courtain.h"
#include "core/scene_flow.h"
#include "games/memory/memotest_game_manager.h"
#include "games/memory/memotest_level_controller.h"
#include "platform/runtime/prefs.h"
#include "progress/progression_manager.h"
#include "progress/user_progress_controller.h"
#include "tests/games/memory/memory_test_support.h"

namespace test_memotest_scenes {

using memory_test_support::MemoryTest;

struct ScenesTest : MemoryTest {
  int ratingRequests = 0;

  ScenesTest() {
    MakeSoundManager();
    ScreensManager::ratingDialogOpener = [this] { ++ratingRequests; };
  }

  // An ASSERT inside a helper ends only the helper, not the test that called it, so callers check
  // the objects they need after loading. The extra frame lets the new scene run once before it is
  // examined.
  void Load(const std::string& scene) {
    ASSERT_TRUE(rt().LoadSceneNow(scene, false)) << scene;
    clock().Frames(1);
  }
  MemotestGameManager* Manager() { return MemotestGameManager::instance.get(); }
  // Looks the board up anew on each call, because a new round brings a new one. It dereferences
  // without a check, so the game scene must be loaded.
  Memotest& Board() { return *Manager()->Game.get(); }
  // Null while no progress screen is open, which the tests use as the sign of its absence.
  UserProgressController* ProgressScreen() { return rt().FindObjectOfType<UserProgressController>(); }

  // Taps the midpoint of two opposite corners, so corners at (100, 50) and (300, 150) give (200,
  // 100). Going through the pointer instead of calling the handler means that a button which no
  // longer takes input is tested as a player would meet it.
  void TapButton(rt::Button* button) {
    ASSERT_TRUE(button);
    auto corners = button->GetComponent<rt::RectTransform>()->GetWorldCorners();
    clock().Tap({(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2});
  }
  // The game scene opened directly at a level, as after a level choice without the curtain.
  void StartGame(int level) {
    // The level has to be set before loading, since the scene deals its first board from it while
    // starting.
    MemotestGameManager::GameLevel = level;
    Load(MemotestGameManager::kSceneName);
    ASSERT_TRUE(Manager());
    clock().Seconds(1.1);  // the first board has grown in
  }
  // Clears the live board and waits for its end (1 s pause, 0.75 s slide).
  void ClearAndFinish() {
    ClearBoard(Board());
    // The pause and slide take 1.75 s together, which leaves 0.25 s for the next board or the
    // progress screen to appear.
    clock().Seconds(2.0);
  }
  int Points() { return ProgressionManager::UserLevelPoints(); }
};

TEST_F(ScenesTest, EachLevelButtonStartsTheGameAtItsLevelBehindTheCurtainWithTheDemonstration) {
  // Buttons count from 1 and levels from 0. The number in levelName is that of the pictures, and
  // there are two cards for each, so "Memotest-6" goes with 12 cards.
  struct Case {
    int button;
    int level;
    size_t cards;
    const char* levelName;
  };
  for (const Case& c : {Case{1, 0, 6, "Memotest-3"}, Case{2, 1, 12, "Memotest-6"}, Case{3, 2, 24, "Memotest-12"}}) {
    SCOPED_TRACE(c.button);
    // The level and the flags are static and outlive a scene, so each case has to start from a
    // reset state.
    memory_test_support::ResetMemoryState();
    Load(MemotestGameManager::kLevelSceneName);
    auto* level = rt().FindObjectOfType<MemotestLevelController>();
    ASSERT_TRUE(level);
    EXPECT_TRUE(SoundManager::instance->MenuMusicSource->isPlaying());
    ::Courtain* curtain = level->Courtain.get();
    EXPECT_FLOAT_EQ(curtain->transform().position().y, level->courtainStartY);  // no curtain on the way in
    // Drops what loading played, so that the effects listed below come from the tap alone.
    ClearSounds();

    // The array counts from 0: c.button - 1 is the chosen button and c.button % 3 always another
    // one. For button 3 these are indexes 2 and 0.
    rt::Button* buttons[] = {level->Level1Button.get(), level->Level2Button.get(), level->Level3Button.get()};
    TapButton(buttons[c.button - 1]);
    EXPECT_FALSE(buttons[c.button - 1]->interactable);
    EXPECT_EQ(Effects(), (std::vector<std::string>{"sounds/fx/tick"}));
    EXPECT_EQ(MemotestGameManager::GameLevel, c.level);
    EXPECT_TRUE(MemotestGameManager::StartWithLoadingImage);
    EXPECT_TRUE(MemotestGameManager::ShowDemo);
    // A second choice while the curtain closes changes nothing.
    TapButton(buttons[c.button % 3]);
    EXPECT_EQ(MemotestGameManager::GameLevel, c.level);
    EXPECT_EQ(rt().activeSceneName(), MemotestGameManager::kLevelSceneName);

    // The curtain closes over 0.7 s, then the game loads.
    rt::Ref<::Courtain> curtainRef = curtain;
    // The closed position lies on the other side of zero at a seventh of the distance; a start of
    // 1400 would give -200.
    float closedY = level->courtainStartY / -7.0f, lastY = 0;
    double closingStarted = rt().time().unscaledTime;
    // The reference turns null when the scene change destroys the curtain, which ends the loop and
    // gives the closing time. The 2 s limit keeps a curtain that never finishes from hanging the
    // test.
    while (curtainRef && rt().time().unscaledTime - closingStarted < 2) {
      lastY = curtainRef->transform().position().y;
      clock().Frames(1);
    }
    EXPECT_NEAR(rt().time().unscaledTime - closingStarted, 0.7, 0.05);
    EXPECT_NEAR(lastY, closedY, 2.0f);  // seen one frame before the move ends, in the frame the scene changes
    EXPECT_TRUE(SoundManager::instance->MenuMusicSource->isPaused());
    clock().Frames(1);
    ASSERT_EQ(rt().activeSceneName(), MemotestGameManager::kSceneName);
    MemotestGameManager* game = Manager();
    // Both are checked before Board(), which dereferences them.
    ASSERT_TRUE(game && game->Game);
    EXPECT_EQ(Board().Cards.size(), c.cards);
    EXPECT_EQ(analytics->Count("start:" + std::string(c.levelName)), 1u);
    EXPECT_FALSE(MemotestGameManager::ShowDemo);  // taken by the first board
    // The game's curtain starts closed and opens.
    ::Courtain* gameCurtain = game->Courtain.get();
    EXPECT_LT(gameCurtain->transform().position().y, game->courtainStartY);
    // Slightly longer than the 0.7 s move, so the curtain must have reached its resting place
    // exactly.
    clock().Seconds(0.75);
    EXPECT_FLOAT_EQ(gameCurtain->transform().position().y, game->courtainStartY);
    rt().audio().ClearHistory();
  }
}

TEST_F(ScenesTest, LevelChoiceOpensItsCurtainWhenTheGameClosedItsAndItsBackGoesToTheMenu) {
  // Stands in for arriving from the game, whose back button leaves this flag set. The scene then
  // starts with the curtain down and opens it.
  MemotestGameManager::StartWithLoadingImage = true;
  Load(MemotestGameManager::kLevelSceneName);
  auto* level = rt().FindObjectOfType<MemotestLevelController>();
  ::Courtain* curtain = level->Courtain.get();
  EXPECT_LT(curtain->transform().position().y, level->courtainStartY);
  clock().Seconds(0.75);
  EXPECT_FLOAT_EQ(curtain->transform().position().y, level->courtainStartY);
  ClearSounds();

  TapButton(level->BackButton.get());
  EXPECT_EQ(Effects(), (std::vector<std::string>{"sounds/fx/tick"}));
  EXPECT_FALSE(MemotestGameManager::StartWithLoadingImage);
  EXPECT_FALSE(MainMenuCurtainFlag::StartWithLoadingImage);  // no curtain on this way back
  // One frame is enough because this way back has no curtain to wait for.
  clock().Frames(1);
  EXPECT_EQ(rt().activeSceneName(), SceneFlow::MainMenuSceneName());
}

TEST_F(ScenesTest, GameSceneStartsItsMusicReportsAScreenAndDealsTheFirstRoundOfTheShuffledOrder) {
  RandomHelper::Seed(99);
  MemotestConfiguration expected;  // what the scene builds from the same seed
  // Building the expected configuration advanced the generator, so it is seeded again. The
  // comparison holds only as long as the scene draws no random number before it builds its own
  // configuration.
  RandomHelper::Seed(99);
  StartGame(1);
  const auto& history = rt().audio().history();
  auto music = std::find_if(history.begin(), history.end(), [](auto& r) { return r.source == "MusicSource"; });
  ASSERT_NE(music, history.end());
  EXPECT_EQ(music->clip, "sounds/music/memotest");
  EXPECT_FLOAT_EQ(music->volume, MemotestGameManager::kMusicVolume);
  EXPECT_TRUE(music->loop);
  EXPECT_EQ(GameMaster::ScreenCount(), 1);
  // Compares the whole list, so the screen must be reported before the start of the level, and
  // nothing else may be reported.
  EXPECT_EQ(analytics->events, (std::vector<std::string>{"screen:1", "start:Memotest-6"}));

  const MemotestRound& first = expected.Levels[1].Categories[0].Rounds[0];
  // A set folds the two cards of each pair into one path, so 12 cards leave the 6 paths of the
  // round.
  std::set<std::string> dealt;
  for (auto& c : Board().Cards) dealt.insert(c->Front->sprite->path);
  EXPECT_EQ(dealt, std::set<std::string>(first.Cards.begin(), first.Cards.end()));
  // Not opened through the curtain: it rests open.
  EXPECT_FLOAT_EQ(Manager()->Courtain->transform().position().y, Manager()->courtainStartY);
}

TEST_F(ScenesTest, RoundsFollowInTheCategoryAndTwoPointsComeOnceAfterItsLastRound) {
  StartGame(0);
  // Refers into the manager's own configuration, so it is valid only while this scene and its
  // configuration live.
  const auto& category = Manager()->Configuration->Levels[0].Categories[0];
  ASSERT_EQ(category.Rounds.size(), 3u);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(Manager()->GameIndex, round);
    std::set<std::string> dealt;
    for (auto& c : Board().Cards) dealt.insert(c->Front->sprite->path);
    const auto& paths = category.Rounds[static_cast<size_t>(round)].Cards;
    EXPECT_EQ(dealt, std::set<std::string>(paths.begin(), paths.end()));
    ClearAndFinish();
    if (round < 2) {
      EXPECT_FALSE(ProgressScreen());
      EXPECT_EQ(Points(), 0);
      // The next board is already dealt and counted here: after round 0 the count is 2, after
      // round 1 it is 3. The last round deals no new board, so the count stays at 3 below.
      EXPECT_EQ(GameMaster::ScreenCount(), round + 2);
    }
  }
  UserProgressController* progress = ProgressScreen();
  ASSERT_TRUE(progress);
  EXPECT_EQ(progress->Points, MemotestGameManager::kPointsPerCategory);
  // The points are read only after the progress screen has had time to run, and again after
  // leaving it, to show that they are not given twice.
  clock().Seconds(1.5);
  EXPECT_EQ(Points(), 2);
  EXPECT_EQ(Manager()->GameIndex, 3);  // the cleared board waits under the progress screen
  EXPECT_EQ(GameMaster::ScreenCount(), 3);

  progress->NextClicked();
  clock().Frames(2);
  EXPECT_FALSE(ProgressScreen());
  EXPECT_EQ(Manager()->CategoryIndex, 1);
  EXPECT_EQ(Manager()->GameIndex, 0);
  EXPECT_EQ(GameMaster::ScreenCount(), 4);
  EXPECT_EQ(analytics->Count("end:Memotest"), 3u);
  // Three boards were finished but four started; the fourth is the first board of the next
  // category.
  EXPECT_EQ(analytics->CountPrefix("start:Memotest-3"), 4u);
  EXPECT_EQ(Points(), 2);
}

// Covers a step within a level, the step from a level's last category to the next level, and the
// step from the last level back to the first: level 2, category 2 leads to level 0, category 0
// with 6 cards.
TEST_F(ScenesTest, NextCategoryWrapsIntoTheNextLevelAndAfterTheLastLevelToTheFirst) {
  struct Case {
    int level, category;
    int nextLevel, nextCategory;
    size_t nextCards;
  };
  for (const Case& c : {Case{0, 0, 0, 1, 6}, Case{0, 2, 1, 0, 12}, Case{1, 1, 1, 2, 12}, Case{1, 2, 2, 0, 24},
                        Case{2, 2, 0, 0, 6}}) {
    SCOPED_TRACE(::testing::Message() << c.level << "/" << c.category);
    StartGame(c.level);
    MemotestGameManager* m = Manager();
    m->CategoryIndex = c.category;
    // Puts the manager in the state it has after a category's last round, where the index equals
    // the number of rounds: 3, 2 or 1 for levels 0, 1 and 2. No board has to be played for this.
    m->GameIndex = static_cast<int>(m->Configuration->Levels[static_cast<size_t>(c.level)]
                                        .Categories[static_cast<size_t>(c.category)]
                                        .Rounds.size());
    // Taken just before the call, since the count already holds the board StartGame dealt and
    // those of earlier cases.
    int screens = GameMaster::ScreenCount();
    m->PlayNextCategory();
    EXPECT_EQ(MemotestGameManager::GameLevel, c.nextLevel);
    EXPECT_EQ(m->CategoryIndex, c.nextCategory);
    EXPECT_EQ(m->GameIndex, 0);
    EXPECT_EQ(Board().Cards.size(), c.nextCards);
    EXPECT_EQ(GameMaster::ScreenCount(), screens + 1);
  }
}

TEST_F(ScenesTest, DemonstrationPlaysOnTheFirstBoardAfterALevelChoiceOnly) {
  auto chooseLevel0 = [this] {
    Load(MemotestGameManager::kLevelSceneName);
    TapButton(rt().FindObjectOfType<MemotestLevelController>()->Level1Button.get());
    // Covers the 0.7 s closing of the curtain and the scene change after it.
    clock().Seconds(0.8);
    ASSERT_EQ(rt().activeSceneName(), MemotestGameManager::kSceneName);
  };
  // Cards 0 and 2 come up by themselves 1 s and 1.5 s after the board starts.
  auto demoShown = [this] {
    Memotest& board = Board();
    bool up = false;
    // Stops at the first frame in which both cards are up. Without a demonstration it runs through
    // all 150 frames and returns false.
    for (int i = 0; i < 150 && !up; ++i) {
      clock().Frames(1);
      up = board.Cards[0]->IsFaceUp && board.Cards[2]->IsFaceUp;
    }
    return up;
  };
  chooseLevel0();
  EXPECT_TRUE(demoShown());
  // The cards must be face down again before ClearAndFinish taps them.
  clock().Seconds(1.5);  // they turn back

  ClearAndFinish();  // the next round's board
  EXPECT_EQ(Manager()->GameIndex, 1);
  EXPECT_FALSE(demoShown());

  // Back to the level choice and in again: the demonstration again.
  TapButton(Manager()->BackButton.get());
  clock().Seconds(0.8);
  ASSERT_EQ(rt().activeSceneName(), MemotestGameManager::kLevelSceneName);
  // The level choice opens its own curtain after a return from the game; the wait lets that end
  // before a button is tapped.
  clock().Seconds(0.8);
  chooseLevel0();
  EXPECT_TRUE(demoShown());
}

TEST_F(ScenesTest, BackClosesTheCurtainStopsEverySoundAndReturnsToTheLevelChoice) {
  // Makes the game scene begin with its curtain closed, as after a real level choice. StartGame
  // waits long enough for it to open before the tap.
  MemotestGameManager::StartWithLoadingImage = true;
  StartGame(1);
  MemotestGameManager* m = Manager();
  rt::Button* back = m->BackButton.get();
  ClearSounds();
  TapButton(back);
  EXPECT_FALSE(back->interactable);
  EXPECT_EQ(Effects(), (std::vector<std::string>{"sounds/fx/tick"}));
  EXPECT_TRUE(SoundManager::instance->MusicSource->isPlaying());
  // The two waits bracket the 0.7 s closing: at 0.6 s the game scene must still be there, at 0.8 s
  // it must be gone.
  clock().Seconds(0.6);
  EXPECT_EQ(rt().activeSceneName(), MemotestGameManager::kSceneName);
  clock().Seconds(0.2);
  EXPECT_FALSE(SoundManager::instance->MusicSource->isPlaying());
  EXPECT_EQ(rt().activeSceneName(), MemotestGameManager::kLevelSceneName);
  // Still set, so that the level choice begins behind the closed curtain and opens it.
  EXPECT_TRUE(MemotestGameManager::StartWithLoadingImage);
  EXPECT_FALSE(MemotestGameManager::instance);
}

TEST_F(ScenesTest, BackDuringTheEndOfTheLastBoardGivesNoPoints) {
  // Moments after the last pair of the category was judged: in the pause, as the confetti flies, and during the
  // cards' slide, when the board completes before the curtain is closed.
  for (double at : {0.2, 1.1, 1.5}) {
    SCOPED_TRACE(at);
    StartGame(0);
    MemotestGameManager* m = Manager();
    // Jumps to the last round and deals it directly, so that finishing this one board would
    // complete the category and bring the progress screen.
    m->GameIndex = 2;  // the category's last round
    m->ConfigureGame();
    clock().Seconds(1.1);
    auto pairs = Pairs(Board());
    // Tapping both cards of a pair in turn always makes a match, and the wait lets it be judged
    // before the next pair is tapped.
    for (auto& [id, cards] : pairs) {
      Tap(cards[0]);
      Tap(cards[1]);
      clock().Seconds(0.45);
    }
    // The last wait above already covers about 0.05 s after the judging, so that is taken off.
    // With 1.5 the tap comes before the slide ends at 1.75 s, while the curtain closes only at
    // about 2.2 s, so the board completes in between.
    clock().Seconds(at - 0.05);
    TapButton(m->BackButton.get());
    // Checked in each frame, as a progress screen shown briefly before the scene change would
    // otherwise go unnoticed. The limit of 120 frames ends the loop if the scene never changes.
    for (int i = 0; i < 120 && rt().activeSceneName() == MemotestGameManager::kSceneName; ++i) {
      EXPECT_FALSE(ProgressScreen());
      clock().Frames(1);
    }
    EXPECT_EQ(rt().activeSceneName(), MemotestGameManager::kLevelSceneName);
    // Time for anything delayed to fire after the scene has gone; neither a progress screen nor
    // points may come from it.
    clock().Seconds(2);
    EXPECT_FALSE(ProgressScreen());
    EXPECT_EQ(Points(), 0);
  }
}

TEST_F(ScenesTest, ABoardTemplateThatDoesNotFitItsRoundsIsReportedWhenTheSceneLoads) {
  auto text = rt().resources().LoadText("scenes/Memotest");
  ASSERT_TRUE(text);
  std::string wrong = *text;
  // Changes only the first mention, so a single level gets the wrong template.
  auto at = wrong.find("prefab/memotest/Board6");
  ASSERT_NE(at, std::string::npos);
  wrong.replace(at, std::string("prefab/memotest/Board6").size(), "prefab/memotest/Board12");
  // Stored under a name of its own, so the shipped scene stays as it is for other loads.
  rt().resources().AddMemoryText("scenes/MemotestMismatch", wrong);
  Load("MemotestMismatch");
  EXPECT_TRUE(log.Contains("Memory board \"Board12\" (level 0, "));
  EXPECT_TRUE(log.Contains("has 12 cards for a round of 3 pictures; it needs 6"));
  // Two cards for each of 3 pictures make 6. Exactly one message also shows that the boards of the
  // other levels are accepted and that the fault is not repeated for each round.
  EXPECT_EQ(log.Count("Memory board"), 1u);
}

TEST_F(ScenesTest, ShippedScenesLoadCleanly) {
  for (const char* scene : {MemotestGameManager::kLevelSceneName, MemotestGameManager::kSceneName}) {
    // Each scene is judged by its own messages. The wait after loading also catches errors that
    // come up while the scene runs, and warnings do not fail the test.
    log.Clear();
    Load(scene);
    clock().Seconds(1.5);
    for (const auto& r : log.Records()) EXPECT_NE(r.level, rt::LogLevel::Error) << scene << ": " << r.message;
  }
}

}  // namespace test_memotest_scenes
