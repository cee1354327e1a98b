// The shipped string and regional tables: every key that code, scenes and templates use is in all eleven
// tables with the placeholders its callers fill, and every table loads without a skipped item.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>

#include "core/game_master.h"
#include "localization/localization_manager.h"
#include "localization/localization_set.h"
#include "tests/localization/localization_test_support.h"

namespace test_string_tables {

namespace fs = std::filesystem;
using localization_test_support::AppTest;

// The build supplies the assets folder, and the source root is taken to be its parent. This
// constant must stay above kSource, which is computed from it during start-up. Source folders that
// are not found under that root are skipped in silence, so moving the assets would shrink what
// CodeKeys scans.
const fs::path kAssets = WP_ASSETS_DIR;
const fs::path kSource = kAssets.parent_path();

// A file that cannot be opened gives an empty string, not an error, so the JSON parsing that
// follows is what reveals it. Binary mode keeps the bytes as they are on disk.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// keys.json: key -> number of parameters its callers pass.
std::map<std::string, int> ListedKeys() {
  // Parsing and at() throw on bad JSON or a missing field, which fails the test that asked. A key
  // listed twice keeps its last count.
  auto doc = nlohmann::json::parse(ReadFile(kAssets / "localization/keys.json"));
  std::map<std::string, int> keys;
  for (const auto& k : doc.at("Keys")) keys[k.at("Key").get<std::string>()] = k.at("Parameters").get<int>();
  return keys;
}

// Repeats count once and order does not matter: "{1} or {0}, {1}" gives {0, 1}. A translator may
// therefore move or repeat a placeholder without failing the comparison.
std::set<int> Placeholders(const std::string& text) {
  std::set<int> found;
  static const std::regex placeholder(R"(\{(\d+)\})");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder); it != std::sregex_iterator(); ++it)
    found.insert(std::stoi((*it)[1].str()));
  return found;
}

// Every "Identifier" of a LocalizedText in a scene or template file, with the file it is in.
void CollectIdentifiers(const nlohmann::json& j, const std::string& file, std::map<std::string, std::string>& out) {
  // Walks the whole document, including what is nested inside a matching component. When a key
  // occurs in several files the first one found is kept, since it only serves the failure message.
  if (j.is_object()) {
    // The presence check must come before the subscript, because subscripting a constant JSON
    // object with an absent key is not allowed. Empty identifiers are left out, as those texts are
    // not translated.
    if (j.value("type", "") == "LocalizedText" && j.contains("Identifier") && j["Identifier"].is_string() &&
        !j["Identifier"].get<std::string>().empty())
      out.emplace(j["Identifier"].get<std::string>(), file);
    for (const auto& [k, v] : j.items()) CollectIdentifiers(v, file, out);
  } else if (j.is_array()) {
    for (const auto& v : j) CollectIdentifiers(v, file, out);
  }
}

std::map<std::string, std::string> SceneIdentifiers() {
  std::map<std::string, std::string> ids;
  for (const char* dir : {"scenes", "prefab"}) {
    if (!fs::exists(kAssets / dir)) continue;
    for (const auto& e : fs::recursive_directory_iterator(kAssets / dir)) {
      if (e.path().extension() != ".json") continue;
      // Parsing without exceptions lets one bad file be reported by name while the rest are still
      // read. The discarded value is neither an object nor an array, so collecting from it adds
      // nothing.
      auto doc = nlohmann::json::parse(ReadFile(e.path()), nullptr, false);
      EXPECT_FALSE(doc.is_discarded()) << e.path();
      CollectIdentifiers(doc, fs::relative(e.path(), kAssets).string(), ids);
    }
  }
  return ids;
}

// Keys that the app's code passes to the manager as literals: TranslateText("Key" ...).
std::map<std::string, std::string> CodeKeys() {
  std::map<std::string, std::string> keys;
  // The key is captured up to the closing quote, and white space or a line break after the bracket
  // is allowed. A key held in a variable is not seen, so such keys are checked only if keys.json
  // lists them.
  static const std::regex call(R"(TranslateText\(\s*"([^"]+)\")");
  for (const char* dir : {"core", "audio", "localization", "menus", "progress", "services", "games", "creative"}) {
    if (!fs::exists(kSource / dir)) continue;
    for (const auto& e : fs::recursive_directory_iterator(kSource / dir)) {
      auto ext = e.path().extension();
      if (ext != ".cpp" && ext != ".h") continue;
      // The text needs a named variable because the match iterators point into it for the whole
      // loop.
      std::string text = ReadFile(e.path());
      for (auto it = std::sregex_iterator(text.begin(), text.end(), call); it != std::sregex_iterator(); ++it)
        keys.emplace((*it)[1].str(), fs::relative(e.path(), kSource).string());
    }
  }
  return keys;
}

struct StringTablesTest : AppTest {
  StringTablesTest() { UseShippedAssets(); }
};

TEST_F(StringTablesTest, EveryUsedKeyIsInAllElevenTablesWithItsPlaceholders) {
  std::map<std::string, int> listed = ListedKeys();
  ASSERT_FALSE(listed.empty());
  std::map<std::string, std::string> used = SceneIdentifiers();
  // Added after the scene keys, so a key used in both places is reported with its scene file.
  for (const auto& [key, where] : CodeKeys()) used.emplace(key, where);
  for (const auto& [key, where] : used) EXPECT_TRUE(listed.count(key)) << key << " (" << where << ") is not in keys.json";

  for (std::string_view code : GameMaster::kLanguageCodes) {
    SCOPED_TRACE(std::string(code));
    // The log is emptied before the tables load, so each record found afterwards belongs to this
    // language.
    log.Clear();
    UseSettings(std::string(code));
    for (const auto& r : log.Records()) ADD_FAILURE() << r.message;  // no skipped item, no missing file
    auto& lm = LocalizationManager::instance();
    for (const auto& [key, parameters] : listed) {
      std::string text = lm.TranslateText(key);
      EXPECT_NE(text.rfind("NA: ", 0), 0u) << key;
      std::set<int> expected;
      // A key with two parameters expects exactly {0, 1}, and one with none expects no
      // placeholder. Comparing whole sets catches a placeholder that was lost in translation as
      // well as one that no caller fills.
      for (int i = 0; i < parameters; ++i) expected.insert(i);
      EXPECT_EQ(Placeholders(text), expected) << key << ": " << text;
    }
    for (const auto& [key, where] : used)
      EXPECT_TRUE(LocalizationManager::locatedTexts.count(key)) << key << " (" << where << ")";
  }
}

TEST_F(StringTablesTest, LanguagesReallyDifferFromTheEnglishFallback) {
  // A table that failed to load would show the English fallback everywhere.
  UseSettings("en");
  // Kept as a copy, because each later UseSettings replaces the loaded tables.
  std::string english = LocalizationManager::instance().TranslateText("Settings_Title");
  for (std::string_view code : GameMaster::kLanguageCodes) {
    if (code == "en") continue;
    UseSettings(std::string(code));
    EXPECT_NE(LocalizationManager::instance().TranslateText("Settings_Title"), english) << code;
    // Names the table that is absent, where the comparison above would only show that the text is
    // English.
    EXPECT_TRUE(rt.resources().Exists<std::string>("localization/strings_" + std::string(code))) << code;
  }
}

TEST_F(StringTablesTest, RegionalTablesRedirectLocalizedPathsToOtherPaths) {
  for (const auto& e : fs::directory_iterator(kAssets / "localization")) {
    std::string name = e.path().stem().string();
    // The folder also holds the string tables and keys.json, which follow other rules.
    if (name.rfind("resources", 0) != 0) continue;
    SCOPED_TRACE(name);
    log.Clear();
    LocalizationTable table;
    AddLocalizationItems(ParseLocalizationSet(ReadFile(e.path()), name), table, name);
    // Items that cannot be used are skipped with a log record, so an empty log means that the
    // whole table was accepted.
    EXPECT_TRUE(log.Records().empty());
    for (const auto& [key, value] : table) {
      // The language is what follows the last underscore: "sounds/motivation/nice_es" gives "es".
      // Without an underscore the substring below would start at 0 and test the whole key, so the
      // assertion stops first.
      auto underscore = key.rfind('_');
      ASSERT_NE(underscore, std::string::npos) << key;
      EXPECT_TRUE(GameMaster::IsSupportedLanguage(key.substr(underscore + 1))) << key << " is not a localized path";
      EXPECT_NE(value, key);
      EXPECT_FALSE(value.empty());
    }
  }
}

}  // namespace test_string_tables

namespace test_string_tables {

TEST_F(StringTablesTest, EveryRegionalRedirectTargetIsGenerated) {
  const fs::path content = WP_CONTENT_DIR;
  // The content is generated separately, so without it the test is skipped and does not fail.
  if (!fs::exists(content / "sounds")) GTEST_SKIP() << "content not generated in " << content;
  // The targets are looked up under the default roots, not under those the fixture has set.
  rt.resources().SetRoots(rt::Resources::DefaultRoots());
  for (const auto& e : fs::directory_iterator(kAssets / "localization")) {
    std::string name = e.path().stem().string();
    if (name.rfind("resources", 0) != 0) continue;
    LocalizationTable table;
    AddLocalizationItems(ParseLocalizationSet(ReadFile(e.path()), name), table, name);
    // A redirect to a resource that is not there sends the region's users to the plain (English) one.
    for (const auto& [key, value] : table)
      EXPECT_TRUE(rt.resources().Exists(rt::ResourceKind::Clip, value) || rt.resources().Exists(rt::ResourceKind::Sprite, value))
          << name << ": " << key << " -> " << value << " is not in the content";
  }
}

}  // namespace test_string_tables
