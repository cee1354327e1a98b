/*
 * Writes one log line for each operation that the header does not already define with an empty
 * body. Nothing here checks availability, keeps a counter or calls a service, so these methods
 * work without any earlier setup of the remote services.
 */
#include "services/analytics/analytics_wrapper_stub.h"

#include "platform/runtime/log.h"

// The text after "LogEvent" is the method's name, whereas the sending wrapper logs the event name
// from AnalyticsNames. A log search that works with one wrapper may therefore find nothing with
// the other.
void AnalyticsWrapperStub::LogNewAppClicked() { rt::Log("LogEvent LogNewAppClicked"); }
void AnalyticsWrapperStub::LogNewAppDownload() { rt::Log("LogEvent LogNewAppDownload"); }
void AnalyticsWrapperStub::LogNewColoringAppClicked() { rt::Log("LogEvent LogNewColoringAppClicked"); }
void AnalyticsWrapperStub::LogNewColoringAppDownload() { rt::Log("LogEvent LogNewColoringAppDownload"); }
void AnalyticsWrapperStub::LogAdLoadRequest() { rt::Log("LogEvent LogAdLoadRequest"); }
void AnalyticsWrapperStub::LogAdLoadFailed() { rt::Log("LogEvent LogAdLoadFailed"); }
void AnalyticsWrapperStub::LogAdLoadSuceeed() { rt::Log("LogEvent LogAdLoadSuceeed"); }
void AnalyticsWrapperStub::LogAdLoadNoInternet() { rt::Log("LogEvent LogAdLoadNoInternet"); }
void AnalyticsWrapperStub::LogAdLoadDismiss() { rt::Log("LogEvent LogAdLoadDismiss"); }
// Leaves the ads counter in GameMaster alone and does not call the social network manager, so no
// milestones are reached through this wrapper.
void AnalyticsWrapperStub::LogAdView() { rt::Log("LogEvent LogAdView"); }
void AnalyticsWrapperStub::LogUserLevel(int level) { rt::Log("LogUserLevel" + std::to_string(level)); }
// The level is appended as decimal text: level 7 gives "LogRewardedLevel 7".
void AnalyticsWrapperStub::LogRewardedLevel(int level) { rt::Log("LogRewardedLevel " + std::to_string(level)); }
void AnalyticsWrapperStub::LogStickerOfTheDayButtonClicked() { rt::Log("LogEvent LogStickerOfTheDayButtonClicked"); }
void AnalyticsWrapperStub::LogStickerOfTheDayWatchVideo() { rt::Log("LogEvent LogStickerOfTheDayWatchVideo"); }
void AnalyticsWrapperStub::LogStickerOfTheDayRewarded() { rt::Log("LogEvent LogStickerOfTheDayRewarded"); }
void AnalyticsWrapperStub::LogZoredIviShareClick() { rt::Log("LogEvent LogZoredIviShareClick"); }
void AnalyticsWrapperStub::LogZoredIviShareCompleted() { rt::Log("LogEvent LogZoredIviShareCompleted"); }
void AnalyticsWrapperStub::LogZoredIviPictureTaken() { rt::Log("LogEvent LogZoredIviPictureTaken"); }
void AnalyticsWrapperStub::LogStickerAlbumView() { rt::Log("LogEvent LogStickerAlbumView"); }
void AnalyticsWrapperStub::LogStickerAlbumVideoTab() { rt::Log("LogEvent LogStickerAlbumVideoTab"); }
void AnalyticsWrapperStub::LogRewardedStickerClickLocked() { rt::Log("LogEvent LogRewardedStickerClickLocked"); }
void AnalyticsWrapperStub::LogRewardedStickerClickUnLocked() { rt::Log("LogEvent LogRewardedStickerClickUnLocked"); }
void AnalyticsWrapperStub::LogStickerClickLocked() { rt::Log("LogEvent LogStickerClickLocked"); }
void AnalyticsWrapperStub::LogStickerClickUnLocked() { rt::Log("LogEvent LogStickerClickUnLocked"); }
void AnalyticsWrapperStub::LogHandledException(const std::string& stackTrace) {
  rt::Log("LogHandledException" + stackTrace);
}
void AnalyticsWrapperStub::LogTumblewickAppClicked() { rt::Log("LogEvent LogTumblewickAppClicked"); }
// The parameters are left unnamed because only the event name is logged; their values cannot be
// seen in the log.
void AnalyticsWrapperStub::LogEvent(const std::string& eventName, const std::vector<AnalyticsParameter>&) {
  rt::Log("LogEvent " + eventName);
}
// Shows both arguments on one line: a name "mode" with the value "2" gives "SetUserProperty name:
// mode value: 2".
void AnalyticsWrapperStub::SetUserProperty(const std::string& name, const std::string& value) {
  rt::Log("SetUserProperty name: " + name + " value: " + value);
}
