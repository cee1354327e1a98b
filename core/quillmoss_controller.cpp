/*
 * Plays the splash as one coroutine: scale the logo, pause, play the jingle, then load the scene
 * NextSceneName picks. Start launches it and then calls the campaign hook, whose result the
 * sequence does not wait for.
 */
#include "core/quillmoss_controller.h"

#include "core/game_master.h"
#include "core/scene_flow.h"
#include "core/scene_names.h"
#include "platform/runtime/device.h"
#include "platform/runtime/log.h"
#include "platform/runtime/tween.h"
#include "services/remote/remote_services_manager.h"

void QuillmossController::Start() {
  if (setLandscape) setLandscape();
  else rt::Device::Instance().RequestOrientation(rt::ScreenOrientation::Landscape);
  StartSequence(SplashSequence());
  if (loadCampaigns) loadCampaigns();
}

std::string QuillmossController::NextSceneName() {
  IRemoteServicesWrapper* remote = RemoteServicesManager::Instance();
  // No remote wrapper counts as onboarding switched off, which leads to the main menu.
  bool useOnboarding = remote && remote->UseOnboarding();
  if (GameMaster::OnboardingAvailable() && useOnboarding) return SceneNames::Onboarding;
  return SceneFlow::MainMenuSceneName();
}

rt::Seq QuillmossController::SplashSequence() {
  if (rt::GameObject* bean = Bean.get())
    rt::Tweens().Scale(bean, 1.0f, MusicDelay).SetEase(rt::Ease::OutBounce);
  co_await rt::Wait(MusicDelay);

  // Stays 0 without a source or clip, so the splash moves on without waiting for a jingle.
  double length = 0;
  if (rt::AudioSource* source = Source.get(); source && IntroMusic) {
    source->loop = false;
    source->SetClip(IntroMusic);
    source->Play();
    length = IntroMusic->lengthSeconds;
  }
  co_await rt::Wait(static_cast<float>(length));

  // Whatever the remote configuration holds now decides; nothing waits for the fetch.
  SceneFlow::LoadScene(NextSceneName());
}
