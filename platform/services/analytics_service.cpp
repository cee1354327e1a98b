/*
 * Collects analytics events and delivers them as JSON over HTTP, keeping them in a file, when one
 * is set, so that they outlast the run. Log only turns an event into a line and hands it to a
 * worker thread, which appends it to the queue and the file, then posts batches and removes what
 * the server acknowledges by id. The worker alone changes the queue; the mutex guards it for
 * readers on other threads. The free functions at the end keep one shared service and rebuild it
 * when its settings or data folder change.
 */
#include "platform/services/analytics_service.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <set>
#include <sstream>

#include "platform/runtime/log.h"
#include "platform/runtime/resources.h"
#include "platform/runtime/runtime.h"
#include "platform/services/files.h"
#include "platform/services/http_client.h"
#include "platform/services/remote_config.h"
#include "platform/services/services.h"

namespace svc {

namespace analytics_service {

constexpr const char* kQueueFileName = "analytics_queue.jsonl";

void GlobalInit() {
  static std::once_flag once;
  // curl_global_init must run once before other curl use, even when several services start their
  // threads together.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A random id for one event: 128 bits as hex. It says nothing about the device or the user.
std::string NewEventId() {
  // One generator per thread, so no lock is needed. It is seeded once from two device values, one
  // shifted into the upper 32 bits.
  thread_local std::mt19937_64 generator{[] {
    std::random_device device;
    return (static_cast<uint64_t>(device()) << 32) ^ device();
  }()};
  // Zero padding keeps the id at 32 characters: a half of 0x1f prints as 000000000000001f.
  return fmt::format("{:016x}{:016x}", generator(), generator());
}

struct PostResult {
  bool answered = false;
  long status = 0;
  std::string body;
  std::string error;
};

// Curl's write callback. Returning fewer bytes than were offered makes curl abort, so an answer
// above 1 MiB (1048576 bytes) ends as a failed transfer even if its status was 200.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* body = static_cast<std::string*>(user);
  size_t n = size * count;
  if (body->size() + n > (1u << 20)) return 0;  // an acknowledgement is small: a huge answer is garbage
  body->append(data, n);
  return n;
}

// Curl calls this during the transfer; a nonzero return aborts it. That is how the destructor's
// cancel flag reaches a running request.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
}

// Blocks the calling thread until the answer, the timeout or a cancel. `answered` means only that
// the transfer completed; the caller still has to judge the status.
PostResult PostJson(const std::string& url, const std::string& json, long timeoutMs, const std::atomic<bool>* cancel) {
  GlobalInit();
  PostResult result;
  CURL* curl = curl_easy_init();
  if (!curl) {
    result.error = "could not start a transfer";
    return result;
  }
  char errorBuffer[CURL_ERROR_SIZE] = {0};
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect is not followed: its 3xx status comes back as the answer, and UploadOnce counts it
  // as a failure.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  // Keeps curl from using signals for timeouts, which is not thread-safe; this runs on the worker
  // thread.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // Connecting gets at most 5 s of the whole time: with a timeout of 10000 ms the limit is 5000,
  // with 2000 ms it is 2000.
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, std::min(timeoutMs, 5000L));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "wobblepark");
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  // Curl does not copy the body, so `json` must live until the transfer has ended. The header list
  // is not copied either and is freed only afterwards.
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, json.data());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(json.size()));
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, cancel);
  // Progress reporting is off by default; without this line OnProgress would not be called and
  // cancelling would have no effect.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  CURLcode rc = curl_easy_perform(curl);
  if (rc == CURLE_OK) {
    result.answered = true;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
  } else {
    result.error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc);
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return result;
}

// Values are either text or a 64-bit integer. When a name occurs twice, the later value wins.
nlohmann::json ParametersObject(const std::vector<AnalyticsParameter>& parameters) {
  nlohmann::json params = nlohmann::json::object();
  for (const auto& p : parameters) {
    if (const auto* text = std::get_if<std::string>(&p.value)) params[p.name] = *text;
    else params[p.name] = std::get<int64_t>(p.value);
  }
  return params;
}

// The ids a server answer acknowledges; nothing when the answer is not {"accepted": [text, ...]}.
std::optional<std::set<std::string>> AcceptedIds(const std::string& body) {
  // With exceptions off, bad JSON gives a discarded value, which is not an object and so fails the
  // next check.
  auto json = nlohmann::json::parse(body, nullptr, false);
  if (!json.is_object()) return std::nullopt;
  auto it = json.find("accepted");
  if (it == json.end() || !it->is_array()) return std::nullopt;
  std::set<std::string> ids;
  for (const auto& id : *it)
    if (id.is_string()) ids.insert(id.get<std::string>());
  // An empty list is still an acknowledgement, of no events. UploadOnce then reports 0
  // acknowledged events instead of an unusable answer.
  return ids;
}

// Gives an empty address when there is no runtime, no setting, broken JSON or no text under the
// key.
std::string UrlFromSetting() {
  rt::Runtime* runtime = rt::Runtime::CurrentOrNull();
  if (!runtime || !runtime->resources().Exists<std::string>("config/RemoteServices")) return {};
  auto text = runtime->resources().LoadText("config/RemoteServices");
  if (!text) return {};
  auto json = nlohmann::json::parse(*text, nullptr, false);
  if (!json.is_object()) return {};
  auto it = json.find("analyticsUrl");
  return (it != json.end() && it->is_string()) ? it->get<std::string>() : std::string();
}

// Guards the three variables below, which together describe the shared service.
std::mutex g_mutex;
std::unique_ptr<AnalyticsService> g_service;
std::optional<AnalyticsConfig> g_config;
bool g_fixedSettings = false;  // set by UseAnalyticsSettingsForTests: never replaced on its own

// An address in `config` wins over the one in the setting. A refused address leaves `uploadUrl`
// empty, which makes the service store events without sending them.
AnalyticsSettings SettingsFor(AnalyticsConfig config) {
  AnalyticsSettings settings;
  if (config.uploadUrl.empty()) config.uploadUrl = UrlFromSetting();
  if (!config.uploadUrl.empty()) {
    std::string why;
    if (IsAllowedServiceUrl(config.uploadUrl, &why)) {
      settings.uploadUrl = config.uploadUrl;
    } else {
      rt::LogWarningf("Analytics upload address \"{}\" refused: {}; events are only queued", config.uploadUrl, why);
    }
  }
  settings.queueFile = ServiceDataFile(kQueueFileName);
  return settings;
}

}  // namespace analytics_service

// ---- the service ----

AnalyticsService::AnalyticsService(AnalyticsSettings settings) : settings_(std::move(settings)) {
  // With a batch size of 0, UploadOnce would send an empty batch, count it as a success and repeat
  // at once without emptying the queue.
  if (settings_.batchSize == 0) settings_.batchSize = 1;
  // A limit of 0 would drop each event as soon as it was queued.
  if (settings_.maxQueuedEvents == 0) settings_.maxQueuedEvents = 1;
  // Without a runtime `target_` stays unset and Post drops its messages.
  if (rt::Runtime::CurrentOrNull()) target_ = BindMainThread();
  // The thread starts last because Loop reads the settings and the target straight away.
  thread_ = std::thread([this] { Loop(); });
}

AnalyticsService::~AnalyticsService() {
  {
    // The flags are set under the lock so that the worker cannot miss the wake-up between testing
    // its condition and going to sleep. `cancel_` cuts a running request short, so the join need
    // not wait for its timeout.
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    cancel_ = true;
    wake_.notify_all();
  }
  if (thread_.joinable()) thread_.join();
}

// Holds neither id nor time, so equal input gives equal text. LoadQueue would skip such a line
// because it has no id.
std::string AnalyticsService::MakeLine(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
  nlohmann::json event = {{"name", name}, {"params", analytics_service::ParametersObject(parameters)}};
  return event.dump();
}

// Callable from any thread; the caller does no file or network work. Names and text must be valid
// UTF-8, or dump throws.
void AnalyticsService::Log(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
  nlohmann::json event = {{"id", analytics_service::NewEventId()},
                          {"time", FormatServiceTime(std::chrono::system_clock::now())},
                          {"name", name},
                          {"params", analytics_service::ParametersObject(parameters)}};
  std::lock_guard<std::mutex> lock(mutex_);
  // dump without indentation escapes line breaks inside text, so one event is exactly one line of
  // the queue file.
  incoming_.push_back(event.dump());
  wake_.notify_all();
}

// Returns false on timeout. A first upload still in its start delay counts as work to wait for,
// while a queue waiting to retry after a failure counts as idle.
bool AnalyticsService::WaitIdle(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  return idle_.wait_for(lock, timeout, [this] {
    bool uploadDue = !settings_.uploadUrl.empty() && !queue_.empty() && !waitingForRetry_;
    return incoming_.empty() && !busy_ && !uploadDue;
  });
}

// Events the worker has not taken over yet are not included; WaitIdle first makes the list
// complete.
std::vector<std::string> AnalyticsService::QueuedEvents() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> lines;
  for (const auto& e : queue_) lines.push_back(e.line);
  return lines;
}

AnalyticsStatus AnalyticsService::Status() const {
  std::lock_guard<std::mutex> lock(mutex_);
  AnalyticsStatus s = status_;
  s.queued = queue_.size();
  return s;
}

void AnalyticsService::Post(std::string message, bool warning) {
  if (!target_) return;
  PostToMain(target_, [message = std::move(message), warning] {
    if (warning) rt::LogWarning(message);
    else rt::Log(message);
  });
}

// The lock is held except during file and network work, so Log stays quick. New events go before
// uploads, so they reach the file before a possibly slow request.
void AnalyticsService::Loop() {
  LoadQueue();
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (stopping_) return;
    if (!incoming_.empty()) {
      std::vector<std::string> lines = std::move(incoming_);
      // A moved-from vector has no guaranteed content, so it is cleared before Log fills it again.
      incoming_.clear();
      busy_ = true;
      lock.unlock();
      AppendIncoming(std::move(lines));
      lock.lock();
      continue;
    }
    bool canUpload = !settings_.uploadUrl.empty() && !queue_.empty();
    // The start delay applies once, to the first upload. Later times are set by UploadOnce.
    if (canUpload && !uploadScheduled_) {
      uploadScheduled_ = true;
      nextUpload_ = Clock::now() + settings_.uploadDelay;
    }
    if (canUpload && Clock::now() >= nextUpload_) {
      busy_ = true;
      waitingForRetry_ = false;
      lock.unlock();
      UploadOnce();
      lock.lock();
      continue;
    }
    // Reached only when nothing can be done now. `busy_` stays set between steps until here, so
    // WaitIdle does not see a false pause.
    busy_ = false;
    idle_.notify_all();
    auto ready = [this] { return stopping_ || !incoming_.empty(); };
    // Reaching `nextUpload_` also ends the wait, and the next pass then uploads. With nothing to
    // upload, only a new event or the stop wakes the thread.
    if (canUpload) wake_.wait_until(lock, nextUpload_, ready);
    else wake_.wait(lock, ready);
  }
}

void AnalyticsService::LoadQueue() {
  std::deque<Entry> loaded;
  size_t skipped = 0;
  if (!settings_.queueFile.empty()) {
    std::string error;
    auto text = ReadFile(settings_.queueFile, &error);
    // No text and no error message is taken as an empty queue.
    if (!text && !error.empty()) Post("Analytics queue could not be read: " + error, true);
    std::istringstream lines(text.value_or(""));
    std::string line;
    while (std::getline(lines, line)) {
      if (line.empty()) continue;
      auto json = nlohmann::json::parse(line, nullptr, false);
      // find is called only on objects; for other values the end iterator stands in and the first
      // test below rejects the line.
      auto id = json.is_object() ? json.find("id") : json.end();
      if (!json.is_object() || id == json.end() || !id->is_string() || !json.contains("name")) {
        ++skipped;
        continue;
      }
      loaded.push_back({id->get<std::string>(), line});
    }
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Events logged while the file was read come after the stored ones.
    queue_.insert(queue_.begin(), loaded.begin(), loaded.end());
  }
  if (skipped > 0) {
    Post(fmt::format("Analytics queue: {} unreadable lines dropped from {}", skipped, settings_.queueFile.string()),
         true);
    std::string error;
    // Takes the unreadable lines out of the file too; otherwise they would be reported again at
    // the next start.
    if (!RewriteQueue(&error)) Post("Analytics queue could not be rewritten: " + error, true);
  }
  if (!loaded.empty()) Post(fmt::format("Analytics queue: {} events from an earlier run wait for upload", loaded.size()), false);
}

void AnalyticsService::AppendIncoming(std::vector<std::string> lines) {
  std::string error;
  bool appended = true;
  for (const auto& line : lines) {
    auto json = nlohmann::json::parse(line);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back({json["id"].get<std::string>(), line});
    }
    // After the first failed append the rest of this group stays in memory only, with a single
    // warning. The rewrite at the end then tries to save the whole queue.
    if (appended && !settings_.queueFile.empty() && !AppendLine(settings_.queueFile, line, &error)) {
      appended = false;
      Post("Analytics queue could not be written (" + error + "); events are kept in memory", true);
    }
  }
  size_t dropped = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // With a limit of 100, 98 queued events and 5 new ones make 103, so the 3 oldest go. Appending
    // cannot remove lines, hence the rewrite below.
    while (queue_.size() > settings_.maxQueuedEvents) {
      queue_.pop_front();
      ++dropped;
    }
  }
  if (dropped > 0) Post(fmt::format("Analytics queue full: the {} oldest events were dropped", dropped), true);
  if ((dropped > 0 || !appended) && !settings_.queueFile.empty() && !RewriteQueue(&error))
    Post("Analytics queue could not be rewritten: " + error, true);
}

// The text is built under the lock but written without it, so readers do not wait for the disk.
// Nothing changes in between, because the worker itself is the caller.
bool AnalyticsService::RewriteQueue(std::string* error) {
  if (settings_.queueFile.empty()) return true;
  std::string text;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& e : queue_) {
      text += e.line;
      text += '\n';
    }
  }
  return WriteFileAtomically(settings_.queueFile, text, error);
}

void AnalyticsService::UploadOnce() {
  std::vector<Entry> batch;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = 0; i < queue_.size() && batch.size() < settings_.batchSize; ++i) batch.push_back(queue_[i]);
  }
  std::string body = "{\"events\":[";
  for (size_t i = 0; i < batch.size(); ++i) {
    if (i) body += ',';
    // Lines are already JSON objects, so they are joined as they are.
    body += batch[i].line;
  }
  body += "]}";

  auto answer = analytics_service::PostJson(settings_.uploadUrl, body, settings_.requestTimeoutMs, &cancel_);
  std::string failure;
  std::set<std::string> accepted;
  if (!answer.answered) {
    failure = answer.error;
  } else if (answer.status < 200 || answer.status > 299) {
    failure = fmt::format("the server answered {}", answer.status);
  } else if (auto ids = analytics_service::AcceptedIds(answer.body)) {
    accepted = std::move(*ids);
  } else {
    failure = "the server's answer is not an acknowledgement";
  }

  size_t removed = 0;
  if (!accepted.empty()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      std::set<std::string> inBatch;
      for (const auto& e : batch) inBatch.insert(e.id);
      // Ids the server names outside this batch are ignored.
      auto acknowledged = [&](const Entry& e) { return inBatch.count(e.id) && accepted.count(e.id); };
      size_t before = queue_.size();
      std::erase_if(queue_, acknowledged);
      removed = before - queue_.size();
    }
    std::string error;
    if (!RewriteQueue(&error)) Post("Analytics queue could not be rewritten: " + error, true);
  }
  // If 7 of 10 events are acknowledged, those 7 are gone from queue and file, yet the upload
  // counts as failed and the other 3 wait for the retry.
  if (failure.empty() && removed < batch.size())
    failure = fmt::format("the server acknowledged {} of {} events", removed, batch.size());

  std::lock_guard<std::mutex> lock(mutex_);
  ++status_.uploadsSent;
  if (failure.empty()) {
    currentRetry_ = std::chrono::milliseconds(0);
    nextUpload_ = Clock::now();  // more queued events go at once
    Post(fmt::format("Analytics: {} events uploaded", removed), false);
    return;
  }
  ++status_.uploadsFailed;
  status_.lastError = failure;
  // With a retry delay of 10 s and a maximum of 60 s, failures in a row wait 10, 20, 40, 60, 60 s;
  // a success starts over.
  currentRetry_ = currentRetry_.count() == 0 ? settings_.retryDelay
                                             : std::min(currentRetry_ * 2, settings_.maxRetryDelay);
  nextUpload_ = Clock::now() + currentRetry_;
  waitingForRetry_ = true;
  Post(fmt::format("Analytics upload failed: {}; {} events kept, next try in {} s", failure, queue_.size(),
                   currentRetry_.count() / 1000.0),
       true);
}

// ---- the app's service ----

void ConfigureAnalytics(const AnalyticsConfig& config) {
  AnalyticsSettings settings = analytics_service::SettingsFor(config);
  std::lock_guard<std::mutex> lock(analytics_service::g_mutex);
  // The configuration is kept as given, without the address from the setting, so a later rebuild
  // looks that up again.
  analytics_service::g_config = config;
  analytics_service::g_fixedSettings = false;
  // Destroying the old service first joins its thread; otherwise both would briefly use the same
  // queue file.
  analytics_service::g_service.reset();
  analytics_service::g_service = std::make_unique<AnalyticsService>(settings);
}

// The reference is valid until the service is replaced or shut down, so fetch it anew instead of
// keeping it.
AnalyticsService& DefaultAnalytics() {
  std::lock_guard<std::mutex> lock(analytics_service::g_mutex);
  // The services' data folder changed since the service was made (the app set it, or a test's folder went):
  // the queue moves with it.
  if (analytics_service::g_service && !analytics_service::g_fixedSettings &&
      analytics_service::g_service->settings().queueFile != ServiceDataFile(analytics_service::kQueueFileName))
    analytics_service::g_service.reset();
  if (!analytics_service::g_service)
    analytics_service::g_service = std::make_unique<AnalyticsService>(
        analytics_service::SettingsFor(analytics_service::g_config.value_or(AnalyticsConfig{})));
  return *analytics_service::g_service;
}

// The configuration stays, so a later DefaultAnalytics call makes a new service with it.
void ShutdownAnalytics() {
  std::lock_guard<std::mutex> lock(analytics_service::g_mutex);
  analytics_service::g_service.reset();
}

void ResetAnalyticsForTests() {
  std::lock_guard<std::mutex> lock(analytics_service::g_mutex);
  analytics_service::g_service.reset();
  analytics_service::g_config.reset();
  analytics_service::g_fixedSettings = false;
}

void UseAnalyticsSettingsForTests(const AnalyticsSettings& settings) {
  std::lock_guard<std::mutex> lock(analytics_service::g_mutex);
  // Stops DefaultAnalytics from replacing this service when its queue file differs from the
  // standard one.
  analytics_service::g_fixedSettings = true;
  analytics_service::g_service.reset();
  analytics_service::g_service = std::make_unique<AnalyticsService>(settings);
}

}  // namespace svc
