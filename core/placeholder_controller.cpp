#include "core/placeholder_controller.h"

#include "core/courtain.h"
#include "core/scene_flow.h"
#include "core/scene_names.h"
#include "platform/runtime/log.h"
#include "platform/runtime/runtime.h"

const std::vector<std::string>& PlaceholderController::MenuScenes() {
  // The position is the index passed to Scene_Clicked, 0 for "Sizes" and 23 for "StickersAlbum",
  // so reordering means reordering the buttons as well.
  static const std::vector<std::string> scenes = {
      "Sizes",         "Boxes",         "Drum",         "Soup",           "BalloonsTextures", "Balloons",
      "Bees",          "Cars",          "Recycle",      "EmotionsMatch",  "ClothesMatch",     "AnimalSounds",
      "BodyParts",     "OceanCleaning", "Labyrinth",    "TimedMemotest",  "MemotestLevel",    "PuzzleMenu",
      "DifferencesMenu", "ChallengeLevel", "DrawingMenu", "ImageEditor",  "AnimalPuppets",    "StickersAlbum",
  };
  return scenes;
}

bool PlaceholderController::StandsForMainMenu() const {
  return StandsFor == SceneNames::Menu4 || StandsFor == SceneNames::Menu4Halloween || StandsFor == SceneNames::MainMenu;
}

void PlaceholderController::Start() {
  if (StandsFor.empty()) StandsFor = rt::Runtime::Current().activeSceneName();
  rt::Logf("Placeholder scene standing for \"{}\"", StandsFor);
  if (rt::Text* title = Title.get()) title->SetText(StandsFor);
  bool menu = StandsForMainMenu();
  if (rt::Button* back = Back.get()) back->gameObject()->SetActive(!menu);
  if (rt::GameObject* buttons = SceneButtons.get()) buttons->SetActive(menu);

  bool withCurtain = StartWithLoadingImage;
  if (menu) {
    withCurtain = MainMenuCurtainFlag::StartWithLoadingImage;
    // The menu's flag is used once: cleared here, it affects this entry and not the next unless
    // set again.
    MainMenuCurtainFlag::StartWithLoadingImage = false;
  }
  if (Courtain* curtain = Curtain.get()) curtain->Enter(withCurtain);
}

void PlaceholderController::Back_Clicked() {
  if (leaving_) return;
  leaving_ = true;
  if (Courtain* curtain = Curtain.get()) {
    curtain->BackToMainMenu(Back.get());
    return;
  }
  if (TransitionSounds::playTick) TransitionSounds::playTick();
  MainMenuCurtainFlag::StartWithLoadingImage = false;
  SceneFlow::LoadMainMenu();
}

void PlaceholderController::Scene_Clicked(int index) {
  const auto& scenes = MenuScenes();
  // leaving_ is set only after the index is checked, so a bad index does not lock the buttons.
  if (leaving_ || index < 0 || static_cast<size_t>(index) >= scenes.size()) return;
  leaving_ = true;
  if (TransitionSounds::playTick) TransitionSounds::playTick();
  if (rt::GameObject* holder = SceneButtons.get())
    for (auto* button : holder->GetComponentsInChildren<rt::Button>(true)) button->SetInteractable(false);
  // The flag is static, so it outlives this scene and the next placeholder that is not the menu
  // reads it in Start.
  StartWithLoadingImage = true;
  const std::string& scene = scenes[static_cast<size_t>(index)];
  if (Courtain* curtain = Curtain.get()) curtain->CloseAndLoad(scene);
  else SceneFlow::LoadScene(scene);
}
