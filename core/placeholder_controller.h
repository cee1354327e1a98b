#pragma once
// The scene that stands in for a scene of the app not built yet: it names the scene it stands for and has a
// back button to the main menu, so the app never dead-ends. Standing for the main menu itself, it offers a
// button per scene the menu launches instead of the back button.
#include <string>

#include "platform/runtime/object.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/render.h"
#include "platform/runtime/ui.h"

class Courtain;

class PlaceholderController : public rt::Component {
 public:
  std::string StandsFor;  // set by the scene flow
  rt::Ref<rt::Text> Title;  // shows the name of the scene stood for
  rt::Ref<rt::Button> Back;
  rt::Ref<rt::GameObject> SceneButtons;  // holder of the menu's scene buttons (children, in order)
  rt::Ref<Courtain> Curtain;

  // The curtain flag of the scenes that open as the placeholder (like the curtain games' flags, it starts true).
  static inline bool StartWithLoadingImage = true;

  bool StandsForMainMenu() const;

  void Start() override;
  void Back_Clicked();
  // A scene button of the main menu's placeholder: closes the curtain and loads the scene of that index.
  void Scene_Clicked(int index);

  static void Reflect(auto& t) {
    t.Field("StandsFor", &PlaceholderController::StandsFor);
    t.Field("Title", &PlaceholderController::Title);
    t.Field("Back", &PlaceholderController::Back);
    t.Field("SceneButtons", &PlaceholderController::SceneButtons);
    t.Field("Curtain", &PlaceholderController::Curtain);
    t.Method("Back_Clicked", &PlaceholderController::Back_Clicked);
    t.Method("Scene_Clicked", &PlaceholderController::Scene_Clicked);
  }

  // The scenes the main menu's placeholder offers, in button order.
  static const std::vector<std::string>& MenuScenes();

 private:
  bool leaving_ = false;
};
