#pragma once
// The app's own full-screen notice that takes the place of an interstitial when the device is offline: it
// stops the game (time scale 0) and the effects, and can only be closed after a countdown, which runs on real
// time. Closing gives everything back: the scene's UI, time scale 1 and the effects source.
//
// Created from "prefab/NoInternetAd" at the origin; ShowDialog() is called right after.
#include "core/ui/modal_dialog.h"
#include "platform/runtime/object.h"
#include "platform/runtime/ref.h"
#include "platform/runtime/render.h"
#include "platform/runtime/ui.h"

class NoInternetAdDialog : public rt::Component {
 public:
  // The dialog on screen, if any.
  static inline rt::Ref<NoInternetAdDialog> instance;

  rt::Ref<rt::Canvas> ModalCanvas;
  rt::Ref<rt::Button> CloseButton;
  rt::Ref<rt::Text> CloseText;          // the countdown on the close button (found again in its children)
  rt::Ref<rt::GameObject> CloseImage;   // the cross shown once closing is allowed
  rt::Ref<rt::Image> Text1, Text2, Text3;

  bool closeEnabled = false;
  float timeLeft = 0;

  void ShowDialog();
  void Close_Clicked();

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  static void Reflect(auto& t) {
    t.Field("ModalCanvas", &NoInternetAdDialog::ModalCanvas);
    t.Field("CloseButton", &NoInternetAdDialog::CloseButton);
    t.Field("CloseText", &NoInternetAdDialog::CloseText);
    t.Field("CloseImage", &NoInternetAdDialog::CloseImage);
    t.Field("Text1", &NoInternetAdDialog::Text1);
    t.Field("Text2", &NoInternetAdDialog::Text2);
    t.Field("Text3", &NoInternetAdDialog::Text3);
    t.Method("Close_Clicked", &NoInternetAdDialog::Close_Clicked);
  }

 private:
  void Release();  // time scale, effects source and the scene's UI back, once
  ModalSession modal_;
  bool shown_ = false;
  bool released_ = false;
  bool pausedEffects_ = false;
};
