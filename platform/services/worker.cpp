/*
 * Runs queued jobs one after the other, in order of arrival, on a single thread that is started by
 * the first job. The mutex guards the queue and the state flags but is released while a job runs,
 * so callers can queue, wait or stop meanwhile. Stopping raises the cancel flag, discards the
 * queue and joins the thread; a later job starts a new one.
 */
#include "platform/services/worker.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace svc {

namespace worker {

class ServiceThread {
 public:
  ~ServiceThread() { Stop(); }

  void Enqueue(Job job) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Not joinable means never started or already stopped, so the flags of an earlier stop are
    // lowered first. The new thread waits for the mutex held here, and so finds id_ set and the
    // job queued.
    if (!thread_.joinable()) {
      stopping_ = false;
      cancel_ = false;
      thread_ = std::thread([this] { Loop(); });
      id_ = thread_.get_id();
    }
    jobs_.push_back(std::move(job));
    wake_.notify_all();
  }

  bool WaitIdle(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    // An empty queue isn't enough: the last job has left it while still running.
    return idle_.wait_for(lock, timeout, [this] { return jobs_.empty() && !running_; });
  }

  // Must not be called from a job, as a thread cannot join itself. Discarded jobs never run, so
  // their callbacks don't come either.
  void Stop() {
    std::thread t;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!thread_.joinable()) return;
      stopping_ = true;
      cancel_ = true;
      jobs_.clear();
      wake_.notify_all();
      t = std::move(thread_);
    }
    // Joined without the mutex, because Loop needs it to finish its job and leave.
    t.join();
    std::lock_guard<std::mutex> lock(mutex_);
    id_ = {};
    idle_.notify_all();
  }

  bool IsWorker() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::this_thread::get_id() == id_;
  }

 private:
  void Loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // Tested before the queue, so stopping wins over jobs still waiting.
      if (stopping_) break;
      Job job = std::move(jobs_.front());
      jobs_.pop_front();
      running_ = true;
      lock.unlock();
      try {
        job(cancel_);
      } catch (...) {
        // A job reports its own failures through its continuation; nothing may escape the thread.
      }
      lock.lock();
      running_ = false;
      if (jobs_.empty()) idle_.notify_all();
    }
    running_ = false;
  }

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Job> jobs_;
  std::thread thread_;
  // Kept apart from thread_, which Stop moves away while the last job may still be running;
  // IsWorker stays right until the join is done.
  std::thread::id id_;
  // Atomic because jobs read it while they run, without the mutex.
  std::atomic<bool> cancel_{false};
  bool stopping_ = false;
  bool running_ = false;
};

ServiceThread& Instance() {
  static ServiceThread thread;
  return thread;
}

}  // namespace worker

void RunOnServiceThread(Job job) { worker::Instance().Enqueue(std::move(job)); }
bool WaitForServiceThread(std::chrono::milliseconds timeout) { return worker::Instance().WaitIdle(timeout); }
void StopServiceThread() { worker::Instance().Stop(); }
bool OnServiceThread() { return worker::Instance().IsWorker(); }

}  // namespace svc
