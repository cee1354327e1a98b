/*
 * Serves configuration values from layers: the activated remote values first, then the registered
 * defaults, then a fixed fallback. A fetch runs as a worker job and fills a separate fetched copy;
 * activation later copies that over the active one, so readers don't see values change in the
 * middle of a fetch. One mutex guards this state, and file, network and log calls are made outside
 * it wherever they could be slow. Each public operation loads the stored file on first need, and
 * both jobs write the whole state back to it. Results and log messages from those jobs travel to
 * the main thread with the callback.
 */
#include "platform/services/remote_config.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <ctime>
#include <limits>
#include <optional>

#include "platform/runtime/log.h"
#include "platform/services/files.h"
#include "platform/services/http_client.h"
#include "platform/services/main_thread.h"
#include "platform/services/services.h"
#include "platform/services/worker.h"

namespace svc {

namespace remote_config {

constexpr const char* kStoreName = "remote_config.json";
constexpr int64_t kDefaultThrottleSeconds = 60;
constexpr int64_t kMaxThrottleSeconds = 24 * 3600;

// Drops what is finer than a millisecond. A default TimePoint, meaning no fetch or no pause so
// far, becomes 0 on the usual Unix epoch, which StoredTime accepts and turns back into the same
// default.
int64_t ToMillis(TimePoint t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}
TimePoint FromMillis(int64_t ms) { return TimePoint(std::chrono::milliseconds(ms)); }
// A time read back from the stored file: milliseconds from the epoch to the end of the year 2199. Anything else is
// not a time this service wrote (and from the year 2262 on it would overflow the clock's nanoseconds).
constexpr int64_t kMaxStoredMillis = 7258118399999;
std::optional<TimePoint> StoredTime(int64_t ms) {
  if (ms < 0 || ms > kMaxStoredMillis) return std::nullopt;
  return FromMillis(ms);
}

std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// The whole text has to be the number: "42" and "-7" pass, while "", " 42", "+42", "42x" and a
// value beyond 64 bits give nullopt. from_chars ignores the locale and doesn't throw.
std::optional<int64_t> ParseInt64(std::string_view text) {
  int64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return v;
}

// Integers other than 0 and 1 are refused instead of counting as true, so 2 gives nullopt and the
// reader moves on to the default. Text is compared without regard to case ("Yes" is true), and a
// float such as 1.0 is refused.
std::optional<bool> AsBool(const nlohmann::json& v) {
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number_integer()) {
    auto i = v.get<int64_t>();
    if (i == 0 || i == 1) return i == 1;
    return std::nullopt;
  }
  if (v.is_string()) {
    std::string s = Lower(v.get<std::string>());
    if (s == "true" || s == "1" || s == "yes" || s == "on") return true;
    if (s == "false" || s == "0" || s == "no" || s == "off") return false;
  }
  return std::nullopt;
}

std::optional<int64_t> AsLong(const nlohmann::json& v) {
  // The unsigned test has to come first: the JSON library also reports unsigned numbers as
  // integers, and get<int64_t> would wrap a large one. 9223372036854775808, one above the maximum,
  // is refused here instead of turning negative.
  if (v.is_number_unsigned()) {
    auto u = v.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
    return static_cast<int64_t>(u);
  }
  if (v.is_number_integer()) return v.get<int64_t>();
  if (v.is_number_float()) {
    double d = v.get<double>();
    // Accepts whole floats only: 1e3 reads as 1000, 3.5 is refused. The bounds lie just inside the
    // 64-bit range (about 9.223e18), because casting a double outside that range is undefined.
    if (!std::isfinite(d) || std::floor(d) != d || d < -9.2e18 || d > 9.2e18) return std::nullopt;
    return static_cast<int64_t>(d);
  }
  if (v.is_string()) return ParseInt64(v.get<std::string>());
  return std::nullopt;
}

// Non-text values are shown as JSON, so 3 reads as "3" and an object as its compact text. Null
// counts as no value, which lets the reader fall through to the default.
std::optional<std::string> AsString(const nlohmann::json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return std::nullopt;
  if (v.is_boolean()) return std::string(v.get<bool>() ? "true" : "false");
  return v.dump();
}

// The display name doubles as the key in the stored file. Changing a name in LastFetchStatusName
// without changing StatusFromKey makes older files read back as NoFetchYet.
const char* StatusKey(LastFetchStatus s) { return LastFetchStatusName(s); }
LastFetchStatus StatusFromKey(const std::string& s) {
  if (s == "Success") return LastFetchStatus::Success;
  if (s == "Failure") return LastFetchStatus::Failure;
  return LastFetchStatus::NoFetchYet;  // a fetch pending when the app quit never finished
}
const char* ReasonKey(FetchFailureReason r) {
  switch (r) {
    case FetchFailureReason::Error: return "Error";
    case FetchFailureReason::Throttled: return "Throttled";
    default: return "None";
  }
}
FetchFailureReason ReasonFromKey(const std::string& s) {
  if (s == "Error") return FetchFailureReason::Error;
  if (s == "Throttled") return FetchFailureReason::Throttled;
  return FetchFailureReason::None;
}

// Builds the stored document from references to the live members, so callers hold the mutex during
// the call. A Pending status is saved as NoFetchYet, since a fetch cannot survive a restart.
// "fetched" is left out until there has been one, and EnsureLoaded takes its absence to mean
// hasFetched_ is false.
std::string Serialize(const nlohmann::json& active, const nlohmann::json& fetched, bool hasFetched,
                      const ConfigInfo& info) {
  nlohmann::json doc = {
      {"active", active},
      {"lastFetchStatus", StatusKey(info.lastFetchStatus == LastFetchStatus::Pending ? LastFetchStatus::NoFetchYet
                                                                                     : info.lastFetchStatus)},
      {"lastFetchFailureReason", ReasonKey(info.lastFetchFailureReason)},
      {"fetchTime", ToMillis(info.fetchTime)},
      {"throttledUntil", ToMillis(info.throttledEndTime)},
  };
  if (hasFetched) doc["fetched"] = fetched;
  return doc.dump(2);
}

// Seconds to pause after a 429. Only a positive whole number is used: "120" gives 120 and "100000"
// is cut to 86400. A missing header, "0", or the date form that HTTP also permits gives the
// default of 60.
int64_t RetryAfterSeconds(const HttpResponse& r) {
  auto it = r.headers.find("retry-after");
  if (it == r.headers.end()) return kDefaultThrottleSeconds;
  auto v = ParseInt64(it->second);
  if (!v || *v <= 0) return kDefaultThrottleSeconds;
  return std::min(*v, kMaxThrottleSeconds);
}

// What a fetch job found, handed to the main thread.
struct FetchOutcome {
  Task task;
  std::string problem;     // logged on the main thread
  std::string storeError;  // the stored copy could not be written
};

}  // namespace remote_config

const char* DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableNoAddress: return "UnavailableNoAddress";
    case DependencyStatus::UnavailableInvalidAddress: return "UnavailableInvalidAddress";
  }
  return "Unknown";
}

const char* LastFetchStatusName(LastFetchStatus status) {
  switch (status) {
    case LastFetchStatus::NoFetchYet: return "NoFetchYet";
    case LastFetchStatus::Success: return "Success";
    case LastFetchStatus::Failure: return "Failure";
    case LastFetchStatus::Pending: return "Pending";
  }
  return "Unknown";
}

std::string FormatServiceTime(TimePoint t) {
  std::time_t secs = Clock::to_time_t(t);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S UTC", &tm);
  return buf;
}

App* App::DefaultInstance() {
  static App* app = new App();  // lives for the process, like the handle the wrapper keeps
  return app;
}

// The address is read on the calling thread, since filling in the settings may load a resource and
// log; the job gets a copy.
void App::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
  std::string url = EffectiveServicesConfig().remoteConfigUrl;
  RunOnServiceThread([url, done = std::move(done)](const std::atomic<bool>&) {
    DependencyStatus status = DependencyStatus::Available;
    if (url.empty()) status = DependencyStatus::UnavailableNoAddress;
    else if (!IsAllowedServiceUrl(url)) status = DependencyStatus::UnavailableInvalidAddress;
    if (done) done(status);
  });
}

RemoteConfig& RemoteConfig::DefaultInstance() {
  static RemoteConfig* instance = new RemoteConfig();  // never destroyed: worker jobs may outlive main()
  return *instance;
}

// Loads the stored file once. The mutex is released while the path is worked out and the file
// read, so two callers may both read it; the second check of loaded_ lets just the first one apply
// its result. Needs the mutex free on entry, as std::mutex cannot be locked twice by one thread.
void RemoteConfig::EnsureLoaded() const {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (loaded_) return;
  }
  std::filesystem::path file = ServiceDataFile(remote_config::kStoreName);
  std::string error;
  auto text = file.empty() ? std::nullopt : ReadFile(file, &error);
  std::lock_guard<std::mutex> lock(mutex_);
  if (loaded_) return;
  // Set before the content is examined, so a missing or malformed file is dealt with once and not
  // again on every read.
  loaded_ = true;
  if (!text) {
    if (!error.empty()) rt::LogWarningf("Stored remote configuration unreadable ({}); using the defaults", error);
    return;
  }
  auto doc = nlohmann::json::parse(*text, nullptr, false);
  // True when the member exists and has the wanted type. The contains test comes before doc[name],
  // which would otherwise insert a null member into the document.
  auto field = [&](const char* name, auto check) { return doc.is_object() && doc.contains(name) && check(doc[name]); };
  // The parse call reports bad syntax through a discarded value, not an exception, and is_object
  // is false for that too. "active" is the one required member; the others are optional and keep
  // their initial values when absent or of the wrong type.
  if (!doc.is_object() || !field("active", [](auto& v) { return v.is_object(); })) {
    std::filesystem::path aside = file;
    aside += ".corrupt";
    std::error_code ec;
    // The error_code overload keeps a failed rename from throwing. Moving the file away also
    // preserves its content, as the next store writes to the original name.
    std::filesystem::rename(file, aside, ec);
    rt::LogWarningf("Stored remote configuration {} is malformed; moved aside to {}, using the defaults",
                    file.string(), aside.string());
    return;
  }
  active_ = doc["active"];
  if (field("fetched", [](auto& v) { return v.is_object(); })) {
    fetched_ = doc["fetched"];
    hasFetched_ = true;
  }
  if (field("lastFetchStatus", [](auto& v) { return v.is_string(); }))
    info_.lastFetchStatus = remote_config::StatusFromKey(doc["lastFetchStatus"].template get<std::string>());
  if (field("lastFetchFailureReason", [](auto& v) { return v.is_string(); }))
    info_.lastFetchFailureReason =
        remote_config::ReasonFromKey(doc["lastFetchFailureReason"].template get<std::string>());
  auto storedTime = [&](const char* name, TimePoint& out) {
    if (!field(name, [](auto& v) { return v.is_number_integer(); })) return;
    if (auto t = remote_config::StoredTime(doc[name].template get<int64_t>())) out = *t;
    else rt::LogWarningf("Stored remote configuration {}: \"{}\" is not a time; ignored", file.string(), name);
  };
  storedTime("fetchTime", info_.fetchTime);
  storedTime("throttledUntil", info_.throttledEndTime);
  // The server is never obeyed for longer than kMaxThrottleSeconds, so a later end was not written by this
  // service; keeping it would stop every fetch until then.
  if (info_.throttledEndTime > Clock::now() + std::chrono::seconds(remote_config::kMaxThrottleSeconds)) {
    rt::LogWarningf("Stored remote configuration {}: the fetch pause ends too far ahead ({}); ignored", file.string(),
                    FormatServiceTime(info_.throttledEndTime));
    info_.throttledEndTime = {};
  }
}

// Returns to the state before loading, then loads from the folder now in force. The registered
// defaults stay, because they come from the app and not from the file. The lock's scope ends
// before EnsureLoaded, which takes the same mutex.
void RemoteConfig::ReloadStoredValues() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    loaded_ = false;
    active_ = Value::object();
    fetched_ = Value::object();
    hasFetched_ = false;
    info_ = {};
    warnedKeys_.clear();
  }
  EnsureLoaded();
}

void RemoteConfig::ResetForTests() {
  std::lock_guard<std::mutex> lock(mutex_);
  loaded_ = false;
  defaults_.clear();
  active_ = Value::object();
  fetched_ = Value::object();
  hasFetched_ = false;
  info_ = {};
  warnedKeys_.clear();
}

// The defaults are in place before this returns; only the callback is deferred, through the main
// thread's queue. If a key appears twice in the list, the later value wins.
void RemoteConfig::SetDefaultsAsync(Defaults defaults, TaskCallback done) {
  EnsureLoaded();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    defaults_.clear();
    for (auto& [key, value] : defaults) defaults_[key] = std::move(value);
  }
  auto target = BindMainThread();
  PostToMain(target, [done = std::move(done)] {
    if (done) done(Task::Completed());
  });
}

// Marks the fetch as pending, then queues a job that decides whether a request is needed, makes
// it, records the result, stores the file and posts `done`. Settings, file path and post target
// are taken here, so the job works with those in force at the time of the call.
void RemoteConfig::FetchAsync(std::chrono::seconds cacheExpiration, TaskCallback done) {
  EnsureLoaded();
  ServicesConfig config = EffectiveServicesConfig();
  std::filesystem::path storeFile = ServiceDataFile(remote_config::kStoreName);
  auto target = BindMainThread();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    info_.lastFetchStatus = LastFetchStatus::Pending;
  }
  RunOnServiceThread([this, config, storeFile, cacheExpiration, target,
                      done = std::move(done)](const std::atomic<bool>& cancel) mutable {
    using remote_config::FetchOutcome;
    auto outcome = std::make_shared<FetchOutcome>();
    TimePoint now = Clock::now();
    std::optional<Value> values;
    // Stands for every failure except throttling; a canceled request is recorded with it too.
    FetchFailureReason reason = FetchFailureReason::Error;
    bool served = false;  // a cached fetch counts as success without a request
    TimePoint throttledUntil;
    TimePoint lastFetch;
    LastFetchStatus previous;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      throttledUntil = info_.throttledEndTime;
      lastFetch = info_.fetchTime;
      // Derived from hasFetched_ because info_.lastFetchStatus was already overwritten with
      // Pending before the job was queued.
      previous = hasFetched_ ? LastFetchStatus::Success : LastFetchStatus::NoFetchYet;
    }
    std::string why;
    if (config.remoteConfigUrl.empty()) {
      outcome->task = Task::Faulted("no configuration address is set");
    } else if (!IsAllowedServiceUrl(config.remoteConfigUrl, &why)) {
      // The order of these tests matters: a running pause is checked before the cache age, so it
      // fails the fetch as throttled even when the cached values are still fresh.
      outcome->task = Task::Faulted("configuration address refused: " + why);
    } else if (now < throttledUntil) {
      reason = FetchFailureReason::Throttled;
      outcome->task = Task::Faulted("fetch throttled by the server");
    } else if (cacheExpiration.count() > 0 && previous == LastFetchStatus::Success &&
               now - lastFetch < cacheExpiration) {
      served = true;
      outcome->task = Task::Completed();
    } else {
      // Runs without the mutex, so readers on the main thread aren't held up by the network. The
      // cancel flag lets a shutdown end the request early.
      HttpResponse r = HttpGet(config.remoteConfigUrl, {}, &cancel);
      if (r.canceled) {
        outcome->task = Task::Canceled();
      } else if (!r.ok) {
        outcome->task = Task::Faulted(r.error);
      } else if (r.status == 429) {
        reason = FetchFailureReason::Throttled;
        // Counted from the start of the job, not from the arrival of the answer. With
        // "retry-after: 120", fetches in the next 120 seconds fail above without a request.
        throttledUntil = now + std::chrono::seconds(remote_config::RetryAfterSeconds(r));
        outcome->task = Task::Faulted("the server asks to wait (HTTP 429)");
      } else if (r.status != 200) {
        outcome->task = Task::Faulted("the server answered HTTP " + std::to_string(r.status));
      } else {
        auto parsed = nlohmann::json::parse(r.body, nullptr, false);
        if (!parsed.is_object()) outcome->task = Task::Faulted("the answer is not a JSON object of key to value");
        else values = std::move(parsed);
      }
    }
    if (!outcome->task.IsCompletedSuccessfully()) outcome->problem = outcome->task.errors.empty()
                                                                        ? std::string("fetch canceled")
                                                                        : outcome->task.errors[0].message;
    std::string text;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (values) {
        fetched_ = std::move(*values);
        hasFetched_ = true;
        info_.fetchTime = now;
        info_.lastFetchStatus = LastFetchStatus::Success;
        info_.lastFetchFailureReason = FetchFailureReason::None;
      } else if (served) {
        info_.lastFetchStatus = LastFetchStatus::Success;
        info_.lastFetchFailureReason = FetchFailureReason::None;
      } else {
        info_.lastFetchStatus = LastFetchStatus::Failure;
        info_.lastFetchFailureReason = reason;
        // Holds the new end after a 429; after other failures it is the value read at the start,
        // written back unchanged. Previously fetched values stay usable after a failure.
        info_.throttledEndTime = throttledUntil;
      }
      // The text is made under the lock as a consistent snapshot, while the slow file write
      // happens after it is released. Jobs run one at a time, so the writes of two jobs don't
      // overlap.
      text = remote_config::Serialize(active_, fetched_, hasFetched_, info_);
    }
    if (!storeFile.empty()) WriteFileAtomically(storeFile, text, &outcome->storeError);
    PostToMain(target, [outcome, done = std::move(done)] {
      if (!outcome->problem.empty()) rt::LogWarningf("Remote configuration fetch: {}", outcome->problem);
      if (!outcome->storeError.empty())
        rt::LogWarningf("Remote configuration could not be stored: {}", outcome->storeError);
      if (done) done(outcome->task);
    });
  });
}

// Runs on the same worker as the fetches, so an activation requested after a fetch sees that
// fetch's result.
void RemoteConfig::ActivateAsync(std::function<void(const Task&, bool)> done) {
  EnsureLoaded();
  std::filesystem::path storeFile = ServiceDataFile(remote_config::kStoreName);
  auto target = BindMainThread();
  RunOnServiceThread([this, storeFile, target, done = std::move(done)](const std::atomic<bool>&) mutable {
    bool changed = false;
    std::string text;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Without a fetch, or when the fetched values equal the active ones, nothing is changed or
      // written and `done` gets false. This still counts as a completed task.
      if (hasFetched_ && fetched_ != active_) {
        active_ = fetched_;
        // New values deserve a new warning, even for keys already reported.
        warnedKeys_.clear();
        changed = true;
      }
      text = remote_config::Serialize(active_, fetched_, hasFetched_, info_);
    }
    auto storeError = std::make_shared<std::string>();
    if (changed && !storeFile.empty()) WriteFileAtomically(storeFile, text, storeError.get());
    PostToMain(target, [changed, storeError, done = std::move(done)] {
      if (!storeError->empty()) rt::LogWarningf("Activated remote configuration could not be stored: {}", *storeError);
      if (done) done(Task::Completed(), changed);
    });
  });
}

ConfigInfo RemoteConfig::Info() const {
  EnsureLoaded();
  std::lock_guard<std::mutex> lock(mutex_);
  return info_;
}

// Sets `source` on every path. It looks only at whether the key is present, not at its type, so
// GetSource can answer Remote for a value that Read rejects in favour of the default. The pointer
// refers into the maps and is good only while the mutex is held.
const RemoteConfig::Value* RemoteConfig::Lookup(std::string_view key, ValueSource* source) const {
  auto a = active_.find(key);
  if (a != active_.end()) {
    *source = ValueSource::Remote;
    return &*a;
  }
  auto d = defaults_.find(key);
  if (d != defaults_.end()) {
    *source = ValueSource::Default;
    return &d->second;
  }
  *source = ValueSource::Static;
  return nullptr;
}

// `convert` returns an optional, and nullopt sends the search to the next layer. With a remote
// "abc" and a default of 5, GetLong warns once and returns 5; without that default it returns 0. A
// default of the wrong type is passed over with no message.
template <class T, class Convert>
T RemoteConfig::Read(std::string_view key, const char* typeName, Convert convert, T fallback) const {
  EnsureLoaded();
  std::unique_lock<std::mutex> lock(mutex_);
  auto a = active_.find(key);
  if (a != active_.end()) {
    if (auto v = convert(*a)) return *v;
    // insert reports whether the key is new, which limits the warning to one per key whatever
    // types are asked for, until an activation or reload clears the set.
    if (warnedKeys_.insert(std::string(key)).second) {
      std::string shown = a->dump();
      // Logging happens with the mutex released. The value was copied to text beforehand, and `a`
      // must not be used after this point because another thread may replace active_ meanwhile.
      lock.unlock();
      rt::LogWarningf("Remote value of \"{}\" ({}) is not a {}; using the default", key, shown, typeName);
      lock.lock();
    }
  }
  auto d = defaults_.find(key);
  if (d != defaults_.end())
    if (auto v = convert(d->second)) return *v;
  return fallback;
}

bool RemoteConfig::GetBoolean(std::string_view key) const {
  return Read<bool>(key, "boolean", remote_config::AsBool, false);
}
int64_t RemoteConfig::GetLong(std::string_view key) const {
  return Read<int64_t>(key, "64-bit integer", remote_config::AsLong, 0);
}
std::string RemoteConfig::GetString(std::string_view key) const {
  return Read<std::string>(key, "text", remote_config::AsString, std::string());
}

ValueSource RemoteConfig::GetSource(std::string_view key) const {
  EnsureLoaded();
  std::lock_guard<std::mutex> lock(mutex_);
  ValueSource s;
  Lookup(key, &s);
  return s;
}

bool RemoteConfig::HasRemoteValue(std::string_view key) const {
  EnsureLoaded();
  std::lock_guard<std::mutex> lock(mutex_);
  return active_.find(key) != active_.end();
}

std::vector<std::string> RemoteConfig::Keys() const {
  EnsureLoaded();
  std::lock_guard<std::mutex> lock(mutex_);
  // The set merges keys present in both layers and returns the list sorted.
  std::set<std::string> keys;
  for (auto it = active_.begin(); it != active_.end(); ++it) keys.insert(it.key());
  for (auto& [k, v] : defaults_) keys.insert(k);
  return {keys.begin(), keys.end()};
}

}  // namespace svc
