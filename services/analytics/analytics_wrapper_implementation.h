#pragma once
// The wrapper that sends events to the hosted analytics service (platform/services/analytics_service.h),
// while the remote services report themselves available; before that, and after a failed dependency check,
// events are dropped with a log line.
#include <string>
#include <vector>

#include "services/analytics/analytics_wrapper.h"

class AnalyticsWrapperImplementation : public IAnalyticsWrapper {
 public:
  void LogGameStart() override;
  void LogScreenDisplayed(int screenCount) override;
  void LogLevelStart(const std::string& levelName) override;
  void LogLevelWrongAnswer(const std::string& levelName) override;
  void LogAdRewardPrompt(const std::string& adUnitId) override;
  void LogAdRewardImpression(const std::string& adUnitId) override;
  void LogLevelEnd(const std::string& levelName) override;
  void LogLevelSuccess(const std::string& levelName, int numberOfAttempts, int elapsedTimeInSec,
                       bool hintUsed) override;
  void LogLevelFail(const std::string& levelName, int numberOfAttempts, int elapsedTimeInSec, bool hintUsed) override;
  void LogGameComplete(int numberOfCorrectAnswers) override;
  void SetScreenName(const std::string& screenName) override;
  void LogNewAppClicked() override;
  void LogNewAppDownload() override;
  void LogNewColoringAppClicked() override;
  void LogNewColoringAppDownload() override;
  void LogAdLoadRequest() override;
  void LogAdLoadFailed() override;
  void LogAdLoadSuceeed() override;
  void LogAdLoadNoInternet() override;
  void LogAdLoadDismiss() override;
  void LogAdView() override;
  void LogUserLevel(int level) override;
  void LogRewardedLevel(int level) override;
  void LogStickerOfTheDayButtonClicked() override;
  void LogStickerOfTheDayWatchVideo() override;
  void LogStickerOfTheDayRewarded() override;
  void LogZoredIviShareClick() override;
  void LogZoredIviShareCompleted() override;
  void LogZoredIviPictureTaken() override;
  void LogStickerAlbumView() override;
  void LogStickerAlbumVideoTab() override;
  void LogRewardedStickerClickLocked() override;
  void LogRewardedStickerClickUnLocked() override;
  void LogStickerClickLocked() override;
  void LogStickerClickUnLocked() override;
  void LogHandledException(const std::string& stackTrace) override;
  void LogTumblewickAppClicked() override;
  void LogEvent(const std::string& eventName, const std::vector<AnalyticsParameter>& parameters) override;
  void SetUserProperty(const std::string& name, const std::string& value) override;

  // The interstitial counts whose ads-count event is sent.
  static bool IsAdsCountMilestone(int count);

 private:
  // Every operation ends here: the log line, then the event, or the drop while the service is not available.
  void Send(const std::string& eventName, const std::vector<AnalyticsParameter>& parameters);
};
