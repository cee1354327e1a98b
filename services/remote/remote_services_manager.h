#pragma once
// The holder of the one active remote-services wrapper. Read settings as
// RemoteServicesManager::Instance()->UseOnboarding(); the three shortcuts below are safe without a wrapper.
#include <functional>
#include <memory>
#include <string>

#include "services/remote/remote_services_wrapper.h"

class RemoteServicesManager {
 public:
  RemoteServicesManager() = delete;

  // Null until the application state installs the wrapper.
  static IRemoteServicesWrapper* Instance() { return instance_.get(); }
  static void SetInstance(std::shared_ptr<IRemoteServicesWrapper> wrapper) { instance_ = std::move(wrapper); }

  // True (no ads) without a wrapper.
  static bool AdsDisabled() { return instance_ ? instance_->AdsDisabled() : true; }
  static bool IsAvailable() { return instance_ ? instance_->IsAvailable() : false; }
  static void InitializeApp() {
    if (instance_) instance_->InitializeApp();
  }

  // ---- seams for subsystems that plug in later ----
  // The menu scene of the running seasonal campaign ("" when none runs or it names none).
  static inline std::function<std::string()> runningCampaignMenuScene;
  // After fetched values are activated: stores the fetched progress configuration and rebuilds the levels.
  static inline std::function<void()> updateLocalProgressConfiguration;

 private:
  static inline std::shared_ptr<IRemoteServicesWrapper> instance_;
};
