#pragma once
// Audio sources and the voices they play.
//
// The runtime keeps the state of every voice (what plays, on which source, at which volume, how far) by time, so
// "is playing" and clip ends behave the same on every backend and in tests. A backend (SDL_mixer, or none in
// headless runs) is told about each change and makes the sound. Audio runs on real time: the time scale does not
// slow or stop it.
//
// Decisions: Play on a paused source restarts the clip from the start (UnPause resumes it); Stop and Pause also
// apply to the source's one-shots; volume changes apply to one-shots in flight; "is playing" is false while paused.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/object.h"
#include "platform/runtime/resources.h"

namespace rt {

struct Time;
class AudioSource;

struct AudioVoice {
  uint64_t id = 0;
  std::shared_ptr<AudioClip> clip;
  float volume = 1;  // effective: source volume times the one-shot scale
  bool loop = false;
  bool oneShot = false;
  bool paused = false;
  double elapsed = 0;
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual void Start(const AudioVoice& v) = 0;
  virtual void Stop(uint64_t voiceId) = 0;
  virtual void SetPaused(uint64_t voiceId, bool paused) = 0;
  virtual void SetVolume(uint64_t voiceId, float volume) = 0;
};

// One entry per voice started, for tests that assert what was heard.
struct AudioPlayRecord {
  std::string clip;    // resource path
  std::string source;  // name of the source's object
  float volume = 1;
  bool loop = false;
  bool oneShot = false;
  uint64_t frame = 0;
};

class AudioSystem {
 public:
  AudioSystem() = default;
  ~AudioSystem();
  void SetBackend(std::unique_ptr<AudioBackend> backend);
  AudioBackend* backend() const { return backend_.get(); }

  // Advances every voice by real time and ends those whose clip is over.
  void Update(const Time& t);

  const std::vector<AudioPlayRecord>& history() const { return history_; }
  void ClearHistory() { history_.clear(); }
  // Voices that are sounding now (not paused).
  size_t PlayingCount() const;
  // Whether a clip of that path is sounding now.
  bool IsPlaying(std::string_view clipPath) const;

  // ---- used by AudioSource ----
  uint64_t StartVoice(AudioSource* src, std::shared_ptr<AudioClip> clip, float volume, bool loop, bool oneShot);
  void StopVoice(uint64_t id);
  void PauseVoice(uint64_t id, bool paused);
  void SetVoiceVolume(uint64_t id, float volume);
  const AudioVoice* FindVoice(uint64_t id) const;

 private:
  struct Entry {
    AudioVoice voice;
    AudioSource* source = nullptr;
    std::weak_ptr<Life> sourceLife;
  };
  std::unique_ptr<AudioBackend> backend_;
  std::vector<Entry> voices_;
  std::vector<AudioPlayRecord> history_;
  uint64_t nextId_ = 0;
  uint64_t frame_ = 0;
};

class AudioSource : public Component {
 public:
  std::shared_ptr<AudioClip> clip;
  float volume = 1;
  bool loop = false;
  bool playOnAwake = false;  // music sources must not start by themselves
  bool mute = false;

  void Play();
  void PlayOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale = 1);
  void Stop();
  void Pause();
  void UnPause();
  bool isPlaying() const;
  bool isPaused() const { return paused_; }
  // Seconds into the main clip.
  double time() const;
  void SetVolume(float v);
  void SetClip(std::shared_ptr<AudioClip> c) { clip = std::move(c); }

  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;

  static void Reflect(auto& t) {
    t.Field("clip", &AudioSource::clip);
    t.Field("volume", &AudioSource::volume);
    t.Field("loop", &AudioSource::loop);
    t.Field("playOnAwake", &AudioSource::playOnAwake);
    t.Field("mute", &AudioSource::mute);
    t.Method("Play", &AudioSource::Play);
    t.Method("Stop", &AudioSource::Stop);
  }

 private:
  friend class AudioSystem;
  void VoiceEnded(uint64_t id);
  float Effective(float scale) const { return mute ? 0.0f : volume * scale; }
  uint64_t main_ = 0;
  struct Shot {
    uint64_t id;
    float scale;
  };
  std::vector<Shot> shots_;
  bool paused_ = false;
};

}  // namespace rt
