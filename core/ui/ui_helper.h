#pragma once
// Class-level UI helpers every screen uses: orientation, enabling and disabling buttons, hiding the scene's UI
// while a dialog is up, putting a dialog's canvas in front of the scene, colours from text.
//
// "Buttons" here are every selectable control (Button and Toggle): a modal that froze the buttons but left a
// switch live would still let a tap through.
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/math.h"
#include "platform/runtime/object.h"
#include "platform/runtime/ui.h"

class UIHelper {
 public:
  using CanvasList = std::vector<rt::Ref<rt::GameObject>>;

  // The roots of the current scene's UI, as CreateCanvasList() last found them. Weak handles: entries whose
  // object has gone (a scene change since) read empty and are skipped.
  static inline CanvasList canvasList;

  // Names of the scene objects CreateCanvasList() looks for, in order (the painting canvas's root comes third,
  // found by its PaintingCanvasRoot component).
  static constexpr std::string_view kSceneCanvasName = "Canvas";
  static constexpr std::string_view kPuzzleContainerName = "PuzzleContainer";
  static constexpr std::string_view kScreenCameraAndInputName = "ScreenCameraAndInput";

  // True when the screen is narrower than it is high.
  static bool IsScreenPortrait();
  // True when a UI element lies under the current pointer position; games check it before they treat a touch
  // as a game touch.
  static bool IsPointerOverUIObject();

  // The selectable on that object (or on the component's object) stops, or starts again, accepting clicks.
  // Takes effect at once: a second click in the same frame is refused.
  static void DisableButton(rt::GameObject* object);
  static void DisableButton(rt::Component* component);
  static void EnableButton(rt::GameObject* object);
  static void EnableButton(rt::Component* component);
  // Every selectable on `parent` and its children, active or not. Nothing when `parent` is absent.
  static void DisableButtonsInComponent(rt::GameObject* parent);
  static void EnableButtonsInComponent(rt::GameObject* parent);

  // Empties canvasList, then adds the active scene objects "Canvas", "PuzzleContainer", the painting canvas's
  // root and "ScreenCameraAndInput", in that order, each only when it exists.
  static void CreateCanvasList();
  // CreateCanvasList(), then hides every object in it.
  static void DisableAllCanvasForModal();
  // Shows every object of the current list again (the list is not rebuilt).
  static void EnableAllCanvas();
  // CreateCanvasList(), then disables the buttons of every object in it.
  static void DisableButtonsInAllCanvasForModal();
  // Enables the buttons of every object of the current list (not rebuilt).
  static void EnableButtonsInAllCanvas();

  // The canvas of the scene object "Canvas", else of "PuzzleContainer", else the first canvas in the scene.
  static rt::Canvas* FindRootCanvas();

  // Puts a dialog's own canvas in front of the scene: camera space on the main camera at plane distance 100,
  // scaled with the screen against 1242 x 2208 (portrait) or 2208 x 1242 (landscape) with "expand" and 100
  // reference pixels per unit, sorting overridden and on the sorting layer `layerName`.
  static void ConfigureCanvasForModal(rt::Canvas* modalCanvas, const std::string& layerName);

  // Landscape, rotating to either landscape side only; portrait, rotating to portrait and upside-down only.
  static void ScreenOrientationLanscape();
  static void ScreenOrientationPortrait();

  // The colour of an HTML colour text ("#FFFFFF", "#FFFFFF80"); white, with a log line, for anything else.
  static rt::Color ColorFromHEX(std::string_view color);

  // The painting canvas's root object in the scene (active), or null.
  static rt::GameObject* FindPaintingCanvasRoot();
};
