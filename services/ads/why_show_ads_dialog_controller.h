#pragma once
// The dialog that tells parents why the app shows ads. The menus open it when they start while
// GameMaster.WhyShowAdsEnabled is true; Continue turns that setting off for good.
//
// Created from "prefab/WhyShowAds" ("prefab/WhyShowAdsPortrait" on a portrait screen); Open() does both steps.
#include "core/ui/modal_dialog.h"
#include "platform/runtime/object.h"
#include "platform/runtime/ref.h"
#include "platform/runtime/ui.h"

class WhyShowAdsDialogController : public rt::Component {
 public:
  rt::Ref<rt::Canvas> ModalCanvas;
  rt::Ref<rt::GameObject> Background;
  rt::Ref<rt::Button> ContinueButton;

  // Creates the dialog at the origin and shows it; null when the template is missing.
  static WhyShowAdsDialogController* Open();

  void ShowDialog();
  void ContinueButton_Clicked();

  void Start() override;
  void OnDestroy() override;

  static void Reflect(auto& t) {
    t.Field("ModalCanvas", &WhyShowAdsDialogController::ModalCanvas);
    t.Field("Background", &WhyShowAdsDialogController::Background);
    t.Field("ContinueButton", &WhyShowAdsDialogController::ContinueButton);
    t.Method("ContinueButton_Clicked", &WhyShowAdsDialogController::ContinueButton_Clicked);
  }

 private:
  ModalSession modal_;
  bool closing_ = false;
};
