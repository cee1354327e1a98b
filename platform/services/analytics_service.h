#pragma once
// The analytics service, desktop form: events are appended as JSON lines to a queue file in the data folder
// ("analytics_queue.jsonl") and, when an upload address is configured, sent in batches over HTTPS on the
// service's own worker thread. An event leaves the queue only when the server acknowledged it; everything else
// stays in the file and is sent again later, also after a restart.
//
// Queue line (one event; nothing else is recorded: no device, user or install identifier):
//   {"id":"5f0c...","time":"2024-05-01 09:30:00 UTC","name":"screen_views","params":{"screen_count":3}}
// `id` is a random number made for that one event, so the server can recognise an event it already stored
// when an answer was lost and the batch comes again.
//
// Upload: POST <address> with {"events":[<line>, ...]} (application/json). The server answers 2xx with
// {"accepted":["<id>", ...]}, the ids it stored. Events it did not name, any other status, a time-out or an
// answer that is not such an object keep their place in the queue; the next attempt waits 5 s, then twice as
// long after each further failure, up to 5 minutes.
//
// Threads: Log may be called from any thread (the app calls it on the main thread). File writes and uploads
// run on the worker; its log lines reach the development log on the main thread.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "platform/services/main_thread.h"

namespace svc {

struct AnalyticsParameter {
  std::string name;
  std::variant<std::string, int64_t> value;
};

struct AnalyticsSettings {
  std::string uploadUrl;            // empty: events are only queued
  std::filesystem::path queueFile;  // empty: the queue lives in memory only
  size_t batchSize = 50;
  size_t maxQueuedEvents = 5000;  // beyond this the oldest events are dropped (logged)
  std::chrono::milliseconds uploadDelay{2000};  // after an event, wait this long for more before sending
  std::chrono::milliseconds retryDelay{5000};   // first wait after a failed upload
  std::chrono::milliseconds maxRetryDelay{300000};
  long requestTimeoutMs = 15000;
};

struct AnalyticsStatus {
  size_t queued = 0;          // events waiting for an acknowledgement
  uint64_t uploadsSent = 0;   // requests made
  uint64_t uploadsFailed = 0; // requests that did not acknowledge their whole batch
  std::string lastError;
};

class AnalyticsService {
 public:
  explicit AnalyticsService(AnalyticsSettings settings);
  // Stops the worker after the event being written; the queue file keeps what was not acknowledged.
  ~AnalyticsService();
  AnalyticsService(const AnalyticsService&) = delete;
  AnalyticsService& operator=(const AnalyticsService&) = delete;

  void Log(const std::string& name, const std::vector<AnalyticsParameter>& parameters);
  // Waits until every logged event is in the queue and no upload is due before the next retry time; false
  // when the timeout passed first.
  bool WaitIdle(std::chrono::milliseconds timeout);
  // The queue lines waiting for an acknowledgement, oldest first.
  std::vector<std::string> QueuedEvents() const;
  AnalyticsStatus Status() const;
  const AnalyticsSettings& settings() const { return settings_; }

  // The event as it is queued (without the id and time), for checks of what the app sends.
  static std::string MakeLine(const std::string& name, const std::vector<AnalyticsParameter>& parameters);

 private:
  struct Entry {
    std::string id;
    std::string line;
  };
  using Clock = std::chrono::steady_clock;
  void Loop();
  void LoadQueue();
  void AppendIncoming(std::vector<std::string> lines);
  void UploadOnce();
  bool RewriteQueue(std::string* error);
  void Post(std::string message, bool warning);

  AnalyticsSettings settings_;
  MainThreadTargetPtr target_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::vector<std::string> incoming_;
  std::deque<Entry> queue_;  // written by the worker only, under the mutex
  Clock::time_point nextUpload_{};
  std::chrono::milliseconds currentRetry_{0};
  bool waitingForRetry_ = false;
  bool uploadScheduled_ = false;
  bool busy_ = true;  // until the queue file has been read
  bool stopping_ = false;
  std::atomic<bool> cancel_{false};
  AnalyticsStatus status_;
  std::thread thread_;
};

// ---- the app's service ----

struct AnalyticsConfig {
  std::string uploadUrl;  // --analytics-url
};
// Main thread. Replaces the app's service: the address given (else the packaged setting "config/RemoteServices",
// member "analyticsUrl"), the queue in the services' data folder. An address that may not be used (plain http
// to another machine, not a URL) is logged and ignored: events are then only queued.
void ConfigureAnalytics(const AnalyticsConfig& config);
// The app's service, made with the settings above on first use.
AnalyticsService& DefaultAnalytics();
// Stops the app's service (the queue stays on disk). The app calls it before it quits.
void ShutdownAnalytics();
// Replaces the app's service with one of these exact settings (tests).
void UseAnalyticsSettingsForTests(const AnalyticsSettings& settings);
// Stops the app's service and forgets ConfigureAnalytics, as in a fresh process (tests).
void ResetAnalyticsForTests();

}  // namespace svc
