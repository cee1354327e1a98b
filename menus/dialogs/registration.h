#pragma once
namespace rt {
class Registry;
}

// Registers the settings, rating and more-games dialogs and their parts.
void RegisterMenuDialogComponents(rt::Registry& registry);
