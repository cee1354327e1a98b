// Remote configuration values as the app finds them: the stored copy of fetched and activated values
// ("remote_config.json" in the data folder) and, inside it, any JSON value for any key. Any bytes must load (or
// be moved aside) without a crash, and every setting the app reads must come out as a usable value.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "core/scene_flow.h"
#include "core/scene_names.h"
#include "platform/runtime/log.h"
#include "platform/runtime/prefs.h"
#include "platform/runtime/runtime.h"
#include "platform/services/remote_config.h"
#include "platform/services/services.h"
#include "progress/progression_manager.h"
#include "services/remote/remote_services_manager.h"
#include "services/remote/remote_services_wrapper_implementation.h"

namespace {

namespace fs = std::filesystem;

void Write(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Reads every setting the way the app does.
void ReadEverySetting(IRemoteServicesWrapper& w) {
  int64_t ints[] = {w.ScreensFree(), w.RatingFrequence(), w.InterstitialAdsFrequence(),
                    w.InterstitialAdsFrequenceBalloons(), w.BalloonsRoundCountToCelebrate(),
                    w.SoupRoundCountToCelebrate(), w.AnimalsPuppetsRoundCountToCelebrate(), w.NoInternetAdDuration(),
                    w.BoxesRoundCelebrate(), w.SizesRoundCelebrate(), w.RewardedInterstitialCountdown(),
                    w.RewardedStickersMode(), w.StickerOfTheDayMode(), w.AnimalSoundsAdsFrequence(),
                    w.AnimalPuppetsAdsFrequence(), w.EmotionsAdsFrequence(), w.ClothesAdsFrequence(),
                    w.BeesAdsFrequence()};
  for (int64_t v : ints) {
    int n = NarrowRemoteInt(v);
    // The narrowed value keeps its sign and never wraps.
    if ((v > 0 && n <= 0) || (v < 0 && n >= 0) || (v == 0 && n != 0)) __builtin_trap();
  }
  (void)w.AdsDisabled();
  (void)w.NoInternetEnabled();
  (void)w.ShowNewApp();
  (void)w.ShowColoringApp();
  (void)w.ShowTumblewickApp();
  (void)w.UseRewardedInterstitialAds();
  (void)w.VideoAdNetworkEnabled();
  (void)w.RewardedStickersEnabled();
  (void)w.StickerOfTheDayToAlbum();
  (void)w.StickerOfTheDayCloseDialogWhenCloseAd();
  (void)w.ShowMoreGamesButton();
  (void)w.UseOnboarding();
  (void)w.RaiseAdEventsOnMainThread();
  (void)w.AdNetworkDisableConsent();
  (void)w.AdNetworkTagForUnderAgeOfConsent();
  (void)w.AdNetworkAppId();
  (void)w.AdNetworkBannerId();
  (void)w.AdNetworkInterstitialId();
  (void)w.AdNetworkRewardedId();
  (void)w.AdNetworkRewardedInterstitialId();
  (void)w.ColoringButtonIcon();
  (void)w.ProgressConfiguration();
  (void)w.MainMenuSceneName();
  // The menu every return goes to is always one of the app's menu scenes, whatever the server sends.
  std::string menu = SceneFlow::MainMenuSceneName();
  if (menu != SceneNames::Menu4 && menu != SceneNames::Menu4Halloween && menu != SceneNames::MainMenu)
    __builtin_trap();
  // The level table in use is always valid: remote text that is not one is never applied.
  ProgressionManager::ResetConfiguration();
  for (const auto& level : ProgressionManager::Configuration().Levels)
    if (level.P < 1) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rt::SetLogQuiet(true);
  static const fs::path dir = fs::temp_directory_path() / ("wp-fuzz-remote-" + std::to_string(::getpid()));
  static rt::Runtime* runtime = [] {
    fs::create_directories(dir);
    auto* r = new rt::Runtime();  // lives for the process: the progress rules read its store
    r->prefs().Open(dir / "prefs.json");
    svc::ConfigureServices({"", dir});
    RemoteServicesManager::SetInstance(std::make_shared<RemoteServicesWrapperImplementation>());
    return r;
  }();
  (void)runtime;
  const fs::path file = dir / "remote_config.json";
  std::string text(reinterpret_cast<const char*>(data), size);

  // The stored file as it is.
  Write(file, text);
  svc::RemoteConfig::DefaultInstance().ReloadStoredValues();
  ReadEverySetting(*RemoteServicesManager::Instance());

  // The same bytes as the values a fetch activated.
  auto values = nlohmann::json::parse(text, nullptr, false);
  if (values.is_object()) {
    Write(file, nlohmann::json{{"active", values}, {"fetched", values}, {"lastFetchStatus", "Success"}}.dump());
    svc::RemoteConfig::DefaultInstance().ReloadStoredValues();
    ReadEverySetting(*RemoteServicesManager::Instance());
  }
  return 0;
}
