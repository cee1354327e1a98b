/*
 * Forwards sound requests to the current SoundManager and loads clips and sprites through the
 * current runtime. The manager is looked up again on each call, so no pointer to it is kept
 * between calls.
 */
#include "progress/progress_services.h"

#include "audio/sound_manager.h"
#include "core/game_master.h"
#include "platform/runtime/log.h"
#include "platform/runtime/runtime.h"
#include "services/ads/ads_manager.h"

namespace progress_services {

SoundManager* Sound() { return SoundManager::instance.get(); }

void PlayTick() {
  if (auto* s = Sound()) s->PlayTick();
}
void PlaySingle(const std::shared_ptr<rt::AudioClip>& clip) {
  if (auto* s = Sound()) s->PlaySingle(clip);
}
void PlayYeah() {
  if (auto* s = Sound()) s->PlayYeah();
}
void PlayPop() {
  if (auto* s = Sound()) s->PlayPop();
}
void PlaySparkle() {
  if (auto* s = Sound()) s->PlaySparkle();
}
void StopAll() {
  if (auto* s = Sound()) s->StopAll();
}
void SetMenuMusicVolume(float volume) {
  if (auto* s = Sound()) s->SetMenuMusicVolume(volume);
}

std::shared_ptr<rt::AudioClip> LoadLocalizedClip(const std::string& path) {
  // The path is resolved for its resource kind before loading, so callers pass the plain,
  // language-neutral path; the kind given here has to match the loader that is called.
  return rt::Runtime::Current().resources().LoadClip(GameMaster::LocatedResourcePath(rt::ResourceKind::Clip, path));
}
std::shared_ptr<rt::SpriteAsset> LoadLocalizedSprite(const std::string& path) {
  return rt::Runtime::Current().resources().LoadSprite(
      GameMaster::LocatedResourcePath(rt::ResourceKind::Sprite, path));
}

void HideBanner() { AdsManager::HideBanner(); }

}  // namespace progress_services
