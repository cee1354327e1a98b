/*
 * Decides once, at start, whether the decoration's object stays active.
 */
#include "progress/campaigns/halloween_add_on.h"

#include "progress/campaigns/halloween_campaign.h"

void HalloweenAddOn::Start() { gameObject()->SetActive(HalloweenCampaign::IsRunning()); }
