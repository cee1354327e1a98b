/*
 * Keeps the found eggs as JSON text in one preference, with a parsed copy held for the process.
 * Found and Add first call Refresh, which compares the stored type and text with those the copy
 * came from and parses again only when they differ. Add then appends, writes the whole list back
 * and notes the stored text as the copy's new source, so the next Refresh has nothing to do.
 */
#include "progress/campaigns/easter_egg_storage.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/runtime/log.h"
#include "platform/runtime/prefs.h"
#include "platform/runtime/runtime.h"

namespace {

// The fields belong together: type and source identify the stored value from which eggs and
// malformed were derived.
struct Held {
  // Tells "not read yet" from "read, and nothing was stored", since type and source are empty in
  // both cases.
  bool loaded = false;
  // What the store held when the list was read: the value's type (none when absent) and its text.
  std::optional<rt::PrefType> type;
  std::optional<std::string> source;
  bool malformed = false;
  std::vector<std::string> eggs;
};

Held& held() {
  static Held h;
  return h;
}

// Reads the store again when it no longer holds what was parsed.
void Refresh(rt::PreferenceStore& prefs) {
  Held& h = held();
  std::optional<rt::PrefType> type = prefs.TypeOf(EasterEggStorage::kPreferenceKey);
  std::optional<std::string> source;
  // Text is fetched only for a string value; for a number the source stays empty and the type
  // alone is compared.
  if (type == rt::PrefType::String) source = prefs.GetString(EasterEggStorage::kPreferenceKey);
  if (h.loaded && h.type == type && h.source == source) return;

  h = Held{};
  // Set before the value is judged, so a malformed value is warned about once and not at every
  // question.
  h.loaded = true;
  h.type = type;
  h.source = source;
  if (!type) return;  // nothing stored: no egg found yet
  if (*type != rt::PrefType::String) {
    h.malformed = true;
    rt::LogWarningf("{} is stored as a number, not as text; reading it as no eggs found",
                    EasterEggStorage::kPreferenceKey);
    return;
  }
  bool ok = false;
  std::string error;
  // The source is certain to hold text here, because other types have returned above.
  h.eggs = EasterEggStorage::Parse(*source, &ok, &error);
  if (!ok) {
    h.malformed = true;
    rt::LogWarningf("{} is malformed ({}); reading it as no eggs found", EasterEggStorage::kPreferenceKey, error);
  }
}

}  // namespace

// One bad entry rejects the whole list: {"Eggs":["a",3]} gives an empty list and not "a". Both
// output pointers may be null.
std::vector<std::string> EasterEggStorage::Parse(const std::string& text, bool* ok, std::string* error) {
  auto fail = [&](const char* why) {
    if (ok) *ok = false;
    if (error) *error = why;
    return std::vector<std::string>{};
  };
  // With exceptions off, bad text comes back as a discarded value, which the next line tests.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return fail("not JSON");
  if (!doc.is_object()) return fail("not a JSON object");
  auto it = doc.find("Eggs");
  if (it == doc.end()) return fail("no \"Eggs\" member");
  if (!it->is_array()) return fail("\"Eggs\" is not an array");
  std::vector<std::string> eggs;
  eggs.reserve(it->size());
  for (const auto& entry : *it) {
    if (!entry.is_string()) return fail("an entry of \"Eggs\" is not text");
    eggs.push_back(entry.get<std::string>());
  }
  if (ok) *ok = true;
  if (error) error->clear();
  return eggs;
}

std::string EasterEggStorage::Serialize(const std::vector<std::string>& eggs) {
  nlohmann::json doc = {{"Eggs", eggs}};
  // The replace handler puts a substitute character for invalid UTF-8, where the default handler
  // would throw.
  return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The reference points into the held list, which Add or a later Refresh can change, so copy it if
// it must last.
const std::vector<std::string>& EasterEggStorage::Found() {
  static const std::vector<std::string> none;
  rt::Runtime* runtime = rt::Runtime::CurrentOrNull();
  if (!runtime) return none;
  Refresh(runtime->prefs());
  return held().eggs;
}

bool EasterEggStorage::Contains(const std::string& eggId) {
  const auto& eggs = Found();
  return std::find(eggs.begin(), eggs.end(), eggId) != eggs.end();
}

bool EasterEggStorage::Add(const std::string& eggId) {
  rt::Runtime* runtime = rt::Runtime::CurrentOrNull();
  if (!runtime) {
    rt::LogErrorf("Easter egg \"{}\" not stored: there is no runtime", eggId);
    return false;
  }
  rt::PreferenceStore& prefs = runtime->prefs();
  // Brings the copy up to date first; otherwise writing it back could drop eggs the store has
  // gained.
  Refresh(prefs);
  Held& h = held();
  if (h.malformed)
    rt::LogWarningf("{}: replacing the malformed stored value {}", kPreferenceKey,
                    h.source ? "\"" + *h.source + "\"" : std::string("(a number)"));
  // Duplicates are not tested here; EasterEgg::EggClicked asks whether the egg is available before
  // it records it.
  h.eggs.push_back(eggId);
  std::string text = Serialize(h.eggs);
  prefs.SetString(kPreferenceKey, text);
  h.type = prefs.TypeOf(kPreferenceKey);
  // Read back from the store, since this is what the next Refresh will compare against.
  h.source = prefs.GetString(kPreferenceKey);
  h.malformed = false;
  return true;
}

// The stored preference is untouched, so the next question reads it again.
void EasterEggStorage::ResetProcessState() { held() = Held{}; }
