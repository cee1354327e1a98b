#pragma once
// A fresh "process" for the application core's tests: its own runtime with the app's components, a store in a
// temporary data folder, services and class-level state reset, device facts restored afterwards.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/registration.h"
#include "core/courtain.h"
#include "core/game_master.h"
#include "core/placeholder_controller.h"
#include "platform/headless/headless.h"
#include "platform/runtime/device.h"
#include "platform/runtime/log.h"
#include "platform/runtime/prefs.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/runtime.h"
#include "platform/services/ads_stand_in.h"
#include "platform/services/http_get.h"
#include "platform/services/services.h"
#include "platform/services/worker.h"
#include "services/ads/ads_manager.h"
#include "services/ads/network_manager.h"
#include "services/ads/no_internet_ad_dialog.h"
#include "services/ads/screens_manager.h"
#include "services/remote/remote_services_manager.h"
#include "services/remote/remote_services_wrapper_implementation.h"
#include "tests/temp_folder.h"

namespace app_harness {

namespace fs = std::filesystem;

using TempFolder = test_support::TempFolder;

// Class-level state of the app that a new process starts without.
inline void ResetProcessState() {
  svc::ResetServicesForTests();
  RemoteServicesWrapperImplementation::ResetProcessState();
  RemoteServicesManager::SetInstance(nullptr);
  RemoteServicesManager::runningCampaignMenuScene = nullptr;
  RemoteServicesManager::updateLocalProgressConfiguration = nullptr;
  GameMaster::instance.Reset();
  GameMaster::onSettingsLoaded = nullptr;
  GameMaster::onMusicVolumeChanged = nullptr;
  GameMaster::onFXVolumeChanged = nullptr;
  GameMaster::locatedResourceResolver = nullptr;
  GameMaster::OnLanguageChanged.Clear();
  MainMenuCurtainFlag::StartWithLoadingImage = false;
  PlaceholderController::StartWithLoadingImage = true;
  // The ads facade and its network, which the menus start.
  AdsManager::ResetForTests();
  ScreensManager::instance.Reset();
  ScreensManager::ratingDialogOpener = nullptr;
  NoInternetAdDialog::instance.Reset();
  NetworkManager::SimulatedOffline = false;
  svc::ads::SetCurrentAdNetwork(nullptr);
  svc::StopProbeThread();
}

// One launch of the app in a data folder: a runtime, the store opened there, the services pointed there.
class Launch {
 public:
  explicit Launch(const fs::path& dataDir, std::string remoteConfigUrl = {}) {
    ResetProcessState();
    runtime_ = std::make_unique<rt::Runtime>();
    RegisterSystemComponents(runtime_->registry());
    runtime_->prefs().Open(dataDir / "prefs.json");
    svc::ConfigureServices({std::move(remoteConfigUrl), dataDir});
    clock_ = std::make_unique<rt::HeadlessClock>(*runtime_);
  }
  ~Launch() {
    svc::ShutdownServices();
    clock_.reset();
    runtime_.reset();
    ResetProcessState();
  }
  Launch(const Launch&) = delete;
  Launch& operator=(const Launch&) = delete;

  rt::Runtime& rt() { return *runtime_; }
  rt::HeadlessClock& clock() { return *clock_; }
  rt::PreferenceStore& prefs() { return runtime_->prefs(); }

  // Frames (1/60 s of virtual time each) until `done` holds, for at most `realSeconds` of real time: the
  // service's worker thread answers in real time.
  bool RunUntil(const std::function<bool()>& done, double realSeconds = 10) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      clock_->Frames(1);
      if (!svc::WaitForServiceThread(std::chrono::milliseconds(0)))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

 private:
  std::unique_ptr<rt::Runtime> runtime_;
  std::unique_ptr<rt::HeadlessClock> clock_;
};

// Every captured line, for failure messages.
inline std::string Lines(const rt::LogCapture& log) {
  std::string out;
  for (const auto& r : log.Records()) out += r.message + "\n";
  return out;
}

// Writes the remote configuration's stored file as an earlier launch that activated `active` leaves it.
inline void StoreActivatedRemoteValues(const fs::path& dataDir, const nlohmann::json& active) {
  fs::create_directories(dataDir);
  nlohmann::json doc = {{"active", active}, {"fetched", active}, {"lastFetchStatus", "Success"}};
  std::ofstream(dataDir / "remote_config.json") << doc.dump();
}

}  // namespace app_harness
