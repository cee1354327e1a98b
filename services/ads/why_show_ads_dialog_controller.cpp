/*
 * Opens a one-button dialog and records that it need not appear again. Open creates the object and
 * calls ShowDialog, which hides the scene behind it; the button's click saves the setting and
 * closes the dialog.
 */
#include "services/ads/why_show_ads_dialog_controller.h"

#include "audio/sound_manager.h"
#include "core/game_master.h"
#include "core/ui/ui_helper.h"
#include "platform/runtime/log.h"
#include "platform/runtime/prefs.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/tween.h"

WhyShowAdsDialogController* WhyShowAdsDialogController::Open() {
  rt::Runtime& runtime = rt::Runtime::Current();
  std::string path = "prefab/WhyShowAds";
  // Without a portrait template, a portrait screen gets the plain one.
  if (UIHelper::IsScreenPortrait() && runtime.resources().Exists<std::string>(path + "Portrait")) path += "Portrait";
  rt::GameObject* dialog = runtime.InstantiateTemplate(path, {0, 0, 0});
  auto* controller = dialog ? dialog->GetComponent<WhyShowAdsDialogController>() : nullptr;
  if (!controller) {
    rt::LogWarning(path + " has no WhyShowAdsDialogController");
    return nullptr;
  }
  controller->ShowDialog();
  return controller;
}

void WhyShowAdsDialogController::ShowDialog() {
  modal_.Opened(ModalBackdrop::HideScene, gameObject());
  if (auto* button = ContinueButton.get()) {
    button->transform().SetLocalScale(0.0f);
    // Linked to the dialog, so that closing it stops only its own animations.
    rt::Tweens().Scale(button->gameObject(), 1.0f, 0.35f).SetEase(rt::Ease::OutBounce).SetLink(this);
  }
}

void WhyShowAdsDialogController::Start() { UIHelper::ConfigureCanvasForModal(ModalCanvas.get(), "modal1"); }

void WhyShowAdsDialogController::ContinueButton_Clicked() {
  // A second click would save and close again.
  if (closing_) return;
  closing_ = true;
  UIHelper::DisableButtonsInComponent(gameObject());
  if (SoundManager::instance) SoundManager::instance->PlayTick();
  if (GameMaster::instance) {
    GameMaster::instance->WhyShowAdsEnabled = false;
    GameMaster::instance->SaveSettings();
  } else {
    // With no GameMaster to save it, the setting goes straight to the stored preferences as text.
    rt::Runtime::Current().prefs().SetString("WhyShowAdsEnabled", "False");
  }
  // The button's bounce is linked to this dialog, so it is stopped before the object goes.
  rt::Tweens().KillTarget(this);
  modal_.CloseAndDestroy();
  rt::Runtime::Current().resources().ReleaseUnused();
}

// Also covers a dialog that is destroyed without a click.
void WhyShowAdsDialogController::OnDestroy() { modal_.Abandon(); }
