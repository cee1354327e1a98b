// The Easter-egg storage ({"Eggs":["<EggId>", ...]} under "EggsListStorage-2022"): any stored text must parse
// or read as no eggs found without a crash; a list that parsed writes back to the same list; and finding an egg
// over any stored text keeps every egg that text held.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/runtime/log.h"
#include "platform/runtime/prefs.h"
#include "platform/runtime/runtime.h"
#include "progress/campaigns/easter_egg_storage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rt::SetLogQuiet(true);
  std::string text(reinterpret_cast<const char*>(data), size);
  bool ok = false;
  std::string error;
  std::vector<std::string> eggs = EasterEggStorage::Parse(text, &ok, &error);
  if (!ok && !eggs.empty()) __builtin_trap();  // a malformed text reads as no eggs
  if (ok) {
    bool again = false;
    if (EasterEggStorage::Parse(EasterEggStorage::Serialize(eggs), &again) != eggs || !again) __builtin_trap();
  }

  rt::Runtime runtime;  // its store lives in memory
  EasterEggStorage::ResetProcessState();
  runtime.prefs().SetString(EasterEggStorage::kPreferenceKey, text);
  const auto& found = EasterEggStorage::Found();
  if (found != eggs) __builtin_trap();
  for (const auto& e : eggs)
    if (!EasterEggStorage::Contains(e)) __builtin_trap();
  EasterEggStorage::Add("fuzz-egg");
  bool stored = false;
  auto after = EasterEggStorage::Parse(runtime.prefs().GetString(EasterEggStorage::kPreferenceKey), &stored);
  if (!stored || after.empty() || after.back() != "fuzz-egg") __builtin_trap();
  for (const auto& e : eggs)
    if (std::find(after.begin(), after.end(), e) == after.end()) __builtin_trap();
  EasterEggStorage::ResetProcessState();
  return 0;
}
