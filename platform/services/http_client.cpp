/*
 * Runs one blocking libcurl GET and checks whether an address is acceptable for service use.
 * HttpGet hands a Transfer on its own stack to the libcurl callbacks, which collect the body and
 * headers, enforce the size limit and watch the cancel flag; the final result code is then turned
 * into an HttpResponse. HttpGet does not call IsAllowedServiceUrl, so a caller that needs that
 * rule must apply it first.
 */
#include "platform/services/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>

namespace svc {

namespace http_client {

void GlobalInit() {
  // call_once makes simultaneous first callers wait until libcurl is initialised.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
  HttpResponse* response;
  size_t limit;
  bool truncated = false;
  const std::atomic<bool>* cancel;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  // A chunk that would pass the limit is dropped whole: with limit 1000, 900 bytes held and 200
  // arriving, the body stays at 900. A body of exactly 1000 bytes is accepted.
  if (t->response->body.size() + n > t->limit) {
    t->truncated = true;
    return 0;  // ends the transfer with a write error
  }
  t->response->body.append(data, n);
  return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  std::string line(data, n);
  auto colon = line.find(':');
  // The status line and the blank line ending the headers normally have no colon. They must still
  // return n, because another value makes libcurl abort the transfer.
  if (colon == std::string::npos) return n;
  std::string name = line.substr(0, colon);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  std::string value = line.substr(colon + 1);
  auto notSpace = [](unsigned char c) { return !std::isspace(c); };
  // Trims both ends, including the trailing CR LF: "Content-Type: text/html" is stored as
  // "content-type" with the value "text/html". A repeated header keeps its last value.
  value.erase(value.begin(), std::find_if(value.begin(), value.end(), notSpace));
  value.erase(std::find_if(value.rbegin(), value.rend(), notSpace).base(), value.end());
  t->response->headers[name] = value;
  return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  // A non-zero result makes libcurl stop with CURLE_ABORTED_BY_CALLBACK, which HttpGet reports as
  // canceled.
  return (t->cancel && t->cancel->load()) ? 1 : 0;
}

}  // namespace http_client

// The address is split by libcurl's own parser and the whole host is compared, so a name that
// merely begins with "localhost" does not pass for this machine.
bool IsAllowedServiceUrl(const std::string& url, std::string* why) {
  http_client::GlobalInit();
  auto fail = [&](const std::string& reason) {
    if (why) *why = reason;
    return false;
  };
  if (url.empty()) return fail("no address");
  CURLU* u = curl_url();
  if (!u) return fail("out of memory");
  bool ok = false;
  std::string reason;
  if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
    reason = "not a valid address";
  } else {
    // Both start as null, so a part that cannot be read becomes an empty string below.
    char* scheme = nullptr;
    char* host = nullptr;
    curl_url_get(u, CURLUPART_SCHEME, &scheme, 0);
    curl_url_get(u, CURLUPART_HOST, &host, 0);
    std::string s = scheme ? scheme : "";
    std::string h = host ? host : "";
    std::transform(h.begin(), h.end(), h.begin(), [](unsigned char c) { return std::tolower(c); });
    if (h.empty()) reason = "no host";
    else if (s == "https") ok = true;
    else if (s == "http" && (h == "127.0.0.1" || h == "localhost" || h == "[::1]" || h == "::1")) ok = true;
    else if (s == "http") reason = "plain http is only accepted on this machine; use https";
    else reason = "unsupported scheme \"" + s + "\"";
    curl_free(scheme);
    curl_free(host);
  }
  curl_url_cleanup(u);
  return ok ? true : fail(reason);
}

HttpResponse HttpGet(const std::string& url, const HttpOptions& options, const std::atomic<bool>* cancel) {
  http_client::GlobalInit();
  HttpResponse response;
  CURL* curl = curl_easy_init();
  if (!curl) {
    response.error = "could not start a transfer";
    return response;
  }
  http_client::Transfer transfer{&response, options.maxBodyBytes, false, cancel};
  char errorBuffer[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect therefore comes back as a normal answer with its 3xx status.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  // Keeps libcurl from using signals for time-outs, which matters when transfers run outside the
  // main thread.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, options.totalTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "wobblepark");
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, http_client::OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, http_client::OnHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, http_client::OnProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
  // libcurl calls the progress function only when NOPROGRESS is 0; without this line the cancel
  // flag would go unnoticed.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

  CURLcode rc = curl_easy_perform(curl);
  // HTTP error codes are not transfer errors here: a 404 gives ok true and status 404, so callers
  // must check both.
  if (rc == CURLE_OK) {
    response.ok = true;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
  } else if (rc == CURLE_ABORTED_BY_CALLBACK) {
    response.canceled = true;
    response.error = "canceled";
  } else if (transfer.truncated) {
    // The body keeps what arrived before the limit, so it must not be used without checking ok.
    response.error = "answer larger than " + std::to_string(options.maxBodyBytes) + " bytes";
  } else {
    response.error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc);
  }
  curl_easy_cleanup(curl);
  return response;
}

}  // namespace svc
