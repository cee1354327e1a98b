#pragma once
// Start-up settings of the outside services and their process-wide life.
//
// main() calls ConfigureServices once, after the runtime exists and before the first scene loads, with the
// command line's --remote-config and --data-dir. Without that call (or with empty fields) the services take
// the address from the packaged setting "config/RemoteServices" (member "remoteConfigUrl") and keep their files
// in the device's data folder. With no address at all the remote configuration answers with its registered
// defaults and the dependency check reports that the services are unavailable.
#include <filesystem>
#include <string>

namespace svc {

struct ServicesConfig {
  std::string remoteConfigUrl;    // address of the configuration: a JSON object of key to value
  std::filesystem::path dataDir;  // where fetched values and queued crash reports are kept
};

// Main thread. Replaces the settings; an address that may not be used (plain http to another machine, not a
// URL) is logged and ignored.
void ConfigureServices(const ServicesConfig& config);
// Main thread. The settings in force (defaults filled in on first use).
ServicesConfig EffectiveServicesConfig();
// Where a service keeps a file of that name; empty when nothing persists (no data folder).
std::filesystem::path ServiceDataFile(const std::string& name);

// Ends work in flight (a fetch is cancelled) and stops the worker thread. The app calls it before it quits.
void ShutdownServices();
// Shuts down and forgets every service's state and settings, as in a fresh process. For tests.
void ResetServicesForTests();

}  // namespace svc
