/*
 * Tracks one dialog from opening to closing and records what it took from the scene. Opened fills
 * one of two lists, depending on the backdrop, from the shared canvas list it has just rebuilt.
 * Close gives the entries back at once, while Abandon hands them to a task posted to the runtime.
 */
#include "core/ui/modal_dialog.h"

#include "core/ui/ui_helper.h"
#include "platform/runtime/runtime.h"

namespace modal_dialog {

bool Holds(rt::GameObject* root, rt::GameObject* dialog) {
  return root && dialog && dialog->transform().IsChildOf(&root->transform());
}

void Show(const std::vector<rt::Ref<rt::GameObject>>& hidden, const std::vector<rt::Ref<rt::Selectable>>& disabled) {
  // Entries are references tested one by one, since a root or button may have been destroyed while
  // the dialog was up.
  for (auto& o : hidden)
    if (o) o->SetActive(true);
  for (auto& s : disabled)
    if (s) s->SetInteractable(true);
}

}  // namespace modal_dialog

void ModalSession::BeginOpening(rt::GameObject* dialog) {
  if (dialog) dialog_ = dialog;
  if (state_ == State::Idle || state_ == State::Closed) state_ = State::Opening;
  UIHelper::DisableButtonsInComponent(dialog_.get());
}

void ModalSession::Opened(ModalBackdrop backdrop, rt::GameObject* dialog) {
  if (dialog) dialog_ = dialog;
  if (state_ == State::Open) return;
  state_ = State::Open;
  rt::GameObject* self = dialog_.get();
  UIHelper::CreateCanvasList();
  for (auto& root : UIHelper::canvasList) {
    rt::GameObject* r = root.get();
    if (!r) continue;
    if (backdrop == ModalBackdrop::HideScene) {
      // Only roots this session really hides are recorded, so a root hidden by an earlier dialog
      // is not shown too soon.
      if (!r->activeSelf() || modal_dialog::Holds(r, self)) continue;
      r->SetActive(false);
      hidden_.emplace_back(r);
    } else {
      for (auto* s : r->GetComponentsInChildren<rt::Selectable>(true)) {
        if (!s->interactable || (self && s->gameObject()->transform().IsChildOf(&self->transform()))) continue;
        s->SetInteractable(false);
        disabled_.emplace_back(s);
      }
    }
  }
  // Comes after the loop, which skips the dialog's own buttons.
  UIHelper::EnableButtonsInComponent(self);
}

void ModalSession::Close() {
  if (!isOpen()) return;
  state_ = State::Closed;
  UIHelper::DisableButtonsInComponent(dialog_.get());
  Restore();
}

void ModalSession::CloseAndDestroy() {
  Close();
  if (auto* d = dialog_.get()) rt::Destroy(d);
}

void ModalSession::Abandon() {
  if (!isOpen()) return;
  // Leaving the open state first makes a later Close do nothing.
  state_ = State::Closed;
  auto* runtime = rt::Runtime::CurrentOrNull();
  if (!runtime) return;
  // Next frame: by then a scene that is being unloaded with the dialog is gone and nothing of it comes back.
  runtime->Post([hidden = std::move(hidden_), disabled = std::move(disabled_)] { modal_dialog::Show(hidden, disabled); });
  hidden_.clear();
  disabled_.clear();
}

void ModalSession::Restore() {
  modal_dialog::Show(hidden_, disabled_);
  hidden_.clear();
  disabled_.clear();
}
