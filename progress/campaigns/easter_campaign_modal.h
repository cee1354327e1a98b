#pragma once
// The Easter greeting ("prefab/EasterCampaignModal"): a panel with the rabbit and an egg, the text
// "EasterCampaign_Text" and a close button. It slides up from below the screen and slides back down when closed,
// on real time (it moves even while the game's time is stopped).
//
// Start: the container goes to y = -3000, the canvas to the modal layer "modal1", then Show. Show: the drag
// sound, the dialog's buttons off, the slide up (0.8 s, out-cubic); then the sparkle, the scene's canvases hidden
// and the dialog's buttons on. Close_Clicked: the tick and the drag sound, the buttons off, the scene's canvases
// back, the slide down; then OnDialogClosed, the dialog destroyed and unused resources freed.
#include <functional>

#include "core/ui/modal_dialog.h"
#include "platform/runtime/event.h"
#include "platform/runtime/object.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/ui.h"

class EasterCampaignModal : public rt::Component {
 public:
  static constexpr float kHiddenY = -3000;
  static constexpr float kSlideSeconds = 0.8f;

  rt::Ref<rt::Canvas> ModalCanvas;
  rt::Ref<rt::GameObject> ModalContainer;
  rt::Event<EasterCampaignModal*> OnDialogClosed;

  void Show();
  void Close_Clicked();

  void Start() override;
  void OnDestroy() override;

  static void Reflect(auto& t) {
    t.Field("ModalCanvas", &EasterCampaignModal::ModalCanvas);
    t.Field("ModalContainer", &EasterCampaignModal::ModalContainer);
    t.Method("Close_Clicked", &EasterCampaignModal::Close_Clicked);
  }

 private:
  void MoveContainer(float y, std::function<void()> done);
  ModalSession modal_;
  bool closing_ = false;
};
