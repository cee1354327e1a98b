/*
 * Fetches the start of an answer, either on the calling thread or through a queue served by one
 * background thread. An asynchronous request is bound to the current runtime, queued as a Job, run
 * by ProbeGet and posted back to the main thread. Stopping clears the queue, cancels the running
 * transfer and joins the thread; a later request starts it again. The mutex guards the queue, the
 * thread handle and the stop flag, while the cancel flag is atomic because a transfer reads it
 * without the lock.
 */
#include "platform/services/http_get.h"

#include <curl/curl.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/services/main_thread.h"

namespace svc {

namespace http_get {

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
  std::string* body;
  size_t limit;
  bool enough = false;  // the wanted start of the body arrived; the rest is not read
  const std::atomic<bool>* cancel;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  // The body never grows past the limit, so this subtraction cannot wrap. With limit 100, 80 bytes
  // held and 30 arriving, room is 20: 20 bytes are kept and the transfer ends.
  size_t room = t->limit - t->body->size();
  if (n >= room) {
    t->body->append(data, room);
    t->enough = true;
    return 0;  // ends the transfer: nothing more is needed
  }
  t->body->append(data, n);
  return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  return (t->cancel && t->cancel->load()) ? 1 : 0;
}

struct Job {
  std::string url;
  long timeoutMs;
  size_t maxBodyBytes;
  MainThreadTargetPtr target;
  std::function<void(ProbeResult)> done;
};

// One thread for every probe of the process; it is stopped and joined when the process ends.
class ProbeThread {
 public:
  ~ProbeThread() { Stop(); }

  void Enqueue(Job job) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Not joinable means that no thread was started yet or that Stop took the handle. The flags
    // are reset before the new thread can read them.
    if (!thread_.joinable()) {
      stopping_ = false;
      cancel_ = false;
      thread_ = std::thread([this] { Loop(); });
    }
    jobs_.push_back(std::move(job));
    wake_.notify_all();
  }

  void Stop() {
    // The handle is moved out under the lock but joined after its release: Loop needs the mutex to
    // see stopping_, so joining while holding it would deadlock.
    std::thread t;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!thread_.joinable()) return;
      stopping_ = true;
      // Reaches the running transfer through OnProgress, so the join need not wait for its full
      // time-out.
      cancel_ = true;
      jobs_.clear();
      wake_.notify_all();
      t = std::move(thread_);
    }
    t.join();
  }

 private:
  void Loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      Job job = std::move(jobs_.front());
      jobs_.pop_front();
      // The lock is released during the transfer, so Enqueue does not block for the length of a
      // request.
      lock.unlock();
      ProbeResult result = ProbeGet(job.url, job.timeoutMs, job.maxBodyBytes, &cancel_);
      // After a stop the callback is dropped, not called with an error. Ordinary failures are
      // still delivered, with answered false.
      if (!cancel_.load() && job.done)
        PostToMain(job.target, [done = std::move(job.done), result = std::move(result)]() mutable {
          done(std::move(result));
        });
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  std::thread thread_;
  bool stopping_ = false;
  std::atomic<bool> cancel_{false};
};

ProbeThread& Thread() {
  static ProbeThread thread;
  return thread;
}

}  // namespace http_get

ProbeResult ProbeGet(const std::string& url, long timeoutMs, size_t maxBodyBytes, const std::atomic<bool>* cancel) {
  http_get::GlobalInit();
  ProbeResult result;
  CURL* curl = curl_easy_init();
  if (!curl) {
    result.error = "could not start a transfer";
    return result;
  }
  // libcurl reads a time-out of 0 as no limit, so zero and negative values become 1 ms to keep the
  // call bounded.
  if (timeoutMs <= 0) timeoutMs = 1;
  http_get::Transfer transfer{&result.body, maxBodyBytes, false, cancel};
  char errorBuffer[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "wobblepark");
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, http_get::OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, http_get::OnProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

  CURLcode rc = curl_easy_perform(curl);
  // OnBody's deliberate stop surfaces as a write error; with enough set it counts as an answer.
  if (rc == CURLE_OK || (rc == CURLE_WRITE_ERROR && transfer.enough)) {
    result.answered = true;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
  } else if (rc == CURLE_ABORTED_BY_CALLBACK) {
    result.error = "canceled";
  } else {
    result.error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc);
  }
  curl_easy_cleanup(curl);
  // A failed transfer may have left part of a body, so a non-empty body implies answered.
  if (!result.answered) result.body.clear();
  return result;
}

void ProbeGetAsync(std::string url, long timeoutMs, size_t maxBodyBytes, std::function<void(ProbeResult)> done) {
  // The target is bound here, on the caller's thread, and travels with the job.
  http_get::Thread().Enqueue({std::move(url), timeoutMs, maxBodyBytes, BindMainThread(), std::move(done)});
}

void StopProbeThread() { http_get::Thread().Stop(); }

}  // namespace svc
