#pragma once
// What the shared UI helpers need of the painting canvas, which the creative tools provide.
//
// - PaintingCanvasRoot marks the painting canvas's root object, so the modal helpers can hide it with the
//   scene's other UI roots while a dialog is up.
// - IScreenCameraController is the painting canvas's camera controller: RectToCanvasPosition keeps its
//   viewport on a UI rectangle through it.
#include "platform/runtime/object.h"

class PaintingCanvasRoot : public rt::Component {};

class IScreenCameraController : public rt::Component {
 public:
  // Screen pixels kept free on each side of the painting area (from the left, bottom, right and top edges).
  virtual void SetViewportOffset(int left, int bottom, int right, int top) = 0;
  // Recomputes the camera's size for the current viewport, then puts its view back to the page's start.
  virtual void InitCameraSize() = 0;
  virtual void ResetCamera() = 0;
};
