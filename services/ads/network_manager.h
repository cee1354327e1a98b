#pragma once
// Whether the device can reach the internet, found by fetching the start of a well-known public web page.
//
// The blocking forms wait on the calling thread for at most ProbeTimeoutMs; the app uses the asynchronous
// form, whose request runs on the probe thread so the frame loop never waits for the network, and whose answer
// arrives on the main thread at the start of a later frame.
#include <functional>
#include <string>

class NetworkManager {
 public:
  NetworkManager() = delete;

  // The page probed (any reliable public page); a setting so that tests and tools can point it elsewhere.
  static inline std::string ProbeAddress = "https://www.example.com/";
  // How long one probe may take, connection and answer together.
  static inline long ProbeTimeoutMs = 2000;
  // A device without network (the --offline setting): every probe answers "offline" without a request.
  static inline bool SimulatedOffline = false;

  // The first 80 characters of the page at `resource` (positions the page did not fill are null characters),
  // or the empty text when the answer's status is not 2xx (200 to 298) or there is no answer at all.
  static std::string GetHtmlFromUri(const std::string& resource);
  // Blocking: GetHtmlFromUri(ProbeAddress) is not empty. Any 2xx answer counts as online, even with no body.
  static bool IsInternetAvailable();
  // The same check on the probe thread; `done` runs on the main thread with the answer.
  static void IsInternetAvailableAsync(std::function<void(bool available)> done);

  // The text GetHtmlFromUri makes of an answer (shared by both forms).
  static std::string HtmlFromAnswer(bool answered, long status, const std::string& body);
};
