#pragma once
// Scene changes of the app.
//
// Only names of the scene list (scene_names.h) are loaded. A listed scene whose file does not exist yet opens
// as the placeholder scene, under its own name, showing which scene it stands for and a way back to the menu,
// so no path of the app ends on a missing scene. Any other name is logged and the main menu loads instead.
#include <string>

namespace rt {
class Runtime;
}

class SceneFlow {
 public:
  // Deferred to the end of the frame, like rt::Runtime::LoadScene.
  static void LoadScene(const std::string& name, bool additive = false);
  // The scene every return to the menu loads: the remote main-menu name (a running campaign's menu first) when
  // it names one of the app's menu scenes ("Menu4", "Menu4_Halloween", "MainMenu"), else "Menu4" (logged).
  static std::string MainMenuSceneName();
  static void LoadMainMenu() { LoadScene(MainMenuSceneName()); }

  // Serves every listed scene that has no file with the placeholder, so even direct runtime loads find them.
  static void InstallPlaceholders(rt::Runtime& runtime);
  // The placeholder scene text standing for `name` (empty when the placeholder file is missing).
  static std::string PlaceholderSceneText(rt::Runtime& runtime, const std::string& name);
};
