/*
 * Turns the JSON text of a localization table into records, then merges those records into a
 * lookup table. The two steps are separate: a parsed set may still hold the same key twice, and
 * only the merge settles which value counts. Malformed input costs log lines and missing entries,
 * while the good items around it are still used.
 */
#include "localization/localization_set.h"

#include <nlohmann/json.hpp>

#include "platform/runtime/log.h"

LocalizationSet ParseLocalizationSet(std::string_view text, std::string_view source) {
  LocalizationSet set;
  // The last argument turns parse exceptions off: a syntax error comes back as a discarded value,
  // which has to be tested before the document is used.
  nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded()) {
    rt::LogErrorf("Localization table {}: not valid JSON, no items loaded", source);
    return set;
  }
  if (!doc.is_object() || !doc.contains("Items") || !doc["Items"].is_array()) {
    rt::LogErrorf("Localization table {}: no \"Items\" array, no items loaded", source);
    return set;
  }
  const auto& items = doc["Items"];
  set.Items.reserve(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    const auto& item = items[i];
    if (!item.is_object()) {
      rt::LogErrorf("Localization table {}: item {} is not an object, skipped", source, i);
      continue;
    }
    auto key = item.find("Key");
    // The order of the tests matters: get_ref throws on a value that is not a string, so the type
    // is checked before the text is looked at.
    if (key == item.end() || !key->is_string() || key->get_ref<const std::string&>().empty()) {
      rt::LogErrorf("Localization table {}: item {} has no Key, skipped", source, i);
      continue;
    }
    auto value = item.find("Value");
    if (value == item.end() || !value->is_string()) {
      rt::LogErrorf("Localization table {}: item {} (\"{}\") has no text Value, skipped", source, i,
                    key->get_ref<const std::string&>());
      continue;
    }
    set.Items.push_back({key->get<std::string>(), value->get<std::string>()});
  }
  return set;
}

void AddLocalizationItems(const LocalizationSet& set, LocalizationTable& table, std::string_view source) {
  for (const auto& item : set.Items) {
    // try_emplace leaves an existing entry untouched, so entries from an earlier call win too:
    // adding a=1 and later a=2 keeps 1.
    auto [it, added] = table.try_emplace(item.Key, item.Value);
    if (!added) rt::LogErrorf("Localization table {}: duplicate key \"{}\" skipped, the first one is kept", source, item.Key);
  }
}
