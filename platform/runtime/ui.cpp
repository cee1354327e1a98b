/*
 * Turns sorting layer names into draw ranks, lays out anchored rectangles under canvases fitted to
 * the camera, and converts pointer input into presses, clicks and scroll drags. Layout goes from
 * parent to child: UpdateUiLayout walks the active objects from the roots and each rect writes its
 * result into its transform. CollectUiGraphics orders the visible graphics from back to front, and
 * RaycastUi reads that list backwards to find the topmost hit. DispatchPointer starts from that
 * hit and keeps the pressed Selectable and the ScrollRect in a PointerDispatch between calls.
 * RaycastUi tests transforms as they stand, so layout has to be up to date before pointer dispatch
 * runs.
 */
#include "platform/runtime/ui.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <mutex>
#include <set>
#include <unordered_map>

#include "platform/runtime/camera.h"
#include "platform/runtime/input.h"
#include "platform/runtime/log.h"
#include "platform/runtime/runtime.h"

namespace rt {

// ---------------------------------------------------------------------------------------------------------------
// Sorting layers
// ---------------------------------------------------------------------------------------------------------------

namespace ui_detail {

// The shared layer list. A name's position in `names` is its sort rank, and the functions that
// touch these fields hold `mutex` while they do.
struct LayerStore {
  std::mutex mutex;
  bool loaded = false;
  std::vector<std::string> names;
  // Unknown names already logged, so a lookup repeated on each sort writes one line instead of
  // flooding the log.
  std::set<std::string, std::less<>> reportedUnknown;
};

LayerStore& Layers() {
  static LayerStore store;
  return store;
}

// Checks a candidate list; logs why it is refused.
bool ValidLayerList(const std::vector<std::string>& names, std::string_view source) {
  if (names.empty()) {
    LogErrorf("Sorting layers from {}: the list is empty", source);
    return false;
  }
  std::set<std::string> seen;
  for (auto& n : names) {
    if (n.empty()) {
      LogErrorf("Sorting layers from {}: a layer has no name", source);
      return false;
    }
    if (!seen.insert(n).second) {
      LogErrorf("Sorting layers from {}: \"{}\" is listed twice", source, n);
      return false;
    }
  }
  // IndexOf falls back to the rank of this layer for unknown names, so a list without it is
  // refused.
  if (!seen.count(std::string(SortingLayers::kDefault))) {
    LogErrorf("Sorting layers from {}: the list has no \"Default\" layer", source);
    return false;
  }
  return true;
}

// Reads {"layers": [...]}; nothing (and a log line) for a missing or malformed file.
std::optional<std::vector<std::string>> ReadLayerFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) {
    LogErrorf("Sorting layers: cannot read {}", file.string());
    return std::nullopt;
  }
  Json doc;
  try {
    doc = Json::parse(in);
  } catch (const Json::exception& e) {
    LogErrorf("Sorting layers: {} is not valid JSON: {}", file.string(), e.what());
    return std::nullopt;
  }
  // `contains` is tested before `doc["layers"]` because operator[] on a mutable JSON object would
  // insert a null entry for an absent key.
  if (!doc.is_object() || !doc.contains("layers") || !doc["layers"].is_array()) {
    LogErrorf("Sorting layers: {} needs a \"layers\" array of names", file.string());
    return std::nullopt;
  }
  std::vector<std::string> names;
  for (auto& v : doc["layers"]) {
    // One bad entry refuses the whole file. Skipping it would silently shift the rank of the
    // layers after it.
    if (!v.is_string()) {
      LogErrorf("Sorting layers: {}: every layer must be a name, found {}", file.string(), v.dump());
      return std::nullopt;
    }
    names.push_back(v.get<std::string>());
  }
  if (!ValidLayerList(names, file.string())) return std::nullopt;
  return names;
}

// Loads the list on first use. The caller must hold the store's mutex; for that reason the result
// is written straight into the store, since going through SortingLayers::Set would lock the same
// non-recursive mutex twice.
void EnsureLayersLoaded(LayerStore& s) {
  if (s.loaded) return;
  // Set before the read, so a file that fails is tried once and the built-in list then stays in
  // force.
  s.loaded = true;
  auto file = std::filesystem::path(WP_ASSETS_DIR) / "sorting_layers.json";
  if (auto names = ReadLayerFile(file)) {
    s.names = std::move(*names);
  } else {
    LogError("Sorting layers: using the built-in list");
    s.names = SortingLayers::BuiltIn();
  }
}

}  // namespace ui_detail

const std::vector<std::string>& SortingLayers::BuiltIn() {
  // This list is installed without passing through ValidLayerList, so an edit must itself keep the
  // names unique and non-empty and keep "Default" among them.
  static const std::vector<std::string> names = {"Background", "Default", "Holders", "PuzzleElements",
                                                 "Animations", "Effects", "modal1",  "modal2"};
  return names;
}

const std::vector<std::string>& SortingLayers::Names() {
  auto& s = ui_detail::Layers();
  std::lock_guard<std::mutex> lock(s.mutex);
  ui_detail::EnsureLayersLoaded(s);
  return s.names;
}

// Scans for the name and notes the default layer's rank on the way, so the fallback needs no
// second pass. With the built-in list, "Effects" gives 5 and an unknown name gives 1, the rank of
// "Default".
int SortingLayers::IndexOf(std::string_view name) {
  auto& s = ui_detail::Layers();
  std::lock_guard<std::mutex> lock(s.mutex);
  ui_detail::EnsureLayersLoaded(s);
  int def = 0;
  for (size_t i = 0; i < s.names.size(); ++i) {
    if (s.names[i] == name) return static_cast<int>(i);
    if (s.names[i] == kDefault) def = static_cast<int>(i);
  }
  if (s.reportedUnknown.insert(std::string(name)).second)
    LogErrorf("Sorting layer \"{}\" does not exist; it sorts as \"Default\"", name);
  return def;
}

bool SortingLayers::Exists(std::string_view name) {
  const auto& names = Names();
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Replaces the whole list or nothing: validation comes first, so a refused list leaves the current
// one in place.
bool SortingLayers::Set(std::vector<std::string> names) {
  if (!ui_detail::ValidLayerList(names, "code")) return false;
  auto& s = ui_detail::Layers();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Without this, the first lookup after an early Set would load the default file over the list
  // given here.
  s.loaded = true;
  s.names = std::move(names);
  // The old reports refer to the old list; a name still unknown in the new one is logged again.
  s.reportedUnknown.clear();
  return true;
}

bool SortingLayers::LoadFile(const std::filesystem::path& file) {
  auto names = ui_detail::ReadLayerFile(file);
  if (!names) return false;
  return Set(std::move(*names));
}

// ---------------------------------------------------------------------------------------------------------------
// RectTransform
// ---------------------------------------------------------------------------------------------------------------

namespace ui_detail {
// The canvas that drives this object's rect: an enabled root canvas in screen space on the same object.
Canvas* DrivingCanvas(const GameObject* o) {
  auto* c = o->GetComponent<Canvas>();
  return (c && c->enabled() && c->IsScreenSpace() && c->isRootCanvas()) ? c : nullptr;
}
bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
}  // namespace ui_detail

// Looks at the immediate parent object and no further. If that object has no RectTransform, this
// rect counts as parentless: its size is plain sizeDelta and ApplyLayout leaves its position
// alone.
RectTransform* RectTransform::parentRect() const {
  GameObject* p = gameObject() ? gameObject()->parentObject() : nullptr;
  return p ? p->GetComponent<RectTransform>() : nullptr;
}

// Recomputed through the parents on each call, with nothing cached. Under a parent 800 wide,
// anchors 0.25 and 0.75 with a sizeDelta of 20 give 800 * 0.5 + 20 = 420.
Vec2 RectTransform::size() const {
  if (Canvas* c = ui_detail::DrivingCanvas(gameObject())) return c->screenCanvasSize();
  if (RectTransform* p = parentRect()) {
    Vec2 ps = p->size();
    return {ps.x * (anchorMax.x - anchorMin.x) + sizeDelta.x, ps.y * (anchorMax.y - anchorMin.y) + sizeDelta.y};
  }
  return sizeDelta;
}

// The rect in local space, where the pivot is the origin. A size of 200 x 100 with pivot (0.5, 0)
// spans x from -100 to 100 and y from 0 to 100.
Rect RectTransform::rect() const {
  Vec2 s = size();
  return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

// The point in the parent's local space from which anchoredPosition is measured: the pivot's
// fraction of the way between the two anchors. For a parent spanning x from -400 to 400, anchors 0
// and 1 with pivot 0.25 give -400 + 800 * 0.25 = -200.
Vec2 RectTransform::AnchorReference() const {
  RectTransform* p = parentRect();
  if (!p) return {};
  Rect pr = p->rect();
  Vec2 ref{anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x, anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y};
  return {pr.x + pr.width * ref.x, pr.y + pr.height * ref.y};
}

// Records the starting position so the first layout can tell a later direct move from the original
// placement. A baseline that is already set, as CopyLayoutState does, is kept.
void RectTransform::Awake() {
  if (!baselineSet_) {
    baseline_ = transform().localPosition().xy();
    baselineSet_ = true;
  }
}

void RectTransform::CopyLayoutState(RectTransform& dst, const RectTransform& src) {
  // The copy starts with the original's local position; a move after the copy (an instantiate at a world
  // position) is then seen as a direct move at the copy's first layout.
  dst.baseline_ = src.baselineSet_ ? src.baseline_ : src.transform().localPosition().xy();
  dst.baselineSet_ = true;
  // Carried over so that a copy of an object already laid out does not trigger the first-layout
  // warning about a replaced position.
  dst.laidOut_ = src.laidOut_;
}

// Reconciles the two ways to place an object. If the transform was moved directly since the last
// layout, that move is converted into anchoredPosition; otherwise anchors and anchoredPosition
// decide and the transform follows.
void RectTransform::ApplyLayout() {
  if (IsDestroyed() || !gameObject()) return;
  if (Canvas* c = ui_detail::DrivingCanvas(gameObject())) {
    c->ApplyScreenLayout();
  } else if (parentRect()) {
    Vec3 lp = transform().localPosition();
    Vec2 ref = AnchorReference();
    // baseline_ is the position the last layout wrote, so a difference means someone moved the
    // transform. With ref.x 100 and baseline 130, a move to 150 turns anchoredPosition.x into 50.
    // When the parent merely resizes, the position still equals the baseline, so anchoredPosition
    // stays and the object follows its anchor. A non-finite position is not taken over.
    if (baselineSet_ && lp.xy() != baseline_ && ui_detail::Finite(lp.xy())) anchoredPosition = lp.xy() - ref;
    if (!ui_detail::Finite(anchoredPosition)) {
      LogErrorf("RectTransform of \"{}\": anchored position is not a number; using (0, 0)", gameObject()->name());
      anchoredPosition = {};
    }
    Vec2 want = ref + anchoredPosition;
    // Warns at the first layout alone, and for a non-zero position more than half a unit away, so
    // untouched defaults and rounding stay quiet.
    if (!laidOut_ && (lp.x != 0 || lp.y != 0) && Vec2::Distance(want, lp.xy()) > 0.5f)
      LogWarningf("\"{}\": its transform position ({}, {}) is replaced by its RectTransform's ({}, {}); "
                  "place UI objects with anchoredPosition",
                  gameObject()->name(), lp.x, lp.y, want.x, want.y);
    laidOut_ = true;
    // Writes only on a real difference, so hasChanged is not raised by a layout that moves
    // nothing. The z value is kept.
    if (want != lp.xy()) {
      transform().SetLocalPosition({want, lp.z});
      hasChanged = true;
    }
    // The next layout compares against this exactly, so it has to be the same value that was
    // written to the transform.
    baseline_ = want;
    baselineSet_ = true;
  }
  Vec2 s = size();
  // A size change raises hasChanged too, even if the position stayed. sizeKnown_ makes the first
  // layout count as a change whatever the size is.
  if (!sizeKnown_ || s != lastSize_) {
    hasChanged = true;
    lastSize_ = s;
    sizeKnown_ = true;
  }
}

// Collects the rects from this one upwards, then lays them out in reverse so each parent is placed
// before its child. The climb ends at the first parent object without a RectTransform.
void RectTransform::ApplyLayoutChain() {
  std::vector<RectTransform*> chain;
  for (RectTransform* r = this; r; r = r->parentRect()) chain.push_back(r);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->ApplyLayout();
}

void RectTransform::SetAnchoredPosition(Vec2 p) {
  ApplyLayout();  // take in a pending direct move first
  anchoredPosition = p;
  ApplyLayout();
}

void RectTransform::SetSizeDelta(Vec2 s) {
  ApplyLayout();
  sizeDelta = s;
  ApplyLayout();
}

// Solves size() for sizeDelta. For a width of 600 under a parent 800 wide with anchors 0 and 1,
// sizeDelta.x becomes 600 - 800 = -200.
void RectTransform::SetSize(Vec2 s) {
  Vec2 parent = parentRect() ? parentRect()->size() : Vec2{};
  SetSizeDelta({s.x - parent.x * (anchorMax.x - anchorMin.x), s.y - parent.y * (anchorMax.y - anchorMin.y)});
}

// Moves the min corner and keeps the max corner still. With pivot 0.5, shifting the left edge
// right by 10 takes 10 off the width and moves the pivot by 5, so the right edge stays where it
// was.
void RectTransform::SetOffsetMin(Vec2 v) {
  ApplyLayout();
  Vec2 d = v - offsetMin();
  sizeDelta -= d;
  anchoredPosition += Vec2{d.x * (1 - pivot.x), d.y * (1 - pivot.y)};
  ApplyLayout();
}

// The mirror case: the min corner stays still, so the pivot moves by its own fraction of the
// change.
void RectTransform::SetOffsetMax(Vec2 v) {
  ApplyLayout();
  Vec2 d = v - offsetMax();
  sizeDelta += d;
  anchoredPosition += Vec2{d.x * pivot.x, d.y * pivot.y};
  ApplyLayout();
}

void RectTransform::SetAnchor(AnchorPreset preset) {
  ApplyLayout();
  switch (preset) {
    case AnchorPreset::StretchAll:
      anchorMin = {0, 0};
      anchorMax = {1, 1};
      sizeDelta = {};
      anchoredPosition = {};
      break;
    case AnchorPreset::Center: {
      // Size and position are read before the anchors change, because size() depends on them. This
      // preset keeps the object's size and place and changes what they are measured from.
      Vec2 keepSize = size();
      Vec2 keepLocal = transform().localPosition().xy();
      anchorMin = anchorMax = {0.5f, 0.5f};
      sizeDelta = keepSize;
      // Must follow the anchor assignment: AnchorReference() has to use the new anchors for the
      // object to stay where it is.
      anchoredPosition = keepLocal - AnchorReference();
      break;
    }
  }
  ApplyLayout();
}

// For a positive size the corners run bottom left, top left, top right, bottom right.
std::array<Vec2, 4> RectTransform::GetLocalCorners() const {
  Rect r = rect();
  return {Vec2{r.x, r.y}, Vec2{r.x, r.yMax()}, Vec2{r.xMax(), r.yMax()}, Vec2{r.xMax(), r.y}};
}

std::array<Vec3, 4> RectTransform::GetWorldCorners() {
  // The world matrix depends on the transforms above this one, so the chain is laid out first and
  // the result does not depend on when the layout step last ran.
  ApplyLayoutChain();
  Affine m = transform().LocalToWorld();
  float z = transform().position().z;
  auto local = GetLocalCorners();
  std::array<Vec3, 4> out;
  for (size_t i = 0; i < 4; ++i) out[i] = Vec3(m.Apply(local[i]), z);
  return out;
}

// Brings the point into local space, so rotation and scale need no separate handling. A transform
// with no inverse, such as one scaled to zero, is not hit.
bool RectTransform::ContainsWorldPoint(Vec2 world) const {
  Rect r = rect();
  // Written as a negated test so that a NaN size is rejected together with zero and negative ones.
  if (!(r.width > 0 && r.height > 0)) return false;
  auto local = transform().InverseTransformPoint(world);
  if (!local || !ui_detail::Finite(*local)) return false;
  return r.Contains(*local);
}

// ---------------------------------------------------------------------------------------------------------------
// Canvas
// ---------------------------------------------------------------------------------------------------------------

Canvas* Canvas::parentCanvas() const {
  // Starts at the parent object, so another canvas on the same object does not count, and disabled
  // canvases are passed over.
  for (GameObject* o = gameObject()->parentObject(); o; o = o->parentObject())
    for (auto* c : o->GetComponents<Canvas>())
      if (c->enabled()) return c;
  return nullptr;
}

Canvas* Canvas::rootCanvas() {
  Canvas* c = this;
  while (Canvas* p = c->parentCanvas()) c = p;
  return c;
}

// Finds the canvas whose layer and order apply: the first one with overrideSorting going upwards
// from this one, or the topmost if none has it.
Canvas* Canvas::sortingCanvas() {
  Canvas* c = this;
  while (!c->overrideSorting) {
    Canvas* p = c->parentCanvas();
    if (!p) break;
    c = p;
  }
  return c;
}

int Canvas::sortingLayerIndex() { return SortingLayers::IndexOf(sortingCanvas()->sortingLayerName); }
int Canvas::effectiveSortingOrder() { return sortingCanvas()->sortingOrder; }

namespace ui_detail {
// Screen pixels per canvas unit. Unusable settings are logged and replaced, so a bad configuration
// value cannot lead to a division by zero or a negative scale.
float ScreenScaleFactor(const Canvas& c, Vec2 screen) {
  if (c.scaleMode == CanvasScaleMode::ConstantPixelSize) {
    if (c.constantScaleFactor > 0 && std::isfinite(c.constantScaleFactor)) return c.constantScaleFactor;
    LogErrorf("Canvas \"{}\": scale factor {} is not positive; using 1", c.gameObject()->name(),
              c.constantScaleFactor);
    return 1;
  }
  Vec2 ref = c.referenceResolution;
  if (!(ref.x > 0 && ref.y > 0) || !Finite(ref)) {
    LogErrorf("Canvas \"{}\": reference resolution {} x {} is not positive; using 2208 x 1242", c.gameObject()->name(),
              ref.x, ref.y);
    ref = kDesignSizeLandscape;
  }
  // With a reference of 1000 x 1000 on a 2000 x 1000 screen, sx is 2 and sy is 1. Expand takes 1
  // and the canvas is 2000 x 1000 units, at least the reference on both axes; Shrink takes 2 and
  // it is 1000 x 500, at most the reference.
  float sx = screen.x / ref.x, sy = screen.y / ref.y;
  switch (c.screenMatchMode) {
    case ScreenMatchMode::Expand:
      return std::min(sx, sy);
    case ScreenMatchMode::Shrink:
      return std::max(sx, sy);
    case ScreenMatchMode::MatchWidthOrHeight: {
      float m = Clamp01(c.matchWidthOrHeight);
      // Blended in log space so that doubling and halving cancel out: sx 2 and sy 0.5 with m 0.5
      // give 1, where a plain average would give 1.25.
      return std::exp2(Lerp(std::log2(sx), std::log2(sy), m));
    }
  }
  // Reached when screenMatchMode holds a value outside the cases above; it then acts like Expand.
  return std::min(sx, sy);
}
}  // namespace ui_detail

// The topmost canvas decides for the whole nest, so scale settings on a nested canvas have no
// effect here. A root that is not in screen space gives 1.
float Canvas::scaleFactor() const {
  const Canvas* root = this;
  while (const Canvas* p = root->parentCanvas()) root = p;
  if (!root->IsScreenSpace()) return 1;
  return ui_detail::ScreenScaleFactor(*root, Camera::Main().screenSize());
}

Vec2 Canvas::screenCanvasSize() const { return Camera::Main().screenSize() / scaleFactor(); }

// Centres the canvas on the camera, removes its rotation and scales it so that one canvas unit
// covers scaleFactor() pixels. Each transform value is written only when it differs.
void Canvas::ApplyScreenLayout() {
  Camera& cam = Camera::Main();
  float worldScale = cam.worldUnitsPerPixel() * scaleFactor();
  Transform& t = transform();
  Vec3 camPos = cam.position();
  Vec3 now = t.position();
  if (now.x != camPos.x || now.y != camPos.y) t.SetPosition({camPos.x, camPos.y, now.z});
  if (t.rotation() != 0) t.SetRotation(0);
  // The wanted scale is a world scale, so the parent's scale is divided out. A parent scale of
  // zero leaves the value undivided rather than producing infinity.
  Vec3 parentScale = t.parent() ? t.parent()->lossyScale() : Vec3{1, 1, 1};
  auto div = [](float a, float b) { return b == 0 ? a : a / b; };
  Vec3 ls = t.localScale();
  Vec3 want{div(worldScale, parentScale.x), div(worldScale, parentScale.y), ls.z};
  if (want != ls) t.SetLocalScale(want);
  if (auto* r = GetComponent<RectTransform>()) {
    // The canvas's own rect is an output of this step: values set on it by hand are overwritten at
    // the next layout.
    r->anchorMin = r->anchorMax = r->pivot = {0.5f, 0.5f};
    r->anchoredPosition = {};
    r->sizeDelta = screenCanvasSize();
  }
}

void Canvas::Awake() {
  if (IsScreenSpace() && isRootCanvas()) ApplyScreenLayout();
}

// ---------------------------------------------------------------------------------------------------------------
// Graphics
// ---------------------------------------------------------------------------------------------------------------

Canvas* Graphic::canvas() const {
  // Unlike Canvas::parentCanvas, the search includes the graphic's own object.
  for (GameObject* o = gameObject(); o; o = o->parentObject())
    for (auto* c : o->GetComponents<Canvas>())
      if (c->enabled()) return c;
  return nullptr;
}

// Tests the full rect, so the empty bars that preserveAspect leaves around a sprite still count as
// a hit.
bool Graphic::Raycast(Vec2 world) const {
  RectTransform* r = rectTransform();
  return r && r->ContainsWorldPoint(world);
}

void Graphic::Start() {
  if (!rectTransform())
    LogWarningf("{} on \"{}\" has no RectTransform: it is never drawn or hit", typeName(), gameObject()->name());
}

// Fits the sprite inside the rect without distortion and centres it. A 200 x 100 sprite in a 300 x
// 100 rect has aspect 2 against 3, so it is drawn 200 wide with 50 free on each side.
Rect Image::DrawRect() const {
  RectTransform* r = rectTransform();
  if (!r) return {};
  Rect rc = r->rect();
  if (!preserveAspect || !sprite || sprite->width <= 0 || sprite->height <= 0 || rc.width <= 0 || rc.height <= 0)
    return rc;
  float aspect = static_cast<float>(sprite->width) / static_cast<float>(sprite->height);
  if (rc.width / rc.height > aspect) {
    float w = rc.height * aspect;
    return {rc.x + (rc.width - w) * 0.5f, rc.y, w, rc.height};
  }
  float h = rc.width / aspect;
  return {rc.x, rc.y + (rc.height - h) * 0.5f, rc.width, h};
}

namespace ui_detail {
// Appends two triangles as six points, both wound the same way.
void PushQuad(std::vector<Vec2>& out, float x0, float y0, float x1, float y1) {
  out.insert(out.end(), {Vec2{x0, y0}, Vec2{x0, y1}, Vec2{x1, y1}, Vec2{x0, y0}, Vec2{x1, y1}, Vec2{x1, y0}});
}
// The point where a ray from the centre of the unit square at `degrees` leaves the square.
Vec2 SquareEdgePoint(float degrees) {
  float r = degrees * kDeg2Rad;
  float dx = std::cos(r), dy = std::sin(r);
  // Dividing by the larger component stretches the direction until it touches the square: 45
  // degrees gives the corner (1, 1). For a finite angle, m is at least about 0.7, so the division
  // is well defined.
  float m = std::max(std::fabs(dx), std::fabs(dy));
  return {0.5f + 0.5f * dx / m, 0.5f + 0.5f * dy / m};
}
}  // namespace ui_detail

// Returns the filled part as a triangle list, three points each, in unit square coordinates. The
// list is empty when nothing is filled; a non-finite amount counts as 0, and FillMethod::None
// ignores the amount.
std::vector<Vec2> Image::FillTriangles() const {
  std::vector<Vec2> out;
  float amount = std::isfinite(fillAmount) ? Clamp01(fillAmount) : 0.0f;
  int origin = fillOrigin;
  // Corrects the local copy of the origin; the component's own field keeps its value.
  auto checkOrigin = [&](int count) {
    if (origin < 0 || origin >= count) {
      LogWarningf("Image on \"{}\": fill origin {} does not exist for this fill method; using 0",
                  gameObject() ? gameObject()->name() : std::string("?"), origin);
      origin = 0;
    }
  };
  switch (fillMethod) {
    case FillMethod::None:
      ui_detail::PushQuad(out, 0, 0, 1, 1);
      break;
    case FillMethod::Horizontal:
      checkOrigin(2);
      if (amount > 0) {
        if (origin == 0) ui_detail::PushQuad(out, 0, 0, amount, 1);
        else ui_detail::PushQuad(out, 1 - amount, 0, 1, 1);
      }
      break;
    case FillMethod::Vertical:
      checkOrigin(2);
      if (amount > 0) {
        if (origin == 0) ui_detail::PushQuad(out, 0, 0, 1, amount);
        else ui_detail::PushQuad(out, 0, 1 - amount, 1, 1);
      }
      break;
    case FillMethod::Radial360: {
      checkOrigin(4);
      if (amount <= 0) break;
      // Angles in degrees, counterclockwise from the right. Clockwise filling runs the sweep in
      // the negative direction.
      static constexpr float kStart[4] = {270, 0, 90, 180};  // bottom, right, top, left
      float start = kStart[origin];
      float sweep = amount * 360.0f;
      float dir = fillClockwise ? -1.0f : 1.0f;
      // The fan's rim: the start point, every corner passed, the end point.
      std::vector<Vec2> rim{ui_detail::SquareEdgePoint(start)};
      std::vector<std::pair<float, Vec2>> corners;
      for (auto [angle, corner] : {std::pair{45.0f, Vec2{1, 1}}, std::pair{135.0f, Vec2{0, 1}},
                                   std::pair{225.0f, Vec2{0, 0}}, std::pair{315.0f, Vec2{1, 0}}}) {
        // Degrees swept before this corner is reached. Adding 720 keeps fmod's argument positive:
        // going clockwise from 0 to the corner at 315 gives -315 + 720 = 405, hence 45.
        float travel = std::fmod(dir * (angle - start) + 720.0f, 360.0f);
        // Strictly less, because a corner exactly at the end of the sweep is added as the end
        // point, and a second copy would make an empty triangle.
        if (travel < sweep) corners.emplace_back(travel, corner);
      }
      // The corners were visited by angle; the fan needs them in the order the sweep passes them.
      std::sort(corners.begin(), corners.end(), [](auto& a, auto& b) { return a.first < b.first; });
      for (auto& c : corners) rim.push_back(c.second);
      // A full circle ends on the very first point, so rounding cannot leave a gap at the seam.
      rim.push_back(amount >= 1 ? rim.front() : ui_detail::SquareEdgePoint(start + dir * sweep));
      Vec2 centre{0.5f, 0.5f};
      // One triangle per rim segment. A clockwise fill of 0.25 from the bottom has the rim (0.5,
      // 0), (0, 0), (0, 0.5) and so gives two triangles.
      for (size_t i = 0; i + 1 < rim.size(); ++i) out.insert(out.end(), {centre, rim[i], rim[i + 1]});
      break;
    }
  }
  return out;
}

// ---------------------------------------------------------------------------------------------------------------
// Selectables
// ---------------------------------------------------------------------------------------------------------------

Graphic* Selectable::lookTarget() const {
  if (Graphic* g = targetGraphic.get()) return g;
  return GetComponent<Graphic>();
}

void Selectable::SetInteractable(bool on) {
  interactable = on;
  // Ends a running press first, so its scale is undone. RefreshLook is still called below because
  // SetPressed returns early when nothing was pressed.
  if (!on) SetPressed(false);
  RefreshLook();
}

void Selectable::SetPressed(bool pressed) {
  // Keeps the scale factor from being applied or undone twice on repeated calls.
  if (pressed == pressed_) return;
  pressed_ = pressed;
  if (IsDestroyed() || !gameObject()) return;
  Transform& t = transform();
  // Zero and non-finite factors are left out because the release divides by the factor.
  if (pressed && transition == Transition::Scale && std::isfinite(pressedScale) && pressedScale != 0) {
    Vec3 s = t.localScale();
    t.SetLocalScale({s.x * pressedScale, s.y * pressedScale, s.z});
    // Remembers the factor in use, so changing pressedScale or transition during the press does
    // not upset the undo. Zero means no factor is applied.
    appliedScale_ = pressedScale;
  } else if (!pressed && appliedScale_ != 0) {
    // Undo the factor rather than restore a saved scale, so a scale animation meanwhile is kept.
    Vec3 s = t.localScale();
    t.SetLocalScale({s.x / appliedScale_, s.y / appliedScale_, s.z});
    appliedScale_ = 0;
  }
  RefreshLook();
}

void Selectable::RefreshLook() {
  if (transition != Transition::ColorTint) return;
  // Disabled takes precedence over pressed, and pressed over normal.
  if (Graphic* g = lookTarget()) g->tint = !interactable ? disabledColor : (pressed_ ? pressedColor : normalColor);
}

// Ends the press here so a disabled control does not keep its pressed scale or colour.
void Selectable::OnDisable() { SetPressed(false); }

void Button::Click() {
  if (!IsInteractable()) return;
  if (auto* r = Runtime::CurrentOrNull()) r->registry().Invoke(onClick);
  Runtime::Guard("Button click listener", [&] { onClickListeners.Invoke(); });
}

void Toggle::SetIsOn(bool on, bool notify) {
  bool changed = isOn != on;
  isOn = on;
  // The graphic is synchronised even when the value did not change or notify is false; those two
  // conditions hold back the callbacks alone.
  if (Graphic* g = graphic.get()) g->SetEnabled(isOn);
  if (!changed || !notify) return;
  if (auto* r = Runtime::CurrentOrNull()) {
    // Works on a copy, because the new state is filled into the calls. Written into the stored
    // ones, it would make their arguments look set and pass an outdated value next time.
    auto calls = onValueChanged;
    for (auto& c : calls) {
      // A call configured with its own argument keeps it; the others receive the new state.
      if (c.arg.empty()) c.arg.value = on;
      r->registry().Invoke(c);
    }
  }
  Runtime::Guard("Toggle listener", [&] { onValueChangedListeners.Raise(this, on); });
}

void Toggle::Click() {
  if (IsInteractable()) SetIsOn(!isOn);
}

void Toggle::Start() {
  if (Graphic* g = graphic.get()) g->SetEnabled(isOn);
}

// ---------------------------------------------------------------------------------------------------------------
// ScrollRect
// ---------------------------------------------------------------------------------------------------------------

namespace ui_detail {
void InvokeAll(const std::vector<PersistentCall>& calls, Signal& listeners, const char* what) {
  if (!calls.empty())
    if (auto* r = Runtime::CurrentOrNull()) r->registry().Invoke(calls);
  Runtime::Guard(what, [&] { listeners.Invoke(); });
}

// Moves a RectTransform by a vector in its parent's space.
void MoveBy(RectTransform& c, Vec2 local) {
  // Under a parent rect the layout owns the local position, so the move goes through
  // anchoredPosition. Otherwise the transform is moved directly.
  if (c.parentRect()) {
    // Takes in a pending direct move before anchoredPosition is read for the sum. The layout
    // inside SetAnchoredPosition would come too late, as its argument is already computed by then.
    c.ApplyLayout();
    c.SetAnchoredPosition(c.anchoredPosition + local);
  } else {
    Vec3 p = c.transform().localPosition();
    c.transform().SetLocalPosition({p.x + local.x, p.y + local.y, p.z});
  }
}
}  // namespace ui_detail

// Converts a screen movement to world space and then into the space of the content's parent, and
// returns the part applied there. Without content or an invertible parent matrix nothing moves and
// the result is zero.
Vec2 ScrollRect::MoveContent(Vec2 screenDelta) {
  RectTransform* c = content.get();
  if (!c) return {};
  Vec2 world = Camera::Main().ScreenToWorldVector(screenDelta);
  Vec2 local = world;
  if (Transform* parent = c->transform().parent()) {
    auto inv = parent->LocalToWorld().Inverse();
    if (!inv) return {};
    local = inv->ApplyVector(world);
  }
  // Locked axes are dropped after the conversion, so they refer to the parent's axes even when the
  // parent is rotated.
  if (!horizontal) local.x = 0;
  if (!vertical) local.y = 0;
  if (local.x != 0 || local.y != 0) ui_detail::MoveBy(*c, local);
  return local;
}

void ScrollRect::BeginDrag() {
  dragging_ = true;
  velocity = {};
  ui_detail::InvokeAll(onBeginDrag, onBeginDragListeners, "ScrollRect begin-drag listener");
}

void ScrollRect::DragBy(Vec2 screenDelta, float dt) {
  if (!dragging_) return;
  Vec2 moved = MoveContent(screenDelta);
  // A zero time step still moves the content but leaves the velocity alone, as it would mean
  // dividing by zero.
  if (dt > 0) {
    // Smoothed, so one uneven frame does not decide the fling.
    Vec2 now = moved / dt;
    // The weight of the newest speed: 0.16 at a step of 0.016 s, and 1 from 0.1 s upwards, where
    // the new speed replaces the old one.
    float k = std::min(1.0f, dt * 10.0f);
    velocity = velocity + (now - velocity) * k;
  }
  if (moved.x != 0 || moved.y != 0) ui_detail::InvokeAll(onDrag, onDragListeners, "ScrollRect drag listener");
}

void ScrollRect::EndDrag() {
  if (!dragging_) return;
  dragging_ = false;
  // With inertia the smoothed velocity is kept, and Update carries the content on from it.
  if (!inertia) velocity = {};
  ui_detail::InvokeAll(onEndDrag, onEndDragListeners, "ScrollRect end-drag listener");
}

void ScrollRect::Start() {
  if (!content)
    LogWarningf("ScrollRect on \"{}\" has no content: dragging it moves nothing", gameObject()->name());
}

void ScrollRect::Update() {
  if (dragging_) return;
  if (!inertia) {
    velocity = {};
    return;
  }
  // The decay below approaches zero without reaching it for typical rates, so slow glides are cut
  // off at 1 unit per second.
  if (!ui_detail::Finite(velocity) || velocity.Length() < 1.0f) {
    velocity = {};
    return;
  }
  // Unscaled time keeps the glide independent of the game's time scale.
  float dt = GetTime().unscaledDeltaTime;
  if (dt <= 0) return;
  float rate = std::isfinite(decelerationRate) ? std::clamp(decelerationRate, 0.0f, 1.0f) : 0.0f;
  // The rate is the share of velocity left after one second, which makes the decay independent of
  // frame rate. With 0.25, a speed of 1000 falls to 500 after half a second.
  velocity = velocity * std::pow(rate, dt);
  Vec2 step = velocity * dt;
  // Clears the velocity as well, so speed on a locked axis cannot keep the glide running.
  if (!horizontal) step.x = 0, velocity.x = 0;
  if (!vertical) step.y = 0, velocity.y = 0;
  if (RectTransform* c = content.get()) ui_detail::MoveBy(*c, step);
}

void ScrollRect::OnDisable() {
  // A drag in progress ends at the release (the dispatch still delivers it); the glide stops now.
  velocity = {};
}

// ---------------------------------------------------------------------------------------------------------------
// Queries, layout step, pointer dispatch
// ---------------------------------------------------------------------------------------------------------------

namespace ui_detail {
// Walks depth first and adds an object's graphics before those of its children, so children come
// later and lie on top at equal sort keys. Inactive objects are skipped with everything below
// them.
void CollectFrom(GameObject* o, Canvas* sorting, std::vector<UiGraphicEntry>& out) {
  if (o->IsDestroyed() || !o->activeSelf()) return;
  if (auto* c = o->GetComponent<Canvas>()) {
    if (!c->enabled()) return;  // a disabled canvas shows nothing below it
    // The first canvas on the way down sets the sorting; a nested one replaces it only with
    // overrideSorting.
    if (!sorting || c->overrideSorting) sorting = c;
  }
  // Graphics with no canvas above them are left out. Layer and order start as zeros and are filled
  // in by CollectUiGraphics.
  if (sorting)
    for (auto& comp : o->components())
      if (auto* g = dynamic_cast<Graphic*>(comp.get()); g && !g->IsDestroyed() && g->enabled())
        out.push_back({g, sorting, 0, 0});
  for (size_t i = 0; i < o->children().size(); ++i) CollectFrom(o->children()[i].get(), sorting, out);
}

// Searches the object itself and then upwards, so a hit on a label inside a button finds the
// button. Disabled components are passed over in favour of the next one up.
template <class T>
T* NearestActive(GameObject* o) {
  for (; o; o = o->parentObject())
    for (auto* c : o->GetComponents<T>())
      if (c->isActiveAndEnabled()) return c;
  return nullptr;
}

void LayoutFrom(GameObject* o) {
  if (o->IsDestroyed() || !o->activeSelf()) return;
  if (auto* r = o->GetComponent<RectTransform>()) {
    r->ApplyLayout();
  } else if (Canvas* c = DrivingCanvas(o)) {
    // A screen canvas without a RectTransform still has to follow the camera; with one,
    // ApplyLayout above takes care of it.
    c->ApplyScreenLayout();
  }
  // Repeated at each layout so that a direct change to interactable or to the colours becomes
  // visible without a setter call.
  for (auto* s : o->GetComponents<Selectable>()) s->RefreshLook();
  for (size_t i = 0; i < o->children().size(); ++i) LayoutFrom(o->children()[i].get());
}
}  // namespace ui_detail

std::vector<UiGraphicEntry> CollectUiGraphics(Runtime& rt) {
  std::vector<UiGraphicEntry> out;
  for (size_t i = 0; i < rt.roots().size(); ++i) ui_detail::CollectFrom(rt.roots()[i].get(), nullptr, out);
  // Caches the sort keys per canvas, since IndexOf takes a lock and scans the names.
  std::unordered_map<Canvas*, std::pair<int, int>> keys;
  for (auto& e : out) {
    auto it = keys.find(e.sortingCanvas);
    if (it == keys.end())
      it = keys.emplace(e.sortingCanvas, std::pair{SortingLayers::IndexOf(e.sortingCanvas->sortingLayerName),
                                                   e.sortingCanvas->sortingOrder})
               .first;
    e.layer = it->second.first;
    e.order = it->second.second;
  }
  // Stable: hierarchy order stays the last key.
  std::stable_sort(out.begin(), out.end(), [](const UiGraphicEntry& a, const UiGraphicEntry& b) {
    // Layer outranks order: layer 1 with order 50 still lies below layer 2 with order 0.
    return a.layer != b.layer ? a.layer < b.layer : a.order < b.order;
  });
  return out;
}

// Returns the graphics under the point, topmost first. Those with raycastTarget off are left out
// and let the pointer through to what lies behind.
std::vector<Graphic*> RaycastUi(Runtime& rt, Vec2 screenPos) {
  std::vector<Graphic*> hits;
  if (!ui_detail::Finite(screenPos)) return hits;
  Vec2 world = rt.input().camera().ScreenToWorld(screenPos).xy();
  auto all = CollectUiGraphics(rt);
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if (it->graphic->raycastTarget && it->graphic->Raycast(world)) hits.push_back(it->graphic);
  return hits;
}

bool IsPointerOverUi(Runtime& rt, Vec2 screenPos) {
  // Lays out first, so a query made just after an object moved tests its new place.
  UpdateUiLayout(rt);
  return !RaycastUi(rt, screenPos).empty();
}

void UpdateUiLayout(Runtime& rt) {
  for (size_t i = 0; i < rt.roots().size(); ++i) ui_detail::LayoutFrom(rt.roots()[i].get());
}

namespace ui_detail {

// Handles one step of the press, hold and release sequence, with `st` as the memory between steps.
void DispatchPointer(Runtime& rt, const Input& input, PointerDispatch& st) {
  const PointerState& p = input.pointer();
  float dt = rt.time().unscaledDeltaTime;
  if (p.pressed) {
    st = {};
    auto hits = RaycastUi(rt, p.position);
    if (!hits.empty()) {
      // Only the topmost graphic counts. If it belongs to no control, it blocks whatever is behind
      // it.
      GameObject* o = hits.front()->gameObject();
      Selectable* s = NearestActive<Selectable>(o);
      if (s && s->IsInteractable()) {
        st.pressed = s;
        st.eligibleForClick = true;
        s->SetPressed(true);
      }
      // Both targets may be set, as with a button inside a scroll area. The distance the pointer
      // travels then decides between click and drag, and a control that is not interactable can
      // still be dragged.
      st.dragTarget = NearestActive<ScrollRect>(o);
    }
  } else if (p.held) {
    ScrollRect* sr = st.dragTarget.get();
    if (sr && sr->isActiveAndEnabled()) {
      if (!st.dragging) {
        if (Vec2::Distance(p.position, p.pressPosition) >= input.dragThreshold) {
          st.dragging = true;
          // Once the drag starts, the press can no longer become a click, even if the pointer
          // returns to the control.
          st.eligibleForClick = false;
          if (Selectable* s = st.pressed.get()) s->SetPressed(false);
          Runtime::Guard("ScrollRect begin drag", [&] {
            sr->BeginDrag();
            // The first step covers the whole way from the press point, so the content catches up
            // with the pointer: a drag that starts 12 pixels out moves by 12.
            sr->DragBy(p.position - p.pressPosition, dt);
          });
        }
      } else {
        Runtime::Guard("ScrollRect drag", [&] { sr->DragBy(p.delta, dt); });
      }
    }
  }
  // A separate test rather than another else branch, so a press and release arriving in the same
  // step are both handled.
  if (p.released) {
    if (st.dragging)
      if (ScrollRect* sr = st.dragTarget.get())
        Runtime::Guard("ScrollRect end drag", [&] {
          // Movement that arrives together with the release is applied before the drag ends.
          // EndDrag also runs for a ScrollRect disabled meanwhile, which would otherwise stay in
          // its dragging state.
          if (sr->isActiveAndEnabled() && (p.delta.x != 0 || p.delta.y != 0)) sr->DragBy(p.delta, dt);
          sr->EndDrag();
        });
    if (Selectable* s = st.pressed.get()) {
      // The pressed look is undone before Click, so listeners see the control at its normal scale.
      s->SetPressed(false);
      if (st.eligibleForClick && !p.canceled && s->IsInteractable()) {
        // A click needs the release to land on the same control, so the hit test is repeated at
        // the release position.
        auto hits = RaycastUi(rt, p.position);
        Selectable* under = hits.empty() ? nullptr : NearestActive<Selectable>(hits.front()->gameObject());
        if (under == s) Runtime::Guard("Button click", [&] { s->Click(); });
      }
    }
    st = {};
  }
}

}  // namespace ui_detail

// ---------------------------------------------------------------------------------------------------------------
// Registration
// ---------------------------------------------------------------------------------------------------------------

void RegisterUiComponents(Registry& registry) {
  TypeDesc& rect = registry.Add<RectTransform>("RectTransform");
  // A pseudo field that carries the private layout state through cloning. It is not meant for
  // files: loading it reports an error.
  FieldDesc layout;
  layout.name = "$layout";
  layout.load = [](Component&, const Json&, LoadContext& ctx) {
    ctx.Error("\"$layout\" is the runtime's own bookkeeping and cannot be set in a file");
  };
  layout.copy = [](Component& dst, const Component& src, CloneContext&) {
    RectTransform::CopyLayoutState(static_cast<RectTransform&>(dst), static_cast<const RectTransform&>(src));
  };
  rect.fields.push_back(std::move(layout));
  registry.Add<Canvas>("Canvas");
  registry.Add<Image>("Image");
  // Exposes Click as a method that can be invoked by name; the argument is ignored.
  registry.Add<Button>("Button").methods.push_back(
      {"Click", [](Component& c, const MethodArg&) { static_cast<Button&>(c).Click(); }});
  registry.Add<Toggle>("Toggle");
  registry.Add<ScrollRect>("ScrollRect");
}

}  // namespace rt
