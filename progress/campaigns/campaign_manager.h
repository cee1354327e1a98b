#pragma once
// The list of seasonal campaigns and the question which one runs today.
//
// Which campaign runs is decided from the device's date (rt::Device::Instance().Today()) at every question, so a
// campaign starts or ends with the calendar without a restart. The list is built once per process; every entry
// point builds it when it is not built yet, so the order in which start-up code asks does not matter.
//
// The campaign's menu scene and menu music reach the remote configuration and the sound manager through their
// hooks (RemoteServicesManager::runningCampaignMenuScene, SoundManager::runningCampaignMenuMusic), which the
// campaigns' registration installs (see registration.h).
#include <memory>
#include <string>
#include <vector>

class CampaignBase;

class CampaignManager {
 public:
  CampaignManager() = delete;

  // Builds the list once (later calls do nothing): Easter, then Halloween.
  static void Load();
  // The first campaign of the list whose From <= today <= To, or null.
  static CampaignBase* RunningCampaign();
  // Runs the running campaign's start action; nothing when none runs.
  static void CheckCampaigns();

  // The running campaign's menu scene and menu music; "" when none runs or it names none.
  static std::string RunningMenuScene();
  static std::string RunningMenuMusic();

  static const std::vector<std::unique_ptr<CampaignBase>>& Campaigns();
};
