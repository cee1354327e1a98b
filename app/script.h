#pragma once
// Scripts of taps, drags and waits for demos and tests (wobblepark --script FILE).
//
// One command a line; '#' starts a comment; coordinates are design units (world space: the origin at the centre
// of the screen, y up, 2208 x 1242 visible in landscape). Commands run one after the other:
//   wait SECONDS                     do nothing for that long (real time)
//   tap X Y                          a finger down and up again on the next frame
//   drag X1 Y1 X2 Y2 [SECONDS]       a finger down at the first point, moved to the second over SECONDS (0.3 by
//                                    default), then lifted
//   press X Y | move X Y | release X Y   a finger down, moved, lifted (for drags of several legs)
//   tap-object PATH                  a tap on the centre of the UI object at PATH (the name of an active object,
//                                    then child names separated by '/') when it is on screen; nothing otherwise,
//                                    so a script can dismiss a dialog that may or may not have appeared
//   screenshot FILE                  writes the next rendered frame to a PNG file
//   quit                             ends the app
// A malformed line is logged with its line number and skipped; the rest of the script runs.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/math.h"

namespace rt {
class Runtime;
}

namespace app {

struct ScriptCommand {
  enum class Kind { Wait, Tap, TapObject, Drag, Press, Move, Release, Screenshot, Quit };
  Kind kind = Kind::Wait;
  rt::Vec2 from, to;
  double seconds = 0;
  std::string file;
  int line = 0;
};

struct Script {
  std::vector<ScriptCommand> commands;
  int errors = 0;  // lines skipped
};

Script ParseScript(std::string_view text, std::string_view source);
// Reads and parses a file; a file that cannot be read is logged and gives an empty script.
Script LoadScript(const std::filesystem::path& file);

class ScriptPlayer {
 public:
  explicit ScriptPlayer(Script script) : script_(std::move(script)) {}

  // Called before every frame: injects the input that is due by the runtime's current real time.
  // `screenshot` is asked to write the next rendered frame.
  void BeforeFrame(rt::Runtime& rt, const std::function<void(const std::filesystem::path&)>& screenshot);
  bool finished() const { return next_ >= script_.commands.size(); }
  bool quitRequested() const { return quit_; }

 private:
  rt::Vec2 Screen(rt::Runtime& rt, rt::Vec2 design) const;
  // The world centre of the active UI object at `path`, if there is one.
  static std::optional<rt::Vec2> ObjectCentre(rt::Runtime& rt, std::string_view path);
  void Advance(double now);

  Script script_;
  size_t next_ = 0;
  int stage_ = 0;          // progress inside the current command
  double started_ = -1;    // real time the current command began
  bool quit_ = false;
  rt::Vec2 tapAt_;         // where a tap-object command pressed
};

}  // namespace app
