/*
 * Asks once, on the first Update, whether Easter runs, and hides its object if not.
 */
#include "progress/campaigns/easter_egg_menu_icon.h"

#include "progress/campaigns/easter_campaign.h"

void EasterEggMenuIcon::Update() {
  if (!firstFrame) return;
  firstFrame = false;
  if (!EasterCampaign::IsRunning()) gameObject()->SetActive(false);
}
