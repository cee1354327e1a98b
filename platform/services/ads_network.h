#pragma once
// The mobile ad network as the app sees it: start-up, request settings, a consent component, and four ad kinds
// (banner, interstitial, rewarded, rewarded interstitial) that are loaded, shown and report through callbacks.
//
// The network in use is CurrentAdNetwork(): the built-in stand-in (ads_stand_in.h) unless a test installs its
// own. Callbacks may arrive on any thread and at any later time; the app's controller brings every one of them
// to the main thread itself.
//
// Ad requests carry no targeting data: only the audience flags below, which every request of this app sets to
// its child audience.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace svc::ads {

enum class ChildDirectedTag { Unspecified, ChildDirected, NotChildDirected };
enum class UnderAgeOfConsentTag { Unspecified, UnderAge, NotUnderAge };
// The highest content rating an ad may carry (G: general audiences).
enum class MaxContentRating { Unspecified, G, PG, T, MA };
const char* MaxContentRatingName(MaxContentRating rating);

// Process-wide settings of the network, set before it starts.
struct RequestConfiguration {
  ChildDirectedTag childDirected = ChildDirectedTag::Unspecified;
  UnderAgeOfConsentTag underAgeOfConsent = UnderAgeOfConsentTag::Unspecified;
  MaxContentRating maxContentRating = MaxContentRating::Unspecified;
  std::vector<std::string> testDeviceIds;
};

// One ad request.
struct AdRequest {
  ChildDirectedTag childDirected = ChildDirectedTag::Unspecified;
  UnderAgeOfConsentTag underAgeOfConsent = UnderAgeOfConsentTag::Unspecified;
  MaxContentRating maxContentRating = MaxContentRating::Unspecified;
};

struct AdError {
  int code = 0;
  std::string message;
};

struct Reward {
  std::string type;
  double amount = 0;
};

struct InitializationStatus {
  std::map<std::string, std::string> adapters;  // adapter name to its state
};

enum class BannerOrientation { Landscape, Portrait };
enum class AdPosition { Bottom, Top };

// Size of a banner in screen pixels.
struct AdSize {
  int width = 0;
  int height = 0;
  BannerOrientation orientation = BannerOrientation::Landscape;
};

class BannerView {
 public:
  virtual ~BannerView() = default;
  std::function<void()> OnBannerAdLoaded;
  std::function<void(const AdError&)> OnBannerAdLoadFailed;
  std::function<void()> OnAdImpressionRecorded;
  std::function<void()> OnAdClicked;
  std::function<void()> OnAdFullScreenContentOpened;
  std::function<void()> OnAdFullScreenContentClosed;

  virtual void LoadAd(const AdRequest& request) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  // Frees the banner; no callback comes afterwards.
  virtual void Destroy() = 0;
};

// What every full-screen ad reports.
class FullScreenAd {
 public:
  virtual ~FullScreenAd() = default;
  std::function<void()> OnAdFullScreenContentOpened;
  std::function<void()> OnAdFullScreenContentClosed;
  std::function<void(const AdError&)> OnAdFullScreenContentFailed;
  std::function<void()> OnAdImpressionRecorded;
  std::function<void()> OnAdClicked;

  // False once shown (each ad shows once) or destroyed.
  virtual bool CanShowAd() const = 0;
  virtual void Destroy() = 0;
};

class InterstitialAd : public FullScreenAd {
 public:
  virtual void Show() = 0;
};

class RewardedAd : public FullScreenAd {
 public:
  // `onReward` runs when the viewer earned the reward (before the close).
  virtual void Show(std::function<void(const Reward&)> onReward) = 0;
};

class RewardedInterstitialAd : public FullScreenAd {
 public:
  virtual void Show(std::function<void(const Reward&)> onReward) = 0;
};

template <class Ad>
using LoadCallback = std::function<void(std::shared_ptr<Ad> ad, std::optional<AdError> error)>;

enum class ConsentStatus { Unknown, Required, NotRequired, Obtained };
const char* ConsentStatusName(ConsentStatus status);

// The network's consent component: the stored consent state, and gathering it (the state is brought up to date
// and the consent form is shown when the rules require one).
class ConsentComponent {
 public:
  virtual ~ConsentComponent() = default;
  virtual ConsentStatus Status() const = 0;
  // `done` gets an error when the state could not be updated or the form not shown.
  virtual void GatherConsent(std::function<void(std::optional<AdError>)> done) = 0;
};

class AdNetwork {
 public:
  virtual ~AdNetwork() = default;

  // Whether the app pauses while a full-screen ad shows (only some platforms honour it).
  virtual void SetPauseAppDuringFullScreenAds(bool pause) = 0;
  virtual void SetRaiseCallbacksOnMainThread(bool onMain) = 0;
  virtual void SetRequestConfiguration(const RequestConfiguration& configuration) = 0;
  // Starts the network; `done` gets a status, or nothing when the start failed.
  virtual void Initialize(std::function<void(std::optional<InitializationStatus>)> done) = 0;

  virtual std::shared_ptr<ConsentComponent> Consent() = 0;

  // The anchored adaptive size of a banner as wide as `width` screen pixels.
  virtual AdSize AnchoredAdaptiveBannerSize(BannerOrientation orientation, int width) = 0;
  virtual std::unique_ptr<BannerView> CreateBanner(const std::string& adUnitId, const AdSize& size,
                                                   AdPosition position) = 0;
  virtual void LoadInterstitial(const std::string& adUnitId, const AdRequest& request,
                                LoadCallback<InterstitialAd> done) = 0;
  virtual void LoadRewarded(const std::string& adUnitId, const AdRequest& request, LoadCallback<RewardedAd> done) = 0;
  virtual void LoadRewardedInterstitial(const std::string& adUnitId, const AdRequest& request,
                                        LoadCallback<RewardedInterstitialAd> done) = 0;
};

// The network the app uses: the built-in stand-in, made on first use, unless one was installed.
std::shared_ptr<AdNetwork> CurrentAdNetwork();
// Installs a network (null: the stand-in again on next use). Tests and tools.
void SetCurrentAdNetwork(std::shared_ptr<AdNetwork> network);

}  // namespace svc::ads
