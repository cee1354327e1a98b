/*
 * Turns the computer's environment and clock into the facts the app reads: language, region, data
 * folder and calendar days. At start-up Device::DetectFromEnvironment picks a locale variable,
 * parses its name into LocaleFacts, copies these into the device and then fills the data folder if
 * it is still empty. One language table serves the name, the code and the reverse lookup.
 * DaysBetween and AddDays go through a plain day count, so month ends and leap years need no
 * handling of their own.
 */
#include "platform/runtime/device.h"

#include <array>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <system_error>

#include "platform/runtime/log.h"

namespace fs = std::filesystem;

namespace rt::device_detail {

struct LanguageEntry {
  SystemLanguage language;
  const char* name;
  const char* code;
};

// Other must stay last, since EntryOf falls back to the final row. LanguageFromIsoCode skips its
// empty code.
constexpr std::array<LanguageEntry, 12> kLanguages{{
    {SystemLanguage::Arabic, "Arabic", "ar"},
    {SystemLanguage::French, "French", "fr"},
    {SystemLanguage::German, "German", "de"},
    {SystemLanguage::Indonesian, "Indonesian", "id"},
    {SystemLanguage::Italian, "Italian", "it"},
    {SystemLanguage::Polish, "Polish", "pl"},
    {SystemLanguage::Portuguese, "Portuguese", "pt"},
    {SystemLanguage::Russian, "Russian", "ru"},
    {SystemLanguage::Spanish, "Spanish", "es"},
    {SystemLanguage::Turkish, "Turkish", "tr"},
    {SystemLanguage::English, "English", "en"},
    {SystemLanguage::Other, "Other", ""},
}};

const LanguageEntry& EntryOf(SystemLanguage language) {
  for (const auto& e : kLanguages)
    if (e.language == language) return e;
  return kLanguages.back();
}

// Plain range tests do not change with the C locale, and the bytes of a non-ASCII UTF-8 letter
// never count as letters.
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool AllLetters(std::string_view s) {
  for (char c : s)
    if (!IsAsciiLetter(c)) return false;
  return true;
}

// Reads `count` ASCII digits at `text[pos]`; -1 when any of them is not a digit.
int Digits(std::string_view text, size_t pos, size_t count) {
  // There is no bounds check: pos + count must lie within text, which ParseDate ensures by testing
  // the length first. "12" gives 0 * 10 + 1 = 1, then 1 * 10 + 2 = 12.
  int value = 0;
  for (size_t i = 0; i < count; ++i) {
    const char c = text[pos + i];
    if (!IsAsciiDigit(c)) return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The result counts days from 1970-01-01. Callers need a real month, as one outside 1..12 has no
// defined day count.
std::chrono::sys_days ToSysDays(const Date& d) {
  return std::chrono::sys_days{std::chrono::year{d.year} / std::chrono::month{static_cast<unsigned>(d.month)} /
                               std::chrono::day{static_cast<unsigned>(d.day)}};
}

// A variable set to an empty string counts as unset, so callers move on to their next choice.
const char* Lookup(const EnvLookup& getenv, const char* name) {
  const char* value = getenv ? getenv(name) : std::getenv(name);
  return value && *value ? value : nullptr;
}

}  // namespace rt::device_detail

namespace rt {

const char* SystemLanguageName(SystemLanguage language) { return device_detail::EntryOf(language).name; }

std::string_view IsoCodeOf(SystemLanguage language) { return device_detail::EntryOf(language).code; }

SystemLanguage LanguageFromIsoCode(std::string_view code) {
  std::string lower;
  for (char c : code) lower += device_detail::Lower(c);
  for (const auto& e : device_detail::kLanguages)
    if (*e.code && lower == e.code) return e.language;
  return SystemLanguage::Other;
}

// 1900 is divisible by 100 but not by 400, so it is a common year; 2000 is a leap year.
bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsValidDate(const Date& d) {
  return d.year >= 1 && d.year <= 9999 && d.month >= 1 && d.month <= 12 && d.day >= 1 &&
         d.day <= DaysInMonth(d.year, d.month);
}

std::string FormatDate(const Date& d, DateFormat format) {
  return format == DateFormat::Dashed ? fmt::format("{:04}-{:02}-{:02}", d.year, d.month, d.day)
                                      : fmt::format("{:04}{:02}{:02}", d.year, d.month, d.day);
}

std::optional<Date> ParseDate(std::string_view text, DateFormat format) {
  const bool dashed = format == DateFormat::Dashed;
  // The length is tested first because the fixed indexes below rely on it.
  if (text.size() != (dashed ? 10u : 8u)) return std::nullopt;
  if (dashed && (text[4] != '-' || text[7] != '-')) return std::nullopt;
  // A -1 from Digits is below the lower limits in IsValidDate, so a stray letter is rejected
  // there. "2023-02-29" has proper digits but fails too, because DaysInMonth gives 28.
  const Date d{device_detail::Digits(text, 0, 4), device_detail::Digits(text, dashed ? 5 : 4, 2),
               device_detail::Digits(text, dashed ? 8 : 6, 2)};
  if (!IsValidDate(d)) return std::nullopt;
  return d;
}

int64_t DaysBetween(const Date& from, const Date& to) {
  return (device_detail::ToSysDays(to) - device_detail::ToSysDays(from)).count();
}

// Negative counts go back in time. 2024-02-28 plus 2 days is 2024-03-01, since the 29th is counted
// on the way.
Date AddDays(const Date& date, int64_t days) {
  const std::chrono::year_month_day ymd{device_detail::ToSysDays(date) + std::chrono::days{days}};
  return Date{static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
              static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

Date LocalToday() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // tm_year counts from 1900 and tm_mon from 0, while Date holds the full year and months from 1.
  return Date{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

LocaleFacts ParseLocaleName(std::string_view name) {
  // language[_territory][.codeset][@modifier]; a dash is taken like the underscore ("es-MX").
  name = name.substr(0, std::min(name.find_first_of(".@"), name.size()));
  LocaleFacts facts;  // English, no region: the C and POSIX locales and anything unreadable
  // The codeset is already cut off here, so "C.UTF-8" is recognised as "C" as well.
  if (name.empty() || name == "C" || name == "POSIX") return facts;
  const size_t sep = std::min(name.find_first_of("_-"), name.size());
  const std::string_view language = name.substr(0, sep);
  const std::string_view territory = sep < name.size() ? name.substr(sep + 1) : std::string_view{};
  // Three-letter codes pass although the table has only two-letter ones: "fil_PH" keeps the code
  // "fil" and the region "PH", with the language Other.
  if (language.size() < 2 || language.size() > 3 || !device_detail::AllLetters(language)) return facts;

  // The code starts out as "en", so without this "fr" would be appended to give "enfr".
  facts.languageCode.clear();
  for (char c : language) facts.languageCode += device_detail::Lower(c);
  facts.language = LanguageFromIsoCode(facts.languageCode);
  if (territory.size() == 2 && device_detail::AllLetters(territory))
    for (char c : territory) facts.region += device_detail::Upper(c);
  return facts;
}

LocaleFacts DetectLocale(const EnvLookup& getenv) {
  // The first non-empty variable decides even when it names no language: LC_ALL=C with LANG=fr_FR
  // gives English.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* value = device_detail::Lookup(getenv, variable)) return ParseLocaleName(value);
  return ParseLocaleName("");
}

fs::path DefaultDataFolder(const EnvLookup& getenv) {
  constexpr const char* kFolder = "wobblepark";
  // XDG wants an absolute path here and says to ignore a relative one.
  const char* xdg = device_detail::Lookup(getenv, "XDG_DATA_HOME");
  if (xdg && *xdg == '/') return fs::path(xdg) / kFolder;
  if (const char* home = device_detail::Lookup(getenv, "HOME")) return fs::path(home) / ".local" / "share" / kFolder;
  // With an error code the temp folder lookup reports failure instead of throwing, and "/tmp"
  // takes its place.
  std::error_code ec;
  fs::path temp = fs::temp_directory_path(ec);
  return (ec ? fs::path("/tmp") : temp) / kFolder;
}

Device& Device::Instance() {
  static Device device;
  return device;
}

void Device::RequestOrientation(ScreenOrientation orientation) {
  requestedOrientation = orientation;
  const bool landscape = orientation == ScreenOrientation::Landscape;
  autorotateToLandscapeLeft = landscape;
  autorotateToLandscapeRight = landscape;
  autorotateToPortrait = !landscape;
  autorotateToPortraitUpsideDown = !landscape;
}

void Device::SetLocale(const LocaleFacts& facts) {
  language = facts.language;
  languageCode = facts.languageCode;
  region = facts.region;
}

void Device::DetectFromEnvironment(const EnvLookup& getenv) {
  SetLocale(DetectLocale(getenv));
  if (dataFolder.empty()) dataFolder = DefaultDataFolder(getenv);
  Logf("Device language: {} ({}), region: {}", SystemLanguageName(language), languageCode,
       region.empty() ? "none" : region);
}

}  // namespace rt
