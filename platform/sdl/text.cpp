/*
 * Turns UTF-8 text in mixed scripts into one straight-alpha ARGB surface. Render resolves up to
 * four fonts, then Lines decodes the text and splits it into paragraphs and wrapped lines. LayOut
 * cuts a line into runs of one bidi level and one font, measures them and puts them in visual
 * order. Sizes are known before any pixel is drawn, so the surface is allocated once and the runs
 * are then blended onto shared baselines. The font handles come from a cache in Impl, and their
 * direction and script are set again before a run is measured or drawn.
 */
#include "platform/sdl/text.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <fribidi.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/runtime/log.h"
#include "platform/runtime/render.h"
#include "platform/runtime/resources.h"
#include "platform/sdl/pixels.h"

namespace rt::sdl {

namespace text_detail {

// Noto Color Emoji holds one bitmap strike, chosen by this size; it is scaled to the text size afterwards.
constexpr int kEmojiStrike = 109;

// Malformed input never stops decoding: a bad lead byte, a truncated sequence, a surrogate or a
// value above 0x10FFFF gives U+FFFD and consumes a single byte, so the next valid character is
// still found.
std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    char32_t cp = 0xFFFD;
    size_t n = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c >> 5) == 6) {
      n = 2;
    } else if ((c >> 4) == 14) {
      n = 3;
    } else if ((c >> 3) == 30) {
      n = 4;
    }
    if (n > 1) {
      if (i + n > s.size()) {
        n = 1;
      } else {
        // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for 2, 3 or 4
        // bytes. E2 82 AC starts at 2, becomes 0x82 after the second byte and 0x20AC after the
        // third.
        char32_t v = c & (0x7F >> n);
        bool good = true;
        for (size_t k = 1; k < n; ++k) {
          auto cc = static_cast<unsigned char>(s[i + k]);
          if ((cc >> 6) != 2) {
            good = false;
            break;
          }
          v = (v << 6) | (cc & 0x3F);
        }
        if (good && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) cp = v;
        else n = 1;
      }
    }
    out.push_back(cp);
    i += n;
  }
  return out;
}

// Inverse of DecodeUtf8 for the code points that one produces; SDL_ttf is called with UTF-8 while
// layout works on code points. U+20AC goes through the three-byte branch as E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Broad blocks that also hold plain symbols such as arrows and technical signs. A match is only a
// preference: ChooseFonts still requires the emoji font to have the glyph.
bool IsEmojiRange(char32_t c) {
  return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF) || (c >= 0x2300 && c <= 0x23FF) ||
         (c >= 0x2B00 && c <= 0x2BFF);
}
// Code points that belong to the emoji before them (joiners, presentation selectors, skin tones, keycaps, tags).
bool IsEmojiContinuation(char32_t c) {
  return c == 0x200D || c == 0xFE0F || c == 0xFE0E || c == 0x20E3 || (c >= 0x1F3FB && c <= 0x1F3FF) ||
         (c >= 0xE0020 && c <= 0xE007F);
}
// Covers the Arabic blocks and the presentation forms, so text that already contains shaped
// letters picks its font by the same rule.
bool IsArabic(char32_t c) {
  return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF) ||
         (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

// One candidate font for a text. The handle is borrowed from Impl's cache and must not be closed
// through this struct; a null handle means the candidate is unavailable.
struct OpenFont {
  TTF_Font* font = nullptr;
  const FontInfo* info = nullptr;  // the table's entry, when the file is in the table
  float scale = 1;                 // bitmap strike to text size
  bool emoji = false;
};

// A stretch of text that one SDL_ttf call can draw. The text stays in logical order even when the
// level is odd (right to left), since the font direction handles glyph order. The metrics are in
// final text pixels, after the strike scale.
struct Run {
  std::string utf8;
  int level = 0;
  int font = 0;  // index into the line's fonts
  int width = 0, height = 0, ascent = 0;
};

// Ascent and descent are the maxima over the runs, so fonts of different heights share a baseline.
// An empty line has no runs and zero metrics; Render gives it height from the primary font.
struct Line {
  std::vector<Run> runs;  // visual order
  int width = 0, ascent = 0, descent = 0;
};

}  // namespace text_detail

struct TextRasterizer::Impl {
  bool ttfOk = false;
  // Owns the handles, keyed by file and pixel size because a handle is opened for one size.
  std::map<std::pair<std::string, int>, TTF_Font*> open;
  // Files whose failure has been logged. Failed opens are not cached and are tried again on each
  // request, so this keeps the log to one line per file.
  std::set<std::string> reported;

  // Fonts are closed before TTF_Quit because SDL_ttf must still be running when a handle is freed.
  ~Impl() {
    for (auto& [k, f] : open) TTF_CloseFont(f);
    open.clear();
    if (ttfOk) TTF_Quit();
  }

  TTF_Font* Open(const std::string& file, int size) {
    auto key = std::make_pair(file, size);
    if (auto it = open.find(key); it != open.end()) return it->second;
    if (open.size() > 48) {  // sizes change with animated scales: keep the cache bounded
      for (auto& [k, f] : open) TTF_CloseFont(f);
      open.clear();
    }
    TTF_Font* f = TTF_OpenFont(file.c_str(), size);
    if (!f) {
      if (reported.insert(file).second) LogErrorf("Text: cannot open the font {}: {}", file, TTF_GetError());
      return nullptr;
    }
    open[key] = f;
    return f;
  }

  // The fonts a text may use: [0] its own, [1] the default, [2] the Arabic font, [3] the emoji font.
  std::vector<text_detail::OpenFont> FontsFor(const TextStyle& style) {
    using text_detail::OpenFont;
    FontTable& table = FontTable::Instance();
    std::vector<OpenFont> fonts(4);
    auto fill = [&](OpenFont& of, const std::string& file, const FontInfo* info) {
      if (file.empty()) return;
      // Callers that already hold the table entry pass it; for the style's own font it is looked
      // up, and stays null when the file is not listed.
      of.info = info ? info : table.FindByFile(file);
      of.emoji = of.info && of.info->emoji;
      int size = of.emoji ? text_detail::kEmojiStrike : std::max(1, style.pixelSize);
      of.font = Open(file, size);
      // Emoji are measured and drawn at the strike size and scaled later: with a pixelSize of 218
      // the scale is 2, so a run measured 100 wide takes 200 pixels.
      of.scale = of.emoji ? static_cast<float>(style.pixelSize) / text_detail::kEmojiStrike : 1.0f;
    };
    const FontInfo* def = table.Default();
    if (style.font && !style.font->file.empty()) fill(fonts[0], style.font->file.string(), nullptr);
    if (def) fill(fonts[1], def->file, def);
    // A text without a usable font of its own takes the default as its primary font. If that
    // failed too, slot 0 stays null and Render gives up.
    if (!fonts[0].font) fonts[0] = fonts[1];
    if (const FontInfo* ar = table.Arabic()) fill(fonts[2], ar->file, ar);
    if (const FontInfo* em = table.Emoji()) fill(fonts[3], em->file, em);
    return fonts;
  }

  // False for a missing font, so the slots can be tested without checking them first.
  static bool Provides(const text_detail::OpenFont& f, char32_t c) {
    return f.font && TTF_GlyphIsProvided32(f.font, c) != 0;
  }

  // Which of the fonts draws each code point.
  std::vector<int> ChooseFonts(const std::u32string& cps, const std::vector<text_detail::OpenFont>& fonts) {
    using namespace text_detail;
    std::vector<int> out(cps.size(), 0);
    for (size_t i = 0; i < cps.size(); ++i) {
      char32_t c = cps[i];
      // A following U+FE0F asks for emoji presentation, which lets characters outside the emoji
      // ranges in. In the keycap sequence 1, FE0F, 20E3 the digit goes to the emoji font if it has
      // it, and the other two follow.
      bool nextIsVs16 = i + 1 < cps.size() && cps[i + 1] == 0xFE0F;
      // Joiners and modifiers must share the font of their base: a font change would split the
      // run, and the sequence could no longer be shaped into one glyph.
      if (i > 0 && IsEmojiContinuation(c)) {
        out[i] = out[i - 1];
        continue;
      }
      if (!fonts[0].emoji && (IsEmojiRange(c) || nextIsVs16) && Provides(fonts[3], c)) {
        out[i] = 3;
        continue;
      }
      if (IsArabic(c)) {
        // The text's own font wins when it covers the letter. If neither font does, slot 0 is used
        // and shows its missing-glyph mark.
        out[i] = Provides(fonts[0], c) ? 0 : (Provides(fonts[2], c) ? 2 : 0);
        continue;
      }
      // ASCII letters and everything beyond ASCII choose a font for themselves. Digits, spaces and
      // ASCII punctuation are the neutral rest, which avoids needless run breaks inside a phrase.
      bool strong = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c > 0x7F;
      // Spaces and punctuation stay with the run before them when its font has them (not the emoji font).
      if (!strong && i > 0 && out[i - 1] != 3 && Provides(fonts[static_cast<size_t>(out[i - 1])], c)) {
        out[i] = out[i - 1];
        continue;
      }
      if (Provides(fonts[0], c)) out[i] = 0;
      else if (Provides(fonts[1], c)) out[i] = 1;
      else if (Provides(fonts[2], c)) out[i] = 2;
      else out[i] = 0;
    }
    return out;
  }

  // The first strong character decides. A paragraph with none, such as digits only, falls to left
  // to right.
  static FriBidiParType ParagraphDirection(const std::u32string& cps) {
    if (cps.empty()) return FRIBIDI_PAR_LTR;
    std::vector<FriBidiCharType> types(cps.size());
    fribidi_get_bidi_types(reinterpret_cast<const FriBidiChar*>(cps.data()), static_cast<FriBidiStrIndex>(cps.size()),
                           types.data());
    FriBidiParType dir = fribidi_get_par_direction(types.data(), static_cast<FriBidiStrIndex>(types.size()));
    return dir == FRIBIDI_PAR_RTL ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
  }

  // Splits a line into runs of one level and one font, measures them and puts them in visual order.
  text_detail::Line LayOut(const std::u32string& cps, FriBidiParType base,
                           const std::vector<text_detail::OpenFont>& fonts) {
    using namespace text_detail;
    Line line;
    if (cps.empty()) return line;
    auto len = static_cast<FriBidiStrIndex>(cps.size());
    const auto* chars = reinterpret_cast<const FriBidiChar*>(cps.data());
    std::vector<FriBidiCharType> types(cps.size());
    std::vector<FriBidiBracketType> brackets(cps.size());
    std::vector<FriBidiLevel> levels(cps.size(), 0);
    fribidi_get_bidi_types(chars, len, types.data());
    fribidi_get_bracket_types(chars, len, types.data(), brackets.data());
    // The call may write the direction back, so it gets its own variable. On failure it returns 0,
    // and the line then has one uniform level taken from the paragraph's direction.
    FriBidiParType dir = base;
    if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), len, &dir, levels.data()))
      std::fill(levels.begin(), levels.end(), static_cast<FriBidiLevel>(base == FRIBIDI_PAR_RTL ? 1 : 0));
    std::vector<int> fontOf = ChooseFonts(cps, fonts);
    for (size_t i = 0; i < cps.size(); ++i) {
      if (line.runs.empty() || line.runs.back().level != levels[i] || line.runs.back().font != fontOf[i]) {
        line.runs.push_back({});
        line.runs.back().level = levels[i];
        line.runs.back().font = fontOf[i];
      }
      AppendUtf8(line.runs.back().utf8, cps[i]);
    }
    for (auto& r : line.runs) {
      const OpenFont& f = fonts[static_cast<size_t>(r.font)];
      if (!f.font) continue;
      // Handles are shared between runs, so direction and script may be left over from another
      // run. They affect shaping and therefore the width, and must be set before measuring.
      Prepare(f, r.level);
      int w = 0, h = 0;
      TTF_SizeUTF8(f.font, r.utf8.c_str(), &w, &h);
      r.width = static_cast<int>(std::lround(static_cast<float>(w) * f.scale));
      r.height = static_cast<int>(std::lround(static_cast<float>(TTF_FontHeight(f.font)) * f.scale));
      r.ascent = static_cast<int>(std::lround(static_cast<float>(TTF_FontAscent(f.font)) * f.scale));
      line.width += r.width;
      line.ascent = std::max(line.ascent, r.ascent);
      line.descent = std::max(line.descent, r.height - r.ascent);
    }
    // Visual order: from the highest level down to the lowest odd one, reverse every stretch at or above it.
    int maxLevel = 0, minOdd = 255;
    // With no odd level minOdd stays 255 and nothing is reversed. For runs A B C D at levels 0 1 2
    // 1, level 2 reverses C alone and level 1 reverses B C D, giving A D C B.
    for (auto& r : line.runs) {
      maxLevel = std::max(maxLevel, r.level);
      if (r.level % 2) minOdd = std::min(minOdd, r.level);
    }
    for (int lv = maxLevel; lv >= minOdd && lv >= 1; --lv) {
      size_t i = 0;
      while (i < line.runs.size()) {
        if (line.runs[i].level < lv) {
          ++i;
          continue;
        }
        size_t j = i;
        while (j < line.runs.size() && line.runs[j].level >= lv) ++j;
        std::reverse(line.runs.begin() + static_cast<std::ptrdiff_t>(i),
                     line.runs.begin() + static_cast<std::ptrdiff_t>(j));
        i = j;
      }
    }
    return line;
  }

  static void Prepare(const text_detail::OpenFont& f, int level) {
    TTF_SetFontDirection(f.font, (level % 2) ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
    if (f.info && !f.info->script.empty()) TTF_SetFontScriptName(f.font, f.info->script.c_str());
  }

  // Lays out the whole candidate line rather than adding word widths, since shaping, kerning and
  // font choice depend on neighbouring characters.
  int MeasureWidth(const std::u32string& cps, FriBidiParType base, const std::vector<text_detail::OpenFont>& fonts) {
    return LayOut(cps, base, fonts).width;
  }

  // Paragraphs split at '\n', each broken into lines of at most wrapWidth pixels at spaces.
  std::vector<text_detail::Line> Lines(std::string_view text, const TextStyle& style,
                                       const std::vector<text_detail::OpenFont>& fonts) {
    using namespace text_detail;
    std::vector<Line> lines;
    std::u32string all = DecodeUtf8(text);
    size_t start = 0;
    // The comparison includes the end, so a trailing newline yields a final empty line: "a\n"
    // gives two lines, and an empty paragraph keeps its height.
    while (start <= all.size()) {
      size_t end = all.find(U'\n', start);
      if (end == std::u32string::npos) end = all.size();
      std::u32string para = all.substr(start, end - start);
      if (!para.empty() && para.back() == U'\r') para.pop_back();
      // Taken once from the whole paragraph, so a wrapped line that happens to start with a word
      // of the other direction keeps the paragraph's order.
      FriBidiParType base = ParagraphDirection(para);
      if (style.wrapWidth <= 0 || para.empty()) {
        lines.push_back(LayOut(para, base, fonts));
      } else {
        std::u32string current;
        size_t i = 0;
        while (i < para.size()) {
          size_t sp = para.find(U' ', i);
          if (sp == std::u32string::npos) sp = para.size();
          std::u32string word = para.substr(i, sp - i);
          std::u32string candidate = current.empty() ? word : current + U' ' + word;
          // Greedy filling: if "aa bb" measures 90 and "aa bb cc" 140, a wrapWidth of 100 gives
          // "aa bb" and "cc". A word is accepted unmeasured when the line is empty, so one wider
          // than the limit stands whole on its own line.
          if (current.empty() || MeasureWidth(candidate, base, fonts) <= style.wrapWidth) {
            current = std::move(candidate);
          } else {
            lines.push_back(LayOut(current, base, fonts));
            current = std::move(word);
          }
          i = sp + 1;
        }
        lines.push_back(LayOut(current, base, fonts));
      }
      start = end + 1;
    }
    return lines;
  }

  // The caller frees the returned surface. Glyphs are drawn at full opacity here; Render applies
  // the colour's alpha to the finished image, so overlapping runs do not add up to a denser patch.
  SDL_Surface* RenderRun(const text_detail::OpenFont& f, const text_detail::Run& r, Color color) {
    Prepare(f, r.level);
    SDL_Color fg{static_cast<Uint8>(std::lround(Clamp01(color.r) * 255)),
                 static_cast<Uint8>(std::lround(Clamp01(color.g) * 255)),
                 static_cast<Uint8>(std::lround(Clamp01(color.b) * 255)), 255};
    SDL_Surface* s = TTF_RenderUTF8_Blended(f.font, r.utf8.c_str(), fg);
    if (!s) return nullptr;
    // The pixels are later read as 32-bit ARGB words, so other layouts are converted first.
    if (s->format->format != SDL_PIXELFORMAT_ARGB8888) {
      SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
      SDL_FreeSurface(s);
      s = c;
      if (!s) return nullptr;
    }
    if (f.scale == 1.0f) return s;
    // A bitmap strike: resample to the text size.
    int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(s->w) * f.scale)));
    int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(s->h) * f.scale)));
    SDL_LockSurface(s);
    MipChain mips = MipChain::FromStraight(s->pixels, s->w, s->h, s->pitch);
    SDL_UnlockSurface(s);
    TexturedQuad q;
    q.topLeft = {0, 0};
    q.topRight = {static_cast<float>(w), 0};
    q.bottomLeft = {0, static_cast<float>(h)};
    // The source size is read from the surface here, before it is freed; the resampling below
    // works from the mip chain alone.
    q.source = {0, 0, static_cast<float>(s->w), static_cast<float>(s->h)};
    SDL_FreeSurface(s);
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    std::vector<uint32_t> buf(static_cast<size_t>(w) * static_cast<size_t>(h));
    ResampleQuad(mips, q, 0, 0, w, h, buf.data());
    // Runs without scaling return SDL_ttf's straight-alpha pixels, so the resampled ones are
    // brought to the same form.
    Unpremultiply(buf.data(), buf.size());
    // Copied row by row because the surface's pitch may be larger than the packed width of the
    // buffer.
    for (int y = 0; y < h; ++y)
      std::copy(buf.begin() + static_cast<std::ptrdiff_t>(y) * w, buf.begin() + static_cast<std::ptrdiff_t>(y + 1) * w,
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out->pixels) + y * out->pitch));
    return out;
  }
};

TextRasterizer::TextRasterizer() : impl_(std::make_unique<Impl>()) {
  impl_->ttfOk = TTF_Init() == 0;  // counted: each rasteriser quits what it started
  if (!impl_->ttfOk) LogErrorf("Text: SDL_ttf did not start: {}; texts are not drawn", TTF_GetError());
}

TextRasterizer::~TextRasterizer() = default;

bool TextRasterizer::ok() const { return impl_->ttfOk; }

// The caller owns the returned surface. Null means there is nothing to draw: SDL_ttf is not
// running, the text is empty, no primary font opened, or the surface could not be made. A run that
// fails to render is left out while the rest is still drawn.
SDL_Surface* TextRasterizer::Render(std::string_view text, const TextStyle& style) {
  if (!impl_->ttfOk || text.empty()) return nullptr;
  auto fonts = impl_->FontsFor(style);
  if (!fonts[0].font) return nullptr;
  auto lines = impl_->Lines(text, style, fonts);
  int skip = TTF_FontLineSkip(fonts[0].font);
  int primaryAscent = TTF_FontAscent(fonts[0].font);
  // A zero, negative or non-finite spacing counts as 1, which keeps the height and the baselines
  // finite and increasing.
  float spacing = std::isfinite(style.lineSpacing) && style.lineSpacing > 0 ? style.lineSpacing : 1.0f;
  int width = 1;
  float height = 0;
  std::vector<int> baselines;
  for (auto& l : lines) {
    // The primary font sets a minimum, so lines keep an even pitch unless a taller font needs
    // room. With ascent 20, descent 6, skip 28 and spacing 1.5 the line advances 42 pixels, and
    // the baselines fall at 20 and 62.
    int asc = std::max(l.ascent, primaryAscent);
    int lh = std::max(skip, asc + l.descent);
    // The height is summed as a float and rounded only here, so fractions from the spacing do not
    // build up over many lines.
    baselines.push_back(static_cast<int>(std::lround(height)) + asc);
    height += static_cast<float>(lh) * spacing;
    width = std::max(width, l.width);
  }
  int h = std::max(1, static_cast<int>(std::ceil(height)));
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, width, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) return nullptr;
  SDL_FillRect(out, nullptr, 0);
  auto* dst = static_cast<uint32_t*>(out->pixels);  // a new 32-bit surface: pitch is width * 4
  for (size_t li = 0; li < lines.size(); ++li) {
    auto& l = lines[li];
    // Alignment is relative to the widest line, not to wrapWidth. In a 200-pixel image a 120-pixel
    // line starts at 0 for align 0, at 80 for 2 and at 40 for any other value.
    int x = style.align == 0 ? 0 : (style.align == 2 ? width - l.width : (width - l.width) / 2);
    for (auto& r : l.runs) {
      const auto& f = fonts[static_cast<size_t>(r.font)];
      if (f.font && !r.utf8.empty()) {
        if (SDL_Surface* s = impl_->RenderRun(f, r, style.color)) {
          SDL_LockSurface(s);
          // Subtracting the run's own ascent puts its baseline on the line's: with the baseline at
          // 30, a run of ascent 24 starts at row 6 and one of ascent 20 at row 10.
          BlendOver(static_cast<const uint32_t*>(s->pixels), s->w, s->h, s->pitch / 4, dst, out->w, out->h, x,
                    baselines[li] - r.ascent);
          SDL_UnlockSurface(s);
          SDL_FreeSurface(s);
        }
      }
      // Advances by the measured width even when the run was not drawn, so later runs stay where
      // the layout put them.
      x += r.width;
    }
  }
  float alpha = Clamp01(style.color.a);
  if (alpha < 1) {
    size_t n = static_cast<size_t>(out->w) * static_cast<size_t>(out->h);
    for (size_t i = 0; i < n; ++i) {
      uint32_t a = dst[i] >> 24;
      // Colours are not premultiplied, so fading changes only the top byte: alpha 200 at a colour
      // alpha of 0.5 becomes 100.
      dst[i] = (static_cast<uint32_t>(std::lround(static_cast<float>(a) * alpha)) << 24) | (dst[i] & 0xFFFFFF);
    }
  }
  return out;
}

}  // namespace rt::sdl
