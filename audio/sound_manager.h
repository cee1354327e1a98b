#pragma once
// The app's shared audio: the menu music, the current game's music and short effects, at the user's music
// and effects volumes (GameMaster.MusicVolume, GameMaster.FXVolume), plus the fixed rotations of praise and
// miss clips. One instance lives on the splash scene and survives every scene change.
//
// Fades run as sequences on whichever component starts them. A source has at most one fade: a new fade on
// it takes over the running one's start volume, so the volume that comes back after the fade is always the
// one from before the first fade. Starting the menu or game music again cancels a fade still running on
// that source (its volume comes back at once), so a late fade cannot pause or stop music just started.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/audio.h"
#include "platform/runtime/object.h"
#include "platform/runtime/ref.h"
#include "platform/runtime/resources.h"
#include "platform/runtime/sequence.h"

using AudioClipPtr = std::shared_ptr<rt::AudioClip>;

class SoundManager : public rt::Component {
 public:
  static inline rt::Ref<SoundManager> instance;
  // The menu music of the seasonal campaign running today ("" when none runs or it names none); the
  // campaigns plug in here.
  static inline std::function<std::string()> runningCampaignMenuMusic;

  rt::Ref<rt::AudioSource> FXSource;
  rt::Ref<rt::AudioSource> MusicSource;
  rt::Ref<rt::AudioSource> MenuMusicSource;
  AudioClipPtr sparkleClip, PopSparkleClip, tickClip, yeahClip, tocaClip, popClip, corkPopClip, arrastraClip;
  AudioClipPtr MenuMusicClip;
  AudioClipPtr SuccessClip, PlopClip, WaterDrip, HeadShake, TicTacClip, WhistleClip;
  std::vector<AudioClipPtr> MotivationalClips;
  std::array<std::string, 4> MotivationalClipPaths{"sounds/motivation/excellent", "sounds/motivation/goodjob",
                                                   "sounds/motivation/nice", "sounds/motivation/wow"};
  std::vector<AudioClipPtr> MissClips;
  std::array<std::string, 3> MissClipPaths{"sounds/toing", "sounds/slip", "sounds/rubberduck"};

  // ---- set-up and loading ----
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void InitializeSounds();
  void LoadMenuMusic();
  void LoadMotivationalSounds();
  void LoadMissSounds();
  void ReloadLocatedSounds();

  // ---- music ----
  void PlayMenuMusic();
  void PauseMenuMusic();
  void SetMenuMusicVolume(float volume);
  void PlayMusic(AudioClipPtr clip, float volume);
  void StopMusic();
  void StopAll();
  // The user's music volume on both music sources, and the effects volume on the effects source
  // (GameMaster.SetMusicVolume and SetFXVolume). A source in the middle of a fade gets it when the fade ends.
  void ApplyMusicVolume(float volume);
  void ApplyFXVolume(float volume);

  // ---- effects, one-shots on FXSource ----
  void PlaySingle(const AudioClipPtr& clip);
  void PlaySingle(const AudioClipPtr& clip, float volume);
  void PlayTick() { PlaySingle(tickClip); }
  void PlaySparkle() { PlaySingle(sparkleClip); }
  void PlayYeah() { PlaySingle(yeahClip); }
  void PlayToca() { PlaySingle(tocaClip); }
  void PlayPop() { PlaySingle(popClip); }
  void PlayCorkPop() { PlaySingle(corkPopClip); }
  void PlayArrastra() { PlaySingle(arrastraClip); }
  void PlaySucess() { PlaySingle(SuccessClip); }
  void PlayPlop() { PlaySingle(PlopClip); }
  void PlayWaterDrip() { PlaySingle(WaterDrip); }
  void PlayHeadShake() { PlaySingle(HeadShake); }
  void PlayTicTac() { PlaySingle(TicTacClip); }
  void PlayWhistle() { PlaySingle(WhistleClip); }
  void PlayPopSparkle(float volume) { PlaySingle(PopSparkleClip, volume); }
  void StopSoundEffects();
  void PlayMotivationalSound();
  void PlayMissSound();

  // ---- fades, to be run with StartSequence on any component ----
  // Lowers the volume to 0 over FadeTime seconds, then restores it and pauses (pause) or stops the source.
  static rt::Seq FadeOut(rt::Ref<rt::AudioSource> audioSource, float FadeTime, bool pause);
  // Starts the source at volume 0 and raises it to 1 over FadeTime seconds.
  static rt::Seq FadeIn(rt::Ref<rt::AudioSource> audioSource, float FadeTime);
  // Whether a fade is running on the source.
  static bool IsFading(const rt::AudioSource* audioSource);
  // Ends a fade running on the source; with restore, its volume from before the fade comes back.
  static void CancelFade(rt::AudioSource* audioSource, bool restore);

  static void Reflect(auto& t) {
    t.Field("FXSource", &SoundManager::FXSource);
    t.Field("MusicSource", &SoundManager::MusicSource);
    t.Field("MenuMusicSource", &SoundManager::MenuMusicSource);
    t.Field("sparkleClip", &SoundManager::sparkleClip);
    t.Field("PopSparkleClip", &SoundManager::PopSparkleClip);
    t.Field("tickClip", &SoundManager::tickClip);
    t.Field("yeahClip", &SoundManager::yeahClip);
    t.Field("tocaClip", &SoundManager::tocaClip);
    t.Field("popClip", &SoundManager::popClip);
    t.Field("corkPopClip", &SoundManager::corkPopClip);
    t.Field("arrastraClip", &SoundManager::arrastraClip);
    t.Field("SuccessClip", &SoundManager::SuccessClip);
    t.Field("PlopClip", &SoundManager::PlopClip);
    t.Field("WaterDrip", &SoundManager::WaterDrip);
    t.Field("HeadShake", &SoundManager::HeadShake);
    t.Field("TicTacClip", &SoundManager::TicTacClip);
    t.Field("WhistleClip", &SoundManager::WhistleClip);
    t.Method("PlayTick", &SoundManager::PlayTick);
    t.Method("PlayYeah", &SoundManager::PlayYeah);
    t.Method("PlayMotivationalSound", &SoundManager::PlayMotivationalSound);
    t.Method("PlayMissSound", &SoundManager::PlayMissSound);
    t.Method("PlayMenuMusic", &SoundManager::PlayMenuMusic);
    t.Method("PauseMenuMusic", &SoundManager::PauseMenuMusic);
    t.Method("StopAll", &SoundManager::StopAll);
  }

 private:
  static float MusicVolume();
  static float FXVolume();
  static void SetSourceVolume(rt::AudioSource* source, float volume);

  int motivationalSoundIndex = 0;
  int missSoundIndex = 0;
};
