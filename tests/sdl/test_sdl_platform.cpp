// The SDL platform headless (dummy drivers): screen size and orientation in the device facts, SDL events into
// the runtime's input and preference store, screenshots of the rendered frame.
#if WP_HAVE_SDL
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <filesystem>
#include <fstream>

#include "platform/runtime/camera.h"
#include "platform/runtime/device.h"
#include "platform/runtime/input.h"
#include "platform/runtime/prefs.h"
#include "platform/runtime/runtime.h"
#include "platform/sdl/platform.h"
#include "platform/sdl/renderer.h"

using namespace rt;
namespace fs = std::filesystem;

namespace sdl_platform_test {

// Members are destroyed in reverse order, so `device` outlives the runtime and the platform built
// on it.
struct PlatformTest : ::testing::Test {
  ScopedDevice device;
  Runtime rt;
  std::unique_ptr<sdl::Platform> platform;
  fs::path dir = fs::path(::testing::TempDir()) /
                 (std::string("wp_sdl_platform_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());

  void SetUp() override {
    fs::create_directories(dir);
    // Set before Start, so the window opens in landscape at the 1280 by 720 the tests expect.
    Device::Instance().requestedOrientation = ScreenOrientation::Landscape;
    platform = std::make_unique<sdl::Platform>(rt);
    sdl::PlatformOptions o;
    o.headless = true;
    o.audio = false;
    ASSERT_TRUE(platform->Start(o));
  }
  void TearDown() override {
    platform.reset();
    fs::remove_all(dir);
  }
  // SDL copies the event into its queue, so a caller may change and reuse its own. A result other
  // than 1 means that the event was filtered out or could not be queued.
  void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
};

TEST_F(PlatformTest, TheWindowSizeIsTheScreenSize) {
  EXPECT_TRUE(platform->headless());
  EXPECT_EQ(Device::Instance().screenWidth, 1280);
  EXPECT_EQ(Device::Instance().screenHeight, 720);
  EXPECT_EQ(rt.input().camera().designSize(), kDesignSizeLandscape);
  rt.Frame(1.0f / 60);
  EXPECT_EQ(platform->presentedFrames(), 1u);
  EXPECT_GE(platform->firstPresentMs(), 0);
}

TEST_F(PlatformTest, TurningToPortraitSwapsTheScreen) {
  Device::Instance().RequestOrientation(ScreenOrientation::Portrait);
  // The new size is checked after the events are pumped, in both directions, and not straight
  // after the request.
  EXPECT_TRUE(platform->PumpEvents());
  EXPECT_EQ(Device::Instance().screenWidth, 720);
  EXPECT_EQ(Device::Instance().screenHeight, 1280);
  EXPECT_EQ(rt.input().camera().designSize(), kDesignSizePortrait);
  Device::Instance().RequestOrientation(ScreenOrientation::Landscape);
  EXPECT_TRUE(platform->PumpEvents());
  EXPECT_EQ(Device::Instance().screenWidth, 1280);
}

TEST_F(PlatformTest, MouseAndTouchReachTheInput) {
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.which = 0;
  e.button.x = 640;
  e.button.y = 100;
  Push(e);
  EXPECT_TRUE(platform->PumpEvents());
  rt.Frame(1.0f / 60);
  EXPECT_TRUE(rt.input().GetMouseButtonDown(0));
  EXPECT_EQ(rt.input().mousePosition(), (Vec2{640, 100}));
  e.type = SDL_MOUSEBUTTONUP;
  Push(e);
  platform->PumpEvents();
  // Two frames carry the release through, so the mouse button is up again before the touch starts.
  rt.Frame(1.0f / 60);
  rt.Frame(1.0f / 60);

  // Mouse events that SDL makes up from touches are dropped: Input makes its own.
  SDL_Event fake{};
  fake.type = SDL_MOUSEBUTTONDOWN;
  fake.button.button = SDL_BUTTON_LEFT;
  fake.button.which = SDL_TOUCH_MOUSEID;
  Push(fake);
  SDL_Event f{};
  f.type = SDL_FINGERDOWN;
  f.tfinger.fingerId = 12345;
  f.tfinger.x = 0.25f;
  f.tfinger.y = 0.5f;
  Push(f);
  platform->PumpEvents();
  rt.Frame(1.0f / 60);
  ASSERT_EQ(rt.input().touchCount(), 1);
  Touch t = rt.input().GetTouch(0);
  EXPECT_EQ(t.phase, TouchPhase::Began);
  // SDL gives finger positions as fractions of the window: 0.25 of 1280 is 320 and 0.5 of 720 is
  // 360.
  EXPECT_EQ(t.position, (Vec2{320, 360}));
  EXPECT_EQ(rt.input().pointer().source, PointerState::Source::Touch);
}

TEST_F(PlatformTest, GoingToTheBackgroundSavesThePreferences) {
  fs::path file = dir / "prefs.json";
  rt.prefs().Open(file);
  // Removes a file that opening may have left, so that one found later must have been written by
  // the event.
  fs::remove(file);
  SDL_Event e{};
  e.type = SDL_APP_WILLENTERBACKGROUND;
  Push(e);
  EXPECT_TRUE(platform->PumpEvents());
  EXPECT_TRUE(fs::exists(file));
  fs::remove(file);
  // Quitting saves as well, and it is the one event in these tests that makes PumpEvents return
  // false.
  e.type = SDL_QUIT;
  Push(e);
  EXPECT_FALSE(platform->PumpEvents());
  EXPECT_TRUE(fs::exists(file));
}

TEST_F(PlatformTest, ScreenshotsHaveTheDesignSize) {
  fs::path file = dir / "shot.png";
  bool outcome = false;
  // The callback has to report by the end of the next frame. `outcome` starts as false, so a
  // callback that never runs fails the test too.
  platform->RequestScreenshot(file, [&](bool ok) { outcome = ok; });
  rt.Frame(1.0f / 60);
  EXPECT_TRUE(outcome);
  auto img = sdl::ReadPng(file);
  ASSERT_TRUE(img);
  // The picture has the design size, not the 1280 by 720 of the window.
  EXPECT_EQ(img->width, 2208);
  EXPECT_EQ(img->height, 1242);
  bool failed = false;
  // A plain file cannot serve as a folder, so the path below cannot be written. `failed` also
  // starts as false, so the callback must run to report it.
  std::ofstream(dir / "a-file") << "not a folder";
  platform->RequestScreenshot(dir / "a-file" / "shot.png", [&](bool ok) { failed = !ok; });
  rt.Frame(1.0f / 60);
  EXPECT_TRUE(failed);
}

}  // namespace sdl_platform_test
#endif
