// UIHelper: the list of scene UI roots, hiding and restoring them, buttons in bulk, the modal canvas, colours.
#include <gtest/gtest.h>

#include "core/ui/painting_canvas_hooks.h"
#include "core/ui/ui_helper.h"
#include "platform/runtime/device.h"
#include "platform/runtime/log.h"
#include "tests/core/ui/ui_test_support.h"

namespace test_ui_helper {

using ui_test_support::UiFixture;

// Checks how the scene's root objects are listed, hidden for a modal dialog and restored, along
// with root canvas lookup, modal canvas settings, orientation requests and colour parsing. The
// list is static state shared by the hide and restore calls, and the base fixture clears it before
// and after a test. Hiding builds the list itself. Restoring relies on that list, since a fresh
// one would leave out the objects that were just made inactive.
struct UIHelperTest : UiFixture {
  // Unwraps the references into plain pointers so that contents and order can be compared in one
  // step. An entry whose object is gone comes out as null.
  std::vector<rt::GameObject*> Listed() {
    std::vector<rt::GameObject*> out;
    for (auto& r : UIHelper::canvasList) out.push_back(r.get());
    return out;
  }
};

TEST_F(UIHelperTest, SceneWithoutTheNamedObjectsGivesAnEmptyListAndModalCallsDoNothing) {
  // A canvas alone is not enough to be listed. Neither Hud nor Board is one of the looked-for
  // names, so the list is empty and the calls below have nothing to act on.
  rt::GameObject* hud = MakeCanvas("Hud");
  rt::Button* play = MakeButton(hud, "Play");
  rt::GameObject* other = rt.CreateObject("Board");

  UIHelper::CreateCanvasList();
  EXPECT_TRUE(UIHelper::canvasList.empty());

  UIHelper::DisableAllCanvasForModal();
  UIHelper::DisableButtonsInAllCanvasForModal();
  EXPECT_TRUE(hud->activeSelf());
  EXPECT_TRUE(other->activeSelf());
  EXPECT_TRUE(play->interactable);
  UIHelper::EnableAllCanvas();
  UIHelper::EnableButtonsInAllCanvas();
  EXPECT_TRUE(hud->activeSelf());
  EXPECT_TRUE(play->interactable);
}

TEST_F(UIHelperTest, ListHoldsTheFourRootsInOrderAndOnlyThoseThatAreThere) {
  // The objects are created in the reverse of the expected order, so the result cannot simply
  // mirror creation order.
  rt::GameObject* camera = rt.CreateObject("ScreenCameraAndInput");
  rt::GameObject* painting = rt.CreateObject("PaintingRoot");
  painting->AddComponent<PaintingCanvasRoot>();
  rt::GameObject* puzzle = rt.CreateObject("PuzzleContainer");
  rt::GameObject* canvas = MakeCanvas("Canvas");

  UIHelper::CreateCanvasList();
  EXPECT_EQ(Listed(), (std::vector<rt::GameObject*>{canvas, puzzle, painting, camera}));

  // An inactive root and a destroyed one are both left out, the latter without waiting for a
  // frame. The second call replaces the old list and does not append to it.
  puzzle->SetActive(false);
  rt.Destroy(painting);
  UIHelper::CreateCanvasList();
  EXPECT_EQ(Listed(), (std::vector<rt::GameObject*>{canvas, camera}));
}

TEST_F(UIHelperTest, HidingAndShowingTheScene) {
  rt::GameObject* canvas = MakeCanvas("Canvas");
  rt::GameObject* puzzle = rt.CreateObject("PuzzleContainer");
  rt::GameObject* board = rt.CreateObject("Board");

  // No CreateCanvasList call is needed first. Board stays active because it is not a listed root.
  UIHelper::DisableAllCanvasForModal();
  EXPECT_FALSE(canvas->activeSelf());
  EXPECT_FALSE(puzzle->activeSelf());
  EXPECT_TRUE(board->activeSelf());

  UIHelper::EnableAllCanvas();
  EXPECT_TRUE(canvas->activeSelf());
  EXPECT_TRUE(puzzle->activeSelf());
}

TEST_F(UIHelperTest, RestoringAfterTheListedObjectsAreGoneIsHarmless) {
  rt::GameObject* canvas = MakeCanvas("Canvas");
  MakeButton(canvas, "Back");
  UIHelper::DisableAllCanvasForModal();
  rt.Destroy(canvas);
  clock.Frames(1);
  UIHelper::EnableAllCanvas();
  UIHelper::EnableButtonsInAllCanvas();
  // The entry outlives its object, and its reference now tests false. Code that walks the list
  // must check each entry before using it.
  EXPECT_FALSE(UIHelper::canvasList.front());
}

TEST_F(UIHelperTest, ButtonsInBulkIncludeInactiveChildrenAndToggles) {
  rt::GameObject* canvas = MakeCanvas("Canvas");
  rt::Button* visible = MakeButton(canvas, "Visible");
  rt::Button* hidden = MakeButton(canvas, "Hidden");
  // The bulk calls must reach this button too, or it would still be clickable if shown while a
  // modal is open.
  hidden->gameObject()->SetActive(false);
  auto* toggle = rt.CreateObject("Switch", canvas)->AddComponent<rt::Toggle>();

  UIHelper::DisableButtonsInAllCanvasForModal();
  EXPECT_FALSE(visible->interactable);
  EXPECT_FALSE(hidden->interactable);
  EXPECT_FALSE(toggle->interactable);
  // Only the controls are switched off here. The canvas stays visible, unlike with
  // DisableAllCanvasForModal.
  EXPECT_TRUE(canvas->activeSelf());

  UIHelper::EnableButtonsInAllCanvas();
  EXPECT_TRUE(visible->interactable);
  EXPECT_TRUE(hidden->interactable);
  EXPECT_TRUE(toggle->interactable);

  UIHelper::DisableButton(visible->gameObject());
  EXPECT_FALSE(visible->interactable);
  // The cast selects the overload that takes a component, where the call above passes the game
  // object.
  UIHelper::EnableButton(static_cast<rt::Component*>(visible));
  EXPECT_TRUE(visible->interactable);
  // Null arguments are accepted and do nothing. Reaching the end of the test is the check.
  UIHelper::EnableButtonsInComponent(nullptr);
  UIHelper::DisableButton(static_cast<rt::GameObject*>(nullptr));
}

// Each step adds a canvas of higher priority while the earlier ones remain, so the answer changes
// by name and not because a candidate vanished.
TEST_F(UIHelperTest, FindRootCanvasPrefersCanvasThenPuzzleContainerThenAnyCanvas) {
  rt::GameObject* any = MakeCanvas("Hud");
  EXPECT_EQ(UIHelper::FindRootCanvas(), any->GetComponent<rt::Canvas>());
  rt::GameObject* puzzle = MakeCanvas("PuzzleContainer");
  EXPECT_EQ(UIHelper::FindRootCanvas(), puzzle->GetComponent<rt::Canvas>());
  rt::GameObject* canvas = MakeCanvas("Canvas");
  EXPECT_EQ(UIHelper::FindRootCanvas(), canvas->GetComponent<rt::Canvas>());
}

TEST_F(UIHelperTest, ModalCanvasFollowsTheScreenOrientation) {
  struct Case {
    int width, height;
    rt::Vec2 reference;
  };
  // Only the orientation picks the reference resolution: 1280 x 720 still gives 2208 x 1242, and
  // 720 x 1280 gives 1242 x 2208.
  for (Case c : {Case{2208, 1242, {2208, 1242}}, Case{1242, 2208, {1242, 2208}}, Case{1280, 720, {2208, 1242}},
                 Case{720, 1280, {1242, 2208}}}) {
    rt.input().camera().SetScreenSize(c.width, c.height);
    rt::Canvas* canvas = MakeCanvas("Dialog")->GetComponent<rt::Canvas>();
    // These three start with values other than the expected ones, so the checks fail unless the
    // call really overwrites them.
    canvas->renderMode = rt::RenderMode::WorldSpace;
    canvas->scaleMode = rt::CanvasScaleMode::ConstantPixelSize;
    canvas->referencePixelsPerUnit = 1;
    UIHelper::ConfigureCanvasForModal(canvas, "modal1");
    EXPECT_EQ(UIHelper::IsScreenPortrait(), c.width < c.height);
    EXPECT_EQ(canvas->referenceResolution, c.reference) << c.width << "x" << c.height;
    EXPECT_EQ(canvas->renderMode, rt::RenderMode::ScreenSpaceCamera);
    EXPECT_EQ(canvas->scaleMode, rt::CanvasScaleMode::ScaleWithScreenSize);
    EXPECT_EQ(canvas->screenMatchMode, rt::ScreenMatchMode::Expand);
    EXPECT_EQ(canvas->planeDistance, 100);
    EXPECT_EQ(canvas->referencePixelsPerUnit, 100);
    EXPECT_TRUE(canvas->overrideSorting);
    EXPECT_EQ(canvas->sortingLayerName, "modal1");
  }
}

TEST_F(UIHelperTest, ModalLayersLieInFrontOfTheScene) {
  // A higher index is drawn later, so a dialog on modal1 covers the scene's effects, and one on
  // modal2 covers a dialog on modal1.
  EXPECT_GT(rt::SortingLayers::IndexOf("modal1"), rt::SortingLayers::IndexOf("Effects"));
  EXPECT_GT(rt::SortingLayers::IndexOf("modal2"), rt::SortingLayers::IndexOf("modal1"));
}

TEST_F(UIHelperTest, OrientationRequests) {
  rt::ScopedDevice device;
  UIHelper::ScreenOrientationPortrait();
  auto& d = rt::Device::Instance();
  EXPECT_EQ(d.requestedOrientation, rt::ScreenOrientation::Portrait);
  EXPECT_TRUE(d.autorotateToPortrait && d.autorotateToPortraitUpsideDown);
  EXPECT_FALSE(d.autorotateToLandscapeLeft || d.autorotateToLandscapeRight);
  // Coming after the portrait request, this must also switch off the two portrait rotations that
  // it left on.
  UIHelper::ScreenOrientationLanscape();
  EXPECT_EQ(d.requestedOrientation, rt::ScreenOrientation::Landscape);
  EXPECT_TRUE(d.autorotateToLandscapeLeft && d.autorotateToLandscapeRight);
  EXPECT_FALSE(d.autorotateToPortrait || d.autorotateToPortraitUpsideDown);
}

TEST_F(UIHelperTest, ColoursFromHtmlText) {
  EXPECT_EQ(UIHelper::ColorFromHEX("#FFFFFF"), rt::Color::White());
  EXPECT_EQ(UIHelper::ColorFromHEX("#000000"), rt::Color::Black());
  // Six digits carry no alpha, so the colour becomes opaque and prints with a trailing FF.
  EXPECT_EQ(UIHelper::ColorFromHEX("#617CFF").ToHex(), "#617CFFFF");
  rt::LogCapture log;
  // Text that cannot be parsed gives white, the same value as a valid #FFFFFF. Only the log entry
  // tells the two apart.
  EXPECT_EQ(UIHelper::ColorFromHEX("blue-ish"), rt::Color::White());
  EXPECT_TRUE(log.Contains("blue-ish"));
}

}  // namespace test_ui_helper
