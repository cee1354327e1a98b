#pragma once
// Text layout and rasterising with SDL2_ttf: line breaking, a bidi pass (libfribidi) that orders mixed left to
// right and right to left runs, one font per run (the text's font, the font table's Arabic font for Arabic
// letters it lacks, Noto Color Emoji for emoji), shaping by SDL2_ttf's HarfBuzz with the run's script and
// direction, and the emoji font's single bitmap strike scaled to the text size.
#include <memory>
#include <string_view>

#include "platform/runtime/math.h"

struct SDL_Surface;

namespace rt {
struct FontAsset;
}

namespace rt::sdl {

struct TextStyle {
  const FontAsset* font = nullptr;  // null: the font table's default font
  int pixelSize = 32;               // em size in pixels
  Color color = Color::White();
  int wrapWidth = 0;                // pixels; 0 breaks lines only at '\n'
  int align = 1;                    // lines within the block: 0 left, 1 centre, 2 right
  float lineSpacing = 1;
};

class TextRasterizer {
 public:
  TextRasterizer();
  ~TextRasterizer();
  TextRasterizer(const TextRasterizer&) = delete;
  TextRasterizer& operator=(const TextRasterizer&) = delete;

  bool ok() const;
  // The text as a straight-alpha ARGB8888 surface (the caller frees it); null for an empty text or when no font
  // could be opened (logged once per font).
  SDL_Surface* Render(std::string_view text, const TextStyle& style);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace rt::sdl
