/*
 * Holds the stub's answers that need a lookup: ad ids read from the packaged settings at each
 * call, and the menu scene, which a campaign can override. No remote configuration is consulted.
 */
#include "services/remote/remote_services_wrapper_stub.h"

#include "core/game_configuration.h"
#include "core/settings_file.h"
#include "services/remote/remote_services_manager.h"

namespace remote_services_wrapper_stub {
constexpr const char* kAdSettings = "config/RemoteServices";
}

// The stub uses the ad network's test units (and the app's own rewarded unit), from the packaged settings.
std::string RemoteServicesWrapperStub::AdNetworkAppId() const {
  return SettingText(remote_services_wrapper_stub::kAdSettings, "TestAdNetworkAppId");
}
std::string RemoteServicesWrapperStub::AdNetworkBannerId() const {
  return SettingText(remote_services_wrapper_stub::kAdSettings, "TestAdNetworkBannerId");
}
std::string RemoteServicesWrapperStub::AdNetworkInterstitialId() const {
  return SettingText(remote_services_wrapper_stub::kAdSettings, "TestAdNetworkInterstitialId");
}
// This id is read from the same setting that supplies the remote wrapper's default, unlike its
// neighbours, which use Test entries.
std::string RemoteServicesWrapperStub::AdNetworkRewardedId() const {
  return SettingText(remote_services_wrapper_stub::kAdSettings, "AdNetworkRewardedId");
}
std::string RemoteServicesWrapperStub::AdNetworkRewardedInterstitialId() const {
  return SettingText(remote_services_wrapper_stub::kAdSettings, "TestAdNetworkRewardedInterstitialId");
}

std::string RemoteServicesWrapperStub::MainMenuSceneName() const {
  // Same precedence as in the remote wrapper: an unset hook or an empty name means no campaign
  // scene.
  if (RemoteServicesManager::runningCampaignMenuScene) {
    std::string campaignMenu = RemoteServicesManager::runningCampaignMenuScene();
    if (!campaignMenu.empty()) return campaignMenu;
  }
  return GameConfiguration::MainMenuScene();
}
