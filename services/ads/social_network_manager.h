#pragma once
// The hook through which analytics would also report to a social network's SDK. The app reports to no social
// network, so every operation is empty; the calls stay in place so that one could be added in one spot.
#include <string>

class SocialNetworkManager {
 public:
  SocialNetworkManager() = delete;
  static void Initialize() {}
  static void LogEvent(const std::string& /*eventName*/) {}
  static void LogAdImpression() {}
};
