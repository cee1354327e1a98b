// Points and levels, the level table and its validation, the sticker catalogue and the rewarded-sticker rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "progress/progression_manager.h"
#include "progress/sticker_collection.h"
#include "tests/progress/progress_test_support.h"

namespace test_progression_rules {

using progress_test_support::LevelTable;
using progress_test_support::ProgressTest;
using PM = ProgressionManager;

// ---- points and levels ----

struct PointsCase {
  // Becomes part of the test's name through the generator below, so it must be unique and hold
  // only letters, digits or underscores.
  const char* name;
  // The need of level 0, the points stored before the call and the points passed to AddPoints.
  int need, collected, points;
  // Levels count from 0, so a levelAfter of 1 means that the first level was completed. The points
  // are then 0, because a surplus is not carried over.
  int levelAfter, pointsAfter;
  // Expected of both signs of a completion: the new-sticker mark and the logged level event.
  bool completed;
};

// Joins the progress fixture with a parameter, so each row runs as a test of its own on a newly
// built fixture.
class AddPointsTest : public ProgressTest, public ::testing::WithParamInterface<PointsCase> {};

TEST_P(AddPointsTest, FillsTheLevelAndCompletesItOnlyAtItsNeed) {
  const PointsCase& c = GetParam();
  // The 9s make a carried surplus visible: 3 + 2 against a need of 4 would leave 1 point in level
  // 1, and 0 + 50 would run on through the later levels, where level 1 with 0 points is expected.
  Levels({c.need, 9, 9});
  PM::SetUserLevelPoints(c.collected);
  PM::AddPoints(c.points);
  EXPECT_EQ(PM::UserLevel(), c.levelAfter);
  EXPECT_EQ(PM::UserLevelPoints(), c.pointsAfter);
  EXPECT_EQ(PM::NewStickersNotification(), c.completed);
  EXPECT_EQ(log.Contains("LogUserLevel1"), c.completed);
}

// The rows sit on both sides of the need of 4: 3 + 1 meets it exactly and completes, 1 + 2 stops
// at 3 and does not. Adding -3 to 2 must leave 2, not -1 or 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddPointsTest,
    ::testing::Values(PointsCase{"BeyondTheNeedIsDropped", 4, 3, 2, 1, 0, true},
                      PointsCase{"ExactlyTheNeed", 4, 3, 1, 1, 0, true},
                      PointsCase{"ShortOfTheNeed", 4, 1, 2, 0, 3, false},
                      PointsCase{"FarBeyondGainsOneLevelOnly", 4, 0, 50, 1, 0, true},
                      PointsCase{"NegativePointsChangeNothing", 4, 2, -3, 0, 2, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgressTest, PointsToCompleteFollowsTheLevelAndANewTableAtOnce) {
  Levels({3, 5, 8});
  EXPECT_EQ(PM::PointsToComplete(), 3);
  PM::SetUserLevel(2);
  EXPECT_EQ(PM::PointsToComplete(), 8);
  // The level stays 2 while the table changes, so a need of 20 shows that it is read from the
  // current table and not remembered from when the level was set.
  Levels({3, 5, 20});
  EXPECT_EQ(PM::PointsToComplete(), 20);
  // A table shorter than the level reached: the last level's need, never outside the table.
  Levels({3});
  EXPECT_EQ(PM::PointsToComplete(), 3);
}

// The final level is the smaller of the last table index and 50, the number of stickers: 3 levels
// give 2, 51 and 60 both give 50, and a single level gives 0.
TEST_F(ProgressTest, FinalLevelIsTheLastLevelAndNeverPastTheLastSticker) {
  struct Case {
    int levels;
    int finalLevel;
  };
  for (Case c : {Case{3, 2}, Case{51, 50}, Case{60, 50}, Case{1, 0}}) {
    std::string table = R"({"Levels":[)";
    // The comma goes before each entry but the first, which keeps the text valid JSON for any
    // count.
    for (int i = 0; i < c.levels; ++i) table += (i ? "," : "") + std::string(R"({"P":2})");
    remote->progressConfiguration = table + "]}";
    // Makes the next query take up the table just given to the remote service instead of the one
    // from the previous pass.
    PM::ResetConfiguration();
    EXPECT_EQ(PM::FinalLevel(), c.finalLevel) << c.levels << " levels";
  }
  // The last case left a one-level table with final level 0, so level 50 lies far beyond it: the
  // final level must count as reached from there on, not only when the two are equal.
  PM::SetUserLevel(50);
  EXPECT_TRUE(PM::IsFinalLevelReached());
  // Without an argument the current level is used, and 50 is one past the last sticker index, 49.
  EXPECT_EQ(PM::GetStickerForLevel(), nullptr);
}

// ---- the level table ----

TEST_F(ProgressTest, LevelTableParsesAndSerializesTheSameForm) {
  auto config = ProgressionConfig::Parse(R"({"Levels":[{"P":4},{"P":6}]})");
  ASSERT_TRUE(config);
  ASSERT_EQ(config->Levels.size(), 2u);
  EXPECT_EQ(config->Levels[1].P, 6);
  // Compared as text and not as values, so even an added space or a different key name would fail.
  EXPECT_EQ(config->Serialize(), R"({"Levels":[{"P":4},{"P":6}]})");
}

// Fifty stickers are earned by completing levels 0 to 49. The player then stands at level 50,
// which needs an entry of its own, hence the plus one.
TEST_F(ProgressTest, PackagedTableHasALevelForEveryStickerPlusOne) {
  auto text = rt.resources().LoadText(PM::kProgressResource);
  ASSERT_TRUE(text);
  auto config = ProgressionConfig::Parse(*text);
  ASSERT_TRUE(config);
  EXPECT_GE(config->Levels.size(), StickerCollection::Stickers().size() + 1);
}

// A table to be refused, for its syntax, for a missing or empty level list, or for a need that is
// zero, negative, a text or a fraction.
struct BadTable {
  const char* name;
  const char* text;
};

class BadTableTest : public ProgressTest, public ::testing::WithParamInterface<BadTable> {};

TEST_P(BadTableTest, ReceivedBadTableIsLoggedAndNeitherStoredNorApplied) {
  // A good table is applied first, so that there is a stored text and a live table to lose.
  // Without them, a bad table that wiped both would go unnoticed.
  remote->progressConfiguration = R"({"Levels":[{"P":5},{"P":7}]})";
  PM::UpdateLocalConfiguration();
  ASSERT_EQ(PM::PointsToComplete(), 5);
  std::string stored = rt.prefs().GetString("ProgressConfiguration");
  // Applying the good table logged its own last-level line, which would break the check below that
  // the bad one logs none.
  log.Clear();

  remote->progressConfiguration = GetParam().text;
  PM::UpdateLocalConfiguration();
  EXPECT_TRUE(log.Contains("not valid")) << GetParam().name;
  EXPECT_FALSE(log.Contains("Progression last level: "));
  EXPECT_EQ(rt.prefs().GetString("ProgressConfiguration"), stored);
  EXPECT_EQ(PM::Configuration().Levels.size(), 2u);
  // The size alone cannot tell the tables apart in the ZeroPoints case, which also has two levels.
  // The first need does: 5 if the old table was kept, 4 if the bad one got through.
  EXPECT_EQ(PM::PointsToComplete(), 5);
}

// ZeroPoints puts a good entry before the bad one, so a validation that looked at the first level
// only would let it pass.
INSTANTIATE_TEST_SUITE_P(Cases, BadTableTest,
                         ::testing::Values(BadTable{"Malformed", R"({"Levels":[{"P":4},)"},
                                           BadTable{"Empty", ""},
                                           BadTable{"EmptyLevels", R"({"Levels":[]})"},
                                           BadTable{"NoLevels", R"({"Stages":[{"P":4}]})"},
                                           BadTable{"ZeroPoints", R"({"Levels":[{"P":4},{"P":0}]})"},
                                           BadTable{"NegativePoints", R"({"Levels":[{"P":-2}]})"},
                                           BadTable{"TextPoints", R"({"Levels":[{"P":"4"}]})"},
                                           BadTable{"FractionPoints", R"({"Levels":[{"P":2.5}]})"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgressTest, ReceivedGoodTableIsStoredAppliedAndLogged) {
  remote->progressConfiguration = R"({"Levels":[{"P":2},{"P":9}]})";
  PM::UpdateLocalConfiguration();
  EXPECT_EQ(rt.prefs().GetString("ProgressConfiguration"), R"({"Levels":[{"P":2},{"P":9}]})");
  EXPECT_EQ(PM::DefaultProgressionConfiguration(), R"({"Levels":[{"P":2},{"P":9}]})");
  // The number logged is the need of the last level, 9, and not its index, which is 1 here.
  EXPECT_TRUE(log.Contains("Progression last level: 9"));
  EXPECT_EQ(PM::PointsToComplete(), 2);
}

TEST_F(ProgressTest, RemoteUpdateReachesTheRulesThroughTheRemoteServicesSeam) {
  // The hook has to be set before it is called, so an absent one ends the test here instead of
  // failing inside the call.
  ASSERT_TRUE(RemoteServicesManager::updateLocalProgressConfiguration);
  remote->progressConfiguration = R"({"Levels":[{"P":6}]})";
  RemoteServicesManager::updateLocalProgressConfiguration();
  EXPECT_EQ(PM::PointsToComplete(), 6);
}

TEST_F(ProgressTest, UnusableRemoteTableAtFirstUseFallsBackToTheStoredThenThePackagedOne) {
  auto packaged = ProgressionConfig::Parse(*rt.resources().LoadText(PM::kProgressResource));
  ASSERT_TRUE(packaged);
  struct Case {
    const char* stored;  // "" for none
    size_t levels;
  };
  // In order: a usable stored table wins over the packaged one, no stored table leads to the
  // packaged one, and a stored table that is itself unusable is passed over just like the remote
  // one.
  for (Case c : {Case{R"({"Levels":[{"P":7},{"P":8}]})", 2}, Case{"", packaged->Levels.size()},
                 Case{R"({"Levels":[]})", packaged->Levels.size()}}) {
    // Having none means that the key is absent, so it is deleted, which also removes the table
    // stored by the previous pass.
    if (*c.stored) rt.prefs().SetString("ProgressConfiguration", c.stored);
    else rt.prefs().DeleteKey("ProgressConfiguration");
    remote->progressConfiguration = R"({"Levels":[{"P":0}]})";
    PM::ResetConfiguration();
    EXPECT_EQ(PM::Configuration().Levels.size(), c.levels) << c.stored;
    EXPECT_TRUE(log.Contains("not valid"));
  }
}

TEST_F(ProgressTest, DefaultTableIsTheStoredOneElseThePackagedResource) {
  EXPECT_EQ(PM::DefaultProgressionConfiguration(), *rt.resources().LoadText(PM::kProgressResource));
  // The text is looked up at each call, so a table stored between two calls shows without a reset.
  rt.prefs().SetString("ProgressConfiguration", R"({"Levels":[{"P":1}]})");
  EXPECT_EQ(PM::DefaultProgressionConfiguration(), R"({"Levels":[{"P":1}]})");
}

// ---- the catalogue ----

TEST_F(ProgressTest, StickerOrderIsAPermutationGivingTheCatalogueStickers) {
  const auto& order = StickerCollection::StickerOrder();
  ASSERT_EQ(order.size(), 50u);
  ASSERT_EQ(StickerCollection::Stickers().size(), 50u);
  std::set<int> seen(order.begin(), order.end());
  // Fifty distinct values with a minimum of 0 and a maximum of 49 can only be each index once, so
  // no sticker is given twice or left out.
  EXPECT_EQ(seen.size(), 50u);
  EXPECT_EQ(*seen.begin(), 0);
  EXPECT_EQ(*seen.rbegin(), 49);
  EXPECT_EQ(PM::GetStickerForLevel(0)->ImagePath, "images/abeja");
  EXPECT_EQ(PM::GetStickerForLevel(1)->ImagePath, "images/pajaro");
  EXPECT_EQ(PM::GetStickerForLevel(49)->ImagePath, "images/unicornio");
  // Both neighbours of the valid range 0 to 49 give null, so callers must check the result before
  // they use it.
  EXPECT_EQ(PM::GetStickerForLevel(50), nullptr);
  EXPECT_EQ(PM::GetStickerForLevel(-1), nullptr);
  const auto& rewarded = StickerCollection::RewardedStickers();
  ASSERT_EQ(rewarded.size(), 14u);
  EXPECT_EQ(rewarded.front().ImagePath, "rewarded/navidad/arbol");
  EXPECT_EQ(rewarded.back().ImagePath, "rewarded/navidad/media");
  EXPECT_TRUE(std::all_of(rewarded.begin(), rewarded.end(), [](auto& s) { return s.UseRewardedHolder; }));
}

TEST_F(ProgressTest, EveryCataloguePictureHolderAndNameExistsInTheContent) {
  auto& res = rt.resources();
  for (const auto& s : StickerCollection::Stickers()) {
    EXPECT_TRUE(res.Exists(rt::ResourceKind::Sprite, "stickersAlbum/" + s.ImagePath)) << s.ImagePath;
    // A holder has no path of its own in the catalogue: it is the picture's path plus "_holder",
    // so renaming one picture means renaming both.
    EXPECT_TRUE(res.Exists(rt::ResourceKind::Sprite, "stickersAlbum/" + s.ImagePath + "_holder")) << s.ImagePath;
    EXPECT_TRUE(res.Exists(rt::ResourceKind::Clip, s.AudioPath)) << s.AudioPath;
  }
  // Rewarded stickers have UseRewardedHolder set, so no "_holder" picture is looked for here.
  for (const auto& s : StickerCollection::RewardedStickers()) {
    EXPECT_TRUE(res.Exists(rt::ResourceKind::Sprite, "stickersAlbum/" + s.ImagePath)) << s.ImagePath;
    EXPECT_TRUE(res.Exists(rt::ResourceKind::Clip, s.AudioPath)) << s.AudioPath;
  }
}

TEST_F(ProgressTest, LevelStickersAreEarnedInTheFixedOrder) {
  EXPECT_FALSE(PM::IsStickerUnlocked("images/abeja"));
  // Level n means that the stickers at positions 0 to n - 1 are earned: level 1 gives abeja alone,
  // level 2 adds pajaro.
  PM::SetUserLevel(1);
  EXPECT_TRUE(PM::IsStickerUnlocked("images/abeja"));
  EXPECT_FALSE(PM::IsStickerUnlocked("images/pajaro"));
  PM::SetUserLevel(2);
  EXPECT_TRUE(PM::IsStickerUnlocked("images/pajaro"));
  // An unknown picture counts as locked here, the reverse of the rule for rewarded stickers in the
  // next test.
  EXPECT_FALSE(PM::IsStickerUnlocked("images/not-a-sticker"));
  PM::SetUserLevel(50);
  for (const auto& s : StickerCollection::Stickers()) EXPECT_TRUE(PM::IsStickerUnlocked(s)) << s.ImagePath;
}

TEST_F(ProgressTest, RewardedStickersAreEarnedByPositionAndUnknownOnesCountAsEarned) {
  EXPECT_FALSE(PM::IsRewardedStickerUnlocked("rewarded/navidad/arbol"));
  // A count of 2 unlocks positions 0 and 1, arbol and galleta. The next one to win is position 2,
  // reno2, which is also what GetRewardedStickerForLevel returns.
  PM::SetRewardedUserLevel(2);
  EXPECT_TRUE(PM::IsRewardedStickerUnlocked("rewarded/navidad/galleta"));
  EXPECT_FALSE(PM::IsRewardedStickerUnlocked("rewarded/navidad/reno2"));
  EXPECT_TRUE(PM::IsRewardedStickerUnlocked("rewarded/navidad/not-in-the-list"));
  EXPECT_EQ(PM::GetRewardedStickerForLevel()->ImagePath, "rewarded/navidad/reno2");
  PM::SetRewardedUserLevel(14);
  EXPECT_EQ(PM::GetRewardedStickerForLevel(), nullptr);
}

// ---- the sticker of the day ----

TEST_F(ProgressTest, ModeOneGivesOneStickerPerCalendarDay) {
  remote->rewardedStickersMode = PM::StickerOfDeDay;
  // The fixture's day is 2024-03-10 and no date is stored yet, so the first sticker is on offer.
  EXPECT_TRUE(PM::IsStickerOfTheDayAvailable());
  PM::UnlockRewardedSticker();
  EXPECT_EQ(PM::RewardedUserLevel(), 1);
  EXPECT_EQ(rt.prefs().GetString("StickerOfTheDayLastDate"), "20240310");
  EXPECT_TRUE(log.Contains("LogRewardedLevel 1"));
  // Still the same day: the date just stored equals today's and blocks a second sticker until the
  // date changes.
  EXPECT_FALSE(PM::IsStickerOfTheDayAvailable());
  Today(2024, 3, 11);
  EXPECT_TRUE(PM::IsStickerOfTheDayAvailable());
}

TEST_F(ProgressTest, ModeTwoGivesStickersUntilTheListIsExhausted) {
  remote->rewardedStickersMode = PM::Unrestricted;
  // All fourteen are taken on one day, which mode 1 would stop after the first.
  for (int i = 0; i < 14; ++i) {
    ASSERT_TRUE(PM::IsStickerOfTheDayAvailable()) << i;
    PM::UnlockRewardedSticker();
  }
  EXPECT_FALSE(PM::IsStickerOfTheDayAvailable());
  // A new day does not help, since the count of 14 is already past the last position, 13.
  Today(2024, 3, 11);
  EXPECT_FALSE(PM::IsStickerOfTheDayAvailable());
}

TEST_F(ProgressTest, OtherModesGiveNoSticker) {
  // Values outside the two known modes turn the offer off rather than fall back to one of them.
  for (int64_t mode : {0, 3, -1}) {
    remote->rewardedStickersMode = mode;
    EXPECT_FALSE(PM::IsStickerOfTheDayAvailable()) << mode;
  }
}

TEST_F(ProgressTest, RemoteSwitchOffDisablesRewardsUntilOneStickerWasEarned) {
  remote->rewardedStickersEnabled = false;
  EXPECT_FALSE(PM::IsRewardedStickerEnabled());
  EXPECT_FALSE(PM::IsStickerOfTheDayAvailable());
  // Unlocking does not ask for the switch. It raises the count to 1 although rewards are off, and
  // that count is what enables them again.
  PM::UnlockRewardedSticker();
  // The day has to change, because the sticker just recorded has used up 2024-03-10 and would hide
  // the effect of the switch.
  Today(2024, 3, 11);
  EXPECT_TRUE(PM::IsRewardedStickerEnabled());
  EXPECT_TRUE(PM::IsStickerOfTheDayAvailable());
}

TEST_F(ProgressTest, UnlockingClearsTheSparkleAndDialogFlags) {
  // Both flags are raised first, as otherwise the checks below would hold without the unlock doing
  // anything.
  PM::SetStickerOfTheDaySparklePlayed(true);
  PM::SetStickerOfTheDayModalPlayed(true);
  PM::UnlockRewardedSticker();
  EXPECT_FALSE(PM::StickerOfTheDaySparklePlayed());
  EXPECT_FALSE(PM::StickerOfTheDayModalPlayed());
}

TEST_F(ProgressTest, StoredDateThatIsNotARealDateResetsTo20000101) {
  // Some have the right shape but name no real day, such as month 13 or February 30; others have
  // separators, letters or only seven digits. The reader must check the calendar and not just the
  // length.
  for (const char* bad : {"20241310", "20240230", "2024-03-10", "garbage", "", "2024031"}) {
    rt.prefs().SetString("StickerOfTheDayLastDate", bad);
    EXPECT_EQ(PM::StickerOfTheDayLastDate(), (rt::Date{2000, 1, 1})) << bad;
    // Reading also repairs: the default is written back, so the bad text is gone from the
    // preferences after one call.
    EXPECT_EQ(rt.prefs().GetString("StickerOfTheDayLastDate"), "20000101") << bad;
  }
  EXPECT_TRUE(log.Contains("20241310"));
  // And the sticker of the day is available again in mode 1.
  rt.prefs().SetString("StickerOfTheDayLastDate", "20241310");
  EXPECT_TRUE(PM::IsStickerOfTheDayAvailable());
}

TEST_F(ProgressTest, StoredStateKeepsTheStoredForms) {
  PM::SetNewStickersNotification(true);
  PM::SetStickerOfTheDayLastDate(rt::Date{2023, 12, 24});
  // Looks at the raw values, since a changed form would survive a set and a get and yet make
  // values saved earlier unreadable.
  EXPECT_EQ(rt.prefs().GetInt("NewStickersNotification"), 1);
  EXPECT_EQ(rt.prefs().GetString("StickerOfTheDayLastDate"), "20231224");
  EXPECT_EQ(PM::StickerOfTheDayLastDate(), (rt::Date{2023, 12, 24}));
}

}  // namespace test_progression_rules
