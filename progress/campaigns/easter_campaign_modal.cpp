/*
 * Slides the dialog in and out and keeps its ModalSession in step with the movement. Start parks
 * the container out of view and calls Show; Show and Close_Clicked both move it through
 * MoveContainer and put the work that must wait for the slide into its callback. OnDestroy
 * abandons the session however the dialog came to its end.
 */
#include "progress/campaigns/easter_campaign_modal.h"

#include "audio/sound_manager.h"
#include "core/ui/ui_helper.h"
#include "platform/runtime/log.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/tween.h"

void EasterCampaignModal::Start() {
  if (rt::GameObject* container = ModalContainer.get()) {
    rt::Vec3 p = container->transform().localPosition();
    container->transform().SetLocalPosition({p.x, kHiddenY, p.z});
  } else {
    rt::LogWarning("The Easter dialog has no ModalContainer");
  }
  UIHelper::ConfigureCanvasForModal(ModalCanvas.get(), "modal1");
  Show();
}

void EasterCampaignModal::MoveContainer(float y, std::function<void()> done) {
  rt::GameObject* container = ModalContainer.get();
  // Without a container there is nothing to wait for, so the callback runs at once and the dialog
  // can still open and close.
  if (!container) {
    done();
    return;
  }
  rt::Tweens()
      .LocalMoveY(container, y, kSlideSeconds)
      .SetEase(rt::Ease::OutCubic)
      .SetUnscaled()
      .SetLink(this)
      .OnComplete(std::move(done));
}

void EasterCampaignModal::Show() {
  if (SoundManager::instance) SoundManager::instance->PlayArrastra();
  modal_.BeginOpening(gameObject());
  MoveContainer(0, [this] {
    if (SoundManager::instance) SoundManager::instance->PlaySparkle();
    modal_.Opened(ModalBackdrop::HideScene, gameObject());
  });
}

void EasterCampaignModal::Close_Clicked() {
  // The flag is never cleared, so a second click cannot start another slide or raise
  // OnDialogClosed twice.
  if (closing_) return;
  closing_ = true;
  if (SoundManager::instance) {
    SoundManager::instance->PlayTick();
    SoundManager::instance->PlayArrastra();
  }
  UIHelper::DisableButtonsInComponent(gameObject());
  // Closing can begin during the slide up; two tweens must not move the same container.
  rt::Tweens().KillTarget(ModalContainer.get());
  modal_.Close();
  MoveContainer(kHiddenY, [this] {
    // Raised before the destruction, so listeners receive a dialog that still exists.
    OnDialogClosed.Raise(this);
    rt::Destroy(gameObject());
    rt::Runtime::Current().resources().ReleaseUnused();
  });
}

void EasterCampaignModal::OnDestroy() { modal_.Abandon(); }
