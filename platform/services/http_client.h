#pragma once
// Blocking HTTP GET over libcurl, for the service's worker thread.
#include <atomic>
#include <cstddef>
#include <map>
#include <string>

namespace svc {

struct HttpOptions {
  long connectTimeoutMs = 5000;
  long totalTimeoutMs = 15000;
  size_t maxBodyBytes = 1 << 20;  // a larger answer is cut off and reported as an error
};

struct HttpResponse {
  bool ok = false;        // a complete answer arrived (any status code)
  bool canceled = false;  // the cancel flag ended the transfer
  long status = 0;        // HTTP status code
  std::string body;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string error;      // why there is no answer
};

// Fetches `url`. Redirects are not followed. `cancel`, when given, is checked while the transfer runs.
HttpResponse HttpGet(const std::string& url, const HttpOptions& options = {}, const std::atomic<bool>* cancel = nullptr);

// Whether an address may be used for configuration: https anywhere, plain http only on this machine
// (127.0.0.1, localhost, ::1) where nothing travels over a network. `why` says what is wrong otherwise.
bool IsAllowedServiceUrl(const std::string& url, std::string* why = nullptr);

}  // namespace svc
