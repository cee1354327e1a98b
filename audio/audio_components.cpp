/*
 * Registers the sound manager type and installs GameMaster's volume callbacks. They look up the
 * current instance on each call, so a change made while none exists reaches no source.
 */
#include "audio/audio_components.h"

#include "audio/sound_manager.h"
#include "core/game_master.h"
#include "platform/runtime/registry.h"

void RegisterAudioComponents(rt::Registry& registry) {
  registry.Add<SoundManager>("SoundManager");
  // The volume settings reach the sound manager's sources through GameMaster.
  GameMaster::onMusicVolumeChanged = [](float volume) {
    if (SoundManager* sound = SoundManager::instance.get()) sound->ApplyMusicVolume(volume);
  };
  GameMaster::onFXVolumeChanged = [](float volume) {
    if (SoundManager* sound = SoundManager::instance.get()) sound->ApplyFXVolume(volume);
  };
}
