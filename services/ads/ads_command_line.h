#pragma once
// The ad settings a person can give the app on the command line, for the built-in stand-in network and the
// connectivity check: how often ads fill, scripted failures, an offline device, the consent answer, and the
// upload address of the analytics queue. Applied once, before the first scene loads.
#include <optional>
#include <string>

struct AdsCommandLine {
  std::optional<double> fill;           // --ads-fill 0..1: share of ad requests that get an ad
  std::string failWith;                 // --ads-fail TEXT: every ad load fails with this message
  bool offline = false;                 // --offline: no network for ads and for the connectivity check
  std::string consent;                  // --ads-consent not-required|ask|accept|refuse
  std::optional<float> loadSeconds;     // --ads-latency SECONDS: how long a load takes
  std::string analyticsUrl;             // --analytics-url URL: where the analytics queue is uploaded
};

// Logs and ignores values that make no sense (a fill outside 0..1, an unknown consent answer). False when
// something was ignored.
bool ApplyAdsCommandLine(const AdsCommandLine& options);

// An offline device (or back online): the stand-in network's loads fail as without a network and the
// connectivity check answers "offline" without a request.
void SimulateOfflineDevice(bool offline);
