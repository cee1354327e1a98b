#pragma once
// The random-play tester ("monkey"): the whole app on the headless backend, driven by a seeded stream of taps,
// drags, multi-finger touches, back presses, trips to the background and back, cold restarts and direct scene
// loads, at a child's pace and far faster than any child.
//
// After every frame it checks that
//   - no exception escaped a frame (the runtime's guard counts them; one thrown out of Frame itself counts too),
//   - the frame's work (CPU time of the main thread) stayed under the limit (700 ms by default),
//   - every address handed to the URL opener was opened while a parental gate was being passed, and no more
//     addresses were opened than gates were passed,
//   - the stored progress never moved backwards: the user level, the points within it (level first), the
//     rewarded stickers and the Easter eggs found.
// A crash or a sanitizer report ends the process; the seed printed when the run starts replays it.
//
// The monkey knows nothing about particular scenes: it aims at whatever is on screen (interactable buttons and
// toggles, 2D colliders), taps at random over the design area, and loads scenes from the app's scene list.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace rt {
class Runtime;
}

namespace monkey {

struct Options {
  uint64_t seed = 1;
  int64_t events = 1000;
  // Where the launches keep their store; empty: a fresh temporary folder, removed afterwards.
  std::filesystem::path dataDir;
  std::string startScene = "Splash";
  double maxFrameMs = 700;
  // On average one direct scene load every this many events (0: never).
  int sceneChangeEvery = 400;
  // On average one cold restart of the app (a new runtime on the same data folder) every this many events
  // (0: never).
  int relaunchEvery = 6000;
  // Scales the frames a child's pace leaves between events (1: a child's pace; below 1: less idle time, more
  // events per frame of work, for short runs under the sanitizers).
  double idleScale = 1;
  // Progress lines every this many events (0: none).
  int64_t reportEvery = 0;
  // Not empty: one line per event (number, kind, frame, scene) is appended to this file, to compare runs.
  std::filesystem::path traceFile;
  // Runs after every launch, before the first scene loads (tests plant faults through it).
  std::function<void(rt::Runtime&)> onLaunch;
};

struct Result {
  bool ok = true;
  std::string failure;  // what went wrong, with the seed and the event to replay it
  int64_t events = 0;
  uint64_t frames = 0;
  double wallSeconds = 0;
  double maxFrameMs = 0;
  std::string maxFrameScene;
  std::map<std::string, int64_t> sceneFrames;  // frames spent in each scene that was active
  std::map<std::string, int64_t> eventKinds;   // how many events of each kind were played
  int64_t gatesSeen = 0;
  int64_t gatesPassed = 0;
  int64_t urlsOpened = 0;
  int64_t relaunches = 0;
  int64_t errorLines = 0;  // error lines the app logged (not failures by themselves)
  std::vector<std::string> errorSamples;  // the first few different ones
  int levelReached = 0;
  int pointsReached = 0;
  int rewardedReached = 0;
  uint64_t trace = 0;  // digest of every input the monkey gave: equal seeds give equal digests
};

Result Run(const Options& options);

// The command line that plays the same run for `events` events.
std::string ReplayCommand(const Options& options, int64_t events);

// One line per figure, for the console and the README.
std::string Summary(const Options& options, const Result& result);

}  // namespace monkey
