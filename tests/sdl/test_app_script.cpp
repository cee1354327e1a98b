// The --script format of the app: parsing (bad lines are reported and skipped) and playing taps, drags, waits
// and screenshots into a runtime, in design coordinates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/script.h"
#include "platform/runtime/camera.h"
#include "platform/runtime/input.h"
#include "platform/runtime/log.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/ui.h"

using namespace rt;
using Kind = app::ScriptCommand::Kind;

namespace app_script_test {

// Checks the script format in two stages. The parse tests hand text to ParseScript and inspect the
// commands, the error count and the captured log. The play tests use a fixture that calls the
// player's BeforeFrame ahead of each runtime frame at 60 frames per second, then look at what the
// resulting input did to buttons and a scroll view. The log capture has to exist before the parse
// or load whose messages it checks.
TEST(ScriptParseTest, Commands) {
  LogCapture log;
  app::Script s = app::ParseScript(R"(# a demo
wait 1.5
tap 100 -200        # the play button
drag 0 0 500 0
drag -10 5 10 5 2
press 1 2
move 3 4
release 5 6
screenshot /tmp/shots/menu one.png
quit
)",
                                   "demo.txt");
  // Ten lines give nine commands: the comment line adds neither a command nor an error.
  EXPECT_EQ(s.errors, 0);
  ASSERT_EQ(s.commands.size(), 9u);
  EXPECT_EQ(s.commands[0].kind, Kind::Wait);
  EXPECT_DOUBLE_EQ(s.commands[0].seconds, 1.5);
  EXPECT_EQ(s.commands[1].kind, Kind::Tap);
  EXPECT_EQ(s.commands[1].from, (Vec2{100, -200}));
  EXPECT_EQ(s.commands[1].line, 3);
  EXPECT_EQ(s.commands[2].to, (Vec2{500, 0}));
  // A drag with four numbers takes 0.3 seconds; a fifth number replaces that duration.
  EXPECT_DOUBLE_EQ(s.commands[2].seconds, 0.3);
  EXPECT_DOUBLE_EQ(s.commands[3].seconds, 2);
  EXPECT_EQ(s.commands[6].kind, Kind::Release);
  // The file name runs to the end of the line, so it may contain spaces.
  EXPECT_EQ(s.commands[7].file, "/tmp/shots/menu one.png");
  EXPECT_EQ(s.commands[8].kind, Kind::Quit);
}

TEST(ScriptParseTest, BadLinesAreReportedAndSkipped) {
  struct Case {
    const char* line;
    const char* message;
  };
  // These cover wrong argument counts, words in place of numbers, a number too large for a double
  // (1e999) and negative durations.
  const Case cases[] = {
      {"jump 1 2", "unknown command \"jump\""},
      {"tap 1", "expected \"tap X Y\""},
      {"tap 1 2 3", "expected \"tap X Y\""},
      {"tap one two", "expected \"tap X Y\""},
      {"tap 1e999 0", "expected \"tap X Y\""},
      {"wait -1", "expected \"wait SECONDS\""},
      {"wait", "expected \"wait SECONDS\""},
      {"drag 1 2 3", "expected \"drag X1 Y1 X2 Y2 [SECONDS]\""},
      {"drag 1 2 3 4 -1", "expected \"drag X1 Y1 X2 Y2 [SECONDS]\""},
      {"screenshot", "expected \"screenshot FILE\""},
      {"quit now", "expected \"quit\" alone"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    app::Script s = app::ParseScript(std::string("wait 1\n") + c.line + "\ntap 0 0\n", "bad.txt");
    EXPECT_EQ(s.errors, 1) << c.line;
    EXPECT_EQ(s.commands.size(), 2u) << c.line;
    EXPECT_TRUE(log.Contains(std::string("bad.txt line 2: ") + c.message)) << c.line;
  }
}

TEST(ScriptParseTest, AMissingFileGivesAnEmptyScript) {
  LogCapture log;
  app::Script s = app::LoadScript("/nonexistent/wobble/script.txt");
  EXPECT_TRUE(s.commands.empty());
  EXPECT_TRUE(log.Contains("could not be read"));
}

struct ScriptPlayTest : ::testing::Test {
  Runtime rt;
  std::vector<std::string> shots;
  void SetUp() override { rt.input().camera().SetScreenSize(1280, 720); }  // design coordinates still apply
  // The frame limit stops a script that doesn't finish: 600 frames are 10 seconds of runtime time.
  // Repeated runs share the runtime and the list of shots.
  void Run(const std::string& text, int maxFrames = 600) {
    app::ScriptPlayer player(app::ParseScript(text, "test"));
    for (int i = 0; i < maxFrames && !player.finished(); ++i) {
      player.BeforeFrame(rt, [&](const std::filesystem::path& f) { shots.push_back(f.string()); });
      rt.Frame(1.0f / 60);
    }
    // Extra frames give the UI time to act on input from the last command.
    for (int i = 0; i < 3; ++i) rt.Frame(1.0f / 60);
  }
  GameObject* Canvas() {
    GameObject* c = rt.CreateObject("Canvas");
    c->AddComponent<RectTransform>();
    // Inside the fixture, plain Canvas names the helper method, so the component type needs its
    // namespace.
    c->AddComponent<rt::Canvas>();
    return c;
  }
};

TEST_F(ScriptPlayTest, TapsClickButtonsAtDesignCoordinates) {
  GameObject* canvas = Canvas();
  GameObject* o = rt.CreateObject("Button", canvas);
  auto* r = o->AddComponent<RectTransform>();
  r->anchoredPosition = {600, -300};
  r->sizeDelta = {100, 100};
  o->AddComponent<Image>();
  int clicks = 0;
  o->AddComponent<Button>()->onClickListeners.AddListener([&] { ++clicks; });
  // The button covers x 550 to 650 and y -350 to -250, so the first and last taps hit and the one
  // at 0 0 misses.
  Run("tap 600 -300\nwait 0.1\ntap 0 0\ntap 640 -260\n");
  EXPECT_EQ(clicks, 2);
}

// tap-object taps a button by its path wherever the layout put it, and skips one that is not on screen.
TEST_F(ScriptPlayTest, TapObjectClicksAButtonByItsPathOnlyWhileItIsShown) {
  GameObject* canvas = Canvas();
  GameObject* panel = rt.CreateObject("Panel", canvas);
  panel->AddComponent<RectTransform>()->anchoredPosition = {-500, 200};
  GameObject* o = rt.CreateObject("Close", panel);
  auto* r = o->AddComponent<RectTransform>();
  r->anchoredPosition = {80, 40};
  r->sizeDelta = {60, 60};
  o->AddComponent<Image>();
  int clicks = 0;
  o->AddComponent<Button>()->onClickListeners.AddListener([&] { ++clicks; });
  // The offsets add up to (-420, 240) for the button. The two paths that match nothing are skipped
  // without ending the script.
  Run("tap-object Canvas/Panel/Close\ntap-object Canvas/Panel/Missing\ntap-object Nowhere\n");
  EXPECT_EQ(clicks, 1);
  panel->SetActive(false);
  Run("tap-object Canvas/Panel/Close\nwait 0.1\n");
  EXPECT_EQ(clicks, 1) << "a hidden button is not tapped";
}

TEST_F(ScriptPlayTest, WaitsTakeTheirTimeAndDragsMoveScrollViews) {
  GameObject* canvas = Canvas();
  GameObject* view = rt.CreateObject("Scroll", canvas);
  view->AddComponent<RectTransform>()->sizeDelta = {800, 300};
  view->AddComponent<Image>();
  GameObject* content = rt.CreateObject("Content", view);
  auto* contentRect = content->AddComponent<RectTransform>();
  auto* scroll = view->AddComponent<ScrollRect>();
  scroll->content = contentRect;
  scroll->vertical = false;
  // With inertia the content could glide on after the release and miss the exact -300 expected
  // below.
  scroll->inertia = false;
  Run("wait 1\nscreenshot a.png\ndrag 0 0 -300 100 0.5\nscreenshot b.png\n");
  // One second of waiting plus half a second of dragging.
  EXPECT_GE(rt.time().unscaledTime, 1.5);
  EXPECT_NEAR(contentRect->anchoredPosition.x, -300, 1);
  // The drag also moves 100 units vertically, which the view must ignore because vertical
  // scrolling is off.
  EXPECT_EQ(contentRect->anchoredPosition.y, 0);
  EXPECT_EQ(shots, (std::vector<std::string>{"a.png", "b.png"}));
}

TEST_F(ScriptPlayTest, QuitEndsTheScript) {
  app::ScriptPlayer player(app::ParseScript("quit\ntap 0 0\n", "test"));
  // The empty screenshot callback is enough here because the script takes no screenshot. Quit is
  // reached in this first call, without a frame being run.
  player.BeforeFrame(rt, {});
  EXPECT_TRUE(player.quitRequested());
}

}  // namespace app_script_test
