#pragma once
// The controller of scene "MemotestLevel", the memory game's level choice: three level buttons (3, 6 and 12
// pairs) and a back button to the main menu.
#include "core/courtain.h"
#include "platform/runtime/object.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/ui.h"

class MemotestLevelController : public rt::Component {
 public:
  rt::Ref<::Courtain> Courtain;
  rt::Ref<rt::Button> BackButton;
  rt::Ref<rt::Button> Level1Button, Level2Button, Level3Button;
  float courtainStartY = 0;

  void Level1_Clicked();
  void Level2_Clicked();
  void Level3_Clicked();
  // Closes the curtain and loads the game at that level (0, 1 or 2), with the demonstration on its first board.
  void GoToMemotest(int level);
  void Back_Clicked();

  void Start() override;

  static void Reflect(auto& t) {
    t.Field("Courtain", &MemotestLevelController::Courtain);
    t.Field("BackButton", &MemotestLevelController::BackButton);
    t.Field("Level1Button", &MemotestLevelController::Level1Button);
    t.Field("Level2Button", &MemotestLevelController::Level2Button);
    t.Field("Level3Button", &MemotestLevelController::Level3Button);
    t.Method("Level1_Clicked", &MemotestLevelController::Level1_Clicked);
    t.Method("Level2_Clicked", &MemotestLevelController::Level2_Clicked);
    t.Method("Level3_Clicked", &MemotestLevelController::Level3_Clicked);
    t.Method("GoToMemotest", &MemotestLevelController::GoToMemotest);
    t.Method("Back_Clicked", &MemotestLevelController::Back_Clicked);
  }

 private:
  void Level_Clicked(rt::Button* button, int level);
  // A choice was made (a level or back): later clicks in the same or following frames change nothing.
  bool leaving_ = false;
};
