#pragma once
// The wrapper that talks to the hosted remote-configuration service (platform/services): registers the in-app
// defaults, checks the service's dependencies, fetches once per launch and activates the fetched values;
// records handled exceptions as crash reports; logs push messages.
#include <atomic>

#include "platform/services/remote_config.h"
#include "platform/services/task.h"
#include "services/remote/remote_services_wrapper.h"

namespace svc {
struct PushMessage;
}

class RemoteServicesWrapperImplementation : public IRemoteServicesWrapper {
 public:
  bool IsAvailable() const override;
  void InitializeApp() override;
  bool AdsDisabled() const override;
  int64_t ScreensFree() const override;
  int64_t RatingFrequence() const override;
  int64_t InterstitialAdsFrequence() const override;
  int64_t InterstitialAdsFrequenceBalloons() const override;
  int64_t BalloonsRoundCountToCelebrate() const override;
  int64_t SoupRoundCountToCelebrate() const override;
  int64_t AnimalsPuppetsRoundCountToCelebrate() const override;
  int64_t NoInternetAdDuration() const override;
  bool NoInternetEnabled() const override;
  bool ShowNewApp() const override;
  bool ShowColoringApp() const override;
  bool ShowTumblewickApp() const override;
  int64_t BoxesRoundCelebrate() const override;
  int64_t SizesRoundCelebrate() const override;
  std::string AdNetworkAppId() const override;
  std::string AdNetworkBannerId() const override;
  std::string AdNetworkInterstitialId() const override;
  std::string AdNetworkRewardedId() const override;
  std::string AdNetworkRewardedInterstitialId() const override;
  bool UseRewardedInterstitialAds() const override;
  int64_t RewardedInterstitialCountdown() const override;
  bool VideoAdNetworkEnabled() const override;
  std::string ProgressConfiguration() const override;
  bool RewardedStickersEnabled() const override;
  int64_t RewardedStickersMode() const override;
  int64_t StickerOfTheDayMode() const override;
  bool StickerOfTheDayToAlbum() const override;
  bool StickerOfTheDayCloseDialogWhenCloseAd() const override;
  std::string MainMenuSceneName() const override;
  std::string ColoringButtonIcon() const override;
  bool ShowMoreGamesButton() const override;
  bool UseOnboarding() const override;
  int64_t AnimalSoundsAdsFrequence() const override;
  int64_t AnimalPuppetsAdsFrequence() const override;
  int64_t EmotionsAdsFrequence() const override;
  int64_t ClothesAdsFrequence() const override;
  int64_t BeesAdsFrequence() const override;
  bool RaiseAdEventsOnMainThread() const override;
  bool AdNetworkDisableConsent() const override;
  bool AdNetworkTagForUnderAgeOfConsent() const override;
  using IRemoteServicesWrapper::RecordException;
  void RecordException(const std::exception& exception, const ExceptionParameters* parameters) override;

  // Every key of the table that has a default, in table order, with the value registered for it.
  static svc::RemoteConfig::Defaults BuildDefaults();
  // The task-completion logger: logs how a task ended under an operation name; true when it completed.
  static bool LogTaskCompletion(const svc::Task& task, const std::string& operation);
  // Logs a received push message.
  static void OnMessageReceived(const svc::PushMessage& message);
  static void OnTokenReceived(const std::string& token);

  // Forgets the process-wide handle and flag, as in a fresh process. For tests.
  static void ResetProcessState();

 private:
  static void OnDependencyCheckDone(svc::DependencyStatus status);
  static void FetchDataAsync();
  static void FetchComplete(const svc::Task& task);
  static void LocalUpdate();

  // Process-wide: the service's application handle (null until the dependency check succeeds) and the
  // availability flag. Written once by the dependency check's continuation on the service's thread, read on
  // the main thread.
  static inline std::atomic<svc::App*> app_{nullptr};
  static inline std::atomic<bool> available_{false};
  // Main thread: an initialisation is under way (a second call must not register or fetch again).
  static inline bool initializing_ = false;
};
