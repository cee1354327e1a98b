#pragma once
// Small self-contained scene components shared by many screens.
#include <optional>

#include "core/ui/painting_canvas_hooks.h"
#include "platform/runtime/audio.h"
#include "platform/runtime/math.h"
#include "platform/runtime/object.h"
#include "platform/runtime/sequence.h"
#include "platform/runtime/ui.h"

// A press effect: on each click of the button on this object it shrinks to `to` for three physics steps, then
// goes back to `from`.
class ButtonClickEffect : public rt::Component {
 public:
  rt::Vec3 from{1, 1, 1};
  rt::Vec3 to{0.95f, 0.95f, 0.95f};

  void Start() override;
  void Button_Clicked();

  static void Reflect(auto& t) {
    t.Field("from", &ButtonClickEffect::from);
    t.Field("to", &ButtonClickEffect::to);
  }

 private:
  rt::Seq PressAndRelease();
  rt::SequenceHandle press_;
};

// Dragged by the first touch when that touch begins on the object's 2D box collider.
class DraggableObject : public rt::Component {
 public:
  rt::Vec3 screenPoint{};           // where the drag's touch last was, in screen pixels
  std::optional<rt::Vec3> offset;   // object position minus touch point; absent when no drag is under way

  void Update() override;

  static void Reflect(auto& t) { t.Field("screenPoint", &DraggableObject::screenPoint); }
};

// Keeps its on-screen size while its parent is zoomed: its scale is the inverse of the parent's x scale.
class ConstantSizeButton : public rt::Component {
 public:
  void Update() override;
};

// Keeps the painting canvas's camera viewport on this UI rectangle.
class RectToCanvasPosition : public rt::Component {
 public:
  rt::Ref<IScreenCameraController> ScreenCameraController;

  void Awake() override;
  void Update() override;

  static void Reflect(auto& t) { t.Field("ScreenCameraController", &RectToCanvasPosition::ScreenCameraController); }

 private:
  rt::Ref<rt::RectTransform> _rt;
  rt::Ref<rt::Canvas> _cs;  // the nearest canvas (and its scaler) above the rectangle
};

// Turns off the mouse events the input makes from touches, for screens that read both.
class DisableSimulateMouseAsTouch : public rt::Component {
 public:
  void Start() override;
};

// Plays its audio source once when it first becomes active.
class PlayAudio : public rt::Component {
 public:
  rt::Ref<rt::AudioSource> audioData;

  void Start() override;

  static void Reflect(auto& t) { t.Field("audioData", &PlayAudio::audioData); }
};
