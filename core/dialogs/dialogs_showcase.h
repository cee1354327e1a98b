#pragma once
// The controller of the scene "tests/DialogsShowcase": buttons that open the parental gate in front of a store
// link and the two result dialogs, and a loading indicator that counts up. No path of the app loads the scene;
// it is there to look at the dialogs in a real window (--scene tests/DialogsShowcase).
#include <string>

#include "core/dialogs/loading_indicator.h"
#include "platform/runtime/object.h"
#include "platform/runtime/ui.h"

class DialogsShowcase : public rt::Component {
 public:
  rt::Ref<rt::GameObject> Buttons;  // holder of the scene's buttons
  rt::Ref<LoadingIndicator> Loading;
  std::string StoreUrl = "https://example.com/";
  bool Portrait = false;  // the scene asks for a portrait screen

  void Awake() override;
  void Update() override;
  void Gate_Clicked();
  void Success_Clicked();
  void Error_Clicked();

  static void Reflect(auto& t) {
    t.Field("Buttons", &DialogsShowcase::Buttons);
    t.Field("Loading", &DialogsShowcase::Loading);
    t.Field("StoreUrl", &DialogsShowcase::StoreUrl);
    t.Field("Portrait", &DialogsShowcase::Portrait);
    t.Method("Gate_Clicked", &DialogsShowcase::Gate_Clicked);
    t.Method("Success_Clicked", &DialogsShowcase::Success_Clicked);
    t.Method("Error_Clicked", &DialogsShowcase::Error_Clicked);
  }

 private:
  void ShowResult(bool success);
  float loadingTime_ = 0;
};
