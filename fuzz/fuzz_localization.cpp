// Localization tables ({"Items":[{"Key":"...","Value":"..."}]}), string tables and regional tables alike: any
// text must parse (or give an empty table) without a crash; the table built keeps the first value of every key;
// and every translation either formats with the values its caller passes or fails with the format error.
#include <cstdint>
#include <string>
#include <vector>

#include "localization/localization_set.h"
#include "localization/translation_format.h"
#include "platform/runtime/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rt::SetLogQuiet(true);
  std::string text(reinterpret_cast<const char*>(data), size);
  LocalizationSet set = ParseLocalizationSet(text, "fuzz");
  LocalizationTable table;
  AddLocalizationItems(set, table, "fuzz");
  for (const auto& item : set.Items) {
    if (item.Key.empty()) __builtin_trap();  // items without a key are skipped
    auto it = table.find(item.Key);
    if (it == table.end()) __builtin_trap();
  }
  // The first item of a key wins.
  for (auto it = set.Items.rbegin(); it != set.Items.rend(); ++it) {
    bool first = true;
    for (const auto& other : set.Items) {
      if (&other == &*it) break;
      if (other.Key == it->Key) first = false;
    }
    if (first && table.at(it->Key) != it->Value) __builtin_trap();
  }
  static const std::vector<std::string> values[] = {{}, {"Wobble Park"}, {"1", "2", "3"}};
  for (const auto& [key, value] : table)
    for (const auto& v : values) {
      try {
        (void)FormatTranslation(value, v);
      } catch (const TranslationFormatError&) {
      }
    }
  return 0;
}
