/*
 * Looks up texts and resource paths for the current language and region, and fills LocalizedText
 * components with the result. Two static tables hold the state: locatedTexts maps identifiers to
 * translations, regionalizedResources maps resource paths to replacements. Each is loaded from a
 * file whose suffix comes from GameMaster, with the plain file as fallback. Lookups do not notice
 * a new language by themselves, so a change needs LoadLocalization and then ResolveTexts.
 */
#include "localization/localization_manager.h"

#include <cctype>

#include "core/game_master.h"
#include "localization/localized_text.h"
#include "localization/service_calls.h"
#include "localization/translation_format.h"
#include "platform/runtime/log.h"
#include "platform/runtime/render.h"

std::unique_ptr<LocalizationManager> LocalizationManager::_instance;
LocalizationTable LocalizationManager::locatedTexts;
LocalizationTable LocalizationManager::regionalizedResources;

namespace localization_manager {

constexpr std::string_view kStringsPath = "localization/strings";
constexpr std::string_view kResourcesPath = "localization/resources";
constexpr std::string_view kMissingPrefix = "NA: ";
constexpr std::string_view kArabic = "ar";

// The same vertical place with left and right exchanged.
rt::TextAnchor Mirrored(rt::TextAnchor anchor) {
  // Anchors count from left to right in rows of three, so the remainder gives the column: 3
  // becomes 5, 5 becomes 3, and 4, in the middle, stays.
  int a = static_cast<int>(anchor);
  if (a % 3 == 0) return static_cast<rt::TextAnchor>(a + 2);
  if (a % 3 == 2) return static_cast<rt::TextAnchor>(a - 2);
  return anchor;
}

// Formats a translation; a text that does not fit its parameters is logged, reported and kept as written.
std::string FormatOrKeep(std::string_view identifier, const std::string& translation,
                         const std::vector<std::string>& parameters) {
  if (parameters.empty()) return translation;
  try {
    return FormatTranslation(translation, parameters);
  } catch (const TranslationFormatError& e) {
    rt::LogError(std::string("ERRROR TRANSLATING APP: ") + std::string(identifier));
    RecordCaughtException(e, {{"Identifier", std::string(identifier)},
                              {"LanguagePrefix", LocalizationManager::CurrentLanguage()},
                              {"Parameters", parameters.size()}});
    return translation;
  }
}

}  // namespace localization_manager

LocalizationManager& LocalizationManager::instance() {
  if (!_instance) {
    // The singleton is published only after both loads, so the first string table is not redirected by
    // the regional table (which is not loaded yet anyway).
    std::unique_ptr<LocalizationManager> made(new LocalizationManager());
    made->LoadLocatedTexts();
    made->LoadRegionalization();
    _instance = std::move(made);
  }
  return *_instance;
}

// The tables are static and outlive the object, so they are cleared as well. References from
// earlier instance() calls become invalid; the next call loads everything again.
void LocalizationManager::ResetInstance() {
  _instance.reset();
  locatedTexts.clear();
  regionalizedResources.clear();
}

std::string LocalizationManager::CurrentLanguage() {
  GameMaster* gm = GameMaster::instance.get();
  return gm ? gm->LanguagePrefix : std::string();
}

std::string LocalizationManager::CurrentRegion() {
  GameMaster* gm = GameMaster::instance.get();
  if (!gm) return {};
  std::string region = gm->RegionInfo;
  // The cast to unsigned char is needed because tolower has undefined behaviour for negative
  // values other than EOF.
  for (char& c : region) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // "US" has become "us" and passes; "en-US" fails at the hyphen and gives an empty region. An
  // empty RegionInfo runs through without a warning.
  for (char c : region)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) {
      rt::LogWarningf("Region \"{}\" is not a region code; only the plain regional table is used", gm->RegionInfo);
      return {};
    }
  return region;
}

void LocalizationManager::LoadTable(const std::string& path, std::string_view plainPath, LocalizationTable& table) {
  // Emptied first, so a failed load leaves no entries of the previous language or region behind.
  table.clear();
  auto& res = rt::Runtime::Current().resources();
  std::string source = (path != plainPath && res.Exists<std::string>(path)) ? path : std::string(plainPath);
  auto text = LoadWithFallback<std::string>(path, plainPath);
  if (!text) return;
  AddLocalizationItems(ParseLocalizationSet(*text, source), table, source);
}

void LocalizationManager::LoadLocatedTexts() {
  LoadTable(GetLocatedFilePath(localization_manager::kStringsPath), localization_manager::kStringsPath, locatedTexts);
}

void LocalizationManager::LoadRegionalization() {
  LoadTable(GetRegionalizedFilePath(localization_manager::kResourcesPath), localization_manager::kResourcesPath,
            regionalizedResources);
}

void LocalizationManager::LoadLocalization() {
  LoadLocatedTexts();
  LoadRegionalization();
}

std::string LocalizationManager::TranslateText(std::string_view identifier) const {
  auto it = locatedTexts.find(identifier);
  // An unknown identifier stays visible on screen: "play" gives "NA: play".
  if (it != locatedTexts.end()) return it->second;
  return std::string(localization_manager::kMissingPrefix) + std::string(identifier);
}

std::string LocalizationManager::TranslateText(std::string_view identifier,
                                               const std::vector<std::string>& parameters) const {
  return localization_manager::FormatOrKeep(identifier, TranslateText(identifier), parameters);
}

void LocalizationManager::ResolveText(LocalizedText& textField) const {
  rt::Text* text = textField.GetComponent<rt::Text>();
  if (!text) {
    rt::LogWarningf("LocalizedText on \"{}\" has no Text to fill",
                    textField.gameObject() ? textField.gameObject()->name() : std::string("?"));
    return;
  }
  // Must come before the SetFont calls below, since OriginalFont is what a switch away from Arabic
  // puts back.
  textField.RememberOriginalFont();
  if (textField.Identifier.empty()) return;
  text->SetText(TranslateText(textField.Identifier, textField.Parameters));
  GameMaster* gm = GameMaster::instance.get();
  bool arabic = CurrentLanguage() == localization_manager::kArabic;
  if (arabic && gm && gm->ArabicFont)
    text->SetFont(gm->ArabicFont);
  else
    text->SetFont(textField.OriginalFont);
  // Starts from OriginalAlignment and not from the text's current alignment, which may be mirrored
  // already; mirroring that again would turn Arabic text back to the wrong side.
  rt::TextAnchor alignment = textField.OriginalAlignment();
  text->alignment = arabic ? localization_manager::Mirrored(alignment) : alignment;
}

void LocalizationManager::ResolveTexts() const {
  for (LocalizedText* t : rt::Runtime::Current().FindObjectsOfType<LocalizedText>(true)) ResolveText(*t);
}

void LocalizationManager::ResolveTexts(rt::GameObject* parent) const {
  if (!parent) return;
  // Unlike the overload without a parent, this one skips disabled components.
  for (LocalizedText* t : parent->GetComponentsInChildren<LocalizedText>(false))
    if (t->enabled()) ResolveText(*t);
}

std::string LocalizationManager::GetLocatedFilePath(std::string_view filePath) const {
  std::string code = CurrentLanguage();
  if (code.empty()) return std::string(filePath);
  // For code "es", "localization/strings" becomes "localization/strings_es". The regional table is
  // searched for that suffixed path, so its keys must carry the language suffix. While the first
  // instance is being built, _instance is still null and the candidate is returned as it is.
  std::string candidate = std::string(filePath) + "_" + code;
  return _instance ? ResolveResourcePath(candidate) : candidate;
}

std::string LocalizationManager::ResolveResourcePath(std::string_view resource) const {
  // A single lookup: the replacement is not looked up in turn, so entries do not chain.
  auto it = regionalizedResources.find(resource);
  return it != regionalizedResources.end() ? it->second : std::string(resource);
}

// Adds only the region, not the language: with region "mx", "localization/resources" becomes
// "localization/resources_mx". Whether that file exists is left to the caller.
std::string LocalizationManager::GetRegionalizedFilePath(std::string_view filePath) const {
  std::string region = CurrentRegion();
  if (region.empty()) return std::string(filePath);
  return std::string(filePath) + "_" + region;
}
