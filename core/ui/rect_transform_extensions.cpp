/*
 * Turns a preset into a pair of anchor corners and sets single edges of a rectangle through its
 * offsets. SetAnchor goes before the edge setters, because offsets are measured from the anchors.
 */
#include "core/ui/rect_transform_extensions.h"

namespace rect_transform_extensions {

// Both corners are fractions of the parent's size, with (0, 0) at the lower left. Where min and
// max agree on an axis the rectangle hangs on a point; where they differ it stretches along that
// axis.
struct Anchors {
  rt::Vec2 min, max;
};

Anchors For(AnchorPresets preset) {
  switch (preset) {
    case AnchorPresets::TopLeft: return {{0, 1}, {0, 1}};
    case AnchorPresets::TopCenter: return {{0.5f, 1}, {0.5f, 1}};
    case AnchorPresets::TopRight: return {{1, 1}, {1, 1}};
    case AnchorPresets::MiddleLeft: return {{0, 0.5f}, {0, 0.5f}};
    case AnchorPresets::MiddleCenter: return {{0.5f, 0.5f}, {0.5f, 0.5f}};
    case AnchorPresets::MiddleRight: return {{1, 0.5f}, {1, 0.5f}};
    case AnchorPresets::BottomLeft: return {{0, 0}, {0, 0}};
    case AnchorPresets::BottonCenter: return {{0.5f, 0}, {0.5f, 0}};
    case AnchorPresets::BottomRight: return {{1, 0}, {1, 0}};
    case AnchorPresets::BottomStretch: return {{0, 0}, {1, 0}};
    case AnchorPresets::VertStretchLeft: return {{0, 0}, {0, 1}};
    case AnchorPresets::VertStretchRight: return {{1, 0}, {1, 1}};
    case AnchorPresets::VertStretchCenter: return {{0.5f, 0}, {0.5f, 1}};
    case AnchorPresets::HorStretchTop: return {{0, 1}, {1, 1}};
    case AnchorPresets::HorStretchMiddle: return {{0, 0.5f}, {1, 0.5f}};
    case AnchorPresets::HorStretchBottom: return {{0, 0}, {1, 0}};
    case AnchorPresets::StretchAll: return {{0, 0}, {1, 1}};
  }
  // Reached only by a value outside the enumeration, such as a cast integer; it is then anchored
  // at the centre.
  return {{0.5f, 0.5f}, {0.5f, 0.5f}};
}

}  // namespace rect_transform_extensions

void RectTransformExtensions::SetAnchor(rt::RectTransform* rect, AnchorPresets preset, float offsetX, float offsetY) {
  if (!rect) return;
  rect->ApplyLayout();
  auto a = rect_transform_extensions::For(preset);
  rect->anchorMin = a.min;
  rect->anchorMax = a.max;
  rect->SetAnchoredPosition({offsetX, offsetY});
}

void RectTransformExtensions::SetLeft(rt::RectTransform* rect, float left) {
  // The other coordinate is read back and written unchanged, so setting the left edge leaves the
  // bottom alone.
  if (rect) rect->SetOffsetMin({left, rect->offsetMin().y});
}
void RectTransformExtensions::SetRight(rt::RectTransform* rect, float right) {
  // The upper-right offset grows outwards, so an inward distance is negated: a right margin of 20
  // is stored as -20.
  if (rect) rect->SetOffsetMax({-right, rect->offsetMax().y});
}
void RectTransformExtensions::SetTop(rt::RectTransform* rect, float top) {
  if (rect) rect->SetOffsetMax({rect->offsetMax().x, -top});
}
void RectTransformExtensions::SetBottom(rt::RectTransform* rect, float bottom) {
  if (rect) rect->SetOffsetMin({rect->offsetMin().x, bottom});
}
