/*
 * Small components that each react to start-up, a click or the frame update, and share no state
 * with one another. The click effect runs a short sequence, dragging follows the first touch
 * through its phases, and the viewport component passes a rectangle's margins to the painting
 * camera when the rectangle has changed.
 */
#include "core/ui/scene_components.h"

#include <cmath>

#include "platform/runtime/camera.h"
#include "platform/runtime/input.h"
#include "platform/runtime/log.h"
#include "platform/runtime/physics2d.h"
#include "platform/runtime/runtime.h"

// ---- ButtonClickEffect ----

void ButtonClickEffect::Start() {
  if (auto* button = GetComponent<rt::Button>())
    button->onClickListeners.AddListener(this, [this] { Button_Clicked(); });
  else
    rt::LogWarningf("ButtonClickEffect on \"{}\": no button on the object", gameObject()->name());
  transform().SetLocalScale(from);
}

void ButtonClickEffect::Button_Clicked() {
  if (!gameObject()->activeInHierarchy()) return;
  // A second click during a press stops the running sequence, so its pending release cannot cut
  // the new press short.
  StopSequence(press_);
  press_ = StartSequence(PressAndRelease());
}

rt::Seq ButtonClickEffect::PressAndRelease() {
  transform().SetLocalScale(to);
  // With a physics step of 0.02 s, the press lasts 0.06 s.
  co_await rt::Wait(3 * rt::Time::fixedDeltaTime);
  transform().SetLocalScale(from);
}

// ---- DraggableObject ----

void DraggableObject::Update() {
  auto& input = rt::Runtime::Current().input();
  if (input.touchCount() < 1) return;
  rt::Touch touch = input.GetTouch(0);
  rt::Vec3 point = input.camera().ScreenToWorld(touch.position);
  switch (touch.phase) {
    case rt::TouchPhase::Began: {
      screenPoint = rt::Vec3(touch.position, 0);
      auto* box = GetComponent<rt::BoxCollider2D>();
      // The grab distance is kept so the object doesn't jump to the finger. An object at x 5
      // touched at 4.8 stores 0.2, and a move to 6 puts it at 6.2. A touch that begins elsewhere
      // clears the offset, so its moves leave the object alone.
      if (box && box->OverlapPoint(point.xy()))
        offset = transform().position() - point;
      else
        offset.reset();
      rt::Logf("DraggableObject \"{}\": touch began{}", gameObject()->name(), offset ? " on the object" : "");
      break;
    }
    case rt::TouchPhase::Moved:
      screenPoint = rt::Vec3(touch.position, 0);
      if (offset) transform().SetPosition(point + *offset);
      rt::Logf("DraggableObject \"{}\": touch moved", gameObject()->name());
      break;
    case rt::TouchPhase::Ended:
      offset.reset();
      rt::Logf("DraggableObject \"{}\": touch ended", gameObject()->name());
      break;
    case rt::TouchPhase::Stationary:
    case rt::TouchPhase::Canceled:
      break;
  }
}

// ---- ConstantSizeButton ----

void ConstantSizeButton::Update() {
  rt::Transform* parent = transform().parent();
  if (!parent) return;
  float px = parent->localScale().x;
  // A parent scale of 2 gives 0.5 here, which multiplies back to 1. A zero, negative or non-finite
  // parent scale leaves the last scale in place, avoiding a division that has no useful result.
  if (px > 0 && std::isfinite(px)) transform().SetLocalScale(rt::Vec3{1, 1, 1} / px);
}

// ---- RectToCanvasPosition ----

void RectToCanvasPosition::Awake() {
  _rt = GetComponent<rt::RectTransform>();
  rt::Transform* parent = transform().parent();
  _cs = parent ? parent->gameObject()->GetComponentInParent<rt::Canvas>() : nullptr;
  if (!_cs) _cs = GetComponent<rt::Canvas>();
  // Marks the rectangle as changed so that the first Update handles it even if nothing has moved
  // yet.
  if (auto* r = _rt.get())
    r->hasChanged = true;
  else
    rt::LogWarningf("RectToCanvasPosition on \"{}\": no UI rectangle", gameObject()->name());
}

void RectToCanvasPosition::Update() {
  rt::RectTransform* r = _rt.get();
  if (!r || !r->hasChanged) return;
  r->hasChanged = false;
  IScreenCameraController* camera = ScreenCameraController.get();
  if (!camera) return;
  // The rectangle's corners in screen pixels from the lower-left corner of the screen: the main camera does
  // what the canvas scaler's factor does for an overlay canvas.
  const rt::Camera& main = rt::Camera::Main();
  auto corners = r->GetWorldCorners();
  const float screenW = static_cast<float>(main.pixelWidth());
  const float screenH = static_cast<float>(main.pixelHeight());
  rt::Vec2 lowerLeft = main.WorldToScreen(corners[0]);
  rt::Vec2 upperRight = main.WorldToScreen(corners[2]);
  // Flips y to count from the bottom edge. On a screen 1000 high, a lower corner at 900 becomes
  // 100 and an upper corner at 200 becomes 800, leaving margins of 100 below and 200 above.
  lowerLeft.y = screenH - lowerLeft.y;
  upperRight.y = screenH - upperRight.y;
  camera->SetViewportOffset(static_cast<int>(lowerLeft.x), static_cast<int>(lowerLeft.y),
                            static_cast<int>(screenW - upperRight.x), static_cast<int>(screenH - upperRight.y));
  // The offsets must be set first, because the size is computed from the viewport they define.
  camera->InitCameraSize();
  camera->ResetCamera();
}

// ---- DisableSimulateMouseAsTouch ----

void DisableSimulateMouseAsTouch::Start() { rt::Runtime::Current().input().simulateMouseWithTouches = false; }

// ---- PlayAudio ----

void PlayAudio::Start() {
  if (auto* source = audioData.get()) source->Play();
  rt::Log("started");
}
