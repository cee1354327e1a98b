#pragma once
// The rendering model: what is drawn and in which order. It has no window; a backend (platform/sdl) paints it.
//
// Renderers: SpriteRenderer, LineRenderer and ParticleSystem (particles.h) draw in world space; UI canvases draw
// their graphics (Image, Text, ...). Every renderer and every sorting canvas (a root canvas, or a nested one with
// overrideSorting) is one sortable unit with a key:
//   1. sorting layer (SortingLayers, assets/sorting_layers.json; "modal1" and "modal2" in front),
//   2. order in layer,
//   3. hierarchy order (a pre-order walk of the scene roots: parents before children, earlier siblings first).
// The depth (z) does not take part. A canvas draws all of its graphics at once, in hierarchy order; a screen-space
// overlay canvas draws after everything else. Only active objects and enabled components are drawn; the units of
// a disabled canvas, and everything below it, are not.
//
// Masks. A SpriteMask shows masked sprite renderers (maskInteraction VisibleInsideMask) only inside its shape and
// hides the ones with VisibleOutsideMask there. The shape is its sprite (pixels whose alpha reaches alphaCutoff),
// or without a sprite a rectangle: the object's RectTransform rect when it has one, else `size` around the
// object's position. Several masks add up. By default a mask applies to every masked renderer; with a custom
// range, only to renderers whose (layer, order) lies after the back bound and up to the front bound.
// UI graphics are clipped by every RectMask2D on their object or above it (its rect, under its full transform).
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/math.h"
#include "platform/runtime/object.h"
#include "platform/runtime/resources.h"
#include "platform/runtime/ui.h"

namespace rt {

class Registry;
class Runtime;

enum class SpriteDrawMode { Simple, Sliced };
enum class SpriteMaskInteraction { None, VisibleInsideMask, VisibleOutsideMask };

class SpriteRenderer : public Component {
 public:
  std::shared_ptr<SpriteAsset> sprite;
  Color color = Color::White();
  bool flipX = false;
  bool flipY = false;
  std::string sortingLayerName{SortingLayers::kDefault};
  int sortingOrder = 0;
  // Simple draws the sprite at its own size (pixels / pixelsPerUnit); Sliced stretches it to `size`.
  SpriteDrawMode drawMode = SpriteDrawMode::Simple;
  Vec2 size{1, 1};
  SpriteMaskInteraction maskInteraction = SpriteMaskInteraction::None;

  void SetSprite(std::shared_ptr<SpriteAsset> s) { sprite = std::move(s); }
  // The sprite's own size in world units before the transform (zero without a sprite).
  Vec2 spriteSize() const;
  // The drawn size before the transform: spriteSize() in Simple mode, `size` in Sliced mode.
  Vec2 drawnSize() const;
  // The drawn rectangle in local space (around the sprite's pivot).
  Rect localBounds() const;
  // The axis-aligned world rectangle around the drawn quad.
  Rect worldBounds() const;

  static void Reflect(auto& t) {
    t.Field("sprite", &SpriteRenderer::sprite);
    t.Field("color", &SpriteRenderer::color);
    t.Field("flipX", &SpriteRenderer::flipX);
    t.Field("flipY", &SpriteRenderer::flipY);
    t.Field("sortingLayerName", &SpriteRenderer::sortingLayerName);
    t.Field("sortingOrder", &SpriteRenderer::sortingOrder);
    t.Field("drawMode", &SpriteRenderer::drawMode);
    t.Field("size", &SpriteRenderer::size);
    t.Field("maskInteraction", &SpriteRenderer::maskInteraction);
  }
};

class SpriteMask : public Component {
 public:
  std::shared_ptr<SpriteAsset> sprite;  // none: a rectangle
  float alphaCutoff = 0.2f;
  Vec2 size{100, 100};                  // the rectangle without a sprite and without a RectTransform
  bool isCustomRangeActive = false;
  std::string frontSortingLayerName{SortingLayers::kDefault};
  int frontSortingOrder = 0;
  std::string backSortingLayerName{SortingLayers::kDefault};
  int backSortingOrder = 0;

  // The shape's rectangle in local space: the sprite's bounds around its pivot, the RectTransform's rect, or
  // `size` centred on the object.
  Rect localRect() const;
  // Whether this mask applies to a renderer on that layer and order.
  bool Affects(int layerIndex, int order) const;

  static void Reflect(auto& t) {
    t.Field("sprite", &SpriteMask::sprite);
    t.Field("alphaCutoff", &SpriteMask::alphaCutoff);
    t.Field("size", &SpriteMask::size);
    t.Field("isCustomRangeActive", &SpriteMask::isCustomRangeActive);
    t.Field("frontSortingLayerName", &SpriteMask::frontSortingLayerName);
    t.Field("frontSortingOrder", &SpriteMask::frontSortingOrder);
    t.Field("backSortingLayerName", &SpriteMask::backSortingLayerName);
    t.Field("backSortingOrder", &SpriteMask::backSortingOrder);
  }
};

// Clips the UI graphics of its object and of everything below it to its rect (scroll view viewports).
class RectMask2D : public Component {
 public:
  static void Reflect(auto&) {}
};

// A polyline of constant or tapering width (the editor's selection handles).
class LineRenderer : public Component {
 public:
  std::vector<Vec3> positions;
  bool useWorldSpace = true;  // false: positions are in the object's local space
  bool loop = false;          // joins the last point back to the first
  float startWidth = 4;
  float endWidth = 4;
  Color startColor = Color::White();
  Color endColor = Color::White();
  std::string sortingLayerName{SortingLayers::kDefault};
  int sortingOrder = 0;

  int positionCount() const { return static_cast<int>(positions.size()); }
  void SetPositionCount(int n);
  // An index outside the list is logged and ignored (or gives the origin).
  void SetPosition(int index, Vec3 p);
  Vec3 GetPosition(int index) const;
  void SetPositions(std::vector<Vec3> p) { positions = std::move(p); }
  void SetWidth(float w) { startWidth = endWidth = w; }
  void SetColor(Color c) { startColor = endColor = c; }
  // The points in world space.
  std::vector<Vec2> WorldPoints() const;

  static void Reflect(auto& t) {
    t.Field("positions", &LineRenderer::positions);
    t.Field("useWorldSpace", &LineRenderer::useWorldSpace);
    t.Field("loop", &LineRenderer::loop);
    t.Field("startWidth", &LineRenderer::startWidth);
    t.Field("endWidth", &LineRenderer::endWidth);
    t.Field("startColor", &LineRenderer::startColor);
    t.Field("endColor", &LineRenderer::endColor);
    t.Field("sortingLayerName", &LineRenderer::sortingLayerName);
    t.Field("sortingOrder", &LineRenderer::sortingOrder);
  }
};

// Where a text sits in its rect.
enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft,
                        LowerCenter, LowerRight };

// A UI text. Colour emoji and Arabic runs are drawn with the fonts of the font table (assets/fonts.json) when the
// text's own font lacks them; Arabic is shaped and laid out right to left, mixed runs in bidi order.
class Text : public Graphic {
 public:
  std::string text;
  std::shared_ptr<FontAsset> font;  // none: the font table's default font
  int fontSize = 40;                // in canvas units
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool wrap = true;                 // break lines at spaces to fit the rect's width
  float lineSpacing = 1;

  const std::string& GetText() const { return text; }
  void SetText(std::string t) { text = std::move(t); }
  void SetFont(std::shared_ptr<FontAsset> f) { font = std::move(f); }

  static void Reflect(auto& t) {
    Graphic::Reflect(t);
    t.Field("text", &Text::text);
    t.Field("font", &Text::font);
    t.Field("fontSize", &Text::fontSize);
    t.Field("alignment", &Text::alignment);
    t.Field("wrap", &Text::wrap);
    t.Field("lineSpacing", &Text::lineSpacing);
  }
};

// ---- the font table ----

// Fonts installed on the system, named in assets/fonts.json:
//   {"default": "NotoSans", "arabic": "NotoSansArabic", "emoji": "NotoColorEmoji",
//    "fonts": {"NotoSans": {"file": "/usr/share/fonts/...ttf"},
//              "NotoSansArabic": {"file": "...", "script": "Arab", "direction": "rtl"}, ...}}
struct FontInfo {
  std::string name;
  std::string file;
  std::string script;  // ISO 15924 code for shaping ("Arab"); empty: worked out by the shaper
  bool rightToLeft = false;
  bool emoji = false;  // a colour bitmap font
};

class FontTable {
 public:
  // Reads the table from the "fonts" text resource on first use; a missing or malformed table is logged and a
  // built-in one with the Debian paths is used.
  static FontTable& Instance();
  static FontTable FromJson(std::string_view text, std::string_view source);

  const FontInfo* Find(std::string_view name) const;
  // The entry whose file is that file; null for fonts outside the table.
  const FontInfo* FindByFile(std::string_view file) const;
  const FontInfo* Default() const { return Find(defaultName); }
  const FontInfo* Arabic() const { return Find(arabicName); }
  const FontInfo* Emoji() const { return Find(emojiName); }
  // A font asset for a table entry (shared while anyone holds it); null, logged once, for unknown names or
  // files that are not installed.
  std::shared_ptr<FontAsset> Load(std::string_view name);

  std::string defaultName = "NotoSans";
  std::string arabicName = "NotoSansArabic";
  std::string emojiName = "NotoColorEmoji";
  std::vector<FontInfo> fonts;

 private:
  std::vector<std::pair<std::string, std::weak_ptr<FontAsset>>> loaded_;
  std::vector<std::string> reported_;
};

// ---- the draw list ----

struct DrawItem {
  enum class Kind : uint8_t { Sprite, Particles, Line, Canvas };
  Kind kind = Kind::Sprite;
  int layer = 0;          // index in SortingLayers (an overlay canvas sorts after every layer)
  int order = 0;
  uint32_t sequence = 0;  // hierarchy order
  Component* component = nullptr;  // SpriteRenderer, ParticleSystem, LineRenderer, or the sorting Canvas
  uint32_t graphicsBegin = 0;      // Canvas: its graphics in DrawList::graphics
  uint32_t graphicsEnd = 0;
};

struct UiDraw {
  Graphic* graphic = nullptr;
  int clip = -1;  // innermost RectMask2D in DrawList::clips, -1 for none
};

struct UiClip {
  RectMask2D* mask = nullptr;
  int parent = -1;  // the next RectMask2D outwards
};

struct DrawList {
  std::vector<DrawItem> items;  // back to front
  std::vector<UiDraw> graphics;
  std::vector<UiClip> clips;
  std::vector<SpriteMask*> masks;  // active, enabled masks, in hierarchy order
  void Clear();
  // The masks that apply to a sprite renderer (none when its maskInteraction is None).
  void MasksFor(const DrawItem& item, std::vector<SpriteMask*>& out) const;
};

// Lays out the UI, then collects every drawable unit of the loaded scenes, sorted back to front. Reuses the
// list's storage.
void CollectDrawList(Runtime& rt, DrawList& out);

// Registers SpriteRenderer, SpriteMask, RectMask2D, LineRenderer and Text. A Text's font in a file may also name
// an entry of the font table: {"font": "NotoSansArabic"}.
void RegisterRenderComponents(Registry& registry);

}  // namespace rt
