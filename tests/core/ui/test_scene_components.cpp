// The shared scene components, the anchoring helpers and the audio fade.
#include <gtest/gtest.h>

#include <cmath>

#include "core/ui/extensions.h"
#include "core/ui/rect_transform_extensions.h"
#include "core/ui/scene_components.h"
#include "platform/runtime/audio.h"
#include "platform/runtime/log.h"
#include "platform/runtime/physics2d.h"
#include "tests/core/ui/ui_test_support.h"

namespace test_scene_components {

using ui_test_support::UiFixture;

// Exercises the shared scene components, the anchor helpers and the volume fade on a headless
// runtime. A test builds its objects, sets their fields, advances the virtual clock and then reads
// back transforms, recorded calls, log lines or audio history. Fields go in before the first
// frame, because that frame is where the components take them up. The fixture makes the screen
// 2208 x 1242 with screen pixels equal to design pixels, so touch points and world positions can
// be compared directly.
struct SceneComponentsTest : UiFixture {};

TEST_F(SceneComponentsTest, ButtonClickEffectPressesForThreePhysicsSteps) {
  rt::GameObject* canvas = MakeCanvas("Canvas");
  rt::Button* button = MakeButton(canvas, "Play");
  auto* effect = button->gameObject()->AddComponent<ButtonClickEffect>();
  effect->from = {1.2f, 1.2f, 1};
  effect->to = {1.1f, 1.1f, 1};
  clock.Frames(1);
  EXPECT_EQ(button->transform().localScale(), (rt::Vec3{1.2f, 1.2f, 1})) << "starts at its rest scale";

  button->Click();
  EXPECT_EQ(button->transform().localScale(), (rt::Vec3{1.1f, 1.1f, 1}));
  // Two steps after the click the button is still pressed, and after four it is back. The checks
  // leave a step's margin on both sides of the third, so they do not depend on how the click falls
  // between steps.
  clock.Seconds(2 * rt::Time::fixedDeltaTime);
  EXPECT_EQ(button->transform().localScale(), (rt::Vec3{1.1f, 1.1f, 1}));
  clock.Seconds(2 * rt::Time::fixedDeltaTime);
  EXPECT_EQ(button->transform().localScale(), (rt::Vec3{1.2f, 1.2f, 1}));
}

struct DragCase {
  const char* name;
  rt::Vec2 from, to;
  rt::Vec3 expected;
};

TEST_F(SceneComponentsTest, DraggableObjectFollowsOnlyATouchThatBeganOnIt) {
  // The box is 100 wide around x = 100, so it covers 50 to 150. A touch at 110 lands on it with
  // the piece 10 to the left of the finger, and ending at 410 leaves the piece at 400. A touch at
  // 400 misses, and sliding onto the piece afterwards must not pick it up.
  for (DragCase c : {DragCase{"on the object", {110, 0}, {410, 200}, {400, 200, 0}},
                     DragCase{"beside it", {400, 0}, {100, 0}, {100, 0, 0}}}) {
    rt::GameObject* piece = rt.CreateObject("Piece");
    piece->transform().SetPosition({100, 0, 0});
    piece->AddComponent<rt::BoxCollider2D>()->size = {100, 100};
    auto* drag = piece->AddComponent<DraggableObject>();
    rt::LogCapture log;
    clock.Drag(c.from, c.to, 5);
    EXPECT_EQ(piece->transform().position(), c.expected) << c.name;
    EXPECT_FALSE(drag->offset) << "the drag ends with the touch";
    EXPECT_TRUE(log.Contains("touch began"));
    EXPECT_TRUE(log.Contains("touch ended"));
    // The piece goes before the next case, so that only one draggable object answers the next
    // touch.
    rt.Destroy(piece);
    clock.Frames(1);
  }
}

TEST_F(SceneComponentsTest, ConstantSizeButtonUndoesItsParentsZoom) {
  rt::GameObject* board = rt.CreateObject("Board");
  rt::GameObject* button = rt.CreateObject("Zoomed", board);
  button->AddComponent<ConstantSizeButton>();
  board->transform().SetLocalScale(2);
  clock.Frames(1);
  EXPECT_EQ(button->transform().localScale(), (rt::Vec3{0.5f, 0.5f, 0.5f}));
  // Zero has no inverse, so the button keeps the 0.5 it got from the parent scale of 2.
  board->transform().SetLocalScale(0);
  clock.Frames(1);
  EXPECT_EQ(button->transform().localScale(), (rt::Vec3{0.5f, 0.5f, 0.5f})) << "a zero scale is skipped";
}

// Stands in for the painting camera and records what it is told. The offsets start at -1, so a
// call that never came cannot pass for an offset of 0.
struct FakePaintingCamera : IScreenCameraController {
  int left = -1, bottom = -1, right = -1, top = -1;
  int inits = 0, resets = 0;
  void SetViewportOffset(int l, int b, int r, int t) override {
    left = l, bottom = b, right = r, top = t;
  }
  void InitCameraSize() override { ++inits; }
  void ResetCamera() override { ++resets; }
};

TEST_F(SceneComponentsTest, RectToCanvasPositionKeepsThePaintingViewportOnItsRectangle) {
  auto* camera = rt.CreateObject("PaintingCamera")->AddComponent<FakePaintingCamera>();
  rt::GameObject* canvas = MakeCanvas("Canvas");
  // With the canvas as large as the screen and centred on the origin, a screen coordinate is the
  // world one plus 1104 across or 621 up.
  canvas->GetComponent<rt::RectTransform>()->sizeDelta = {2208, 1242};
  rt::GameObject* area = rt.CreateObject("PaintingArea", canvas);
  auto* rect = area->AddComponent<rt::RectTransform>();
  rect->anchoredPosition = {100, -50};
  rect->sizeDelta = {1600, 1000};
  auto* follow = area->AddComponent<RectToCanvasPosition>();
  follow->ScreenCameraController = camera;
  clock.Frames(1);
  // In world units the rectangle spans x -700 .. 900 and y -550 .. 450; on the 2208 x 1242 screen that is
  // 404 .. 2004 from the left and 71 .. 1071 from the bottom.
  EXPECT_EQ(camera->left, 404);
  // Right and top are distances from the opposite screen edges: 2208 - 2004 = 204 and 1242 - 1071
  // = 171.
  EXPECT_EQ(camera->right, 204);
  EXPECT_EQ(camera->bottom, 71);
  EXPECT_EQ(camera->top, 171);
  EXPECT_EQ(camera->inits, 1);
  EXPECT_EQ(camera->resets, 1);

  clock.Frames(3);
  EXPECT_EQ(camera->inits, 1) << "nothing to do while the rectangle stays put";
  // Centred, the rectangle starts at -800 and -500, which gives 1104 - 800 = 304 and 621 - 500 =
  // 121. The move also brings a second camera set-up.
  rect->SetAnchoredPosition({0, 0});
  clock.Frames(1);
  EXPECT_EQ(camera->left, 304);
  EXPECT_EQ(camera->bottom, 121);
  EXPECT_EQ(camera->inits, 2);
}

TEST_F(SceneComponentsTest, DisableSimulateMouseAsTouchTurnsOffMouseFromTouches) {
  ASSERT_TRUE(rt.input().simulateMouseWithTouches);
  rt.CreateObject("Input")->AddComponent<DisableSimulateMouseAsTouch>();
  clock.Frames(1);
  EXPECT_FALSE(rt.input().simulateMouseWithTouches);
}

TEST_F(SceneComponentsTest, PlayAudioPlaysItsSourceOnceWhenItStarts) {
  rt::GameObject* o = rt.CreateObject("Intro");
  auto* source = o->AddComponent<rt::AudioSource>();
  source->clip = std::make_shared<rt::AudioClip>();
  source->clip->path = "sounds/intro";
  source->clip->lengthSeconds = 1;
  auto* play = o->AddComponent<PlayAudio>();
  play->audioData = source;
  rt::LogCapture log;
  // Several frames pass, so a component that played on each update would leave more than one
  // history entry.
  clock.Frames(3);
  ASSERT_EQ(rt.audio().history().size(), 1u);
  EXPECT_EQ(rt.audio().history()[0].clip, "sounds/intro");
  EXPECT_TRUE(log.Contains("started"));
}

TEST_F(SceneComponentsTest, FadeOutLowersTheVolumeOverItsTimeThenStopsAndRestores) {
  rt::GameObject* o = rt.CreateObject("Loading");
  auto* source = o->AddComponent<rt::AudioSource>();
  source->clip = std::make_shared<rt::AudioClip>();
  source->clip->path = "sounds/fx/loading";
  source->clip->lengthSeconds = 10;
  source->loop = true;
  source->volume = 0.8f;
  clock.Frames(1);
  source->Play();
  source->StartSequence(Extensions::FadeOut(source, 0.3f));
  // Half of the 0.3 s fade takes 0.8 down to about 0.4. The tolerance allows for the clock moving
  // in whole frames.
  clock.Seconds(0.15);
  EXPECT_NEAR(source->volume, 0.4f, 0.05f) << "half way after half the time";
  EXPECT_TRUE(source->isPlaying());
  clock.Seconds(0.2);
  EXPECT_FALSE(source->isPlaying());
  // The volume comes back after the stop, otherwise the next Play on this source would be silent.
  EXPECT_FLOAT_EQ(source->volume, 0.8f);

  source->Play();
  // The clock does not move between this call and the checks, so a zero-length fade has to finish
  // inside StartSequence.
  source->StartSequence(Extensions::FadeOut(source, 0));
  EXPECT_FALSE(source->isPlaying()) << "no fade time: it ends at once";
  EXPECT_FLOAT_EQ(source->volume, 0.8f);

  source->Play();
  source->StartSequence(Extensions::FadeOut(source, 1));
  rt.Destroy(o);
  clock.Seconds(1.5);  // the source went away mid-fade: the fade just ends
}

TEST_F(SceneComponentsTest, StretchAllWithZeroEdgesFillsTheParentExactly) {
  rt::GameObject* canvas = MakeCanvas("Canvas");
  auto* parent = rt.CreateObject("Frame", canvas)->AddComponent<rt::RectTransform>();
  parent->anchoredPosition = {300, 100};
  parent->sizeDelta = {800, 600};
  auto* child = rt.CreateObject("Picture", parent->gameObject())->AddComponent<rt::RectTransform>();
  // Position and size start away from zero, so anything the helpers failed to overwrite would
  // shift a corner.
  child->anchoredPosition = {40, -30};
  child->sizeDelta = {123, 45};

  RectTransformExtensions::SetAnchor(child, AnchorPresets::StretchAll, 0, 0);
  RectTransformExtensions::SetLeft(child, 0);
  RectTransformExtensions::SetRight(child, 0);
  RectTransformExtensions::SetTop(child, 0);
  RectTransformExtensions::SetBottom(child, 0);
  auto p = parent->GetWorldCorners();
  auto c = child->GetWorldCorners();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(c[i], p[i]) << "corner " << i;

  // Edge values are insets towards the inside: 10 on the left moves that edge right, 20 on the top
  // moves that edge down, and the other two edges stay.
  RectTransformExtensions::SetLeft(child, 10);
  RectTransformExtensions::SetTop(child, 20);
  c = child->GetWorldCorners();
  // Corners run from bottom left to top left to top right, so corner 0 gives the left and bottom
  // edges, corner 1 the top and corner 2 the right.
  EXPECT_FLOAT_EQ(c[0].x, p[0].x + 10);
  EXPECT_FLOAT_EQ(c[1].y, p[1].y - 20);
  EXPECT_FLOAT_EQ(c[2].x, p[2].x);
  EXPECT_FLOAT_EQ(c[0].y, p[0].y);
}

}  // namespace test_scene_components
