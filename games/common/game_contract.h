#pragma once
// What every game scene does the same way, written once for all games:
// - its sounds go through the sound manager, and do nothing in a scene running without one;
// - it reports each new screen (scene start, next round, next category) for the screen pacing;
// - it shows or hides the landscape banner;
// - it ends a cycle of rounds through the progress screen and goes on when that screen calls back;
// - its back button leaves through the curtain, stops every sound and loads the scene it returns to.
// The curtain itself (opening, closing, going back to the main menu) is core's Courtain.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace rt {
class Component;
struct AudioClip;
}  // namespace rt
class Courtain;
class SoundManager;

class GameContract {
 public:
  GameContract() = delete;

  // ---- sounds ----
  static SoundManager* Sound();
  static void PlayTick();
  static void PlaySingle(const std::shared_ptr<rt::AudioClip>& clip);
  static void PlaySparkle();
  static void PlayYeah();
  static void PlayMotivationalSound();
  static void PlayMusic(const std::shared_ptr<rt::AudioClip>& clip, float volume);
  static void PlayMenuMusic();
  static void PauseMenuMusic();
  static void StopAll();
  // The current language's variant of a clip (the path with "_" and the language code), else the plain path.
  static std::shared_ptr<rt::AudioClip> LoadLocatedClip(const std::string& path);

  // ---- screens and banner ----
  static void ReportNewScreen(bool bannerEnabled = true, std::optional<int64_t> interstitialFrecuence = std::nullopt);
  // The landscape banner, unless ads are switched off remotely.
  static void ShowLandscapeBanner();
  static void HideBanner();

  // ---- the end of a cycle ----
  // Opens the progress screen with `points` at depth `zPosition`. `next` runs once, when the screen closes, and
  // only while `owner` still exists: a scene left in the meantime is never called back.
  static void CompleteCycle(rt::Component* owner, std::function<void()> next, int points, float zPosition = 0);

  // ---- leaving ----
  // A back button that returns to `scene`: tick, the button stops taking clicks, the curtain closes, then every
  // sound stops and `scene` loads. Without a curtain the scene loads at once.
  static void LeaveThroughCurtain(Courtain* courtain, rt::Component* backButton, const std::string& scene);
};
