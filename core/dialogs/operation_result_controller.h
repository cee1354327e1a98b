#pragma once
// The result dialog: a success or error picture, a message and one accept button.
//
//   OperationResultController::ShowError(message, [this](OperationResultController*, const rt::EventArgs&) {
//     EnableElements();
//   }, this);
//
// Without a message the title is the translation of "OperationResult_succeed" or "OperationResult_error".
// Created from a template it lies on the sorting layer "modal1" and destroys itself when accepted; without a
// ModalCanvas (a dialog laid out inside another screen) it only raises OnAcceptClicked.
#include <functional>
#include <string>

#include "platform/runtime/event.h"
#include "platform/runtime/object.h"
#include "platform/runtime/render.h"
#include "platform/runtime/ui.h"

class OperationResultController : public rt::Component {
 public:
  static constexpr const char* kTemplate = "prefab/OperationResult";
  static constexpr const char* kTemplatePortrait = "prefab/OperationResultPortrait";
  static constexpr const char* kSucceedKey = "OperationResult_succeed";
  static constexpr const char* kErrorKey = "OperationResult_error";

  using AcceptHandler = rt::Event<OperationResultController*>::Handler;

  rt::Ref<rt::GameObject> OKImage;     // shown on success
  rt::Ref<rt::GameObject> ErrorImage;  // shown on failure
  rt::Ref<rt::Text> Title;
  rt::Ref<rt::Canvas> ModalCanvas;
  std::string text;  // the message; empty: the standard title
  rt::Event<OperationResultController*> OnAcceptClicked;

  bool Success() const { return success_; }
  void SetSuccess(bool success) { success_ = success; }

  // Creates the dialog at the origin ("prefab/OperationResultPortrait" on a portrait screen). Null, with a log
  // line, when the template cannot be made.
  static OperationResultController* LoadComponent();
  // Opens the dialog with a failure and `message`; `handler` (if given) is subscribed to OnAcceptClicked and
  // dropped when `owner` (may be null) is destroyed first.
  static OperationResultController* ShowError(const std::string& message, AcceptHandler handler = {},
                                              rt::Component* owner = nullptr);

  // Before the dialog starts: what it will show.
  void SetResult(bool success, std::string message);
  // At any time: sets both and shows them at once.
  void SetOperationResult(bool succeed, std::string message);
  void AcceptClicked();

  void Start() override;
  void OnDestroy() override;

  static void Reflect(auto& t) {
    t.Field("OKImage", &OperationResultController::OKImage);
    t.Field("ErrorImage", &OperationResultController::ErrorImage);
    t.Field("Title", &OperationResultController::Title);
    t.Field("ModalCanvas", &OperationResultController::ModalCanvas);
    t.Field("text", &OperationResultController::text);
    t.Field("Success", &OperationResultController::success_);
    t.Method("AcceptClicked", &OperationResultController::AcceptClicked);
  }

 private:
  void Refresh();
  bool success_ = false;
  bool accepted_ = false;
};
