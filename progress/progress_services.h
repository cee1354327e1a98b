#pragma once
// What the progress screens ask of the rest of the app, in one place: sounds through the sound manager,
// localized pictures and clips, and the ads facade. Every call is safe while the service behind
// it is absent (no sound manager in a bare scene, for example): it then does nothing.
#include <memory>
#include <string>

namespace rt {
struct AudioClip;
struct SpriteAsset;
}  // namespace rt

namespace progress_services {

// ---- sounds (one-shots on the sound manager's effects source) ----
void PlayTick();
void PlaySingle(const std::shared_ptr<rt::AudioClip>& clip);
void PlayYeah();
void PlayPop();
void PlaySparkle();
void StopAll();
void SetMenuMusicVolume(float volume);

// ---- localized resources: the current language's variant first, the plain path otherwise ----
std::shared_ptr<rt::AudioClip> LoadLocalizedClip(const std::string& path);
std::shared_ptr<rt::SpriteAsset> LoadLocalizedSprite(const std::string& path);

// ---- ads ----
void HideBanner();

}  // namespace progress_services
