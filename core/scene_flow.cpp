/*
 * Picks the scene to open and makes sure it has a file. LoadScene checks the name, replaces an
 * unknown one by the main menu and falls back to the placeholder scene's JSON, marked with the
 * wanted name and kept as in-memory text. InstallPlaceholders does the same ahead of time for the
 * known scenes, so loads that bypass LoadScene find a scene as well.
 */
#include "core/scene_flow.h"

#include <nlohmann/json.hpp>

#include "core/game_configuration.h"
#include "core/scene_names.h"
#include "platform/runtime/log.h"
#include "platform/runtime/resources.h"
#include "platform/runtime/runtime.h"
#include "services/remote/remote_services_manager.h"

namespace scene_flow {

constexpr const char* kPlaceholderScene = "Placeholder";

std::string ScenePath(const std::string& name) { return "scenes/" + name; }

// Sets "StandsFor" on every PlaceholderController of the scene tree.
void MarkPlaceholder(nlohmann::json& node, const std::string& name) {
  // Searches nested objects and arrays to any depth, since the component may sit on a child
  // object.
  if (node.is_object()) {
    if (node.contains("type") && node["type"] == "PlaceholderController") node["StandsFor"] = name;
    for (auto& [key, value] : node.items()) MarkPlaceholder(value, name);
  } else if (node.is_array()) {
    for (auto& item : node) MarkPlaceholder(item, name);
  }
}

// Makes sure the runtime finds a scene file for `name`: its own, or the placeholder standing for it.
bool EnsureSceneFile(rt::Runtime& runtime, const std::string& name) {
  auto& res = runtime.resources();
  if (res.Exists(rt::ResourceKind::Text, ScenePath(name))) return true;
  std::string text = SceneFlow::PlaceholderSceneText(runtime, name);
  if (text.empty()) return false;
  res.AddMemoryText(ScenePath(name), std::move(text));
  rt::Logf("Scene \"{}\" is not built yet; it opens as the placeholder scene", name);
  return true;
}

}  // namespace scene_flow

std::string SceneFlow::PlaceholderSceneText(rt::Runtime& runtime, const std::string& name) {
  auto text = runtime.resources().LoadText(scene_flow::ScenePath(scene_flow::kPlaceholderScene));
  if (!text) return {};
  // With exceptions off, bad JSON comes back as a discarded value, which is tested below.
  auto json = nlohmann::json::parse(*text, nullptr, false);
  if (json.is_discarded()) {
    rt::LogError("scenes/Placeholder.json is not valid JSON");
    return {};
  }
  scene_flow::MarkPlaceholder(json, name);
  return json.dump();
}

void SceneFlow::InstallPlaceholders(rt::Runtime& runtime) {
  for (auto name : SceneNames::kAll) {
    std::string n(name);
    // The placeholder is the source of the copies and cannot stand for itself.
    if (n == scene_flow::kPlaceholderScene) continue;
    if (!runtime.resources().Exists(rt::ResourceKind::Text, scene_flow::ScenePath(n)))
      runtime.resources().AddMemoryText(scene_flow::ScenePath(n), PlaceholderSceneText(runtime, n));
  }
}

void SceneFlow::LoadScene(const std::string& name, bool additive) {
  rt::Runtime& runtime = rt::Runtime::Current();
  std::string target = name;
  if (!SceneNames::IsKnownScene(target)) {
    std::string menu = MainMenuSceneName();
    rt::LogWarningf("\"{}\" is not a scene of the app; loading \"{}\" instead", name, menu);
    target = menu;
    // The menu then replaces what is open rather than being added on top of the caller's scene.
    additive = false;
  }
  if (!scene_flow::EnsureSceneFile(runtime, target)) {
    rt::LogErrorf("Scene \"{}\" has no file and the placeholder scene is missing", target);
    return;
  }
  runtime.LoadScene(target, additive);
}

std::string SceneFlow::MainMenuSceneName() {
  std::string fallback = GameConfiguration::MainMenuScene();
  IRemoteServicesWrapper* remote = RemoteServicesManager::Instance();
  std::string name = remote ? remote->MainMenuSceneName() : fallback;
  if (name == fallback) return name;
  // Being a scene of the app is not enough here: a remote value of "Cars" gives "Menu4", so a
  // wrong setting cannot open a game in place of the menu.
  if (name != SceneNames::Menu4Halloween && name != SceneNames::MainMenu) {
    rt::Logf("Main menu scene \"{}\" is not a menu scene of the app; using \"{}\"", name, fallback);
    return fallback;
  }
  return name;
}
