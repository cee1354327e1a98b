// Progress changes that span several stored values reach the file in one piece, so the app killed at any moment
// (between two of its writes) never loses what the child had earned.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/progress/progress_test_support.h"

namespace {

using progress_test_support::ProgressTest;
using PM = ProgressionManager;

struct Stored {
  int level, points, rewarded;
  std::string date;
};

// Every state of the file a kill could leave, as another process reading it would find it.
void WatchFile(rt::PreferenceStore& store, std::vector<Stored>& states) {
  store.onFileReplaced = [file = store.Path(), &states] {
    rt::PreferenceStore reader;
    reader.Open(file);
    states.push_back({reader.GetInt("UserLevel"), reader.GetInt("UserLevelPoints"), reader.GetInt("RewardedUserLevel"),
                      reader.GetString("StickerOfTheDayLastDate", "20000101")});
  };
}

}  // namespace

TEST_F(ProgressTest, CompletingALevelNeverLeavesItsPointsLostOnDisk) {
  Levels({4, 4, 4});
  rt.prefs().SetInt("UserLevel", 1);
  rt.prefs().SetInt("UserLevelPoints", 3);
  std::vector<Stored> states;
  WatchFile(rt.prefs(), states);

  PM::AddPoints(2);
  rt.prefs().onFileReplaced = nullptr;

  ASSERT_FALSE(states.empty());
  for (const auto& s : states)
    EXPECT_TRUE(s.level > 1 || (s.level == 1 && s.points >= 3))
        << "a kill here leaves level " << s.level << " with " << s.points << " points";
  EXPECT_EQ(states.back().level, 2);
  EXPECT_EQ(states.back().points, 0);
}

TEST_F(ProgressTest, ARewardedStickerIsNeverStoredWithoutItsDay) {
  Today(2024, 3, 10);
  std::vector<Stored> states;
  WatchFile(rt.prefs(), states);

  PM::UnlockRewardedSticker();
  rt.prefs().onFileReplaced = nullptr;

  ASSERT_FALSE(states.empty());
  for (const auto& s : states)
    EXPECT_TRUE(s.rewarded == 0 || s.date == "20240310")
        << "a kill here leaves " << s.rewarded << " rewarded stickers with the day " << s.date
        << ", so another one is offered today";
  EXPECT_EQ(states.back().rewarded, 1);
}
