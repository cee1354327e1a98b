/*
 * Looks up each store identifier or link in the settings resource through SettingText on every
 * call, with nothing kept here; the quoted keys are the names looked up in that resource.
 */
#include "core/game_configuration.h"

#include "core/settings_file.h"

std::string GameConfiguration::AndroidAppID() { return SettingText(kSettingsResource, "AndroidAppID"); }
std::string GameConfiguration::TumblewickAndroidID() { return SettingText(kSettingsResource, "TumblewickAndroidID"); }
std::string GameConfiguration::ColoringAppAndroidID() {
  return SettingText(kSettingsResource, "ColoringAppAndroidID");
}
std::string GameConfiguration::ZazirIzazuzDownloadLinkAndroid() {
  return SettingText(kSettingsResource, "ZazirIzazuzDownloadLinkAndroid");
}
std::string GameConfiguration::ZazirIzazuzDownloadLinkIOS() {
  return SettingText(kSettingsResource, "ZazirIzazuzDownloadLinkIOS");
}
