/*
 * Supplies the app's remotely tunable settings and reports handled exceptions. Start-up runs as a
 * chain: defaults are registered, dependencies are checked, control hops to the main thread,
 * messaging is hooked up if the check succeeded, and a fetch follows whose success leads to
 * activation and a local update. The getters keep no copy; they ask the configuration service by
 * key, so an answer can change once fetched values are activated. The handle, the availability
 * flag and the in-progress flag are static, shared by every instance, and InitializeApp uses them
 * to refuse a second start.
 */
#include "services/remote/remote_services_wrapper_implementation.h"

#include <fmt/format.h>

#include <typeinfo>

#include "core/game_configuration.h"
#include "core/settings_file.h"
#include "platform/runtime/log.h"
#include "platform/services/crash_reports.h"
#include "platform/services/main_thread.h"
#include "platform/services/messaging.h"
#include "services/remote/remote_keys.h"
#include "services/remote/remote_services_manager.h"

namespace remote_services_wrapper_implementation {

// Looked up again at each use; no reference to the service is kept in this code.
svc::RemoteConfig& Config() { return svc::RemoteConfig::DefaultInstance(); }
bool Bool(const char* key) { return Config().GetBoolean(key); }
// Whole numbers come back as 64-bit here even though most of their defaults are registered as
// int32_t.
int64_t Long(const char* key) { return Config().GetLong(key); }
std::string Text(const char* key) { return Config().GetString(key); }

// Packaged settings file that provides the default ad network ids; the stub reads its ids from the
// same path.
constexpr const char* kAdSettings = "config/RemoteServices";

}  // namespace remote_services_wrapper_implementation

namespace rswi = remote_services_wrapper_implementation;

// Builds the list from literals, packaged settings and the game configuration. Nothing is
// registered here; InitializeApp hands the result to the service. A new key with a fixed default
// needs a line here, otherwise reads have no in-app value to fall back on until the server sends
// one.
svc::RemoteConfig::Defaults RemoteServicesWrapperImplementation::BuildDefaults() {
  using J = svc::RemoteConfig::Value;
  svc::RemoteConfig::Defaults d;
  auto add = [&d](const char* key, J value) { d.emplace_back(key, std::move(value)); };
  // An absent default and an empty default are different things: when the packaged setting is
  // empty the key is left out of the list altogether, instead of being registered with an empty
  // string.
  auto addSetting = [&add](const char* key, const char* setting) {
    std::string value = SettingText(rswi::kAdSettings, setting);
    if (!value.empty()) add(key, value);
  };
  add(RemoteKeys::AdsDisabled, false);
  add(RemoteKeys::ScreensFree, int32_t{2});
  add(RemoteKeys::RatingFrequence, int32_t{5});
  add(RemoteKeys::InterstitialAdsFrequence, int32_t{2});
  add(RemoteKeys::InterstitialAdsFrequenceBalloons, int32_t{4});
  add(RemoteKeys::BalloonsRoundCountToCelebrate, int32_t{3});
  add(RemoteKeys::SoupRoundCountToCelebrate, int32_t{4});
  add(RemoteKeys::AnimalsPuppetsRoundCountToCelebrate, int32_t{3});
  add(RemoteKeys::NoInternetAdDuration, int32_t{10});
  add(RemoteKeys::NoInternetEnabled, true);
  add(RemoteKeys::ShowNewApp, true);
  add(RemoteKeys::ShowColoringApp, true);
  add(RemoteKeys::ShowTumblewickApp, false);
  add(RemoteKeys::BoxesRoundCelebrate, int32_t{3});
  add(RemoteKeys::SizesRoundCelebrate, int32_t{5});
  addSetting(RemoteKeys::AdNetworkAppId, "AdNetworkAppId");
  addSetting(RemoteKeys::AdNetworkBannerId, "AdNetworkBannerId");
  addSetting(RemoteKeys::AdNetworkInterstitialId, "AdNetworkInterstitialId");
  addSetting(RemoteKeys::AdNetworkRewardedId, "AdNetworkRewardedId");
  addSetting(RemoteKeys::AdNetworkRewardedInterstitialId, "AdNetworkRewardedInterstitialId");
  add(RemoteKeys::UseRewardedInterstitialAds, false);
  add(RemoteKeys::RewardedInterstitialCountdown, int32_t{5});
  add(RemoteKeys::VideoAdNetworkEnabled, false);
  // Same rule as addSetting: with no packaged progress text the key gets no default.
  if (std::string progress = DefaultProgressConfigurationText(); !progress.empty())
    add(RemoteKeys::ProgressConfiguration, progress);
  // "rewarded_stickers_enabled" has no default: it is false until the server sends a value.
  add(RemoteKeys::RewardedStickersMode, int64_t{1});
  add(RemoteKeys::StickerOfTheDayMode, int64_t{0});
  add(RemoteKeys::StickerOfTheDayToAlbum, false);
  add(RemoteKeys::StickerOfTheDayCloseDialogWhenCloseAd, true);
  // The default scene comes from the game configuration, the same source the stub falls back to,
  // so both wrappers agree until the server or a campaign overrides it.
  add(RemoteKeys::MainMenuSceneName, GameConfiguration::MainMenuScene());
  add(RemoteKeys::ColoringButtonIcon, "btn_tumblewick_ab1");
  add(RemoteKeys::ShowMoreGamesButton, true);
  add(RemoteKeys::UseOnboarding, false);
  add(RemoteKeys::AnimalSoundsAdsFrequence, int32_t{1});
  add(RemoteKeys::AnimalPuppetsAdsFrequence, int32_t{1});
  add(RemoteKeys::EmotionsAdsFrequence, int32_t{1});
  add(RemoteKeys::ClothesAdsFrequence, int32_t{1});
  add(RemoteKeys::BeesAdsFrequence, int32_t{1});
  add(RemoteKeys::RaiseAdEventsOnMainThread, true);
  add(RemoteKeys::AdNetworkDisableConsent, false);
  add(RemoteKeys::AdNetworkTagForUnderAgeOfConsent, true);
  return d;
}

// ---- initialisation, fetch and activation ----

void RemoteServicesWrapperImplementation::InitializeApp() {
  // Two conditions cover two periods. initializing_ holds from the first call until FetchComplete,
  // and app_ holds for good once the dependency check has succeeded. After a failed check app_
  // stays null, so a call made after the fetch has ended starts the whole sequence again.
  if (app_.load(std::memory_order_acquire) || initializing_) {
    rt::Log("Remote services are already initialized");
    return;
  }
  initializing_ = true;
  rt::Log("Initializing remote services...");
  // The completion only logs. The dependency check below is started without waiting for it.
  rswi::Config().SetDefaultsAsync(BuildDefaults(), [](const svc::Task&) { rt::Log("RemoteConfig configured and ready!"); });

  // Taken on the calling thread before the check starts, and captured by value so the continuation
  // still has it after this method has returned.
  auto target = svc::BindMainThread();
  svc::App::CheckAndFixDependenciesAsync([target](svc::DependencyStatus status) {
    // On the service's thread: publish the handle and the flag, and hand the rest to the main thread.
    if (status == svc::DependencyStatus::Available) {
      // The flag is stored before the handle, both with release order, so a thread that loads a
      // non-null app_ with acquire order also sees available_ as true.
      available_.store(true, std::memory_order_release);
      app_.store(svc::App::DefaultInstance(), std::memory_order_release);
    }
    // Posted for a failed check too, because OnDependencyCheckDone logs the failure and still has
    // to start the fetch.
    svc::PostToMain(target, [status] { OnDependencyCheckDone(status); });
  });
}

// Main-thread half of the dependency check. Messaging is set up only when the check succeeded; the
// fetch is started in both cases.
void RemoteServicesWrapperImplementation::OnDependencyCheckDone(svc::DependencyStatus status) {
  if (status != svc::DependencyStatus::Available) {
    rt::LogError(fmt::format("Could not resolve all remote services dependencies: {}",
                             svc::DependencyStatusName(status)));
  } else {
    auto& messaging = svc::Messaging::DefaultInstance();
    // Both handlers are static members, so the messaging service holds plain function pointers and
    // no wrapper object has to stay alive for them.
    messaging.AddMessageReceived(&RemoteServicesWrapperImplementation::OnMessageReceived);
    messaging.AddTokenReceived(&RemoteServicesWrapperImplementation::OnTokenReceived);
    rt::Log("Remote messaging initialized");
    // The outcome is logged and otherwise ignored. The fetch below does not wait for the user's
    // answer to the permission request.
    messaging.RequestPermissionAsync([](const svc::Task& task) { LogTaskCompletion(task, "RequestPermissionAsync"); });
  }
  // Must run after a failed check as well: FetchComplete is what clears initializing_, and without
  // it every later InitializeApp call would be turned away as already initialized.
  FetchDataAsync();
}

void RemoteServicesWrapperImplementation::FetchDataAsync() {
  rt::Log("Fetching data...");
  rswi::Config().FetchAsync(std::chrono::seconds(0), &RemoteServicesWrapperImplementation::FetchComplete);
}

// Works in two stages. The task's own outcome is only logged; what happens next depends on the
// fetch status the service reports. Activation is requested for Success alone, so after any other
// status the values already active stay in force.
void RemoteServicesWrapperImplementation::FetchComplete(const svc::Task& task) {
  if (task.IsCanceled()) rt::Log("Fetch canceled.");
  else if (task.IsFaulted()) rt::Log("Fetch encountered an error.");
  else rt::Log("Fetch completed successfully!");

  svc::ConfigInfo info = rswi::Config().Info();
  switch (info.lastFetchStatus) {
    case svc::LastFetchStatus::Pending:
      rt::Log("Latest Fetch call still pending.");
      break;
    case svc::LastFetchStatus::Failure:
      // Throttling is the one failure with its own message, since the service gives a time at
      // which it ends. Every other reason shares the general text.
      if (info.lastFetchFailureReason == svc::FetchFailureReason::Throttled)
        rt::Log("Fetch throttled until " + svc::FormatServiceTime(info.throttledEndTime));
      else
        rt::Log("Fetch failed for unknown reason");
      break;
    case svc::LastFetchStatus::Success: {
      // Built now and captured by value, because the activation callback may run after this
      // function and its locals are gone.
      std::string line =
          fmt::format("Remote data loaded and ready (last fetch time {0}).", svc::FormatServiceTime(info.fetchTime));
      rt::Log(line);
      // The local update reads the active values, so it runs once activation has completed.
      rswi::Config().ActivateAsync([line](const svc::Task&, bool) {
        // The callback looks at neither the task nor the bool it receives, so the local update
        // runs whatever activation reported.
        rt::Log(line);
        LocalUpdate();
      });
      break;
    }
    case svc::LastFetchStatus::NoFetchYet:
      break;
  }
  // Reached for every status, including Pending and NoFetchYet. It does not wait for ActivateAsync
  // to finish; if the dependency check succeeded, the non-null app_ goes on blocking a second
  // initialisation.
  initializing_ = false;
}

// Reacts to values that really came from the server. HasRemoteValue is asked instead of reading
// the value, because a read would also be answered by the in-app default. Ad network ids are only
// logged, as their getters read them afresh; the progress configuration is passed on through the
// manager's hook.
void RemoteServicesWrapperImplementation::LocalUpdate() {
  auto& config = rswi::Config();
  if (config.HasRemoteValue(RemoteKeys::AdNetworkAppId) || config.HasRemoteValue(RemoteKeys::AdNetworkBannerId) ||
      config.HasRemoteValue(RemoteKeys::AdNetworkInterstitialId))
    rt::Log("Ad network keys received from the remote configuration");
  if (config.HasRemoteValue(RemoteKeys::ProgressConfiguration)) {
    rt::Log("Progress configuration received from the remote configuration");
    // The hook may be unset, so it is tested before the call. It takes no argument: whoever
    // installs it has to fetch the new text itself, for instance through ProgressConfiguration().
    if (RemoteServicesManager::updateLocalProgressConfiguration) RemoteServicesManager::updateLocalProgressConfiguration();
  }
}

// The states are tested in a fixed order, cancelled, faulted, completed, so true means the task
// ended without cancellation or fault. A task in none of these states logs nothing and gives
// false.
bool RemoteServicesWrapperImplementation::LogTaskCompletion(const svc::Task& task, const std::string& operation) {
  if (task.IsCanceled()) {
    rt::Log(operation + " canceled.");
    return false;
  }
  if (task.IsFaulted()) {
    rt::Log(operation + " encounted an error.");
    for (const auto& error : task.errors) {
      std::string line;
      // The prefix appears only when the error carries a service code. With code 7 and message
      // "denied" the line is "Error.7: denied"; without a code it is just "denied".
      if (error.serviceErrorCode) line = fmt::format("Error.{0}: ", *error.serviceErrorCode);
      rt::Log(line + error.message);
    }
    return false;
  }
  if (task.IsCompleted()) {
    rt::Log(operation + " completed");
    return true;
  }
  return false;
}

// Writes the message to the log and does nothing else with it. Each part is optional: an absent
// notification, an empty sender or link, or an empty data map leaves out its lines.
void RemoteServicesWrapperImplementation::OnMessageReceived(const svc::PushMessage& message) {
  rt::Log("Received a new message");
  if (message.notification) {
    rt::Log("title: " + message.notification->title);
    rt::Log("body: " + message.notification->body);
  }
  if (!message.from.empty()) rt::Log("from: " + message.from);
  if (!message.link.empty()) rt::Log("link: " + message.link);
  if (!message.data.empty()) {
    rt::Log("data:");
    for (const auto& [key, value] : message.data) rt::Log("  " + key + ": " + value);
  }
}

void RemoteServicesWrapperImplementation::OnTokenReceived(const std::string&) {
  // The token itself is never logged, stored or sent anywhere by the app.
  rt::Log("Received a messaging registration token");
}

void RemoteServicesWrapperImplementation::RecordException(const std::exception& exception,
                                                          const ExceptionParameters* parameters) {
  // Logging comes first so that the exception is in the log even when the service is unavailable.
  // The trace it returns is reused in the crash report.
  std::string trace = LogRecordedException(exception, parameters);
  // Until the dependency check has succeeded, the log entry is the only record; the exception is
  // not queued for a later report.
  if (!available_.load(std::memory_order_acquire)) return;
  auto& reports = svc::CrashReports::DefaultInstance();
  // Keys are set before the report is recorded so that they are in place for it. A null parameters
  // pointer means no keys, and a null value is sent as the text "NULL".
  if (parameters)
    for (const auto& [key, value] : *parameters) reports.SetCustomKey(key, value.IsNull() ? "NULL" : value.Text());
  // typeid on the reference yields the dynamic type, so a std::runtime_error passed as
  // std::exception is reported under its own name. The name is demangled because name() may return
  // a compiler-encoded form.
  reports.RecordException({svc::DemangledTypeName(typeid(exception).name()), exception.what(), trace});
}

// Clears the guards so that InitializeApp can run again. It cancels nothing: a dependency check
// still under way can store the handle and flag after this returns, so let pending work finish
// first.
void RemoteServicesWrapperImplementation::ResetProcessState() {
  app_.store(nullptr);
  available_.store(false);
  initializing_ = false;
}

// ---- settings: each read asks the service for the key's active value ----

bool RemoteServicesWrapperImplementation::IsAvailable() const { return available_.load(std::memory_order_acquire); }
bool RemoteServicesWrapperImplementation::AdsDisabled() const { return rswi::Bool(RemoteKeys::AdsDisabled); }
// Registered as int32_t 2, returned as int64_t 2 until a fetched value has been activated.
int64_t RemoteServicesWrapperImplementation::ScreensFree() const { return rswi::Long(RemoteKeys::ScreensFree); }
int64_t RemoteServicesWrapperImplementation::RatingFrequence() const { return rswi::Long(RemoteKeys::RatingFrequence); }
int64_t RemoteServicesWrapperImplementation::InterstitialAdsFrequence() const {
  return rswi::Long(RemoteKeys::InterstitialAdsFrequence);
}
int64_t RemoteServicesWrapperImplementation::InterstitialAdsFrequenceBalloons() const {
  return rswi::Long(RemoteKeys::InterstitialAdsFrequenceBalloons);
}
int64_t RemoteServicesWrapperImplementation::BalloonsRoundCountToCelebrate() const {
  return rswi::Long(RemoteKeys::BalloonsRoundCountToCelebrate);
}
int64_t RemoteServicesWrapperImplementation::SoupRoundCountToCelebrate() const {
  return rswi::Long(RemoteKeys::SoupRoundCountToCelebrate);
}
int64_t RemoteServicesWrapperImplementation::AnimalsPuppetsRoundCountToCelebrate() const {
  return rswi::Long(RemoteKeys::AnimalsPuppetsRoundCountToCelebrate);
}
int64_t RemoteServicesWrapperImplementation::NoInternetAdDuration() const {
  return rswi::Long(RemoteKeys::NoInternetAdDuration);
}
// On by default here, while the stub answers false.
bool RemoteServicesWrapperImplementation::NoInternetEnabled() const { return rswi::Bool(RemoteKeys::NoInternetEnabled); }
bool RemoteServicesWrapperImplementation::ShowNewApp() const { return rswi::Bool(RemoteKeys::ShowNewApp); }
bool RemoteServicesWrapperImplementation::ShowColoringApp() const { return rswi::Bool(RemoteKeys::ShowColoringApp); }
bool RemoteServicesWrapperImplementation::ShowTumblewickApp() const { return rswi::Bool(RemoteKeys::ShowTumblewickApp); }
int64_t RemoteServicesWrapperImplementation::BoxesRoundCelebrate() const {
  return rswi::Long(RemoteKeys::BoxesRoundCelebrate);
}
int64_t RemoteServicesWrapperImplementation::SizesRoundCelebrate() const {
  return rswi::Long(RemoteKeys::SizesRoundCelebrate);
}
// The packaged setting is only the default for this id; a value activated from the server replaces
// it.
std::string RemoteServicesWrapperImplementation::AdNetworkAppId() const { return rswi::Text(RemoteKeys::AdNetworkAppId); }
std::string RemoteServicesWrapperImplementation::AdNetworkBannerId() const {
  return rswi::Text(RemoteKeys::AdNetworkBannerId);
}
std::string RemoteServicesWrapperImplementation::AdNetworkInterstitialId() const {
  return rswi::Text(RemoteKeys::AdNetworkInterstitialId);
}
std::string RemoteServicesWrapperImplementation::AdNetworkRewardedId() const {
  return rswi::Text(RemoteKeys::AdNetworkRewardedId);
}
std::string RemoteServicesWrapperImplementation::AdNetworkRewardedInterstitialId() const {
  return rswi::Text(RemoteKeys::AdNetworkRewardedInterstitialId);
}
bool RemoteServicesWrapperImplementation::UseRewardedInterstitialAds() const {
  return rswi::Bool(RemoteKeys::UseRewardedInterstitialAds);
}
int64_t RemoteServicesWrapperImplementation::RewardedInterstitialCountdown() const {
  return rswi::Long(RemoteKeys::RewardedInterstitialCountdown);
}
bool RemoteServicesWrapperImplementation::VideoAdNetworkEnabled() const {
  return rswi::Bool(RemoteKeys::VideoAdNetworkEnabled);
}
// Returns the configuration as raw text, without parsing or checking it. LocalUpdate's hook
// signals when a server version has become active.
std::string RemoteServicesWrapperImplementation::ProgressConfiguration() const {
  return rswi::Text(RemoteKeys::ProgressConfiguration);
}
// The one boolean key here without a registered default; the stub answers true instead.
bool RemoteServicesWrapperImplementation::RewardedStickersEnabled() const {
  return rswi::Bool(RemoteKeys::RewardedStickersEnabled);
}
int64_t RemoteServicesWrapperImplementation::RewardedStickersMode() const {
  return rswi::Long(RemoteKeys::RewardedStickersMode);
}
int64_t RemoteServicesWrapperImplementation::StickerOfTheDayMode() const {
  return rswi::Long(RemoteKeys::StickerOfTheDayMode);
}
bool RemoteServicesWrapperImplementation::StickerOfTheDayToAlbum() const {
  return rswi::Bool(RemoteKeys::StickerOfTheDayToAlbum);
}
bool RemoteServicesWrapperImplementation::StickerOfTheDayCloseDialogWhenCloseAd() const {
  return rswi::Bool(RemoteKeys::StickerOfTheDayCloseDialogWhenCloseAd);
}
// A running campaign takes precedence over the remote value. The hook is asked at every call, so
// the answer changes as soon as a campaign starts or ends; an unset hook or an empty name falls
// through to the configured scene.
std::string RemoteServicesWrapperImplementation::MainMenuSceneName() const {
  if (RemoteServicesManager::runningCampaignMenuScene) {
    std::string campaignMenu = RemoteServicesManager::runningCampaignMenuScene();
    if (!campaignMenu.empty()) return campaignMenu;
  }
  return rswi::Text(RemoteKeys::MainMenuSceneName);
}
std::string RemoteServicesWrapperImplementation::ColoringButtonIcon() const {
  return rswi::Text(RemoteKeys::ColoringButtonIcon);
}
bool RemoteServicesWrapperImplementation::ShowMoreGamesButton() const {
  return rswi::Bool(RemoteKeys::ShowMoreGamesButton);
}
bool RemoteServicesWrapperImplementation::UseOnboarding() const { return rswi::Bool(RemoteKeys::UseOnboarding); }
int64_t RemoteServicesWrapperImplementation::AnimalSoundsAdsFrequence() const {
  return rswi::Long(RemoteKeys::AnimalSoundsAdsFrequence);
}
int64_t RemoteServicesWrapperImplementation::AnimalPuppetsAdsFrequence() const {
  return rswi::Long(RemoteKeys::AnimalPuppetsAdsFrequence);
}
int64_t RemoteServicesWrapperImplementation::EmotionsAdsFrequence() const {
  return rswi::Long(RemoteKeys::EmotionsAdsFrequence);
}
int64_t RemoteServicesWrapperImplementation::ClothesAdsFrequence() const {
  return rswi::Long(RemoteKeys::ClothesAdsFrequence);
}
int64_t RemoteServicesWrapperImplementation::BeesAdsFrequence() const { return rswi::Long(RemoteKeys::BeesAdsFrequence); }
// Read on each call like the other settings, so code that caches the answer will not notice a
// later activation.
bool RemoteServicesWrapperImplementation::RaiseAdEventsOnMainThread() const {
  return rswi::Bool(RemoteKeys::RaiseAdEventsOnMainThread);
}
bool RemoteServicesWrapperImplementation::AdNetworkDisableConsent() const {
  return rswi::Bool(RemoteKeys::AdNetworkDisableConsent);
}
bool RemoteServicesWrapperImplementation::AdNetworkTagForUnderAgeOfConsent() const {
  return rswi::Bool(RemoteKeys::AdNetworkTagForUnderAgeOfConsent);
}
