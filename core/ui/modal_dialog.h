#pragma once
// The modal protocol every dialog follows, written once.
//
//   class SettingsController : public rt::Component {
//     ModalSession modal;
//     void Start() override {
//       modal.BeginOpening(gameObject());          // its own buttons stop while it slides in
//       ... slide in, then: modal.Opened(ModalBackdrop::HideScene);
//     }
//     void Close_Clicked() { modal.CloseAndDestroy(); }
//     void OnDestroy() override { modal.Abandon(); }
//   };
//
// 1. BeginOpening: the dialog's own buttons are disabled while it comes in.
// 2. Opened: the scene's UI roots (UIHelper::CreateCanvasList) are hidden, or with DisableSceneButtons only
//    their buttons are disabled while the scene stays visible; then the dialog's buttons are enabled.
// 3. Close: the dialog's buttons are disabled, the scene is given back, and (CloseAndDestroy) the dialog goes.
//
// Each session gives back exactly what it took: the roots it hid itself and the buttons it turned off itself.
// So dialogs can stack (a dialog opened from a dialog finds the scene already hidden and leaves it to the
// first), and a scene button that was already off before the dialog (the one that opened it, say) stays off
// until its own owner turns it on again. A root that holds the dialog is never hidden. A dialog destroyed
// without Close (Abandon from OnDestroy) gives the scene back at the start of the next frame, unless the scene
// went with it.
#include <vector>

#include "platform/runtime/object.h"
#include "platform/runtime/ui.h"

enum class ModalBackdrop {
  HideScene,            // the scene's UI roots are hidden while the dialog is up
  DisableSceneButtons,  // the scene stays visible behind the dialog, but none of its buttons answer
};

class ModalSession {
 public:
  enum class State { Idle, Opening, Open, Closed };

  ModalSession() = default;
  ModalSession(const ModalSession&) = delete;
  ModalSession& operator=(const ModalSession&) = delete;

  void BeginOpening(rt::GameObject* dialog);
  // Also valid without BeginOpening (a dialog that appears at once).
  void Opened(ModalBackdrop backdrop = ModalBackdrop::HideScene, rt::GameObject* dialog = nullptr);
  // Safe to call more than once; only the first call gives the scene back.
  void Close();
  void CloseAndDestroy();
  // For the dialog's OnDestroy: when it dies still open, the scene is given back next frame.
  void Abandon();

  State state() const { return state_; }
  bool isOpen() const { return state_ == State::Opening || state_ == State::Open; }

 private:
  void Restore();
  rt::Ref<rt::GameObject> dialog_;
  std::vector<rt::Ref<rt::GameObject>> hidden_;
  std::vector<rt::Ref<rt::Selectable>> disabled_;
  State state_ = State::Idle;
};
