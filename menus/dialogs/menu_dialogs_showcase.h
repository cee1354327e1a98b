#pragma once
// The controller of the scene "tests/MenuDialogsShowcase": buttons that open the settings dialog, the rating
// request (through the screen pacing's opener), the more-games dialog with a list of example apps, and the two
// coloring-app dialogs, beside a real more-games button. No path of the app loads the scene; it is there to
// look at the menus' dialogs in a real window before the menus exist.
#include <vector>

#include "platform/runtime/object.h"
#include "platform/runtime/registry.h"

class MenuDialogsShowcase : public rt::Component {
 public:
  rt::Ref<rt::GameObject> Buttons;            // holder of the scene's buttons
  std::vector<rt::Prefab> ExampleApps;        // the app list the "More games" button shows

  void Awake() override;
  void Settings_Clicked();
  void Rating_Clicked();
  void MoreGames_Clicked();
  void DrawingApp_Clicked();
  void Tumblewick_Clicked();

  static void Reflect(auto& t) {
    t.Field("Buttons", &MenuDialogsShowcase::Buttons);
    t.Field("ExampleApps", &MenuDialogsShowcase::ExampleApps);
    t.Method("Settings_Clicked", &MenuDialogsShowcase::Settings_Clicked);
    t.Method("Rating_Clicked", &MenuDialogsShowcase::Rating_Clicked);
    t.Method("MoreGames_Clicked", &MenuDialogsShowcase::MoreGames_Clicked);
    t.Method("DrawingApp_Clicked", &MenuDialogsShowcase::DrawingApp_Clicked);
    t.Method("Tumblewick_Clicked", &MenuDialogsShowcase::Tumblewick_Clicked);
  }
};
