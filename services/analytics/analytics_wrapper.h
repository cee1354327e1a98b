/*
 * Declares the abstract set of reporting calls that features use, and the pair type that carries
 * the details of an event. Common events have a method of their own with typed arguments, while
 * LogEvent takes a free event name and a list of pairs for the others. The operations return
 * nothing, so a caller cannot learn from them whether an event was sent, dropped or only logged.
 */
#pragma once
// What every feature reports, behind one interface: AnalyticsWrapperImplementation sends the events to the
// hosted analytics service, AnalyticsWrapperStub only writes log lines.
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// One (name, value) pair of an event: the value is a text or a 64-bit integer.
struct AnalyticsParameter {
  std::string name;
  std::variant<std::string, int64_t> value;

  AnalyticsParameter(std::string n, std::string text) : name(std::move(n)), value(std::move(text)) {}
  // The text must not be null, since building a std::string from a null pointer is undefined.
  AnalyticsParameter(std::string n, const char* text) : name(std::move(n)), value(std::string(text)) {}
  AnalyticsParameter(std::string n, int64_t number) : name(std::move(n)), value(number) {}
  // Widens to the 64-bit alternative. Without this overload a literal 0 would be ambiguous, as it
  // converts equally well to int64_t and to a null const char*.
  AnalyticsParameter(std::string n, int number) : name(std::move(n)), value(static_cast<int64_t>(number)) {}
};

class IAnalyticsWrapper {
 public:
  virtual ~IAnalyticsWrapper() = default;

  virtual void LogGameStart() = 0;
  virtual void LogScreenDisplayed(int screenCount) = 0;
  virtual void LogLevelStart(const std::string& levelName) = 0;
  virtual void LogLevelWrongAnswer(const std::string& levelName) = 0;
  virtual void LogAdRewardPrompt(const std::string& adUnitId) = 0;
  virtual void LogAdRewardImpression(const std::string& adUnitId) = 0;
  virtual void LogLevelEnd(const std::string& levelName) = 0;
  virtual void LogLevelSuccess(const std::string& levelName, int numberOfAttempts, int elapsedTimeInSec,
                               bool hintUsed) = 0;
  virtual void LogLevelFail(const std::string& levelName, int numberOfAttempts, int elapsedTimeInSec,
                            bool hintUsed) = 0;
  virtual void LogGameComplete(int numberOfCorrectAnswers) = 0;
  virtual void SetScreenName(const std::string& screenName) = 0;
  virtual void LogNewAppClicked() = 0;
  virtual void LogNewAppDownload() = 0;
  virtual void LogNewColoringAppClicked() = 0;
  virtual void LogNewColoringAppDownload() = 0;
  virtual void LogAdLoadRequest() = 0;
  virtual void LogAdLoadFailed() = 0;
  virtual void LogAdLoadSuceeed() = 0;
  virtual void LogAdLoadNoInternet() = 0;
  virtual void LogAdLoadDismiss() = 0;
  // More than a report: the sending wrapper also advances the ads counter held by GameMaster, so
  // an extra call shifts which later views are reported.
  virtual void LogAdView() = 0;
  virtual void LogUserLevel(int level) = 0;
  virtual void LogRewardedLevel(int level) = 0;
  virtual void LogStickerOfTheDayButtonClicked() = 0;
  virtual void LogStickerOfTheDayWatchVideo() = 0;
  virtual void LogStickerOfTheDayRewarded() = 0;
  virtual void LogZoredIviShareClick() = 0;
  virtual void LogZoredIviShareCompleted() = 0;
  virtual void LogZoredIviPictureTaken() = 0;
  virtual void LogStickerAlbumView() = 0;
  virtual void LogStickerAlbumVideoTab() = 0;
  virtual void LogRewardedStickerClickLocked() = 0;
  virtual void LogRewardedStickerClickUnLocked() = 0;
  virtual void LogStickerClickLocked() = 0;
  virtual void LogStickerClickUnLocked() = 0;
  virtual void LogHandledException(const std::string& stackTrace) = 0;
  virtual void LogTumblewickAppClicked() = 0;
  virtual void LogEvent(const std::string& eventName, const std::vector<AnalyticsParameter>& parameters) = 0;
  // Neither wrapper passes the property on to a service; the stub writes it to the log.
  virtual void SetUserProperty(const std::string& name, const std::string& value) = 0;
};
