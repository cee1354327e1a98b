#pragma once
// Packaged settings: small JSON objects under assets/config/ whose values belong to the app's owner (store
// identifiers, download links, ad-network identifiers, the configuration address). The code names the setting;
// the value lives in the file.
#include <string>

// The text member `key` of the packaged setting `resource` ("config/GameConfiguration"). A missing file, a
// malformed one or a missing member gives "" and a log line.
std::string SettingText(const std::string& resource, const std::string& key);
