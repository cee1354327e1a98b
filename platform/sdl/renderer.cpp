/*
 * Draws a scene through SDL2. Renderer::Draw collects a draw list, then turns each item into
 * texture quads or triangles in target pixels and submits them by the cheapest route that fits: a
 * plain copy, a cached pre-transformed copy, a scaled or rotated copy, or geometry. Pixels live in
 * TexData as CPU surfaces, and a texture is made from them for whichever renderer draws them.
 * Bakes, texts and masked composites are cached by key and stamped with the frame that last used
 * them, which is how Prune, run after the last item, finds the stale ones.
 */
#include "platform/sdl/renderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <unordered_map>

#include "platform/runtime/camera.h"
#include "platform/runtime/input.h"
#include "platform/runtime/log.h"
#include "platform/runtime/particles.h"
#include "platform/runtime/render.h"
#include "platform/runtime/resources.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/ui.h"
#include "platform/sdl/pixels.h"
#include "platform/sdl/text.h"

namespace rt::sdl {

// The larger of the two ratios wins, so the whole camera view fits and the other direction shows
// extra. A 16 x 9 view on 1600 x 1200 gives max(0.01, 0.0075) = 0.01 units per pixel, so 12 units
// are visible vertically.
View View::ForCamera(const Camera& camera, int width, int height) {
  View v;
  v.width = std::max(width, 1);
  v.height = std::max(height, 1);
  Vec2 size = camera.viewSize();
  v.unitsPerPixel = std::max(size.x / static_cast<float>(v.width), size.y / static_cast<float>(v.height));
  // Written as a negated comparison so that NaN is caught along with zero and negative sizes;
  // later code divides by this value.
  if (!(v.unitsPerPixel > 0) || !std::isfinite(v.unitsPerPixel)) v.unitsPerPixel = 1;
  v.center = camera.position().xy();
  return v;
}

// Coordinates outside the picture read as clear, so callers may sample past the edges. Inside it,
// rgba must hold width * height * 4 bytes in tightly packed rows.
Color RgbaImage::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return Color::Clear();
  const uint8_t* p = rgba.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

bool WritePng(const RgbaImage& image, const std::filesystem::path& file) {
  if (image.empty()) {
    LogErrorf("Screenshot {}: there is no picture to write", file.string());
    return false;
  }
  // The surface borrows the image's bytes without copying them, so the image has to outlive it,
  // and freeing the surface leaves the vector untouched. The const_cast is there because SDL takes
  // a mutable pointer; saving just reads.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width,
                                                      image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    LogErrorf("Screenshot {}: {}", file.string(), SDL_GetError());
    return false;
  }
  std::error_code ec;
  // The error code is not examined: if the directory cannot be made, the save below fails and is
  // logged there.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  bool ok = IMG_SavePNG(s, file.c_str()) == 0;
  if (!ok) LogErrorf("Screenshot {} could not be written: {}", file.string(), IMG_GetError());
  SDL_FreeSurface(s);
  return ok;
}

// Returns nullopt without logging when the file cannot be loaded or converted. Whatever format the
// file has, the result is RGBA bytes in rows without padding, the layout that WritePng takes.
std::optional<RgbaImage> ReadPng(const std::filesystem::path& file) {
  SDL_Surface* s = IMG_Load(file.c_str());
  if (!s) return std::nullopt;
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  if (!c) return std::nullopt;
  RgbaImage img;
  img.width = c->w;
  img.height = c->h;
  img.rgba.resize(static_cast<size_t>(c->w) * static_cast<size_t>(c->h) * 4);
  SDL_LockSurface(c);
  // Copied row by row because a surface's pitch may be larger than width * 4, while the image has
  // no padding.
  for (int y = 0; y < c->h; ++y)
    std::memcpy(img.rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(c->w) * 4,
                static_cast<uint8_t*>(c->pixels) + y * c->pitch, static_cast<size_t>(c->w) * 4);
  SDL_UnlockSurface(c);
  SDL_FreeSurface(c);
  return img;
}

namespace renderer_detail {

// What the backend attaches to a sprite: its pixels, their premultiplied levels, and the texture of the renderer
// that drew it last.
struct TexData {
  // Part of the cache keys for bakes and composites. New pixels get a new id, so entries made from
  // older pixels stop matching and age out.
  uint64_t id = 0;
  SDL_Surface* surface = nullptr;  // ARGB8888, straight alpha
  MipChain mips;                   // made on first use by the CPU paths
  SDL_Texture* texture = nullptr;
  uint64_t generation = 0;         // the renderer that made `texture`
  // Set when the pixels could not be obtained, so that SpriteTex gives up at once instead of
  // reading the file again each frame.
  bool failed = false;
  int opaque = -1;  // every pixel fully opaque: drawn without blending (unknown until asked)
  int width() const { return surface ? surface->w : 0; }
  // Scans the pixels on the first call and remembers the answer, stopping at the first pixel whose
  // top byte, the alpha of ARGB8888, is not 255. Without a surface the answer is no.
  bool IsOpaque() {
    if (opaque < 0) {
      opaque = 0;
      if (surface) {
        SDL_LockSurface(surface);
        bool all = true;
        for (int y = 0; y < surface->h && all; ++y) {
          const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch);
          for (int x = 0; x < surface->w; ++x)
            if ((row[x] >> 24) != 255) {
              all = false;
              break;
            }
        }
        SDL_UnlockSurface(surface);
        opaque = all ? 1 : 0;
      }
    }
    return opaque == 1;
  }
  int height() const { return surface ? surface->h : 0; }
  // Builds the chain once from the straight-alpha surface. Nothing refreshes it later, so changed
  // pixels need a fresh TexData, as DrawText makes.
  MipChain& Mips() {
    if (mips.empty() && surface) {
      SDL_LockSurface(surface);
      mips = MipChain::FromStraight(surface->pixels, surface->w, surface->h, surface->pitch);
      SDL_UnlockSurface(surface);
    }
    return mips;
  }
};

// Starts at 1, which leaves 0 for a TexData that has no id yet. The counter has no lock and relies
// on calls from one thread.
uint64_t NextId() {
  static uint64_t next = 0;
  return ++next;
}

// Textures each live renderer has made, so that it can free them before it goes and so that a texture is never
// freed after its renderer.
std::map<uint64_t, std::set<TexData*>>& LiveTextures() {
  static std::map<uint64_t, std::set<TexData*>> live;
  return live;
}

// Destroys the texture if the renderer that made it is still registered. If that generation is
// gone, its textures are taken to have gone with it and the pointer is merely forgotten. Does
// nothing when there is no texture.
void ReleaseTexture(TexData* d) {
  if (!d->texture) return;
  auto& live = LiveTextures();
  auto it = live.find(d->generation);
  if (it != live.end()) {
    SDL_DestroyTexture(d->texture);
    it->second.erase(d);
  }
  d->texture = nullptr;
  d->generation = 0;
}

// The deleter handed to a sprite's backendTexture, hence the void pointer. The texture goes first
// because ReleaseTexture also removes d from the live set; deleting d before that would leave a
// dangling pointer there.
void FreeTexData(void* p) {
  auto* d = static_cast<TexData*>(p);
  ReleaseTexture(d);
  if (d->surface) SDL_FreeSurface(d->surface);
  delete d;
}

// Takes ownership of s: the caller gets back either s itself or a converted copy, with s freed in
// the second case. Null passes through, so the result of a failed load can be given directly.
SDL_Surface* ToArgb(SDL_Surface* s) {
  if (!s) return nullptr;
  if (s->format->format == SDL_PIXELFORMAT_ARGB8888) return s;
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(s);
  return c;
}

// A corner in target pixels with its texture coordinates. These are 0 to 1 in DrawGeometry and
// texels in DrawTriangles; ClipPolygon interpolates them linearly and works with either.
struct Vert {
  float x, y, u, v;
};

// Keeps the part of a polygon on the inner side of a convex polygon's edges (Sutherland-Hodgman).
std::vector<Vert> ClipPolygon(std::vector<Vert> poly, const std::vector<Vec2>& clip) {
  size_t n = clip.size();
  if (n < 3) return {};
  // Twice the signed area of the clip polygon. Its sign tells the winding, and multiplying by it
  // in `side` makes inside positive for clockwise and counter-clockwise clips alike.
  float area = 0;
  for (size_t i = 0; i < n; ++i) area += clip[i].x * clip[(i + 1) % n].y - clip[(i + 1) % n].x * clip[i].y;
  float sign = area >= 0 ? 1.0f : -1.0f;
  for (size_t e = 0; e < n && !poly.empty(); ++e) {
    Vec2 a = clip[e], b = clip[(e + 1) % n];
    auto side = [&](const Vert& p) { return sign * ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)); };
    std::vector<Vert> out;
    out.reserve(poly.size() + 2);
    for (size_t i = 0; i < poly.size(); ++i) {
      const Vert& p = poly[i];
      // The index wraps, so the last point is also joined to the first and the closing edge gets
      // clipped too.
      const Vert& q = poly[(i + 1) % poly.size()];
      float sp = side(p), sq = side(q);
      if (sp >= 0) out.push_back(p);
      if ((sp >= 0) != (sq >= 0)) {
        // The fraction of the way from p to q where the edge is crossed: sp = 3 and sq = -1 give 3
        // / 4. The divisor cannot be zero, because one value is negative and the other is not.
        float t = sp / (sp - sq);
        out.push_back({p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, p.u + (q.u - p.u) * t, p.v + (q.v - p.v) * t});
      }
    }
    poly = std::move(out);
  }
  return poly;
}

std::vector<Vec2> Points(const std::vector<Vert>& v) {
  std::vector<Vec2> out;
  out.reserve(v.size());
  for (auto& p : v) out.push_back({p.x, p.y});
  return out;
}
// Lifts plain points into Vert so that ClipPolygon can cut them; the zero texture coordinates are
// dropped again by Points.
std::vector<Vert> Verts(const std::vector<Vec2>& v) {
  std::vector<Vert> out;
  out.reserve(v.size());
  for (auto& p : v) out.push_back({p.x, p.y, 0, 0});
  return out;
}

// Shoelace formula, made absolute so that the winding does not matter. Fewer than three points
// give 0.
float Area(const std::vector<Vec2>& p) {
  float a = 0;
  for (size_t i = 0; i < p.size(); ++i) a += p[i].x * p[(i + 1) % p.size()].y - p[(i + 1) % p.size()].x * p[i].y;
  return std::fabs(a) * 0.5f;
}

// A visible region of the target: convex pieces, each an SDL clip rectangle when it is an axis-aligned one.
struct Clip {
  // `rect` means something just when isRect is set. `poly` is kept in both cases because nested UI
  // masks are cut against it.
  struct Piece {
    std::vector<Vec2> poly;
    bool isRect = false;
    SDL_Rect rect{};
  };
  std::vector<Piece> pieces;

  // Adds one convex piece. Polygons with fewer than three points or almost no area are ignored, as
  // they would cost draw calls for nothing visible.
  void Add(std::vector<Vec2> poly) {
    if (poly.size() < 3 || Area(poly) < 0.01f) return;
    Piece p;
    float x0 = poly[0].x, x1 = x0, y0 = poly[0].y, y1 = y0;
    for (auto& v : poly) {
      x0 = std::min(x0, v.x);
      x1 = std::max(x1, v.x);
      y0 = std::min(y0, v.y);
      y1 = std::max(y1, v.y);
    }
    float box = (x1 - x0) * (y1 - y0);
    // A polygon that fills its bounding box to within 0.1% is an upright rectangle, which SDL can
    // clip by itself. A square turned by 45 degrees fills half its box and stays a polygon.
    if (box > 0 && Area(poly) >= box * 0.999f) {
      p.isRect = true;
      // The edges are rounded, not the size, so two pieces sharing an edge meet on the same pixel
      // line without a gap or an overlap. From 10.4 to 20.6 becomes 10 to 21, a width of 11.
      int ix0 = static_cast<int>(std::lround(x0)), iy0 = static_cast<int>(std::lround(y0));
      p.rect = {ix0, iy0, static_cast<int>(std::lround(x1)) - ix0, static_cast<int>(std::lround(y1)) - iy0};
      if (p.rect.w <= 0 || p.rect.h <= 0) return;
    }
    p.poly = std::move(poly);
    pieces.push_back(std::move(p));
  }
  // A polygon too small to keep leaves a Clip without pieces, which hides everything. That differs
  // from a null Clip pointer, which means no clipping.
  static Clip Inside(std::vector<Vec2> poly) {
    Clip c;
    c.Add(std::move(poly));
    return c;
  }
  // Everything of the target outside a convex polygon, as convex pieces.
  static Clip Outside(const std::vector<Vec2>& poly, int width, int height) {
    Clip c;
    std::vector<Vec2> screen{{0, 0}, {static_cast<float>(width), 0},
                             {static_cast<float>(width), static_cast<float>(height)},
                             {0, static_cast<float>(height)}};
    size_t n = poly.size();
    // A mask without area hides nothing, so the whole target counts as outside.
    if (n < 3 || Area(poly) < 1e-4f) {
      c.Add(screen);
      return c;
    }
    float area = 0;
    for (size_t i = 0; i < n; ++i) area += poly[i].x * poly[(i + 1) % n].y - poly[(i + 1) % n].x * poly[i].y;
    // Region i: outside edge i and inside every earlier edge.
    for (size_t i = 0; i < n; ++i) {
      // Each region starts as the whole target and is cut down. For a rectangle in the middle this
      // gives up to four pieces: all beyond edge 0, then what lies beyond edge 1 but within edge
      // 0, and so on. They do not overlap, so a translucent sprite is not blended twice on the
      // same pixel.
      std::vector<Vert> region = Verts(screen);
      for (size_t j = 0; j < i && !region.empty(); ++j) region = ClipPolygon(region, HalfPlane(poly[j], poly[(j + 1) % n], area >= 0));
      if (region.empty()) continue;
      // The endpoints are swapped here, which turns the half-plane round to the far side of edge
      // i.
      region = ClipPolygon(region, HalfPlane(poly[(i + 1) % n], poly[i], area >= 0));
      c.Add(Points(region));
    }
    return c;
  }
  // A large triangle standing for the half-plane left of a->b (for counter-clockwise polygons).
  static std::vector<Vec2> HalfPlane(Vec2 a, Vec2 b, bool ccw) {
    // Reversing the edge of a clockwise polygon puts its interior on the left, so one normal
    // formula serves both windings.
    if (!ccw) std::swap(a, b);
    Vec2 d = b - a;
    float len = d.Length();
    if (len < 1e-6f) return {};
    d = d / len;
    Vec2 nrm{-d.y, d.x};
    // The triangle reaches a million pixels along the edge and away from it, so within a target of
    // ordinary size its other two sides are too far off to cut anything.
    const float big = 1e6f;
    Vec2 p0 = a - d * big, p1 = a + d * big, p2 = a + nrm * big;
    return {p0, p1, p2};
  }
};

// Pre-transformed quads for the software renderer.
struct BakeKey {
  uint64_t tex = 0;
  // The source rectangle and the two edge vectors in fixed point, filled by KeyOf. The position is
  // left out on purpose.
  int32_t q[8] = {};
  uint32_t color = 0;
  uint64_t shape = 0;  // the triangles of a partial fill, 0 for a whole quad
  bool operator==(const BakeKey& o) const {
    return tex == o.tex && color == o.color && shape == o.shape && std::memcmp(q, o.q, sizeof q) == 0;
  }
};
// Mixes the fields with xor and multiply. Equality compares all of them, so a hash collision costs
// time but cannot return the wrong texture.
struct BakeKeyHash {
  size_t operator()(const BakeKey& k) const {
    uint64_t h = 1469598103934665603ull ^ k.tex;
    auto mix = [&](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    for (int32_t v : k.q) mix(static_cast<uint32_t>(v));
    mix(k.color);
    mix(k.shape);
    return static_cast<size_t>(h);
  }
};
// A finished pre-transformed texture, owned by the `baked` map. It has to be destroyed by hand,
// and bakedBytes reduced, whenever an entry is removed during a run.
struct Baked {
  SDL_Texture* texture = nullptr;
  int width = 0, height = 0;
  uint64_t lastFrame = 0;
};
// Counts on how many consecutive frames a key was asked for before it is worth baking.
struct Candidate {
  uint64_t lastFrame = 0;
  int frames = 0;
};

// Packs a colour as ARGB bytes after clamping, so colours that look the same at 8 bits share a
// cache entry. White at half alpha gives 0x80FFFFFF, as 127.5 rounds up to 128.
uint32_t ColorKey(Color c) {
  auto q = [](float v) { return static_cast<uint32_t>(std::lround(Clamp01(v) * 255)); };
  return (q(c.a) << 24) | (q(c.r) << 16) | (q(c.g) << 8) | q(c.b);
}

// The rasterised picture of one Text together with the inputs it was made from. `tex` is held by
// value and does not free itself: ReleaseTexture and SDL_FreeSurface must run before an entry is
// erased or overwritten, or the live set keeps a pointer to it.
struct TextEntry {
  std::string text, font;
  int pixelSize = 0, wrap = 0, align = 0;
  uint32_t color = 0;
  float spacing = 1;
  TexData tex;
  uint64_t lastFrame = 0;
};

// A masked sprite already blended with its masks. `key` lists the inputs as floats and is compared
// exactly; `rect` is the place on the target where the pixels belong.
struct CompositeEntry {
  std::vector<float> key;
  SDL_Texture* texture = nullptr;
  SDL_Rect rect{};
  uint64_t lastFrame = 0;
};

// A quad in the form SDL_RenderCopyEx takes: centre, size, clockwise angle and flips; nothing when skewed.
struct CopyForm {
  SDL_FRect dst;
  double angle = 0;
  SDL_RendererFlip flip = SDL_FLIP_NONE;
};
std::optional<CopyForm> AsCopy(const TexturedQuad& q) {
  Vec2 X = q.topRight - q.topLeft, Y = q.bottomLeft - q.topLeft;
  float w = X.Length(), h = Y.Length();
  if (w < 1e-4f || h < 1e-4f) return std::nullopt;
  // The dot product divided by both lengths is the cosine of the corner angle. Above 0.001 the
  // quad counts as skewed, which a rotated copy cannot express.
  if (std::fabs(Vec2::Dot(X, Y)) > 1e-3f * w * h) return std::nullopt;
  float cross = X.x * Y.y - X.y * Y.x;
  CopyForm f;
  bool mirrored = cross < 0;
  // A mirrored quad is described as a horizontal flip plus a turn, so the turn is measured along
  // the reversed top edge. X = (-10, 0) with Y = (0, 10) has a negative cross product and comes
  // out as angle 0 with a horizontal flip.
  Vec2 axis = mirrored ? -X : X;
  double angle = std::atan2(axis.y, axis.x) * 180.0 / 3.14159265358979323846;
  f.flip = mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE;
  // Replacing a half turn by flips brings the angle to 0, which the unscaled copy and the solid
  // fill require. X = (10, 0) with Y = (0, -10) is mirrored and measures 180 degrees, so it
  // becomes a plain vertical flip.
  if (std::fabs(std::fabs(angle) - 180.0) < 1e-3) {  // half a turn is both flips
    angle = 0;
    f.flip = mirrored ? SDL_FLIP_VERTICAL : static_cast<SDL_RendererFlip>(SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL);
  }
  if (std::fabs(angle) < 1e-3) angle = 0;
  f.angle = angle;
  // SDL turns a copy about the centre of its destination, so the rectangle is the unrotated one
  // placed round the quad's centre.
  Vec2 c = q.topLeft + (X + Y) * 0.5f;
  f.dst = {c.x - w * 0.5f, c.y - h * 0.5f, w, h};
  return f;
}

// The tolerance is about half of one 8-bit step, so colours that differ from white by rounding
// noise still take the plain copy.
bool IsWhite(Color c) { return c.r >= 0.998f && c.g >= 0.998f && c.b >= 0.998f && c.a >= 0.998f; }

constexpr int kStableFrames = 2;            // a quad unchanged this many frames is pre-transformed
constexpr size_t kBakeBudget = 96u << 20;   // bytes of pre-transformed textures kept
// Limits how much resampling one frame does, so many new quads at once are spread over several
// frames. It is compared before each bake with what was already spent, so the last bake may run
// past it.
constexpr int64_t kBakePixelsPerFrame = 4 << 20;

}  // namespace renderer_detail

using namespace renderer_detail;

struct Renderer::Impl {
  // Borrowed: nothing here destroys it. It must outlive this object, whose destructor still frees
  // textures that belong to it.
  SDL_Renderer* r = nullptr;
  bool software = false;
  // Unique to each Impl. A TexData whose generation differs holds a texture of another renderer,
  // which must not be drawn here.
  uint64_t generation = 0;
  // Goes up by one in each Draw, captures included. Cache ages and the frames-in-a-row test count
  // in these, not in time.
  uint64_t frame = 0;
  bool capturing = false;
  View view;
  DrawList list;
  RenderStats stats;
  TextRasterizer text;
  std::unordered_map<BakeKey, Baked, BakeKeyHash> baked;
  std::unordered_map<BakeKey, Candidate, BakeKeyHash> candidates;
  // Must equal the sum of width * height * 4 over `baked`, since Prune decides by it; change it
  // with each insertion and removal.
  size_t bakedBytes = 0;
  int64_t bakedPixelsThisFrame = 0;
  std::unordered_map<const Component*, std::unique_ptr<TextEntry>> texts;
  // The component's address serves as a lookup key and is not followed. If another component gets
  // the same address, its differing inputs force a rebuild.
  std::unordered_map<const Component*, CompositeEntry> composites;
  std::set<std::string> reported;
  TexData dot;  // default particle: a soft round dot
  TexData white;  // solid fills
  // Filled by DrawSprite through MasksFor and read again by Composite, so nothing may refill it
  // between the two.
  std::vector<SpriteMask*> maskScratch;
  // One slot for each entry of list.clips, empty until UiClipFor first needs it.
  std::vector<std::optional<Clip>> uiClips;
  // `verts` and `indices` are scratch shared by the geometry paths. Each path clears both, fills
  // them and calls SubmitGeometry before another may start.
  std::vector<SDL_Vertex> verts;
  std::vector<int> indices;

  explicit Impl(SDL_Renderer* renderer) : r(renderer) {
    static uint64_t nextGeneration = 0;
    generation = ++nextGeneration;
    // Creates the empty set that marks this renderer as live. ReleaseTexture looks for it, so it
    // has to exist before the first texture is made.
    LiveTextures()[generation];
    SDL_RendererInfo info{};
    if (r && SDL_GetRendererInfo(r, &info) == 0) software = info.name && std::string(info.name) == "software";
    dot.id = NextId();
    const int n = 64;
    dot.surface = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_ARGB8888);
    if (dot.surface) {
      auto* px = static_cast<uint32_t*>(dot.surface->pixels);
      for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
          // Maps pixel centres to the range -1 to 1, so the dot is symmetric: column 0 lies at
          // about -0.984 and column 63 at 0.984.
          float dx = (static_cast<float>(x) + 0.5f) / n * 2 - 1, dy = (static_cast<float>(y) + 0.5f) / n * 2 - 1;
          float d = std::sqrt(dx * dx + dy * dy);
          // Full strength up to 0.6 of the radius, then falling to zero at the rim. Squaring
          // softens the fall: at 0.8 the ramp is 0.5 and the alpha about 63 of 255.
          float a = Clamp01((1 - d) * 2.5f);
          // The colour stays white even where alpha is 0, so filtering between neighbouring pixels
          // does not darken the rim.
          px[y * (dot.surface->pitch / 4) + x] = (static_cast<uint32_t>(a * a * 255) << 24) | 0xFFFFFF;
        }
    }
  }

  ~Impl() {
    // Bakes and composites are not listed in LiveTextures, so they are destroyed directly. Texts,
    // the dot and the white square release theirs next, which also takes them out of the live set.
    for (auto& [k, b] : baked) SDL_DestroyTexture(b.texture);
    for (auto& [k, c] : composites) SDL_DestroyTexture(c.texture);
    for (auto& [k, t] : texts) {
      ReleaseTexture(&t->tex);
      if (t->tex.surface) SDL_FreeSurface(t->tex.surface);
    }
    ReleaseTexture(&dot);
    if (dot.surface) SDL_FreeSurface(dot.surface);
    ReleaseTexture(&white);
    if (white.surface) SDL_FreeSurface(white.surface);
    auto& live = LiveTextures();
    if (auto it = live.find(generation); it != live.end()) {
      // What remains belongs to sprites, which may outlive this renderer. Clearing their pointers
      // keeps FreeTexData from destroying a texture twice. ReleaseTexture is not used because it
      // would erase from the set while it is being walked.
      for (TexData* d : it->second) {
        SDL_DestroyTexture(d->texture);
        d->texture = nullptr;
        d->generation = 0;
      }
      live.erase(it);
    }
  }

  // Logs a message the first time its key turns up; a failing sprite would otherwise fill the log
  // on each frame.
  void ReportOnce(const std::string& key, const std::string& message) {
    if (reported.insert(key).second) LogError(message);
  }

  // The renderer's texture for the pixels; made on first use.
  bool EnsureTexture(TexData* d) {
    if (!d->surface) return false;
    // A TexData holds one texture at a time. If two renderers draw the same sprite in turn, each
    // switch drops the other's texture and uploads the pixels again.
    if (d->texture && d->generation == generation) return true;
    ReleaseTexture(d);
    d->texture = SDL_CreateTextureFromSurface(r, d->surface);
    if (!d->texture) {
      ReportOnce("tex:" + std::to_string(d->id), fmt::format("Renderer: cannot make a texture: {}", SDL_GetError()));
      return false;
    }
    SDL_SetTextureBlendMode(d->texture, SDL_BLENDMODE_BLEND);
    // With the software renderer, baked quads get their scaling from ResampleQuad and are copied
    // at their own size, so the filter set here matters just for draws that are not baked.
    SDL_SetTextureScaleMode(d->texture, software ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    d->generation = generation;
    LiveTextures()[generation].insert(d);
    return true;
  }

  // Attaches pixels to a sprite on first use and returns null when it cannot be drawn. The TexData
  // is attached before loading, so a failure is remembered too and the file is not tried again.
  TexData* SpriteTex(SpriteAsset& s) {
    auto* d = static_cast<TexData*>(s.backendTexture.Get());
    if (!d) {
      d = new TexData;
      d->id = NextId();
      // From here on the sprite owns d and frees it through FreeTexData.
      s.backendTexture.Reset(d, FreeTexData);
      if (s.file.empty()) {
        d->failed = true;
        ReportOnce("sprite:" + s.path, fmt::format("Sprite \"{}\" has no picture to draw", s.path));
      } else {
        d->surface = ToArgb(IMG_Load(s.file.c_str()));
        if (!d->surface) {
          d->failed = true;
          ReportOnce("sprite:" + s.path,
                     fmt::format("Sprite \"{}\" could not be read from {}: {}", s.path, s.file.string(), IMG_GetError()));
        }
      }
    }
    if (d->failed || !EnsureTexture(d)) return nullptr;
    return d;
  }

  // ---- quads ----

  TexturedQuad QuadFor(const Affine& m, const Rect& local, bool flipX, bool flipY, Rect source, Color color) const {
    float x0 = local.x, x1 = local.xMax(), y0 = local.y, y1 = local.yMax();
    // Local y points up while picture rows run down, so the top row goes to yMax. Flips swap the
    // corners and leave the source alone; AsCopy later recognises the mirrored quad. Three corners
    // are enough, since an affine map keeps a parallelogram and the fourth is topRight +
    // bottomLeft - topLeft.
    Vec2 tl{flipX ? x1 : x0, flipY ? y0 : y1};
    Vec2 tr{flipX ? x0 : x1, tl.y};
    Vec2 bl{tl.x, flipY ? y1 : y0};
    TexturedQuad q;
    q.topLeft = view.ToPixel(m.Apply(tl));
    q.topRight = view.ToPixel(m.Apply(tr));
    q.bottomLeft = view.ToPixel(m.Apply(bl));
    q.source = source;
    q.color = color;
    return q;
  }

  static Rect Whole(const TexData* d) { return {0, 0, static_cast<float>(d->width()), static_cast<float>(d->height())}; }

  // Tests the bounding box, so a turned quad near a corner may pass without touching the target.
  // Quads with infinite or NaN corners count as off target, which keeps them away from the
  // conversions to integers.
  bool OffTarget(const TexturedQuad& q) const {
    Vec2 c = q.topRight + q.bottomLeft - q.topLeft;
    float x0 = std::min({q.topLeft.x, q.topRight.x, q.bottomLeft.x, c.x});
    float x1 = std::max({q.topLeft.x, q.topRight.x, q.bottomLeft.x, c.x});
    float y0 = std::min({q.topLeft.y, q.topRight.y, q.bottomLeft.y, c.y});
    float y1 = std::max({q.topLeft.y, q.topRight.y, q.bottomLeft.y, c.y});
    return x1 < 0 || y1 < 0 || x0 > static_cast<float>(view.width) || y0 > static_cast<float>(view.height) ||
           !std::isfinite(x0 + x1 + y0 + y1);
  }

  // The modulation stays on the texture after a draw, so each copy of a TexData's texture must set
  // it again or it inherits the tint of the previous one.
  void SetMods(SDL_Texture* t, Color c) {
    auto q = [](float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255)); };
    SDL_SetTextureColorMod(t, q(c.r), q(c.g), q(c.b));
    SDL_SetTextureAlphaMod(t, q(c.a));
  }

  // A null clip means the whole target, while a clip with no pieces draws nothing. Upright pieces
  // are left to SDL's clip rectangle; slanted ones cut the quad itself.
  void DrawTexQuad(TexData* d, const TexturedQuad& q, const Clip* clip, bool allowBake) {
    if (q.color.a <= 0.002f || OffTarget(q)) return;
    if (!clip) return DrawUnclipped(d, q, allowBake);
    for (auto& p : clip->pieces) {
      if (p.isRect) {
        // The clip is removed again after each piece, because other drawing relies on finding none
        // set.
        SDL_RenderSetClipRect(r, &p.rect);
        DrawUnclipped(d, q, allowBake);
        SDL_RenderSetClipRect(r, nullptr);
      } else {
        DrawGeometry(d, q, &p.poly);
      }
    }
  }

  void DrawUnclipped(TexData* d, const TexturedQuad& q, bool allowBake) {
    auto form = AsCopy(q);
    SDL_Rect src{static_cast<int>(std::lround(q.source.x)), static_cast<int>(std::lround(q.source.y)),
                 static_cast<int>(std::lround(q.source.width)), static_cast<int>(std::lround(q.source.height))};
    // An upright, untinted quad within half a pixel of its source size is copied one to one, which
    // keeps it sharp. A 64-pixel picture that should be 64.3 wide at x = 10.4 is drawn 64 wide at
    // x = 10.
    if (form && form->angle == 0 && IsWhite(q.color) && std::fabs(form->dst.w - q.source.width) <= 0.5f &&
        std::fabs(form->dst.h - q.source.height) <= 0.5f) {
      SDL_Rect dst{static_cast<int>(std::lround(form->dst.x)), static_cast<int>(std::lround(form->dst.y)), src.w, src.h};
      SetMods(d->texture, Color::White());
      // Copying without blending is cheaper and gives the same result when each pixel is opaque.
      // The mode stays on the texture, so the other paths set theirs again.
      SDL_SetTextureBlendMode(d->texture, d->IsOpaque() ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
      if (form->flip == SDL_FLIP_NONE) SDL_RenderCopy(r, d->texture, &src, &dst);
      else SDL_RenderCopyEx(r, d->texture, &src, &dst, 0, nullptr, form->flip);
      ++stats.copies;
      return;
    }
    // Comes after the one-to-one copy, which needs no bake, and before the scaled copy, which is
    // the fallback until a bake exists.
    if (software && allowBake && DrawBaked(d, q)) return;
    if (form) {
      SetMods(d->texture, q.color);
      SDL_SetTextureBlendMode(d->texture, SDL_BLENDMODE_BLEND);
      SDL_RenderCopyExF(r, d->texture, &src, &form->dst, form->angle, nullptr, form->flip);
      ++stats.scaled;
      return;
    }
    DrawGeometry(d, q, nullptr);
  }

  // Describes a quad by everything that changes its pixels except its position, so a sprite that
  // merely moves keeps using the same bake.
  static BakeKey KeyOf(const TexData* d, const TexturedQuad& q) {
    BakeKey key;
    key.tex = d->id;
    Vec2 X = q.topRight - q.topLeft, Y = q.bottomLeft - q.topLeft;
    // Source values are kept to 1/16 texel and edges to 1/32 pixel, so tiny jitter does not make
    // new keys: edges of 100 and 100.01 both become 3200.
    float vals[8] = {q.source.x * 16, q.source.y * 16, q.source.width * 16, q.source.height * 16,
                     X.x * 32,        X.y * 32,        Y.x * 32,            Y.y * 32};
    for (int i = 0; i < 8; ++i) key.q[i] = static_cast<int32_t>(std::lround(vals[i]));
    key.color = ColorKey(q.color);
    return key;
  }

  // The pre-transformed texture for a key: from the cache, or painted now (premultiplied, w x h) once the key has
  // been asked for on kStableFrames frames in a row (at once while capturing). Null: draw it another way.
  Baked* Bake(const BakeKey& key, int w, int h, const std::function<void(std::vector<uint32_t>&)>& paint) {
    auto it = baked.find(key);
    if (it == baked.end()) {
      Candidate& c = candidates[key];
      // A key first seen on frame 10 gets a count of 1 and on frame 11 a count of 2, which is
      // enough to bake. Further requests within one frame change nothing, and a skipped frame
      // starts again at 1.
      if (c.lastFrame + 1 == frame) ++c.frames;
      else if (c.lastFrame != frame) c.frames = 1;
      c.lastFrame = frame;
      // Also refused when this frame's painting allowance is used up or the quad would exceed
      // 16,777,216 pixels. The candidate stays, so a later frame can try again.
      if ((c.frames < kStableFrames && !capturing) || bakedPixelsThisFrame > kBakePixelsPerFrame ||
          static_cast<int64_t>(w) * h > (16 << 20))
        return nullptr;
      // This ends the life of the reference c, so c must not be used below.
      candidates.erase(key);
      std::vector<uint32_t> buf(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
      paint(buf);
      // Painting works on premultiplied colours, but SDL's blend mode multiplies by alpha itself
      // and would darken soft edges without this step.
      Unpremultiply(buf.data(), buf.size());
      SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
      if (!t) return nullptr;
      SDL_UpdateTexture(t, nullptr, buf.data(), w * 4);
      bool opaque = std::all_of(buf.begin(), buf.end(), [](uint32_t p) { return (p >> 24) == 255; });
      SDL_SetTextureBlendMode(t, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
      bakedPixelsThisFrame += static_cast<int64_t>(w) * h;
      bakedBytes += static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
      ++stats.bakes;
      it = baked.emplace(key, Baked{t, w, h, frame}).first;
    }
    // Stamping the entry keeps it from ageing out. The returned pointer survives later insertions
    // into the map and is valid until the entry is erased, which Prune does after drawing.
    it->second.lastFrame = frame;
    return &it->second;
  }

  // Copies at the baked size to whole pixels, so nothing is resampled a second time.
  void CopyBaked(const Baked& b, int x, int y) {
    SDL_Rect dst{x, y, b.width, b.height};
    SDL_RenderCopy(r, b.texture, nullptr, &dst);
    ++stats.copies;
  }

  // Software path for a whole quad. Returns false when no bake is available, and the caller then
  // draws it another way.
  bool DrawBaked(TexData* d, const TexturedQuad& q) {
    Vec2 Y = q.bottomLeft - q.topLeft;
    Vec2 corners[4] = {q.topLeft, q.topRight, q.bottomLeft, q.topRight + Y};
    float x0 = corners[0].x, y0 = corners[0].y, x1 = x0, y1 = y0;
    for (auto& c : corners) {
      x0 = std::min(x0, c.x);
      y0 = std::min(y0, c.y);
      x1 = std::max(x1, c.x);
      y1 = std::max(y1, c.y);
    }
    // The small allowance stops rounding noise from adding a column: 64.0001 stays 64 instead of
    // becoming 65.
    int w = std::max(1, static_cast<int>(std::ceil(x1 - x0 - 1e-3f)));
    int h = std::max(1, static_cast<int>(std::ceil(y1 - y0 - 1e-3f)));
    // The quad is painted with its bounding box's corner on a pixel corner, so upright quads of whole pixels
    // keep sharp edges wherever they are later copied.
    Baked* b = Bake(KeyOf(d, q), w, h, [&](std::vector<uint32_t>& buf) {
      TexturedQuad local = q;
      Vec2 shift{x0, y0};
      local.topLeft -= shift;
      local.topRight -= shift;
      local.bottomLeft -= shift;
      ResampleQuad(d->Mips(), local, 0, 0, w, h, buf.data());
    });
    if (!b) return false;
    // The bake is placed on the nearest whole pixel, so a slowly moving sprite advances in pixel
    // steps but needs no repainting.
    CopyBaked(*b, static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y0)));
    return true;
  }

  static SDL_Color ToSdl(Color c) {
    auto q = [](float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255)); };
    return {q(c.r), q(c.g), q(c.b), q(c.a)};
  }

  // Draws a quad as triangles, for skewed quads and slanted clips. With a null d it is a solid
  // fill: the sizes default to 1 and SubmitGeometry uses no texture. Colour travels in the
  // vertices.
  void DrawGeometry(TexData* d, const TexturedQuad& q, const std::vector<Vec2>* clipPoly) {
    float W = static_cast<float>(std::max(d ? d->width() : 1, 1)), H = static_cast<float>(std::max(d ? d->height() : 1, 1));
    Vec2 C = q.topRight + q.bottomLeft - q.topLeft;
    float u0 = q.source.x / W, v0 = q.source.y / H, u1 = (q.source.x + q.source.width) / W,
          v1 = (q.source.y + q.source.height) / H;
    std::vector<Vert> poly{{q.topLeft.x, q.topLeft.y, u0, v0},
                           {q.topRight.x, q.topRight.y, u1, v0},
                           {C.x, C.y, u1, v1},
                           {q.bottomLeft.x, q.bottomLeft.y, u0, v1}};
    if (clipPoly) poly = ClipPolygon(std::move(poly), *clipPoly);
    DrawFan(d, poly, q.color);
  }

  // Splits the polygon into triangles round its first corner, so four corners give 0 1 2 and 0 2
  // 3. That needs a convex polygon, which a quad cut by a convex clip still is.
  void DrawFan(TexData* d, const std::vector<Vert>& poly, Color color) {
    if (poly.size() < 3) return;
    SDL_Color c = ToSdl(color);
    verts.clear();
    indices.clear();
    for (auto& p : poly) verts.push_back({{p.x, p.y}, c, {p.u, p.v}});
    for (int i = 1; i + 1 < static_cast<int>(poly.size()); ++i) indices.insert(indices.end(), {0, i, i + 1});
    SubmitGeometry(d);
  }

  void SubmitGeometry(TexData* d) {
    if (verts.empty() || indices.empty()) return;
    SDL_Texture* t = d ? d->texture : nullptr;
    if (t) {
      // The tint is already in the vertices, so the texture's own modulation is put back to white.
      SetMods(t, Color::White());
      SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    }
    // Takes effect when there is no texture; textured geometry uses the texture's own blend mode.
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(r, t, verts.data(), static_cast<int>(verts.size()), indices.data(),
                       static_cast<int>(indices.size()));
    ++stats.geometry;
  }

  // Triangles (three points each) in target pixels with texture coordinates in texels.
  // A partial fill (triangles of the quad) made on the CPU for the software renderer: the quad resampled, times
  // the triangles' anti-aliased coverage. Drawn from the cache once it has stayed the same for a few frames.
  bool DrawFillBaked(TexData* d, const TexturedQuad& q, const std::vector<Vert>& tris) {
    BakeKey key = KeyOf(d, q);
    // The triangles and the quad's place within its pixel, relative to that pixel.
    Vec2 origin{std::floor(q.topLeft.x), std::floor(q.topLeft.y)};
    uint64_t h = 1469598103934665603ull;
    // Rounds to 1/8 pixel before mixing, so smaller changes of the fill reuse the same bake.
    auto mix = [&](float v) { h = (h ^ static_cast<uint32_t>(std::lround(v * 8))) * 1099511628211ull; };
    mix(q.topLeft.x - origin.x);
    mix(q.topLeft.y - origin.y);
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (auto& t : tris) {
      mix(t.x - origin.x);
      mix(t.y - origin.y);
      x0 = std::min(x0, t.x);
      y0 = std::min(y0, t.y);
      x1 = std::max(x1, t.x);
      y1 = std::max(y1, t.y);
    }
    // Setting the lowest bit keeps the value from being 0, which stands for a whole quad.
    key.shape = h | 1;
    // The texture covers just the box round the triangles, grown to whole pixels, so a small fill
    // costs a small bake.
    int ox = static_cast<int>(std::floor(x0)), oy = static_cast<int>(std::floor(y0));
    int w = std::max(1, static_cast<int>(std::ceil(x1)) - ox);
    int hgt = std::max(1, static_cast<int>(std::ceil(y1)) - oy);
    Baked* b = Bake(key, w, hgt, [&](std::vector<uint32_t>& buf) {
      ResampleQuad(d->Mips(), q, ox, oy, w, hgt, buf.data());
      std::vector<float> cover(buf.size(), 0.0f), one;
      for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        PolygonCoverage({{tris[i].x, tris[i].y}, {tris[i + 1].x, tris[i + 1].y}, {tris[i + 2].x, tris[i + 2].y}}, ox,
                        oy, w, hgt, one);
        // Coverage is added because neighbouring triangles share edges: a pixel cut in half by
        // such an edge gets 0.5 + 0.5 = 1 and shows no seam. Overlaps are capped at 1 below.
        for (size_t k = 0; k < one.size(); ++k) cover[k] += one[k];
      }
      for (size_t k = 0; k < buf.size(); ++k) {
        float f = std::min(cover[k], 1.0f);
        if (f >= 1) continue;
        uint32_t p = buf[k];
        auto sc = [f](uint32_t v) { return static_cast<uint32_t>(static_cast<float>(v) * f + 0.5f); };
        // All four channels are scaled, since the colours are premultiplied at this point.
        buf[k] = (sc(p >> 24) << 24) | (sc((p >> 16) & 255) << 16) | (sc((p >> 8) & 255) << 8) | sc(p & 255);
      }
    });
    if (!b) return false;
    CopyBaked(*b, ox, oy);
    return true;
  }

  // A small white picture made on first use, so that solid partial fills can go through the same
  // baking code as textured ones. Null if it cannot be made.
  TexData* White() {
    if (!white.surface) {
      white.id = NextId();
      white.surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
      if (white.surface) SDL_FillRect(white.surface, nullptr, 0xFFFFFFFF);
    }
    return EnsureTexture(&white) ? &white : nullptr;
  }

  // Draws triangles with texture coordinates in texels. `whole` is the quad they were cut from;
  // without it they cannot be baked and go out as geometry.
  void DrawTriangles(TexData* d, const std::vector<Vert>& tris, Color color, const Clip* clip,
                     const TexturedQuad* whole = nullptr) {
    if (color.a <= 0.002f) return;
    // A bake is drawn as a rectangular copy, which SDL can cut to a rectangle but not to a slanted
    // polygon.
    bool rectClipsOnly = !clip || std::all_of(clip->pieces.begin(), clip->pieces.end(), [](auto& p) { return p.isRect; });
    if (software && whole && rectClipsOnly) {
      TexData* src = d ? d : White();
      TexturedQuad q = *whole;
      if (!d && src) q.source = Whole(src);
      if (src) {
        bool drawn = false;
        if (!clip) {
          drawn = DrawFillBaked(src, q, tris);
        } else {
          for (auto& p : clip->pieces) {
            SDL_RenderSetClipRect(r, &p.rect);
            drawn = DrawFillBaked(src, q, tris);
            SDL_RenderSetClipRect(r, nullptr);
            // A refusal comes at the first piece, before anything is drawn, so falling through to
            // geometry paints nothing twice. Once the first piece has a bake, the others find the
            // same key in the cache.
            if (!drawn) break;
          }
        }
        if (drawn) return;
      }
    }
    float W = static_cast<float>(std::max(d ? d->width() : 1, 1)), H = static_cast<float>(std::max(d ? d->height() : 1, 1));
    auto emit = [&](const std::vector<Vec2>* poly) {
      SDL_Color c = ToSdl(color);
      verts.clear();
      indices.clear();
      for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        std::vector<Vert> t{tris[i], tris[i + 1], tris[i + 2]};
        if (poly) t = ClipPolygon(std::move(t), *poly);
        if (t.size() < 3) continue;
        // All triangles go out in one call, so each one's indices are offset by the vertices
        // already added. A clipped triangle may have more than three corners and is fanned out
        // again.
        int base = static_cast<int>(verts.size());
        for (auto& p : t) verts.push_back({{p.x, p.y}, c, {p.u / W, p.v / H}});
        for (int k = 1; k + 1 < static_cast<int>(t.size()); ++k) indices.insert(indices.end(), {base, base + k, base + k + 1});
      }
      SubmitGeometry(d);
    };
    if (!clip) return emit(nullptr);
    for (auto& p : clip->pieces) {
      if (p.isRect) {
        SDL_RenderSetClipRect(r, &p.rect);
        emit(nullptr);
        SDL_RenderSetClipRect(r, nullptr);
      } else {
        emit(&p.poly);
      }
    }
  }

  // Solid colour without a texture. Upright quads use SDL's rectangle fill; turned quads and
  // slanted clips go through DrawGeometry.
  void DrawSolidQuad(const TexturedQuad& q, const Clip* clip) {
    if (q.color.a <= 0.002f || OffTarget(q)) return;
    auto form = AsCopy(q);
    auto fill = [&](const std::vector<Vec2>* poly) {
      if (!poly && form && form->angle == 0) {
        SDL_Color c = ToSdl(q.color);
        SDL_SetRenderDrawBlendMode(r, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
        SDL_FRect rect = form->dst;
        SDL_RenderFillRectF(r, &rect);
        ++stats.copies;
        return;
      }
      DrawGeometry(nullptr, q, poly);
    };
    if (!clip) return fill(nullptr);
    for (auto& p : clip->pieces) {
      if (p.isRect) {
        SDL_RenderSetClipRect(r, &p.rect);
        fill(nullptr);
        SDL_RenderSetClipRect(r, nullptr);
      } else {
        fill(&p.poly);
      }
    }
  }

  // ---- drawables ----

  std::vector<Vec2> MaskPolygon(SpriteMask& m) const {
    Affine a = m.transform().LocalToWorld();
    Rect lr = m.localRect();
    // The corners go round the rectangle in order, as the clipping needs; crossing them would no
    // longer give a convex outline.
    return {view.ToPixel(a.Apply({lr.x, lr.yMax()})), view.ToPixel(a.Apply({lr.xMax(), lr.yMax()})),
            view.ToPixel(a.Apply({lr.xMax(), lr.y})), view.ToPixel(a.Apply({lr.x, lr.y}))};
  }

  // Chooses the masking method by cost. Without a mask the quad is drawn as it is; a single mask
  // without a picture becomes a geometric clip; several masks, or one shaped by a picture, are
  // composed on the CPU.
  void DrawSprite(const DrawItem& item) {
    auto* sr = static_cast<SpriteRenderer*>(item.component);
    if (sr->color.a <= 0.002f) return;
    TexData* d = SpriteTex(*sr->sprite);
    if (!d) return;
    Rect lr = sr->localBounds();
    if (lr.width == 0 || lr.height == 0) return;
    TexturedQuad q = QuadFor(sr->transform().LocalToWorld(), lr, sr->flipX, sr->flipY, Whole(d), sr->color);
    if (sr->maskInteraction == SpriteMaskInteraction::None) return DrawTexQuad(d, q, nullptr, true);
    bool inside = sr->maskInteraction == SpriteMaskInteraction::VisibleInsideMask;
    list.MasksFor(item, maskScratch);
    // With no mask in reach, a sprite visible inside masks has nowhere to show, while one visible
    // outside them shows in full.
    if (maskScratch.empty()) {
      if (!inside) DrawTexQuad(d, q, nullptr, true);
      return;
    }
    if (maskScratch.size() == 1 && !maskScratch[0]->sprite) {
      auto poly = MaskPolygon(*maskScratch[0]);
      Clip clip = inside ? Clip::Inside(poly) : Clip::Outside(poly, view.width, view.height);
      return DrawTexQuad(d, q, &clip, true);
    }
    Composite(sr, d, q, inside);
  }

  // The masked sprite times the masks' coverage, made on the CPU and kept while nothing changes.
  void Composite(const SpriteRenderer* sr, TexData* d, const TexturedQuad& q, bool inside) {
    if (q.color.a <= 0.002f) return;
    Vec2 C = q.topRight + q.bottomLeft - q.topLeft;
    float fx0 = std::min({q.topLeft.x, q.topRight.x, q.bottomLeft.x, C.x});
    float fx1 = std::max({q.topLeft.x, q.topRight.x, q.bottomLeft.x, C.x});
    float fy0 = std::min({q.topLeft.y, q.topRight.y, q.bottomLeft.y, C.y});
    float fy1 = std::max({q.topLeft.y, q.topRight.y, q.bottomLeft.y, C.y});
    // Clamped to the target, so pixels that cannot be seen are not resampled.
    int x0 = std::max(0, static_cast<int>(std::floor(fx0))), y0 = std::max(0, static_cast<int>(std::floor(fy0)));
    int x1 = std::min(view.width, static_cast<int>(std::ceil(fx1))), y1 = std::min(view.height, static_cast<int>(std::ceil(fy1)));
    if (x1 <= x0 || y1 <= y0) return;
    int w = x1 - x0, h = y1 - y0;
    // Holds exact positions, unlike BakeKey, because the masks' place relative to the sprite
    // shapes the result. A masked sprite that moves is therefore composed anew on each frame.
    std::vector<float> key{static_cast<float>(d->id), q.topLeft.x, q.topLeft.y, q.topRight.x, q.topRight.y,
                           q.bottomLeft.x, q.bottomLeft.y, static_cast<float>(ColorKey(q.color)), inside ? 1.0f : 0.0f};
    struct MaskShape {
      SpriteMask* mask;
      TexData* tex;
      TexturedQuad quad;
      std::vector<Vec2> poly;
    };
    std::vector<MaskShape> shapes;
    for (SpriteMask* m : maskScratch) {
      MaskShape s{m, nullptr, {}, MaskPolygon(*m)};
      if (m->sprite) {
        s.tex = SpriteTex(*m->sprite);
        // A mask whose picture cannot be used is left out and adds no coverage.
        if (!s.tex) continue;
        s.quad = QuadFor(m->transform().LocalToWorld(), m->localRect(), false, false, Whole(s.tex), Color::White());
        key.push_back(static_cast<float>(s.tex->id));
      }
      for (auto& p : s.poly) key.insert(key.end(), {p.x, p.y});
      key.push_back(m->alphaCutoff);
      shapes.push_back(std::move(s));
    }
    CompositeEntry& e = composites[sr];
    e.lastFrame = frame;
    if (!e.texture || e.key != key) {
      std::vector<uint32_t> px(static_cast<size_t>(w) * static_cast<size_t>(h));
      ResampleQuad(d->Mips(), q, x0, y0, w, h, px.data());
      std::vector<float> cover(px.size(), 0.0f), one;
      std::vector<uint32_t> tmp;
      for (auto& s : shapes) {
        if (s.tex) {
          tmp.assign(px.size(), 0);
          ResampleQuad(s.tex->Mips(), s.quad, x0, y0, w, h, tmp.data());
          float cut = Clamp01(s.mask->alphaCutoff);
          for (size_t i = 0; i < tmp.size(); ++i) {
            float a = static_cast<float>(tmp[i] >> 24) / 255.0f;
            // Turns the mask's alpha into a soft edge a quarter wide round the cutoff: with a
            // cutoff of 0.5, alpha 0.375 gives 0, 0.5 gives 0.5 and 0.625 gives 1. The last factor
            // keeps fully transparent pixels at 0, which a cutoff near 0 would otherwise raise to
            // 0.5. Taking the maximum joins several masks into one area.
            cover[i] = std::max(cover[i], Clamp01((a - cut) * 4.0f + 0.5f) * (a > 0 ? 1.0f : 0.0f));
          }
        } else {
          PolygonCoverage(s.poly, x0, y0, w, h, one);
          for (size_t i = 0; i < one.size(); ++i) cover[i] = std::max(cover[i], one[i]);
        }
      }
      for (size_t i = 0; i < px.size(); ++i) {
        float k = inside ? cover[i] : 1 - cover[i];
        if (k >= 1) continue;
        uint32_t p = px[i];
        auto sc = [k](uint32_t c) { return static_cast<uint32_t>(static_cast<float>(c) * k + 0.5f); };
        px[i] = (sc(p >> 24) << 24) | (sc((p >> 16) & 255) << 16) | (sc((p >> 8) & 255) << 8) | sc(p & 255);
      }
      Unpremultiply(px.data(), px.size());
      // The texture is reused while the size stays the same, which suits a masked sprite moving
      // across the screen.
      if (e.texture && (e.rect.w != w || e.rect.h != h)) {
        SDL_DestroyTexture(e.texture);
        e.texture = nullptr;
      }
      if (!e.texture) e.texture = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
      // The key has not been stored yet, so the next frame tries again.
      if (!e.texture) return;
      SDL_UpdateTexture(e.texture, nullptr, px.data(), w * 4);
      SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
      e.key = std::move(key);
      e.rect = {x0, y0, w, h};
      ++stats.composites;
    }
    SDL_RenderCopy(r, e.texture, nullptr, &e.rect);
    ++stats.copies;
  }

  // Particles use their sprite or, without one, the built-in dot. They are drawn without baking,
  // because quads that keep changing would fill the candidate table for nothing.
  void DrawParticles(const DrawItem& item) {
    auto* ps = static_cast<ParticleSystem*>(item.component);
    const auto& parts = ps->particles();
    if (parts.empty()) return;
    TexData* d = ps->sprite ? SpriteTex(*ps->sprite) : (EnsureTexture(&dot) ? &dot : nullptr);
    if (!d) return;
    float aspect = static_cast<float>(d->width()) / static_cast<float>(std::max(d->height(), 1));
    Rect src = Whole(d);
    for (const Particle& p : parts) {
      if (p.color.a <= 0.002f || !(p.size > 0)) continue;
      // `size` is the longer side and the other follows the picture: a picture twice as wide as
      // high at size 1 is drawn 1 x 0.5.
      float hw = p.size * 0.5f * (aspect >= 1 ? 1 : aspect), hh = p.size * 0.5f * (aspect >= 1 ? 1 / aspect : 1);
      Affine m = Affine::TRS(p.position.xy(), p.rotation, {1, 1});
      DrawTexQuad(d, QuadFor(m, {-hw, -hh, 2 * hw, 2 * hh}, false, false, src, p.color), nullptr, false);
    }
  }

  void DrawLine(const DrawItem& item) {
    auto* lr = static_cast<LineRenderer*>(item.component);
    std::vector<Vec2> pts;
    // Points closer than 0.0001 to the one before are dropped, since a segment without length has
    // no direction to take a normal from.
    for (Vec2 p : lr->WorldPoints())
      if (pts.empty() || Vec2::Distance(pts.back(), p) > 1e-4f) pts.push_back(p);
    bool loop = lr->loop && pts.size() >= 3;
    if (loop && Vec2::Distance(pts.front(), pts.back()) <= 1e-4f) pts.pop_back();
    if (pts.size() < 2) return;
    size_t n = pts.size();
    // The first point is repeated at the end, so width and colour also run along the closing
    // segment. n counts the points without the repeat and m with it.
    if (loop) pts.push_back(pts.front());
    size_t m = pts.size();
    std::vector<float> along(m, 0);
    for (size_t i = 1; i < m; ++i) along[i] = along[i - 1] + Vec2::Distance(pts[i - 1], pts[i]);
    float total = std::max(along.back(), 1e-6f);
    auto normalOf = [](Vec2 a, Vec2 b) {
      Vec2 d = b - a;
      float l = d.Length();
      return l > 0 ? Vec2{-d.y / l, d.x / l} : Vec2{0, 1};
    };
    verts.clear();
    indices.clear();
    for (size_t i = 0; i < m; ++i) {
      Vec2 nIn, nOut;
      bool hasIn = i > 0 || loop, hasOut = i + 1 < m || loop;
      // In a loop the first point takes its incoming segment from pts[n - 1] and the repeated last
      // point its outgoing one from pts[1], so both ends get the same joint directions and close
      // up.
      if (hasIn) nIn = normalOf(i > 0 ? pts[i - 1] : pts[n - 1], pts[i]);
      if (hasOut) nOut = normalOf(pts[i], i + 1 < m ? pts[i + 1] : pts[1]);
      if (!hasIn) nIn = nOut;
      if (!hasOut) nOut = nIn;
      Vec2 avg = nIn + nOut;
      float al = avg.Length();
      // When the line turns straight back, the two normals cancel out, and the incoming one is
      // used instead of dividing by almost zero.
      avg = al > 1e-4f ? avg / al : nIn;
      float t = along[i] / total;
      float half = Lerp(lr->startWidth, lr->endWidth, t) * 0.5f;
      // Widens the joint so the segments keep their width round a corner: at a right angle the dot
      // product is about 0.707 and the offset 1.41 times the half width. The floor of 0.25 limits
      // sharp corners to four times.
      float miter = half / std::max(Vec2::Dot(avg, nIn), 0.25f);
      SDL_Color c = ToSdl(Color::Lerp(lr->startColor, lr->endColor, t));
      Vec2 a = view.ToPixel(pts[i] + avg * miter), b = view.ToPixel(pts[i] - avg * miter);
      verts.push_back({{a.x, a.y}, c, {0, 0}});
      verts.push_back({{b.x, b.y}, c, {0, 0}});
      if (i + 1 < m) {
        int k = static_cast<int>(2 * i);
        // Point i owns vertices 2i and 2i + 1, one on each side; two triangles join them to the
        // pair of the next point.
        indices.insert(indices.end(), {k, k + 1, k + 2, k + 1, k + 3, k + 2});
      }
    }
    SubmitGeometry(nullptr);
  }

  // Returns the clip of a UI mask in pixels, or null for a negative index, which means unclipped.
  // Built on first use each frame and combined with its parent's clip by recursion. The reference
  // `slot` stays valid because the recursion fills other slots without resizing the vector.
  const Clip* UiClipFor(int index) {
    if (index < 0) return nullptr;
    auto& slot = uiClips[static_cast<size_t>(index)];
    if (!slot) {
      const UiClip& c = list.clips[static_cast<size_t>(index)];
      std::vector<Vec2> poly;
      if (auto* rt = c.mask->GetComponent<RectTransform>()) {
        Affine a = rt->transform().LocalToWorld();
        Rect lr = rt->rect();
        poly = {view.ToPixel(a.Apply({lr.x, lr.yMax()})), view.ToPixel(a.Apply({lr.xMax(), lr.yMax()})),
                view.ToPixel(a.Apply({lr.xMax(), lr.y})), view.ToPixel(a.Apply({lr.x, lr.y}))};
      }
      if (const Clip* outer = UiClipFor(c.parent)) {
        std::vector<Vert> v = Verts(poly);
        for (auto& p : outer->pieces) v = ClipPolygon(std::move(v), p.poly);
        poly = Points(v);
      }
      slot = Clip::Inside(poly);
    }
    return &*slot;
  }

  // Draws a UI image, clipped by its masks. Without a sprite it is a solid rectangle, but a sprite
  // that cannot be loaded draws nothing rather than a coloured block.
  void DrawImage(Image& img, const Clip* clip) {
    Color color = img.renderColor();
    if (color.a <= 0.002f) return;
    Rect rc = img.DrawRect();
    if (!(rc.width > 0) || !(rc.height > 0)) return;
    TexData* d = nullptr;
    if (img.sprite) {
      d = SpriteTex(*img.sprite);
      if (!d) return;
    }
    Affine m = img.transform().LocalToWorld();
    Rect src = d ? Whole(d) : Rect{0, 0, 1, 1};
    if (img.fillMethod == FillMethod::None || img.fillMethod == FillMethod::Horizontal ||
        img.fillMethod == FillMethod::Vertical) {
      auto tris = img.FillTriangles();
      if (tris.empty()) return;
      // The starting values are inverted because fill points lie between 0 and 1; the first point
      // replaces them.
      float nx0 = 1, nx1 = 0, ny0 = 1, ny1 = 0;
      for (auto& p : tris) {
        nx0 = std::min(nx0, p.x);
        nx1 = std::max(nx1, p.x);
        ny0 = std::min(ny0, p.y);
        ny1 = std::max(ny1, p.y);
      }
      if (nx1 <= nx0 || ny1 <= ny0) return;
      Rect local{rc.x + nx0 * rc.width, rc.y + ny0 * rc.height, (nx1 - nx0) * rc.width, (ny1 - ny0) * rc.height};
      // Fill coordinates run upwards and texture rows downwards, hence 1 - ny1. The lower half (0
      // to 0.5) of a picture 100 high starts at row 50 and is 50 high.
      Rect part{src.x + nx0 * src.width, src.y + (1 - ny1) * src.height, (nx1 - nx0) * src.width,
                (ny1 - ny0) * src.height};
      TexturedQuad q = QuadFor(m, local, false, false, part, color);
      if (d) DrawTexQuad(d, q, clip, true);
      else DrawSolidQuad(q, clip);
      return;
    }
    // The remaining fill methods cannot be reduced to one rectangle, so their triangles are mapped
    // to pixels and texels one by one.
    auto tris = img.FillTriangles();
    std::vector<Vert> px;
    px.reserve(tris.size());
    for (auto& p : tris) {
      Vec2 s = view.ToPixel(m.Apply({rc.x + p.x * rc.width, rc.y + p.y * rc.height}));
      px.push_back({s.x, s.y, src.x + p.x * src.width, src.y + (1 - p.y) * src.height});
    }
    TexturedQuad whole = QuadFor(m, rc, false, false, src, color);
    DrawTriangles(d, px, color, clip, &whole);
  }

  // Rasterises text at the size it will have on the target, then draws the result as a textured
  // quad. The picture is kept per Text and remade when one of its inputs changes.
  void DrawText(Text& t, const Clip* clip) {
    Color color = t.renderColor();
    if (t.text.empty() || color.a <= 0.002f || t.fontSize <= 0) return;
    RectTransform* rtf = t.rectTransform();
    if (!rtf) return;
    Rect rc = rtf->rect();
    Vec3 ls = t.transform().lossyScale();
    // Pixels per font unit, taken from the vertical scale. A font size of 20 at scale 1 with 0.5
    // units per pixel is rasterised at 40 pixels.
    float pxPerUnit = std::fabs(ls.y) / view.unitsPerPixel;
    if (!(pxPerUnit > 0) || !std::isfinite(pxPerUnit)) return;
    int px = static_cast<int>(std::lround(static_cast<float>(t.fontSize) * pxPerUnit));
    if (px < 1) return;
    px = std::min(px, 1024);
    // Computed from the rounded and capped size, so the text keeps its size in the layout; above
    // 1024 pixels it is enlarged from a 1024-pixel raster.
    float unitsPerTextPx = static_cast<float>(t.fontSize) / static_cast<float>(px);
    // The wrap width in raster pixels, where 0 means no wrapping. A rectangle 100 units wide at
    // 0.5 units per text pixel wraps at 200.
    int wrap = t.wrap ? std::max(1, static_cast<int>(std::floor(rc.width / unitsPerTextPx + 0.5f))) : 0;
    // The alignment value counts through a grid of three by three, row by row: 5 is column 2, the
    // right edge, and row 1, the middle.
    int column = static_cast<int>(t.alignment) % 3, row = static_cast<int>(t.alignment) / 3;
    std::string fontFile = t.font ? t.font->file.string() : std::string();
    auto& slot = texts[&t];
    if (!slot) slot = std::make_unique<TextEntry>();
    TextEntry& e = *slot;
    e.lastFrame = frame;
    uint32_t ck = ColorKey(color);
    // A missing surface also leads here, so a text that failed to render is tried again on the
    // next frame.
    if (!e.tex.surface || e.text != t.text || e.font != fontFile || e.pixelSize != px || e.wrap != wrap ||
        e.align != column || e.color != ck || e.spacing != t.lineSpacing) {
      // Must come before e.tex is replaced: it destroys the old texture and removes its entry from
      // the live set.
      ReleaseTexture(&e.tex);
      if (e.tex.surface) SDL_FreeSurface(e.tex.surface);
      e.tex = TexData{};
      // The new id keeps bakes of the old wording from matching; they age out by themselves.
      e.tex.id = NextId();
      TextStyle style;
      style.font = t.font.get();
      style.pixelSize = px;
      style.color = color;
      style.wrapWidth = wrap;
      style.align = column;
      style.lineSpacing = t.lineSpacing;
      e.tex.surface = text.Render(t.text, style);
      e.text = t.text;
      e.font = fontFile;
      e.pixelSize = px;
      e.wrap = wrap;
      e.align = column;
      e.color = ck;
      e.spacing = t.lineSpacing;
      ++stats.texts;
    }
    if (!e.tex.surface || !EnsureTexture(&e.tex)) return;
    float lw = static_cast<float>(e.tex.width()) * unitsPerTextPx, lh = static_cast<float>(e.tex.height()) * unitsPerTextPx;
    float x = column == 0 ? rc.x : (column == 1 ? rc.center().x - lw * 0.5f : rc.xMax() - lw);
    float top = row == 0 ? rc.yMax() : (row == 1 ? rc.center().y + lh * 0.5f : rc.y + lh);
    // The colour is already in the rasterised pixels, so the quad is drawn white; tinting it here
    // would apply the colour twice.
    TexturedQuad q = QuadFor(t.transform().LocalToWorld(), {x, top - lh, lw, lh}, false, false, Whole(&e.tex),
                             Color::White());
    DrawTexQuad(&e.tex, q, clip, true);
  }

  // Draws a canvas's graphics in list order over a half-open range, so later ones cover earlier
  // ones. Graphics that are neither Image nor Text are passed over.
  void DrawCanvas(const DrawItem& item) {
    for (uint32_t i = item.graphicsBegin; i < item.graphicsEnd; ++i) {
      const UiDraw& u = list.graphics[i];
      const Clip* clip = UiClipFor(u.clip);
      if (auto* img = dynamic_cast<Image*>(u.graphic)) DrawImage(*img, clip);
      else if (auto* txt = dynamic_cast<Text*>(u.graphic)) DrawText(*txt, clip);
    }
  }

  // Runs on each 30th frame, or on any frame once the bakes reach their budget, so ages are
  // approximate limits.
  void Prune() {
    if (frame % 30 != 0 && bakedBytes < kBakeBudget) return;
    // A key not asked for on this frame or the one before has lost its run and would start again
    // at 1, so its candidate is worthless.
    std::erase_if(candidates, [&](auto& kv) { return kv.second.lastFrame + 1 < frame; });
    auto dropBaked = [&](uint64_t olderThan) {
      for (auto it = baked.begin(); it != baked.end();) {
        if (it->second.lastFrame < olderThan) {
          bakedBytes -= static_cast<size_t>(it->second.width) * static_cast<size_t>(it->second.height) * 4;
          SDL_DestroyTexture(it->second.texture);
          it = baked.erase(it);
        } else {
          ++it;
        }
      }
    };
    // The comparison guards an unsigned subtraction, which would wrap to a huge number during the
    // first 180 frames and drop everything.
    dropBaked(frame > 180 ? frame - 180 : 0);
    // While over budget, the age limit shrinks through 60, 30, 15, 7, 3 and 1. Bakes used on this
    // frame or the previous one are kept even if the budget is still exceeded, since dropping them
    // would mean painting them again.
    for (uint64_t age = 60; bakedBytes > kBakeBudget && age > 0; age /= 2) dropBaked(frame > age ? frame - age : 0);
    for (auto it = texts.begin(); it != texts.end();) {
      if (it->second->lastFrame + 120 < frame) {
        ReleaseTexture(&it->second->tex);
        if (it->second->tex.surface) SDL_FreeSurface(it->second->tex.surface);
        it = texts.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = composites.begin(); it != composites.end();) {
      if (it->second.lastFrame + 120 < frame) {
        SDL_DestroyTexture(it->second.texture);
        it = composites.erase(it);
      } else {
        ++it;
      }
    }
  }

  // Tells whether one sprite hides the whole target, which lets Draw skip clearing. It must say no
  // in doubt, or old pixels would show through. Flips are ignored because they do not change the
  // area covered.
  bool CoversTarget(const DrawItem& item) {
    if (item.kind != DrawItem::Kind::Sprite) return false;
    auto* sr = static_cast<SpriteRenderer*>(item.component);
    if (sr->maskInteraction != SpriteMaskInteraction::None || sr->color.a < 0.998f) return false;
    TexData* d = SpriteTex(*sr->sprite);
    if (!d || !d->IsOpaque()) return false;
    TexturedQuad q = QuadFor(sr->transform().LocalToWorld(), sr->localBounds(), false, false, Whole(d), sr->color);
    auto form = AsCopy(q);
    return form && form->angle == 0 && form->dst.x <= 0 && form->dst.y <= 0 &&
           form->dst.x + form->dst.w >= static_cast<float>(view.width) &&
           form->dst.y + form->dst.h >= static_cast<float>(view.height);
  }

  void Draw(Runtime& rt, const View& v) {
    // Advanced before anything else, so frame numbers start at 1 and everything stamped below
    // belongs to this frame.
    ++frame;
    stats = {};
    bakedPixelsThisFrame = 0;
    view = v;
    SDL_Color c = ToSdl(Color{clearColor.r, clearColor.g, clearColor.b, 1});
    // Starts from a known state, as the SDL renderer is shared and may still carry a clip or a
    // blend mode set elsewhere.
    SDL_RenderSetClipRect(r, nullptr);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, 255);
    CollectDrawList(rt, list);
    // Most scenes start with an opaque background over the whole screen: then there is nothing to clear.
    if (list.items.empty() || !CoversTarget(list.items.front())) SDL_RenderClear(r);
    // Masks can move between frames, so yesterday's clips are discarded; the size must match
    // list.clips, which UiClipFor indexes.
    uiClips.assign(list.clips.size(), std::nullopt);
    for (const DrawItem& item : list.items) {
      ++stats.items;
      auto t0 = std::chrono::steady_clock::now();
      // Each item is run through Guard separately, not the frame as a whole.
      Runtime::Guard("draw", [&] {
        switch (item.kind) {
          case DrawItem::Kind::Sprite: DrawSprite(item); break;
          case DrawItem::Kind::Particles: DrawParticles(item); break;
          case DrawItem::Kind::Line: DrawLine(item); break;
          case DrawItem::Kind::Canvas: DrawCanvas(item); break;
        }
      });
      double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      switch (item.kind) {
        case DrawItem::Kind::Sprite: stats.spriteMs += ms; break;
        case DrawItem::Kind::Particles: stats.particleMs += ms; break;
        case DrawItem::Kind::Line: stats.lineMs += ms; break;
        case DrawItem::Kind::Canvas: stats.canvasMs += ms; break;
      }
    }
    // Last, because erasing entries earlier could remove a bake that is still being used.
    Prune();
  }

  Color clearColor{0, 0, 0, 1};
};

Renderer::Renderer(SDL_Renderer* renderer) : impl_(std::make_unique<Impl>(renderer)) {}
Renderer::~Renderer() = default;

SDL_Renderer* Renderer::sdl() const { return impl_->r; }
bool Renderer::software() const { return impl_->software; }
const RenderStats& Renderer::stats() const { return impl_->stats; }

// The public clear colour is handed over on each call, so changing it takes effect with the next
// frame.
void Renderer::Draw(Runtime& rt, const View& view) {
  impl_->clearColor = clearColor;
  impl_->Draw(rt, view);
}

// Asks for the output size each time, so a resized window is followed. It does not present; that
// is left to the caller. A zero or unknown size draws nothing.
void Renderer::DrawFrame(Runtime& rt) {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(impl_->r, &w, &h) != 0 || w <= 0 || h <= 0) return;
  Draw(rt, View::ForCamera(rt.input().camera(), w, h));
}

// Draws one frame into a texture and reads it back. `scale` is pixels per world unit: a 16 x 9
// view at 100 gives 1600 x 900. An unusable scale counts as 1, and an empty image reports failure.
// The draw counts as a frame and replaces the stats.
RgbaImage Renderer::Capture(Runtime& rt, float scale) {
  RgbaImage img;
  if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
  const Camera& cam = rt.input().camera();
  Vec2 size = cam.viewSize();
  int w = std::max(1, static_cast<int>(std::lround(size.x * scale)));
  int h = std::max(1, static_cast<int>(std::lround(size.y * scale)));
  SDL_Renderer* r = impl_->r;
  SDL_Texture* target = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!target) {
    LogErrorf("Screenshot: cannot make a {} x {} target: {}", w, h, SDL_GetError());
    return img;
  }
  SDL_Texture* previous = SDL_GetRenderTarget(r);
  if (SDL_SetRenderTarget(r, target) != 0) {
    LogErrorf("Screenshot: cannot draw into a target: {}", SDL_GetError());
    SDL_DestroyTexture(target);
    return img;
  }
  // Lets Bake paint a quad on its first request, since a single picture cannot wait for a quad to
  // settle.
  impl_->capturing = true;
  Draw(rt, View::ForCamera(cam, w, h));
  impl_->capturing = false;
  img.width = w;
  img.height = h;
  img.rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  // Reads from the current render target, so it has to happen before the previous one is restored.
  if (SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, img.rgba.data(), w * 4) != 0) {
    LogErrorf("Screenshot: cannot read the pixels back: {}", SDL_GetError());
    img = {};
  }
  SDL_SetRenderTarget(r, previous);
  SDL_DestroyTexture(target);
  return img;
}

// Makes a sprite from RGBA bytes in tightly packed rows. The pixels are copied, so the caller may
// free them after the call. Bad sizes or null pixels give a sprite marked as failed, which is
// skipped when drawn. No texture is made yet; that waits for the first draw.
std::shared_ptr<SpriteAsset> Renderer::MakeSprite(std::string name, int width, int height, const uint8_t* rgba) {
  auto s = std::make_shared<SpriteAsset>();
  s->path = std::move(name);
  s->width = std::max(width, 0);
  s->height = std::max(height, 0);
  auto* d = new TexData;
  d->id = NextId();
  // Having data attached already also keeps SpriteTex from looking for a file.
  s->backendTexture.Reset(d, FreeTexData);
  if (width <= 0 || height <= 0 || !rgba) {
    d->failed = true;
    return s;
  }
  // This surface is just a view of the caller's bytes; the conversion below makes the copy that
  // the sprite keeps.
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), width, height, 32, width * 4,
                                                        SDL_PIXELFORMAT_RGBA32);
  d->surface = src ? SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
  if (src) SDL_FreeSurface(src);
  if (!d->surface) d->failed = true;
  return s;
}

}  // namespace rt::sdl
