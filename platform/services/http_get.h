#pragma once
// A short blocking HTTP GET that reads only the start of the answer, and a worker thread that runs such GETs
// so the frame loop never waits for the network.
//
// ProbeGet blocks the calling thread for at most `timeoutMs` (connection and transfer together). It follows up
// to three redirects (http and https only), stops reading once `maxBodyBytes` of the body arrived, and never
// throws: a missing network, a name that does not resolve, a time-out or a protocol error give an answer with
// `answered` false and `error` set.
//
// ProbeGetAsync runs ProbeGet on the probe thread (one request after the other) and hands the result to the main
// thread at the start of a later frame (main_thread.h). When the runtime is gone by then, the result is dropped.
#include <atomic>
#include <cstddef>
#include <functional>
#include <string>

namespace svc {

struct ProbeResult {
  bool answered = false;  // a status line arrived
  long status = 0;        // HTTP status code of the last answer
  std::string body;       // at most maxBodyBytes bytes of the body
  std::string error;      // why there is no answer
};

ProbeResult ProbeGet(const std::string& url, long timeoutMs, size_t maxBodyBytes,
                     const std::atomic<bool>* cancel = nullptr);

// Main thread (it binds the result to the current runtime).
void ProbeGetAsync(std::string url, long timeoutMs, size_t maxBodyBytes, std::function<void(ProbeResult)> done);
// Cancels the request in flight, drops queued ones and stops the probe thread (it starts again on the next
// request). The app calls it before it quits; tests between runtimes.
void StopProbeThread();

}  // namespace svc
