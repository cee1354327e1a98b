/*
 * Holds the rules for points, levels and stickers on top of a few stored numbers. Sticker state is
 * not saved per sticker: it is worked out from the stored level or count and the fixed order of
 * the sticker lists. The level table is parsed once and cached, then replaced when a valid remote
 * table is applied. A finished game enters through GameCompleted, which passes its points to the
 * progress screen, or straight to AddPoints if that screen cannot be shown.
 */
#include "progress/progression_manager.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

#include "core/game_master.h"
#include "core/ui/ui_helper.h"
#include "platform/runtime/log.h"
#include "platform/runtime/prefs.h"
#include "platform/runtime/runtime.h"
#include "progress/progress_services.h"
#include "services/analytics/analytics_manager.h"
#include "progress/sticker.h"
#include "progress/sticker_collection.h"
#include "progress/user_progress_controller.h"
#include "services/remote/remote_services_manager.h"

namespace progression_manager {

// These strings are the names under which players' progress is saved, so changing one makes
// existing installs read the default value instead.
constexpr const char* kUserLevel = "UserLevel";
constexpr const char* kUserLevelPoints = "UserLevelPoints";
constexpr const char* kNewStickersNotification = "NewStickersNotification";
constexpr const char* kRewardedUserLevel = "RewardedUserLevel";
constexpr const char* kStickerOfTheDayLastDate = "StickerOfTheDayLastDate";
constexpr const char* kStickerOfTheDaySparklePlayed = "StickerOfTheDaySparklePlayed";
constexpr const char* kStickerOfTheDayModalPlayed = "StickerOfTheDayModalPlayed";
constexpr const char* kProgressConfiguration = "ProgressConfiguration";

// Fetched from the current runtime on each call, so stored values follow a change of runtime. The
// cached level table does not, which is why ResetConfiguration exists.
rt::PreferenceStore& Store() { return rt::Runtime::Current().prefs(); }

// The table used when neither the remote value, the stored one nor the packaged resource is usable: the same
// levels as the packaged resource, so a broken install still hands out every sticker.
ProgressionConfig BuiltInConfiguration() {
  ProgressionConfig config;
  for (int level = 0; level <= 50; ++level) {
    // Gives 51 entries, indices 0 to 50: level 4 needs 3 points, level 7 needs 5 and level 25
    // needs 10. With this table FinalLevel can be at most 50.
    int need = level < 5 ? 3 : level < 10 ? 5 : level < 20 ? 8 : level < 30 ? 10 : level < 40 ? 12 : 15;
    config.Levels.push_back({need});
  }
  return config;
}

std::optional<ProgressionConfig> ParseLogged(const std::string& text, const char* source) {
  std::string error;
  auto config = ProgressionConfig::Parse(text, &error);
  if (!config) rt::LogWarningf("Progress configuration from {} is not valid ({}); not used", source, error);
  return config;
}

std::string PackagedConfigurationText() {
  rt::Runtime& runtime = rt::Runtime::Current();
  std::string path = GameMaster::LocatedResourcePath(rt::ResourceKind::Text, ProgressionManager::kProgressResource);
  // A missing or unreadable resource gives empty text, which Parse rejects, so the caller moves on
  // to the built-in levels.
  if (!runtime.resources().Exists(rt::ResourceKind::Text, path)) return {};
  return runtime.resources().LoadText(path).value_or("");
}

// The first usable table of: the remote value (its default is the stored table, else the packaged one), the
// stored table (the last valid one received, when the remote value is not valid), the packaged resource, the
// built-in levels.
ProgressionConfig LoadConfiguration() {
  // Loading tries each source in turn and writes nothing back; saving a received table is left to
  // UpdateLocalConfiguration.
  IRemoteServicesWrapper* remote = RemoteServicesManager::Instance();
  if (remote)
    if (auto config = ParseLogged(remote->ProgressConfiguration(), "the remote configuration")) return *config;
  std::string stored = Store().GetString(kProgressConfiguration, "");
  if (!stored.empty())
    if (auto config = ParseLogged(stored, "the stored table")) return *config;
  if (auto config = ParseLogged(PackagedConfigurationText(), "the packaged resource")) return *config;
  rt::LogError("No usable progress configuration; using the built-in levels");
  return BuiltInConfiguration();
}

int ClampedIndex(int level, size_t size) {
  // An empty table has to leave early, since std::clamp is undefined when its upper bound (-1) is
  // below its lower one (0). With 51 entries, level 60 gives 50 and level -2 gives 0.
  if (size == 0) return -1;
  return std::clamp(level, 0, static_cast<int>(size) - 1);
}

}  // namespace progression_manager

namespace pm = progression_manager;

// ---- the level table ----

std::string ProgressionConfig::Serialize() const {
  nlohmann::json levels = nlohmann::json::array();
  for (const auto& level : Levels) levels.push_back({{"P", level.P}});
  return nlohmann::json{{"Levels", levels}}.dump();
}

// One bad level rejects the whole table, so a partly read one is never returned. The error text is
// written only on failure, and a null pointer for it is accepted.
std::optional<ProgressionConfig> ProgressionConfig::Parse(std::string_view text, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<ProgressionConfig> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  // The last argument turns exceptions off; broken text comes back as a discarded value, tested on
  // the next line.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) return fail(text.empty() ? "empty text" : "not JSON");
  if (!j.is_object() || !j.contains("Levels") || !j["Levels"].is_array()) return fail("no \"Levels\" array");
  const auto& levels = j["Levels"];
  if (levels.empty()) return fail("no levels");
  ProgressionConfig config;
  for (size_t i = 0; i < levels.size(); ++i) {
    const auto& level = levels[i];
    if (!level.is_object() || !level.contains("P") || !level["P"].is_number_integer())
      return fail("level " + std::to_string(i) + " has no integer \"P\"");
    // Read as 64 bits so the range can be checked before narrowing: 3000000000 is refused below
    // instead of wrapping to a negative need.
    auto p = level["P"].get<int64_t>();
    if (p < 1) return fail("level " + std::to_string(i) + " needs " + std::to_string(p) + " points");
    if (p > std::numeric_limits<int32_t>::max()) return fail("level " + std::to_string(i) + " needs too many points");
    config.Levels.push_back({static_cast<int32_t>(p)});
  }
  return config;
}

// ---- stored state ----

int ProgressionManager::UserLevel() { return pm::Store().GetInt(pm::kUserLevel, 0); }
void ProgressionManager::SetUserLevel(int value) { pm::Store().SetInt(pm::kUserLevel, value); }
int ProgressionManager::UserLevelPoints() { return pm::Store().GetInt(pm::kUserLevelPoints, 0); }
void ProgressionManager::SetUserLevelPoints(int value) { pm::Store().SetInt(pm::kUserLevelPoints, value); }
bool ProgressionManager::NewStickersNotification() { return pm::Store().GetInt(pm::kNewStickersNotification, 0) == 1; }
void ProgressionManager::SetNewStickersNotification(bool value) {
  pm::Store().SetInt(pm::kNewStickersNotification, value ? 1 : 0);
}
int ProgressionManager::RewardedUserLevel() { return pm::Store().GetInt(pm::kRewardedUserLevel, 0); }
void ProgressionManager::SetRewardedUserLevel(int value) { pm::Store().SetInt(pm::kRewardedUserLevel, value); }

rt::Date ProgressionManager::StickerOfTheDayLastDate() {
  std::string text = pm::Store().GetString(pm::kStickerOfTheDayLastDate, kDefaultStickerDate);
  if (auto date = rt::ParseDate(text, rt::DateFormat::Compact)) return *date;
  rt::LogWarningf("Stored \"{}\" is \"{}\", not a yyyyMMdd date; reset to {}", pm::kStickerOfTheDayLastDate, text,
                  kDefaultStickerDate);
  // Storing the default back means the next read parses cleanly, so the warning is not repeated on
  // each access.
  pm::Store().SetString(pm::kStickerOfTheDayLastDate, kDefaultStickerDate);
  return *rt::ParseDate(kDefaultStickerDate, rt::DateFormat::Compact);
}
void ProgressionManager::SetStickerOfTheDayLastDate(const rt::Date& date) {
  pm::Store().SetString(pm::kStickerOfTheDayLastDate, rt::FormatDate(date, rt::DateFormat::Compact));
}
bool ProgressionManager::StickerOfTheDaySparklePlayed() {
  return pm::Store().GetInt(pm::kStickerOfTheDaySparklePlayed, 0) == 1;
}
void ProgressionManager::SetStickerOfTheDaySparklePlayed(bool value) {
  pm::Store().SetInt(pm::kStickerOfTheDaySparklePlayed, value ? 1 : 0);
}
bool ProgressionManager::StickerOfTheDayModalPlayed() {
  return pm::Store().GetInt(pm::kStickerOfTheDayModalPlayed, 0) == 1;
}
void ProgressionManager::SetStickerOfTheDayModalPlayed(bool value) {
  pm::Store().SetInt(pm::kStickerOfTheDayModalPlayed, value ? 1 : 0);
}

// ---- levels ----

std::optional<ProgressionConfig>& ProgressionManager::Cached() {
  static std::optional<ProgressionConfig> config;
  return config;
}

void ProgressionManager::ResetConfiguration() { Cached().reset(); }

// Do not keep the returned reference, or one to its levels, across UpdateLocalConfiguration or
// ResetConfiguration: they replace or destroy the table behind it.
const ProgressionConfig& ProgressionManager::Configuration() {
  if (!Cached()) Cached() = pm::LoadConfiguration();
  return *Cached();
}

int ProgressionManager::PointsToComplete() {
  const auto& levels = Configuration().Levels;
  int index = pm::ClampedIndex(UserLevel(), levels.size());
  return index < 0 ? 0 : levels[static_cast<size_t>(index)].P;
}

int ProgressionManager::FinalLevel() {
  int lastLevel = static_cast<int>(Configuration().Levels.size()) - 1;
  // The sticker count is used without subtracting one because a level equals the number of
  // stickers earned. With 51 levels and 40 stickers the result is min(50, 40) = 40: levels 0 to 39
  // each give a sticker.
  return std::min(lastLevel, static_cast<int>(StickerCollection::StickerOrder().size()));
}

void ProgressionManager::UpdateLocalConfiguration() {
  IRemoteServicesWrapper* remote = RemoteServicesManager::Instance();
  if (!remote) return;
  std::string text = remote->ProgressConfiguration();
  std::string error;
  auto config = ProgressionConfig::Parse(text, &error);
  if (!config) {
    rt::LogWarningf("Received progress configuration is not valid ({}); kept the current one", error);
    return;
  }
  // Saves the exact text that was just parsed, and only after it passed, so a rejected table
  // leaves both the stored and the cached one alone. The player's points are not re-examined here:
  // with 5 points and a need lowered from 8 to 4, the level completes at the next AddPoints call.
  pm::Store().SetString(pm::kProgressConfiguration, text);
  Cached() = std::move(*config);
  rt::Logf("Progression last level: {}", Cached()->Levels.back().P);
}

std::string ProgressionManager::DefaultProgressionConfiguration() {
  std::string stored = pm::Store().GetString(pm::kProgressConfiguration, "");
  if (!stored.empty()) return stored;
  return pm::PackagedConfigurationText();
}

void ProgressionManager::AddPoints(int points) {
  if (points < 0) {
    rt::LogWarningf("AddPoints({}): points never go down; nothing added", points);
    return;
  }
  // Read before the level is raised, because PointsToComplete looks at the stored level and would
  // otherwise return the need of the next one.
  int need = PointsToComplete();
  int total = UserLevelPoints();
  // Compares with the room left instead of adding first, as signed overflow is undefined. With
  // 2147483640 stored and 10 added, only 7 fit, so the total stops at the maximum.
  total = points > std::numeric_limits<int>::max() - total ? std::numeric_limits<int>::max() : total + points;
  int level = UserLevel();
  {
    // One write for the whole change: a kill between "points back to 0" and "one level up" would otherwise
    // leave the level's points lost and its sticker not given.
    rt::PreferenceStore::Batch batch(progression_manager::Store());
    SetUserLevelPoints(total);
    // With a need of 5, 4 points stored and 3 added, the total of 7 completes the level and the
    // stored points become 0, not 2.
    if (total >= need) {
      SetNewStickersNotification(true);
      SetUserLevelPoints(0);
      SetUserLevel(++level);
    }
  }
  // Tests the local total, since the stored points are already 0 by now, and reports the raised
  // level after the batch has closed.
  if (total >= need) AnalyticsManager::LogUserLevel(level);
}

void ProgressionManager::GameCompleted(std::function<void()> callback, int points, float zPosition) {
  rt::Runtime& runtime = rt::Runtime::Current();
  const char* path = UIHelper::IsScreenPortrait() ? kPortraitTemplate : kLandscapeTemplate;
  rt::GameObject* screen = runtime.InstantiateTemplate(path, {0, 0, zPosition});
  UserProgressController* controller = screen ? screen->GetComponent<UserProgressController>() : nullptr;
  progress_services::HideBanner();
  if (!controller) {
    // Without its screen the game would wait for ever: keep the points and give control back at once.
    rt::LogErrorf("Progress screen {} could not be shown; {} points added without it", path, points);
    // A template that was created but lacks its controller is removed, or it would stay on screen
    // with nothing to close it.
    if (screen) runtime.Destroy(screen);
    // AddPoints does not look at the final level itself, so the check is made here. Points go in
    // before the callback, which therefore sees the updated level.
    if (!IsFinalLevelReached()) AddPoints(points);
    if (callback) callback();
    return;
  }
  screen->transform().SetRotation(0);
  // Points and the listener are attached after the template has been created, so the controller
  // cannot count on them during its own creation. An empty callback is not registered, because
  // calling an empty std::function throws.
  controller->Points = points;
  if (callback) controller->OnProgressUpdated.AddListener(std::move(callback));
}

// ---- stickers ----

const StickerEntry* ProgressionManager::GetStickerForLevel() {
  // The table can end before the sticker order does. With 10 levels and 40 stickers, level 9 is
  // final, so its entry in the order must not be offered.
  if (IsFinalLevelReached()) return nullptr;
  return GetStickerForLevel(UserLevel());
}

const StickerEntry* ProgressionManager::GetStickerForLevel(int level) {
  const auto& order = StickerCollection::StickerOrder();
  if (level < 0 || level >= static_cast<int>(order.size())) return nullptr;
  // The order holds indices into the sticker list: with an order of 4, 0, 2, level 1 gives sticker
  // 0. Only the level is range-checked, so each index in the order must be valid. The pointer
  // refers to the collection's own entry.
  return &StickerCollection::Stickers()[static_cast<size_t>(order[static_cast<size_t>(level)])];
}

const StickerEntry* ProgressionManager::GetRewardedStickerForLevel() {
  const auto& list = StickerCollection::RewardedStickers();
  // The count of earned stickers is also the index of the next one: after 3 earned (0, 1 and 2),
  // entry 3 is next.
  int level = RewardedUserLevel();
  if (level < 0 || level >= static_cast<int>(list.size())) return nullptr;
  return &list[static_cast<size_t>(level)];
}

bool ProgressionManager::IsStickerUnlocked(std::string_view imagePath) {
  int index = StickerCollection::IndexOfSticker(imagePath);
  if (index < 0) return false;
  const auto& order = StickerCollection::StickerOrder();
  // Only the first UserLevel entries of the order are earned: with 4, 0, 2 and level 2, stickers 4
  // and 0 are unlocked. The clamp keeps the search inside the list when the stored level is
  // larger.
  int earned = std::clamp(UserLevel(), 0, static_cast<int>(order.size()));
  return std::find(order.begin(), order.begin() + earned, index) != order.begin() + earned;
}
bool ProgressionManager::IsStickerUnlocked(const StickerEntry& sticker) { return IsStickerUnlocked(sticker.ImagePath); }
bool ProgressionManager::IsStickerUnlocked(const Sticker& sticker) { return IsStickerUnlocked(sticker.ImagePath); }

bool ProgressionManager::IsRewardedStickerUnlocked(std::string_view imagePath) {
  // Rewarded stickers are earned in list order, so comparing the position with the count is
  // enough: a count of 2 unlocks positions 0 and 1.
  return StickerCollection::IndexOfRewardedSticker(imagePath) < RewardedUserLevel();
}
bool ProgressionManager::IsRewardedStickerUnlocked(const StickerEntry& sticker) {
  return IsRewardedStickerUnlocked(sticker.ImagePath);
}
bool ProgressionManager::IsRewardedStickerUnlocked(const Sticker& sticker) {
  return IsRewardedStickerUnlocked(sticker.ImagePath);
}

bool ProgressionManager::IsRewardedStickerEnabled() {
  IRemoteServicesWrapper* remote = RemoteServicesManager::Instance();
  return (remote && remote->RewardedStickersEnabled()) || RewardedUserLevel() > 0;
}

bool ProgressionManager::IsStickerOfTheDayAvailable() {
  if (!IsRewardedStickerEnabled()) return false;
  IRemoteServicesWrapper* remote = RemoteServicesManager::Instance();
  int mode = remote ? NarrowRemoteInt(remote->RewardedStickersMode()) : StickerOfDeDay;
  // The date test is strict, so a sticker earned today blocks another until tomorrow, and a stored
  // date in the future blocks until the device's date has passed it. Any other mode value allows
  // nothing.
  bool allowedNow = mode == Unrestricted ||
                    (mode == StickerOfDeDay && StickerOfTheDayLastDate() < rt::Device::Instance().Today());
  if (!allowedNow) return false;
  return RewardedUserLevel() < static_cast<int>(StickerCollection::RewardedStickers().size());
}

void ProgressionManager::UnlockRewardedSticker() {
  // Availability is not checked here, so callers ask IsStickerOfTheDayAvailable first. Clearing
  // both flags lets the sparkle and the dialog play again for the next sticker.
  int level = RewardedUserLevel() + 1;
  {
    // One write: a kill in between must not leave the sticker counted but today's date not recorded.
    rt::PreferenceStore::Batch batch(progression_manager::Store());
    SetRewardedUserLevel(level);
    SetStickerOfTheDayLastDate(rt::Device::Instance().Today());
    SetStickerOfTheDaySparklePlayed(false);
    SetStickerOfTheDayModalPlayed(false);
  }
  AnalyticsManager::LogRewardedLevel(level);
}
