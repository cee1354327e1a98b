#pragma once
// Every remotely tunable setting of the app, and the door to crash reports and push messages.
//
// Two wrappers implement it: RemoteServicesWrapperImplementation (the hosted service) and
// RemoteServicesWrapperStub (fixed values, for builds without the service). Read settings through
// RemoteServicesManager::Instance(); the remote integers are 64-bit: narrow them with NarrowRemoteInt.
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// The value of one (key, value) pair passed with a recorded exception: any printable value, or null.
class ExceptionParameterValue {
 public:
  ExceptionParameterValue(std::nullptr_t) {}  // NOLINT: implicit on purpose, as are the others
  ExceptionParameterValue(const char* text) {  // NOLINT
    if (text) text_ = text;
  }
  ExceptionParameterValue(std::string text) : text_(std::move(text)) {}       // NOLINT
  ExceptionParameterValue(std::string_view text) : text_(std::string(text)) {}  // NOLINT
  ExceptionParameterValue(bool b) : text_(b ? "True" : "False") {}             // NOLINT
  template <class N>
    requires(std::is_arithmetic_v<N> && !std::is_same_v<N, bool>)
  ExceptionParameterValue(N n) : text_(ToText(n)) {}  // NOLINT

  bool IsNull() const { return !text_.has_value(); }
  // The value's text; "" for null.
  std::string Text() const { return text_.value_or(""); }

 private:
  template <class N>
  static std::string ToText(N n) {
    if constexpr (std::is_floating_point_v<N>) {
      std::string s = std::to_string(n);
      while (s.size() > 1 && s.back() == '0') s.pop_back();
      if (!s.empty() && s.back() == '.') s.pop_back();
      return s;
    } else {
      return std::to_string(n);
    }
  }
  std::optional<std::string> text_;
};

using ExceptionParameter = std::pair<std::string, ExceptionParameterValue>;
using ExceptionParameters = std::vector<ExceptionParameter>;

class IRemoteServicesWrapper {
 public:
  virtual ~IRemoteServicesWrapper() = default;

  virtual bool IsAvailable() const = 0;
  virtual void InitializeApp() = 0;
  virtual bool AdsDisabled() const = 0;
  virtual int64_t ScreensFree() const = 0;
  virtual int64_t RatingFrequence() const = 0;
  virtual int64_t InterstitialAdsFrequence() const = 0;
  virtual int64_t InterstitialAdsFrequenceBalloons() const = 0;
  virtual int64_t BalloonsRoundCountToCelebrate() const = 0;
  virtual int64_t SoupRoundCountToCelebrate() const = 0;
  virtual int64_t AnimalsPuppetsRoundCountToCelebrate() const = 0;
  virtual int64_t NoInternetAdDuration() const = 0;
  virtual bool NoInternetEnabled() const = 0;
  virtual bool ShowNewApp() const = 0;
  virtual bool ShowColoringApp() const = 0;
  virtual bool ShowTumblewickApp() const = 0;
  virtual int64_t BoxesRoundCelebrate() const = 0;
  virtual int64_t SizesRoundCelebrate() const = 0;
  virtual std::string AdNetworkAppId() const = 0;
  virtual std::string AdNetworkBannerId() const = 0;
  virtual std::string AdNetworkInterstitialId() const = 0;
  virtual std::string AdNetworkRewardedId() const = 0;
  virtual std::string AdNetworkRewardedInterstitialId() const = 0;
  virtual bool UseRewardedInterstitialAds() const = 0;
  virtual int64_t RewardedInterstitialCountdown() const = 0;
  virtual bool VideoAdNetworkEnabled() const = 0;
  virtual std::string ProgressConfiguration() const = 0;
  virtual bool RewardedStickersEnabled() const = 0;
  virtual int64_t RewardedStickersMode() const = 0;
  virtual int64_t StickerOfTheDayMode() const = 0;
  virtual bool StickerOfTheDayToAlbum() const = 0;
  virtual bool StickerOfTheDayCloseDialogWhenCloseAd() const = 0;
  virtual std::string MainMenuSceneName() const = 0;
  virtual std::string ColoringButtonIcon() const = 0;
  virtual bool ShowMoreGamesButton() const = 0;
  virtual bool UseOnboarding() const = 0;
  virtual int64_t AnimalSoundsAdsFrequence() const = 0;
  virtual int64_t AnimalPuppetsAdsFrequence() const = 0;
  virtual int64_t EmotionsAdsFrequence() const = 0;
  virtual int64_t ClothesAdsFrequence() const = 0;
  virtual int64_t BeesAdsFrequence() const = 0;
  virtual bool RaiseAdEventsOnMainThread() const = 0;
  virtual bool AdNetworkDisableConsent() const = 0;
  virtual bool AdNetworkTagForUnderAgeOfConsent() const = 0;
  // Reports a caught, non-fatal failure; `parameters` (may be null) are (key, value) pairs of context.
  virtual void RecordException(const std::exception& exception, const ExceptionParameters* parameters) = 0;

  void RecordException(const std::exception& exception) { RecordException(exception, nullptr); }
  void RecordException(const std::exception& exception, const ExceptionParameters& parameters) {
    RecordException(exception, &parameters);
  }
};

// A remote 64-bit integer as an int count, frequency or index: values beyond the int range are clamped.
int NarrowRemoteInt(int64_t value);

// The text "No parameters", or one line "Key:{0} - Value:{1}\n" per pair, in order.
std::string FormatExceptionParameters(const ExceptionParameters* parameters);
// Writes the red "Exception Recorded" log line of a recorded exception; returns the stack trace it used.
std::string LogRecordedException(const std::exception& exception, const ExceptionParameters* parameters);

// The default of "progress_configuration": the stored preference "ProgressConfiguration" when set, else the
// localized text resource "progressConfiguration"; empty when neither exists.
std::string DefaultProgressConfigurationText();
