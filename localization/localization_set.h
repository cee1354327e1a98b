#pragma once
// The records of a localization table: {"Items": [{"Key": "...", "Value": "..."}, ...]}.
// String tables map text identifiers to texts; regional tables map language-suffixed resource paths to the
// paths to load instead.
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct LocalizationItem {
  std::string Key;
  std::string Value;
};

struct LocalizationSet {
  std::vector<LocalizationItem> Items;
};

using LocalizationTable = std::map<std::string, std::string, std::less<>>;

// Parses a table's text. Unparsable text, or text without an "Items" array, gives an empty set and a log
// line naming `source`. Items that are not objects with string members "Key" (not empty) and "Value" are
// skipped with a log line each.
LocalizationSet ParseLocalizationSet(std::string_view text, std::string_view source);

// Adds every item to `table`. A key that is already present keeps its first value; the duplicate is logged.
void AddLocalizationItems(const LocalizationSet& set, LocalizationTable& table, std::string_view source);
