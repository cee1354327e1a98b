// The showcase scene opens every dialog of the menus from its real template, with every reference of the
// templates resolved, and each dialog closes again and gives the scene back.
#include <gtest/gtest.h>

#include <functional>

#include "menus/dialogs/drawing_game_app_dialog.h"
#include "menus/dialogs/more_games_button_controller.h"
#include "menus/dialogs/more_games_modal.h"
#include "menus/dialogs/rating_app_modal.h"
#include "menus/dialogs/settings_controller.h"
#include "audio/sound_manager.h"
#include "platform/runtime/log.h"
#include "platform/runtime/url_opener.h"
#include "tests/core/app_harness.h"

namespace test_menu_dialogs_showcase {

// Launches the whole app on a temporary folder, then taps real buttons by their screen position
// and closes whatever dialog came up. The log and the address opener record during the entire run,
// so the test can check at its end that nothing failed and no page was opened.
struct MenuDialogsShowcaseTest : ::testing::Test {
  rt::ScopedDevice device;
  app_harness::TempFolder data;
  rt::LogCapture log;
  std::shared_ptr<rt::RecordingUrlOpener> opener = std::make_shared<rt::RecordingUrlOpener>();
  // Members are built in order of declaration, so the opener must stand above the scope that takes
  // it.
  rt::ScopedUrlOpenerBackend openerScope{opener};
  std::unique_ptr<app_harness::Launch> launch;

  MenuDialogsShowcaseTest() {
    // The screen size goes to the device before the launch and to the camera after it, as the
    // camera is reached through the launched runtime. Both must be given the same numbers.
    rt::Device::Instance().screenWidth = 2208;
    rt::Device::Instance().screenHeight = 1242;
    launch = std::make_unique<app_harness::Launch>(data.path());
    launch->rt().input().camera().SetScreenSize(2208, 1242);
  }
  ~MenuDialogsShowcaseTest() override {
    // The app goes down first, while the log, the opener and the data folder still exist. The
    // sound manager's static instance is reset afterwards so that it does not reach the next test.
    launch.reset();
    SoundManager::instance.Reset();
  }
  rt::Runtime& rt() { return launch->rt(); }
  void Tap(const char* path) {
    rt::GameObject* o = rt().Find("Canvas")->transform().Find(path)->gameObject();
    // Corners 0 and 2 lie opposite each other, so their mean is the centre: x of 100 and 300 gives
    // 200. The path must exist under Canvas, because the results of Find are used at once.
    auto c = o->GetComponent<rt::RectTransform>()->GetWorldCorners();
    launch->clock().Tap({(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2});
  }
};

TEST_F(MenuDialogsShowcaseTest, EveryButtonOpensItsDialogFromTheRealTemplate) {
  ASSERT_TRUE(rt().LoadSceneNow("tests/MenuDialogsShowcase", false));
  launch->clock().Seconds(0.5);
  auto* more = rt().FindObjectOfType<MoreGamesButtonController>();
  ASSERT_NE(more, nullptr);
  EXPECT_EQ(more->ButtonImages.size(), 3u);
  EXPECT_TRUE(more->Notification->activeSelf());

  struct Case {
    const char* button;
    std::function<rt::Component*()> dialog;
    std::function<void(rt::Component*)> close;
  };
  // The argument is a null pointer that only carries the type T; it is never dereferenced.
  auto find = [this](auto* none) -> std::function<rt::Component*()> {
    using T = std::remove_pointer_t<decltype(none)>;
    return [this] { return rt().FindObjectOfType<T>(); };
  };
  // Two of the buttons open the same MoreGamesModal, but only MoreGamesButton belongs to the
  // controller whose notification is checked after the loop. Each close function casts to the type
  // its own row searched for.
  const Case cases[] = {
      {"Buttons/Settings", find((SettingsController*)nullptr), [](rt::Component* d) { static_cast<SettingsController*>(d)->Close_Clicked(); }},
      {"Buttons/Rating", find((RatingAppModal*)nullptr), [](rt::Component* d) { static_cast<RatingAppModal*>(d)->ButtonClose_Clicked(); }},
      {"Buttons/MoreGames", find((MoreGamesModal*)nullptr), [](rt::Component* d) { static_cast<MoreGamesModal*>(d)->ButtonClose_Clicked(); }},
      {"Buttons/MoreGamesButton", find((MoreGamesModal*)nullptr), [](rt::Component* d) { static_cast<MoreGamesModal*>(d)->ButtonClose_Clicked(); }},
      {"Buttons/DrawingApp", find((DrawingGameAppDialog*)nullptr), [](rt::Component* d) { static_cast<DrawingGameAppDialog*>(d)->ButtonClose_Clicked(); }},
      {"Buttons/Tumblewick", find((DrawingGameAppDialogLocalizable*)nullptr), [](rt::Component* d) { static_cast<DrawingGameAppDialogLocalizable*>(d)->ButtonClose_Clicked(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    Tap(c.button);
    launch->clock().Seconds(1.5);
    rt::Component* dialog = c.dialog();
    ASSERT_NE(dialog, nullptr);
    rt::Ref<rt::Component> alive(dialog);
    c.close(dialog);
    // The settings panel slides out before it is destroyed, so one frame would not be enough for
    // every row.
    launch->clock().Seconds(1.0);
    EXPECT_FALSE(alive);
    EXPECT_TRUE(rt().Find("Canvas")->activeSelf());
  }
  EXPECT_FALSE(more->Notification->activeSelf()) << "the more-games button's own dialog was opened";
  auto* example = rt().FindObjectOfType<MoreGamesModal>();
  EXPECT_EQ(example, nullptr);
  // Nothing of the scene, the templates or the dialogs failed (the remote services have no address here).
  for (const auto& r : log.Records()) {
    // The first letter is left out so that both "Remote" and "remote", or "Fetch" and "fetch",
    // match.
    bool remote = r.message.find("emote") != std::string::npos || r.message.find("etch") != std::string::npos;
    EXPECT_TRUE(r.level < rt::LogLevel::Warning || remote) << r.message;
  }
  EXPECT_TRUE(opener->opened().empty());
}

}  // namespace test_menu_dialogs_showcase
