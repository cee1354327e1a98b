/*
 * Computes sprite, mask and line geometry, manages the font table, and builds the sorted list of
 * things to draw. CollectDrawList updates the UI layout, then a Walker goes through the active
 * objects depth first and records sprites, particles, lines, masks, clips and canvases. Graphics
 * are held back with the index of their canvas, grouped into one range per canvas, and only then
 * are the items sorted, since sorting makes those indexes stale. The list holds raw component
 * pointers, so it must be collected again once objects have been destroyed. Registration at the
 * end makes these components loadable by name and lets a text's font name an entry of the font
 * table.
 */
#include "platform/runtime/render.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>

#include "platform/runtime/log.h"
#include "platform/runtime/particles.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/resources.h"
#include "platform/runtime/runtime.h"

namespace rt {

// ---------------------------------------------------------------------------------------------------------------
// SpriteRenderer
// ---------------------------------------------------------------------------------------------------------------

namespace render_detail {
// Size in world units: 200 by 100 pixels at 100 pixels per unit is 2 by 1. A missing or empty
// sprite has no size, and a pixelsPerUnit that is zero, negative or not finite counts as 1, which
// keeps the division finite.
Vec2 SpriteUnits(const SpriteAsset* s) {
  if (!s || s->width <= 0 || s->height <= 0) return {};
  float ppu = s->pixelsPerUnit > 0 && std::isfinite(s->pixelsPerUnit) ? s->pixelsPerUnit : 1.0f;
  return {static_cast<float>(s->width) / ppu, static_cast<float>(s->height) / ppu};
}
SpriteAsset::Pivot PivotOf(const SpriteAsset* s) { return s ? s->pivot : SpriteAsset::Pivot{}; }

// Takes all four corners through the transform, since under rotation any of them can become the
// extreme. A unit square turned by 45 degrees gets a box about 1.41 wide.
Rect BoundsOf(const Affine& m, const Rect& r) {
  Vec2 c[4] = {m.Apply({r.x, r.y}), m.Apply({r.x, r.yMax()}), m.Apply({r.xMax(), r.yMax()}),
               m.Apply({r.xMax(), r.y})};
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (auto& p : c) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}
}  // namespace render_detail

Vec2 SpriteRenderer::spriteSize() const { return render_detail::SpriteUnits(sprite.get()); }

// The size member counts only in Sliced mode; in other modes the sprite's own pixel size decides.
Vec2 SpriteRenderer::drawnSize() const { return drawMode == SpriteDrawMode::Sliced ? size : spriteSize(); }

Rect SpriteRenderer::localBounds() const {
  Vec2 s = drawnSize();
  auto p = render_detail::PivotOf(sprite.get());
  // The pivot is a fraction of the size and lies at the local origin: a 2 by 1 sprite with pivot
  // (0.5, 0.5) spans -1..1 in x and -0.5..0.5 in y.
  return {-p.x * s.x, -p.y * s.y, s.x, s.y};
}

Rect SpriteRenderer::worldBounds() const { return render_detail::BoundsOf(transform().LocalToWorld(), localBounds()); }

// ---------------------------------------------------------------------------------------------------------------
// SpriteMask
// ---------------------------------------------------------------------------------------------------------------

Rect SpriteMask::localRect() const {
  // The sprite decides the area first, then a RectTransform on the same object; the size member,
  // centred on the origin, is the last resort.
  if (sprite) {
    Vec2 s = render_detail::SpriteUnits(sprite.get());
    return {-sprite->pivot.x * s.x, -sprite->pivot.y * s.y, s.x, s.y};
  }
  if (auto* r = GetComponent<RectTransform>()) return r->rect();
  return {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
}

bool SpriteMask::Affects(int layerIndex, int order) const {
  if (!isCustomRangeActive) return true;
  // Packs layer and order into one number that compares by layer first. The order is added, not
  // or-ed, so a negative one borrows from the layer: layer 1, order -5 gives 2^32 - 5, still above
  // layer 0, order 5.
  auto key = [](int l, int o) { return (static_cast<int64_t>(l) << 32) + static_cast<int64_t>(o); };
  int64_t k = key(layerIndex, order);
  int64_t back = key(SortingLayers::IndexOf(backSortingLayerName), backSortingOrder);
  int64_t front = key(SortingLayers::IndexOf(frontSortingLayerName), frontSortingOrder);
  // The back end is excluded and the front end included: with both on one layer and orders 0 and
  // 10, orders 1 to 10 are masked.
  return k > back && k <= front;
}

// ---------------------------------------------------------------------------------------------------------------
// LineRenderer
// ---------------------------------------------------------------------------------------------------------------

void LineRenderer::SetPositionCount(int n) {
  if (n < 0) {
    LogWarningf("LineRenderer on \"{}\": a position count of {} is not possible; using 0", gameObject()->name(), n);
    n = 0;
  }
  // Existing points are kept; growing appends default ones and shrinking drops the last ones.
  positions.resize(static_cast<size_t>(n));
}

void LineRenderer::SetPosition(int index, Vec3 p) {
  if (index < 0 || index >= positionCount()) {
    LogWarningf("LineRenderer on \"{}\": no position {} (it has {})", gameObject()->name(), index, positionCount());
    return;
  }
  positions[static_cast<size_t>(index)] = p;
}

Vec3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) {
    LogWarningf("LineRenderer on \"{}\": no position {} (it has {})", gameObject()->name(), index, positionCount());
    return {};
  }
  return positions[static_cast<size_t>(index)];
}

// Gives the points in world space as 2D, dropping z. With useWorldSpace they are taken as they
// stand, so moving the object does not move the line.
std::vector<Vec2> LineRenderer::WorldPoints() const {
  std::vector<Vec2> out;
  out.reserve(positions.size());
  if (useWorldSpace) {
    for (auto& p : positions) out.push_back(p.xy());
  } else {
    Affine m = transform().LocalToWorld();
    for (auto& p : positions) out.push_back(m.Apply(p.xy()));
  }
  return out;
}

// ---------------------------------------------------------------------------------------------------------------
// Font table
// ---------------------------------------------------------------------------------------------------------------

namespace render_detail {
constexpr const char* kNoto = "/usr/share/fonts/truetype/noto/";

// Fallback table with fixed paths to the Noto fonts. Nothing checks here that the files exist;
// Load does that when a font is first asked for.
FontTable BuiltInFonts() {
  FontTable t;
  std::string noto = kNoto;
  t.fonts = {
      {"NotoSans", noto + "NotoSans-Regular.ttf", "", false, false},
      {"NotoSansBold", noto + "NotoSans-Bold.ttf", "", false, false},
      {"NotoSansArabic", noto + "NotoSansArabic-Regular.ttf", "Arab", true, false},
      {"NotoSansArabicBold", noto + "NotoSansArabic-Bold.ttf", "Arab", true, false},
      {"NotoColorEmoji", noto + "NotoColorEmoji.ttf", "", false, true},
  };
  return t;
}
}  // namespace render_detail

FontTable FontTable::FromJson(std::string_view text, std::string_view source) {
  // The last argument turns off exceptions, so malformed text comes back as a discarded value and
  // is handled by the check below.
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("fonts") || !j["fonts"].is_object()) {
    LogErrorf("Font table {}: not a JSON object with \"fonts\"; using the built-in table", source);
    return render_detail::BuiltInFonts();
  }
  FontTable t;
  // These name the fonts for three roles. A key that is absent or not a string leaves the table's
  // own default name in place.
  for (const char* key : {"default", "arabic", "emoji"})
    if (j.contains(key)) {
      if (!j[key].is_string()) {
        LogErrorf("Font table {}: \"{}\" is not a font name", source, key);
        continue;
      }
      std::string v = j[key].get<std::string>();
      if (std::string_view(key) == "default") t.defaultName = v;
      else if (std::string_view(key) == "arabic") t.arabicName = v;
      else t.emojiName = v;
    }
  for (auto it = j["fonts"].begin(); it != j["fonts"].end(); ++it) {
    const Json& f = it.value();
    // One bad entry costs only itself; the remaining fonts are still loaded.
    if (!f.is_object() || !f.contains("file") || !f["file"].is_string()) {
      LogErrorf("Font table {}: font \"{}\" has no \"file\"; skipped", source, it.key());
      continue;
    }
    FontInfo info;
    info.name = it.key();
    info.file = f["file"].get<std::string>();
    if (f.contains("script") && f["script"].is_string()) info.script = f["script"].get<std::string>();
    if (f.contains("direction") && f["direction"].is_string()) info.rightToLeft = f["direction"] == "rtl";
    if (f.contains("emoji") && f["emoji"].is_boolean()) info.emoji = f["emoji"].get<bool>();
    t.fonts.push_back(std::move(info));
  }
  // Runs after the fonts are filled, as it looks the role names up among them. A missing one is
  // only logged and the table is still returned.
  for (const std::string* n : {&t.defaultName, &t.arabicName, &t.emojiName})
    if (!t.Find(*n)) LogErrorf("Font table {}: no font named \"{}\"", source, *n);
  return t;
}

FontTable& FontTable::Instance() {
  // Built on the first call and kept for the rest of the process. A call made before a Runtime
  // exists therefore settles on the built-in table.
  static FontTable table = [] {
    if (Runtime* rt = Runtime::CurrentOrNull())
      if (auto text = rt->resources().LoadText("fonts")) return FromJson(*text, "fonts.json");
    LogWarning("Font table: no \"fonts\" resource; using the built-in table");
    return render_detail::BuiltInFonts();
  }();
  return table;
}

const FontInfo* FontTable::Find(std::string_view name) const {
  for (auto& f : fonts)
    if (f.name == name) return &f;
  return nullptr;
}

// Tries the exact text first, which needs no disk access, and resolves paths only when that finds
// nothing.
const FontInfo* FontTable::FindByFile(std::string_view file) const {
  if (file.empty()) return nullptr;
  for (auto& f : fonts)
    if (f.file == file) return &f;
  // The same file named another way (a link, "//"): compare the canonical paths.
  std::error_code ec;
  // The weak form also accepts paths whose last parts do not exist, and the error code keeps file
  // system failures from throwing.
  auto want = std::filesystem::weakly_canonical(std::filesystem::path(file), ec);
  if (ec) return nullptr;
  for (auto& f : fonts) {
    auto have = std::filesystem::weakly_canonical(std::filesystem::path(f.file), ec);
    if (!ec && have == want) return &f;
  }
  return nullptr;
}

// Returns the font registered under the name, sharing one asset among its users. The cache holds
// weak pointers, so it does not keep a font alive: once the last user lets go, the next call makes
// a new asset. An unknown name or a missing file gives null.
std::shared_ptr<FontAsset> FontTable::Load(std::string_view name) {
  for (auto& [n, w] : loaded_)
    if (n == name)
      if (auto live = w.lock()) return live;
  auto report = [&](const std::string& why) {
    // Each name is reported once, so asking for a missing font again and again does not fill the
    // log.
    if (std::find(reported_.begin(), reported_.end(), name) != reported_.end()) return;
    reported_.emplace_back(name);
    LogErrorf("Font \"{}\": {}", name, why);
  };
  const FontInfo* info = Find(name);
  if (!info) {
    report("not in the font table");
    return nullptr;
  }
  std::error_code ec;
  if (!std::filesystem::is_regular_file(info->file, ec)) {
    report("its file " + info->file + " is not installed");
    return nullptr;
  }
  auto asset = std::make_shared<FontAsset>();
  // The path is the table name, not a place on disk; that is kept in file.
  asset->path = std::string(name);
  asset->file = info->file;
  // Removes the dead entry for this name and other expired ones, so the list holds one entry per
  // name and does not grow with fonts no longer used.
  std::erase_if(loaded_, [&](auto& e) { return e.first == name || e.second.expired(); });
  loaded_.emplace_back(std::string(name), asset);
  return asset;
}

// ---------------------------------------------------------------------------------------------------------------
// Draw list
// ---------------------------------------------------------------------------------------------------------------

void DrawList::Clear() {
  items.clear();
  graphics.clear();
  clips.clear();
  masks.clear();
}

void DrawList::MasksFor(const DrawItem& item, std::vector<SpriteMask*>& out) const {
  out.clear();
  if (item.kind != DrawItem::Kind::Sprite) return;
  // The cast relies on Walker::Visit, which gives the Sprite kind to SpriteRenderer components
  // alone.
  auto* sr = static_cast<SpriteRenderer*>(item.component);
  if (sr->maskInteraction == SpriteMaskInteraction::None) return;
  for (SpriteMask* m : masks)
    if (m->Affects(item.layer, item.order)) out.push_back(m);
}

namespace render_detail {

// Far above ordinary layer indexes, so overlay canvases sort after the items on those layers and
// are drawn last.
constexpr int kOverlayLayer = INT_MAX / 2;

// State of one walk. canvasItem and clip are indexes into out.items and out.clips, with -1 for
// none; indexes survive the growth of those vectors where pointers would not. Both are passed by
// value, so a change reaches the object and its descendants but not its siblings.
struct Walker {
  DrawList& out;
  uint32_t sequence = 0;
  // Graphics are collected with the index of their canvas unit, then grouped per unit.
  std::vector<std::pair<uint32_t, UiDraw>> pending;

  void Visit(GameObject* o, int canvasItem, int clip) {
    // Leaving here skips the whole subtree, so children of an inactive object are not drawn even
    // if they are active themselves.
    if (o->IsDestroyed() || !o->activeSelf()) return;
    // Taken before the children are visited, so with equal layer and order a parent is drawn
    // before its children and earlier siblings before later ones.
    uint32_t seq = sequence++;
    // The canvas on this object: a new unit when it is a root canvas or overrides the sorting.
    for (auto& comp : o->components()) {
      Component* c = comp.get();
      if (c->IsDestroyed()) continue;
      if (auto* canvas = dynamic_cast<Canvas*>(c)) {
        if (!canvas->enabled()) return;  // a disabled canvas shows nothing below it
        // A nested canvas that does not override sorting adds no item; its graphics join the
        // enclosing canvas.
        if (canvasItem < 0 || canvas->overrideSorting) {
          DrawItem item;
          item.kind = DrawItem::Kind::Canvas;
          // Only a root canvas can be an overlay. A nested one that overrides sorting uses its own
          // sorting layer, whatever its render mode.
          bool overlay = canvas->renderMode == RenderMode::ScreenSpaceOverlay && canvasItem < 0;
          item.layer = overlay ? kOverlayLayer : SortingLayers::IndexOf(canvas->sortingLayerName);
          item.order = canvas->sortingOrder;
          item.sequence = seq;
          item.component = canvas;
          canvasItem = static_cast<int>(out.items.size());
          out.items.push_back(item);
        }
        // The first live canvas decides; further ones on the same object are ignored.
        break;
      }
    }
    for (auto& comp : o->components()) {
      Component* c = comp.get();
      if (c->IsDestroyed() || !c->enabled()) continue;
      if (auto* m = dynamic_cast<RectMask2D*>(c)) {
        if (canvasItem >= 0 && o->GetComponent<RectTransform>()) {
          // Each clip stores the index of the one around it, so nested masks form a chain that
          // ends at -1. A second mask on the same object links to the first.
          out.clips.push_back({m, clip});
          clip = static_cast<int>(out.clips.size()) - 1;
        }
      } else if (auto* sr = dynamic_cast<SpriteRenderer*>(c)) {
        if (sr->sprite) Add(DrawItem::Kind::Sprite, sr, sr->sortingLayerName, sr->sortingOrder, seq);
      } else if (auto* ps = dynamic_cast<ParticleSystem*>(c)) {
        Add(DrawItem::Kind::Particles, ps, ps->sortingLayerName, ps->sortingOrder, seq);
      } else if (auto* lr = dynamic_cast<LineRenderer*>(c)) {
        // A line needs two points to have a segment.
        if (lr->positions.size() >= 2) Add(DrawItem::Kind::Line, lr, lr->sortingLayerName, lr->sortingOrder, seq);
      } else if (auto* mask = dynamic_cast<SpriteMask*>(c)) {
        out.masks.push_back(mask);
      }
    }
    // A separate pass after the masks, so a RectMask2D also clips graphics on its own object,
    // whichever of the two was added first. Graphics outside a canvas are not collected.
    if (canvasItem >= 0)
      for (auto& comp : o->components())
        if (auto* g = dynamic_cast<Graphic*>(comp.get()); g && !g->IsDestroyed() && g->enabled())
          pending.push_back({static_cast<uint32_t>(canvasItem), UiDraw{g, clip}});
    for (size_t i = 0; i < o->children().size(); ++i) Visit(o->children()[i].get(), canvasItem, clip);
  }

  void Add(DrawItem::Kind kind, Component* c, const std::string& layer, int order, uint32_t seq) {
    DrawItem item;
    item.kind = kind;
    item.layer = SortingLayers::IndexOf(layer);
    item.order = order;
    item.sequence = seq;
    item.component = c;
    out.items.push_back(item);
  }
};

}  // namespace render_detail

void CollectDrawList(Runtime& rt, DrawList& out) {
  out.Clear();
  UpdateUiLayout(rt);
  render_detail::Walker w{out, 0, {}};
  for (size_t i = 0; i < rt.roots().size(); ++i) w.Visit(rt.roots()[i].get(), -1, -1);
  // Group the graphics per canvas unit; the sort is stable, so each unit keeps hierarchy order.
  std::stable_sort(w.pending.begin(), w.pending.end(), [](auto& a, auto& b) { return a.first < b.first; });
  out.graphics.reserve(w.pending.size());
  for (size_t i = 0; i < w.pending.size(); ++i) {
    DrawItem& unit = out.items[w.pending[i].first];
    // An end of 0 marks a unit with no graphics yet, since the first one raises it to at least 1.
    // Pending units 0, 0, 3 give unit 0 the range 0 to 2 and unit 3 the range 2 to 3, ends
    // excluded.
    if (unit.graphicsEnd == 0) unit.graphicsBegin = static_cast<uint32_t>(out.graphics.size());
    out.graphics.push_back(w.pending[i].second);
    unit.graphicsEnd = static_cast<uint32_t>(out.graphics.size());
  }
  // Back to front: layer, then order, then hierarchy position. Layer 0, order 5 comes before layer
  // 1, order -1. The graphics ranges move with their items and stay correct.
  std::sort(out.items.begin(), out.items.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    return a.sequence < b.sequence;
  });
}

// ---------------------------------------------------------------------------------------------------------------
// Registration
// ---------------------------------------------------------------------------------------------------------------

void RegisterRenderComponents(Registry& registry) {
  registry.Add<SpriteRenderer>("SpriteRenderer");
  registry.Add<SpriteMask>("SpriteMask");
  registry.Add<RectMask2D>("RectMask2D");
  registry.Add<LineRenderer>("LineRenderer");
  // Add returns the description held by the registry, so replacing a load function below changes
  // what scene files use. It must come after Add, which fills the fields.
  TypeDesc& text = registry.Add<Text>("Text");
  // A text's font may name an entry of the font table; anything else is a font resource path.
  for (auto& f : text.fields)
    if (f.name == "font")
      f.load = [](Component& c, const Json& j, LoadContext& ctx) {
        auto& t = static_cast<Text&>(c);
        if (j.is_object() && j.contains("font") && j["font"].is_string()) {
          std::string name = j["font"].get<std::string>();
          FontTable& table = FontTable::Instance();
          if (table.Find(name)) {
            // A name in the table settles the matter: if its file is missing the font becomes
            // null, with no second try as a resource path. Load logs that itself, and ctx.ok is
            // left unchanged.
            t.font = table.Load(name);
            return;
          }
        }
        FieldCodec<std::shared_ptr<FontAsset>>::Load(j, t.font, ctx);
      };
}

}  // namespace rt
