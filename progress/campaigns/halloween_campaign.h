#pragma once
// Halloween: from 2023-10-01 to 2023-10-31 the main menu is "Menu4_Halloween" with its own music and the
// HalloweenAddOn decorations show. It has no start action.
#include "progress/campaigns/campaign_base.h"

class HalloweenCampaign : public CampaignBase {
 public:
  static constexpr const char* kName = "Halloween";
  static constexpr const char* kMenuMusic = "sounds/menu-music-halloween";
  static constexpr const char* kMenuScene = "Menu4_Halloween";

  HalloweenCampaign() : CampaignBase(kName, {2023, 10, 1}, {2023, 10, 31}, kMenuMusic, kMenuScene) {}

  // A campaign runs today and it is this one.
  static bool IsRunning();
};
