/*
 * Opening a mixer tries the current SDL audio driver first and the dummy driver second, and gives
 * the new object a generation number. Starting a voice decodes its clip on first use, keeps the
 * result inside the clip for later starts, and claims a mixer channel. The claim is held in two
 * mirrored tables, voice to channel and channel to voice, which must change together. A channel
 * stays claimed after its sound has run out, until its voice is stopped or started again. Calls
 * for a voice without a channel do nothing or report that there is none.
 */
#include "platform/sdl/audio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "platform/runtime/log.h"

namespace rt::sdl {

namespace audio_detail {

// The decoded clip, for the mixer that decoded it (a later mixer may run at another rate).
struct ChunkData {
  Mix_Chunk* chunk = nullptr;
  uint64_t generation = 0;
  // Remembers a failed decode, so later starts of the clip on the same mixer neither read the file
  // nor log again.
  bool failed = false;
};

void FreeChunk(void* p) {
  auto* d = static_cast<ChunkData*>(p);
  // Safe after the mixer has closed too: it then only frees the memory.
  if (d->chunk) Mix_FreeChunk(d->chunk);
  delete d;
}

Mix_Chunk* ChunkFor(AudioClip& clip, uint64_t generation) {
  auto* d = static_cast<ChunkData*>(clip.backendAudio.Get());
  // Mix_LoadWAV converts samples to the format of the open device, so a chunk from another
  // generation is dropped and decoded anew.
  if (d && d->generation != generation) {
    clip.backendAudio.Reset();
    d = nullptr;
  }
  if (!d) {
    d = new ChunkData;
    d->generation = generation;
    clip.backendAudio.Reset(d, FreeChunk);
    if (clip.file.empty()) {
      d->failed = true;
    } else {
      d->chunk = Mix_LoadWAV(clip.file.c_str());
      if (!d->chunk) {
        d->failed = true;
        LogErrorf("Audio: clip \"{}\" could not be decoded from {}: {}", clip.path, clip.file.string(), Mix_GetError());
      }
    }
  }
  return d->failed ? nullptr : d->chunk;
}

bool OpenMixer() {
  // The device may settle on a rate other than 44100.
  if (Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 2, 1024, nullptr, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) == 0) return true;
  return false;
}

int ToMixerVolume(float v) {
  // NaN would pass through the clamp and has no meaningful rounding, so non-finite volumes become
  // silence. A volume of 0.5 gives 64 of 128.
  if (!std::isfinite(v)) v = 0;
  return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace audio_detail

std::unique_ptr<MixerAudio> MixerAudio::Open() {
  using namespace audio_detail;
  std::unique_ptr<MixerAudio> a(new MixerAudio);
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) a->ownsSubsystem_ = true;
    else LogWarningf("Audio: no sound device ({})", SDL_GetError());
  }
  bool open = SDL_WasInit(SDL_INIT_AUDIO) && OpenMixer();
  if (!open) {
    // Machines without sound: SDL does not fall back by itself, so switch to the dummy driver and go on silently.
    const char* cur = SDL_GetCurrentAudioDriver();
    LogWarningf("Audio: the sound device did not open ({}); using the silent dummy driver", SDL_GetError());
    // With the dummy driver already in use there is nothing left to fall back to.
    if (cur && std::string(cur) == "dummy") return nullptr;
    if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    a->ownsSubsystem_ = false;
    // SDL reads the driver hint when the audio subsystem starts, so the subsystem is shut down
    // before this and started again after it.
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      a->ownsSubsystem_ = true;
      open = OpenMixer();
    }
    if (!open) {
      LogErrorf("Audio: even the dummy driver did not open ({}); the app runs without sound", SDL_GetError());
      if (a->ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return nullptr;
    }
  }
  Mix_Init(MIX_INIT_OGG);
  static uint64_t nextGeneration = 0;
  a->generation_ = ++nextGeneration;
  // Sized by the count the mixer really granted. Zero marks a free channel, so a voice id must not
  // be 0.
  a->owner_.assign(static_cast<size_t>(Mix_AllocateChannels(16)), 0);
  const char* drv = SDL_GetCurrentAudioDriver();
  a->driver_ = drv ? drv : "";
  Logf("Audio: SDL_mixer on the \"{}\" driver", a->driver_);
  return a;
}

MixerAudio::~MixerAudio() {
  Mix_HaltChannel(-1);
  Mix_CloseAudio();
  Mix_Quit();
  if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Takes the lowest unclaimed channel, or doubles the pool when all are claimed: with 16 taken it
// asks for 32 and returns 16, the first new one. Returns -1 when the mixer grants no more.
int MixerAudio::FreeChannel() {
  for (size_t i = 0; i < owner_.size(); ++i)
    if (owner_[i] == 0) return static_cast<int>(i);
  int before = static_cast<int>(owner_.size());
  int now = Mix_AllocateChannels(std::max(16, before * 2));
  owner_.resize(static_cast<size_t>(std::max(now, before)), 0);
  return now > before ? before : -1;
}

void MixerAudio::Start(const AudioVoice& v) {
  if (!v.clip) return;
  // Restarting a voice gives up its old channel first; otherwise the new entry would overwrite the
  // old one and that channel would stay claimed.
  Stop(v.id);
  Mix_Chunk* chunk = audio_detail::ChunkFor(*v.clip, generation_);
  if (!chunk) return;
  int ch = FreeChannel();
  if (ch < 0) {
    LogError("Audio: no free mixer channel");
    return;
  }
  // A mixer channel keeps its last volume, so it is set before playback begins. The tables are
  // written only after a successful start, which leaves the channel free on failure.
  Mix_Volume(ch, audio_detail::ToMixerVolume(v.volume));
  if (Mix_PlayChannel(ch, chunk, v.loop ? -1 : 0) < 0) {
    LogErrorf("Audio: clip \"{}\" did not start: {}", v.clip->path, Mix_GetError());
    return;
  }
  if (v.paused) Mix_Pause(ch);
  owner_[static_cast<size_t>(ch)] = v.id;
  channels_[v.id] = ch;
}

void MixerAudio::Stop(uint64_t voiceId) {
  auto it = channels_.find(voiceId);
  if (it == channels_.end()) return;
  Mix_HaltChannel(it->second);
  owner_[static_cast<size_t>(it->second)] = 0;
  channels_.erase(it);
}

void MixerAudio::SetPaused(uint64_t voiceId, bool paused) {
  int ch = ChannelOf(voiceId);
  if (ch < 0) return;
  if (paused) Mix_Pause(ch);
  else Mix_Resume(ch);
}

void MixerAudio::SetVolume(uint64_t voiceId, float volume) {
  int ch = ChannelOf(voiceId);
  if (ch >= 0) Mix_Volume(ch, audio_detail::ToMixerVolume(volume));
}

int MixerAudio::ChannelOf(uint64_t voiceId) const {
  auto it = channels_.find(voiceId);
  return it == channels_.end() ? -1 : it->second;
}

bool MixerAudio::IsSounding(uint64_t voiceId) const {
  int ch = ChannelOf(voiceId);
  // Mix_Playing also counts paused channels, hence the second test.
  return ch >= 0 && Mix_Playing(ch) && !Mix_Paused(ch);
}

bool MixerAudio::IsPausedOnMixer(uint64_t voiceId) const {
  int ch = ChannelOf(voiceId);
  return ch >= 0 && Mix_Paused(ch);
}

int MixerAudio::MixerVolume(uint64_t voiceId) const {
  int ch = ChannelOf(voiceId);
  // A volume of -1 only queries the channel and changes nothing.
  return ch < 0 ? -1 : Mix_Volume(ch, -1);
}

}  // namespace rt::sdl
