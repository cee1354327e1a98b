#pragma once
namespace rt {
class Registry;
}
// Registers every component type of the app's own code, so scene and template files can name them.
void RegisterSystemComponents(rt::Registry& registry);
