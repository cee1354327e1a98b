#pragma once
// Build-time constants of the app. The owner's identifiers (store packages, download links) are settings in
// the packaged file "config/GameConfiguration", read when asked for.
#include <string>

class GameConfiguration {
 public:
  static std::string MainMenuScene() { return "Menu4"; }
  static std::string AppCompleteName() { return "Wobble Park"; }
  static std::string AppShortName() { return "wobblepark"; }
  // The app's own store package. Both names read the one setting, so they cannot drift apart.
  static std::string AndroidAppID();
  static std::string AppId() { return AndroidAppID(); }
  static std::string TumblewickAndroidID();
  static std::string ColoringAppAndroidID();
  static std::string ZazirIzazuzDownloadLinkAndroid();
  static std::string ZazirIzazuzDownloadLinkIOS();
  // This build is the ad-supported edition.
  static constexpr bool GameWithAds = true;

  static constexpr const char* kSettingsResource = "config/GameConfiguration";
};
