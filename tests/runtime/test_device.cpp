/*
 * Checks the runtime's date handling, its reading of locale names and environment variables, and
 * the shared Device object that keeps the results. Most tests walk a table of cases through free
 * functions, and environment lookups are passed in as callables, so those tests never touch the
 * real environment. Tests that change Device::Instance() do so under an rt::ScopedDevice, because
 * the object is shared by the whole process and a leftover value would leak into later tests. The
 * start-up test also sets real environment variables, which ScopedEnv puts back when it goes out
 * of scope.
 */
#include "platform/runtime/device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "platform/runtime/log.h"

namespace test_device {

using rt::Date;
using rt::DateFormat;
using rt::SystemLanguage;

TEST(DeviceDates, ParsingIsStrict) {
  struct Case {
    const char* text;
    DateFormat format;
    // nullopt means the text has to be refused outright. An impossible day such as 2024-04-31 must
    // not roll over to 1 May, and a month of 13 must not be clamped to 12.
    std::optional<Date> expected;
  };
  const Case cases[] = {
      {"2024-03-07", DateFormat::Dashed, Date{2024, 3, 7}},
      {"0001-01-01", DateFormat::Dashed, Date{1, 1, 1}},
      {"9999-12-31", DateFormat::Dashed, Date{9999, 12, 31}},
      {"2024-02-29", DateFormat::Dashed, Date{2024, 2, 29}},  // leap year
      {"2000-02-29", DateFormat::Dashed, Date{2000, 2, 29}},  // divisible by 400
      {"2023-02-29", DateFormat::Dashed, std::nullopt},
      {"1900-02-29", DateFormat::Dashed, std::nullopt},       // divisible by 100 only
      {"2024-13-01", DateFormat::Dashed, std::nullopt},
      {"2024-00-10", DateFormat::Dashed, std::nullopt},
      {"2024-04-31", DateFormat::Dashed, std::nullopt},
      {"2024-06-31", DateFormat::Dashed, std::nullopt},
      {"2024-01-32", DateFormat::Dashed, std::nullopt},
      {"2024-01-00", DateFormat::Dashed, std::nullopt},
      {"0000-01-01", DateFormat::Dashed, std::nullopt},
      {"2024-3-07", DateFormat::Dashed, std::nullopt},
      {"2024-03-7", DateFormat::Dashed, std::nullopt},
      {"24-03-07", DateFormat::Dashed, std::nullopt},
      {"2024/03/07", DateFormat::Dashed, std::nullopt},
      {"2024-03-07 ", DateFormat::Dashed, std::nullopt},
      {" 2024-03-07", DateFormat::Dashed, std::nullopt},
      {"2024-03-0a", DateFormat::Dashed, std::nullopt},
      {"+024-03-07", DateFormat::Dashed, std::nullopt},
      {"2024-+3-07", DateFormat::Dashed, std::nullopt},
      {"20240307", DateFormat::Dashed, std::nullopt},
      {"", DateFormat::Dashed, std::nullopt},
      {"2024-03-07T00", DateFormat::Dashed, std::nullopt},
      {"20240307", DateFormat::Compact, Date{2024, 3, 7}},
      {"20000101", DateFormat::Compact, Date{2000, 1, 1}},
      {"20240229", DateFormat::Compact, Date{2024, 2, 29}},
      {"20230229", DateFormat::Compact, std::nullopt},
      {"20241301", DateFormat::Compact, std::nullopt},
      {"20240431", DateFormat::Compact, std::nullopt},
      {"2024037", DateFormat::Compact, std::nullopt},
      {"202403077", DateFormat::Compact, std::nullopt},
      {"2024-03-07", DateFormat::Compact, std::nullopt},
      {"2024O307", DateFormat::Compact, std::nullopt},  // letter O
      {"\xd9\xa2\xd9\xa0\xd9\xa2\xd9\xa4", DateFormat::Compact, std::nullopt},  // Arabic-Indic digits, 8 bytes
      {"-2024037", DateFormat::Compact, std::nullopt},
  };
  for (const auto& c : cases) {
    // The rows share the assertions below, so the trace puts the failing row's text into the
    // message.
    SCOPED_TRACE(c.text);
    const auto parsed = rt::ParseDate(c.text, c.format);
    EXPECT_EQ(parsed, c.expected);
    // Text that parses must format back to exactly the same characters, which ties the two
    // functions together. A parser that let 2024-3-07 through would be caught here too, since
    // formatting would return 2024-03-07.
    if (parsed) {
      EXPECT_EQ(rt::FormatDate(*parsed, c.format), c.text);
    }
  }
}

TEST(DeviceDates, FormattingPadsEveryField) {
  EXPECT_EQ(rt::FormatDate({2024, 3, 7}, DateFormat::Dashed), "2024-03-07");
  EXPECT_EQ(rt::FormatDate({2024, 3, 7}, DateFormat::Compact), "20240307");
  // The year is padded to four digits as well. In the Compact form that keeps the length at eight,
  // so the fields can be told apart by position: year 5 gives 00051130, while 51130 could not be
  // split reliably.
  EXPECT_EQ(rt::FormatDate({5, 11, 30}, DateFormat::Dashed), "0005-11-30");
  EXPECT_EQ(rt::FormatDate({5, 11, 30}, DateFormat::Compact), "00051130");
}

TEST(DeviceDates, DayArithmeticAcrossMonthsYearsAndLeapDays) {
  struct Case {
    Date from, to;
    // Signed distance from the first date to the second, so an earlier second date gives a
    // negative count.
    int64_t days;
  };
  // From 28 February to 1 March takes 2 days in 2024 and 2000 but 1 in 2023 and 2100, as 2100 is
  // divisible by 100 and not by 400. From 1970 to 2000 there are 30 * 365 = 10950 days plus 7 leap
  // days, 10957. From 2000 to 7 March 2024 there are 24 * 365 + 6 = 8766 days to New Year, then 31
  // + 29 + 6 = 66 more, 8832.
  const Case cases[] = {
      {{2024, 3, 7}, {2024, 3, 7}, 0},
      {{2023, 12, 31}, {2024, 1, 1}, 1},
      {{2024, 1, 1}, {2023, 12, 31}, -1},
      {{2024, 2, 28}, {2024, 3, 1}, 2},
      {{2023, 2, 28}, {2023, 3, 1}, 1},
      {{2100, 2, 28}, {2100, 3, 1}, 1},
      {{2000, 2, 28}, {2000, 3, 1}, 2},
      {{2000, 1, 1}, {2001, 1, 1}, 366},
      {{2001, 1, 1}, {2002, 1, 1}, 365},
      {{1970, 1, 1}, {2000, 1, 1}, 10957},
      {{2000, 1, 1}, {2024, 3, 7}, 8832},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(rt::FormatDate(c.from, DateFormat::Dashed) + " to " + rt::FormatDate(c.to, DateFormat::Dashed));
    EXPECT_EQ(rt::DaysBetween(c.from, c.to), c.days);
    // The same row is run the other way, so DaysBetween and AddDays must stay exact inverses, for
    // negative counts too.
    EXPECT_EQ(rt::AddDays(c.from, c.days), c.to);
  }
}

TEST(DeviceLocale, LocaleNamesGiveLanguageAndRegion) {
  struct Case {
    const char* name;
    SystemLanguage language;
    // The code is checked apart from the enum because it carries more: Japanese has no enumerator
    // of its own here and gives Other, yet its code is still "ja".
    const char* code;
    const char* region;
  };
  // The encoding after the dot and the modifier after the @ are dropped, and letter case is
  // normalised, so ES_mx gives "es" and "MX". A bad region costs only the region: es_MXX is still
  // Spanish. When the language part itself is unusable, as in 1234 or an empty name, the result is
  // English with no region.
  const Case cases[] = {
      {"es_MX.UTF-8", SystemLanguage::Spanish, "es", "MX"},
      {"es_ES", SystemLanguage::Spanish, "es", "ES"},
      {"es_419.UTF-8", SystemLanguage::Spanish, "es", ""},  // a region that is not a country
      {"ar_EG.UTF-8", SystemLanguage::Arabic, "ar", "EG"},
      {"fr_CA.ISO-8859-1", SystemLanguage::French, "fr", "CA"},
      {"de_DE@euro", SystemLanguage::German, "de", "DE"},
      {"id_ID", SystemLanguage::Indonesian, "id", "ID"},
      {"it_IT.UTF-8", SystemLanguage::Italian, "it", "IT"},
      {"pl_PL", SystemLanguage::Polish, "pl", "PL"},
      {"pt_BR.UTF-8", SystemLanguage::Portuguese, "pt", "BR"},
      {"ru_RU.KOI8-R", SystemLanguage::Russian, "ru", "RU"},
      {"tr_TR.UTF-8", SystemLanguage::Turkish, "tr", "TR"},
      {"en_GB.UTF-8", SystemLanguage::English, "en", "GB"},
      {"fr", SystemLanguage::French, "fr", ""},
      {"ES_mx", SystemLanguage::Spanish, "es", "MX"},
      {"es-MX", SystemLanguage::Spanish, "es", "MX"},
      {"ja_JP.eucJP", SystemLanguage::Other, "ja", "JP"},
      {"sr_RS@latin", SystemLanguage::Other, "sr", "RS"},
      {"fil_PH", SystemLanguage::Other, "fil", "PH"},
      {"C", SystemLanguage::English, "en", ""},
      {"C.UTF-8", SystemLanguage::English, "en", ""},
      {"POSIX", SystemLanguage::English, "en", ""},
      {"", SystemLanguage::English, "en", ""},
      {"x", SystemLanguage::English, "en", ""},
      {"es_MXX", SystemLanguage::Spanish, "es", ""},
      {"1234", SystemLanguage::English, "en", ""},
      {"../../etc", SystemLanguage::English, "en", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const rt::LocaleFacts facts = rt::ParseLocaleName(c.name);
    EXPECT_EQ(facts.language, c.language);
    EXPECT_EQ(facts.languageCode, c.code);
    EXPECT_EQ(facts.region, c.region);
  }
}

TEST(DeviceLocale, LcAllThenLcMessagesThenLangDecide) {
  using Env = std::map<std::string, std::string>;
  struct Case {
    Env env;
    const char* language;
    const char* region;
  };
  // A variable that is set wins even when it names the plain C locale: LC_ALL=C hides
  // LANG=de_DE.UTF-8 and gives English. An empty LC_ALL is passed over, so LANG decides.
  const Case cases[] = {
      {{}, "en", ""},
      {{{"LANG", "es_MX.UTF-8"}}, "es", "MX"},
      {{{"LANG", "es_MX.UTF-8"}, {"LC_MESSAGES", "pt_BR.UTF-8"}}, "pt", "BR"},
      {{{"LANG", "es_MX.UTF-8"}, {"LC_MESSAGES", "pt_BR.UTF-8"}, {"LC_ALL", "tr_TR.UTF-8"}}, "tr", "TR"},
      {{{"LANG", "es_MX.UTF-8"}, {"LC_ALL", ""}}, "es", "MX"},  // empty means unset
      {{{"LANG", "C"}}, "en", ""},
      {{{"LC_ALL", "C"}, {"LANG", "de_DE.UTF-8"}}, "en", ""},
      {{{"LC_CTYPE", "fr_FR.UTF-8"}}, "en", ""},  // not about messages
  };
  for (const auto& c : cases) {
    // Behaves like getenv, with nullptr for a name that is not set. The returned pointer refers to
    // a string inside the table row, which outlives the DetectLocale call.
    const auto lookup = [&](const char* name) -> const char* {
      const auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    const rt::LocaleFacts facts = rt::DetectLocale(lookup);
    EXPECT_EQ(facts.languageCode, c.language) << testing::PrintToString(c.env);
    EXPECT_EQ(facts.region, c.region) << testing::PrintToString(c.env);
  }
}

// Sets environment variables for the length of a test and restores them.
class ScopedEnv {
 public:
  void Set(const char* name, const char* value) {
    // Only the first Set of a name records the old value. A second Set would otherwise save the
    // test's own value and restore that one at the end.
    if (!saved_.count(name)) {
      const char* old = std::getenv(name);
      // The text is copied because the pointer from getenv may no longer be valid once setenv or
      // unsetenv has run.
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    // A null value removes the variable, which is a different state from setting it to an empty
    // string.
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  // Variables that did not exist before are removed again instead of being left behind empty.
  ~ScopedEnv() {
    for (const auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }

 private:
  // An entry exists for each name that was touched; nullopt in it records that the variable was
  // not set.
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST(DeviceLocale, StartUpDetectionReadsTheProcessEnvironment) {
  ScopedEnv env;
  // LC_ALL outranks the other two, so a value inherited from the machine running the tests would
  // hide the ones set below.
  env.Set("LC_ALL", nullptr);
  env.Set("LC_MESSAGES", "ru_RU.UTF-8");
  env.Set("LANG", "es_MX.UTF-8");
  env.Set("XDG_DATA_HOME", "/data/home");
  rt::ScopedDevice scoped;
  rt::Device& device = rt::Device::Instance();
  // Detection keeps a folder that is already filled in, so it has to be empty for the XDG path to
  // be taken.
  device.dataFolder.clear();
  rt::LogCapture log;
  device.DetectFromEnvironment();
  EXPECT_EQ(device.language, SystemLanguage::Russian);
  EXPECT_EQ(device.languageCode, "ru");
  EXPECT_EQ(device.region, "RU");
  EXPECT_EQ(device.dataFolder, "/data/home/wobblepark");
  EXPECT_TRUE(log.Contains("Russian"));

  // A data folder chosen before (the command line) stays.
  device.dataFolder = "/chosen";
  device.DetectFromEnvironment();
  EXPECT_EQ(device.dataFolder, "/chosen");
}

TEST(DeviceLocale, DefaultDataFolderFollowsXdg) {
  using Env = std::map<std::string, std::string>;
  // The temporary map built for each call lives until the end of the full expression, so the
  // pointers handed out by the lookup stay valid while DefaultDataFolder runs.
  const auto folderFor = [](const Env& env) {
    return rt::DefaultDataFolder([&](const char* name) -> const char* {
      const auto it = env.find(name);
      return it == env.end() ? nullptr : it->second.c_str();
    });
  };
  EXPECT_EQ(folderFor({{"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}}), "/x/wobblepark");
  // A relative XDG_DATA_HOME is ignored as if it were not set, and the folder under HOME is used.
  EXPECT_EQ(folderFor({{"XDG_DATA_HOME", "relative"}, {"HOME", "/h"}}), "/h/.local/share/wobblepark");
  EXPECT_EQ(folderFor({{"HOME", "/h"}}), "/h/.local/share/wobblepark");
  // With neither variable set, only the last path component is fixed; the parent folder is left
  // open.
  EXPECT_EQ(folderFor({}).filename(), "wobblepark");
}

TEST(DeviceFacts, TestsFixTheFactsAndGetTheOldOnesBack) {
  // This has to be a copy. A reference would name the same shared object as the one read at the
  // end, and the comparisons would hold whatever had happened.
  const rt::Device before = rt::Device::Instance();
  {
    rt::Device facts;
    facts.SetLocale(rt::ParseLocaleName("ar_SA"));
    facts.fixedToday = Date{2023, 4, 9};
    facts.screenWidth = 1242;
    facts.screenHeight = 2208;
    // The prepared facts become the shared device until the closing brace, where the destructor
    // brings the earlier ones back.
    rt::ScopedDevice scoped(facts);
    const rt::Device& device = rt::Device::Instance();
    EXPECT_EQ(device.language, SystemLanguage::Arabic);
    EXPECT_EQ(device.region, "SA");
    EXPECT_EQ(device.Today(), (Date{2023, 4, 9}));
    // Orientation follows from the sizes: 1242 wide is less than 2208 high.
    EXPECT_TRUE(device.IsPortrait());
    EXPECT_EQ(device.Orientation(), rt::ScreenOrientation::Portrait);
  }
  const rt::Device& after = rt::Device::Instance();
  EXPECT_EQ(after.languageCode, before.languageCode);
  EXPECT_EQ(after.fixedToday, before.fixedToday);
  EXPECT_EQ(after.screenWidth, before.screenWidth);
}

TEST(DeviceFacts, TodayIsTheClocksLocalDayUnlessFixed) {
  rt::ScopedDevice scoped;
  // A fixed date would be returned as it is and the clock would never be asked.
  rt::Device::Instance().fixedToday.reset();
  const Date before = rt::LocalToday();
  const Date today = rt::Device::Instance().Today();
  const Date after = rt::LocalToday();
  EXPECT_TRUE(today == before || today == after);  // midnight may pass in between
  EXPECT_TRUE(rt::IsValidDate(today));
}

TEST(DeviceFacts, RequestedOrientationLimitsAutoRotation) {
  rt::ScopedDevice scoped;
  rt::Device& device = rt::Device::Instance();
  device.RequestOrientation(rt::ScreenOrientation::Portrait);
  EXPECT_EQ(device.requestedOrientation, rt::ScreenOrientation::Portrait);
  EXPECT_TRUE(device.autorotateToPortrait && device.autorotateToPortraitUpsideDown);
  EXPECT_FALSE(device.autorotateToLandscapeLeft || device.autorotateToLandscapeRight);
  // The second request must also clear the portrait flags set by the first, not just add the
  // landscape ones. Both directions of the requested orientation stay allowed.
  device.RequestOrientation(rt::ScreenOrientation::Landscape);
  EXPECT_TRUE(device.autorotateToLandscapeLeft && device.autorotateToLandscapeRight);
  EXPECT_FALSE(device.autorotateToPortrait || device.autorotateToPortraitUpsideDown);
}

}  // namespace test_device
