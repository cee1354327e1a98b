/*
 * Writes today's date and the running campaign's name into a text line, then runs that campaign's
 * start action.
 */
#include "progress/campaigns/campaign_showcase.h"

#include <fmt/format.h>

#include "platform/runtime/device.h"
#include "progress/campaigns/campaign_base.h"
#include "progress/campaigns/campaign_manager.h"

void CampaignShowcase::Start() {
  CampaignManager::Load();
  CampaignBase* running = CampaignManager::RunningCampaign();
  // The text is optional: without it the start action below still runs.
  if (rt::Text* status = Status.get())
    status->SetText(fmt::format("{}: {}", rt::FormatDate(rt::Device::Instance().Today(), rt::DateFormat::Dashed),
                                running ? running->Name : std::string("no campaign")));
  CampaignManager::CheckCampaigns();
}
