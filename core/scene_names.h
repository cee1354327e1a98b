#pragma once
// Every scene name the app loads, in one list. Loading goes through SceneFlow (scene_flow.h), which accepts
// only these names.
#include <array>
#include <string_view>

namespace SceneNames {

inline constexpr const char* Splash = "Splash";
inline constexpr const char* Onboarding = "Onboarding";
inline constexpr const char* Menu4 = "Menu4";
inline constexpr const char* Menu4Halloween = "Menu4_Halloween";
// The older main menu, reachable only when "main_menu_scene_name" names it.
inline constexpr const char* MainMenu = "MainMenu";
inline constexpr const char* DeviceCamera = "DeviceCamera";  // loaded on top of the current scene
// The diagnostic scene; no path of the app loads it.
inline constexpr const char* TestScene = "TestScene";

inline constexpr std::array<std::string_view, 37> kAll = {
    "Splash",          "Onboarding",    "Menu4",         "Menu4_Halloween", "MainMenu",      "Sizes",
    "Boxes",           "Drum",          "Soup",          "BalloonsTextures", "Balloons",     "Bees",
    "Cars",            "Recycle",       "EmotionsMatch", "ClothesMatch",    "AnimalSounds",  "BodyParts",
    "OceanCleaning",   "Labyrinth",     "TimedMemotest", "MemotestLevel",   "Memotest",      "PuzzleMenu",
    "Puzzle",          "DifferencesMenu", "Differences", "ChallengeLevel",  "Challenge",     "DrawingMenu",
    "Draw",            "ImageEditor",   "DeviceCamera",  "AnimalPuppets",   "StickersAlbum", "TestScene",
    "Placeholder",
};

// Whether `name` is a scene of the app ("Placeholder" included: it stands in for scenes not built yet).
constexpr bool IsKnownScene(std::string_view name) {
  for (auto n : kAll)
    if (n == name) return true;
  return false;
}

}  // namespace SceneNames
