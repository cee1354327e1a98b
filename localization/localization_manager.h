#pragma once
// Texts by key in the current language, localized resources by path, and the regional redirection of
// resource paths.
//
// Two tables are loaded from text resources: the string table of the language in
// GameMaster.LanguagePrefix ("localization/strings_<code>", falling back to "localization/strings") and
// the regional table of the device region in GameMaster.RegionInfo ("localization/resources_<region>",
// falling back to "localization/resources"). A localized resource "p" is looked for at "p_<code>" (or the
// path the regional table gives for it) and then at "p" itself.
//
// The manager is a plain object, created on first use of instance(); GameMaster must have loaded its
// settings by then. It keeps no scene objects, only the two tables.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "localization/localization_set.h"
#include "platform/runtime/resources.h"
#include "platform/runtime/runtime.h"

class LocalizedText;

class LocalizationManager {
 public:
  // The singleton; creating it loads the string table and then the regional table.
  static LocalizationManager& instance();
  static bool HasInstance() { return _instance != nullptr; }
  // Forgets the singleton and both tables (a new runtime in tests); the next instance() loads again.
  static void ResetInstance();

  // The current string table and the current regional table.
  static LocalizationTable locatedTexts;
  static LocalizationTable regionalizedResources;

  void LoadLocatedTexts();
  void LoadRegionalization();
  void LoadLocalization();

  // The text for `identifier`, or "NA: " followed by the identifier when the table has none.
  std::string TranslateText(std::string_view identifier) const;
  // The text formatted with `parameters` when there is at least one. A text that does not fit them is
  // logged, reported, and returned unformatted.
  std::string TranslateText(std::string_view identifier, const std::vector<std::string>& parameters) const;

  // Puts the translation on the text's UI text and the language's font on it. An empty Identifier leaves
  // the text and its font as the scene has them.
  void ResolveText(LocalizedText& textField) const;
  // Every LocalizedText of every loaded scene and of the persistent objects, active or not.
  void ResolveTexts() const;
  // Every active LocalizedText on `parent` and its descendants.
  void ResolveTexts(rt::GameObject* parent) const;

  // "p_<code>" passed through the regional table once the singleton exists; "p" with no language set.
  std::string GetLocatedFilePath(std::string_view filePath) const;
  std::string ResolveResourcePath(std::string_view resource) const;
  // "p_<region>" (lower case); "p" with no region set.
  std::string GetRegionalizedFilePath(std::string_view filePath) const;

  // The localized variant of a resource, else the resource itself; empty when neither exists.
  // T is rt::SpriteAsset, rt::AudioClip, rt::FontAsset or std::string (a text resource).
  template <class T>
  auto GetLocatedResource(std::string_view filePath) const {
    return LoadWithFallback<T>(GetLocatedFilePath(filePath), filePath);
  }
  template <class T>
  auto GetRegionalizedResource(std::string_view filePath) const {
    return LoadWithFallback<T>(GetRegionalizedFilePath(filePath), filePath);
  }

  // The language and region in use (from GameMaster; empty when there is none).
  static std::string CurrentLanguage();
  static std::string CurrentRegion();

 private:
  LocalizationManager() = default;

  // Tries `candidate` only when it exists, so a missing variant is not logged as a missing resource; the
  // plain path is loaded (and logged when missing) otherwise.
  template <class T>
  static auto LoadWithFallback(const std::string& candidate, std::string_view plain) {
    auto& res = rt::Runtime::Current().resources();
    if (candidate != plain && res.Exists<T>(candidate))
      if (auto found = res.Load<T>(candidate)) return found;
    return res.Load<T>(plain);
  }
  static void LoadTable(const std::string& path, std::string_view plainPath, LocalizationTable& table);

  static std::unique_ptr<LocalizationManager> _instance;
};
