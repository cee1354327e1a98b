/*
 * Reads one text value per call from a packaged JSON file, parsing the file afresh each time and
 * answering every failure with an empty string.
 */
#include "core/settings_file.h"

#include <nlohmann/json.hpp>

#include "platform/runtime/log.h"
#include "platform/runtime/resources.h"
#include "platform/runtime/runtime.h"

std::string SettingText(const std::string& resource, const std::string& key) {
  rt::Runtime* runtime = rt::Runtime::CurrentOrNull();
  if (!runtime) return {};
  auto text = runtime->resources().LoadText(resource);
  if (!text) return {};  // the loader has logged the missing file
  // With exceptions turned off, malformed text yields a discarded value instead of throwing, and
  // the object check below rejects that too.
  auto json = nlohmann::json::parse(*text, nullptr, false);
  if (!json.is_object()) {
    rt::LogWarningf("Setting file {} is not a JSON object; \"{}\" reads as empty", resource, key);
    return {};
  }
  auto it = json.find(key);
  if (it == json.end() || !it->is_string()) {
    rt::LogWarningf("Setting \"{}\" is missing from {} (or is not a text); it reads as empty", key, resource);
    return {};
  }
  return it->get<std::string>();
}
