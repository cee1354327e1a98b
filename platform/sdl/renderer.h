#pragma once
// Paints the rendering model (platform/runtime/render.h) with an SDL_Renderer.
//
// Every drawable becomes textured quads or triangles in target pixels. On a GPU renderer they go straight to
// SDL_RenderCopyEx / SDL_RenderGeometry. The software renderer is fast only for unscaled, untinted copies, so
// there a quad whose size, rotation and colour stay the same for a couple of frames is resampled once on the CPU
// (bilinear from a chain of halved levels, anti-aliased edges) and then copied 1:1 every frame; moving objects
// only round their position. Quads that change every frame (animated scale, rotation or colour, particles) use
// SDL's own scaling until they settle.
//
// Sprite masks: a single rectangular mask clips the masked sprite's geometry (SDL clip rectangles for axis-aligned
// pieces, polygon clipping otherwise); sprite-shaped masks and several masks at once are composited on the CPU
// into a texture that is kept until the sprite or its masks change.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/math.h"

struct SDL_Renderer;

namespace rt {
class Runtime;
class Camera;
struct SpriteAsset;
}  // namespace rt

namespace rt::sdl {

// Where the world lands on a render target: the world point at its centre and the world units per pixel.
struct View {
  Vec2 center;
  float unitsPerPixel = 1;
  int width = 0, height = 0;
  Vec2 ToPixel(Vec2 world) const {
    return {static_cast<float>(width) * 0.5f + (world.x - center.x) / unitsPerPixel,
            static_cast<float>(height) * 0.5f - (world.y - center.y) / unitsPerPixel};
  }
  // The camera's whole view fitted into a target of that size (extra room on one axis when the aspects differ).
  static View ForCamera(const Camera& camera, int width, int height);
};

// Straight-alpha RGBA pixels, rows top to bottom.
struct RgbaImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  bool empty() const { return width <= 0 || height <= 0; }
  Color At(int x, int y) const;
};
// False (and a log line) when the file cannot be written.
bool WritePng(const RgbaImage& image, const std::filesystem::path& file);
std::optional<RgbaImage> ReadPng(const std::filesystem::path& file);

struct RenderStats {
  int items = 0;        // sortable units drawn
  int copies = 0;       // unscaled 1:1 copies (including pre-transformed quads)
  int scaled = 0;       // quads drawn with SDL's scaling or rotation
  int geometry = 0;     // triangle lists (fills, clips, lines, skewed quads)
  int bakes = 0;        // quads resampled on the CPU this frame
  int composites = 0;   // sprite-mask composites made this frame
  int texts = 0;        // texts rasterised this frame
  // Milliseconds spent drawing each kind of unit this frame.
  double spriteMs = 0, canvasMs = 0, particleMs = 0, lineMs = 0;
};

class Renderer {
 public:
  // Uses the renderer without owning it; it must outlive this object.
  explicit Renderer(SDL_Renderer* renderer);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  SDL_Renderer* sdl() const;
  bool software() const;
  // What shows where nothing is drawn.
  Color clearColor{0, 0, 0, 1};

  // Clears the current target and draws every loaded scene of the runtime onto it.
  void Draw(Runtime& rt, const View& view);
  // Draws onto the renderer's output with the runtime's main camera (no present).
  void DrawFrame(Runtime& rt);
  // Renders into an offscreen target of the main camera's view size (design pixels) times `scale` and reads it
  // back. Empty (logged) when the renderer cannot make the target.
  RgbaImage Capture(Runtime& rt, float scale = 1);

  const RenderStats& stats() const;

  // A sprite made at run time from straight-alpha RGBA pixels (rows top to bottom): a whole-texture sprite with
  // its pivot at the centre and one pixel per unit. Drawable by any renderer.
  static std::shared_ptr<SpriteAsset> MakeSprite(std::string name, int width, int height, const uint8_t* rgba);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace rt::sdl
