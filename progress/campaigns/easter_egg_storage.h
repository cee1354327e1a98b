#pragma once
// The Easter eggs the child has found, stored under the preference "EggsListStorage-2022" as
// {"Eggs":["<EggId>", ...]} in the order they were found. Found eggs are kept for ever.
//
// The stored text is parsed on first use and the parsed list is held; it is parsed again only when the stored
// text is no longer the one that was parsed (a new runtime with another store, say). A stored value that is not
// that form (not JSON, not an object, no "Eggs" array, an entry that is not text, or a value stored as a number)
// reads as no eggs found, with a log line once per value; it is left as it is until an egg is found, and the text
// it held is logged when that first find replaces it.
#include <optional>
#include <string>
#include <vector>

class EasterEggStorage {
 public:
  static constexpr const char* kPreferenceKey = "EggsListStorage-2022";

  std::vector<std::string> Eggs;

  // The identifiers of a stored text. On a malformed text: an empty list, *ok false and the reason in *error.
  // Never throws, whatever the text.
  static std::vector<std::string> Parse(const std::string& text, bool* ok, std::string* error = nullptr);
  // {"Eggs":[...]}
  static std::string Serialize(const std::vector<std::string>& eggs);

  // The list of the current runtime's store (empty without a runtime).
  static const std::vector<std::string>& Found();
  static bool Contains(const std::string& eggId);
  // Appends the egg and stores the list at once. False (logged) without a runtime.
  static bool Add(const std::string& eggId);

  // Forgets the held list, as in a fresh process.
  static void ResetProcessState();
};
