#pragma once
// Touches, the mouse, and the one pointer that drives UI clicks and collider messages.
//
// Backends (SDL, headless tests) inject raw events between frames with InjectTouch, InjectMouseButton and
// InjectMouseMove. The runtime calls ProcessFrame once per frame, before Start calls and Updates: it turns the
// queued events into this frame's state, lays out the UI, dispatches UI presses, drags and clicks, then collider
// pointer messages. Components read the state during the frame.
//
// Queued events are never lost or merged across a press: a frame takes at most one press or release per finger
// (and one for the mouse button), so a tap whose down and up both arrive between two frames is seen as a Began
// frame and then an Ended frame. Moves are merged into the frame they arrive before.
//
// Touches and the mouse report each other, as on the phones and on the desktop:
// - simulateMouseWithTouches (default on): the finger that holds the pointer (the first finger down while
//   nothing else was pressing) is also reported as mouse button 0 and as mousePosition.
// - simulateTouchesWithMouse (default on): a mouse press is also reported as touch 0 (fingerId 0), so code that
//   reads touches works with a mouse.
// So code that reads both touches and the mouse sees one press twice, as on a device; it must pick one (or guard,
// as the balloon games do). The runtime's own dispatch never does: UI clicks, scroll drags and collider messages
// come from a single pointer (the real mouse or the first finger, whichever pressed first), so one physical press
// gives at most one press on a button or collider, whatever the two switches say.
//
// UI under the pointer does not block collider presses: code that must ignore touches over UI asks
// IsPointerOverUI itself.
//
// A backend feeds raw events only: it must not pass on the mouse events its platform synthesises from touches
// (or the reverse), because this class does that itself.
#include <deque>
#include <memory>
#include <vector>

#include "platform/runtime/camera.h"
#include "platform/runtime/math.h"

namespace rt {

class Runtime;

namespace ui_detail {
struct PointerDispatch;
}
namespace physics2d_detail {
struct PointerDispatch;
}

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Stationary;
  Vec2 position;       // screen pixels, y down
  Vec2 deltaPosition;  // movement since the previous frame (zero on the Began frame)
};

// The single pointer of the UI and the colliders, for this frame.
struct PointerState {
  enum class Source { None, Mouse, Touch };
  Source source = Source::None;
  int fingerId = -1;     // for Source::Touch
  bool pressed = false;  // went down this frame
  bool held = false;     // down during this frame (from the press frame to the frame before the release)
  bool released = false; // went up this frame
  bool canceled = false; // the release was a cancelled touch (no click)
  Vec2 position;         // screen pixels
  Vec2 delta;            // movement since the previous frame
  Vec2 pressPosition;    // where it went down
};

class Input {
 public:
  Input();
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // Step 2 of the frame: sample the queued events, lay out the UI, dispatch UI and collider pointer events.
  void ProcessFrame(Runtime& rt);

  // ---- touches of this frame, in the order they began ----
  int touchCount() const { return static_cast<int>(touches_.size()); }
  // A bad index is logged and gives a default touch.
  Touch GetTouch(int index) const;

  // ---- the mouse (button 0 only; other buttons are never down) ----
  bool GetMouseButtonDown(int button) const { return button == 0 && mouseDown_; }
  bool GetMouseButton(int button) const { return button == 0 && mouseHeld_; }
  bool GetMouseButtonUp(int button) const { return button == 0 && mouseUp_; }
  Vec2 mousePosition() const { return mousePosition_; }

  bool simulateMouseWithTouches = true;
  bool simulateTouchesWithMouse = true;
  // Screen pixels the pointer must travel from its press before a scroll view starts dragging (and the press
  // stops being a click).
  float dragThreshold = 10.0f;

  // ---- injection (backends and tests, between frames) ----
  void InjectTouch(int fingerId, TouchPhase phase, Vec2 screenPos);
  void InjectMouseButton(bool down, Vec2 screenPos);
  void InjectMouseMove(Vec2 screenPos);

  // ---- pointer and UI ----
  const PointerState& pointer() const { return pointer_; }
  // True when a raycast-target graphic of an active canvas is under the screen point.
  bool IsPointerOverUI(Vec2 screenPos) const;
  // The same at the pointer's position (the first touch, else the mouse).
  bool IsPointerOverUI() const;

  // ---- the main camera and its screen ----
  Camera& camera() { return camera_; }
  const Camera& camera() const { return camera_; }

 private:
  struct TouchEvent {
    int fingerId;
    TouchPhase phase;
    Vec2 position;
  };
  struct MouseEvent {
    enum class Kind { Move, Down, Up } kind;
    Vec2 position;
  };
  void SampleTouches();
  void SampleMouse();
  void UpdatePointer();
  void Report();

  std::deque<TouchEvent> touchQueue_;
  std::deque<MouseEvent> mouseQueue_;

  // Real fingers, in the order they began.
  std::vector<Touch> fingers_;
  // The real mouse.
  bool realHeld_ = false, realDown_ = false, realUp_ = false, realMoved_ = false;
  Vec2 realPosition_;

  // What components read.
  std::vector<Touch> touches_;
  bool mouseDown_ = false, mouseHeld_ = false, mouseUp_ = false;
  Vec2 mousePosition_;

  PointerState pointer_;
  Camera camera_;
  std::unique_ptr<ui_detail::PointerDispatch> ui_;
  std::unique_ptr<physics2d_detail::PointerDispatch> colliders_;
  bool physicsInstalled_ = false;
};

}  // namespace rt
