/*
 * Turns each reporting call into an event name from AnalyticsNames plus its parameters, and passes
 * both to Send, which checks availability and hands them to the analytics service. The wrapper
 * keeps no state of its own: the ads counter lives in GameMaster and availability comes from
 * RemoteServicesManager. Two operations do more than send: the game start also initialises the
 * social network manager, and an ad view updates the counter and reports to that manager as well.
 */
#include "services/analytics/analytics_wrapper_implementation.h"

#include <fmt/format.h>

#include <array>
#include <limits>

#include "core/game_master.h"
#include "platform/runtime/log.h"
#include "platform/services/analytics_service.h"
#include "services/ads/social_network_manager.h"
#include "services/analytics/analytics_names.h"
#include "services/remote/remote_services_manager.h"

namespace N = AnalyticsNames;

// Writes the "LogEvent" line before checking availability, so that line alone does not prove the
// event was sent; a dropped event is followed by a second line saying so. Dropped events are not
// queued or retried, and callers get no result.
void AnalyticsWrapperImplementation::Send(const std::string& eventName,
                                          const std::vector<AnalyticsParameter>& parameters) {
  rt::Log(fmt::format("LogEvent {0}", eventName));
  if (!RemoteServicesManager::IsAvailable()) {
    rt::Log(fmt::format("Event {0} not logged: the remote services are not initialised yet", eventName));
    return;
  }
  std::vector<svc::AnalyticsParameter> sent;
  // The pairs are rebuilt in their original order as the service's own parameter type; the size is
  // known, so one allocation is enough for the vector.
  sent.reserve(parameters.size());
  for (const auto& p : parameters) sent.push_back({p.name, p.value});
  svc::DefaultAnalytics().Log(eventName, sent);
}

// Compares for equality, not for a threshold: 5 gives true, 6 to 9 give false, 10 gives true
// again. Beyond 1000 no count matches, so ad views past that point send no count event.
bool AnalyticsWrapperImplementation::IsAdsCountMilestone(int count) {
  static constexpr std::array<int, 8> kMilestones = {1, 5, 10, 20, 50, 100, 500, 1000};
  for (int m : kMilestones)
    if (m == count) return true;
  return false;
}

void AnalyticsWrapperImplementation::LogGameStart() {
  Send(N::GameStart, {});
  // Runs even when the event above was dropped, because the early return in Send leaves only Send.
  // Making this call depend on availability would leave the social network manager uninitialised
  // from here when the game starts early.
  SocialNetworkManager::Initialize();
}

void AnalyticsWrapperImplementation::LogScreenDisplayed(int screenCount) {
  Send(N::ScreenViews, {{N::ParamScreenCount, screenCount}});
}

void AnalyticsWrapperImplementation::LogLevelStart(const std::string& levelName) {
  Send(N::LevelStart, {{N::ParamLevelName, levelName}});
}

void AnalyticsWrapperImplementation::LogLevelWrongAnswer(const std::string& levelName) {
  Send(N::LevelWrongAnswer, {{N::ParamLevelName, levelName}});
}

void AnalyticsWrapperImplementation::LogAdRewardPrompt(const std::string& adUnitId) {
  Send(N::AdRewardPrompt, {{N::ParamAdUnitId, adUnitId}});
}

void AnalyticsWrapperImplementation::LogAdRewardImpression(const std::string& adUnitId) {
  Send(N::AdRewardImpression, {{N::ParamAdUnitId, adUnitId}});
}

void AnalyticsWrapperImplementation::LogLevelEnd(const std::string& levelName) {
  Send(N::LevelEnd, {{N::ParamLevelName, levelName}});
}

// AnalyticsParameter holds only text or an integer, so the hint flag travels as 1 or 0. A level
// solved on attempt 3 in 42 seconds with a hint sends 3, 42 and 1 next to the level name.
void AnalyticsWrapperImplementation::LogLevelSuccess(const std::string& levelName, int numberOfAttempts,
                                                     int elapsedTimeInSec, bool hintUsed) {
  Send(N::LevelSuccess, {{N::ParamLevelName, levelName},
                         {N::ParamNumberOfAttempts, numberOfAttempts},
                         {N::ParamElapsedTimeSec, elapsedTimeInSec},
                         {N::ParamHintUsed, hintUsed ? 1 : 0}});
}

// Sends the same four parameters in the same order as LogLevelSuccess, so the two outcomes differ
// only in the event name; keep them in step when adding a parameter.
void AnalyticsWrapperImplementation::LogLevelFail(const std::string& levelName, int numberOfAttempts,
                                                  int elapsedTimeInSec, bool hintUsed) {
  Send(N::LevelFail, {{N::ParamLevelName, levelName},
                      {N::ParamNumberOfAttempts, numberOfAttempts},
                      {N::ParamElapsedTimeSec, elapsedTimeInSec},
                      {N::ParamHintUsed, hintUsed ? 1 : 0}});
}

void AnalyticsWrapperImplementation::LogGameComplete(int numberOfCorrectAnswers) {
  Send(N::GameComplete, {{N::ParamNumberOfCorrectAnswers, numberOfCorrectAnswers}});
}

// Reports the screen as an ordinary event with one parameter; the name is not remembered or
// attached to later events here.
void AnalyticsWrapperImplementation::SetScreenName(const std::string& screenName) {
  Send(N::ScreenView, {{N::ParamScreenName, screenName}});
}

void AnalyticsWrapperImplementation::LogNewAppClicked() { Send(N::NewAppClicked, {}); }
void AnalyticsWrapperImplementation::LogNewAppDownload() { Send(N::NewAppDownload, {}); }
void AnalyticsWrapperImplementation::LogNewColoringAppClicked() { Send(N::NewColoringAppClicked, {}); }
void AnalyticsWrapperImplementation::LogNewColoringAppDownload() { Send(N::NewColoringAppDownload, {}); }
void AnalyticsWrapperImplementation::LogAdLoadRequest() { Send(N::AdLoadRequest, {}); }
void AnalyticsWrapperImplementation::LogAdLoadFailed() { Send(N::AdLoadFailed, {}); }
void AnalyticsWrapperImplementation::LogAdLoadSuceeed() { Send(N::AdLoadSucceed, {}); }
void AnalyticsWrapperImplementation::LogAdLoadNoInternet() { Send(N::AdLoadNoInternet, {}); }
void AnalyticsWrapperImplementation::LogAdLoadDismiss() { Send(N::AdLoadDismiss, {}); }

void AnalyticsWrapperImplementation::LogAdView() {
  // The counter grows with every interstitial shown, whether or not the event can be sent.
  int previous = GameMaster::AdsCounter();
  // At the largest int the counter stays where it is, because adding 1 would be signed overflow,
  // which is undefined.
  int count = previous < std::numeric_limits<int>::max() ? previous + 1 : previous;
  GameMaster::SetAdsCounter(count);
  // The count is part of the event name, not a parameter: a previous value of 4 gives the prefix
  // followed by "_5". Each milestone is therefore an event name of its own.
  std::string name = fmt::format("{0}_{1}", N::AdsCountPrefix, count);
  // Only milestone counts are reported by name. The social network call does not go through Send,
  // so it is made even when the analytics event is dropped.
  if (IsAdsCountMilestone(count)) {
    Send(name, {});
    SocialNetworkManager::LogEvent(name);
    rt::Log(fmt::format("Reporting event: ads_count AdsCount:{0}", name));
  }
  // Outside the milestone test, so it is called for every ad view.
  SocialNetworkManager::LogAdImpression();
  rt::Log(fmt::format("LogAdView AdsCount:{0}", name));
}

void AnalyticsWrapperImplementation::LogUserLevel(int level) { Send(N::LevelUp, {{N::ParamLevel, level}}); }
void AnalyticsWrapperImplementation::LogRewardedLevel(int level) { Send(N::RewardedLevel, {{N::ParamLevel, level}}); }
void AnalyticsWrapperImplementation::LogStickerOfTheDayButtonClicked() { Send(N::StickerOfTheDayButton, {}); }
void AnalyticsWrapperImplementation::LogStickerOfTheDayWatchVideo() { Send(N::StickerOfTheDayWatch, {}); }
void AnalyticsWrapperImplementation::LogStickerOfTheDayRewarded() { Send(N::StickerOfTheDayRewarded, {}); }
void AnalyticsWrapperImplementation::LogZoredIviShareClick() { Send(N::ZoredIviShareClick, {}); }
void AnalyticsWrapperImplementation::LogZoredIviShareCompleted() { Send(N::ZoredIviShareCompleted, {}); }
void AnalyticsWrapperImplementation::LogZoredIviPictureTaken() { Send(N::ZoredIviPictureTaken, {}); }
void AnalyticsWrapperImplementation::LogStickerAlbumView() { Send(N::StickerAlbumView, {}); }
void AnalyticsWrapperImplementation::LogStickerAlbumVideoTab() { Send(N::StickerAlbumVideoTab, {}); }
void AnalyticsWrapperImplementation::LogRewardedStickerClickLocked() { Send(N::RewardedStickerClickLocked, {}); }
void AnalyticsWrapperImplementation::LogRewardedStickerClickUnLocked() { Send(N::RewardedStickerClickUnlocked, {}); }
void AnalyticsWrapperImplementation::LogStickerClickLocked() { Send(N::StickerClickLocked, {}); }
void AnalyticsWrapperImplementation::LogStickerClickUnLocked() { Send(N::StickerClickUnlocked, {}); }

// The stack trace goes into a single parameter at full length; nothing is shortened here.
void AnalyticsWrapperImplementation::LogHandledException(const std::string& stackTrace) {
  Send(N::HandledException, {{N::ParamStackTrace, stackTrace}});
}

void AnalyticsWrapperImplementation::LogTumblewickAppClicked() { Send(N::TumblewickAppClicked, {}); }

// Passes the caller's name and pairs on unchanged, without checking them against AnalyticsNames.
void AnalyticsWrapperImplementation::LogEvent(const std::string& eventName,
                                              const std::vector<AnalyticsParameter>& parameters) {
  Send(eventName, parameters);
}

// User properties are not recorded.
void AnalyticsWrapperImplementation::SetUserProperty(const std::string&, const std::string&) {}
