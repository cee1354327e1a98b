/*
 * Builds the store addresses from the app's configuration and opens them against an ExitPermit.
 */
#include "menus/dialogs/store_links.h"

#include <fmt/format.h>

#include "core/game_configuration.h"
#include "platform/runtime/log.h"
#include "platform/runtime/url_opener.h"

namespace store_links {

std::string RatingUrl() {
  return fmt::format("{}/store/apps/details?id={}", kStoreHost, GameConfiguration::AndroidAppID());
}

std::string OtherAppUrl(const std::string& appId) {
  // %3D and %26 are the escaped = and &, so utm_source and utm_medium travel together inside the
  // referrer value and do not become parameters of the page itself.
  return fmt::format("{}/store/apps/details?id={}&referrer=utm_source%3D{}%26utm_medium%3Dbanner", kStoreHost, appId,
                     GameConfiguration::AppShortName());
}

bool OpenStorePage(const rt::ExitPermit& permit, const std::string& url) {
  if (url.empty()) {
    rt::LogWarning("Unable to open URL, invalid OS");
    return false;
  }
  return rt::UrlOpener::Open(permit, url);
}

}  // namespace store_links
