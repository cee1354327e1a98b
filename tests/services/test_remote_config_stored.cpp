// The stored copy of the remote configuration is outside input too (a damaged or edited file): times in it that
// this service could not have written are ignored with a log line instead of overflowing the clock or pausing
// every fetch for years.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/services/remote_config.h"
#include "tests/core/app_harness.h"

namespace {

using app_harness::Launch;
using app_harness::TempFolder;

TEST(RemoteConfigStoredFile, TimesThisServiceCouldNotHaveWrittenAreIgnored) {
  struct Case {
    int64_t fetchTime, throttledUntil;
    bool fetchKept, throttleKept;
  } cases[] = {
      {1700000000000, 1700000060000, true, true},  // as written: kept
      {1700000000000000, 0, false, true},          // found by the fuzzer: overflowed the nanosecond clock
      {17000000000000, 0, false, true},            // the year 2508: overflows it too
      {-5, 0, false, true},
      {1700000000000, 4102444800000, true, false},  // a pause until 2100: no fetch for 75 years
      {1700000000000, INT64_MAX, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fetchTime);
    TempFolder data;
    nlohmann::json doc = {{"active", {{"screens_free", 7}}},
                          {"lastFetchStatus", "Success"},
                          {"fetchTime", c.fetchTime},
                          {"throttledUntil", c.throttledUntil}};
    std::ofstream(data.path() / "remote_config.json") << doc.dump();
    rt::LogCapture log;
    Launch app(data.path());
    svc::ConfigInfo info = svc::RemoteConfig::DefaultInstance().Info();
    using std::chrono::milliseconds;
    EXPECT_EQ(info.fetchTime, c.fetchKept ? svc::TimePoint(milliseconds(c.fetchTime)) : svc::TimePoint{});
    EXPECT_EQ(info.throttledEndTime, c.throttleKept ? svc::TimePoint(milliseconds(c.throttledUntil)) : svc::TimePoint{});
    EXPECT_EQ(log.Contains("is not a time; ignored") || log.Contains("too far ahead"), !c.fetchKept || !c.throttleKept);
    EXPECT_EQ(svc::RemoteConfig::DefaultInstance().GetLong("screens_free"), 7) << "the values themselves are kept";
  }
}

}  // namespace
