/*
 * Keeps the list of live voices, advances them by unscaled frame time and passes each change on to
 * the backend if there is one. An AudioSource holds only voice ids, one for its main clip and one
 * per one-shot, and goes through the AudioSystem for everything else. When a voice runs out,
 * Update removes it and calls VoiceEnded so that the source forgets the id. Id 0 stands for no
 * voice.
 */
#include "platform/runtime/audio.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/log.h"
#include "platform/runtime/runtime.h"

namespace rt {

AudioSystem::~AudioSystem() {
  if (backend_)
    for (auto& e : voices_) backend_->Stop(e.voice.id);
}

// Voices outlive a change of backend: the old one is told to stop them before it is destroyed, and
// the new one is started with the same list and ids. Pausing follows Start because it is a
// separate backend call.
void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
  if (backend_)
    for (auto& e : voices_) backend_->Stop(e.voice.id);
  backend_ = std::move(backend);
  if (backend_)
    for (auto& e : voices_) {
      backend_->Start(e.voice);
      if (e.voice.paused) backend_->SetPaused(e.voice.id, true);
    }
}

// The clip must not be null, since the history record reads its path; both callers check first.
// Counting up before use keeps 0 free as the "no voice" id.
uint64_t AudioSystem::StartVoice(AudioSource* src, std::shared_ptr<AudioClip> clip, float volume, bool loop,
                                 bool oneShot) {
  Entry e;
  e.voice.id = ++nextId_;
  e.voice.clip = std::move(clip);
  e.voice.volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
  e.voice.loop = loop;
  e.voice.oneShot = oneShot;
  e.source = src;
  if (src) e.sourceLife = src->LifeHandle();
  history_.push_back({e.voice.clip->path, src && src->gameObject() ? src->gameObject()->name() : std::string(),
                      e.voice.volume, loop, oneShot, frame_});
  if (backend_) backend_->Start(e.voice);
  voices_.push_back(std::move(e));
  return nextId_;
}

// An id that has already ended is ignored. VoiceEnded is not called from here, so the caller has
// to drop its own copy of the id.
void AudioSystem::StopVoice(uint64_t id) {
  auto it = std::find_if(voices_.begin(), voices_.end(), [&](auto& e) { return e.voice.id == id; });
  if (it == voices_.end()) return;
  if (backend_) backend_->Stop(id);
  voices_.erase(it);
}

void AudioSystem::PauseVoice(uint64_t id, bool paused) {
  for (auto& e : voices_)
    if (e.voice.id == id && e.voice.paused != paused) {
      e.voice.paused = paused;
      if (backend_) backend_->SetPaused(id, paused);
    }
}

void AudioSystem::SetVoiceVolume(uint64_t id, float volume) {
  // The finite check has to come first because std::clamp lets NaN through.
  if (!std::isfinite(volume)) volume = 0;
  volume = std::clamp(volume, 0.0f, 1.0f);
  for (auto& e : voices_)
    if (e.voice.id == id && e.voice.volume != volume) {
      e.voice.volume = volume;
      if (backend_) backend_->SetVolume(id, volume);
    }
}

const AudioVoice* AudioSystem::FindVoice(uint64_t id) const {
  for (auto& e : voices_)
    if (e.voice.id == id) return &e.voice;
  return nullptr;
}

size_t AudioSystem::PlayingCount() const {
  return static_cast<size_t>(std::count_if(voices_.begin(), voices_.end(), [](auto& e) { return !e.voice.paused; }));
}

bool AudioSystem::IsPlaying(std::string_view clipPath) const {
  return std::any_of(voices_.begin(), voices_.end(),
                     [&](auto& e) { return !e.voice.paused && e.voice.clip && e.voice.clip->path == clipPath; });
}

void AudioSystem::Update(const Time& t) {
  // Set before the early return, so that voices started after a silent stretch still record the
  // current frame in the history.
  frame_ = t.frameCount;
  if (voices_.empty()) return;
  for (size_t i = 0; i < voices_.size();) {
    Entry& e = voices_[i];
    auto life = e.sourceLife.lock();
    // The weak life handle shows whether the source is gone without touching the raw pointer. A
    // voice started without a source never counts as gone.
    bool sourceGone = e.source && (!life || life->dead);
    if (!e.voice.paused) e.voice.elapsed += t.unscaledDeltaTime;
    double len = e.voice.clip ? e.voice.clip->lengthSeconds : 0;
    bool over = !e.voice.loop && e.voice.elapsed >= len;
    // Keeps the overshoot so loops stay in time: 4.5 seconds into a 2 second clip becomes 0.5. The
    // length test avoids fmod by zero, which would give NaN.
    if (e.voice.loop && len > 0 && e.voice.elapsed >= len) e.voice.elapsed = std::fmod(e.voice.elapsed, len);
    if (sourceGone || over) {
      // Id and source are copied out because erasing invalidates e. The index stays put
      // afterwards, as the next voice has moved into this slot.
      uint64_t id = e.voice.id;
      AudioSource* src = sourceGone ? nullptr : e.source;
      if (backend_) backend_->Stop(id);
      voices_.erase(voices_.begin() + static_cast<std::ptrdiff_t>(i));
      if (src) src->VoiceEnded(id);
      continue;
    }
    ++i;
  }
}

// ---- AudioSource ----

void AudioSource::Awake() {
  if (playOnAwake && clip) Play();
}

// The old main voice stops even when there is no clip to replace it. Paused one-shots resume too,
// because they share the single paused_ flag with the main voice.
void AudioSource::Play() {
  auto& sys = Runtime::Current().audio();
  if (main_) sys.StopVoice(main_);
  main_ = 0;
  paused_ = false;
  for (auto& s : shots_) sys.PauseVoice(s.id, false);
  if (!clip) {
    LogWarningf("AudioSource on \"{}\" has no clip to play", gameObject() ? gameObject()->name() : "?");
    return;
  }
  main_ = sys.StartVoice(this, clip, Effective(1), loop, false);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale) {
  if (!c) {
    LogWarning("PlayOneShot called without a clip");
    return;
  }
  if (!std::isfinite(volumeScale) || volumeScale < 0) volumeScale = 0;
  auto& sys = Runtime::Current().audio();
  // The scale is stored with the id so SetVolume can recompute this shot later. It may exceed 1,
  // as StartVoice clamps the product: volume 0.5 with scale 1.5 plays at 0.75.
  shots_.push_back({sys.StartVoice(this, c, Effective(volumeScale), false, true), volumeScale});
  // A shot fired on a paused source waits with the others until UnPause or Play.
  if (paused_) sys.PauseVoice(shots_.back().id, true);
}

void AudioSource::Stop() {
  // Disable and destroy callbacks end up here, so a missing runtime is tolerated. Calling it twice
  // does no harm, since the ids are cleared the first time.
  auto* rt = Runtime::CurrentOrNull();
  if (!rt) return;
  auto& sys = rt->audio();
  if (main_) sys.StopVoice(main_);
  main_ = 0;
  for (auto& s : shots_) sys.StopVoice(s.id);
  shots_.clear();
  paused_ = false;
}

void AudioSource::Pause() {
  auto& sys = Runtime::Current().audio();
  paused_ = true;
  if (main_) sys.PauseVoice(main_, true);
  for (auto& s : shots_) sys.PauseVoice(s.id, true);
}

void AudioSource::UnPause() {
  auto& sys = Runtime::Current().audio();
  paused_ = false;
  if (main_) sys.PauseVoice(main_, false);
  for (auto& s : shots_) sys.PauseVoice(s.id, false);
}

bool AudioSource::isPlaying() const {
  if (paused_) return false;
  return main_ != 0 || !shots_.empty();
}

double AudioSource::time() const {
  auto* rt = Runtime::CurrentOrNull();
  const AudioVoice* v = rt && main_ ? rt->audio().FindVoice(main_) : nullptr;
  return v ? v->elapsed : 0.0;
}

// Each voice holds its own effective volume, so running ones must be sent the new value: volume
// 0.5 gives a shot of scale 0.4 a level of 0.2.
void AudioSource::SetVolume(float v) {
  if (!std::isfinite(v)) v = 0;
  volume = std::clamp(v, 0.0f, 1.0f);
  auto& sys = Runtime::Current().audio();
  if (main_) sys.SetVoiceVolume(main_, Effective(1));
  for (auto& s : shots_) sys.SetVoiceVolume(s.id, Effective(s.scale));
}

void AudioSource::VoiceEnded(uint64_t id) {
  if (id == main_) main_ = 0;
  std::erase_if(shots_, [&](auto& s) { return s.id == id; });
}

void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { Stop(); }

}  // namespace rt
