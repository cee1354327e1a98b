/*
 * Connects SDL to the runtime: it opens a window and renderer, registers a render step, installs
 * the audio backend and feeds window events into the input. Starting falls back to headless mode
 * when no display is found or the window cannot be opened, running the same opening code again
 * with other hints. After that the caller alternates between pumping events, which also applies
 * orientation changes, and running frames, in which the registered step draws and presents. The
 * pixel size written to the shared Device is what orientation checks compare against.
 */
#include "platform/sdl/platform.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstdlib>

#include "platform/runtime/audio.h"
#include "platform/runtime/device.h"
#include "platform/runtime/input.h"
#include "platform/runtime/log.h"
#include "platform/runtime/prefs.h"
#include "platform/runtime/runtime.h"
#include "platform/sdl/audio.h"
#include "platform/sdl/renderer.h"

namespace rt::sdl {

namespace platform_detail {
bool HasDisplay() {
  // An explicit driver choice is the user's; otherwise a desktop session names its display.
  return std::getenv("SDL_VIDEODRIVER") || std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}
}  // namespace platform_detail

Platform::Platform(Runtime& rt) : rt_(rt) {}

Platform::~Platform() {
  // The registered step captures `this`, so it has to go before the object does. An id of 0 means
  // that none was registered.
  if (renderSystem_) rt_.RemoveSystem(renderSystem_);
  // The backend belongs to the runtime's audio system, so it is detached there rather than deleted
  // through this pointer.
  if (audio_) rt_.audio().SetBackend(nullptr);
  audio_ = nullptr;
  CloseVideo();
}

// Tears down in reverse order of creation: our renderer uses the SDL renderer, which in turn
// belongs to the window. Pointers and the flag are reset, so this also works after a partial start
// and can run again.
void Platform::CloseVideo() {
  renderer_.reset();
  if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
  sdlRenderer_ = nullptr;
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (videoStarted_) {
    IMG_Quit();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
  videoStarted_ = false;
}

bool Platform::OpenVideo(const PlatformOptions& o) {
  // SDL reads driver hints when a subsystem starts, so they are set before the init call below.
  // The audio hint also reaches the mixer, which is opened later.
  if (headless_) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  }
  if (headless_ || o.softwareRenderer) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  // Input makes the mouse from touches (and the reverse) itself.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    LogWarningf("Video did not start: {}", SDL_GetError());
    return false;
  }
  // Set right after the init succeeds, so that any failure below lets CloseVideo shut the
  // subsystem down again.
  videoStarted_ = true;
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.fullscreen && !headless_) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  int w = o.width, h = o.height;
  // The sizes in the options describe a landscape window; 1280 x 720 opens as 720 x 1280 when
  // portrait is already requested.
  if (Device::Instance().requestedOrientation == ScreenOrientation::Portrait && w > h) std::swap(w, h);
  window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!window_) {
    LogWarningf("The window could not be made: {}", SDL_GetError());
    CloseVideo();
    return false;
  }
  Uint32 rflags = (headless_ || o.softwareRenderer) ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED;
  if (!headless_ && o.vsync) rflags |= SDL_RENDERER_PRESENTVSYNC;
  rflags |= SDL_RENDERER_TARGETTEXTURE;
  sdlRenderer_ = SDL_CreateRenderer(window_, -1, rflags);
  // Falls back to plain software rendering when the requested kind cannot be created.
  if (!sdlRenderer_) sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!sdlRenderer_) {
    LogWarningf("No renderer for the window: {}", SDL_GetError());
    CloseVideo();
    return false;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(sdlRenderer_, &info);
  // Taken from what the renderer reports, not from what was asked for, because the fallback above
  // is created without vsync.
  vsync_ = !headless_ && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  fullscreen_ = (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  Logf("Video: \"{}\" driver, \"{}\" renderer{}", SDL_GetCurrentVideoDriver(), info.name ? info.name : "?",
       vsync_ && !headless_ ? " with vsync" : "");
  return true;
}

bool Platform::Start(const PlatformOptions& o) {
  startTime_ = o.startTime;
  headless_ = o.headless;
  if (!headless_ && !platform_detail::HasDisplay()) {
    Log("No display available: running headless (no window, dummy video and audio drivers)");
    headless_ = true;
  }
  // A failed attempt has cleaned up after itself, so the second one starts fresh with `headless_`
  // set and picks the dummy drivers.
  if (!OpenVideo(o)) {
    if (headless_) {
      LogError("Not even the dummy video driver started; nothing can be drawn");
      return false;
    }
    Log("No window could be opened: running headless (no window, dummy video and audio drivers)");
    headless_ = true;
    if (!OpenVideo(o)) {
      LogError("Not even the dummy video driver started; nothing can be drawn");
      return false;
    }
  }
  renderer_ = std::make_unique<Renderer>(sdlRenderer_);
  // Fills in the real pixel size before Start returns, so a scene loaded afterwards sees it.
  UpdateScreenSize();
  renderSystem_ = rt_.AddSystem(FrameStage::Render, [this] { RenderStep(); });
  if (o.audio) {
    if (auto a = MixerAudio::Open()) {
      // The plain pointer is kept before ownership moves away. If no mixer opens it stays null,
      // and Start still succeeds without sound.
      audio_ = a.get();
      rt_.audio().SetBackend(std::move(a));
    }
  }
  return true;
}

void Platform::UpdateScreenSize() {
  if (!sdlRenderer_) return;
  int w = 0, h = 0;
  // On failure or an empty output the last known size stays in place, so the device never receives
  // a zero from here.
  if (SDL_GetRendererOutputSize(sdlRenderer_, &w, &h) != 0 || w <= 0 || h <= 0) return;
  Device& d = Device::Instance();
  d.screenWidth = w;
  d.screenHeight = h;
}

void Platform::ApplyOrientation() {
  if (!window_) return;
  Device& d = Device::Instance();
  bool wantPortrait = d.requestedOrientation == ScreenOrientation::Portrait;
  // A square screen is left alone, since swapping equal sides could never satisfy the request.
  if (wantPortrait == d.IsPortrait() || d.screenWidth == d.screenHeight) return;
  if (fullscreen_) {
    // This runs at the end of every PumpEvents, so the message is limited to one.
    if (!orientationWarned_) Log("Full screen: the screen keeps its orientation");
    orientationWarned_ = true;
    return;
  }
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  // The old pixel size shows whether the resize has taken effect yet. If the screen still reads
  // 1280 x 720, it is recorded as 720 x 1280, so the next pump does not turn the window a second
  // time.
  int ow = d.screenWidth, oh = d.screenHeight;
  SDL_SetWindowSize(window_, h, w);
  SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  UpdateScreenSize();
  // Some drivers apply the size later; until their size-changed event the screen is taken as turned.
  if (d.screenWidth == ow && d.screenHeight == oh) std::swap(d.screenWidth, d.screenHeight);
}

// Gives SDL's arbitrary finger ids small indices that stay fixed while a finger is down, reusing
// the lowest free slot. With fingers at 0 and 1, lifting the first lets the next new finger take 0
// while the other keeps 1. Returns -1 for an unknown finger when `create` is false.
int Platform::FingerIndex(long long sdlFinger, bool create) {
  for (size_t i = 0; i < fingers_.size(); ++i)
    if (fingers_[i] == sdlFinger) return static_cast<int>(i);
  if (!create) return -1;
  for (size_t i = 0; i < fingers_.size(); ++i)
    if (fingers_[i] == -1) {
      fingers_[i] = sdlFinger;
      return static_cast<int>(i);
    }
  fingers_.push_back(sdlFinger);
  return static_cast<int>(fingers_.size()) - 1;
}

bool Platform::PumpEvents() {
  if (!videoStarted_) return false;
  Input& in = rt_.input();
  int ww = 1, wh = 1, pw = 1, ph = 1;
  if (window_) SDL_GetWindowSize(window_, &ww, &wh);
  if (sdlRenderer_) SDL_GetRendererOutputSize(sdlRenderer_, &pw, &ph);
  // Mouse coordinates are in window units; high-density screens have more pixels than that.
  float sx = static_cast<float>(pw) / static_cast<float>(std::max(ww, 1));
  float sy = static_cast<float>(ph) / static_cast<float>(std::max(wh, 1));
  bool open = true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        rt_.prefs().OnAboutToBackground();
        // The loop goes on, so events queued behind the quit are still handled before false is
        // returned.
        open = false;
        break;
      case SDL_APP_WILLENTERBACKGROUND:
      case SDL_APP_TERMINATING:
        rt_.prefs().OnAboutToBackground();
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
          UpdateScreenSize();
          // Later events in the same batch need the new size, so the scale factors are refreshed
          // here as well.
          if (sdlRenderer_) SDL_GetRendererOutputSize(sdlRenderer_, &pw, &ph);
          if (window_) SDL_GetWindowSize(window_, &ww, &wh);
          sx = static_cast<float>(pw) / static_cast<float>(std::max(ww, 1));
          sy = static_cast<float>(ph) / static_cast<float>(std::max(wh, 1));
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        in.InjectMouseButton(e.type == SDL_MOUSEBUTTONDOWN,
                             {static_cast<float>(e.button.x) * sx, static_cast<float>(e.button.y) * sy});
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        in.InjectMouseMove({static_cast<float>(e.motion.x) * sx, static_cast<float>(e.motion.y) * sy});
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        // Only a finger going down may claim an index; a move or release of an unknown finger is
        // dropped.
        int id = FingerIndex(static_cast<long long>(e.tfinger.fingerId), e.type == SDL_FINGERDOWN);
        if (id < 0) break;
        // SDL gives touch positions as fractions of the window, so they are scaled by the pixel
        // size directly: 0.5 on a 1920-pixel width is 960.
        Vec2 p{e.tfinger.x * static_cast<float>(pw), e.tfinger.y * static_cast<float>(ph)};
        TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                           : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                     : TouchPhase::Moved;
        in.InjectTouch(id, phase, p);
        // Freed only after the injection, so that the Ended touch still carries the finger's own
        // index.
        if (e.type == SDL_FINGERUP) fingers_[static_cast<size_t>(id)] = -1;
        break;
      }
      case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_F11 && window_ && !headless_) {
          fullscreen_ = !fullscreen_;
          SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        }
        break;
      default:
        break;
    }
  }
  // Runs after the queue is drained, so it compares against the latest size and the next frame
  // already sees the turned screen.
  ApplyOrientation();
  return open;
}

// Holds one request at a time: another made before the next frame replaces it, and the earlier
// callback is not called.
void Platform::RequestScreenshot(std::filesystem::path file, std::function<void(bool)> done) {
  screenshotFile_ = std::move(file);
  screenshotDone_ = std::move(done);
}

void Platform::RenderStep() {
  if (!renderer_) return;
  if (!screenshotFile_.empty()) {
    // The request is moved out and cleared before the callback runs, so `done` can ask for another
    // screenshot and have it kept for the next frame.
    auto file = std::move(screenshotFile_);
    screenshotFile_.clear();
    auto done = std::move(screenshotDone_);
    screenshotDone_ = {};
    RgbaImage img = renderer_->Capture(rt_, 1);
    bool ok = WritePng(img, file);
    if (ok) Logf("Screenshot written: {} ({} x {})", file.string(), img.width, img.height);
    if (done) done(ok);
  }
  renderer_->DrawFrame(rt_);
  SDL_RenderPresent(sdlRenderer_);
  // The post-increment makes this true for the first presented frame only. The time counts from
  // the start time given in the options, so it can include work done before Start.
  if (presented_++ == 0) {
    firstPresentMs_ =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - startTime_).count();
    Logf("First frame presented after {:.1f} ms", firstPresentMs_);
  }
}

}  // namespace rt::sdl
