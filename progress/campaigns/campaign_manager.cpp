/*
 * Answers the questions about today's campaign through one search, RunningCampaign, on which the
 * start action and the menu queries build. The list is a function-local static that Campaigns
 * fills through Load before handing it out, so the search works even if nobody called Load
 * earlier.
 */
#include "progress/campaigns/campaign_manager.h"

#include "platform/runtime/device.h"
#include "progress/campaigns/campaign_base.h"
#include "progress/campaigns/easter_campaign.h"
#include "progress/campaigns/halloween_campaign.h"

namespace {

std::vector<std::unique_ptr<CampaignBase>>& List() {
  static std::vector<std::unique_ptr<CampaignBase>> list;
  return list;
}

}  // namespace

void CampaignManager::Load() {
  auto& list = List();
  // A filled list is left alone, so pointers returned by RunningCampaign stay valid.
  if (!list.empty()) return;
  list.push_back(std::make_unique<EasterCampaign>());
  list.push_back(std::make_unique<HalloweenCampaign>());
}

const std::vector<std::unique_ptr<CampaignBase>>& CampaignManager::Campaigns() {
  Load();
  return List();
}

CampaignBase* CampaignManager::RunningCampaign() {
  rt::Date today = rt::Device::Instance().Today();
  // List order decides if dates overlap. For example, 2023-10-31 gives Halloween and 2023-11-01
  // gives null.
  for (const auto& campaign : Campaigns())
    if (campaign->IsRunningOn(today)) return campaign.get();
  return nullptr;
}

void CampaignManager::CheckCampaigns() {
  if (CampaignBase* campaign = RunningCampaign()) campaign->RunCampaign();
}

std::string CampaignManager::RunningMenuScene() {
  CampaignBase* campaign = RunningCampaign();
  return campaign ? campaign->MenuScene : std::string();
}

std::string CampaignManager::RunningMenuMusic() {
  CampaignBase* campaign = RunningCampaign();
  return campaign ? campaign->MenuMusic : std::string();
}
