/*
 * Passes each report straight to one shared wrapper, with no state besides that pointer and no
 * checks of the values. Each call looks the wrapper up through Wrapper(), so one installed by
 * SetWrapper takes over from the next call, and the first report may be the one that creates the
 * default. A new kind of report needs a method both here and on IAnalyticsWrapper, unless a plain
 * LogEvent name is enough.
 */
#pragma once
// The one door every feature uses to report what happened. It forwards to the installed wrapper, which is made
// on first use (the implementation that sends to the analytics service) and lives for the process.
//
// Main thread only.
#include <memory>
#include <string>

#include "services/analytics/analytics_wrapper.h"

class AnalyticsManager {
 public:
  AnalyticsManager() = delete;

  // Custom event names passed to LogEvent.
  struct Events {
    // LogEvent takes plain text, so nothing at compile time ties an event to this list; a misspelt
    // string passed directly would still be forwarded.
    static constexpr const char* OnboardingStart = "onboarding_start";
    static constexpr const char* OnboardingAgeSelected = "onboarding_age_selected";
    static constexpr const char* OnboardingAgeNext = "onboarding_age_next";
    static constexpr const char* OnboardingActivitySelected = "onboarding_activity_selected";
    static constexpr const char* OnboardingActivityNext = "onboarding_activity_next";
    static constexpr const char* OnboardingCompleted = "onboarding_completed";
  };
  struct UserPropertyNames {
    static constexpr const char* AppLanguage = "AppLanguage";
    // The constant and its text differ here: Age stands for "UserAge", and Activities below for
    // "UserActivities".
    static constexpr const char* Age = "UserAge";
    static constexpr const char* Activities = "UserActivities";
  };

  // The wrapper in use: an AnalyticsWrapperImplementation made on first use when none is set.
  static IAnalyticsWrapper& Wrapper();
  // Installs a wrapper (null: the next call makes the implementation again). For tests and tools.
  static void SetWrapper(std::shared_ptr<IAnalyticsWrapper> wrapper);

  static void LogGameStart() { Wrapper().LogGameStart(); }
  // ScreensManager passes the count after raising it, so a stored 4 is reported as 5.
  static void LogScreenDisplayed(int screenCount) { Wrapper().LogScreenDisplayed(screenCount); }
  static void LogLevelStart(const std::string& levelName) { Wrapper().LogLevelStart(levelName); }
  static void LogLevelWrongAnswer(const std::string& levelName) { Wrapper().LogLevelWrongAnswer(levelName); }
  static void LogAdRewardPrompt(const std::string& adUnitId) { Wrapper().LogAdRewardPrompt(adUnitId); }
  static void LogAdRewardImpression(const std::string& adUnitId) { Wrapper().LogAdRewardImpression(adUnitId); }
  static void LogLevelEnd(const std::string& levelName) { Wrapper().LogLevelEnd(levelName); }
  // Two ints stand side by side, attempts then seconds; swapped, they still compile and report
  // wrong values. LogLevelFail takes the same order.
  static void LogLevelSuccess(const std::string& levelName, int numberOfAttempts, int elapsedTimeInSec,
                              bool hintUsed) {
    Wrapper().LogLevelSuccess(levelName, numberOfAttempts, elapsedTimeInSec, hintUsed);
  }
  static void LogLevelFail(const std::string& levelName, int numberOfAttempts, int elapsedTimeInSec, bool hintUsed) {
    Wrapper().LogLevelFail(levelName, numberOfAttempts, elapsedTimeInSec, hintUsed);
  }
  static void LogGameComplete(int numberOfCorrectAnswers) { Wrapper().LogGameComplete(numberOfCorrectAnswers); }
  static void SetScreenName(const std::string& screenName) { Wrapper().SetScreenName(screenName); }
  static void LogNewAppClicked() { Wrapper().LogNewAppClicked(); }
  static void LogNewAppDownload() { Wrapper().LogNewAppDownload(); }
  static void LogNewColoringAppClicked() { Wrapper().LogNewColoringAppClicked(); }
  static void LogNewColoringAppDownload() { Wrapper().LogNewColoringAppDownload(); }
  static void LogAdLoadRequest() { Wrapper().LogAdLoadRequest(); }
  static void LogAdLoadFailed() { Wrapper().LogAdLoadFailed(); }
  // Spelled as the wrapper's method is; a rename has to change both.
  static void LogAdLoadSuceeed() { Wrapper().LogAdLoadSuceeed(); }
  // The no-internet dialog reports this once when shown, and LogAdLoadDismiss when a click on its
  // close button is accepted. A dialog destroyed by a scene change reports no dismissal, so the
  // two counts can differ.
  static void LogAdLoadNoInternet() { Wrapper().LogAdLoadNoInternet(); }
  static void LogAdLoadDismiss() { Wrapper().LogAdLoadDismiss(); }
  static void LogAdView() { Wrapper().LogAdView(); }
  static void LogUserLevel(int level) { Wrapper().LogUserLevel(level); }
  static void LogRewardedLevel(int level) { Wrapper().LogRewardedLevel(level); }
  static void LogStickerOfTheDayButtonClicked() { Wrapper().LogStickerOfTheDayButtonClicked(); }
  static void LogStickerOfTheDayWatchVideo() { Wrapper().LogStickerOfTheDayWatchVideo(); }
  static void LogStickerOfTheDayRewarded() { Wrapper().LogStickerOfTheDayRewarded(); }
  static void LogZoredIviShareClick() { Wrapper().LogZoredIviShareClick(); }
  static void LogZoredIviShareCompleted() { Wrapper().LogZoredIviShareCompleted(); }
  static void LogZoredIviPictureTaken() { Wrapper().LogZoredIviPictureTaken(); }
  static void LogStickerAlbumView() { Wrapper().LogStickerAlbumView(); }
  static void LogStickerAlbumVideoTab() { Wrapper().LogStickerAlbumVideoTab(); }
  // Rewarded stickers report apart from the plain ones below, each kind with a locked and an
  // unlocked call.
  static void LogRewardedStickerClickLocked() { Wrapper().LogRewardedStickerClickLocked(); }
  static void LogRewardedStickerClickUnLocked() { Wrapper().LogRewardedStickerClickUnLocked(); }
  static void LogStickerClickLocked() { Wrapper().LogStickerClickLocked(); }
  static void LogStickerClickUnLocked() { Wrapper().LogStickerClickUnLocked(); }
  static void LogTumblewickAppClicked() { Wrapper().LogTumblewickAppClicked(); }
  // A custom event: always sent with no parameters.
  static void LogEvent(const std::string& eventName) { Wrapper().LogEvent(eventName, {}); }
  static void SetUserProperty(const std::string& name, const std::string& value) {
    Wrapper().SetUserProperty(name, value);
  }

 private:
  // Null until the first report or SetWrapper. Ownership is shared, so the code that installed a
  // wrapper can keep holding it; a reference got from Wrapper() does not by itself keep the object
  // alive after a swap.
  static inline std::shared_ptr<IAnalyticsWrapper> wrapper_;
};
