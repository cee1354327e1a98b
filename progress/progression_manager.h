#pragma once
// Points, user levels and stickers: the rules and their stored state, and the end-of-game contract every game
// calls, GameCompleted, which opens the progress screen and hands control back through a callback.
//
// Stored state (preference store of the current runtime, read and written at every access):
//   "UserLevel"                      index of the level being filled = number of level stickers earned
//   "UserLevelPoints"                points collected in that level
//   "NewStickersNotification"        1 when a level sticker was earned and the album has not been opened since
//   "RewardedUserLevel"              number of rewarded stickers earned
//   "StickerOfTheDayLastDate"        "yyyyMMdd" day of the last rewarded sticker, "20000101" by default
//   "StickerOfTheDaySparklePlayed"   1 when the menu button sparkled for today's sticker
//   "StickerOfTheDayModalPlayed"     1 when the menu opened the sticker-of-the-day dialog by itself
//   "ProgressConfiguration"          the last valid level table received from the remote configuration
//
// The level table ({"Levels":[{"P":4},{"P":6}, ...]}) comes from the remote key "progress_configuration",
// whose default is the stored table or else the localized text resource "progressConfiguration". A table is
// accepted only when it parses, has at least one level and every level needs at least 1 point; anything else
// is logged and neither stored nor applied, so a bad table from the server can never stall a game or lose
// progress.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/device.h"

struct StickerEntry;
class Sticker;

struct ProgressionLevel {
  int32_t P = 0;  // points needed to complete the level
};

struct ProgressionConfig {
  std::vector<ProgressionLevel> Levels;

  // {"Levels":[{"P":4},{"P":6}]}
  std::string Serialize() const;
  // A valid table, or nothing with the reason in `error`: not JSON, no "Levels" array, an empty one, a level
  // that is not an object with an integer "P", or a "P" below 1.
  static std::optional<ProgressionConfig> Parse(std::string_view text, std::string* error = nullptr);
};

class ProgressionManager {
 public:
  ProgressionManager() = delete;

  static constexpr const char* kProgressResource = "progressConfiguration";
  static constexpr const char* kLandscapeTemplate = "prefab/UserProgress";
  static constexpr const char* kPortraitTemplate = "prefab/UserProgressPortrait";
  static constexpr const char* kDefaultStickerDate = "20000101";

  // ---- the end-of-game contract ----
  // Opens the progress screen at (0, 0, zPosition), which adds `points`, fills the bar, opens the gift when the
  // level is complete and calls `callback` (may be empty) exactly once when it closes. Hides the banner.
  static void GameCompleted(std::function<void()> callback, int points, float zPosition);
  // Adds points to the current level; a full level (points >= its need) is completed: the points go back to 0
  // (what lies beyond the need is dropped), the level rises by exactly one and the new-sticker mark is set.
  static void AddPoints(int points);

  // ---- stored state ----
  static int UserLevel();
  static void SetUserLevel(int value);
  static int UserLevelPoints();
  static void SetUserLevelPoints(int value);
  static bool NewStickersNotification();
  static void SetNewStickersNotification(bool value);
  static int RewardedUserLevel();
  static void SetRewardedUserLevel(int value);
  // A stored text that is not a real "yyyyMMdd" date is replaced by "20000101", stored back and returned.
  static rt::Date StickerOfTheDayLastDate();
  static void SetStickerOfTheDayLastDate(const rt::Date& date);
  static bool StickerOfTheDaySparklePlayed();
  static void SetStickerOfTheDaySparklePlayed(bool value);
  static bool StickerOfTheDayModalPlayed();
  static void SetStickerOfTheDayModalPlayed(bool value);

  // ---- levels ----
  // The level table in use, parsed on first use from the remote configuration.
  static const ProgressionConfig& Configuration();
  // The need of the current level (of the last level while the final state holds).
  static int PointsToComplete();
  // The level from which no more points are added: the last level of the table, and never past the last
  // level sticker (a table longer than the sticker list cannot ask for a sticker that does not exist).
  static int FinalLevel();
  static bool IsFinalLevelReached() { return UserLevel() >= FinalLevel(); }
  // Stores and applies the table the remote configuration has activated, when it is valid (see above).
  static void UpdateLocalConfiguration();
  // The registered default of "progress_configuration": the stored table, else the localized resource.
  static std::string DefaultProgressionConfiguration();

  // ---- stickers ----
  // The sticker completing the current level gives; null in the final state.
  static const StickerEntry* GetStickerForLevel();
  // Stickers[StickerOrder[level]]; null for a level outside the sticker order.
  static const StickerEntry* GetStickerForLevel(int level);
  // The next rewarded sticker; null once all of them are earned.
  static const StickerEntry* GetRewardedStickerForLevel();
  static bool IsStickerUnlocked(std::string_view imagePath);
  static bool IsStickerUnlocked(const StickerEntry& sticker);
  static bool IsStickerUnlocked(const Sticker& sticker);
  // A path outside the rewarded list counts as earned.
  static bool IsRewardedStickerUnlocked(std::string_view imagePath);
  static bool IsRewardedStickerUnlocked(const StickerEntry& sticker);
  static bool IsRewardedStickerUnlocked(const Sticker& sticker);
  // The remote switch, or any rewarded sticker earned already (then they stay enabled for good).
  static bool IsRewardedStickerEnabled();
  // Whether a rewarded sticker can be earned now: enabled, the mode allows it today, and some are left.
  static bool IsStickerOfTheDayAvailable();
  // Records one earned rewarded sticker (today), clears the sparkle and dialog flags of the sticker of the day.
  static void UnlockRewardedSticker();

  // Forgets the parsed level table, as in a fresh process (tests, and a new runtime).
  static void ResetConfiguration();

  // Rewarded-sticker modes of "rewarded_stickers_mode".
  enum eRewardedStickerMode { StickerOfDeDay = 1, Unrestricted = 2 };

 private:
  static std::optional<ProgressionConfig>& Cached();
};
