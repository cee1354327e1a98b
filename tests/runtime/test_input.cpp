// Input sampling (frames of queued events, touch and mouse reporting each other), the single pointer, and the
// main camera's screen and world conversions.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/runtime/camera.h"
#include "platform/runtime/device.h"
#include "platform/runtime/input.h"
#include "platform/runtime/log.h"
#include "platform/runtime/physics2d.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/ui.h"

using namespace rt;

namespace input_test {

constexpr float kDt = 1.0f / 60;

struct InputTest : ::testing::Test {
  Runtime rt;
  // Bound to the runtime's own input, so rt must be declared first: members are initialised in
  // order of declaration.
  Input& in = rt.input();
  // A fixed size makes the expected coordinates independent of the device's screen. At this size
  // one pixel is one world unit.
  void SetUp() override { in.camera().SetScreenSize(2208, 1242); }
  void Frame() { rt.Frame(kDt); }
};

// What components see of one frame.
struct Seen {
  int touches;
  TouchPhase phase;  // of the first touch, when there is one
  bool down, held, up;
  bool operator==(const Seen&) const = default;
};
// Lets a failed comparison print the frames in readable form.
std::ostream& operator<<(std::ostream& os, const Seen& s) {
  return os << "{touches " << s.touches << ", phase " << static_cast<int>(s.phase) << ", down " << s.down
            << ", held " << s.held << ", up " << s.up << "}";
}
// With no touch down, Stationary stands in for the phase. Asking GetTouch for an index out of
// range would log a line and return an empty touch.
Seen Sample(const Input& in) {
  return {in.touchCount(), in.touchCount() ? in.GetTouch(0).phase : TouchPhase::Stationary,
          in.GetMouseButtonDown(0), in.GetMouseButton(0), in.GetMouseButtonUp(0)};
}

TEST_F(InputTest, TapsArrivingBetweenFramesAreSeenFrameByFrame) {
  const Seen began{1, TouchPhase::Began, true, true, false};
  const Seen ended{1, TouchPhase::Ended, false, false, true};
  const Seen idle{0, TouchPhase::Stationary, false, false, false};
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*inject)(Input&, Vec2);
  };
  const Case cases[] = {
      {"touch", [](Input& i, Vec2 p) { i.InjectTouch(3, TouchPhase::Began, p), i.InjectTouch(3, TouchPhase::Ended, p); }},
      {"mouse", [](Input& i, Vec2 p) { i.InjectMouseButton(true, p), i.InjectMouseButton(false, p); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two whole taps between two frames: nothing is lost or merged.
    c.inject(in, {100, 200});
    c.inject(in, {300, 400});
    std::vector<Seen> frames;
    std::vector<Vec2> positions;
    // Four queued events need four frames, as a press and its release are never shown in the same
    // one. The fifth frame shows that nothing is left over.
    for (int f = 0; f < 5; ++f) {
      Frame();
      frames.push_back(Sample(in));
      positions.push_back(in.mousePosition());
    }
    EXPECT_EQ(frames, (std::vector<Seen>{began, ended, began, ended, idle}));
    EXPECT_EQ(positions[0], (Vec2{100, 200}));
    EXPECT_EQ(positions[2], (Vec2{300, 400}));
  }
}

TEST_F(InputTest, MovesMergeIntoOneFrameWithTheirTotalDelta) {
  in.InjectTouch(0, TouchPhase::Began, {10, 10});
  Frame();
  EXPECT_EQ(in.GetTouch(0).deltaPosition, (Vec2{0, 0}));
  in.InjectTouch(0, TouchPhase::Moved, {15, 10});
  in.InjectTouch(0, TouchPhase::Moved, {30, 4});
  Frame();
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(in.GetTouch(0).position, (Vec2{30, 4}));
  // The delta covers both moves since the last frame: from (10, 10) to (30, 4) is (20, -6), not
  // just the (15, -6) of the last event.
  EXPECT_EQ(in.GetTouch(0).deltaPosition, (Vec2{20, -6}));
  // A frame without new events has to reset the delta, or a resting finger would seem to keep
  // moving.
  Frame();
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(in.GetTouch(0).deltaPosition, (Vec2{0, 0}));
  // A move and a release in the same gap: the release frame carries the last position.
  in.InjectTouch(0, TouchPhase::Moved, {40, 4});
  in.InjectTouch(0, TouchPhase::Ended, {50, 4});
  Frame();
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
  // The release adds its own movement to that of the merged move: 30 to 50 is 20.
  EXPECT_EQ(in.GetTouch(0).deltaPosition, (Vec2{20, 0}));
}

TEST_F(InputTest, CancelledTouchReleasesWithoutEnding) {
  in.InjectTouch(0, TouchPhase::Began, {10, 10});
  in.InjectTouch(0, TouchPhase::Canceled, {10, 10});
  // The press takes the first frame and the cancel the second, so two are needed before the cancel
  // can be seen.
  Frame();
  Frame();
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Canceled);
  // A cancel sets both flags. Code that acts on released alone would treat an interrupted touch as
  // a finished one.
  EXPECT_TRUE(in.pointer().released);
  EXPECT_TRUE(in.pointer().canceled);
}

TEST_F(InputTest, FingerPressedTwiceWithoutReleaseIsCancelledThenPressedAgain) {
  LogCapture logs;
  in.InjectTouch(0, TouchPhase::Began, {10, 10});
  Frame();
  in.InjectTouch(0, TouchPhase::Began, {50, 50});
  Frame();
  // The second press first closes the old touch as cancelled, and the new one begins a frame later
  // at its own position. Listeners therefore see an end between two presses of the same finger.
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Canceled);
  Frame();
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(in.GetTouch(0).position, (Vec2{50, 50}));
  EXPECT_TRUE(logs.Contains("without going up"));
}

TEST_F(InputTest, TouchAndMouseReportEachOtherUnlessSwitchedOff) {
  struct Case {
    const char* name;
    bool fromTouch;
    bool simulate;
    Seen pressFrame;
  };
  const Case cases[] = {
      {"finger, mouse simulated", true, true, {1, TouchPhase::Began, true, true, false}},
      {"finger, no simulated mouse", true, false, {1, TouchPhase::Began, false, false, false}},
      {"mouse, touch simulated", false, true, {1, TouchPhase::Began, true, true, false}},
      {"mouse, no simulated touch", false, false, {0, TouchPhase::Stationary, true, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both switches are set in every row, though only the one for the injected kind of input
    // matters.
    in.simulateMouseWithTouches = in.simulateTouchesWithMouse = c.simulate;
    if (c.fromTouch) in.InjectTouch(4, TouchPhase::Began, {70, 80});
    else in.InjectMouseButton(true, {70, 80});
    Frame();
    EXPECT_EQ(Sample(in), c.pressFrame);
    if (c.pressFrame.touches) {
      // A touch made from the mouse has finger id 0, while a real finger keeps the id it was
      // injected with.
      EXPECT_EQ(in.GetTouch(0).fingerId, c.fromTouch ? 4 : 0);
    }
    // The source names what was physically used, even when the other kind is reported alongside
    // it.
    EXPECT_EQ(in.pointer().source, c.fromTouch ? PointerState::Source::Touch : PointerState::Source::Mouse);
    if (c.fromTouch) in.InjectTouch(4, TouchPhase::Ended, {70, 80});
    else in.InjectMouseButton(false, {70, 80});
    // One frame delivers the release and the next returns to idle, so the following row starts
    // with nothing held.
    Frame();
    Frame();
  }
}

TEST_F(InputTest, OnlyTheFirstFingerDrivesTheMouseAndThePointer) {
  in.InjectTouch(1, TouchPhase::Began, {100, 100});
  Frame();
  in.InjectTouch(2, TouchPhase::Began, {500, 500});
  // Events of different fingers do not wait for each other: this move and the other finger's press
  // arrive in one frame.
  in.InjectTouch(1, TouchPhase::Moved, {120, 100});
  Frame();
  EXPECT_EQ(in.touchCount(), 2);
  EXPECT_EQ(in.GetTouch(0).fingerId, 1);
  EXPECT_EQ(in.GetTouch(1).phase, TouchPhase::Began);
  EXPECT_FALSE(in.GetMouseButtonDown(0));
  EXPECT_EQ(in.mousePosition(), (Vec2{120, 100}));
  in.InjectTouch(1, TouchPhase::Ended, {120, 100});
  Frame();
  EXPECT_TRUE(in.GetMouseButtonUp(0));
  Frame();
  // The second finger is still down but never became the pointer.
  EXPECT_EQ(in.touchCount(), 1);
  EXPECT_FALSE(in.GetMouseButton(0));
  // Lifting the first finger leaves the pointer without a source. The remaining finger does not
  // take over halfway through its touch, which would look like a sudden jump or a new press.
  EXPECT_EQ(in.pointer().source, PointerState::Source::None);
}

// One physical press, whichever way it arrives and whatever the switches say, presses a button or a collider once.
struct PressCounter : Component {
  int downs = 0;
  void OnMouseDown() override { ++downs; }
};

TEST_F(InputTest, OnePhysicalPressGivesOneClickAndOneColliderPress) {
  GameObject* canvasObj = rt.CreateObject("Canvas");
  canvasObj->AddComponent<RectTransform>();
  canvasObj->AddComponent<Canvas>();
  GameObject* b = rt.CreateObject("Button", canvasObj);
  b->AddComponent<RectTransform>()->sizeDelta = {200, 200};
  b->AddComponent<Image>();
  auto* button = b->AddComponent<Button>();
  int clicks = 0;
  button->onClickListeners.AddListener([&] { ++clicks; });
  GameObject* piece = rt.CreateObject("Piece");
  piece->AddComponent<BoxCollider2D>()->size = {200, 200};
  auto* counter = piece->AddComponent<PressCounter>();

  // Half of 2208 x 1242, which the camera maps to the world origin, where the collider's object
  // was created. The same press is expected to reach both the button and the collider.
  const Vec2 centre{1104, 621};
  for (bool fromTouch : {true, false})
    for (bool simulate : {true, false}) {
      SCOPED_TRACE(testing::Message() << "touch " << fromTouch << ", simulate " << simulate);
      in.simulateMouseWithTouches = in.simulateTouchesWithMouse = simulate;
      // The objects are shared by all four combinations, so the counts start again for each.
      clicks = counter->downs = 0;
      if (fromTouch) {
        in.InjectTouch(0, TouchPhase::Began, centre);
        in.InjectTouch(0, TouchPhase::Ended, centre);
      } else {
        in.InjectMouseButton(true, centre);
        in.InjectMouseButton(false, centre);
      }
      // Press and release take two frames. The third gives a duplicate from the simulated device
      // time to show up.
      for (int f = 0; f < 3; ++f) Frame();
      EXPECT_EQ(clicks, 1);
      EXPECT_EQ(counter->downs, 1);
    }
}

TEST_F(InputTest, BadTouchIndexGivesAnEmptyTouchAndALogLine) {
  LogCapture logs;
  // No finger is down, so the index is out of range; the call still returns a usable value.
  Touch t = in.GetTouch(2);
  EXPECT_EQ(t.fingerId, 0);
  EXPECT_EQ(t.position, (Vec2{0, 0}));
  EXPECT_TRUE(logs.Contains("GetTouch(2)"));
}

// ---- camera ----

TEST_F(InputTest, ScreenAndWorldRoundTripAndTheDesignAreaStaysVisible) {
  struct Case {
    int w, h;
    // The larger of two needs: half the design height, or half the design width divided by the
    // aspect ratio. At 1024 x 768 that is 1104 / 1.333 = 828, more than 621. At 1080 x 2560 the
    // design is upright and gives 621 / 0.4219 = 1472, more than 1104.
    float halfHeight;  // expected orthographic size
  };
  const Case cases[] = {
      {2208, 1242, 621}, {1280, 720, 621},   {1024, 768, 828},    {2560, 1080, 621},
      {1242, 2208, 1104}, {720, 1280, 1104}, {768, 1024, 1104},   {1080, 2560, 1472},
  };
  Camera& cam = in.camera();
  for (const Case& c : cases) {
    for (Vec3 camPos : {Vec3{0, 0, 0}, Vec3{300, -120, -10}}) {
      SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " camera at " << camPos.x << "," << camPos.y);
      cam.SetScreenSize(c.w, c.h);
      cam.SetPosition(camPos);
      EXPECT_NEAR(cam.orthographicSize(), c.halfHeight, 0.5f);
      Vec2 design = cam.designSize();
      // The design area turns with the screen, so a tall screen gets a tall design.
      EXPECT_EQ(design.x > design.y, c.w > c.h);
      Vec2 view = cam.viewSize();
      EXPECT_GE(view.x + 1e-3f, design.x);
      EXPECT_GE(view.y + 1e-3f, design.y);
      // At least one axis has to fit exactly. Without this check a camera zoomed out too far would
      // still pass the two above.
      EXPECT_TRUE(std::fabs(view.x - design.x) < 0.01f || std::fabs(view.y - design.y) < 0.01f);
      // The screen's corners are the view's corners; the centre is the camera.
      Vec3 topLeft = cam.ScreenToWorld({0, 0});
      EXPECT_NEAR(topLeft.x, camPos.x - view.x / 2, 0.01f);
      // Screen y grows downwards and world y upwards, so the top edge lies at plus half the view
      // height.
      EXPECT_NEAR(topLeft.y, camPos.y + view.y / 2, 0.01f);
      // World points land on the z = 0 plane even when the camera itself is at z = -10.
      EXPECT_EQ(topLeft.z, 0);
      Vec3 centre = cam.ScreenToWorld({c.w / 2.0f, c.h / 2.0f});
      EXPECT_NEAR(centre.x, camPos.x, 0.01f);
      EXPECT_NEAR(centre.y, camPos.y, 0.01f);
      for (Vec2 s : {Vec2{0, 0}, Vec2{17.5f, 803}, Vec2{static_cast<float>(c.w), static_cast<float>(c.h)}}) {
        Vec2 back = cam.WorldToScreen(cam.ScreenToWorld(s));
        EXPECT_NEAR(back.x, s.x, 0.01f);
        EXPECT_NEAR(back.y, s.y, 0.01f);
      }
    }
  }
}

TEST_F(InputTest, CameraAtDesignSizeMapsPixelsToDesignUnits) {
  Camera& cam = in.camera();
  EXPECT_EQ(cam.worldUnitsPerPixel(), 1.0f);
  EXPECT_EQ(cam.ScreenToWorld({0, 0}), (Vec3{-1104, 621, 0}));
  EXPECT_EQ(cam.ScreenToWorld({2208, 1242}), (Vec3{1104, -621, 0}));
  // 1104 + 100 = 1204 across and 621 - 100 = 521 down; the point's z plays no part.
  EXPECT_EQ(cam.WorldToScreen({100, 100, 50}), (Vec2{1204, 521}));
  // A vector is a difference between points, so it is scaled and flipped in y but not shifted by
  // the screen centre or the camera position.
  EXPECT_EQ(cam.ScreenToWorldVector({10, 10}), (Vec2{10, -10}));
}

TEST_F(InputTest, CameraFollowsTheDeviceScreenUntilGivenItsOwn) {
  ScopedDevice device;
  Device::Instance().screenWidth = 720;
  Device::Instance().screenHeight = 1280;
  Camera cam;
  EXPECT_EQ(cam.pixelWidth(), 720);
  EXPECT_TRUE(cam.IsPortrait());
  LogCapture logs;
  cam.SetScreenSize(0, 500);
  EXPECT_TRUE(logs.Contains("not possible"));
  // A refused size changes nothing: the camera keeps following the device and still reports 720.
  EXPECT_EQ(cam.pixelWidth(), 720);
  cam.SetScreenSize(1000, 500);
  // Once the camera has its own size, device changes no longer reach it until FollowDeviceScreen
  // is called, which then picks up the current value of 10.
  Device::Instance().screenWidth = 10;
  EXPECT_EQ(cam.pixelWidth(), 1000);
  cam.FollowDeviceScreen();
  EXPECT_EQ(cam.pixelWidth(), 10);
}

}  // namespace input_test
