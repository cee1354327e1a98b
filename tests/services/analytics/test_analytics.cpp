// The analytics wrappers and facade: the exact event and parameter names sent, nothing else in an event, the
// drop while the remote services are not available, the ads-count milestones and the stub's log lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <set>

#include "services/analytics/analytics_manager.h"
#include "services/analytics/analytics_wrapper_implementation.h"
#include "services/analytics/analytics_wrapper_stub.h"
#include "tests/services/ads/ads_test_support.h"

namespace test_analytics {

using ads_test_support::AdsWorld;
using nlohmann::json;

// Sends events through the real wrapper into a queue in memory, where Sent reads them back as
// JSON.
struct AnalyticsTest : ::testing::Test {
  AdsWorld world;
  rt::LogCapture log;
  AnalyticsWrapperImplementation impl;

  AnalyticsTest() {
    svc::AnalyticsSettings settings;  // in memory, nothing uploaded
    svc::UseAnalyticsSettingsForTests(settings);
  }
  // Waits up to 5 seconds for the recorder to go idle, since events may still be on their way to
  // the queue when a call returns. The wait uses EXPECT because a fatal assertion cannot be used
  // in a function that returns a value. Events come back in the order in which they were queued.
  std::vector<json> Sent() {
    EXPECT_TRUE(svc::DefaultAnalytics().WaitIdle(std::chrono::seconds(5)));
    std::vector<json> events;
    for (const auto& line : svc::DefaultAnalytics().QueuedEvents()) events.push_back(json::parse(line));
    return events;
  }
};

// The dashboards' contract, written out: every operation of the interface and exactly what it sends.
struct Contract {
  const char* operation;
  // Takes the interface, so a row depends on no particular wrapper.
  std::function<void(IAnalyticsWrapper&)> call;
  const char* event;
  // The complete set of parameters, with an empty object for an event that has none. It is
  // compared as a whole, so a missing, additional or differently typed value fails.
  json params;
};

// Built once and then shared. The order of the rows is the order of the calls, and the test
// matches row i with sent event i. Names are compared letter for letter, tumblewick_app_cliecked
// included. Hint flags travel as the numbers 1 and 0, not as booleans. The LogAdView row gives
// ads_count_1 because the ad counter is still 0 when it is called, and it is called once.
const std::vector<Contract>& Contracts() {
  static const std::vector<Contract> table = {
      {"LogGameStart", [](auto& w) { w.LogGameStart(); }, "game_start", json::object()},
      {"LogScreenDisplayed", [](auto& w) { w.LogScreenDisplayed(7); }, "screen_views", {{"screen_count", 7}}},
      {"LogLevelStart", [](auto& w) { w.LogLevelStart("Memotest-1"); }, "level_start", {{"level_name", "Memotest-1"}}},
      {"LogLevelWrongAnswer", [](auto& w) { w.LogLevelWrongAnswer("Sizes"); }, "level_wrong_answer",
       {{"level_name", "Sizes"}}},
      {"LogAdRewardPrompt", [](auto& w) { w.LogAdRewardPrompt("unit-r"); }, "ad_reward_prompt", {{"ad_unit_id", "unit-r"}}},
      {"LogAdRewardImpression", [](auto& w) { w.LogAdRewardImpression("unit-r"); }, "ad_reward_impression",
       {{"ad_unit_id", "unit-r"}}},
      {"LogLevelEnd", [](auto& w) { w.LogLevelEnd("Memotest"); }, "level_end", {{"level_name", "Memotest"}}},
      {"LogLevelSuccess", [](auto& w) { w.LogLevelSuccess("Cars-2", 3, 41, true); }, "level_success",
       {{"level_name", "Cars-2"}, {"number_of_attempts", 3}, {"elapsed_time_sec", 41}, {"hint_used", 1}}},
      {"LogLevelFail", [](auto& w) { w.LogLevelFail("Cars-2", 2, 9, false); }, "level_fail",
       {{"level_name", "Cars-2"}, {"number_of_attempts", 2}, {"elapsed_time_sec", 9}, {"hint_used", 0}}},
      {"LogGameComplete", [](auto& w) { w.LogGameComplete(12); }, "game_complete", {{"number_of_correct_answers", 12}}},
      {"SetScreenName", [](auto& w) { w.SetScreenName("Menu4"); }, "ScreenView", {{"ScreenName", "Menu4"}}},
      {"LogNewAppClicked", [](auto& w) { w.LogNewAppClicked(); }, "new_app_clicked", json::object()},
      {"LogNewAppDownload", [](auto& w) { w.LogNewAppDownload(); }, "new_app_download", json::object()},
      {"LogNewColoringAppClicked", [](auto& w) { w.LogNewColoringAppClicked(); }, "new_app_coloring_clicked",
       json::object()},
      {"LogNewColoringAppDownload", [](auto& w) { w.LogNewColoringAppDownload(); }, "new_app_coloring_download",
       json::object()},
      {"LogTumblewickAppClicked", [](auto& w) { w.LogTumblewickAppClicked(); }, "tumblewick_app_cliecked",
       json::object()},
      {"LogAdLoadRequest", [](auto& w) { w.LogAdLoadRequest(); }, "load_ad_request", json::object()},
      {"LogAdLoadFailed", [](auto& w) { w.LogAdLoadFailed(); }, "load_ad_fail", json::object()},
      {"LogAdLoadSuceeed", [](auto& w) { w.LogAdLoadSuceeed(); }, "load_ad_succeed", json::object()},
      {"LogAdLoadNoInternet", [](auto& w) { w.LogAdLoadNoInternet(); }, "load_ad_no_internet", json::object()},
      {"LogAdLoadDismiss", [](auto& w) { w.LogAdLoadDismiss(); }, "load_ad_dismiss", json::object()},
      {"LogAdView", [](auto& w) { w.LogAdView(); }, "ads_count_1", json::object()},
      {"LogUserLevel", [](auto& w) { w.LogUserLevel(4); }, "level_up", {{"level", 4}}},
      {"LogRewardedLevel", [](auto& w) { w.LogRewardedLevel(2); }, "rewardedLevel", {{"level", 2}}},
      {"LogStickerOfTheDayButtonClicked", [](auto& w) { w.LogStickerOfTheDayButtonClicked(); }, "stickerOfTheDay_button",
       json::object()},
      {"LogStickerOfTheDayWatchVideo", [](auto& w) { w.LogStickerOfTheDayWatchVideo(); }, "stickerOfTheDay_watch",
       json::object()},
      {"LogStickerOfTheDayRewarded", [](auto& w) { w.LogStickerOfTheDayRewarded(); }, "stickerOfTheDay_rewarded",
       json::object()},
      {"LogZoredIviShareClick", [](auto& w) { w.LogZoredIviShareClick(); }, "zoredivi_share_click", json::object()},
      {"LogZoredIviShareCompleted", [](auto& w) { w.LogZoredIviShareCompleted(); }, "zoredivi_share_completed",
       json::object()},
      {"LogZoredIviPictureTaken", [](auto& w) { w.LogZoredIviPictureTaken(); }, "zoredivi_picture_taken", json::object()},
      {"LogStickerAlbumView", [](auto& w) { w.LogStickerAlbumView(); }, "sticker_album_View", json::object()},
      {"LogStickerAlbumVideoTab", [](auto& w) { w.LogStickerAlbumVideoTab(); }, "sticker_album_video_tab",
       json::object()},
      {"LogRewardedStickerClickLocked", [](auto& w) { w.LogRewardedStickerClickLocked(); },
       "sticker_rewarded_click_locked", json::object()},
      {"LogRewardedStickerClickUnLocked", [](auto& w) { w.LogRewardedStickerClickUnLocked(); },
       "sticker_rewarded_click_unlocked", json::object()},
      {"LogStickerClickLocked", [](auto& w) { w.LogStickerClickLocked(); }, "sticker_click_locked", json::object()},
      {"LogStickerClickUnLocked", [](auto& w) { w.LogStickerClickUnLocked(); }, "sticker_click_unlocked",
       json::object()},
      {"LogHandledException", [](auto& w) { w.LogHandledException("at Memotest::Deal"); }, "HandledException",
       {{"StackTrace", "at Memotest::Deal"}}},
      {"LogEvent", [](auto& w) { w.LogEvent("onboarding_start", {}); }, "onboarding_start", json::object()},
  };
  return table;
}

TEST_F(AnalyticsTest, EveryOperationSendsItsNamesAndNothingElse) {
  for (const auto& c : Contracts()) c.call(impl);
  // If this call queued anything, the size check below would find one event too many.
  impl.SetUserProperty("UserAge", "3");  // user properties are not recorded
  std::vector<json> sent = Sent();
  // Has to stop the test on a mismatch, because the loop below uses the same index for both lists.
  ASSERT_EQ(sent.size(), Contracts().size());

  std::set<std::string> ids;
  // "2024-05-01 09:30:00 UTC": digits where the pattern has 9.
  auto isUtcTime = [](const std::string& t) {
    // Checks the shape only, not whether the month or hour is in range: each 9 stands for one
    // digit, and the other characters must match exactly.
    const std::string pattern = "9999-99-99 99:99:99 UTC";
    // Comparing the lengths first keeps the index within both strings in the loop below.
    if (t.size() != pattern.size()) return false;
    for (size_t i = 0; i < t.size(); ++i)
      if (pattern[i] == '9' ? !std::isdigit(static_cast<unsigned char>(t[i])) : t[i] != pattern[i]) return false;
    return true;
  };
  auto isHexId = [](const std::string& id) {
    // Exactly 32 characters, digits or lower case a to f; an upper case letter or a dash fails.
    return id.size() == 32 && std::all_of(id.begin(), id.end(), [](char c) {
             return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f');
           });
  };
  for (size_t i = 0; i < sent.size(); ++i) {
    const json& e = sent[i];
    const Contract& c = Contracts()[i];
    SCOPED_TRACE(c.operation);
    std::set<std::string> fields;
    for (auto it = e.begin(); it != e.end(); ++it) fields.insert(it.key());
    // Comparing the whole set of keys also catches an additional field next to the four, not just
    // a missing one.
    EXPECT_EQ(fields, (std::set<std::string>{"id", "time", "name", "params"})) << e.dump();
    EXPECT_EQ(e["name"], c.event);
    EXPECT_EQ(e["params"], c.params) << "no parameter outside the contract";
    // Reading a string out of a JSON value of another type throws, so the type is settled first.
    ASSERT_TRUE(e["id"].is_string());
    EXPECT_TRUE(isHexId(e["id"].get<std::string>())) << e["id"];
    // The insertion reports false for a value already in the set, so a repeated id fails at the
    // second event that carries it.
    EXPECT_TRUE(ids.insert(e["id"].get<std::string>()).second) << "an id per event";
    EXPECT_TRUE(isUtcTime(e["time"].get<std::string>())) << e["time"];
  }
}

TEST_F(AnalyticsTest, EventsAreDroppedWithALogLineWhileTheServicesAreUnavailable) {
  // The services can be unavailable in two ways, and both are covered: a wrapper that says it is
  // not available, for the first two events, and no wrapper at all, for the third.
  world.remote->available = false;
  impl.LogGameStart();
  impl.LogLevelStart("Drum-free");
  RemoteServicesManager::SetInstance(nullptr);
  impl.LogStickerAlbumView();
  EXPECT_TRUE(Sent().empty()) << "nothing is queued for later";
  EXPECT_TRUE(log.Contains("LogEvent game_start"));
  // Three calls were made, so each dropped event writes its own line.
  EXPECT_EQ(log.Count("not logged: the remote services are not initialised yet"), 3u);

  world.remote->available = true;
  RemoteServicesManager::SetInstance(world.remote);
  impl.LogGameStart();
  // Exactly one event, the latest: had the three earlier ones been kept and sent on return, there
  // would be four.
  ASSERT_EQ(Sent().size(), 1u) << "the dropped events do not come back";
}

TEST_F(AnalyticsTest, AdsCountEventsAtTheMilestonesOnlyWhileTheCounterAlwaysGrows) {
  // Goes one past the last milestone, so the final call shows that a count beyond 1000 is logged
  // but sends no event.
  for (int i = 0; i < 1001; ++i) impl.LogAdView();
  EXPECT_EQ(GameMaster::AdsCounter(), 1001);
  std::vector<std::string> names;
  for (const auto& e : Sent()) names.push_back(e["name"]);
  // Eight events out of 1001 calls, in rising order. Counts between the milestones, such as 2 or
  // 200, send nothing.
  EXPECT_EQ(names, (std::vector<std::string>{"ads_count_1", "ads_count_5", "ads_count_10", "ads_count_20",
                                             "ads_count_50", "ads_count_100", "ads_count_500", "ads_count_1000"}));
  // Matches the eight milestones, so this line is written only when an event is due.
  EXPECT_EQ(log.Count("Reporting event: ads_count AdsCount:"), 8u);
  EXPECT_TRUE(log.Contains("LogAdView AdsCount:ads_count_1001"));
}

TEST_F(AnalyticsTest, AnInterstitialSeenWhileUnavailableLosesItsMilestone) {
  world.remote->available = false;
  // The counter moves on even though the event is dropped, so milestone 1 has passed and is not
  // sent later.
  impl.LogAdView();  // count 1, its event is lost
  world.remote->available = true;
  // These calls take the count from 2 to 5. Only 5 is a milestone, so one event is sent although
  // five ads were counted.
  for (int i = 0; i < 4; ++i) impl.LogAdView();
  EXPECT_EQ(GameMaster::AdsCounter(), 5);
  std::vector<json> sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["name"], "ads_count_5");
}

TEST_F(AnalyticsTest, TheFacadeMakesTheImplementationAndSendsCustomEventsWithoutParameters) {
  // With no wrapper set, the facade has to make one on first use; the cast below shows which type
  // it picks.
  AnalyticsManager::SetWrapper(nullptr);
  EXPECT_NE(dynamic_cast<AnalyticsWrapperImplementation*>(&AnalyticsManager::Wrapper()), nullptr);
  AnalyticsManager::LogEvent("Labyrinth-1-Banio");
  AnalyticsManager::LogEvent(AnalyticsManager::Events::OnboardingCompleted);
  // Adds no event, which is why two are expected below after three calls.
  AnalyticsManager::SetUserProperty(AnalyticsManager::UserPropertyNames::Age, "4");
  std::vector<json> sent = Sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0]["name"], "Labyrinth-1-Banio");
  EXPECT_EQ(sent[1]["name"], "onboarding_completed");
  for (const auto& e : sent) EXPECT_TRUE(e["params"].empty());
}

// Checks that the stub stays within the log: one exact line for some operations, none for others,
// and no change to the stored ad counter.
TEST(AnalyticsStub, WritesOnlyLogLinesAndNeverCountsAds) {
  AdsWorld world;
  rt::LogCapture log;
  AnalyticsWrapperStub stub;
  // Pairs a call with the exact message it must write.
  struct Line {
    std::function<void()> call;
    const char* line;
  };
  // The messages are compared in full, spacing included: LogUserLevel joins its number directly,
  // as in LogUserLevel3, while LogRewardedLevel puts a space before it.
  const std::vector<Line> table = {
      {[&] { stub.LogAdView(); }, "LogEvent LogAdView"},
      {[&] { stub.LogNewAppDownload(); }, "LogEvent LogNewAppDownload"},
      {[&] { stub.LogStickerClickUnLocked(); }, "LogEvent LogStickerClickUnLocked"},
      {[&] { stub.LogTumblewickAppClicked(); }, "LogEvent LogTumblewickAppClicked"},
      {[&] { stub.LogUserLevel(3); }, "LogUserLevel3"},
      {[&] { stub.LogRewardedLevel(2); }, "LogRewardedLevel 2"},
      {[&] { stub.LogHandledException("trace"); }, "LogHandledExceptiontrace"},
      {[&] { stub.LogEvent("onboarding_start", {}); }, "LogEvent onboarding_start"},
      {[&] { stub.SetUserProperty("UserAge", "3"); }, "SetUserProperty name: UserAge value: 3"},
  };
  for (const auto& l : table) {
    // Emptied before each call, so the single record found afterwards belongs to that row.
    log.Clear();
    l.call();
    ASSERT_EQ(log.Records().size(), 1u) << l.line;
    EXPECT_EQ(log.Records()[0].message, l.line);
  }
  // Removes the last row's message, so the empty log below speaks for the next three calls alone.
  log.Clear();
  stub.LogGameStart();
  stub.LogScreenDisplayed(3);
  stub.LogLevelSuccess("x", 1, 2, true);
  EXPECT_TRUE(log.Records().empty());
  // The first row of the table called LogAdView, so a stub that counted ads would leave 1 here.
  EXPECT_EQ(GameMaster::AdsCounter(), 0);
}

}  // namespace test_analytics
