#pragma once
namespace rt {
class Registry;
}
// Registers the seasonal campaigns' components (EasterEgg, EasterEggMenuIcon, HalloweenAddOn,
// EasterCampaignModal, and the development scene's CampaignShowcase) and installs the campaigns' hooks:
// - RemoteServicesManager::runningCampaignMenuScene and SoundManager::runningCampaignMenuMusic answer the running
//   campaign's menu scene and music. They are installed here, not in CampaignManager::Load(), because the sound
//   manager reads its hook when it starts in the splash scene, in the same frame as the splash controller that
//   calls Load(), in no fixed order; installed at registration they are there before any scene object starts.
//   They ask the date at every call, so nothing is decided before the campaign dates are known.
// - QuillmossController::loadCampaigns: the splash builds the campaign list when it starts.
void RegisterCampaignComponents(rt::Registry& registry);
