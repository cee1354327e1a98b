#include "services/ads/ads_command_line.h"

#include <cmath>

#include "platform/runtime/log.h"
#include "platform/services/ads_stand_in.h"
#include "platform/services/analytics_service.h"
#include "services/ads/network_manager.h"

// Sets the defaults and also the current network, which may already have its own settings. The
// cast gives null for any other kind of network, which is then left alone.
void SimulateOfflineDevice(bool offline) {
  NetworkManager::SimulatedOffline = offline;
  svc::ads::StandInDefaults().offline = offline;
  if (auto standIn = std::dynamic_pointer_cast<svc::ads::StandInAdNetwork>(svc::ads::CurrentAdNetwork()))
    standIn->settings().offline = offline;
}

bool ApplyAdsCommandLine(const AdsCommandLine& options) {
  bool ok = true;
  svc::ads::StandInSettings& s = svc::ads::StandInDefaults();
  if (options.fill) {
    // The finite test also rejects NaN. Both bounds are allowed: 0 and 1 pass, 1.5 is refused.
    if (std::isfinite(*options.fill) && *options.fill >= 0 && *options.fill <= 1) {
      s.fillRate = *options.fill;
    } else {
      rt::LogWarningf("--ads-fill {} is not between 0 and 1; ads fill every request", *options.fill);
      ok = false;
    }
  }
  if (!options.failWith.empty()) s.failWith = options.failWith;
  if (!options.consent.empty()) {
    if (auto consent = svc::ads::ParseStandInConsent(options.consent)) {
      s.consent = *consent;
    } else {
      rt::LogWarningf("--ads-consent \"{}\" is not one of not-required, ask, accept, refuse; consent is not required",
                      options.consent);
      ok = false;
    }
  }
  if (options.loadSeconds) {
    if (std::isfinite(*options.loadSeconds) && *options.loadSeconds >= 0 && *options.loadSeconds <= 60) {
      s.loadSeconds = *options.loadSeconds;
    } else {
      rt::LogWarningf("--ads-latency {} is not between 0 and 60 seconds; keeping {}", *options.loadSeconds,
                      s.loadSeconds);
      ok = false;
    }
  }
  // Applied even when the option is absent, which puts the device back online.
  SimulateOfflineDevice(options.offline);
  svc::ConfigureAnalytics({options.analyticsUrl});
  return ok;
}
