/*
 * Plays music, effects and voice clips through three audio sources and fades music without losing
 * its proper volume. A shared list of slots records which fade owns a source and which volume to
 * give back. Every fade takes a new id, claims its source and checks after each frame that it
 * still owns it; a newer fade or CancelFade ends it simply by changing the slot. Volume changes go
 * through SetSourceVolume where a fade may be running, so that the fade returns to the new
 * setting.
 */
#include "audio/sound_manager.h"

#include <algorithm>
#include <cstdint>

#include "core/game_master.h"
#include "platform/runtime/log.h"
#include "platform/runtime/runtime.h"

namespace sound_manager {

constexpr const char* kMenuMusicPath = "sounds/menu-music";
constexpr float kMenuMusicFadeSeconds = 0.5f;

// The fade that owns a source, and the volume the source had before the first of its fades began.
struct FadeSlot {
  rt::Ref<rt::AudioSource> source;
  uint64_t owner = 0;
  float startVolume = 1;
};

std::vector<FadeSlot>& Slots() {
  static std::vector<FadeSlot> slots;
  return slots;
}

// Ids start at 1, so the default owner 0 never matches a fade.
uint64_t NextFadeId() {
  static uint64_t next = 0;
  return ++next;
}

FadeSlot* FindSlot(const rt::AudioSource* source) {
  auto& slots = Slots();
  // Entries of destroyed sources are dropped on every lookup. This can shift the list, so a
  // returned pointer holds only until the next lookup, claim or release.
  std::erase_if(slots, [](const FadeSlot& s) { return !s.source; });
  for (auto& s : slots)
    if (s.source.get() == source) return &s;
  return nullptr;
}

// Makes `id` the fade of the source; returns the volume to come back to after the fade.
float Claim(rt::AudioSource* source, uint64_t id) {
  if (FadeSlot* s = FindSlot(source)) {
    s->owner = id;
    // A takeover keeps the first recorded volume. If a source at 0.8 has faded to 0.3 when a
    // second fade claims it, the volume to return to is still 0.8.
    return s->startVolume;
  }
  Slots().push_back({source, id, source->volume});
  return source->volume;
}

bool Owns(const rt::Ref<rt::AudioSource>& source, uint64_t id) {
  const FadeSlot* s = source ? FindSlot(source.get()) : nullptr;
  return s && s->owner == id;
}

// The id has to match too, so a fade that has been replaced cannot remove the claim of its
// successor.
void Release(const rt::AudioSource* source, uint64_t id) {
  std::erase_if(Slots(), [&](const FadeSlot& s) { return !s.source || (s.source.get() == source && s.owner == id); });
}

// Lives in the fade's frame: a fade that is ended before it completes (its host was destroyed, or it was
// stopped) gives the source its volume back instead of leaving it lowered.
struct FadeGuard {
  rt::Ref<rt::AudioSource> source;
  uint64_t id;
  bool restore;
  ~FadeGuard() {
    // A fade that finished, was cancelled or was replaced no longer owns the source, and the guard
    // then leaves the volume alone.
    if (!Owns(source, id)) return;
    float start = FindSlot(source.get())->startVolume;
    Release(source.get(), id);
    if (restore) source->SetVolume(start);
  }
};

// Unscaled time keeps fades running at their normal speed when game time is slowed or stopped.
float FrameSeconds() { return rt::GetTime().unscaledDeltaTime; }

}  // namespace sound_manager

// ---- set-up and loading ----

float SoundManager::MusicVolume() {
  GameMaster* gm = GameMaster::instance.get();
  return gm ? gm->MusicVolume : 1.0f;
}

float SoundManager::FXVolume() {
  GameMaster* gm = GameMaster::instance.get();
  return gm ? gm->FXVolume : 1.0f;
}

void SoundManager::Awake() {
  // The first manager stays across scene loads; one that arrives later with another scene removes
  // its own object.
  if (instance && instance.get() != this) {
    rt::Destroy(gameObject());
    return;
  }
  instance = this;
  rt::Runtime::Current().DontDestroyOnLoad(gameObject());
}

void SoundManager::Start() { InitializeSounds(); }

void SoundManager::OnDestroy() {
  // A duplicate turned away in Awake must not clear the reference to the manager that stays.
  if (instance.UncheckedPointer() == this) instance.Reset();
}

void SoundManager::InitializeSounds() {
  LoadMenuMusic();
  if (MusicSource) {
    MusicSource->loop = true;
    MusicSource->SetVolume(MusicVolume());
  }
  // The effects volume is a saved setting too: without this, effects switched off would sound again after
  // a restart until the setting is touched.
  if (FXSource) FXSource->SetVolume(FXVolume());
  LoadMotivationalSounds();
  LoadMissSounds();
}

void SoundManager::LoadMenuMusic() {
  // The campaign hook is optional, and an empty answer from it means the standard menu music.
  std::string path = runningCampaignMenuMusic ? runningCampaignMenuMusic() : std::string();
  if (path.empty()) path = sound_manager::kMenuMusicPath;
  MenuMusicClip = rt::Runtime::Current().resources().LoadClip(path);
  if (!MenuMusicSource) {
    rt::LogError("SoundManager has no MenuMusicSource");
    return;
  }
  MenuMusicSource->SetClip(MenuMusicClip);
  MenuMusicSource->loop = true;
  MenuMusicSource->SetVolume(MusicVolume());
}

void SoundManager::LoadMotivationalSounds() {
  MotivationalClips.clear();
  GameMaster* gm = GameMaster::instance.get();
  // GameMaster picks the clip for the current language; without one the path is loaded as it
  // stands.
  for (const auto& path : MotivationalClipPaths)
    MotivationalClips.push_back(gm ? gm->GetLocatedResource<rt::AudioClip>(path)
                                   : rt::Runtime::Current().resources().LoadClip(path));
}

void SoundManager::LoadMissSounds() {
  MissClips.clear();
  auto& res = rt::Runtime::Current().resources();
  for (const auto& path : MissClipPaths) MissClips.push_back(res.LoadClip(path));
}

void SoundManager::ReloadLocatedSounds() { LoadMotivationalSounds(); }

// ---- music ----

void SoundManager::PlayMenuMusic() {
  if (!MenuMusicSource) return;
  // Comes before the playing test, because a source that is fading out is still playing: ending
  // the fade and restoring its volume is then all that is needed.
  CancelFade(MenuMusicSource.get(), true);
  if (MenuMusicSource->isPlaying() || !MenuMusicSource->clip) return;
  MenuMusicSource->Play();
}

void SoundManager::PauseMenuMusic() {
  if (!MenuMusicSource || !MenuMusicSource->isPlaying()) return;
  StartSequence(FadeOut(MenuMusicSource, sound_manager::kMenuMusicFadeSeconds, true));
}

void SoundManager::SetSourceVolume(rt::AudioSource* source, float volume) {
  if (!source) return;
  // During a fade the new volume is the one the fade gives back; a fade never makes the source louder
  // than the new volume.
  if (auto* slot = sound_manager::FindSlot(source)) {
    // With a return volume of 1 and the fade at 0.6, a new volume of 0.4 lowers the source at
    // once, while 0.8 is only stored for the end of the fade.
    slot->startVolume = volume;
    if (source->volume > volume) source->SetVolume(volume);
    return;
  }
  source->SetVolume(volume);
}

void SoundManager::SetMenuMusicVolume(float volume) { SetSourceVolume(MenuMusicSource.get(), MusicVolume() * volume); }

void SoundManager::ApplyMusicVolume(float volume) {
  SetSourceVolume(MusicSource.get(), volume);
  SetSourceVolume(MenuMusicSource.get(), volume);
}

void SoundManager::ApplyFXVolume(float volume) { SetSourceVolume(FXSource.get(), volume); }

void SoundManager::PlayMusic(AudioClipPtr clip, float volume) {
  if (!MusicSource) return;
  // The old volume is not restored, since the new one is set just below. Without the cancel, a
  // running fade would go on lowering the new clip and then stop it.
  CancelFade(MusicSource.get(), false);
  MusicSource->SetClip(std::move(clip));
  MusicSource->SetVolume(MusicVolume() * volume);
  if (!MusicSource->clip) {
    MusicSource->Stop();  // a missing clip leaves the moment silent
    return;
  }
  MusicSource->Play();
}

void SoundManager::StopMusic() {
  if (MusicSource) MusicSource->Stop();
}

void SoundManager::StopAll() {
  if (FXSource) FXSource->Stop();
  if (MusicSource) MusicSource->Stop();
}

// ---- effects ----

void SoundManager::PlaySingle(const AudioClipPtr& clip) {
  if (FXSource && clip) FXSource->PlayOneShot(clip);
}

void SoundManager::PlaySingle(const AudioClipPtr& clip, float volume) {
  if (FXSource && clip) FXSource->PlayOneShot(clip, FXSource->volume * volume);
}

void SoundManager::StopSoundEffects() {
  if (!FXSource) return;
  FXSource->Stop();
  FXSource->SetClip(nullptr);
}

void SoundManager::PlayMotivationalSound() {
  if (MotivationalClips.empty()) return;
  // The list can be reloaded with a different length, so the saved index is checked before use.
  // With three clips the order is 0, 1, 2, 0.
  if (motivationalSoundIndex < 0 || motivationalSoundIndex >= static_cast<int>(MotivationalClips.size()))
    motivationalSoundIndex = 0;
  PlaySingle(MotivationalClips[static_cast<size_t>(motivationalSoundIndex)]);
  motivationalSoundIndex = (motivationalSoundIndex + 1) % static_cast<int>(MotivationalClips.size());
}

void SoundManager::PlayMissSound() {
  if (MissClips.empty()) return;
  if (missSoundIndex < 0 || missSoundIndex >= static_cast<int>(MissClips.size())) missSoundIndex = 0;
  PlaySingle(MissClips[static_cast<size_t>(missSoundIndex)]);
  missSoundIndex = (missSoundIndex + 1) % static_cast<int>(MissClips.size());
}

// ---- fades ----

rt::Seq SoundManager::FadeOut(rt::Ref<rt::AudioSource> audioSource, float FadeTime, bool pause) {
  if (!audioSource) co_return;
  uint64_t id = sound_manager::NextFadeId();
  float start = sound_manager::Claim(audioSource.get(), id);
  sound_manager::FadeGuard guard{audioSource, id, true};
  while (audioSource->volume > 0) {
    // The step is a share of the starting volume, so the fade lasts FadeTime at any level: from
    // 0.8 over 0.5 s at 60 frames a second it is about 0.027, or 30 frames. A FadeTime of 0
    // silences the source in one step.
    float step = FadeTime > 0 ? start * sound_manager::FrameSeconds() / FadeTime : audioSource->volume;
    audioSource->SetVolume(audioSource->volume - step);
    co_await rt::WaitNextFrame();
    if (!sound_manager::Owns(audioSource, id)) co_return;  // cancelled, or taken over by a newer fade
  }
  // The volume to give back may have been changed while the fade ran.
  float restore = sound_manager::FindSlot(audioSource.get())->startVolume;
  // Released before the function ends, so the guard finds nothing left to do. The volume is
  // restored in the same frame as the pause or stop, ready for the next Play.
  sound_manager::Release(audioSource.get(), id);
  audioSource->SetVolume(restore);
  if (pause) audioSource->Pause();
  else audioSource->Stop();
}

rt::Seq SoundManager::FadeIn(rt::Ref<rt::AudioSource> audioSource, float FadeTime) {
  if (!audioSource) co_return;
  uint64_t id = sound_manager::NextFadeId();
  sound_manager::Claim(audioSource.get(), id);
  // A rise that is cut short keeps the volume it has reached, hence no restore.
  sound_manager::FadeGuard guard{audioSource, id, false};
  audioSource->Play();
  audioSource->SetVolume(0);
  while (audioSource->volume < 1) {
    float step = FadeTime > 0 ? sound_manager::FrameSeconds() / FadeTime : 1.0f;
    audioSource->SetVolume(audioSource->volume + step);
    co_await rt::WaitNextFrame();
    if (!sound_manager::Owns(audioSource, id)) co_return;
  }
  sound_manager::Release(audioSource.get(), id);
}

bool SoundManager::IsFading(const rt::AudioSource* audioSource) {
  return audioSource && sound_manager::FindSlot(audioSource) != nullptr;
}

void SoundManager::CancelFade(rt::AudioSource* audioSource, bool restore) {
  sound_manager::FadeSlot* slot = audioSource ? sound_manager::FindSlot(audioSource) : nullptr;
  if (!slot) return;
  // Copied first, because releasing the claim removes the slot. The fade itself is still suspended
  // and ends when it next resumes and finds that it no longer owns the source.
  float start = slot->startVolume;
  sound_manager::Release(audioSource, slot->owner);
  if (restore) audioSource->SetVolume(start);
}
