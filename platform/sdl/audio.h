#pragma once
// The SDL2_mixer audio backend: every voice of the runtime's audio model (a source's clip or one of its
// one-shots) plays on a channel of its own, looping for looping sources, at the voice's volume; pause, resume and
// stop go to that channel. The model stays the authority on what plays and for how long; the mixer only sounds it.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/runtime/audio.h"

namespace rt::sdl {

class MixerAudio : public AudioBackend {
 public:
  // Opens the sound device; when none opens, SDL's dummy driver (silent, real time). Null when even that fails
  // (logged): the app then runs without a backend and stays silent.
  static std::unique_ptr<MixerAudio> Open();
  ~MixerAudio() override;
  MixerAudio(const MixerAudio&) = delete;
  MixerAudio& operator=(const MixerAudio&) = delete;

  void Start(const AudioVoice& v) override;
  void Stop(uint64_t voiceId) override;
  void SetPaused(uint64_t voiceId, bool paused) override;
  void SetVolume(uint64_t voiceId, float volume) override;

  // The SDL audio driver in use ("pulseaudio", "alsa", "dummy", ...).
  const std::string& driver() const { return driver_; }
  // The mixer channel of a voice, -1 when it has none.
  int ChannelOf(uint64_t voiceId) const;
  // What the mixer says of a voice's channel.
  bool IsSounding(uint64_t voiceId) const;
  bool IsPausedOnMixer(uint64_t voiceId) const;
  int MixerVolume(uint64_t voiceId) const;  // 0..128, -1 without a channel

 private:
  MixerAudio() = default;
  int FreeChannel();

  std::string driver_;
  bool ownsSubsystem_ = false;
  uint64_t generation_ = 0;
  std::unordered_map<uint64_t, int> channels_;  // voice -> channel
  std::vector<uint64_t> owner_;                 // channel -> voice (0: free)
};

}  // namespace rt::sdl
