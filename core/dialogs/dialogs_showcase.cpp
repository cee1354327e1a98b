/*
 * Drives a demo screen whose buttons open the parental gate and the result dialogs over it.
 * Opening a dialog disables the screen's buttons, and the dialog's callbacks enable them again.
 */
#include "core/dialogs/dialogs_showcase.h"

#include <cmath>

#include "audio/sound_manager.h"
#include "core/dialogs/operation_result_controller.h"
#include "core/dialogs/parental_control_controller.h"
#include "core/ui/ui_helper.h"
#include "platform/runtime/log.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/url_opener.h"

namespace dialogs_showcase {

void Tick() {
  if (auto* s = SoundManager::instance.get()) s->PlayTick();
}

}  // namespace dialogs_showcase

void DialogsShowcase::Awake() {
  if (Portrait)
    UIHelper::ScreenOrientationPortrait();
  else
    UIHelper::ScreenOrientationLanscape();
}

void DialogsShowcase::Update() {
  // The indicator goes round every four seconds.
  loadingTime_ += rt::GetTime().deltaTime;
  // The remainder stays below 101, so the truncated value covers 0 to 100 and then wraps: 2 s
  // gives 50, 4 s gives 100.
  if (auto* l = Loading.get()) l->SetProgress(static_cast<int>(std::fmod(loadingTime_ * 25.0f, 101.0f)));
}

// Request also runs the closed callback when the gate can't be created, so the buttons come back
// on that path too. The store link opens only with the permit that a validated gate hands over.
void DialogsShowcase::Gate_Clicked() {
  dialogs_showcase::Tick();
  UIHelper::DisableButtonsInComponent(Buttons.get());
  ParentalControlController::Request(
      this,
      [this](const rt::ExitPermit& permit) {
        UIHelper::EnableButtonsInComponent(Buttons.get());
        rt::UrlOpener::Open(permit, StoreUrl);
      },
      [this] { UIHelper::EnableButtonsInComponent(Buttons.get()); });
}

void DialogsShowcase::Success_Clicked() {
  dialogs_showcase::Tick();
  ShowResult(true);
}

void DialogsShowcase::Error_Clicked() {
  dialogs_showcase::Tick();
  ShowResult(false);
}

void DialogsShowcase::ShowResult(bool success) {
  UIHelper::DisableButtonsInComponent(Buttons.get());
  OperationResultController* dialog = OperationResultController::LoadComponent();
  if (!dialog) {
    UIHelper::EnableButtonsInComponent(Buttons.get());
    return;
  }
  // Only stores the outcome; the dialog draws it in its own Start. The empty message selects the
  // translated standard title.
  dialog->SetResult(success, "");
  dialog->OnAcceptClicked.Subscribe(
      this, [this](OperationResultController*, const rt::EventArgs&) { UIHelper::EnableButtonsInComponent(Buttons.get()); });
}
