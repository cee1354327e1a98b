#pragma once
// The list of the maker's other apps ("prefab/MoreGamesModal"). The app buttons pop in one by one at the
// places marked under ButtonHoldersAndroid; this app itself is never offered, and there are never more
// buttons than places. A tap on an app opens its store page behind the parental gate.
#include <string>
#include <vector>

#include "core/ui/modal_dialog.h"
#include "menus/dialogs/more_games_modal_button.h"
#include "platform/runtime/object.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/sequence.h"
#include "platform/runtime/ui.h"

namespace rt {
class ExitPermit;
}

class MoreGamesModal : public rt::Component {
 public:
  static constexpr const char* kTemplate = "prefab/MoreGamesModal";
  static constexpr float kPopSeconds = 0.1f;

  rt::Ref<rt::Canvas> ModalCanvas;
  rt::Ref<rt::GameObject> ModalContainer;
  rt::Ref<rt::GameObject> Dialog;
  rt::Ref<rt::Button> ButtonClose;
  rt::Ref<rt::GameObject> ButtonHoldersAndroid;  // its descendants mark the places of the app buttons
  std::vector<rt::Prefab> ButtonPrefabs;         // MoreGamesModalButton templates, in display order
  std::string urlToOpen;
  std::vector<rt::Ref<rt::GameObject>> ButtonHolders;  // the places, found at start

  // The app buttons laid out so far.
  const std::vector<rt::Ref<MoreGamesModalButton>>& buttons() const { return buttons_; }

  void Button_OnRequestDownloadApp(MoreGamesModalButton* sender, const RequestDownloadAppArgs& e);
  void ParentalControl();
  void DownloadApp(const rt::ExitPermit& permit);
  void ButtonClose_Clicked();
  void CloseDialog();

  void Start() override;
  void OnDestroy() override;

  static void Reflect(auto& t) {
    t.Field("ModalCanvas", &MoreGamesModal::ModalCanvas);
    t.Field("ModalContainer", &MoreGamesModal::ModalContainer);
    t.Field("Dialog", &MoreGamesModal::Dialog);
    t.Field("ButtonClose", &MoreGamesModal::ButtonClose);
    t.Field("ButtonHoldersAndroid", &MoreGamesModal::ButtonHoldersAndroid);
    t.Field("ButtonPrefabs", &MoreGamesModal::ButtonPrefabs);
    t.Method("ButtonClose_Clicked", &MoreGamesModal::ButtonClose_Clicked);
  }

 private:
  rt::Seq LoadButtons();

  ModalSession modal_;
  std::vector<rt::Ref<MoreGamesModalButton>> buttons_;
  bool gateOpen_ = false;
  bool closed_ = false;
};
