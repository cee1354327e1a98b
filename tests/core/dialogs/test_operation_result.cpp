// The result dialog and the loading indicator.
#include <gtest/gtest.h>

#include "core/dialogs/loading_indicator.h"
#include "core/dialogs/operation_result_controller.h"
#include "platform/runtime/log.h"
#include "platform/runtime/scene_file.h"
#include "tests/core/dialogs/dialog_test_support.h"

namespace test_operation_result {

using dialog_test_support::DialogFixture;

// Checks the result dialog and the loading indicator on a virtual screen. A test loads the dialog
// from its template or adds the bare component, sets a result, and reads back title, pictures,
// canvas and accept count. The runtime, the clock and the recorded sounds come from DialogFixture
// and are built anew for each test. What is set before the first frame is checked after
// clock->Frames(1), while SetOperationResult and SetProgress are checked with no frame in between,
// so they must take effect at once.
struct ResultTest : DialogFixture {
  std::string Translation(const char* key) { return LocalizationManager::instance().TranslateText(key); }
};

TEST_F(ResultTest, ShowsThePictureAndTitleForTheResult) {
  struct Case {
    const char* name;
    bool success;
    const char* message;
    const char* titleKey;  // when the title is the standard one
  };
  const Case cases[] = {
      {"failure without a message", false, "", OperationResultController::kErrorKey},
      {"success without a message", true, "", OperationResultController::kSucceedKey},
      {"failure with a message", false, "The picture could not be saved", nullptr},
      {"success with a message", true, "Saved to the album", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OperationResultController* dialog = OperationResultController::LoadComponent();
    ASSERT_NE(dialog, nullptr);
    dialog->SetResult(c.success, c.message);
    clock->Frames(1);
    // A null titleKey means the message itself must be the title. With an empty message the dialog
    // has to fall back to the translated standard text for success or failure.
    std::string expected = c.titleKey ? Translation(c.titleKey) : c.message;
    EXPECT_EQ(dialog->Title->GetText(), expected);
    // Searching from position 0 makes this a test of the prefix. The comparison above can't notice
    // a missing translation, because the expected text comes from the same lookup.
    EXPECT_EQ(expected.rfind("NA: ", 0), std::string::npos) << "the string table has the key";
    EXPECT_EQ(dialog->OKImage->activeSelf(), c.success);
    EXPECT_EQ(dialog->ErrorImage->activeSelf(), !c.success);
    EXPECT_EQ(dialog->ModalCanvas->sortingLayerName, "modal1");
    EXPECT_TRUE(dialog->ModalCanvas->overrideSorting);
    rt().Destroy(dialog->gameObject());
    clock->Frames(1);
  }
}

TEST_F(ResultTest, ShowErrorReportsTheAcceptOnceAndGoesAway) {
  rt::GameObject* editor = rt().CreateObject("Editor");
  auto* owner = editor->AddComponent<rt::AudioSource>();  // any component of the caller
  int accepted = 0;
  OperationResultController* dialog = OperationResultController::ShowError(
      "Disk full", [&](OperationResultController* sender, const rt::EventArgs&) {
        ++accepted;
        EXPECT_FALSE(sender->Success());
      },
      owner);
  ASSERT_NE(dialog, nullptr);
  // The Ref turns false once the dialog is destroyed, which the raw pointer can't show.
  rt::Ref<OperationResultController> ref = dialog;
  clock->Frames(1);
  EXPECT_EQ(dialog->Title->GetText(), "Disk full");
  EXPECT_TRUE(dialog->ErrorImage->activeSelf());

  // The button's place is worked out while the dialog still exists, because it may be gone by the
  // time of the tap below.
  rt::Vec2 accept = CenterOf(Part(dialog, "Panel/Accept"));
  dialog->AcceptClicked();
  dialog->AcceptClicked();  // a second delivery before the dialog is gone
  clock->Tap(accept);
  // Two direct calls and one tap must add up to a single report and a single tick, so the sound is
  // guarded along with the handler.
  EXPECT_EQ(accepted, 1);
  EXPECT_FALSE(ref);
  EXPECT_EQ(Played("fx/tick"), 1);
}

TEST_F(ResultTest, TheAcceptButtonIsTappable) {
  int accepted = 0;
  OperationResultController* dialog =
      OperationResultController::ShowError("", [&](OperationResultController*, const rt::EventArgs&) { ++accepted; });
  clock->Frames(1);
  // This goes through the input system instead of calling AcceptClicked, so it fails if the button
  // has moved, is covered or isn't wired to the handler.
  TapPart(dialog, "Panel/Accept");
  EXPECT_EQ(accepted, 1);
}

TEST_F(ResultTest, SetOperationResultChangesAnOpenDialogAtOnce) {
  OperationResultController* dialog = OperationResultController::LoadComponent();
  dialog->SetResult(false, "");
  clock->Frames(1);
  dialog->SetOperationResult(true, "");
  EXPECT_TRUE(dialog->OKImage->activeSelf());
  EXPECT_FALSE(dialog->ErrorImage->activeSelf());
  EXPECT_EQ(dialog->Title->GetText(), Translation(OperationResultController::kSucceedKey));
}

TEST_F(ResultTest, WithoutItsOwnCanvasItOnlyReports) {
  rt::GameObject* holder = rt().CreateObject("Panel");
  // The component is added to a plain object, so no template supplies a canvas. Each click is then
  // reported, two for two, and the holder stays, unlike the dialog from ShowError, which reports
  // once and goes away.
  auto* dialog = holder->AddComponent<OperationResultController>();
  int accepted = 0;
  dialog->OnAcceptClicked.Subscribe([&](OperationResultController*, const rt::EventArgs&) { ++accepted; });
  clock->Frames(1);
  dialog->AcceptClicked();
  dialog->AcceptClicked();
  clock->Frames(1);
  EXPECT_EQ(accepted, 2);
  EXPECT_FALSE(holder->IsDestroyed());
}

TEST_F(ResultTest, PortraitScreensGetThePortraitDialog) {
  // The size has to change before LoadComponent, since the template is chosen from it during the
  // load: the name is already checked before a frame has run.
  rt().input().camera().SetScreenSize(1242, 2208);
  OperationResultController* dialog = OperationResultController::LoadComponent();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->gameObject()->name(), "OperationResultPortrait");
  clock->Frames(1);
  EXPECT_EQ(dialog->ModalCanvas->referenceResolution, (rt::Vec2{1242, 2208}));
}

TEST_F(ResultTest, LoadingIndicatorShowsTheNumberAndTheFill) {
  rt::GameObject* canvas = rt().CreateObject("Canvas");
  canvas->AddComponent<rt::RectTransform>();
  canvas->AddComponent<rt::Canvas>();
  rt::GameObject* o = rt().InstantiateTemplate(LoadingIndicator::kTemplate, {}, canvas);
  ASSERT_NE(o, nullptr);
  auto* loading = o->GetComponent<LoadingIndicator>();
  // Set before the first frame, so the indicator must pick up the value when it starts: 12 gives
  // the text "12" and a fill of 12 / 100 = 0.12.
  loading->Progress = 12;
  clock->Frames(1);
  EXPECT_EQ(loading->Text->GetText(), "12");
  EXPECT_FLOAT_EQ(loading->Circle->fillAmount, 0.12f);
  EXPECT_EQ(loading->Circle->fillMethod, rt::FillMethod::Radial360);

  struct Case {
    int progress;
    const char* shown;
    float fill;
  };
  // Values outside 0 to 100 are clamped for both the text and the circle: -5 shows "0" with fill
  // 0, and 250 shows "100" with fill 1.
  for (Case c : {Case{33, "33", 0.33f}, Case{0, "0", 0}, Case{100, "100", 1}, Case{-5, "0", 0}, Case{250, "100", 1}}) {
    loading->SetProgress(c.progress);
    EXPECT_EQ(loading->Text->GetText(), c.shown) << c.progress;
    EXPECT_FLOAT_EQ(loading->Circle->fillAmount, c.fill) << c.progress;
  }
}

TEST_F(ResultTest, EveryDialogTemplateLoadsCleanly) {
  for (const char* path : {"prefab/ParentalControl", "prefab/ParentalControlPortrait", "prefab/OperationResult",
                           "prefab/OperationResultPortrait", "prefab/LoadingIndicator"}) {
    // A new capture for each template, opened before it is instantiated, so errors logged during
    // the load are caught and blamed on the right path.
    rt::LogCapture log;
    rt::GameObject* o = rt().InstantiateTemplate(path);
    ASSERT_NE(o, nullptr) << path;
    for (auto& r : log.Records())
      EXPECT_NE(r.level, rt::LogLevel::Error) << path << ": " << r.message;
    rt().Destroy(o);
    clock->Frames(1);
  }
}

}  // namespace test_operation_result
