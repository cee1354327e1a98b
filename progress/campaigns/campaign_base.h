#pragma once
// A seasonal campaign: a span of calendar days during which the app changes (eggs to find, another menu scene and
// menu music, decorations, a greeting). The campaigns are compiled in with their dates; CampaignManager keeps the
// list and answers which one runs today.
//
// Stored state (preference store of the current runtime):
//   "LastRunnedCampaign"   name of the campaign whose start action ran last ("" by default)
#include <string>

#include "platform/runtime/device.h"

class CampaignBase {
 public:
  static constexpr const char* kLastRunnedCampaignKey = "LastRunnedCampaign";

  CampaignBase(std::string name, rt::Date from, rt::Date to, std::string menuMusic = {}, std::string menuScene = {})
      : Name(std::move(name)), From(from), To(to), MenuMusic(std::move(menuMusic)), MenuScene(std::move(menuScene)) {}
  virtual ~CampaignBase() = default;
  CampaignBase(const CampaignBase&) = delete;
  CampaignBase& operator=(const CampaignBase&) = delete;

  std::string Name;    // also the campaign's identity
  rt::Date From, To;   // first and last day, both included
  std::string MenuMusic;  // resource path of the menu music while it runs; "" for none
  std::string MenuScene;  // scene used as the main menu while it runs; "" for none

  // The campaign's start action, run by CampaignManager::CheckCampaigns while it runs. Nothing by default.
  virtual void RunCampaign() {}

  bool IsRunningOn(const rt::Date& day) const { return From <= day && day <= To; }

  // "" when nothing is stored or there is no runtime.
  static std::string LastRunnedCampaign();
  static void SetLastRunnedCampaign(const std::string& name);
};
