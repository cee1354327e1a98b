#pragma once
namespace rt {
class Registry;
// Registers the runtime's own component types (audio, UI, colliders, rendering) under their file names.
void RegisterBuiltinComponents(Registry& r);
}  // namespace rt
