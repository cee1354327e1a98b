#pragma once
// The two dialogs of the drawing menu that advertise the maker's coloring apps: DrawingGameAppDialog
// ("prefab/DrawingGameAppDialog", a picture with a download button) and DrawingGameAppDialogLocalizable
// (the template path comes from the caller; the drawing menu uses "prefab/TumblewickModal"), a modal
// whose scene buttons stay off while it is up. The caller creates one and calls ShowDialog() at once.
//
// Their show animations carry the id "newAppDialog" and are linked to the dialog: closing a dialog stops
// its own animations only, never the curtain's, a palette's or another dialog's.
#include <string>

#include "core/ui/modal_dialog.h"
#include "platform/runtime/object.h"
#include "platform/runtime/ui.h"

namespace rt {
class ExitPermit;
}

namespace drawing_game_app_dialog {
inline constexpr const char* kTweenId = "newAppDialog";
inline constexpr float kGrowSeconds = 0.5f;
inline constexpr float kDownloadDelaySeconds = 0.15f;
}  // namespace drawing_game_app_dialog

class DrawingGameAppDialog : public rt::Component {
 public:
  static constexpr const char* kTemplate = "prefab/DrawingGameAppDialog";

  rt::Ref<rt::GameObject> Dialog;
  rt::Ref<rt::Button> DownloadButton;
  rt::Ref<rt::Canvas> TextCanvas;
  rt::Ref<rt::Button> ButtonClose;
  std::string url;

  void ShowDialog();
  void DismissDialog();
  void DownloadButton_Clicked();
  void ParentalControl();
  void DownloadApp(const rt::ExitPermit& permit);
  void ButtonClose_Clicked();

  void Awake() override;

  static void Reflect(auto& t) {
    t.Field("Dialog", &DrawingGameAppDialog::Dialog);
    t.Field("DownloadButton", &DrawingGameAppDialog::DownloadButton);
    t.Field("TextCanvas", &DrawingGameAppDialog::TextCanvas);
    t.Field("ButtonClose", &DrawingGameAppDialog::ButtonClose);
    t.Method("DownloadButton_Clicked", &DrawingGameAppDialog::DownloadButton_Clicked);
    t.Method("ButtonClose_Clicked", &DrawingGameAppDialog::ButtonClose_Clicked);
  }

 private:
  bool closed_ = false;
  bool gateOpen_ = false;
};

class DrawingGameAppDialogLocalizable : public rt::Component {
 public:
  static constexpr const char* kTumblewickTemplate = "prefab/TumblewickModal";

  rt::Ref<rt::Canvas> ModalCanvas;
  rt::Ref<rt::GameObject> ModalContainer;
  rt::Ref<rt::GameObject> Dialog;
  rt::Ref<rt::Button> ButtonClose;
  std::string url;

  // Picks the dialog's pictures; this dialog keeps those of its template.
  virtual void ConfigureImages() {}
  virtual void DismissDialog();

  void ShowDialog();
  void DownloadButton_Clicked();
  void ParentalControl();
  void DownloadApp(const rt::ExitPermit& permit);
  void ButtonClose_Clicked();

  void Awake() override;
  void OnDestroy() override;

  static void Reflect(auto& t) {
    t.Field("ModalCanvas", &DrawingGameAppDialogLocalizable::ModalCanvas);
    t.Field("ModalContainer", &DrawingGameAppDialogLocalizable::ModalContainer);
    t.Field("Dialog", &DrawingGameAppDialogLocalizable::Dialog);
    t.Field("ButtonClose", &DrawingGameAppDialogLocalizable::ButtonClose);
    t.Method("DownloadButton_Clicked", &DrawingGameAppDialogLocalizable::DownloadButton_Clicked);
    t.Method("ButtonClose_Clicked", &DrawingGameAppDialogLocalizable::ButtonClose_Clicked);
  }

 private:
  void Finish();

  ModalSession modal_;
  bool closed_ = false;
  bool gateOpen_ = false;
};
