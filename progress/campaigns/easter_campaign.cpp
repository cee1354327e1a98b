/*
 * Greets the child once at Easter and passes questions about eggs on to the egg storage.
 */
#include "progress/campaigns/easter_campaign.h"

#include "platform/runtime/log.h"
#include "platform/runtime/runtime.h"
#include "progress/campaigns/campaign_manager.h"
#include "progress/campaigns/easter_egg_storage.h"

void EasterCampaign::RunCampaign() {
  if (LastRunnedCampaign() == kName) return;
  rt::Runtime* runtime = rt::Runtime::CurrentOrNull();
  // Leaves before anything is stored, so a later call with a runtime can still greet.
  if (!runtime) return;
  // Stored before the dialog is made, so a template that fails is logged once and not tried again
  // at the next start.
  SetLastRunnedCampaign(kName);
  if (!runtime->InstantiateTemplate(kDialogTemplate, {0, 0, 0}))
    rt::LogErrorf("The Easter dialog could not be made from {}", kDialogTemplate);
}

bool EasterCampaign::IsRunning() {
  CampaignBase* running = CampaignManager::RunningCampaign();
  return running && running->Name == kName;
}

bool EasterCampaign::IsEggAvailable(const std::string& eggId) { return !EasterEggStorage::Contains(eggId); }

void EasterCampaign::MarkEggFounded(const std::string& eggId) { EasterEggStorage::Add(eggId); }
