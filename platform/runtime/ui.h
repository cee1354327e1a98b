#pragma once
// UI: rectangles laid out against their parents, canvases, graphics, buttons, toggles and scroll views.
//
// Layout. A RectTransform owns the local x and y of its object when the object's parent has a RectTransform too:
// the local position is the parent rect's anchor reference point plus anchoredPosition (a transform position given
// in a scene file for such an object is replaced, with a warning). The layout step
// (UpdateUiLayout) writes it for every active object; Input runs it before hit tests and the renderer runs it
// before drawing. A direct move of such an object's transform (SetPosition, SetLocalPosition, re-parenting, an
// instantiate at a world position) is noticed at the next layout and taken into anchoredPosition, so both ways of
// moving a UI object work. A root canvas in screen space is sized to the screen (in canvas units), centred on the
// main camera and scaled by the camera's world units per pixel times its scale factor: with the design reference
// resolution and "expand" that world scale is exactly 1, so canvas units are world units.
//
// Hit order. Canvases sort by sorting layer (SortingLayers, assets/sorting_layers.json), then order in layer, then
// hierarchy order; inside a canvas later objects (later siblings, children after parents) are in front. A nested
// canvas sorts with its parent unless it has overrideSorting. Only active, enabled canvases take part, and only
// active, enabled graphics with raycastTarget, whose rect under the full transform contains the point: a rect of
// zero width or height, or an object scaled to zero on an axis, is never hit.
//
// Clicks. A press goes to the frontmost raycast target; the nearest active, enabled Selectable (Button, Toggle) on
// it or above it takes the press if it is interactable then. The release clicks it when the frontmost target
// under the release belongs to the same Selectable and it is still interactable and active; this is checked
// again as the click is dispatched, so a button disabled earlier in the same frame gets no click. When the press
// lies inside a ScrollRect and the pointer travels Input::dragThreshold pixels from the press, the scroll view
// starts dragging and the press stops being a click.
//
// Scroll views never clamp their content: app code moves the content (or its children) itself for endless strips,
// and snapping is app code too.
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/event.h"
#include "platform/runtime/math.h"
#include "platform/runtime/object.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/resources.h"

namespace rt {

class Runtime;
class Input;
class Canvas;

// ---- sorting layers ----

// The ordered list of sorting layers, back to front, shared by canvases and sprite renderers.
class SortingLayers {
 public:
  static constexpr std::string_view kDefault = "Default";
  // Back to front. Read from assets/sorting_layers.json on first use; a missing or malformed file is logged and
  // the built-in list is used.
  static const std::vector<std::string>& Names();
  // Position in the list; an unknown name is logged (once per name) and sorts as "Default".
  static int IndexOf(std::string_view name);
  static bool Exists(std::string_view name);
  // Replaces the list (tests, tools). An empty list, or one without "Default", is logged and refused.
  static bool Set(std::vector<std::string> names);
  // Reads {"layers": [...]} from a file; false (logged, list unchanged) when the file is missing or malformed.
  static bool LoadFile(const std::filesystem::path& file);
  static const std::vector<std::string>& BuiltIn();
};

// ---- rect transform ----

enum class AnchorPreset {
  StretchAll,  // anchors (0,0)-(1,1), all four edges on the parent's
  Center,      // anchors at the parent's centre, size and position kept
};

class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{};  // the pivot relative to the anchor reference point, in the parent's units
  Vec2 sizeDelta{100, 100};  // the size beyond the anchors' span
  // Set by the layout step when the rect's size or the object's local position changed; app code clears it.
  bool hasChanged = false;

  // The rectangle in the object's local space: its lower-left corner relative to the pivot, and its size.
  Rect rect() const;
  Vec2 size() const;
  float width() const { return size().x; }
  float height() const { return size().y; }
  // The parent's RectTransform, when the parent has one.
  RectTransform* parentRect() const;

  void SetAnchoredPosition(Vec2 p);
  void SetSizeDelta(Vec2 s);
  // Sets sizeDelta so that the rect has this size under the current anchors and parent.
  void SetSize(Vec2 size);
  // Edge offsets from the anchors: lower-left corner and upper-right corner.
  Vec2 offsetMin() const { return anchoredPosition - Vec2{sizeDelta.x * pivot.x, sizeDelta.y * pivot.y}; }
  Vec2 offsetMax() const {
    return anchoredPosition + Vec2{sizeDelta.x * (1 - pivot.x), sizeDelta.y * (1 - pivot.y)};
  }
  void SetOffsetMin(Vec2 v);
  void SetOffsetMax(Vec2 v);
  void SetAnchor(AnchorPreset preset);

  // Corners in world space, counter-clockwise from the lower left: lower left, upper left, upper right, lower right.
  // Lays out this object's chain first, so it is right even in the middle of a frame.
  std::array<Vec3, 4> GetWorldCorners();
  std::array<Vec2, 4> GetLocalCorners() const;
  // Whether a world point lies inside the rect under the full transform (never for an empty rect or a zero scale).
  bool ContainsWorldPoint(Vec2 world) const;

  // Derives the local position from the parent rect (and takes in direct moves first). The layout step calls it
  // in hierarchy order; call it yourself after changing a parent's size when you need positions at once.
  void ApplyLayout();
  // Lays out every RectTransform from the top of this object's chain down to this one.
  void ApplyLayoutChain();

  void Awake() override;

  static void Reflect(auto& t) {
    t.Field("anchorMin", &RectTransform::anchorMin);
    t.Field("anchorMax", &RectTransform::anchorMax);
    t.Field("pivot", &RectTransform::pivot);
    t.Field("anchoredPosition", &RectTransform::anchoredPosition);
    t.Field("sizeDelta", &RectTransform::sizeDelta);
  }

 private:
  Vec2 AnchorReference() const;  // in the parent's local space
  bool laidOut_ = false;    // the first layout has placed the object
  bool baselineSet_ = false;
  Vec2 baseline_{};  // the local x, y this component last wrote or saw
  Vec2 lastSize_{};
  bool sizeKnown_ = false;

 public:
  // Copies the layout bookkeeping along with the fields when an object is instantiated.
  static void CopyLayoutState(RectTransform& dst, const RectTransform& src);
};

// ---- canvas ----

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

class Canvas : public Component {
 public:
  // Both screen-space modes use the main camera and lay out the same way; an overlay is drawn over everything.
  RenderMode renderMode = RenderMode::ScreenSpaceCamera;
  std::string sortingLayerName{SortingLayers::kDefault};
  int sortingOrder = 0;
  bool overrideSorting = false;  // a nested canvas sorts on its own layer and order
  float planeDistance = 100;     // kept for scene data; the 2D renderer does not use it
  // Scaler (root canvases in screen space).
  CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
  Vec2 referenceResolution{2208, 1242};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::Expand;
  float matchWidthOrHeight = 0;  // 0 width, 1 height (MatchWidthOrHeight only)
  float constantScaleFactor = 1;
  float referencePixelsPerUnit = 100;

  bool IsScreenSpace() const { return renderMode != RenderMode::WorldSpace; }
  // The nearest enabled canvas above this one, or null for a root canvas.
  Canvas* parentCanvas() const;
  bool isRootCanvas() const { return parentCanvas() == nullptr; }
  Canvas* rootCanvas();
  // The canvas whose layer and order this one draws and hits with: itself when root or overriding.
  Canvas* sortingCanvas();
  int sortingLayerIndex();
  int effectiveSortingOrder();
  // Canvas units per screen pixel's worth of the reference: 1 at the reference resolution. Nested canvases
  // report their root's; world-space canvases 1.
  float scaleFactor() const;
  // A root screen-space canvas's size in canvas units (the screen divided by the scale factor).
  Vec2 screenCanvasSize() const;
  // Centres, scales and sizes a root screen-space canvas on the main camera (the layout step calls it).
  void ApplyScreenLayout();

  void Awake() override;

  static void Reflect(auto& t) {
    t.Field("renderMode", &Canvas::renderMode);
    t.Field("sortingLayerName", &Canvas::sortingLayerName);
    t.Field("sortingOrder", &Canvas::sortingOrder);
    t.Field("overrideSorting", &Canvas::overrideSorting);
    t.Field("planeDistance", &Canvas::planeDistance);
    t.Field("scaleMode", &Canvas::scaleMode);
    t.Field("referenceResolution", &Canvas::referenceResolution);
    t.Field("screenMatchMode", &Canvas::screenMatchMode);
    t.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    t.Field("constantScaleFactor", &Canvas::constantScaleFactor);
    t.Field("referencePixelsPerUnit", &Canvas::referencePixelsPerUnit);
  }
};

// ---- graphics ----

class Graphic : public Component {
 public:
  Color color = Color::White();
  bool raycastTarget = true;
  // Multiplied into the drawn colour; selectables set it for their pressed and disabled looks.
  Color tint = Color::White();

  Color renderColor() const {
    return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a};
  }
  RectTransform* rectTransform() const { return GetComponent<RectTransform>(); }
  // The nearest enabled canvas on this object or above it.
  Canvas* canvas() const;
  // Whether a world point hits this graphic's rect (the raycastTarget flag and enabled state are the caller's).
  virtual bool Raycast(Vec2 world) const;

  void Start() override;

  static void Reflect(auto& t) {
    t.Field("color", &Graphic::color);
    t.Field("raycastTarget", &Graphic::raycastTarget);
  }
};

enum class FillMethod { None, Horizontal, Vertical, Radial360 };
// Fill origins: horizontal 0 left, 1 right; vertical 0 bottom, 1 top; radial 0 bottom, 1 right, 2 top, 3 left.
// A radial fill sweeps an angle of fillAmount x 360 degrees about the centre, from the origin's edge, like a clock
// hand (clockwise by default).

class Image : public Graphic {
 public:
  std::shared_ptr<SpriteAsset> sprite;
  FillMethod fillMethod = FillMethod::None;
  int fillOrigin = 0;
  float fillAmount = 1;
  bool fillClockwise = true;
  bool preserveAspect = false;

  void SetFillAmount(float amount) { fillAmount = Clamp01(amount); }
  // Where the sprite is drawn in local space: the whole rect, or with preserveAspect the largest centred part of
  // it that has the sprite's aspect ratio.
  Rect DrawRect() const;
  // The visible part of the draw rect as triangles (three points each) in coordinates normalised to the draw rect
  // ((0,0) lower left, (1,1) upper right): they serve as both positions and texture coordinates.
  std::vector<Vec2> FillTriangles() const;

  static void Reflect(auto& t) {
    Graphic::Reflect(t);
    t.Field("sprite", &Image::sprite);
    t.Field("fillMethod", &Image::fillMethod);
    t.Field("fillOrigin", &Image::fillOrigin);
    t.Field("fillAmount", &Image::fillAmount);
    t.Field("fillClockwise", &Image::fillClockwise);
    t.Field("preserveAspect", &Image::preserveAspect);
  }
};

// ---- selectables ----

enum class Transition { None, ColorTint, Scale };

class Selectable : public Component {
 public:
  bool interactable = true;
  Transition transition = Transition::ColorTint;
  Ref<Graphic> targetGraphic;  // the graphic tinted; defaults to the Graphic on the same object
  Color normalColor = Color::White();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float pressedScale = 0.9f;  // Transition::Scale: the object's scale while pressed, relative to its own

  bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
  void SetInteractable(bool on);
  bool isPressed() const { return pressed_; }

  // What a click does; does nothing unless interactable.
  virtual void Click() {}

  // Called by the pointer dispatch: the pressed look on or off.
  void SetPressed(bool pressed);
  // Puts the tint for the current state on the target graphic (the layout step calls it every frame).
  void RefreshLook();

  void OnDisable() override;

  static void Reflect(auto& t) {
    t.Field("interactable", &Selectable::interactable);
    t.Field("transition", &Selectable::transition);
    t.Field("targetGraphic", &Selectable::targetGraphic);
    t.Field("normalColor", &Selectable::normalColor);
    t.Field("pressedColor", &Selectable::pressedColor);
    t.Field("disabledColor", &Selectable::disabledColor);
    t.Field("pressedScale", &Selectable::pressedScale);
  }

 private:
  Graphic* lookTarget() const;
  bool pressed_ = false;
  float appliedScale_ = 0;  // the factor applied to the scale while pressed, 0 when none
};

class Button : public Selectable {
 public:
  std::vector<PersistentCall> onClick;  // bound in scene files
  Signal onClickListeners;              // code listeners, after the bound calls

  void Click() override;

  static void Reflect(auto& t) {
    Selectable::Reflect(t);
    t.Field("onClick", &Button::onClick);
  }
};

class Toggle : public Selectable {
 public:
  bool isOn = true;
  Ref<Graphic> graphic;  // shown while on
  // Bound calls get the new value as their argument unless they carry one of their own.
  std::vector<PersistentCall> onValueChanged;
  Event<Toggle*, bool> onValueChangedListeners;

  void SetIsOn(bool on, bool notify = true);
  void Click() override;
  void Start() override;

  static void Reflect(auto& t) {
    Selectable::Reflect(t);
    t.Field("isOn", &Toggle::isOn);
    t.Field("graphic", &Toggle::graphic);
    t.Field("onValueChanged", &Toggle::onValueChanged);
  }
};

// ---- scroll view ----

class ScrollRect : public Component {
 public:
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;
  bool horizontal = true;
  bool vertical = true;
  bool inertia = true;
  float decelerationRate = 0.135f;  // share of the velocity left after one second
  std::vector<PersistentCall> onBeginDrag, onDrag, onEndDrag;
  Signal onBeginDragListeners, onDragListeners, onEndDragListeners;
  // Content units per second (unscaled time), along the enabled axes.
  Vec2 velocity{};

  bool isDragging() const { return dragging_; }
  void StopMovement() { velocity = {}; }

  // Called by the pointer dispatch.
  void BeginDrag();
  // A frame of dragging: the pointer moved by screenDelta pixels during dt unscaled seconds.
  void DragBy(Vec2 screenDelta, float dt);
  void EndDrag();

  void Start() override;
  void Update() override;
  void OnDisable() override;

  static void Reflect(auto& t) {
    t.Field("content", &ScrollRect::content);
    t.Field("viewport", &ScrollRect::viewport);
    t.Field("horizontal", &ScrollRect::horizontal);
    t.Field("vertical", &ScrollRect::vertical);
    t.Field("inertia", &ScrollRect::inertia);
    t.Field("decelerationRate", &ScrollRect::decelerationRate);
    t.Field("onBeginDrag", &ScrollRect::onBeginDrag);
    t.Field("onDrag", &ScrollRect::onDrag);
    t.Field("onEndDrag", &ScrollRect::onEndDrag);
  }

 private:
  Vec2 MoveContent(Vec2 screenDelta);  // returns the movement in content units
  bool dragging_ = false;
};

// ---- queries and steps ----

struct UiGraphicEntry {
  Graphic* graphic;
  Canvas* sortingCanvas;
  int layer;  // index in SortingLayers
  int order;  // order in layer
};

// Every active, enabled graphic of the active canvases, back to front.
std::vector<UiGraphicEntry> CollectUiGraphics(Runtime& rt);
// The raycast-target graphics under a screen point, front first.
std::vector<Graphic*> RaycastUi(Runtime& rt, Vec2 screenPos);
bool IsPointerOverUi(Runtime& rt, Vec2 screenPos);
// The layout step: screen-space canvases, then every RectTransform in hierarchy order; refreshes selectable looks.
void UpdateUiLayout(Runtime& rt);

// Registers RectTransform, Canvas, Image, Button, Toggle and ScrollRect.
void RegisterUiComponents(Registry& registry);

namespace ui_detail {
// What the UI remembers of the pointer between frames.
struct PointerDispatch {
  Ref<Selectable> pressed;   // interactable when pressed
  Ref<ScrollRect> dragTarget;
  bool dragging = false;
  bool eligibleForClick = false;
};
void DispatchPointer(Runtime& rt, const Input& input, PointerDispatch& state);
}  // namespace ui_detail

}  // namespace rt
