/*
 * Decides between online and offline from one small web request. The blocking and the asynchronous
 * path both pass the answer through HtmlFromAnswer, and a non-empty result means online. Both look
 * at SimulatedOffline before any request is made.
 */
#include "services/ads/network_manager.h"

#include <algorithm>

#include "platform/services/http_get.h"
#include "platform/services/main_thread.h"

namespace network_manager {
constexpr size_t kHtmlLength = 80;
}

std::string NetworkManager::HtmlFromAnswer(bool answered, long status, const std::string& body) {
  if (!answered || status < 200 || status >= 299) return {};
  // The buffer holds 80 null characters from the start, so an empty body still gives a non-empty
  // string and counts as online; a 5-byte body leaves 75 nulls behind it.
  std::string buffer(network_manager::kHtmlLength, '\0');
  body.copy(buffer.data(), std::min(body.size(), network_manager::kHtmlLength));
  return buffer;
}

std::string NetworkManager::GetHtmlFromUri(const std::string& resource) {
  if (SimulatedOffline) return {};
  svc::ProbeResult r = svc::ProbeGet(resource, ProbeTimeoutMs, network_manager::kHtmlLength);
  return HtmlFromAnswer(r.answered, r.status, r.body);
}

bool NetworkManager::IsInternetAvailable() { return !GetHtmlFromUri(ProbeAddress).empty(); }

void NetworkManager::IsInternetAvailableAsync(std::function<void(bool available)> done) {
  if (SimulatedOffline) {
    // Still answered in a later frame, as a real probe would be.
    svc::PostToMain(svc::BindMainThread(), [done] {
      if (done) done(false);
    });
    return;
  }
  svc::ProbeGetAsync(ProbeAddress, ProbeTimeoutMs, network_manager::kHtmlLength, [done](svc::ProbeResult r) {
    if (done) done(!HtmlFromAnswer(r.answered, r.status, r.body).empty());
  });
}
