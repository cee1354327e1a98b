#pragma once
// Easter: from 2022-04-01 to 2022-04-30 eggs hidden in the scenes can be found for points (EasterEgg), the menu
// shows its Easter icon (EasterEggMenuIcon), and the first time the campaign's start action runs the child is
// greeted with the Easter dialog ("prefab/EasterCampaignModal").
#include <string>

#include "progress/campaigns/campaign_base.h"

class EasterCampaign : public CampaignBase {
 public:
  static constexpr const char* kName = "Easter";
  static constexpr const char* kDialogTemplate = "prefab/EasterCampaignModal";

  EasterCampaign() : CampaignBase(kName, {2022, 4, 1}, {2022, 4, 30}) {}

  // Once per installation: when "LastRunnedCampaign" is not "Easter" yet, stores it and opens the Easter dialog
  // at the origin.
  void RunCampaign() override;

  // A campaign runs today and it is this one.
  static bool IsRunning();
  // No egg with this identifier has been found.
  static bool IsEggAvailable(const std::string& eggId);
  // Records the egg as found and stores the list at once.
  static void MarkEggFounded(const std::string& eggId);
};
