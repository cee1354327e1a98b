/*
 * Lets a tap find an egg once. Start and the first Update hide eggs that are found or out of
 * season, OnMouseDown and OnMouseUp together recognise a tap, and EggClicked records the find
 * before it starts the shrinking and the reward. Whether an egg is found is asked of the storage
 * by EggId and not kept in the component.
 */
#include "progress/campaigns/easter_egg.h"

#include "audio/sound_manager.h"
#include "platform/runtime/input.h"
#include "platform/runtime/log.h"
#include "platform/runtime/physics2d.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/tween.h"
#include "progress/campaigns/easter_campaign.h"
#include "progress/progression_manager.h"

void EasterEgg::Start() {
  if (EggId.empty()) rt::LogWarningf("The Easter egg \"{}\" has no EggId", gameObject()->name());
  if (!EasterCampaign::IsEggAvailable(EggId)) gameObject()->SetActive(false);
}

void EasterEgg::Update() {
  if (!firstFrame) return;
  firstFrame = false;
  if (!EasterCampaign::IsRunning()) gameObject()->SetActive(false);
}

void EasterEgg::OnMouseDown() {
  rt::Input& input = rt::Runtime::Current().input();
  // A press that begins over UI is noted as no press, so its release is ignored.
  pressed_ = !input.IsPointerOverUI(input.pointer().position);
}

void EasterEgg::OnMouseUp() {
  if (!pressed_) return;
  pressed_ = false;
  if (rt::ReleasedAsTapOn(*gameObject())) EggClicked();
}

void EasterEgg::EggClicked() {
  // Already found (a second tap while it shrinks, or a stale binding): the points were given once.
  if (!EasterCampaign::IsEggAvailable(EggId)) return;
  EasterCampaign::MarkEggFounded(EggId);
  // The callback captures nothing, so the sound and the points do not depend on this component.
  rt::Tweens().Scale(gameObject(), 0.0f, kShrinkSeconds).SetEase(rt::Ease::OutCubic).OnComplete([] {
    if (SoundManager::instance) SoundManager::instance->PlayCorkPop();
    ProgressionManager::GameCompleted(nullptr, kPoints, 0);
  });
}
