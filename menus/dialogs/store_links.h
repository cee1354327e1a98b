#pragma once
// Store page addresses of this app and of the maker's other apps, and the one way the dialogs open them.
#include <string>

namespace rt {
class ExitPermit;
}

namespace store_links {

// The store's details page.
inline constexpr const char* kStoreHost = "https://play.google.com";

// This app's page, where a parent rates it: "<host>/store/apps/details?id=<AndroidAppID>".
std::string RatingUrl();
// Another app's page, tagged with this app as the referrer:
// "<host>/store/apps/details?id=<appId>&referrer=utm_source%3D<AppShortName>%26utm_medium%3Dbanner".
std::string OtherAppUrl(const std::string& appId);

// Opens a store page with the permit the parental gate handed over. An empty address (a platform without a
// store) only logs "Unable to open URL, invalid OS". True when the address was handed to the system.
bool OpenStorePage(const rt::ExitPermit& permit, const std::string& url);

}  // namespace store_links
