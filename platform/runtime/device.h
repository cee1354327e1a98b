#pragma once
// Device facts: system language and region, today's date, screen size and orientation, data folder.
//
// One process-wide instance, Device::Instance(), is the single place the app reads these from. The app
// fills it at start-up (DetectFromEnvironment, then the backend's screen size and the command line);
// tests set its fields directly, best through a ScopedDevice that restores the previous facts.
#include <compare>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace rt {

enum class SystemLanguage {
  Arabic,
  French,
  German,
  Indonesian,
  Italian,
  Polish,
  Portuguese,
  Russian,
  Spanish,
  Turkish,
  English,
  Other,
};

const char* SystemLanguageName(SystemLanguage language);
// ISO 639-1 code (lower case) of a language; "ar", "fr", ... "en"; "" for Other.
std::string_view IsoCodeOf(SystemLanguage language);
// The language an ISO 639 code (any case) names; Other for codes outside the list.
SystemLanguage LanguageFromIsoCode(std::string_view code);

// A calendar day of the Gregorian calendar.
struct Date {
  int year = 2000;
  int month = 1;  // 1..12
  int day = 1;    // 1..DaysInMonth
  auto operator<=>(const Date&) const = default;
};

bool IsLeapYear(int year);
// 0 for a month outside 1..12.
int DaysInMonth(int year, int month);
// Years 1 to 9999, a real month and a real day of that month.
bool IsValidDate(const Date& date);

enum class DateFormat {
  Dashed,   // "yyyy-MM-dd"
  Compact,  // "yyyyMMdd"
};
// Four-digit year, two-digit month and day, ASCII digits. Meant for valid dates.
std::string FormatDate(const Date& date, DateFormat format);
// Exactly the pattern: ASCII digits in every digit place, the dashes where the pattern has them,
// nothing before or after, and a real date (no month 13, no 31 April, 29 February only in leap years).
std::optional<Date> ParseDate(std::string_view text, DateFormat format);
// Days from `from` to `to`: positive when `to` is later.
int64_t DaysBetween(const Date& from, const Date& to);
Date AddDays(const Date& date, int64_t days);
// The local calendar day of the computer's clock now.
Date LocalToday();

// What the desktop's locale says about the user's language and country.
struct LocaleFacts {
  SystemLanguage language = SystemLanguage::English;
  std::string languageCode = "en";  // ISO 639 code, lower case
  std::string region;               // ISO 3166 two-letter code, upper case, or empty
  auto operator<=>(const LocaleFacts&) const = default;
};

// Reads a POSIX locale name such as "es_MX.UTF-8", "pt_BR", "sr_RS@latin", "de". "C", "POSIX", an empty
// name and names that are not locale names give English with no region. A region that is not two
// letters (for example "419") is left empty.
LocaleFacts ParseLocaleName(std::string_view name);
// The locale that decides the language of messages: the first non-empty of LC_ALL, LC_MESSAGES, LANG,
// read through `getenv` (standard getenv when empty).
using EnvLookup = std::function<const char*(const char*)>;
LocaleFacts DetectLocale(const EnvLookup& getenv = {});
// $XDG_DATA_HOME/wobblepark, else $HOME/.local/share/wobblepark, else a folder under the temp folder.
std::filesystem::path DefaultDataFolder(const EnvLookup& getenv = {});

enum class ScreenOrientation { Landscape, Portrait };

struct Device {
  // The instance the app reads. Tests replace it wholesale or field by field.
  static Device& Instance();

  SystemLanguage language = SystemLanguage::English;
  std::string languageCode = "en";
  std::string region;

  // When set, Today() is this day; otherwise it is read from the clock at every call.
  std::optional<Date> fixedToday;
  Date Today() const { return fixedToday ? *fixedToday : LocalToday(); }

  int screenWidth = 1280;
  int screenHeight = 720;
  bool IsPortrait() const { return screenWidth < screenHeight; }
  ScreenOrientation Orientation() const {
    return IsPortrait() ? ScreenOrientation::Portrait : ScreenOrientation::Landscape;
  }

  // The orientation the app asked for and the rotations the device may do on its own. The backend turns
  // the screen some time later (asynchronously, as on the phones) and then updates the screen size.
  ScreenOrientation requestedOrientation = ScreenOrientation::Landscape;
  bool autorotateToLandscapeLeft = true;
  bool autorotateToLandscapeRight = true;
  bool autorotateToPortrait = false;
  bool autorotateToPortraitUpsideDown = false;
  // Landscape allows both landscape sides only; portrait allows portrait and upside down only.
  void RequestOrientation(ScreenOrientation orientation);

  // Where the app keeps what persists between runs (preferences, pictures, queues).
  std::filesystem::path dataFolder;

  void SetLocale(const LocaleFacts& facts);
  // Start-up: language and region from the desktop's locale, and the default data folder unless one is
  // already set. Logs what it found.
  void DetectFromEnvironment(const EnvLookup& getenv = {});
};

// Replaces the process-wide device facts while it lives (the facts given, or a copy of the current ones
// to be changed through Device::Instance()), and puts the previous ones back when it ends.
class ScopedDevice {
 public:
  ScopedDevice() : saved_(Device::Instance()) {}
  explicit ScopedDevice(const Device& facts) : saved_(Device::Instance()) { Device::Instance() = facts; }
  ~ScopedDevice() { Device::Instance() = saved_; }
  ScopedDevice(const ScopedDevice&) = delete;
  ScopedDevice& operator=(const ScopedDevice&) = delete;

 private:
  Device saved_;
};

}  // namespace rt
