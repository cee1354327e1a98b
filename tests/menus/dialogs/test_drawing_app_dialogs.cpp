// The two coloring-app dialogs of the drawing menu: the show animation, the store page behind the gate, and a
// close that stops only the dialog's own animations.
#include <gtest/gtest.h>

#include "menus/dialogs/drawing_game_app_dialog.h"
#include "platform/runtime/tween.h"
#include "tests/menus/dialogs/menu_dialogs_test_support.h"

namespace test_drawing_app_dialogs {

using menu_dialogs_test_support::MenuDialogsTest;

// Creates a coloring-app dialog from its template and shows it, after which each test moves the
// clock by hand and reads the scales, the opened addresses and the analytics counts. Start from
// the base fixture has to run first, since Create needs the runtime it sets up. Gate, CloseGate,
// PassGate and TapPart stand in for the player.
struct DrawingAppTest : MenuDialogsTest {
  template <class T>
  T* Create(const char* path) {
    rt::GameObject* o = rt().InstantiateTemplate(path, {0, 0, 0});
    // A missing template or component only records a failure here, because a fatal assertion
    // cannot be used in a function that returns a value. The caller gets null and has to assert on
    // it before using the dialog.
    EXPECT_NE(o, nullptr) << path;
    T* d = o ? o->GetComponent<T>() : nullptr;
    EXPECT_NE(d, nullptr) << path;
    if (d) d->ShowDialog();  // as the drawing menu does, right after creating it
    return d;
  }
  static float ScaleOf(rt::Component* c) { return c->transform().localScale().x; }
  static float ScaleOf(rt::GameObject* o) { return o->transform().localScale().x; }
};

TEST_F(DrawingAppTest, TheColoringAppDialogGrowsInAndItsDownloadButtonFollows) {
  Start();
  auto* d = Create<DrawingGameAppDialog>(DrawingGameAppDialog::kTemplate);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->url, "https://play.google.com/store/apps/details?id=com.example.coloringbook"
                    "&referrer=utm_source%3Dwobblepark%26utm_medium%3Dbanner");
  EXPECT_EQ(d->TextCanvas->sortingLayerName, "Effects");
  // No frame has passed yet, so the zero scale must be set by ShowDialog itself. Otherwise the
  // dialog would flash at full size first.
  EXPECT_FLOAT_EQ(ScaleOf(d->Dialog.get()), 0.0f);
  clock().Seconds(0.55);
  EXPECT_FLOAT_EQ(ScaleOf(d->Dialog.get()), 1.0f);
  EXPECT_FLOAT_EQ(ScaleOf(d->DownloadButton.get()), 0.0f) << "the download button waits 0.15 s more";
  EXPECT_GT(ScaleOf(d->ButtonClose.get()), 0.0f);
  clock().Seconds(0.7);
  EXPECT_FLOAT_EQ(ScaleOf(d->ButtonClose.get()), 1.0f);
  EXPECT_FLOAT_EQ(ScaleOf(d->DownloadButton.get()), 1.0f);
  EXPECT_TRUE(sceneButton->interactable) << "the drawing menu looks after its own buttons";
}

TEST_F(DrawingAppTest, ClosingStopsOnlyTheDialogsOwnAnimations) {
  Start();
  // Something else of the scene animating meanwhile (a curtain, a palette), one of them with the same id.
  rt::GameObject* curtain = rt().CreateObject("Courtain");
  bool curtainDone = false;
  rt::Tweens().MoveY(curtain, 500, 1.0f).OnComplete([&] { curtainDone = true; });
  rt::GameObject* palette = rt().CreateObject("Palette");
  // The palette borrows the dialogs' own tween id, so a close that stopped tweens by id alone
  // would leave it short of 2.
  rt::Tweens().Scale(palette, 2.0f, 1.0f).SetId(drawing_game_app_dialog::kTweenId);

  auto* first = Create<DrawingGameAppDialog>(DrawingGameAppDialog::kTemplate);
  auto* second = Create<DrawingGameAppDialogLocalizable>(DrawingGameAppDialogLocalizable::kTumblewickTemplate);
  ASSERT_TRUE(first && second);
  // The reference turns false once the dialog is destroyed, while the raw pointer would dangle.
  rt::Ref<DrawingGameAppDialog> firstAlive(first);
  clock().Seconds(0.3);  // both mid-way
  first->ButtonClose_Clicked();
  clock().Frames(1);
  EXPECT_FALSE(firstAlive);
  // With the 0.3 s and the frame before it, this passes 1.1 s, enough for the 1 s tweens of the
  // curtain and the palette to end.
  clock().Seconds(0.8);
  EXPECT_TRUE(curtainDone);
  EXPECT_FLOAT_EQ(curtain->transform().position().y, 500.0f);
  EXPECT_FLOAT_EQ(ScaleOf(palette), 2.0f);
  EXPECT_FLOAT_EQ(ScaleOf(second->Dialog.get()), 1.0f) << "the other dialog goes on";
  EXPECT_FLOAT_EQ(ScaleOf(second->ButtonClose.get()), 1.0f);

  // Closed mid-way, the sibling-app dialog freezes and gives the scene back.
  EXPECT_FALSE(sceneButton->interactable);
  rt::Ref<DrawingGameAppDialogLocalizable> secondAlive(second);
  second->ButtonClose_Clicked();
  clock().Frames(1);
  EXPECT_FALSE(secondAlive);
  EXPECT_TRUE(sceneButton->interactable);
}

TEST_F(DrawingAppTest, TheSiblingAppDialogDownloadsBehindTheGate) {
  Start();
  auto* d = Create<DrawingGameAppDialogLocalizable>(DrawingGameAppDialogLocalizable::kTumblewickTemplate);
  ASSERT_NE(d, nullptr);
  rt::Ref<DrawingGameAppDialogLocalizable> alive(d);
  clock().Seconds(1.2);
  TapPart(d, "ModalContainer/Dialog/DownloadButton");
  ASSERT_NE(Gate(), nullptr);
  // Refusing the gate keeps the dialog and opens nothing, so the same button can be tapped again.
  CloseGate();
  EXPECT_TRUE(alive);
  EXPECT_TRUE(Opened().empty());
  TapPart(d, "ModalContainer/Dialog/DownloadButton");
  PassGate();
  // %3D and %26 are an encoded = and &, which keep both utm pairs inside the single referrer
  // parameter.
  EXPECT_EQ(Opened(), std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.example.tumblewick"
                                               "&referrer=utm_source%3Dwobblepark%26utm_medium%3Dbanner"});
  // Two taps but one download: the count belongs to passing the gate.
  EXPECT_EQ(analytics->Count("download"), 1u);
  EXPECT_FALSE(alive);
  EXPECT_TRUE(sceneButton->interactable);
}

}  // namespace test_drawing_app_dialogs
