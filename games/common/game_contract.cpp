/*
 * Gives games one route to sound, screen pacing, banners, progress and scene changes, keeping no
 * state of its own. Sound calls fetch the current manager each time and return silently when there
 * is none. Ending a cycle and leaving through the curtain finish later, so both pack what they
 * need into a callback.
 */
#include "games/common/game_contract.h"

#include "audio/sound_manager.h"
#include "core/courtain.h"
#include "core/game_master.h"
#include "core/scene_flow.h"
#include "core/ui/ui_helper.h"
#include "platform/runtime/ref.h"
#include "platform/runtime/runtime.h"
#include "progress/progression_manager.h"
#include "services/ads/ads_manager.h"
#include "services/ads/screens_manager.h"
#include "services/remote/remote_services_manager.h"

SoundManager* GameContract::Sound() { return SoundManager::instance.get(); }

void GameContract::PlayTick() {
  if (auto* s = Sound()) s->PlayTick();
}
void GameContract::PlaySingle(const std::shared_ptr<rt::AudioClip>& clip) {
  if (auto* s = Sound()) s->PlaySingle(clip);
}
void GameContract::PlaySparkle() {
  if (auto* s = Sound()) s->PlaySparkle();
}
void GameContract::PlayYeah() {
  if (auto* s = Sound()) s->PlayYeah();
}
void GameContract::PlayMotivationalSound() {
  if (auto* s = Sound()) s->PlayMotivationalSound();
}
void GameContract::PlayMusic(const std::shared_ptr<rt::AudioClip>& clip, float volume) {
  if (auto* s = Sound()) s->PlayMusic(clip, volume);
}
void GameContract::PlayMenuMusic() {
  if (auto* s = Sound()) s->PlayMenuMusic();
}
void GameContract::PauseMenuMusic() {
  if (auto* s = Sound()) s->PauseMenuMusic();
}
void GameContract::StopAll() {
  if (auto* s = Sound()) s->StopAll();
}

std::shared_ptr<rt::AudioClip> GameContract::LoadLocatedClip(const std::string& path) {
  // Without a game master the path is still resolved for the language by a static helper, so a
  // scene running alone can load clips too.
  if (GameMaster* gm = GameMaster::instance.get()) return gm->GetLocatedResource<rt::AudioClip>(path);
  return rt::Runtime::Current().resources().LoadClip(GameMaster::LocatedResourcePath(rt::ResourceKind::Clip, path));
}

void GameContract::ReportNewScreen(bool bannerEnabled, std::optional<int64_t> interstitialFrecuence) {
  ScreensManager::NewScreenDisplayed(bannerEnabled, interstitialFrecuence);
}

void GameContract::ShowLandscapeBanner() {
  if (!RemoteServicesManager::AdsDisabled()) AdsManager::ShowBanner(false);
}

void GameContract::HideBanner() { AdsManager::HideBanner(); }

void GameContract::CompleteCycle(rt::Component* owner, std::function<void()> next, int points, float zPosition) {
  // Held by shared pointer so that copies of the callback see one flag; a plain captured bool
  // would be separate in each copy.
  auto called = std::make_shared<bool>(false);
  rt::Ref<rt::Component> alive(owner);
  ProgressionManager::GameCompleted(
      [alive, called, next = std::move(next)] {
        // The flag is set before `next` runs, so a second call made from inside `next` is refused
        // too.
        if (*called || !alive) return;
        *called = true;
        if (next) next();
      },
      points, zPosition);
}

void GameContract::LeaveThroughCurtain(Courtain* courtain, rt::Component* backButton, const std::string& scene) {
  PlayTick();
  // Disabled before the curtain moves, so further taps cannot start a second exit.
  UIHelper::DisableButton(backButton);
  auto leave = [scene] {
    StopAll();
    SceneFlow::LoadScene(scene);
  };
  if (courtain) courtain->Close(leave);
  else leave();
}
