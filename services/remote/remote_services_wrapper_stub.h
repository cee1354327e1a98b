/*
 * Implements the wrapper interface with constants, so callers need not know whether a remote
 * service exists. Nothing is fetched and there is no state, so the getters can be used without any
 * initialisation. Most constants equal the remote wrapper's in-app defaults, but a few differ on
 * purpose of neither class being derived from the other: a changed default has to be changed in
 * both places.
 */
#pragma once
// Fixed answers for builds or platforms without the remote service; exceptions go to the log only.
#include "services/remote/remote_services_wrapper.h"

class RemoteServicesWrapperStub : public IRemoteServicesWrapper {
 public:
  // Available from the start, since the answers are fixed and no dependency check is awaited.
  bool IsAvailable() const override { return true; }
  void InitializeApp() override {}
  bool AdsDisabled() const override { return false; }
  int64_t ScreensFree() const override { return 2; }
  int64_t RatingFrequence() const override { return 5; }
  int64_t InterstitialAdsFrequence() const override { return 2; }
  int64_t InterstitialAdsFrequenceBalloons() const override { return 4; }
  int64_t BalloonsRoundCountToCelebrate() const override { return 3; }
  int64_t SoupRoundCountToCelebrate() const override { return 4; }
  int64_t AnimalsPuppetsRoundCountToCelebrate() const override { return 3; }
  int64_t NoInternetAdDuration() const override { return 10; }
  // The remote wrapper's default is true.
  bool NoInternetEnabled() const override { return false; }
  bool ShowNewApp() const override { return true; }
  bool ShowColoringApp() const override { return true; }
  // The remote wrapper's default is false.
  bool ShowTumblewickApp() const override { return true; }
  // The remote wrapper's default is 3.
  int64_t BoxesRoundCelebrate() const override { return 4; }
  int64_t SizesRoundCelebrate() const override { return 5; }
  std::string AdNetworkAppId() const override;
  std::string AdNetworkBannerId() const override;
  std::string AdNetworkInterstitialId() const override;
  std::string AdNetworkRewardedId() const override;
  std::string AdNetworkRewardedInterstitialId() const override;
  bool UseRewardedInterstitialAds() const override { return false; }
  int64_t RewardedInterstitialCountdown() const override { return 5; }
  bool VideoAdNetworkEnabled() const override { return false; }
  // The packaged text is returned as it is, even when empty; the remote wrapper registers it as
  // its default only when it is not.
  std::string ProgressConfiguration() const override { return DefaultProgressConfigurationText(); }
  // The remote wrapper registers no default for this key, so it reads false there until the server
  // sends a value.
  bool RewardedStickersEnabled() const override { return true; }
  int64_t RewardedStickersMode() const override { return 1; }
  int64_t StickerOfTheDayMode() const override { return 0; }
  bool StickerOfTheDayToAlbum() const override { return false; }
  bool StickerOfTheDayCloseDialogWhenCloseAd() const override { return true; }
  std::string MainMenuSceneName() const override;
  // Ends in ab2, where the remote default ends in ab1, so the two wrappers name different icons.
  std::string ColoringButtonIcon() const override { return "btn_tumblewick_ab2"; }
  bool ShowMoreGamesButton() const override { return true; }
  bool UseOnboarding() const override { return false; }
  int64_t AnimalSoundsAdsFrequence() const override { return 1; }
  int64_t AnimalPuppetsAdsFrequence() const override { return 1; }
  int64_t EmotionsAdsFrequence() const override { return 1; }
  int64_t ClothesAdsFrequence() const override { return 1; }
  int64_t BeesAdsFrequence() const override { return 1; }
  bool RaiseAdEventsOnMainThread() const override { return true; }
  bool AdNetworkDisableConsent() const override { return false; }
  bool AdNetworkTagForUnderAgeOfConsent() const override { return true; }
  using IRemoteServicesWrapper::RecordException;
  // The trace returned by the logger is dropped, as there is no report to attach it to.
  void RecordException(const std::exception& exception, const ExceptionParameters* parameters) override {
    LogRecordedException(exception, parameters);
  }
};
