#pragma once
// Render tests: SDL's software renderer on an offscreen surface (no window, no display), pictures read back from
// a design-size target, and golden pictures per backend in tests/fixtures/golden/<backend>/.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/runtime/camera.h"
#include "platform/runtime/input.h"
#include "platform/runtime/runtime.h"
#include "platform/sdl/renderer.h"

namespace render_test {

// One pixel of the capture is this many design units: small pictures, exact pixel centres.
constexpr float kScale = 1.0f / 6.0f;

struct RenderTest : ::testing::Test {
  rt::Runtime rt;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* sdl = nullptr;
  std::unique_ptr<rt::sdl::Renderer> renderer;

  void SetUp() override {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    sdl = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(sdl, nullptr) << SDL_GetError();
    renderer = std::make_unique<rt::sdl::Renderer>(sdl);
    rt.input().camera().SetScreenSize(2208, 1242);
  }
  void TearDown() override {
    renderer.reset();
    if (sdl) SDL_DestroyRenderer(sdl);
    if (surface) SDL_FreeSurface(surface);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  rt::sdl::RgbaImage Capture() { return renderer->Capture(rt, kScale); }

  // Draws frames the way the window does (no capture), into a design-size target, and reads the last one.
  rt::sdl::RgbaImage DrawFrames(int frames) {
    rt::Vec2 size = rt.input().camera().viewSize() * kScale;
    int w = static_cast<int>(size.x + 0.5f), h = static_cast<int>(size.y + 0.5f);
    SDL_Texture* target = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    SDL_SetRenderTarget(sdl, target);
    for (int i = 0; i < frames; ++i) renderer->Draw(rt, rt::sdl::View::ForCamera(rt.input().camera(), w, h));
    rt::sdl::RgbaImage img;
    img.width = w;
    img.height = h;
    img.rgba.resize(static_cast<size_t>(w * h * 4));
    SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_RGBA32, img.rgba.data(), w * 4);
    SDL_SetRenderTarget(sdl, nullptr);
    SDL_DestroyTexture(target);
    return img;
  }

  // The colour of the capture at a design (world) point.
  static rt::Color At(const rt::sdl::RgbaImage& img, rt::Vec2 world) {
    float k = 1 / kScale;
    int x = static_cast<int>(static_cast<float>(img.width) * 0.5f + world.x / k);
    int y = static_cast<int>(static_cast<float>(img.height) * 0.5f - world.y / k);
    return img.At(x, y);
  }

  std::string Backend() const { return renderer->software() ? "software" : "gpu"; }

  // Compares with tests/fixtures/golden/<backend>/<name>.png: at most 0.5 % of the pixels may differ by more
  // than 40/255 in a channel, and the mean difference must stay under 3/255. WP_UPDATE_GOLDENS=1 rewrites them.
  void ExpectMatchesGolden(const rt::sdl::RgbaImage& img, const std::string& name) {
    namespace fs = std::filesystem;
    fs::path golden = fs::path(WP_TEST_FIXTURES) / "golden" / Backend() / (name + ".png");
    if (std::getenv("WP_UPDATE_GOLDENS")) {
      ASSERT_TRUE(rt::sdl::WritePng(img, golden));
      return;
    }
    auto want = rt::sdl::ReadPng(golden);
    fs::path actual = fs::path(::testing::TempDir()) / (name + ".actual.png");
    if (!want) {
      rt::sdl::WritePng(img, actual);
      FAIL() << "no golden picture " << golden << "; this run's picture is " << actual
             << " (WP_UPDATE_GOLDENS=1 writes the goldens)";
    }
    ASSERT_EQ(want->width, img.width);
    ASSERT_EQ(want->height, img.height);
    size_t off = 0;
    double total = 0;
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
      int worst = 0;
      for (size_t c = 0; c < 4; ++c) {
        int d = std::abs(static_cast<int>(img.rgba[i + c]) - static_cast<int>(want->rgba[i + c]));
        worst = std::max(worst, d);
        total += d;
      }
      if (worst > 40) ++off;
    }
    size_t pixels = img.rgba.size() / 4;
    double mean = total / static_cast<double>(img.rgba.size());
    bool ok = off * 200 <= pixels && mean < 3.0;
    if (!ok) rt::sdl::WritePng(img, actual);
    EXPECT_TRUE(ok) << name << ": " << off << " of " << pixels << " pixels differ, mean difference " << mean
                    << "; this run's picture is " << actual;
  }
};

}  // namespace render_test
