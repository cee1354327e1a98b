#pragma once
// The notifications of the ad network controller and of the ads facade.
#include <optional>
#include <string>

#include "platform/runtime/event.h"

class AdNetworkController;

// The arguments every ad notification carries. Rewarded is set on the close of a rewarded ad or rewarded
// interstitial: whether that ad granted its reward. Banners and interstitials close without it.
struct AdEventArgs {
  std::optional<bool> Rewarded;
  std::string Message;      // why a load or a show failed
  double RewardAmount = 0;  // the reward just earned
};

using AdEvent = rt::Event<AdNetworkController*, AdEventArgs>;
