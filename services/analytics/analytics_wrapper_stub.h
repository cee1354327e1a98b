/*
 * Implements the whole analytics interface without a service behind it, so callers need no special
 * case for such builds. The operations split in two groups: those with an empty body here leave no
 * trace at all, and the others are defined in the source file and write to the log. The object
 * holds no data.
 */
#pragma once
// A wrapper that sends nothing and only writes log lines (builds without the analytics service).
#include <string>
#include <vector>

#include "services/analytics/analytics_wrapper.h"

class AnalyticsWrapperStub : public IAnalyticsWrapper {
 public:
  // Unlike the sending wrapper, this does not initialise the social network manager.
  void LogGameStart() override {}
  void LogScreenDisplayed(int) override {}
  void LogLevelStart(const std::string&) override {}
  void LogLevelWrongAnswer(const std::string&) override {}
  void LogAdRewardPrompt(const std::string&) override {}
  void LogAdRewardImpression(const std::string&) override {}
  void LogLevelEnd(const std::string&) override {}
  // Ignored arguments stay unnamed, which avoids unused-parameter warnings; their types must still
  // match the interface or override fails to compile.
  void LogLevelSuccess(const std::string&, int, int, bool) override {}
  void LogLevelFail(const std::string&, int, int, bool) override {}
  void LogGameComplete(int) override {}
  void SetScreenName(const std::string&) override {}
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
};
