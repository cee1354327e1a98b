/*
 * Static helpers that switch buttons on and off, find the scene's UI roots and set up canvases for
 * dialogs. The modal pairs work through the shared canvasList: the disabling call rebuilds it and
 * acts on it, and the enabling call goes over the same list later. ModalSession rebuilds that list
 * too, but keeps its own record of what to give back.
 */
#include "core/ui/ui_helper.h"

#include "core/ui/painting_canvas_hooks.h"
#include "platform/runtime/camera.h"
#include "platform/runtime/device.h"
#include "platform/runtime/input.h"
#include "platform/runtime/log.h"
#include "platform/runtime/runtime.h"

namespace ui_helper {

void SetInteractable(rt::GameObject* object, bool on) {
  // Null and destroyed objects are ignored here, so the public button helpers can pass on whatever
  // they are given.
  if (!object || object->IsDestroyed()) return;
  if (auto* s = object->GetComponent<rt::Selectable>()) s->SetInteractable(on);
}

void SetInteractableInChildren(rt::GameObject* parent, bool on) {
  if (!parent || parent->IsDestroyed()) return;
  for (auto* s : parent->GetComponentsInChildren<rt::Selectable>(true)) s->SetInteractable(on);
}

void Add(UIHelper::CanvasList& list, rt::GameObject* object) {
  if (object && !object->IsDestroyed()) list.emplace_back(object);
}

}  // namespace ui_helper

bool UIHelper::IsScreenPortrait() {
  // The main camera decides while a runtime exists; without one, the device's own orientation is
  // used.
  if (rt::Runtime::CurrentOrNull()) return rt::Camera::Main().IsPortrait();
  return rt::Device::Instance().IsPortrait();
}

bool UIHelper::IsPointerOverUIObject() {
  auto* runtime = rt::Runtime::CurrentOrNull();
  return runtime && runtime->input().IsPointerOverUI();
}

void UIHelper::DisableButton(rt::GameObject* object) { ui_helper::SetInteractable(object, false); }
void UIHelper::DisableButton(rt::Component* component) {
  if (component && !component->IsDestroyed()) ui_helper::SetInteractable(component->gameObject(), false);
}
void UIHelper::EnableButton(rt::GameObject* object) { ui_helper::SetInteractable(object, true); }
void UIHelper::EnableButton(rt::Component* component) {
  if (component && !component->IsDestroyed()) ui_helper::SetInteractable(component->gameObject(), true);
}

void UIHelper::DisableButtonsInComponent(rt::GameObject* parent) { ui_helper::SetInteractableInChildren(parent, false); }
void UIHelper::EnableButtonsInComponent(rt::GameObject* parent) { ui_helper::SetInteractableInChildren(parent, true); }

rt::GameObject* UIHelper::FindPaintingCanvasRoot() {
  auto* runtime = rt::Runtime::CurrentOrNull();
  if (!runtime) return nullptr;
  auto* root = runtime->FindObjectOfType<PaintingCanvasRoot>();
  return root ? root->gameObject() : nullptr;
}

void UIHelper::CreateCanvasList() {
  // Cleared before the runtime check, so without a runtime the list ends up empty and not stale.
  canvasList.clear();
  auto* runtime = rt::Runtime::CurrentOrNull();
  if (!runtime) return;
  // Roots that are absent from the current scene are simply left out, so the list may hold fewer
  // entries than there are lookups.
  ui_helper::Add(canvasList, runtime->Find(kSceneCanvasName));
  ui_helper::Add(canvasList, runtime->Find(kPuzzleContainerName));
  ui_helper::Add(canvasList, FindPaintingCanvasRoot());
  ui_helper::Add(canvasList, runtime->Find(kScreenCameraAndInputName));
}

void UIHelper::DisableAllCanvasForModal() {
  CreateCanvasList();
  for (auto& c : canvasList)
    if (c) c->SetActive(false);
}

// Uses the list as it stands, without a new search, so it must follow DisableAllCanvasForModal
// with no other rebuild in between. It activates every listed root still alive, including one that
// was already inactive before the dialog.
void UIHelper::EnableAllCanvas() {
  for (auto& c : canvasList)
    if (c) c->SetActive(true);
}

void UIHelper::DisableButtonsInAllCanvasForModal() {
  CreateCanvasList();
  for (auto& c : canvasList) DisableButtonsInComponent(c.get());
}

// Turns on every button under the listed roots, even those that were off beforehand; ModalSession
// restores only the ones it changed.
void UIHelper::EnableButtonsInAllCanvas() {
  for (auto& c : canvasList) EnableButtonsInComponent(c.get());
}

rt::Canvas* UIHelper::FindRootCanvas() {
  auto* runtime = rt::Runtime::CurrentOrNull();
  if (!runtime) return nullptr;
  // The names are tried in order, and an object without a canvas component doesn't end the search.
  // If neither name yields one, a canvas found by type is returned, which may be null.
  for (std::string_view name : {kSceneCanvasName, kPuzzleContainerName})
    if (auto* o = runtime->Find(name))
      if (auto* c = o->GetComponent<rt::Canvas>()) return c;
  return runtime->FindObjectOfType<rt::Canvas>();
}

void UIHelper::ConfigureCanvasForModal(rt::Canvas* modalCanvas, const std::string& layerName) {
  if (!modalCanvas || modalCanvas->IsDestroyed()) {
    rt::LogWarning("ConfigureCanvasForModal: no canvas to configure");
    return;
  }
  modalCanvas->renderMode = rt::RenderMode::ScreenSpaceCamera;
  modalCanvas->planeDistance = 100;
  modalCanvas->scaleMode = rt::CanvasScaleMode::ScaleWithScreenSize;
  // The orientation is read once, at this call; a later rotation needs another call to change the
  // reference size.
  modalCanvas->referenceResolution = IsScreenPortrait() ? rt::kDesignSizePortrait : rt::kDesignSizeLandscape;
  modalCanvas->screenMatchMode = rt::ScreenMatchMode::Expand;
  modalCanvas->referencePixelsPerUnit = 100;
  modalCanvas->overrideSorting = true;
  // An unknown layer is only logged; the name is still assigned below.
  if (!rt::SortingLayers::Exists(layerName))
    rt::LogWarningf("ConfigureCanvasForModal: unknown sorting layer \"{}\"", layerName);
  modalCanvas->sortingLayerName = layerName;
}

void UIHelper::ScreenOrientationLanscape() { rt::Device::Instance().RequestOrientation(rt::ScreenOrientation::Landscape); }
void UIHelper::ScreenOrientationPortrait() { rt::Device::Instance().RequestOrientation(rt::ScreenOrientation::Portrait); }

rt::Color UIHelper::ColorFromHEX(std::string_view color) {
  // Text that can't be parsed gives a visible white instead of failing, so callers get no error
  // value to test.
  if (auto c = rt::Color::FromHex(color)) return *c;
  rt::LogWarningf("ColorFromHEX: \"{}\" is not an HTML colour; using white", color);
  return rt::Color::White();
}
