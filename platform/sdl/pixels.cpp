/*
 * Converts, shrinks, resamples and blends 32-bit ARGB pixels on the CPU. Straight-alpha images are
 * premultiplied on entry, so that averaging and filtering cannot pull in the colour of transparent
 * texels. Resampling walks the target pixels, maps each back into the source, reads from a halved
 * level when the image is shrunk, and builds those levels only when first needed. Its output is
 * premultiplied and has to be converted back before it goes to code that expects straight alpha,
 * such as the blend at the end of the file.
 */
#include "platform/sdl/pixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace rt::sdl {

namespace pixels_detail {
// Channels are on a 0..255 scale and rounded to nearest, so 99.6 becomes 100. The clamp keeps an
// oversized value from spilling into the neighbouring channel's bits.
inline uint32_t Pack(float a, float r, float g, float b) {
  auto q = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f); };
  return (q(a) << 24) | (q(r) << 16) | (q(g) << 8) | q(b);
}
struct Px {
  float a, r, g, b;
};
inline Px Unpack(uint32_t p) {
  return {static_cast<float>(p >> 24), static_cast<float>((p >> 16) & 255), static_cast<float>((p >> 8) & 255),
          static_cast<float>(p & 255)};
}
}  // namespace pixels_detail

MipChain MipChain::FromStraight(const void* pixels, int width, int height, int pitch) {
  MipChain m;
  if (width <= 0 || height <= 0) return m;
  Level l0;
  l0.width = width;
  l0.height = height;
  l0.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    // The pitch counts bytes, so the row is found on a byte pointer; source rows may be padded,
    // while the stored level is tightly packed.
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(pixels) + y * pitch);
    uint32_t* out = l0.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int x = 0; x < width; ++x) {
      uint32_t p = row[x];
      uint32_t a = p >> 24;
      if (a == 255) {
        out[x] = p;
      } else if (a == 0) {
        out[x] = 0;
      } else {
        // The division truncates: red 200 at alpha 128 is stored as 25600 / 255 = 100.
        uint32_t r = ((p >> 16) & 255) * a / 255, g = ((p >> 8) & 255) * a / 255, b = (p & 255) * a / 255;
        out[x] = (a << 24) | (r << 16) | (g << 8) | b;
      }
    }
  }
  m.levels.push_back(std::move(l0));
  return m;
}

// Appends levels until one is 1 x 1, halving with rounding down: 5 x 3 is followed by 2 x 1 and 1
// x 1. A second call adds nothing, because the last level already ends the loop.
void MipChain::BuildAllLevels() {
  if (levels.empty()) return;
  while (levels.back().width > 1 || levels.back().height > 1) {
    const Level& s = levels.back();
    Level d;
    d.width = std::max(1, s.width / 2);
    d.height = std::max(1, s.height / 2);
    d.pixels.resize(static_cast<size_t>(d.width) * static_cast<size_t>(d.height));
    for (int y = 0; y < d.height; ++y)
      for (int x = 0; x < d.width; ++x) {
        uint32_t acc[4] = {0, 0, 0, 0};
        // Clamping makes a side of length 1 supply the same texel twice, so the sum below still
        // holds four samples and the division by 4 stays right.
        int sx0 = std::min(2 * x, s.width - 1), sx1 = std::min(2 * x + 1, s.width - 1);
        int sy0 = std::min(2 * y, s.height - 1), sy1 = std::min(2 * y + 1, s.height - 1);
        for (int sy : {sy0, sy1})
          for (int sx : {sx0, sx1}) {
            uint32_t p = s.pixels[static_cast<size_t>(sy) * static_cast<size_t>(s.width) + static_cast<size_t>(sx)];
            acc[0] += p >> 24;
            acc[1] += (p >> 16) & 255;
            acc[2] += (p >> 8) & 255;
            acc[3] += p & 255;
          }
        // Adding 2 rounds to nearest: a sum of 10 gives 3, not 2.
        d.pixels[static_cast<size_t>(y) * static_cast<size_t>(d.width) + static_cast<size_t>(x)] =
            (((acc[0] + 2) / 4) << 24) | (((acc[1] + 2) / 4) << 16) | (((acc[2] + 2) / 4) << 8) | ((acc[3] + 2) / 4);
      }
    // This may move the levels in memory and leave `s` dangling, so the reference is taken afresh
    // on each turn and not used past this point.
    levels.push_back(std::move(d));
  }
}

void ResampleQuad(MipChain& src, const TexturedQuad& q, int x0, int y0, int width, int height, uint32_t* out,
                  bool accumulate) {
  using namespace pixels_detail;
  size_t count = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
  // Clearing comes before the early returns, so an empty image or a degenerate quad still leaves a
  // transparent buffer rather than old contents.
  if (!accumulate) std::fill(out, out + count, 0u);
  if (src.empty() || count == 0 || q.source.width <= 0 || q.source.height <= 0) return;
  Vec2 X = q.topRight - q.topLeft, Y = q.bottomLeft - q.topLeft;
  float det = X.x * Y.y - X.y * Y.x;
  // Parallel or zero-length sides enclose no area, and the inverse below would divide by zero.
  if (std::fabs(det) < 1e-6f) return;
  float lenX = X.Length(), lenY = Y.Length();
  // Texels per target pixel along each side picks the level.
  float scale = std::max(q.source.width / std::max(lenX, 1e-3f), q.source.height / std::max(lenY, 1e-3f));
  // Has to run before `L` is bound below, since adding levels can move the existing ones.
  if (src.levels.size() == 1 && scale >= 2) src.BuildAllLevels();
  int level = 0;
  // Each level halves the texels per pixel: a scale of 5 goes to 2.5 and then 1.25, which selects
  // level 2.
  while (level + 1 < static_cast<int>(src.levels.size()) && scale >= 2.0f) {
    scale *= 0.5f;
    ++level;
  }
  const MipChain::Level& L = src.levels[static_cast<size_t>(level)];
  // Uses the real size ratio because odd sizes do not halve exactly: a width of 5 becomes 2, a
  // factor of 0.4 rather than 0.5.
  float f = static_cast<float>(L.width) / static_cast<float>(src.levels[0].width);
  float fy = static_cast<float>(L.height) / static_cast<float>(src.levels[0].height);
  float sx0 = q.source.x * f, sy0 = q.source.y * fy, sw = q.source.width * f, sh = q.source.height * fy;
  // Inverse of [X Y]: target offset from the top-left corner to (s, t) in [0, 1]^2.
  float ia = Y.y / det, ib = -Y.x / det, ic = -X.y / det, id = X.x / det;
  float cr = q.color.r, cg = q.color.g, cb = q.color.b, ca = std::clamp(q.color.a, 0.0f, 1.0f);
  // Samples are held half a texel inside the region, so that with edges on whole texels the filter
  // gives no weight to texels beyond it, such as a neighbouring sprite in an atlas. A region under
  // one texel wide would cross its own limits, so both collapse to its middle.
  float uMin = std::max(sx0, 0.0f) + 0.5f, uMax = std::min(sx0 + sw, static_cast<float>(L.width)) - 0.5f;
  float vMin = std::max(sy0, 0.0f) + 0.5f, vMax = std::min(sy0 + sh, static_cast<float>(L.height)) - 0.5f;
  if (uMax < uMin) uMin = uMax = (uMin + uMax) * 0.5f;
  if (vMax < vMin) vMin = vMax = (vMin + vMax) * 0.5f;
  // At the far limit the right or lower neighbour can lie outside the level. Its weight is zero
  // there, but it is still read, so the index must be clamped.
  auto fetch = [&](int x, int y) {
    x = std::clamp(x, 0, L.width - 1);
    y = std::clamp(y, 0, L.height - 1);
    return L.pixels[static_cast<size_t>(y) * static_cast<size_t>(L.width) + static_cast<size_t>(x)];
  };
  for (int py = 0; py < height; ++py) {
    float ty = static_cast<float>(y0 + py) + 0.5f - q.topLeft.y;
    uint32_t* row = out + static_cast<size_t>(py) * static_cast<size_t>(width);
    for (int px = 0; px < width; ++px) {
      float tx = static_cast<float>(x0 + px) + 0.5f - q.topLeft.x;
      // Maps the pixel's centre into the quad: (0, 0) is the top-left corner, and s and t run to 1
      // along the top and left sides.
      float s = ia * tx + ib * ty, t = ic * tx + id * ty;
      // Distance in target pixels to the nearest edge along each side gives the edge coverage.
      float covS = std::clamp(std::min(s, 1 - s) * lenX + 0.5f, 0.0f, 1.0f);
      float covT = std::clamp(std::min(t, 1 - t) * lenY + 0.5f, 0.0f, 1.0f);
      // A centre exactly on an edge has coverage 0.5, half a pixel inside it has 1 and half a
      // pixel outside 0. The product lets corners fade along both sides.
      float cov = covS * covT;
      if (cov <= 0) continue;
      float u = std::clamp(sx0 + s * sw, uMin, uMax) - 0.5f, v = std::clamp(sy0 + t * sh, vMin, vMax) - 0.5f;
      int iu = static_cast<int>(std::floor(u)), iv = static_cast<int>(std::floor(v));
      float fu = u - static_cast<float>(iu), fv = v - static_cast<float>(iv);
      Px p00 = Unpack(fetch(iu, iv)), p10 = Unpack(fetch(iu + 1, iv)), p01 = Unpack(fetch(iu, iv + 1)),
         p11 = Unpack(fetch(iu + 1, iv + 1));
      float w00 = (1 - fu) * (1 - fv), w10 = fu * (1 - fv), w01 = (1 - fu) * fv, w11 = fu * fv;
      // Premultiplied colour has to shrink along with alpha, so coverage and tint alpha scale all
      // four channels.
      float k = cov * ca;
      float a = (p00.a * w00 + p10.a * w10 + p01.a * w01 + p11.a * w11) * k;
      if (a <= 0.0f) continue;
      float r = (p00.r * w00 + p10.r * w10 + p01.r * w01 + p11.r * w11) * k * cr;
      float g = (p00.g * w00 + p10.g * w10 + p01.g * w01 + p11.g * w11) * k * cg;
      float b = (p00.b * w00 + p10.b * w10 + p01.b * w01 + p11.b * w11) * k * cb;
      if (accumulate) {
        Px d = Unpack(row[px]);
        // For a source alpha of 102 the factor is 0.6, so a stored value of 200 contributes 120.
        float inv = 1 - a / 255.0f;
        row[px] = Pack(a + d.a * inv, r + d.r * inv, g + d.g * inv, b + d.b * inv);
      } else {
        row[px] = Pack(a, r, g, b);
      }
    }
  }
}

void Unpremultiply(uint32_t* pixels, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    uint32_t p = pixels[i];
    uint32_t a = p >> 24;
    if (a == 0) {
      pixels[i] = 0;
    } else if (a < 255) {
      // Rounds to nearest and caps at 255, which matters when a colour exceeds its alpha: 130 at
      // alpha 128 would come out as 259. Precision lost in premultiplying does not return: 200 at
      // alpha 128 was stored as 100 and comes back as 199.
      auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
      pixels[i] = (a << 24) | (un((p >> 16) & 255) << 16) | (un((p >> 8) & 255) << 8) | un(p & 255);
    }
  }
}

void PolygonCoverage(const std::vector<Vec2>& poly, int x0, int y0, int width, int height, std::vector<float>& out) {
  out.assign(static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0)), 0.0f);
  size_t n = poly.size();
  if (n < 3) return;
  // Signed area tells the winding; edges are then oriented so that inside is positive.
  float area = 0;
  for (size_t i = 0; i < n; ++i) {
    const Vec2& a = poly[i];
    const Vec2& b = poly[(i + 1) % n];
    area += a.x * b.y - b.x * a.y;
  }
  float sign = area >= 0 ? 1.0f : -1.0f;
  struct Edge {
    float nx, ny, c;
  };
  std::vector<Edge> edges;
  for (size_t i = 0; i < n; ++i) {
    Vec2 a = poly[i], b = poly[(i + 1) % n];
    Vec2 d = b - a;
    float len = d.Length();
    // Repeated points give an edge without direction, and normalising it would divide by zero.
    if (len < 1e-6f) continue;
    // Inward normal for a counter-clockwise polygon in y-down pixels is (-dy, dx) times the winding sign.
    float nx = -d.y / len * sign, ny = d.x / len * sign;
    // The constant makes nx * x + ny * y + c the signed distance in pixels from the edge line,
    // zero on the line and positive inside.
    edges.push_back({nx, ny, -(nx * a.x + ny * a.y)});
  }
  for (int py = 0; py < height; ++py)
    for (int px = 0; px < width; ++px) {
      float x = static_cast<float>(x0 + px) + 0.5f, y = static_cast<float>(y0 + py) + 0.5f;
      float cov = 1;
      // The least covered edge decides, which is why the polygon must be convex. A centre 0.25
      // pixels inside its nearest edge gets 0.75.
      for (auto& e : edges) cov = std::min(cov, std::clamp(e.nx * x + e.ny * y + e.c + 0.5f, 0.0f, 1.0f));
      out[static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px)] = cov;
    }
}

// The source pitch counts 32-bit words, not bytes, and destination rows are taken as tightly
// packed at `dw` words.
void BlendOver(const uint32_t* src, int sw, int sh, int srcPitchWords, uint32_t* dst, int dw, int dh, int dx,
               int dy) {
  using namespace pixels_detail;
  for (int y = 0; y < sh; ++y) {
    int ty = dy + y;
    if (ty < 0 || ty >= dh) continue;
    for (int x = 0; x < sw; ++x) {
      int tx = dx + x;
      if (tx < 0 || tx >= dw) continue;
      uint32_t s = src[static_cast<size_t>(y) * static_cast<size_t>(srcPitchWords) + static_cast<size_t>(x)];
      uint32_t sa = s >> 24;
      if (sa == 0) continue;
      uint32_t& d = dst[static_cast<size_t>(ty) * static_cast<size_t>(dw) + static_cast<size_t>(tx)];
      // An opaque source hides what is below and a transparent destination adds nothing, so both
      // cases copy the word exactly, without rounding.
      if (sa == 255 || (d >> 24) == 0) {
        d = s;
        continue;
      }
      Px S = Unpack(s), D = Unpack(d);
      float as = S.a / 255, ad = D.a / 255;
      float ao = as + ad * (1 - as);
      // Straight colours are weighted by their alphas and divided by the resulting alpha. With
      // both alphas 0.5, source 200 and destination 100, the result is (100 + 25) / 0.75, about
      // 167. `ao` cannot be zero because transparent sources were skipped above.
      auto mix = [&](float cs, float cd) { return (cs * as + cd * ad * (1 - as)) / ao; };
      d = Pack(ao * 255, mix(S.r, D.r), mix(S.g, D.g), mix(S.b, D.b));
    }
  }
}

}  // namespace rt::sdl
