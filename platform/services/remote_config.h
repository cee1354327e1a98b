#pragma once
// The hosted remote-configuration service, desktop form.
//
// - App: the service's application handle and its dependency check, which succeeds when a usable
//   configuration address is set (services.h).
// - RemoteConfig: in-app defaults, one fetch of the address (an HTTPS GET of a JSON object of key to value) on the
//   service's worker thread, and activation of the fetched values. Fetched and activated values are kept in the
//   data folder ("remote_config.json") and are active again at the next launch before any fetch.
//
// Readers always get the active remote value of a key, else its registered default, else false / 0 / "".
// A remote value that does not read as the type asked for (the text "abc" read as an integer) is logged once
// and the default is used instead.
//
// Threads: every member is called on the main thread. Continuations of SetDefaultsAsync, FetchAsync and
// ActivateAsync run on the main thread (through the runtime's post queue, main_thread.h); only the dependency
// check's continuation runs on the worker thread.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/services/task.h"

namespace svc {

enum class DependencyStatus { Available, UnavailableNoAddress, UnavailableInvalidAddress };
const char* DependencyStatusName(DependencyStatus status);

class App {
 public:
  static App* DefaultInstance();
  const std::string& name() const { return name_; }
  // Checks that the services can run. `done` runs on the service's worker thread: it may only publish results
  // (atomics) or post to the main thread.
  static void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done);

 private:
  std::string name_ = "[DEFAULT]";
};

using Clock = std::chrono::system_clock;
using TimePoint = Clock::time_point;

enum class LastFetchStatus { NoFetchYet, Success, Failure, Pending };
enum class FetchFailureReason { None, Error, Throttled };
const char* LastFetchStatusName(LastFetchStatus status);

struct ConfigInfo {
  LastFetchStatus lastFetchStatus = LastFetchStatus::NoFetchYet;
  FetchFailureReason lastFetchFailureReason = FetchFailureReason::None;
  TimePoint fetchTime{};         // of the last successful fetch
  TimePoint throttledEndTime{};  // no fetch reaches the server before this
};

// "2024-05-01 09:30:00 UTC"
std::string FormatServiceTime(TimePoint t);

enum class ValueSource { Static, Default, Remote };

class RemoteConfig {
 public:
  using Value = nlohmann::json;  // a boolean, an integer or a text
  using Defaults = std::vector<std::pair<std::string, Value>>;

  static RemoteConfig& DefaultInstance();

  // Registers the in-app defaults (replacing earlier ones); readers see them at once.
  void SetDefaultsAsync(Defaults defaults, TaskCallback done);
  // Fetches the configuration unless the last successful fetch is younger than `cacheExpiration` (zero: always
  // fetch). The fetched values are stored, not yet active.
  void FetchAsync(std::chrono::seconds cacheExpiration, TaskCallback done);
  // Makes the last fetched values the active ones and stores them. `changed` is false when there was nothing
  // new to activate.
  void ActivateAsync(std::function<void(const Task&, bool changed)> done);

  ConfigInfo Info() const;
  bool GetBoolean(std::string_view key) const;
  int64_t GetLong(std::string_view key) const;
  std::string GetString(std::string_view key) const;
  ValueSource GetSource(std::string_view key) const;
  // Whether the active configuration holds a value from the server for `key`.
  bool HasRemoteValue(std::string_view key) const;
  // Keys that have an active remote value or a default.
  std::vector<std::string> Keys() const;

  // Reads the stored values again (the data folder changed).
  void ReloadStoredValues();
  void ResetForTests();

 private:
  void EnsureLoaded() const;
  const Value* Lookup(std::string_view key, ValueSource* source) const;  // with the mutex held
  template <class T, class Convert>
  T Read(std::string_view key, const char* typeName, Convert convert, T fallback) const;

  mutable std::mutex mutex_;
  mutable bool loaded_ = false;
  std::map<std::string, Value, std::less<>> defaults_;
  mutable Value active_ = Value::object();
  mutable Value fetched_ = Value::object();
  mutable bool hasFetched_ = false;
  mutable ConfigInfo info_;
  mutable std::set<std::string, std::less<>> warnedKeys_;
};

}  // namespace svc
