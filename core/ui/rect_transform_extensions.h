#pragma once
// Anchoring helpers for UI rectangles. The common use makes a rectangle fill its parent exactly:
//   RectTransformExtensions::SetAnchor(rect, AnchorPresets::StretchAll, 0, 0);
//   SetLeft(rect, 0); SetRight(rect, 0); SetTop(rect, 0); SetBottom(rect, 0);
#include "platform/runtime/ui.h"

enum class AnchorPresets {
  TopLeft,
  TopCenter,
  TopRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  BottomLeft,
  BottonCenter,
  BottomRight,
  BottomStretch,
  VertStretchLeft,
  VertStretchRight,
  VertStretchCenter,
  HorStretchTop,
  HorStretchMiddle,
  HorStretchBottom,
  StretchAll,
};

class RectTransformExtensions {
 public:
  // Puts the anchors where the preset says (StretchAll: the parent's lower-left (0, 0) and upper-right (1, 1)
  // corners) and the anchored position at (offsetX, offsetY).
  static void SetAnchor(rt::RectTransform* rect, AnchorPresets preset, float offsetX = 0, float offsetY = 0);
  // The distance of one edge from the parent's matching edge (positive inwards).
  static void SetLeft(rt::RectTransform* rect, float left);
  static void SetRight(rt::RectTransform* rect, float right);
  static void SetTop(rt::RectTransform* rect, float top);
  static void SetBottom(rt::RectTransform* rect, float bottom);
};
