#pragma once
namespace rt {
class Registry;
}
// Registers the localization components (LocalizedText) for scene and template files, and plugs the
// localization manager into GameMaster: localized resource paths go through it (language suffix, regional
// redirection), the settings load ends by resolving every text, and a language change reloads the praise
// clips, the tables and the texts.
void RegisterLocalizationComponents(rt::Registry& registry);
