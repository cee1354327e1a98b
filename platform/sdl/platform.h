#pragma once
// The SDL2 platform of the app: the window (or SDL's dummy video driver when headless), the renderer hooked
// into the runtime's render step, the SDL2_mixer audio backend, and the events of the window turned into the
// runtime's input, screen size and lifecycle.
//
//   rt::sdl::Platform platform(runtime);
//   platform.Start(options);            // before the first scene is loaded
//   while (platform.PumpEvents()) runtime.Frame(dt);
//
// The window is resizable; its pixel size is the device's screen size (Device::Instance()), which the main
// camera follows. A requested orientation (Device::RequestOrientation) swaps the window's width and height at the
// next PumpEvents, as a phone turns some time after it is asked to. Touches (normalised by SDL) and the mouse are
// converted to screen pixels and injected into the runtime's Input; the mouse events SDL makes up from touches
// are dropped, since Input makes its own. When the app is about to go to the background, and when it quits, the
// preference store is told (PreferenceStore::OnAboutToBackground).
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;

namespace rt {
class Runtime;
}

namespace rt::sdl {

class Renderer;
class MixerAudio;

struct PlatformOptions {
  bool headless = false;          // no window: SDL's dummy video and audio drivers
  int width = 1280;               // window size (landscape; swapped for portrait)
  int height = 720;
  bool fullscreen = false;
  bool softwareRenderer = false;  // SDL's software renderer even when a GPU one exists
  bool vsync = true;
  bool audio = true;
  std::string title = "Wobble Park";
  // When the process started, for the "first frame presented" measure.
  std::chrono::steady_clock::time_point startTime = std::chrono::steady_clock::now();
};

class Platform {
 public:
  explicit Platform(Runtime& rt);
  ~Platform();
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  // Starts video, the renderer and audio. Without a display (or when the window cannot be made) it says so and
  // runs headless on the dummy driver. False only when not even that starts.
  bool Start(const PlatformOptions& options);
  bool headless() const { return headless_; }
  bool vsync() const { return vsync_; }

  // Handles the pending events. False once the window has been closed.
  bool PumpEvents();

  // The next rendered frame is also written to `file` (design size: the main camera's whole view); `done` is
  // called with the outcome.
  void RequestScreenshot(std::filesystem::path file, std::function<void(bool)> done = {});
  bool screenshotPending() const { return !screenshotFile_.empty(); }

  Renderer* renderer() { return renderer_.get(); }
  MixerAudio* audio() { return audio_; }
  SDL_Window* window() const { return window_; }
  uint64_t presentedFrames() const { return presented_; }
  // Milliseconds from the start time to the first presented frame (negative before it).
  double firstPresentMs() const { return firstPresentMs_; }

 private:
  void RenderStep();
  void UpdateScreenSize();
  void ApplyOrientation();
  bool OpenVideo(const PlatformOptions& o);
  void CloseVideo();
  int FingerIndex(long long sdlFinger, bool create);

  Runtime& rt_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdlRenderer_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
  MixerAudio* audio_ = nullptr;  // owned by the runtime's audio system
  int renderSystem_ = 0;
  bool headless_ = false;
  bool fullscreen_ = false;
  bool vsync_ = false;
  bool videoStarted_ = false;
  bool orientationWarned_ = false;
  uint64_t presented_ = 0;
  double firstPresentMs_ = -1;
  std::chrono::steady_clock::time_point startTime_;
  std::filesystem::path screenshotFile_;
  std::function<void(bool)> screenshotDone_;
  std::vector<long long> fingers_;  // SDL finger ids by our finger index (-1: free)
};

}  // namespace rt::sdl
