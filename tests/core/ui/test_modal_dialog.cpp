// The modal protocol: what a dialog takes from the scene while it is up, and that it gives back exactly that.
#include <gtest/gtest.h>

#include "core/ui/modal_dialog.h"
#include "tests/core/ui/ui_test_support.h"

namespace test_modal_dialog {

using ui_test_support::UiFixture;

// A ModalSession takes the scene away from the player while a dialog is up, either by hiding known
// root objects or by switching off scene buttons. It remembers what it changed and gives back only
// that, once, when it is closed or abandoned. The fixture builds three roots that are hidden, a
// board that is not, and dialogs with two buttons. Sessions are opened on these in different
// orders to show that stacked, nested and destroyed dialogs keep to the same rule.
struct ModalTest : UiFixture {
  rt::GameObject* canvas = MakeCanvas("Canvas");
  rt::Button* sceneButton = MakeButton(canvas, "Settings");
  rt::GameObject* puzzle = rt.CreateObject("PuzzleContainer");
  rt::GameObject* cameraAndInput = rt.CreateObject("ScreenCameraAndInput");
  rt::GameObject* board = rt.CreateObject("Board");

  struct Dialog {
    rt::GameObject* root;
    rt::Button* accept;
    rt::Button* close;
  };
  Dialog MakeDialog(const std::string& name, rt::GameObject* parent = nullptr) {
    rt::GameObject* root = MakeCanvas(name, parent);
    return {root, MakeButton(root, "Accept"), MakeButton(root, "Close")};
  }
  bool SceneShown() const { return canvas->activeSelf() && puzzle->activeSelf() && cameraAndInput->activeSelf(); }
  // This is not the opposite of SceneShown: with only some of the roots hidden both are false, so
  // a partial change fails either check.
  bool SceneHidden() const { return !canvas->activeSelf() && !puzzle->activeSelf() && !cameraAndInput->activeSelf(); }
};

TEST_F(ModalTest, HidesTheSceneWhileUpAndRestoresItOnClose) {
  Dialog d = MakeDialog("Settings");
  ModalSession modal;

  // While the dialog is still moving in, its own buttons are off, so a tap cannot close it
  // half-way.
  modal.BeginOpening(d.root);
  EXPECT_FALSE(d.accept->interactable);
  EXPECT_FALSE(d.close->interactable);
  EXPECT_TRUE(SceneShown()) << "the scene stays until the dialog is in place";

  modal.Opened(ModalBackdrop::HideScene);
  EXPECT_TRUE(SceneHidden());
  EXPECT_TRUE(board->activeSelf());
  EXPECT_TRUE(d.accept->interactable);
  EXPECT_TRUE(d.close->interactable);

  modal.CloseAndDestroy();
  EXPECT_TRUE(SceneShown());
  EXPECT_TRUE(d.root->IsDestroyed());
  EXPECT_EQ(modal.state(), ModalSession::State::Closed);
}

TEST_F(ModalTest, ClosingTwiceGivesBackOnce) {
  Dialog d = MakeDialog("Rating");
  ModalSession modal;
  modal.Opened(ModalBackdrop::HideScene, d.root);
  modal.Close();
  EXPECT_FALSE(d.accept->interactable) << "a closing dialog takes no more taps";
  // A second Close that restored again would switch this canvas back on.
  canvas->SetActive(false);  // something else hides the scene afterwards
  modal.Close();
  EXPECT_FALSE(canvas->activeSelf());
}

TEST_F(ModalTest, StackedDialogsLeaveTheSceneToTheFirst) {
  Dialog first = MakeDialog("Settings");
  Dialog second = MakeDialog("NoInternet");
  ModalSession a, b;
  a.Opened(ModalBackdrop::HideScene, first.root);
  // The second session finds the roots already hidden, so it has nothing of its own to give back.
  b.Opened(ModalBackdrop::HideScene, second.root);
  EXPECT_TRUE(first.root->activeSelf());
  b.CloseAndDestroy();
  EXPECT_TRUE(SceneHidden()) << "closing the top dialog must not uncover the scene under the first one";
  a.CloseAndDestroy();
  EXPECT_TRUE(SceneShown());
}

TEST_F(ModalTest, KeepingTheSceneVisibleDisablesOnlyButtonsThatWereOn) {
  rt::Button* back = MakeButton(canvas, "Back");
  sceneButton->SetInteractable(false);  // the button that opened the dialog disabled itself
  Dialog d = MakeDialog("MoreGames");
  ModalSession modal;
  // The session records only buttons it switched off itself. Back is one of them; the Settings
  // button was already off and so stays off after Close.
  modal.Opened(ModalBackdrop::DisableSceneButtons, d.root);
  EXPECT_TRUE(SceneShown());
  EXPECT_FALSE(back->interactable);
  EXPECT_TRUE(d.accept->interactable);

  modal.Close();
  EXPECT_TRUE(back->interactable);
  EXPECT_FALSE(sceneButton->interactable) << "its own owner turns it on again in its close handler";
}

TEST_F(ModalTest, ADialogInsideASceneRootNeverHidesItselfOrLosesItsButtons) {
  Dialog d = MakeDialog("Promotion", canvas);
  ModalSession hide;
  hide.Opened(ModalBackdrop::HideScene, d.root);
  // The dialog is a child of this canvas and would vanish with it, so this root is passed over
  // while the others are still hidden.
  EXPECT_TRUE(canvas->activeSelf());
  EXPECT_FALSE(puzzle->activeSelf());
  // The first session must give the scene back before the next one opens, or the second would
  // start from a hidden scene.
  hide.Close();

  ModalSession freeze;
  freeze.Opened(ModalBackdrop::DisableSceneButtons, d.root);
  EXPECT_FALSE(sceneButton->interactable);
  EXPECT_TRUE(d.accept->interactable);
  freeze.Close();
  EXPECT_TRUE(sceneButton->interactable);
}

TEST_F(ModalTest, ADialogDestroyedWhileOpenGivesTheSceneBackNextFrame) {
  Dialog d = MakeDialog("Gift");
  ModalSession modal;
  modal.Opened(ModalBackdrop::HideScene, d.root);
  rt.Destroy(d.root);
  // Abandon puts the restoring off to the next frame, so the scene is still hidden directly after
  // the call.
  modal.Abandon();
  EXPECT_TRUE(SceneHidden());
  clock.Frames(1);
  EXPECT_TRUE(SceneShown());
}

TEST_F(ModalTest, RootsDestroyedMeanwhileAreSkipped) {
  Dialog d = MakeDialog("Gift");
  ModalSession modal;
  modal.Opened(ModalBackdrop::HideScene, d.root);
  rt.Destroy(canvas);
  rt.Destroy(d.root);
  modal.Abandon();
  clock.Frames(2);  // the canvas is freed by now: restoring must not touch it
  // The freed canvas is skipped, but the roots that still exist are restored.
  EXPECT_TRUE(puzzle->activeSelf());
  UIHelper::EnableAllCanvas();  // the class-level list now holds a dead entry
}

}  // namespace test_modal_dialog
