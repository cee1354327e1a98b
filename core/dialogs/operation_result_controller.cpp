/*
 * Creates a result dialog from a template, shows its picture and title, and reports the accept tap
 * through an event. The outcome is stored first and drawn by Refresh, which runs from Start or
 * from SetOperationResult. A dialog with a ModalCanvas accepts once and destroys itself; one
 * without it stays and raises the event on each tap.
 */
#include "core/dialogs/operation_result_controller.h"

#include "audio/sound_manager.h"
#include "core/ui/ui_helper.h"
#include "localization/localization_manager.h"
#include "platform/runtime/log.h"
#include "platform/runtime/runtime.h"

OperationResultController* OperationResultController::LoadComponent() {
  const char* path = UIHelper::IsScreenPortrait() ? kTemplatePortrait : kTemplate;
  rt::GameObject* dialog = rt::Runtime::Current().InstantiateTemplate(path, {0, 0, 0});
  if (!dialog) {
    rt::LogErrorf("Result dialog: the template \"{}\" could not be made", path);
    return nullptr;
  }
  auto* controller = dialog->GetComponent<OperationResultController>();
  if (!controller) {
    rt::LogErrorf("Result dialog: the template \"{}\" has no OperationResultController", path);
    // The controller is null here, so callers get null for this failure as well and need only one
    // check.
    rt::Destroy(dialog);
  }
  return controller;
}

// Without an owner the subscription lasts until the dialog clears its event.
OperationResultController* OperationResultController::ShowError(const std::string& message, AcceptHandler handler,
                                                               rt::Component* owner) {
  OperationResultController* dialog = LoadComponent();
  if (!dialog) return nullptr;
  dialog->SetResult(false, message);
  if (handler) {
    if (owner)
      dialog->OnAcceptClicked.Subscribe(owner, std::move(handler));
    else
      dialog->OnAcceptClicked.Subscribe(std::move(handler));
  }
  return dialog;
}

void OperationResultController::SetResult(bool success, std::string message) {
  success_ = success;
  text = std::move(message);
}

void OperationResultController::SetOperationResult(bool succeed, std::string message) {
  SetResult(succeed, std::move(message));
  Refresh();
}

void OperationResultController::Start() {
  if (auto* canvas = ModalCanvas.get()) {
    UIHelper::ConfigureCanvasForModal(canvas, "modal1");
    UIHelper::EnableButtonsInComponent(gameObject());
  }
  Refresh();
}

void OperationResultController::OnDestroy() { OnAcceptClicked.Clear(); }

void OperationResultController::Refresh() {
  if (auto* ok = OKImage.get()) ok->SetActive(success_);
  if (auto* error = ErrorImage.get()) error->SetActive(!success_);
  if (auto* title = Title.get())
    title->SetText(!text.empty() ? text : LocalizationManager::instance().TranslateText(success_ ? kSucceedKey : kErrorKey));
}

void OperationResultController::AcceptClicked() {
  if (accepted_) return;  // closed already: its canvas may be gone, so ask the flag, not the canvas
  // Read once before the handlers run, so the steps before and after the event agree even if a
  // handler removes the canvas.
  const bool modal = static_cast<bool>(ModalCanvas);
  if (auto* sounds = SoundManager::instance.get()) sounds->PlayTick();
  if (modal) {
    // Closing: a second tap before the dialog is gone must not report a second accept.
    accepted_ = true;
    UIHelper::DisableButtonsInComponent(gameObject());
  }
  // A handler that calls AcceptClicked again on a modal dialog returns at the flag, because it is
  // already set.
  OnAcceptClicked.Raise(this);
  if (modal) {
    OnAcceptClicked.Clear();
    rt::Destroy(gameObject());
  }
}
