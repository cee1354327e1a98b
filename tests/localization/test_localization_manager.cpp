// The localization manager: tables by language and region, translations, text resolution with the font
// swap, localized resources with their fallback and the regional redirection.
#include <gtest/gtest.h>

#include "localization/localization_manager.h"
#include "localization/localized_text.h"
#include "tests/localization/localization_test_support.h"
#include "platform/runtime/render.h"

namespace test_localization_manager {

using localization_test_support::AppTest;

// "Broken" needs two values, so a test can pass one and make the formatting fail. "Rating_Title"
// needs one.
constexpr const char* kEnglish = R"({"Items":[
  {"Key":"Title","Value":"Hello"},
  {"Key":"Rating_Title","Value":"Do you like {0}?"},
  {"Key":"Broken","Value":"{0} and {1}"}]})";
constexpr const char* kArabic = R"({"Items":[
  {"Key":"Title","Value":"مرحبا"},
  {"Key":"Rating_Title","Value":"هل تحب {0}؟"},
  {"Key":"Broken","Value":"{0} و {1}"}]})";
// Only "Title" is here on purpose: the other keys show what happens when a table exists but lacks
// a key. There is no fallback to the English value for a single key.
constexpr const char* kRussian = R"({"Items":[{"Key":"Title","Value":"Привет"}]})";

// The tables are only registered here. A test picks one with UseSettings, then either runs a
// frame, so that the texts resolve themselves, or calls ResolveTexts. The paths given to the two
// fonts keep them apart, and GameMaster holds the Arabic one because the manager takes it from
// there.
struct LocalizationManagerTest : AppTest {
  std::shared_ptr<rt::FontAsset> latin = std::make_shared<rt::FontAsset>();
  std::shared_ptr<rt::FontAsset> arabic = std::make_shared<rt::FontAsset>();

  LocalizationManagerTest() {
    Table("localization/strings", kEnglish);
    Table("localization/strings_ar", kArabic);
    Table("localization/strings_ru", kRussian);
    latin->path = "fonts/latin";
    arabic->path = "fonts/arabic";
    gm->ArabicFont = arabic;
  }
  // A UI text with its own font and the scene's text, localized by `identifier`.
  LocalizedText* MakeText(const std::string& name, const std::string& identifier, const std::string& sceneText = "typed",
                          rt::GameObject* parent = nullptr) {
    // The returned text still shows the scene's text: nothing resolves until a frame runs or
    // ResolveTexts is called. Tests use that gap to add parameters or to change the font and the
    // alignment.
    auto* o = rt.CreateObject(name, parent);
    auto* text = o->AddComponent<rt::Text>();
    text->text = sceneText;
    text->font = latin;
    auto* l = o->AddComponent<LocalizedText>();
    l->Identifier = identifier;
    return l;
  }
  static rt::Text* TextOf(LocalizedText* l) { return l->GetComponent<rt::Text>(); }
};

TEST_F(LocalizationManagerTest, TranslatesByKeyAndMarksMissingKeys) {
  UseSettings("ru");
  auto& lm = LocalizationManager::instance();
  EXPECT_EQ(lm.TranslateText("Title"), "Привет");
  EXPECT_EQ(lm.TranslateText("Rating_Title"), "NA: Rating_Title");  // not in the Russian table
  UseSettings("tr");                                                 // no Turkish table: the plain one
  EXPECT_EQ(lm.TranslateText("Title"), "Hello");
  // An empty language adds no suffix, so it ends at the plain table just as a language without a
  // table does.
  UseSettings("");
  EXPECT_EQ(lm.TranslateText("Title"), "Hello");
}

TEST_F(LocalizationManagerTest, WithoutAnyTableEveryTextShowsItsKey) {
  // Removing the registered texts takes away the plain table too, so the last fallback fails and
  // the key itself is shown behind the mark.
  rt.resources().ClearMemoryTexts();
  UseSettings("ru");
  EXPECT_EQ(LocalizationManager::instance().TranslateText("Title"), "NA: Title");
}

TEST_F(LocalizationManagerTest, TextResolvesOnFirstActivationWithItsParameters) {
  UseSettings("en");
  LocalizedText* plain = MakeText("Plain", "Title");
  LocalizedText* withName = MakeText("Rating", "Rating_Title");
  // Parameters fill placeholders by position, so this first one becomes {0}. It has to be added
  // before the frame that resolves the text.
  withName->AddParameter("Wobble Park");
  LocalizedText* withoutParameters = MakeText("RatingRaw", "Rating_Title");
  LocalizedText* empty = MakeText("Endonym", "", "Español");
  EXPECT_EQ(TextOf(plain)->text, "typed");  // not yet started
  clock.Frames(1);
  EXPECT_EQ(TextOf(plain)->text, "Hello");
  EXPECT_EQ(TextOf(withName)->text, "Do you like Wobble Park?");
  // With no parameters the translation is shown as it stands; it is not formatted, which would be
  // an error for a {0} without a value.
  EXPECT_EQ(TextOf(withoutParameters)->text, "Do you like {0}?");
  EXPECT_EQ(TextOf(empty)->text, "Español");
  LocalizationManager::instance().ResolveTexts();
  EXPECT_EQ(TextOf(empty)->text, "Español");  // an empty identifier keeps the scene's text, also later
  EXPECT_EQ(TextOf(empty)->font, latin);
}

TEST_F(LocalizationManagerTest, ArabicFontAndReadingSideWhileArabicAndEachTextsOwnOtherwise) {
  UseSettings("ar");
  LocalizedText* a = MakeText("A", "Title");
  LocalizedText* b = MakeText("B", "Rating_Title");
  auto other = std::make_shared<rt::FontAsset>();
  // The font and the alignment are changed before the first resolution, so these are the values
  // the text must remember as its own.
  TextOf(b)->font = other;
  TextOf(b)->alignment = rt::TextAnchor::UpperLeft;
  // A text that has never been active is resolved too, and keeps its own font for later.
  rt::GameObject* hidden = rt.CreateObject("Hidden");
  hidden->SetActive(false);
  LocalizedText* c = MakeText("C", "Title", "typed", hidden);
  clock.Frames(1);
  // Without a parent the pass reaches inactive objects as well, which is the only way C is
  // resolved, since its parent is off and it never starts.
  LocalizationManager::instance().ResolveTexts();
  EXPECT_EQ(TextOf(a)->text, "مرحبا");
  for (auto* t : {a, b, c}) EXPECT_EQ(TextOf(t)->font, arabic) << t->gameObject()->name();
  EXPECT_EQ(TextOf(b)->alignment, rt::TextAnchor::UpperRight);  // lines start on the right
  // A centred text has no reading side, so Arabic leaves its alignment alone.
  EXPECT_EQ(TextOf(a)->alignment, rt::TextAnchor::MiddleCenter);

  UseSettings("ru");
  // B has no Russian translation, so only its font and alignment are checked. C was first resolved
  // while Arabic was current, yet its Latin font must come back: the own font has to be remembered
  // before the Arabic one replaces it.
  LocalizationManager::instance().ResolveTexts();
  EXPECT_EQ(TextOf(a)->text, "Привет");
  EXPECT_EQ(TextOf(a)->font, latin);
  EXPECT_EQ(TextOf(b)->font, other);
  EXPECT_EQ(TextOf(b)->alignment, rt::TextAnchor::UpperLeft);
  EXPECT_EQ(TextOf(c)->font, latin);
}

TEST_F(LocalizationManagerTest, ArabicWithoutArabicFontKeepsTheOwnFont) {
  // The font is optional: without it the Arabic translation is still shown, in the text's own
  // font.
  gm->ArabicFont.reset();
  UseSettings("ar");
  LocalizedText* a = MakeText("A", "Title");
  clock.Frames(1);
  EXPECT_EQ(TextOf(a)->text, "مرحبا");
  EXPECT_EQ(TextOf(a)->font, latin);
}

TEST_F(LocalizationManagerTest, TranslationThatDoesNotFitItsParametersShowsUnformattedAndOthersStillResolve) {
  UseSettings("en");
  LocalizedText* broken = MakeText("Broken", "Broken");
  // One value for {0} and {1} leaves {1} without a value, so formatting throws and the raw
  // translation is shown instead.
  broken->AddParameter("one");
  LocalizedText* after = MakeText("After", "Title");
  // Resolve everything in one pass, before the texts' own start.
  LocalizationManager::instance().ResolveTexts();
  EXPECT_EQ(TextOf(broken)->text, "{0} and {1}");
  EXPECT_EQ(TextOf(after)->text, "Hello");
  EXPECT_TRUE(log.Contains("ERRROR TRANSLATING APP: Broken"));
  // No frame has run, so the single pass gives a single report. The assertion also guards the
  // reads of entry 0 below.
  ASSERT_EQ(services->recorded.size(), 1u);
  EXPECT_EQ(services->Parameter(0, "Identifier"), "Broken");
  EXPECT_EQ(services->Parameter(0, "LanguagePrefix"), "en");
  // The same safety for code that formats a translation itself.
  EXPECT_EQ(LocalizationManager::instance().TranslateText("Broken", {"x"}), "{0} and {1}");
  EXPECT_EQ(LocalizationManager::instance().TranslateText("Rating_Title", {"Wobble Park"}), "Do you like Wobble Park?");
}

TEST_F(LocalizationManagerTest, ResolveTextsOfAParentTouchesOnlyItsActiveTexts) {
  UseSettings("en");
  rt::GameObject* dialog = rt.CreateObject("Dialog");
  LocalizedText* inside = MakeText("Inside", "Title", "typed", dialog);
  rt::GameObject* off = rt.CreateObject("Off", dialog);
  off->SetActive(false);
  LocalizedText* inactive = MakeText("Inactive", "Title", "typed", off);
  LocalizedText* outside = MakeText("Outside", "Title");
  // With a parent given, the pass skips inactive objects, unlike the pass over everything, which
  // resolves those too.
  LocalizationManager::instance().ResolveTexts(dialog);
  EXPECT_EQ(TextOf(inside)->text, "Hello");
  EXPECT_EQ(TextOf(inactive)->text, "typed");
  EXPECT_EQ(TextOf(outside)->text, "typed");
}

TEST_F(LocalizationManagerTest, TableItemsWithoutKeyOrDuplicatedAreSkippedAndLogged) {
  // Of the seven items two survive. Items 0 and 1 have no usable key, item 3 repeats "Title" and
  // loses to the first value, item 4 has no value, and item 5 is a bare number. "After" comes last
  // to show that a bad item does not stop the loading.
  Table("localization/strings_de", R"({"Items":[
    {"Value":"no key"},
    {"Key":"","Value":"empty key"},
    {"Key":"Title","Value":"Hallo"},
    {"Key":"Title","Value":"Zweites Hallo"},
    {"Key":"NoValue"},
    7,
    {"Key":"After","Value":"Danach"}]})");
  UseSettings("de");
  auto& lm = LocalizationManager::instance();
  EXPECT_EQ(lm.TranslateText("Title"), "Hallo");
  EXPECT_EQ(lm.TranslateText("After"), "Danach");
  // An item without a value is not stored as an empty text; its key counts as missing.
  EXPECT_EQ(lm.TranslateText("NoValue"), "NA: NoValue");
  EXPECT_EQ(LocalizationManager::locatedTexts.size(), 2u);
  EXPECT_EQ(log.Count("has no Key, skipped"), 2u);
  EXPECT_TRUE(log.Contains("duplicate key \"Title\""));
  EXPECT_TRUE(log.Contains("\"NoValue\") has no text Value"));
  EXPECT_TRUE(log.Contains("item 5 is not an object"));
}

TEST_F(LocalizationManagerTest, UnusableTableLeavesTheTableEmpty) {
  // In order: text that is not JSON, "Items" that is an object and not a list, a list at the top
  // level, and an object without "Items".
  const char* bad[] = {"{not json", R"({"Items":{}})", R"([1,2])", R"({"Other":[]})"};
  for (const char* text : bad) {
    Table("localization/strings_pl", text);
    log.Clear();
    UseSettings("pl");
    EXPECT_TRUE(LocalizationManager::locatedTexts.empty()) << text;
    // The plain table does have "Title", so this shows that it stands in only for a table that is
    // absent, not for one that is present but unusable.
    EXPECT_EQ(LocalizationManager::instance().TranslateText("Title"), "NA: Title") << text;
    EXPECT_TRUE(log.Contains("localization/strings_pl")) << text;
  }
}

// ---- localized resources and regions ----

TEST_F(LocalizationManagerTest, LocalizedResourceFallsBackToThePlainPathWithoutLogging) {
  // "nice" has a Spanish variant, "wow" has only the plain clip and "none" has neither, which
  // covers the three outcomes of the lookup.
  clips.Add({"sounds/motivation/nice", "sounds/motivation/nice_es", "sounds/motivation/wow"});
  UseSettings("es");
  auto& lm = LocalizationManager::instance();
  // Cleared after the settings are loaded, so the log checks below see only what the three lookups
  // write.
  log.Clear();
  auto nice = lm.GetLocatedResource<rt::AudioClip>("sounds/motivation/nice");
  auto wow = lm.GetLocatedResource<rt::AudioClip>("sounds/motivation/wow");
  auto none = lm.GetLocatedResource<rt::AudioClip>("sounds/motivation/none");
  ASSERT_TRUE(nice && wow);
  EXPECT_EQ(nice->path, "sounds/motivation/nice_es");
  EXPECT_EQ(wow->path, "sounds/motivation/wow");
  EXPECT_EQ(none, nullptr);
  EXPECT_FALSE(log.Contains("wow_es"));       // a missing variant is not an error
  EXPECT_TRUE(log.Contains("sounds/motivation/none"));  // a resource missing altogether is
  UseSettings("");
  EXPECT_EQ(lm.GetLocatedFilePath("sounds/motivation/nice"), "sounds/motivation/nice");
}

TEST_F(LocalizationManagerTest, RegionalTableRedirectsAndAMissingRegionalClipFallsBackToThePlainOne) {
  // The keys are paths that already carry the language suffix, since the redirection is applied
  // after the language. The values are complete paths.
  Table("localization/resources_mx", R"({"Items":[
    {"Key":"sounds/motivation/nice_es","Value":"sounds/motivation/nice_es_mx"},
    {"Key":"sounds/motivation/wow_es","Value":"sounds/motivation/wow_es_mx"}]})");
  clips.Add({"sounds/motivation/nice", "sounds/motivation/nice_es", "sounds/motivation/nice_es_mx",
             "sounds/motivation/wow", "sounds/motivation/wow_es", "sounds/motivation/excellent_es"});
  UseSettings("es", "MX");
  auto& lm = LocalizationManager::instance();
  // Traced: "nice" becomes "nice_es" for Spanish, and the Mexican table turns that into
  // "nice_es_mx", which exists.
  EXPECT_EQ(lm.GetLocatedResource<rt::AudioClip>("sounds/motivation/nice")->path, "sounds/motivation/nice_es_mx");
  // Games load through GameMaster, which goes through the same lookup.
  EXPECT_EQ(gm->GetLocatedResource<rt::AudioClip>("sounds/motivation/nice")->path, "sounds/motivation/nice_es_mx");
  // Redirected to a clip that does not exist: the plain clip, not the Spanish one.
  EXPECT_EQ(lm.GetLocatedResource<rt::AudioClip>("sounds/motivation/wow")->path, "sounds/motivation/wow");
  EXPECT_EQ(gm->GetLocatedResource<rt::AudioClip>("sounds/motivation/wow")->path, "sounds/motivation/wow");
  // Not redirected: the Spanish clip.
  EXPECT_EQ(lm.GetLocatedResource<rt::AudioClip>("sounds/motivation/excellent")->path,
            "sounds/motivation/excellent_es");
  // Other regions and other languages are not redirected.
  UseSettings("es", "ES");
  // Spain has no regional table, so the path stops at the language step.
  EXPECT_EQ(lm.GetLocatedResource<rt::AudioClip>("sounds/motivation/nice")->path, "sounds/motivation/nice_es");
  // The Mexican table is in use, but "nice_en" is not one of its keys. The path is returned
  // although no such clip exists: GetLocatedFilePath only builds the name, and the fallback
  // belongs to GetLocatedResource.
  UseSettings("en", "MX");
  EXPECT_EQ(lm.GetLocatedFilePath("sounds/motivation/nice"), "sounds/motivation/nice_en");
}

TEST_F(LocalizationManagerTest, TheShippedMexicanTableRedirectsTheFourPraiseClips) {
  UseShippedAssets();
  UseSettings("es", "MX");
  auto& lm = LocalizationManager::instance();
  // Only paths are compared here, so the result depends on the shipped table and not on the clips
  // being present.
  for (const char* name : {"excellent", "goodjob", "nice", "wow"})
    EXPECT_EQ(lm.GetLocatedFilePath(std::string("sounds/motivation/") + name),
              std::string("sounds/motivation/") + name + "_es_mx");
  UseSettings("es", "");
  // Redirects of the previous region must not linger: without a region the map has to be empty
  // again.
  EXPECT_TRUE(LocalizationManager::regionalizedResources.empty());
}

TEST_F(LocalizationManagerTest, RegionalTablePathFollowsTheRegion) {
  // The three tables give the same key different values, so the value that comes back names the
  // table that was loaded. In Spanish "a" is looked up as "a_es".
  Table("localization/resources", R"({"Items":[{"Key":"a_es","Value":"from the plain table"}]})");
  Table("localization/resources_", R"({"Items":[{"Key":"a_es","Value":"from a table with no region"}]})");
  Table("localization/resources_ar", R"({"Items":[{"Key":"a_es","Value":"from the Argentinian table"}]})");
  struct Case {
    const char* region;
    const char* expected;
  };
  // The table named with a bare trailing underscore must not be picked, not even for the empty
  // region. "AR" and "ar" lead to the same table, and a region that is no plain code is dropped
  // before it can become part of a path.
  const Case cases[] = {
      {"", "from the plain table"},           // only the plain table is tried
      {"AR", "from the Argentinian table"},   // lower case
      {"ar", "from the Argentinian table"},
      {"DE", "from the plain table"},         // no table for the region
      {"../x", "from the plain table"},       // not a region code
  };
  for (const auto& c : cases) {
    log.Clear();
    UseSettings("es", c.region);
    EXPECT_EQ(LocalizationManager::instance().GetLocatedFilePath("a"), c.expected) << c.region;
    // Falling back to the plain table is normal, so it must not be logged as a missing file.
    EXPECT_FALSE(log.Contains("missing")) << c.region;
  }
  UseSettings("es", "");
  EXPECT_EQ(LocalizationManager::instance().GetRegionalizedFilePath("localization/resources"), "localization/resources");
}

TEST_F(LocalizationManagerTest, FirstStringTableIsNotRedirectedLaterOnesAre) {
  Table("localization/strings_es", R"({"Items":[{"Key":"Title","Value":"Hola"}]})");
  Table("localization/strings_es_mx", R"({"Items":[{"Key":"Title","Value":"Qué onda"}]})");
  Table("localization/resources_mx",
        R"({"Items":[{"Key":"localization/strings_es","Value":"localization/strings_es_mx"}]})");
  // The first load gives the ordinary Spanish table. Once the redirects are in memory, calling
  // LoadLocalization again sends "strings_es" to "strings_es_mx", so the same key changes its
  // text.
  UseSettings("es", "MX");
  auto& lm = LocalizationManager::instance();
  EXPECT_EQ(lm.TranslateText("Title"), "Hola");
  lm.LoadLocalization();
  EXPECT_EQ(lm.TranslateText("Title"), "Qué onda");
}

}  // namespace test_localization_manager
