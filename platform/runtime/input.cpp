/*
 * Turns injected touch and mouse events into one consistent input state per frame and passes it to
 * the UI and the colliders. Injection only queues; ProcessFrame then samples fingers and mouse,
 * updates the single pointer from them, and builds the reported touches and mouse values from all
 * three. That order matters, as each step reads what the one before it wrote. A press and its
 * release are kept in separate frames, so even a quick tap can be seen going down and coming up.
 */
#include "platform/runtime/input.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/log.h"
#include "platform/runtime/physics2d.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/ui.h"

namespace rt {

namespace input_detail {
// One bad coordinate would spread into the deltas, which are differences of positions, so
// injection turns such events away.
bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
bool IsEnd(TouchPhase p) { return p == TouchPhase::Ended || p == TouchPhase::Canceled; }
}  // namespace input_detail

Input::Input()
    : ui_(std::make_unique<ui_detail::PointerDispatch>()),
      colliders_(std::make_unique<physics2d_detail::PointerDispatch>()) {}

// Destroying the unique_ptr members needs the complete dispatch types, which the includes above
// supply.
Input::~Input() = default;

// ---- injection ----

void Input::InjectTouch(int fingerId, TouchPhase phase, Vec2 screenPos) {
  if (!input_detail::Finite(screenPos)) {
    LogErrorf("Input: touch {} at a position that is not a number is ignored", fingerId);
    return;
  }
  touchQueue_.push_back({fingerId, phase, screenPos});
}

void Input::InjectMouseButton(bool down, Vec2 screenPos) {
  if (!input_detail::Finite(screenPos)) {
    LogError("Input: a mouse button event at a position that is not a number is ignored");
    return;
  }
  mouseQueue_.push_back({down ? MouseEvent::Kind::Down : MouseEvent::Kind::Up, screenPos});
}

void Input::InjectMouseMove(Vec2 screenPos) {
  if (!input_detail::Finite(screenPos)) return;
  mouseQueue_.push_back({MouseEvent::Kind::Move, screenPos});
}

// ---- sampling ----

void Input::SampleTouches() {
  // An ended or cancelled finger is reported for one frame and removed at the start of the next.
  std::erase_if(fingers_, [](const Touch& t) { return input_detail::IsEnd(t.phase); });
  if (touchQueue_.empty()) {
    // Nothing arrived: every finger still down is stationary. (Also keeps a frame at rest off the heap.)
    for (auto& f : fingers_) {
      f.phase = TouchPhase::Stationary;
      f.deltaPosition = {};
    }
    return;
  }
  // Runs parallel to fingers_ and holds the position each finger had when the frame began. Both
  // lists must grow together, and no finger may be erased before the deltas are taken.
  std::vector<Vec2> start;
  for (auto& f : fingers_) {
    f.phase = TouchPhase::Stationary;
    f.deltaPosition = {};
    start.push_back(f.position);
  }
  // A finger takes at most one press or release per frame; its later events wait, in order, for the next frames.
  std::vector<int> blocked;
  std::deque<TouchEvent> later;
  auto isBlocked = [&](int id) { return std::find(blocked.begin(), blocked.end(), id) != blocked.end(); };
  for (const TouchEvent& ev : touchQueue_) {
    if (isBlocked(ev.fingerId)) {
      later.push_back(ev);
      continue;
    }
    auto it = std::find_if(fingers_.begin(), fingers_.end(), [&](const Touch& t) { return t.fingerId == ev.fingerId; });
    // This pointer is good for one event only: adding a finger can move the vector's storage, so
    // each event looks its finger up again.
    Touch* f = it == fingers_.end() ? nullptr : &*it;
    switch (ev.phase) {
      case TouchPhase::Began:
        if (f) {
          // The platform never reported this finger's release: cancel it now, the new press follows next frame.
          LogWarningf("Input: finger {} went down again without going up; its touch is cancelled", ev.fingerId);
          f->phase = TouchPhase::Canceled;
          later.push_back(ev);
        } else {
          fingers_.push_back({ev.fingerId, TouchPhase::Began, ev.position, {}});
          start.push_back(ev.position);
        }
        blocked.push_back(ev.fingerId);
        break;
      case TouchPhase::Moved:
      case TouchPhase::Stationary:
        if (!f) break;  // a finger that is not down: nothing to move
        // A finger that went down in this frame takes the new position but keeps Began. Down at x
        // = 10 and a move to 14 are reported as Began at 14.
        if (f->position != ev.position) {
          f->position = ev.position;
          if (f->phase == TouchPhase::Stationary) f->phase = TouchPhase::Moved;
        }
        break;
      case TouchPhase::Ended:
      case TouchPhase::Canceled:
        if (!f) {
          LogWarningf("Input: finger {} went up without going down; ignored", ev.fingerId);
          break;
        }
        if (f->phase == TouchPhase::Began) {  // keep the press frame: the release is next frame's
          later.push_back(ev);
          blocked.push_back(ev.fingerId);
          break;
        }
        f->position = ev.position;
        f->phase = ev.phase;
        blocked.push_back(ev.fingerId);
        break;
    }
  }
  // Held-back events were collected in arrival order, so they come first next frame, ahead of
  // anything injected in the meantime.
  touchQueue_ = std::move(later);
  // The delta spans the whole frame, however many moves came in: 10 to 13 to 18 gives 8. A new
  // finger has no earlier position, so its delta is zero.
  for (size_t i = 0; i < fingers_.size(); ++i)
    fingers_[i].deltaPosition = fingers_[i].phase == TouchPhase::Began ? Vec2{} : fingers_[i].position - start[i];
}

void Input::SampleMouse() {
  realDown_ = realUp_ = realMoved_ = false;
  while (!mouseQueue_.empty()) {
    // Tested before an event is taken, so nothing is lost. Move, Down, Move, Up takes two frames:
    // Move and Down in the first, Move and Up in the second.
    if (realDown_ || realUp_) break;  // one press or release per frame; the rest waits
    MouseEvent ev = mouseQueue_.front();
    mouseQueue_.pop_front();
    switch (ev.kind) {
      case MouseEvent::Kind::Move:
        realMoved_ = realMoved_ || ev.position != realPosition_;
        realPosition_ = ev.position;
        break;
      case MouseEvent::Kind::Down:
        // An ignored event sets no press flag, so the loop goes on to the next event in the same
        // frame.
        if (realHeld_) {
          LogWarning("Input: the mouse button went down while already down; ignored");
          break;
        }
        realHeld_ = realDown_ = true;
        realPosition_ = ev.position;
        break;
      case MouseEvent::Kind::Up:
        if (!realHeld_) {
          LogWarning("Input: the mouse button went up while not down; ignored");
          break;
        }
        realHeld_ = false;
        realUp_ = true;
        realPosition_ = ev.position;
        break;
    }
  }
}

// One mouse press or one finger owns the pointer from press to release; other fingers cannot take
// it over meanwhile.
void Input::UpdatePointer() {
  PointerState& p = pointer_;
  // The released state lasts one frame. After the reset the source is None, so a new press can be
  // picked up in this same call.
  if (p.released) p = PointerState{};
  p.pressed = p.released = p.canceled = false;
  p.delta = {};
  auto follow = [&](Vec2 pos) {
    p.delta = pos - p.position;
    p.position = pos;
  };
  switch (p.source) {
    case PointerState::Source::Mouse:
      // Following comes before the release test so that the release carries its final position and
      // delta.
      follow(realPosition_);
      if (realUp_ || !realHeld_) {
        p.held = false;
        p.released = true;
      }
      break;
    case PointerState::Source::Touch: {
      auto it = std::find_if(fingers_.begin(), fingers_.end(), [&](const Touch& t) { return t.fingerId == p.fingerId; });
      // The finger is no longer listed, so the press ends as cancelled at its last known position.
      if (it == fingers_.end()) {
        p.held = false;
        p.released = p.canceled = true;
        break;
      }
      follow(it->position);
      if (input_detail::IsEnd(it->phase)) {
        p.held = false;
        p.released = true;
        p.canceled = it->phase == TouchPhase::Canceled;
      }
      break;
    }
    case PointerState::Source::None:
      // The mouse goes first when both press in one frame. Only new presses count: a finger
      // already down when the pointer becomes free does not take it.
      if (realDown_) {
        p.source = PointerState::Source::Mouse;
        p.position = p.pressPosition = realPosition_;
        p.pressed = p.held = true;
        break;
      }
      for (auto& f : fingers_)
        if (f.phase == TouchPhase::Began) {
          p.source = PointerState::Source::Touch;
          p.fingerId = f.fingerId;
          p.position = p.pressPosition = f.position;
          p.pressed = p.held = true;
          break;
        }
      break;
  }
}

void Input::Report() {
  touches_ = fingers_;
  bool fingerZeroDown = std::any_of(fingers_.begin(), fingers_.end(), [](const Touch& t) { return t.fingerId == 0; });
  // The simulated touch uses finger 0, so it is left out while a real finger 0 is listed, which
  // keeps that id unique.
  if (simulateTouchesWithMouse && pointer_.source == PointerState::Source::Mouse && !fingerZeroDown) {
    TouchPhase phase = pointer_.pressed    ? TouchPhase::Began
                       : pointer_.released ? TouchPhase::Ended
                       : (pointer_.delta.x != 0 || pointer_.delta.y != 0) ? TouchPhase::Moved
                                                                           : TouchPhase::Stationary;
    touches_.push_back({0, phase, pointer_.position, pointer_.delta});
  }
  // Simulated values go only into the reported state, never back into fingers_ or the real mouse
  // fields, so the two simulations cannot feed each other.
  if (simulateMouseWithTouches && pointer_.source == PointerState::Source::Touch) {
    mouseDown_ = pointer_.pressed;
    mouseHeld_ = pointer_.held;
    mouseUp_ = pointer_.released;
    mousePosition_ = pointer_.position;
  } else {
    mouseDown_ = realDown_;
    mouseHeld_ = realHeld_;
    mouseUp_ = realUp_;
    // After a touch the reported position stays where the finger left it until the real mouse
    // moves or clicks.
    if (realMoved_ || realDown_ || realUp_) mousePosition_ = realPosition_;
  }
}

void Input::ProcessFrame(Runtime& rt) {
  SampleTouches();
  SampleMouse();
  UpdatePointer();
  Report();
  // The physics step is registered once, on the first frame. The lambda holds a reference to the
  // runtime, which must therefore outlive the registration.
  if (!physicsInstalled_) {
    physicsInstalled_ = true;
    rt.AddSystem(FrameStage::Physics, [&rt] { Physics2D::Step(rt, rt.time().deltaTime); });
  }
  // Layout is updated before the pointer is dispatched, and the UI receives the pointer before the
  // colliders do.
  UpdateUiLayout(rt);
  ui_detail::DispatchPointer(rt, *this, *ui_);
  physics2d_detail::DispatchPointer(rt, *this, *colliders_);
}

// ---- state ----

Touch Input::GetTouch(int index) const {
  if (index < 0 || index >= touchCount()) {
    LogErrorf("Input: GetTouch({}) with {} touches; returning an empty touch", index, touchCount());
    return Touch{};
  }
  return touches_[static_cast<size_t>(index)];
}

// Without a current runtime the answer is false.
bool Input::IsPointerOverUI(Vec2 screenPos) const {
  Runtime* rt = Runtime::CurrentOrNull();
  return rt && IsPointerOverUi(*rt, screenPos);
}

bool Input::IsPointerOverUI() const {
  // The first reported touch is preferred to the mouse position; with mouse simulation on, that
  // touch may itself come from the mouse.
  return IsPointerOverUI(touches_.empty() ? mousePosition_ : touches_.front().position);
}

}  // namespace rt
