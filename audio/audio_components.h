#pragma once
namespace rt {
class Registry;
}
// Registers the sound components (SoundManager) for scene and template files, and connects the volume
// settings of GameMaster to the sound manager.
void RegisterAudioComponents(rt::Registry& registry);
