/*
 * Reads and writes the name of the last started campaign in the current runtime's preferences.
 * Without a runtime, reading gives an empty name, while writing only logs an error and the caller
 * is not told.
 */
#include "progress/campaigns/campaign_base.h"

#include "platform/runtime/log.h"
#include "platform/runtime/prefs.h"
#include "platform/runtime/runtime.h"

std::string CampaignBase::LastRunnedCampaign() {
  rt::Runtime* runtime = rt::Runtime::CurrentOrNull();
  return runtime ? runtime->prefs().GetString(kLastRunnedCampaignKey, "") : std::string();
}

void CampaignBase::SetLastRunnedCampaign(const std::string& name) {
  rt::Runtime* runtime = rt::Runtime::CurrentOrNull();
  if (!runtime) {
    rt::LogError("LastRunnedCampaign not stored: there is no runtime");
    return;
  }
  runtime->prefs().SetString(kLastRunnedCampaignKey, name);
}
