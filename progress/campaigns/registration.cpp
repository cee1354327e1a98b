/*
 * Ties the campaigns to the rest of the app: it registers their components by name and points
 * static hooks of three other classes at CampaignManager functions, through which those classes
 * reach the campaigns.
 */
#include "progress/campaigns/registration.h"

#include "audio/sound_manager.h"
#include "core/quillmoss_controller.h"
#include "platform/runtime/registry.h"
#include "progress/campaigns/campaign_manager.h"
#include "progress/campaigns/campaign_showcase.h"
#include "progress/campaigns/easter_campaign_modal.h"
#include "progress/campaigns/easter_egg.h"
#include "progress/campaigns/easter_egg_menu_icon.h"
#include "progress/campaigns/halloween_add_on.h"
#include "services/remote/remote_services_manager.h"

void RegisterCampaignComponents(rt::Registry& registry) {
  registry.Add<EasterEgg>("EasterEgg");
  registry.Add<EasterEggMenuIcon>("EasterEggMenuIcon");
  registry.Add<HalloweenAddOn>("HalloweenAddOn");
  registry.Add<EasterCampaignModal>("EasterCampaignModal");
  registry.Add<CampaignShowcase>("CampaignShowcase");
  // RunningMenuScene and RunningMenuMusic fill the campaign list themselves when needed, so these
  // two hooks also work before loadCampaigns has been called.
  RemoteServicesManager::runningCampaignMenuScene = &CampaignManager::RunningMenuScene;
  SoundManager::runningCampaignMenuMusic = &CampaignManager::RunningMenuMusic;
  QuillmossController::loadCampaigns = &CampaignManager::Load;
}
