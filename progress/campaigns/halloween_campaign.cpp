/*
 * Recognises Halloween by comparing the running campaign's name with its own.
 */
#include "progress/campaigns/halloween_campaign.h"

#include "progress/campaigns/campaign_manager.h"

bool HalloweenCampaign::IsRunning() {
  CampaignBase* running = CampaignManager::RunningCampaign();
  return running && running->Name == kName;
}
