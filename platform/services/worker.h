#pragma once
// The service's own execution context: one worker thread that runs the service's jobs (network fetches, file
// writes, the dependency check) one after the other, so the frame loop never waits for them.
//
// Jobs must not log or touch scene objects: they hand their results to the main thread (main_thread.h), where
// the continuation logs and acts. A job receives a cancel flag that is raised at shutdown; long jobs (HTTP)
// check it and end early.
#include <atomic>
#include <chrono>
#include <functional>

namespace svc {

using Job = std::function<void(const std::atomic<bool>& cancel)>;

// Queues a job; the worker thread starts on first use (and again after a shutdown).
void RunOnServiceThread(Job job);
// Waits until no job is queued or running; false when the timeout passed first.
bool WaitForServiceThread(std::chrono::milliseconds timeout);
// Raises the cancel flag, drops queued jobs, waits for the running one to end and stops the thread.
void StopServiceThread();
// True on the service's worker thread.
bool OnServiceThread();

}  // namespace svc
