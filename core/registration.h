#pragma once
namespace rt {
class Registry;
}
// Registers the application core's components (application state, splash, curtain, fade layer, resolution
// cap, placeholder scene).
void RegisterCoreComponents(rt::Registry& registry);
