// Pictures drawn by the SDL backend on the software renderer: draw order across layers, tint and alpha, a radial
// fill, masks, Arabic shaping, colour emoji, particles; checked pixel by pixel and against small golden pictures.
#if WP_HAVE_SDL
#include <cmath>
#include <string>
#include <vector>

#include "platform/runtime/particles.h"
#include "platform/runtime/render.h"
#include "platform/runtime/ui.h"
#include "tests/sdl/render_test_support.h"

using namespace rt;

namespace render_test {

// Every byte starts at 255, so the picture is opaque white and a sprite's tint shows as its exact
// colour. For a disc just the alpha bytes change, softened over about one pixel at the edge.
std::shared_ptr<SpriteAsset> MakeShape(const char* name, int size, bool disc) {
  std::vector<uint8_t> px(static_cast<size_t>(size * size * 4), 255);
  if (disc)
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        float dx = static_cast<float>(x) + 0.5f - size / 2.0f, dy = static_cast<float>(y) + 0.5f - size / 2.0f;
        // The distance runs from the picture's middle to the pixel's centre. At size 64 the corner
        // pixel lies about 44.5 away, which gives a negative value and clamps to 0; the outermost
        // pixel of a middle row lies about 31.5 away and keeps nearly full alpha.
        float a = Clamp01(size / 2.0f - std::sqrt(dx * dx + dy * dy) + 0.5f);
        px[static_cast<size_t>((y * size + x) * 4 + 3)] = static_cast<uint8_t>(a * 255);
      }
  return sdl::Renderer::MakeSprite(name, size, size, px.data());
}

// Alpha is not compared, so the expected colour must be the blended result on the background, not
// the tint that was set. The default tolerance allows four steps of 255 for rounding.
void ExpectColor(Color got, Color want, const std::string& where, float tolerance = 4 / 255.0f) {
  EXPECT_NEAR(got.r, want.r, tolerance) << where;
  EXPECT_NEAR(got.g, want.g, tolerance) << where;
  EXPECT_NEAR(got.b, want.b, tolerance) << where;
}

constexpr Color kRed{1, 0, 0}, kGreen{0, 1, 0}, kBlue{0, 0, 1}, kYellow{1, 1, 0}, kBlack{0, 0, 0}, kWhite{1, 1, 1};

struct PixelTest : RenderTest {
  std::shared_ptr<SpriteAsset> square = MakeShape("square", 64, false);
  std::shared_ptr<SpriteAsset> disc = MakeShape("disc", 64, true);

  SpriteRenderer* Sprite(const std::string& name, std::shared_ptr<SpriteAsset> s, Vec2 pos, float size, Color c,
                         const std::string& layer = "Default", int order = 0) {
    GameObject* o = rt.CreateObject(name);
    o->transform().SetLocalPosition(pos);
    // `size` is the width to show, so 500 with the 64-pixel square gives a scale of 7.8125. The
    // width has to be read here, before `s` is moved into the renderer below.
    o->transform().SetLocalScale(size / static_cast<float>(s->width));
    auto* r = o->AddComponent<SpriteRenderer>();
    r->sprite = std::move(s);
    r->color = c;
    r->sortingLayerName = layer;
    r->sortingOrder = order;
    return r;
  }
  GameObject* MakeCanvas() {
    GameObject* c = rt.CreateObject("Canvas");
    c->AddComponent<RectTransform>();
    c->AddComponent<Canvas>();
    return c;
  }
  template <class G>
  G* Ui(GameObject* parent, const std::string& name, Vec2 pos, Vec2 size) {
    GameObject* o = rt.CreateObject(name, parent);
    auto* r = o->AddComponent<RectTransform>();
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    return o->AddComponent<G>();
  }
};

TEST_F(PixelTest, SortingOrderAcrossLayers) {
  // Made in this order on purpose: the first one is in front because of its layer, not its place in the file.
  Sprite("BlueOnEffects", square, {100, -100}, 500, kBlue, "Effects", 0);
  // Red spans -250 to 250 both ways, green -350 to 150 across and -150 to 350 upwards. The sample
  // points below lie in such overlaps, so a wrong order shows as a wrong colour.
  Sprite("RedOrder5", square, {0, 0}, 500, kRed, "Default", 5);
  Sprite("GreenOrder2", square, {-100, 100}, 500, kGreen, "Default", 2);
  // Order 50 is the highest in the scene, yet the layer is compared first, so this square must
  // still lie under green's order 2.
  Sprite("YellowOnBackground", square, {-250, -250}, 500, kYellow, "Background", 50);
  auto img = Capture();
  ExpectColor(At(img, {50, -50}), kBlue, "blue over red and green");
  ExpectColor(At(img, {-100, 200}), kRed, "red over green");
  ExpectColor(At(img, {-300, 300}), kGreen, "green alone");
  ExpectColor(At(img, {-320, -80}), kGreen, "green over yellow");
  ExpectColor(At(img, {-450, -450}), kYellow, "yellow alone");
  ExpectColor(At(img, {700, 500}), kBlack, "nothing");
  ExpectMatchesGolden(img, "sorting");
}

TEST_F(PixelTest, TintAndAlphaOnEveryPath) {
  Sprite("WhiteBase", square, {300, 0}, 400, kWhite);
  Sprite("Orange", square, {-300, 0}, 400, {1, 0.5f, 0, 1}, "Default", 1);
  // Half alpha mixes evenly with what lies beneath: over white, red stays 1 and the other channels
  // become 0.5; over black, red falls to 0.5 and the others stay 0.
  Sprite("HalfRedOverWhite", square, {300, 0}, 200, {1, 0, 0, 0.5f}, "Default", 1);
  Sprite("HalfRedOverBlack", square, {0, 400}, 200, {1, 0, 0, 0.5f}, "Default", 1);
  struct Case {
    const char* name;
    Vec2 at;
    Color want;
  };
  const Case cases[] = {{"orange", {-300, 0}, {1, 0.5f, 0}},
                        {"half red over white", {300, 0}, {1, 0.5f, 0.5f}},
                        {"half red over black", {0, 400}, {0.5f, 0, 0}},
                        {"white", {300, 150}, kWhite}};
  // The first frame draws with SDL's own scaling; by the third the quads are pre-transformed on the CPU.
  for (int frames : {1, 3}) {
    auto img = DrawFrames(frames);
    for (auto& c : cases) ExpectColor(At(img, c.at), c.want, std::string(c.name) + " after frames " + std::to_string(frames), 6 / 255.0f);
  }
  EXPECT_GT(renderer->stats().copies, 0);
  ExpectMatchesGolden(Capture(), "tint");
}

TEST_F(PixelTest, RadialFillAtOneThird) {
  GameObject* canvas = MakeCanvas();
  auto* img = Ui<Image>(canvas, "Radial", {0, 0}, {900, 900});
  img->sprite = disc;
  img->color = kGreen;
  img->fillMethod = FillMethod::Radial360;
  img->fillOrigin = 2;  // top
  img->fillClockwise = true;
  img->fillAmount = 0.33f;
  auto pic = Capture();
  // Clockwise from twelve o'clock: the first 118.8 degrees are filled.
  for (float deg : {10.0f, 60.0f, 110.0f, 130.0f, 200.0f, 300.0f, 350.0f}) {
    // Sine for x and cosine for y turns clockwise from the top: 90 degrees would land at (300, 0).
    // The radius of 300 stays inside the disc's 450, so black means unfilled and not merely off
    // the disc.
    float r = deg * kDeg2Rad;
    Vec2 p{300 * std::sin(r), 300 * std::cos(r)};
    ExpectColor(At(pic, p), deg < 118.8f ? kGreen : kBlack, "at " + std::to_string(deg) + " degrees");
  }
  ExpectMatchesGolden(pic, "radial33");
}

TEST_F(PixelTest, MasksClipSprites) {
  struct Case {
    const char* name;
    float x;
    bool spriteShaped;
    bool outside;
    float rotation;
  };
  const Case cases[] = {{"rect inside", -800, false, false, 0},
                        {"rect outside", -270, false, true, 0},
                        {"sprite inside", 270, true, false, 0},
                        {"rotated rect inside", 800, false, false, 45}};
  // The sprites take orders 10, 12, 14 and 16. The step of 2 leaves a free order between them for
  // the back end of each mask's range, so no range touches another case's sprite.
  int order = 10;
  for (auto& c : cases) {
    SpriteRenderer* s = Sprite(std::string("Masked ") + c.name, square, {c.x, 0}, 400, kRed, "Default", order);
    s->maskInteraction = c.outside ? SpriteMaskInteraction::VisibleOutsideMask : SpriteMaskInteraction::VisibleInsideMask;
    GameObject* m = rt.CreateObject(std::string("Mask ") + c.name);
    // The mask sits 100 right of and 100 above the sprite's middle. At 300 wide it reaches height
    // 250 while the sprite ends at 200, which leaves a strip that belongs to the mask alone.
    m->transform().SetLocalPosition({c.x + 100, 100, 0});
    m->transform().SetLocalRotation(c.rotation);
    auto* mask = m->AddComponent<SpriteMask>();
    if (c.spriteShaped) {
      mask->sprite = disc;
      m->transform().SetLocalScale(300.0f / 64);
    } else {
      mask->size = {300, 300};
    }
    mask->isCustomRangeActive = true;
    mask->backSortingOrder = order - 1;
    mask->frontSortingOrder = order;
    order += 2;
  }
  auto img = Capture();
  for (auto& c : cases) {
    bool in = !c.outside;
    // Inside both the mask and the sprite; inside the sprite only; inside the mask only.
    ExpectColor(At(img, {c.x + 100, 100}), in ? kRed : kBlack, std::string(c.name) + ": mask centre");
    ExpectColor(At(img, {c.x - 170, -170}), in ? kBlack : kRed, std::string(c.name) + ": sprite corner");
    ExpectColor(At(img, {c.x + 100, 230}), kBlack, std::string(c.name) + ": above the sprite");
  }
  // The disc mask cuts its corners off; the rotated square reaches beyond the upright one.
  ExpectColor(At(img, {270 + 100 - 140, 100 - 140}), kBlack, "outside the disc, inside its box");
  // This point is 180 left of the mask's centre. An upright square of 300 would end at 150, but
  // turned by 45 degrees its corner reaches about 212, so red here shows that the rotation counts.
  ExpectColor(At(img, {800 + 100 - 180, 100}), kRed, "the rotated mask's left corner");
  ExpectMatchesGolden(img, "masks");
}

// Columns of the picture that hold any ink, as runs of inked columns.
int InkRuns(const sdl::RgbaImage& img) {
  int runs = 0;
  bool inRun = false;
  for (int x = 0; x < img.width; ++x) {
    bool ink = false;
    // Stops at the first inked pixel of the column. Dots above or below a letter's stroke share
    // its columns and so add no run. Just the green channel is read, so the text must be drawn in
    // a colour with strong green.
    for (int y = 0; y < img.height && !ink; ++y) ink = img.At(x, y).g > 0.5f;
    // A run is counted where it begins: inked columns 3, 4, 5 and 9 give 2, an empty picture gives
    // 0.
    if (ink && !inRun) ++runs;
    inRun = ink;
  }
  return runs;
}

TEST_F(PixelTest, ArabicLettersJoin) {
  GameObject* canvas = MakeCanvas();
  auto* t = Ui<Text>(canvas, "Word", {0, 0}, {2000, 800});
  t->font = FontTable::Instance().Load("NotoSansArabic");
  t->fontSize = 400;
  t->color = kGreen;
  // "bayt": three letters that all join; with zero-width non-joiners in between they stand apart.
  t->text = "\u0628\u064A\u062A";
  auto joined = Capture();
  EXPECT_EQ(InkRuns(joined), 1) << "the joined word is one connected stroke from right to left";
  ExpectMatchesGolden(joined, "arabic");
  t->text = "\u0628\u200C\u064A\u200C\u062A";
  EXPECT_GE(InkRuns(Capture()), 3) << "isolated letters";
}

TEST_F(PixelTest, EmojiInColour) {
  GameObject* canvas = MakeCanvas();
  auto* t = Ui<Text>(canvas, "Apple", {0, 0}, {1000, 800});
  t->fontSize = 400;
  // A white tint leaves a colour glyph as it is, so the red pixels counted below come from the
  // glyph itself.
  t->color = kWhite;
  t->text = "\U0001F34E";
  auto img = Capture();
  int red = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      Color c = img.At(x, y);
      if (c.r > 0.7f && c.g < 0.35f && c.b < 0.35f) ++red;
    }
  EXPECT_GT(red, 200) << "a red apple, not a white silhouette";
  ExpectMatchesGolden(img, "emoji");
}

TEST_F(PixelTest, TextTakesItsColourAndAlignment) {
  GameObject* canvas = MakeCanvas();
  auto* t = Ui<Text>(canvas, "Left", {0, 0}, {1800, 600});
  t->fontSize = 200;
  t->color = kBlue;
  t->alignment = TextAnchor::UpperLeft;
  t->text = "HH";
  auto img = Capture();
  // Ink only in the upper left part of the rect, and blue.
  int inkLeft = 0, inkRight = 0, inkLow = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      Color c = img.At(x, y);
      if (c.b < 0.5f) continue;
      EXPECT_LT(c.r + c.g, 0.2f);
      if (x < img.width / 2) ++inkLeft;
      else ++inkRight;
      // Image rows count downwards, so a larger y is the lower half.
      if (y > img.height / 2) ++inkLow;
    }
  EXPECT_GT(inkLeft, 100);
  EXPECT_EQ(inkRight, 0);
  EXPECT_EQ(inkLow, 0);
}

TEST_F(PixelTest, ParticlesAreDrawnWhereTheyLive) {
  GameObject* o = rt.CreateObject("Burst");
  o->transform().SetLocalPosition({400, -200, 0});
  auto* ps = o->AddComponent<ParticleSystem>();
  ps->sprite = square;
  ps->looping = false;
  ps->rateOverTime = 0;
  // One particle at time 0. With no rate, no speed and a lifetime of 10 seconds it is the sole
  // particle and stays at the emitter through the frames drawn here.
  ps->bursts = {{0, 1}};
  ps->startSpeed = 0;
  ps->startSize = 200;
  ps->startLifetime = 10;
  ps->startColor = ParticleColor(kGreen);
  rt.Frame(1.0f / 60);
  rt.Frame(1.0f / 60);
  ASSERT_EQ(ps->particleCount(), 1u);
  auto img = Capture();
  ExpectColor(At(img, {400, -200}), kGreen, "the particle");
  // The particle is 200 wide and centred at height -200, so its lower edge is at -300 and this
  // sample lies 50 below it.
  ExpectColor(At(img, {400, -350}), kBlack, "beside it");
}

}  // namespace render_test
#endif
