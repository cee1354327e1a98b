/*
 * Holds the settings in force for the process and fills their gaps from the packaged setting and
 * the device's data folder. They are completed either by an explicit configure call or on first
 * use, and the result is kept under a mutex. Other services ask here for the address and for their
 * file paths. Shutdown and test reset go through here as well, so the worker stops before state is
 * cleared.
 */
#include "platform/services/services.h"

#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/runtime/device.h"
#include "platform/runtime/log.h"
#include "platform/runtime/resources.h"
#include "platform/runtime/runtime.h"
#include "platform/services/crash_reports.h"
#include "platform/services/http_client.h"
#include "platform/services/messaging.h"
#include "platform/services/remote_config.h"
#include "platform/services/worker.h"

namespace svc {

namespace services {

std::mutex g_mutex;
std::optional<ServicesConfig> g_config;

// Gives an empty address when there is no runtime, no such resource, or no text member of that
// name. Only content that isn't a JSON object is logged.
std::string AddressFromSetting() {
  rt::Runtime* runtime = rt::Runtime::CurrentOrNull();
  if (!runtime || !runtime->resources().Exists<std::string>("config/RemoteServices")) return {};
  auto text = runtime->resources().LoadText("config/RemoteServices");
  if (!text) return {};
  auto json = nlohmann::json::parse(*text, nullptr, false);
  if (!json.is_object()) {
    rt::LogWarning("config/RemoteServices is not a JSON object; no remote configuration address");
    return {};
  }
  auto it = json.find("remoteConfigUrl");
  if (it == json.end() || !it->is_string()) return {};
  return it->get<std::string>();
}

ServicesConfig Complete(ServicesConfig config) {
  // The fallback comes before the check, so an address from either source is examined. A refused
  // one is cleared and not replaced by the packaged setting.
  if (config.remoteConfigUrl.empty()) config.remoteConfigUrl = AddressFromSetting();
  if (!config.remoteConfigUrl.empty()) {
    std::string why;
    if (!IsAllowedServiceUrl(config.remoteConfigUrl, &why)) {
      rt::LogWarningf("Remote configuration address \"{}\" refused: {}", config.remoteConfigUrl, why);
      config.remoteConfigUrl.clear();
    }
  }
  if (config.dataDir.empty()) config.dataDir = rt::Device::Instance().dataFolder;
  return config;
}

}  // namespace services

void ConfigureServices(const ServicesConfig& config) {
  ServicesConfig complete = services::Complete(config);
  {
    std::lock_guard<std::mutex> lock(services::g_mutex);
    services::g_config = complete;
  }
  // Called after g_mutex is released: reloading asks ServiceDataFile for the path, which locks
  // g_mutex again and would deadlock.
  RemoteConfig::DefaultInstance().ReloadStoredValues();
}

ServicesConfig EffectiveServicesConfig() {
  {
    std::lock_guard<std::mutex> lock(services::g_mutex);
    if (services::g_config) return *services::g_config;
  }
  // Completed without the lock, since this may load a resource and log. The second test keeps
  // settings that another caller stored in the meantime.
  ServicesConfig complete = services::Complete({});
  std::lock_guard<std::mutex> lock(services::g_mutex);
  if (!services::g_config) services::g_config = complete;
  return *services::g_config;
}

std::filesystem::path ServiceDataFile(const std::string& name) {
  std::filesystem::path folder = EffectiveServicesConfig().dataDir;
  return folder.empty() ? std::filesystem::path() : folder / name;
}

void ShutdownServices() { StopServiceThread(); }

void ResetServicesForTests() {
  // The worker goes first, so no job can write into the services while they are being reset.
  StopServiceThread();
  {
    std::lock_guard<std::mutex> lock(services::g_mutex);
    services::g_config.reset();
  }
  RemoteConfig::DefaultInstance().ResetForTests();
  CrashReports::DefaultInstance().ResetForTests();
  Messaging::DefaultInstance().ResetForTests();
}

}  // namespace svc
