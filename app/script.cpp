/*
 * Turns the text of a script into a list of commands and plays them as injected touches, a little
 * before each frame. Parsing checks every line by itself and keeps only the well-formed ones, so
 * the player can rely on the fields its command kind needs. The player holds its place in `next_`,
 * its progress inside a command in `stage_` and the command's start time in `started_`; Advance
 * resets them together. Positions stay in design units until the moment of injection.
 */
#include "app/script.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/runtime/input.h"
#include "platform/runtime/log.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/ui.h"

namespace app {

namespace script_detail {

// The whole token has to be used, so "12px" fails. std::stod also accepts "nan" and "inf", which
// the finite test refuses, and it throws on text or values out of range, which counts as not a
// number.
bool Number(const std::string& tok, double& out) {
  try {
    size_t used = 0;
    out = std::stod(tok, &used);
    return used == tok.size() && std::isfinite(out);
  } catch (...) {
    return false;
  }
}

// The numbers after the command word; false when any is not a number.
bool Numbers(const std::vector<std::string>& words, std::vector<double>& out) {
  out.clear();
  for (size_t i = 1; i < words.size(); ++i) {
    double v = 0;
    if (!Number(words[i], v)) return false;
    out.push_back(v);
  }
  return true;
}

}  // namespace script_detail

Script ParseScript(std::string_view text, std::string_view source) {
  using Kind = ScriptCommand::Kind;
  using namespace script_detail;
  Script s;
  std::istringstream lines{std::string(text)};
  std::string raw;
  int lineNo = 0;
  while (std::getline(lines, raw)) {
    ++lineNo;
    // Without a '#', find returns npos and substr keeps the whole line. A file name or object path
    // therefore cannot contain '#'.
    std::string line = raw.substr(0, raw.find('#'));
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    if (words.empty()) continue;
    const std::string& word = words[0];
    ScriptCommand c;
    c.line = lineNo;
    std::vector<double> v;
    // Worked out for every command, but the ones that take text or nothing ignore it.
    bool numeric = Numbers(words, v);
    bool ok = false;
    std::string why;
    if (word == "wait") {
      c.kind = Kind::Wait;
      ok = numeric && v.size() == 1 && v[0] >= 0;
      if (ok) c.seconds = v[0];
      why = "expected \"wait SECONDS\" with SECONDS >= 0";
    } else if (word == "tap" || word == "press" || word == "move" || word == "release") {
      c.kind = word == "tap" ? Kind::Tap : word == "press" ? Kind::Press : word == "move" ? Kind::Move : Kind::Release;
      ok = numeric && v.size() == 2;
      if (ok) c.from = c.to = {static_cast<float>(v[0]), static_cast<float>(v[1])};
      why = "expected \"" + word + " X Y\"";
    } else if (word == "drag") {
      c.kind = Kind::Drag;
      ok = numeric && (v.size() == 4 || (v.size() == 5 && v[4] >= 0));
      if (ok) {
        c.from = {static_cast<float>(v[0]), static_cast<float>(v[1])};
        c.to = {static_cast<float>(v[2]), static_cast<float>(v[3])};
        c.seconds = v.size() == 5 ? v[4] : 0.3;
      }
      why = "expected \"drag X1 Y1 X2 Y2 [SECONDS]\"";
    } else if (word == "tap-object") {
      c.kind = Kind::TapObject;
      ok = words.size() == 2;
      if (ok) c.file = words[1];
      why = "expected \"tap-object PATH\"";
    } else if (word == "screenshot") {
      c.kind = Kind::Screenshot;
      // The file name is the rest of the line rather than the second word, so names with spaces
      // work. The '\r' is trimmed because LoadScript reads in binary mode, where Windows line ends
      // stay in the text.
      size_t b = line.find_first_not_of(" \t", line.find(word) + word.size());
      size_t e = line.find_last_not_of(" \t\r");
      if (b != std::string::npos && e != std::string::npos && e >= b) c.file = line.substr(b, e - b + 1);
      ok = !c.file.empty();
      why = "expected \"screenshot FILE\"";
    } else if (word == "quit") {
      c.kind = Kind::Quit;
      ok = words.size() == 1;
      why = "expected \"quit\" alone";
    } else {
      why = "unknown command \"" + word + "\"";
    }
    if (!ok) {
      ++s.errors;
      rt::LogErrorf("Script {} line {}: {}; the line is skipped", source, lineNo, why);
      continue;
    }
    s.commands.push_back(std::move(c));
  }
  return s;
}

Script LoadScript(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    rt::LogErrorf("Script {} could not be read; no script runs", file.string());
    return {};
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  Script s = ParseScript(ss.str(), file.string());
  rt::Logf("Script {}: {} commands", file.string(), s.commands.size());
  return s;
}

rt::Vec2 ScriptPlayer::Screen(rt::Runtime& rt, rt::Vec2 design) const {
  return rt.input().camera().WorldToScreen(rt::Vec3(design, 0));
}

// `now` becomes the start time of the next command, which need not be the time of the current
// frame.
void ScriptPlayer::Advance(double now) {
  ++next_;
  stage_ = 0;
  started_ = now;
}

// Only the first name is looked up globally; the rest is a path below it. "Canvas/Panel/Close"
// finds "Canvas" and then its descendant "Panel/Close".
std::optional<rt::Vec2> ScriptPlayer::ObjectCentre(rt::Runtime& rt, std::string_view path) {
  size_t slash = path.find('/');
  rt::GameObject* root = rt.Find(path.substr(0, slash));
  if (!root) return std::nullopt;
  rt::GameObject* target = root;
  if (slash != std::string_view::npos) {
    rt::Transform* child = root->transform().Find(path.substr(slash + 1));
    if (!child) return std::nullopt;
    target = child->gameObject();
  }
  auto* rect = target->GetComponent<rt::RectTransform>();
  if (!rect || !target->activeInHierarchy()) return std::nullopt;
  auto corners = rect->GetWorldCorners();
  // Corners 0 and 2 lie diagonally opposite each other, so their midpoint is the centre.
  return rt::Vec2{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
}

void ScriptPlayer::BeforeFrame(rt::Runtime& rt, const std::function<void(const std::filesystem::path&)>& screenshot) {
  using Kind = ScriptCommand::Kind;
  double now = rt.time().unscaledTime;
  // The negative start value marks a player that has not run yet; its first command counts from
  // the first call.
  if (started_ < 0) started_ = now;
  rt::Input& in = rt.input();
  // Commands that take no frame run back to back; one that touches the screen ends this frame's turn.
  while (!finished()) {
    const ScriptCommand& c = script_.commands[next_];
    switch (c.kind) {
      case Kind::Wait:
        if (now + 1e-9 < started_ + c.seconds) return;
        // The next command starts when the wait was due, not when the frame noticed it, so
        // lateness does not add up. Two waits of 0.5 s from time 0 end at 1.0 even if the first is
        // seen at 0.51.
        Advance(started_ + c.seconds);
        continue;
      case Kind::Screenshot:
        if (screenshot) screenshot(c.file);
        Advance(now);
        continue;
      case Kind::Quit:
        quit_ = true;
        Advance(now);
        return;
      case Kind::Press:
        in.InjectTouch(0, rt::TouchPhase::Began, Screen(rt, c.from));
        Advance(now);
        return;
      case Kind::Move:
        in.InjectTouch(0, rt::TouchPhase::Moved, Screen(rt, c.from));
        Advance(now);
        return;
      case Kind::Release:
        in.InjectTouch(0, rt::TouchPhase::Ended, Screen(rt, c.from));
        Advance(now);
        return;
      case Kind::TapObject: {
        if (stage_ == 0) {
          std::optional<rt::Vec2> centre = ObjectCentre(rt, c.file);
          if (!centre) {
            rt::Logf("Script line {}: {} is not on screen; no tap", c.line, c.file);
            Advance(now);
            continue;
          }
          // Kept for the release on the next frame, so the finger lifts where it went down even if
          // the object has moved or gone by then.
          tapAt_ = *centre;
          in.InjectTouch(0, rt::TouchPhase::Began, Screen(rt, tapAt_));
          stage_ = 1;
        } else {
          in.InjectTouch(0, rt::TouchPhase::Ended, Screen(rt, tapAt_));
          Advance(now);
        }
        return;
      }
      case Kind::Tap:
        if (stage_ == 0) {
          in.InjectTouch(0, rt::TouchPhase::Began, Screen(rt, c.from));
          stage_ = 1;
        } else {
          in.InjectTouch(0, rt::TouchPhase::Ended, Screen(rt, c.from));
          Advance(now);
        }
        return;
      case Kind::Drag: {
        if (stage_ == 0) {
          in.InjectTouch(0, rt::TouchPhase::Began, Screen(rt, c.from));
          stage_ = 1;
          // The movement is timed from the frame of the touch, which can be later than the start
          // time left by a wait.
          started_ = now;
          return;
        }
        // A drag of 0 seconds counts as complete at once and avoids the division by zero.
        double t = c.seconds > 0 ? (now - started_) / c.seconds : 1.0;
        // Halfway through a 0.3 s drag, at 0.15 s, k is 0.5. The last move lands exactly on the
        // end point, and the finger lifts one frame later, so a drag takes at least three frames.
        if (stage_ == 1) {
          float k = static_cast<float>(std::min(t, 1.0));
          in.InjectTouch(0, rt::TouchPhase::Moved, Screen(rt, c.from + (c.to - c.from) * k));
          if (t >= 1) stage_ = 2;
          return;
        }
        in.InjectTouch(0, rt::TouchPhase::Ended, Screen(rt, c.to));
        Advance(now);
        return;
      }
    }
  }
}

}  // namespace app
