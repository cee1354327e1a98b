/*
 * These tests pin down what rt::PreferenceStore keeps on disk and how it recovers: typed values
 * across a reopen, saves by rename, leftovers of a cut-off save, damaged files, refused values and
 * failed saves. The fixture gives each test a fresh temporary folder and log capture. The usual
 * path is to write through one store and then open a second on the same prefs.json, because only a
 * fresh store shows what reached the disk. Many checks count log records, so a test clears the
 * capture just before the step it measures.
 */
#include "platform/runtime/prefs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

#include "platform/runtime/log.h"
#include "tests/temp_folder.h"

namespace fs = std::filesystem;

namespace test_prefs {

using TempFolder = test_support::TempFolder;

// Binary mode keeps the bytes as they are, which the comparisons of damaged files need. A file
// that cannot be opened gives an empty string, just like an empty file.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces the whole contents. The text carries its own length, so a std::string with NUL bytes
// inside is written in full. The parent folder must already exist.
void WriteFile(const fs::path& p, std::string_view text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

// Finds the set-aside files by name prefix only, whatever follows it. The sort is there because
// directory iteration has no defined order.
std::vector<fs::path> CorruptCopies(const fs::path& folder) {
  std::vector<fs::path> found;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().starts_with("prefs.json.corrupt-")) found.push_back(e.path());
  std::sort(found.begin(), found.end());
  return found;
}

// Gives 0 when the file cannot be examined, so a missing file differs from an existing one in the
// comparisons.
ino_t InodeOf(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The log capture lives as long as the test, so it gathers the records of all stores the test
// opens, until Clear is called.
class PreferenceStoreTest : public ::testing::Test {
 protected:
  fs::path File() const { return folder_.path() / "prefs.json"; }
  TempFolder folder_;
  rt::LogCapture log_;
};

TEST_F(PreferenceStoreTest, ValuesAndTypesSurviveReopening) {
  {
    rt::PreferenceStore store;
    ASSERT_TRUE(store.Open(File()));
    store.SetString("LanguagePrefix", "ar");
    store.SetString("Emoji", "ñandú 🐧");
    store.SetInt("TotalGames", -17);
    // The smallest int64 has no positive counterpart, so reading the digits first and negating
    // afterwards would overflow.
    store.SetInt64("Big", std::numeric_limits<int64_t>::min());
    // 0.1f is really about 0.100000001, so the text in the file needs enough digits to lead back
    // to the same float.
    store.SetFloat("MusicVolume", 0.1f);
    store.SetFloat("NegativeZero", -0.0f);
    store.SetFloat("Tiny", std::numeric_limits<float>::denorm_min());
    store.SetFloat("Huge", std::numeric_limits<float>::max());
  }
  rt::PreferenceStore store;
  ASSERT_TRUE(store.Open(File()));
  EXPECT_EQ(store.GetString("LanguagePrefix"), "ar");
  EXPECT_EQ(store.GetString("Emoji"), "ñandú 🐧");
  EXPECT_EQ(store.GetInt("TotalGames"), -17);
  EXPECT_EQ(store.GetInt64("Big"), std::numeric_limits<int64_t>::min());
  // Floats come back bit for bit.
  EXPECT_EQ(std::bit_cast<uint32_t>(store.GetFloat("MusicVolume")), std::bit_cast<uint32_t>(0.1f));
  // -0.0f compares equal to 0.0f, so only the sign bit shows a lost minus. The positive default
  // makes a missing key fail as well.
  EXPECT_TRUE(std::signbit(store.GetFloat("NegativeZero", 1.0f)));
  EXPECT_EQ(store.GetFloat("Tiny"), std::numeric_limits<float>::denorm_min());
  EXPECT_EQ(store.GetFloat("Huge"), std::numeric_limits<float>::max());
  EXPECT_EQ(store.TypeOf("MusicVolume"), rt::PrefType::Float);
  // Neither the saves nor the clean reopening may log anything.
  EXPECT_TRUE(log_.Records().empty());
}

TEST_F(PreferenceStoreTest, ReadsOfTheWrongTypeGiveTheDefault) {
  rt::PreferenceStore store;
  ASSERT_TRUE(store.Open(File()));
  store.SetString("text", "12");
  store.SetInt("int", 12);
  store.SetFloat("float", 1.5f);
  // 2^40 is 1099511627776, far above the int32 maximum of 2147483647. Its low 32 bits are all
  // zero, so a plain cast would give 0, not the default the table expects.
  store.SetInt64("wide", int64_t{1} << 40);

  // One row per key with the result of each getter. The defaults "def" and -1 are not among the
  // stored values, so a default cannot be mistaken for a successful read.
  struct Case {
    const char* key;
    std::string asString;  // GetString(key, "def")
    int32_t asInt;         // GetInt(key, -1)
    float asFloat;         // GetFloat(key, -1)
  };
  const Case cases[] = {
      {"text", "12", -1, -1.0f},
      {"int", "def", 12, -1.0f},
      {"float", "def", -1, 1.5f},
      {"wide", "def", -1, -1.0f},  // does not fit an int32
      {"missing", "def", -1, -1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(store.GetString(c.key, "def"), c.asString);
    EXPECT_EQ(store.GetInt(c.key, -1), c.asInt);
    EXPECT_EQ(store.GetFloat(c.key, -1.0f), c.asFloat);
  }
  EXPECT_EQ(store.GetInt64("wide", -1), int64_t{1} << 40);
  // Widening works where narrowing may not: a value stored as an int can be read as an int64.
  EXPECT_EQ(store.GetInt64("int", -1), 12);

  // Setting a key with another type replaces the type too, and that survives reopening.
  store.SetString("int", "now text");
  // The first store is still open, so this also needs SetString to have saved before it returned.
  rt::PreferenceStore reopened;
  ASSERT_TRUE(reopened.Open(File()));
  EXPECT_EQ(reopened.GetInt("int", -1), -1);
  EXPECT_EQ(reopened.GetString("int"), "now text");
}

TEST_F(PreferenceStoreTest, EverySetReachesTheFileAtOnceAndUnchangedValuesDoNotRewriteIt) {
  rt::PreferenceStore writer;
  ASSERT_TRUE(writer.Open(File()));
  writer.SetInt("AdsCounter", 1);
  {
    rt::PreferenceStore reader;  // another process after a kill would see exactly this
    ASSERT_TRUE(reader.Open(File()));
    EXPECT_EQ(reader.GetInt("AdsCounter"), 1);
  }
  // Each save renames a new file over the old one, so the inode tells whether the file was rewritten.
  const ino_t before = InodeOf(File());
  writer.SetInt("AdsCounter", 1);
  // Setting the same value with the same type must not save at all.
  EXPECT_EQ(InodeOf(File()), before);
  writer.SetFloat("AdsCounter", 1.0f);  // same number, other type: a change
  EXPECT_NE(InodeOf(File()), before);

  // Taken afresh because a later save may reuse an inode number freed by an earlier one. Over a
  // single save the numbers must differ, since the old and the new file exist side by side until
  // the rename.
  const ino_t afterType = InodeOf(File());
  // Deleting an absent key changes nothing, so it must not cause a save either.
  writer.DeleteKey("not there");
  EXPECT_EQ(InodeOf(File()), afterType);
  writer.DeleteKey("AdsCounter");
  EXPECT_NE(InodeOf(File()), afterType);

  rt::PreferenceStore reader;
  ASSERT_TRUE(reader.Open(File()));
  EXPECT_FALSE(reader.HasKey("AdsCounter"));
}

TEST_F(PreferenceStoreTest, DeleteAllEmptiesTheStoreOnDisk) {
  rt::PreferenceStore store;
  ASSERT_TRUE(store.Open(File()));
  store.SetInt("a", 1);
  store.SetString("b", "x");
  // No Save call follows: DeleteAll itself has to write the emptied store, as the reopened one
  // shows.
  store.DeleteAll();
  EXPECT_FALSE(store.HasKey("a"));
  rt::PreferenceStore reopened;
  ASSERT_TRUE(reopened.Open(File()));
  EXPECT_FALSE(reopened.HasKey("a"));
  EXPECT_FALSE(reopened.HasKey("b"));
}

TEST_F(PreferenceStoreTest, ALeftoverTemporaryFileFromACrashIsNotTakenAsTheStore) {
  {
    rt::PreferenceStore store;
    ASSERT_TRUE(store.Open(File()));
    store.SetInt("UserLevel", 3);
    store.SetString("FirstOpenDate", "2024-03-07");
  }
  // The exact bytes of the good file, against which every round checks that opening left it alone.
  const std::string good = ReadFile(File());
  // What a crash between writing the temporary file and renaming it can leave behind.
  const std::string leftovers[] = {
      "",                                                           // created, nothing written
      R"({"format": 1, "values": {"UserLevel": {"type": "int", )",  // cut off mid-write
      R"({"format": 1, "values": {"UserLevel": {"type": "int", "value": 4}}})",  // complete, never renamed
      "\x01\x02 garbage",
  };
  for (const std::string& leftover : leftovers) {
    SCOPED_TRACE(leftover);
    WriteFile(File().string() + ".tmp", leftover);
    rt::PreferenceStore store;

    // The count of the message below is per round, so records of earlier rounds have to go first.
    log_.Clear();
    EXPECT_TRUE(store.Open(File()));
    // The third leftover is complete and says 4, yet 3 must win: a save counts only once its file
    // has been renamed.
    EXPECT_EQ(store.GetInt("UserLevel"), 3);
    EXPECT_EQ(store.GetString("FirstOpenDate"), "2024-03-07");
    EXPECT_EQ(ReadFile(File()), good);
    EXPECT_FALSE(fs::exists(store.TempPath()));
    EXPECT_TRUE(CorruptCopies(folder_.path()).empty());
    EXPECT_EQ(log_.Count("unfinished preference save"), 1u);

    // And the store goes on saving normally.
    store.SetInt("UserLevel", 5);
    rt::PreferenceStore reopened;
    ASSERT_TRUE(reopened.Open(File()));
    EXPECT_EQ(reopened.GetInt("UserLevel"), 5);
    // Going from 5 back to 3 restores the file for the next round, which compares it byte for byte
    // with the good copy. This relies on equal contents being written identically.
    store.SetInt("UserLevel", 3);
  }
}

// Here there is no prefs.json at all. The temporary file is complete, but its value 4 is still
// dropped, and Open reports success as for a first start.
TEST_F(PreferenceStoreTest, ACrashBeforeTheFirstRenameLeavesAnEmptyStore) {
  WriteFile(File().string() + ".tmp", R"({"format": 1, "values": {"a": {"type": "int", "value": 4}}})");
  rt::PreferenceStore store;
  EXPECT_TRUE(store.Open(File()));
  EXPECT_FALSE(store.HasKey("a"));
  EXPECT_FALSE(fs::exists(store.TempPath()));
}

TEST_F(PreferenceStoreTest, AnUnreadableFileIsKeptAsideAndTheStoreStartsFromDefaults) {
  // The binary case passes its length, 10, because a string built from the literal alone would
  // stop at the first NUL and lose the last two bytes.
  const std::string bad[] = {
      "{ \"format\": 1, \"values\": {",                  // cut off
      "",                                              // empty
      "[1, 2, 3]",                                     // JSON, but not a store
      R"({"LanguagePrefix": "es"})",                   // no format, no values
      R"({"format": 99, "values": {}})",               // a format this build does not know
      std::string("\x89PNG\r\n\x1a\n\0\0", 10),        // binary
      "{\"format\": 1, \"values\": {\"k\": \"\xff\xfe\"}}",  // invalid UTF-8
  };
  for (const std::string& contents : bad) {
    SCOPED_TRACE(testing::PrintToString(contents));
    // Copies from earlier rounds are removed so that exactly one can be expected below.
    for (const auto& old : CorruptCopies(folder_.path())) fs::remove(old);
    WriteFile(File(), contents);
    log_.Clear();

    rt::PreferenceStore store;
    // False means that something was lost, not that the store is unusable: reads give defaults and
    // the later SetString still saves.
    EXPECT_FALSE(store.Open(File()));
    EXPECT_FALSE(store.HasKey("LanguagePrefix"));
    EXPECT_EQ(store.GetString("LanguagePrefix", "def"), "def");

    const auto copies = CorruptCopies(folder_.path());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(ReadFile(copies[0]), contents);  // nothing lost
    // The bad file is moved away, not copied, so nothing stays under the real name until the next
    // save.
    EXPECT_FALSE(fs::exists(File()));
    // A single error record has to name both the original file and the copy.
    ASSERT_EQ(log_.Records().size(), 1u);
    EXPECT_EQ(log_.Records()[0].level, rt::LogLevel::Error);
    EXPECT_TRUE(log_.Contains(File().string()));
    EXPECT_TRUE(log_.Contains(copies[0].string()));

    // After the failed Open the store is still tied to its path, so this creates a good file that
    // the next store opens without complaint.
    store.SetString("LanguagePrefix", "fr");
    rt::PreferenceStore reopened;
    EXPECT_TRUE(reopened.Open(File()));
    EXPECT_EQ(reopened.GetString("LanguagePrefix"), "fr");
  }
}

// The three failures follow each other quickly, so the names of the copies must differ even then.
// The contents are compared as a set because the order of the names need not follow the order of
// the failures.
TEST_F(PreferenceStoreTest, RepeatedCorruptionKeepsEveryBadFile) {
  for (int i = 0; i < 3; ++i) {
    WriteFile(File(), "broken " + std::to_string(i));
    rt::PreferenceStore store;
    EXPECT_FALSE(store.Open(File()));
  }
  const auto copies = CorruptCopies(folder_.path());
  ASSERT_EQ(copies.size(), 3u);
  std::set<std::string> contents;
  for (const auto& c : copies) contents.insert(ReadFile(c));
  EXPECT_EQ(contents, (std::set<std::string>{"broken 0", "broken 1", "broken 2"}));
}

TEST_F(PreferenceStoreTest, UnusableEntriesAreSkippedAndTheRestIsKept) {
  // Two entries are usable and six are not. For example, 1e300 is beyond the float maximum of
  // about 3.4e38, 18446744073709551615 is 2^64 - 1 and fits no signed 64-bit integer, and "bare"
  // is a number where an object with type and value is expected.
  const std::string contents = R"({"format": 1, "values": {
    "good": {"type": "int", "value": 7},
    "text": {"type": "string", "value": "ok"},
    "notInt": {"type": "int", "value": "7"},
    "fraction": {"type": "int", "value": 7.5},
    "tooBigForFloat": {"type": "float", "value": 1e300},
    "tooBigForInt": {"type": "int", "value": 18446744073709551615},
    "unknown": {"type": "bool", "value": true},
    "bare": 5
  }})";
  WriteFile(File(), contents);
  {
    rt::PreferenceStore store;
    // One bad entry is enough for Open to return false, although the good ones are loaded.
    EXPECT_FALSE(store.Open(File()));
    EXPECT_EQ(store.GetInt("good"), 7);
    EXPECT_EQ(store.GetString("text"), "ok");
    for (const char* key : {"notInt", "fraction", "tooBigForFloat", "tooBigForInt", "unknown", "bare"}) {
      EXPECT_FALSE(store.HasKey(key)) << key;
      // The quotes are part of the search text, so only a record that names the key in quotes
      // counts, once per key.
      EXPECT_EQ(log_.Count(fmt::format("\"{}\"", key)), 1u) << key;
    }
  }
  const auto copies = CorruptCopies(folder_.path());
  ASSERT_EQ(copies.size(), 1u);
  // The copy holds the whole original, including the entries that were dropped.
  EXPECT_EQ(ReadFile(copies[0]), contents);

  // The usable entries were written back at once.
  log_.Clear();
  rt::PreferenceStore reopened;
  EXPECT_TRUE(reopened.Open(File()));
  EXPECT_EQ(reopened.GetInt("good"), 7);
  EXPECT_EQ(reopened.GetString("text"), "ok");
  EXPECT_TRUE(log_.Records().empty());
}

TEST_F(PreferenceStoreTest, RefusedValuesKeepTheStoredOne) {
  rt::PreferenceStore store;
  ASSERT_TRUE(store.Open(File()));
  store.SetFloat("FXVolume", 0.25f);
  store.SetString("LanguagePrefix", "pt");
  log_.Clear();

  // JSON has no notation for NaN or the infinities. Three values on two keys make the six records
  // expected below.
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity()}) {
    store.SetFloat("FXVolume", bad);
    // A refused value must not create a key that did not exist before.
    store.SetFloat("NewKey", bad);
  }
  // 0xC3 opens a two-byte sequence, but 0x28 is a plain "(" and not a continuation byte.
  store.SetString("LanguagePrefix", "\xc3\x28");  // broken UTF-8 sequence
  // These bytes would decode to U+D800, which UTF-8 does not allow.
  store.SetString("LanguagePrefix", "\xed\xa0\x80");  // encoded surrogate
  EXPECT_EQ(log_.Count("not a finite number"), 6u);
  EXPECT_EQ(log_.Count("not valid UTF-8"), 2u);

  rt::PreferenceStore reopened;
  ASSERT_TRUE(reopened.Open(File()));
  EXPECT_EQ(reopened.GetFloat("FXVolume"), 0.25f);
  EXPECT_FALSE(reopened.HasKey("NewKey"));
  EXPECT_EQ(reopened.GetString("LanguagePrefix"), "pt");
}

TEST_F(PreferenceStoreTest, AFailedSaveKeepsTheValueAndIsRetriedWhenGoingToTheBackground) {
  rt::PreferenceStore store;
  ASSERT_TRUE(store.Open(File()));
  store.SetInt("ScreenCount", 1);
  // A non-empty folder where the temporary file should go makes every write fail, even for root.
  fs::create_directory(store.TempPath());
  WriteFile(store.TempPath() / "blocker", "x");
  log_.Clear();

  // The set takes effect in memory even though the save fails, and the failure is logged once.
  store.SetInt("ScreenCount", 2);
  EXPECT_EQ(store.GetInt("ScreenCount"), 2);
  EXPECT_EQ(log_.Count("Cannot save preferences"), 1u);
  EXPECT_TRUE(log_.Contains(File().string()));
  {
    rt::PreferenceStore other;
    other.Open(File());
    EXPECT_EQ(other.GetInt("ScreenCount"), 1);  // the previous good file is untouched
  }

  // The blocking folder has to go before the retry, and it is not empty, so a plain remove would
  // fail.
  fs::remove_all(store.TempPath());
  // No setter runs in between, so the store itself must remember that the value 2 is still
  // unsaved.
  store.OnAboutToBackground();
  rt::PreferenceStore reopened;
  ASSERT_TRUE(reopened.Open(File()));
  EXPECT_EQ(reopened.GetInt("ScreenCount"), 2);
}

TEST_F(PreferenceStoreTest, AnUnopenedStoreLivesInMemory) {
  rt::PreferenceStore store;
  store.SetInt("x", 1);
  EXPECT_EQ(store.GetInt("x"), 1);
  // Without a path there is nothing to write, and Save reports that as success.
  EXPECT_TRUE(store.Save());
  EXPECT_FALSE(store.IsOpen());
  EXPECT_TRUE(fs::is_empty(folder_.path()));
}

TEST_F(PreferenceStoreTest, OpenCreatesTheDataFolder) {
  // Neither "a" nor "b" exists yet; both must be there by the time the first set has saved.
  const fs::path nested = folder_.path() / "a" / "b" / "prefs.json";
  rt::PreferenceStore store;
  EXPECT_TRUE(store.Open(nested));
  store.SetInt("x", 1);
  EXPECT_TRUE(fs::is_regular_file(nested));
}

TEST_F(PreferenceStoreTest, ReadsTheDocumentedFileFormat) {
  // The store works on a copy because it saves over the file it opened, and the checked-in fixture
  // must not change.
  fs::copy_file(fs::path(WP_TEST_FIXTURES) / "prefs" / "format1.json", File());
  rt::PreferenceStore store;
  ASSERT_TRUE(store.Open(File()));
  EXPECT_EQ(store.GetString("FirstOpenDate"), "2024-03-07");
  EXPECT_EQ(store.GetString("LanguagePrefix"), "es");
  EXPECT_EQ(store.GetFloat("FXVolume"), 0.5f);
  EXPECT_EQ(store.GetInt("TotalGames"), 42);
  // 5000000000 is above the int32 maximum, so it has to be read as an int64.
  EXPECT_EQ(store.GetInt64("UserLevelPoints"), 5000000000);
  EXPECT_TRUE(log_.Records().empty());
}

}  // namespace test_prefs
