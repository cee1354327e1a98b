#pragma once
// CPU pixel work of the SDL backend: premultiplied images with a chain of halved levels, and resampling of a
// textured parallelogram into an axis-aligned buffer (used to pre-transform sprites for the software renderer,
// for sprite masks and for scaling emoji). Pixels are 32-bit ARGB words (SDL_PIXELFORMAT_ARGB8888).
#include <cstdint>
#include <vector>

#include "platform/runtime/math.h"

namespace rt::sdl {

// A premultiplied image and its halved levels (level 0 is the image itself).
struct MipChain {
  struct Level {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // premultiplied ARGB
  };
  std::vector<Level> levels;

  // From straight-alpha ARGB pixels (pitch in bytes).
  static MipChain FromStraight(const void* pixels, int width, int height, int pitch);
  void BuildAllLevels();
  bool empty() const { return levels.empty(); }
};

// A parallelogram on the target: where the source region's top-left, top-right and bottom-left corners land, in
// target pixels (y down).
struct TexturedQuad {
  Vec2 topLeft, topRight, bottomLeft;
  Rect source;  // region of the source in texels: x, y from the top-left, width, height (positive)
  Color color = Color::White();
};

// Resamples the quad into a premultiplied buffer covering target pixels [x0, x0 + width) x [y0, y0 + height).
// Bilinear from the level that matches the scale, with anti-aliased edges. `out` must hold width * height words;
// `accumulate` draws over what is there (premultiplied "over"), otherwise the buffer is replaced.
void ResampleQuad(MipChain& src, const TexturedQuad& q, int x0, int y0, int width, int height, uint32_t* out,
                  bool accumulate = false);

// Premultiplied to straight alpha, in place.
void Unpremultiply(uint32_t* pixels, size_t count);

// Coverage (0..1) of target pixels by a convex polygon (either winding), anti-aliased over about a pixel.
void PolygonCoverage(const std::vector<Vec2>& poly, int x0, int y0, int width, int height, std::vector<float>& out);

// Straight-alpha "over" of one ARGB image onto another at (dx, dy), clipped to the destination.
void BlendOver(const uint32_t* src, int sw, int sh, int srcPitchWords, uint32_t* dst, int dw, int dh, int dx, int dy);

}  // namespace rt::sdl
