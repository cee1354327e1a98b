// The parental gate: the year rule, typing and deleting (also faster than the boxes animate), the shake, the
// two ways out, the guarded action running at most once, and the permit as the only way to open an address.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <type_traits>

#include "core/dialogs/parental_control_controller.h"
#include "platform/runtime/log.h"
#include "tests/core/dialogs/dialog_test_support.h"

namespace test_parental_control {

using dialog_test_support::DialogFixture;
using dialog_test_support::TempFolder;

// Drives the parental gate from the request to its outcome. A page asks for the gate, keys are
// tapped on the virtual screen, and a birth year that gives an age from 16 to 150 runs the guarded
// action with a permit to open an address. Ages are counted from 2025, the date DialogFixture
// sets. The page's counters, the recording opener and a Ref to the gate show which way it ended. A
// gate must be opened or loaded before keys are typed. The last tests cover the permit, the
// address rule and the desktop opener.
constexpr const char* kStoreUrl = "https://play.example.com/store/apps/details?id=com.example.wobblepark";

// The screen that asks for the gate: its buttons, and what happened.
struct StorePage : rt::Component {
  int validated = 0;
  int closed = 0;
  // Grows by the bool that UrlOpener::Open returns, so an action that ran but had its address
  // refused leaves this behind validated.
  int opened = 0;
};

struct GateTest : DialogFixture {
  TempFolder folder;
  StorePage* page = nullptr;
  // A raw pointer that dangles once the gate has closed. Ask GateAlive() before using it after a
  // year that may have passed.
  ParentalControlController* gate = nullptr;

  GateTest() {
    // The spoken request comes from a clip of our own; every picture is left missing on purpose: the
    // dialog must work without its art.
    dialog_test_support::fs::create_directories(folder.path() / "sounds");
    // The clip is copied under the name the gate asks for, which lets a test count it as
    // "sounds/ask_for_help".
    dialog_test_support::fs::copy_file(std::string(WP_TEST_FIXTURES) + "/resources/base/sounds/beep.wav",
                                       folder.path() / "sounds/ask_for_help.wav");
    // Two roots: the temporary folder supplies the clip, the assets folder the dialog templates.
    rt().resources().SetRoots({folder.path(), WP_ASSETS_DIR});
    page = rt().CreateObject("StorePage")->AddComponent<StorePage>();
  }

  // Must return void for ASSERT_NE to compile. A failed ASSERT_NE leaves only this helper, not the
  // test that called it.
  void Open() {
    // The page is passed as the owner of both handlers. Once it is destroyed, neither may run, as
    // both write to it.
    gate = ParentalControlController::Request(
        page,
        [this](const rt::ExitPermit& permit) {
          ++page->validated;
          page->opened += rt::UrlOpener::Open(permit, kStoreUrl);
        },
        [this] { ++page->closed; });
    ASSERT_NE(gate, nullptr);
    gateRef = gate;
    clock->Frames(1);  // the gate starts
  }
  bool GateAlive() const { return static_cast<bool>(gateRef); }
  rt::Ref<ParentalControlController> gateRef;

  // Taps keys: digits, and 'x' for delete. Two frames per tap (33 ms): faster than the boxes animate.
  void Type(std::string_view keys) {
    // Set here as well as in Open, because some tests get their gate from LoadComponent. The gate
    // must still exist at this point.
    gateRef = gate;
    for (char k : keys) {
      // An accepted year closes the gate in the middle of the loop. The keys left over are
      // dropped, since tapping them would go through a dead pointer.
      if (!gateRef) return;
      std::string path = k == 'x' ? "ModalContainer/Delete" : std::string("ModalContainer/NumberPad/Key") + k;
      TapPart(gate, path);
    }
  }
  rt::GameObject* Key(char digit) { return Part(gate, std::string("ModalContainer/NumberPad/Key") + digit); }
  // Joins the texts of the boxes, and an empty box adds nothing: 1, 8, 7 and an empty fourth box
  // give "187". Compared with EnteredText(), it shows whether the display and the stored digits
  // agree.
  std::string Shown() const {
    std::string s;
    for (auto& d : gate->Digits) s += d->GetText();
    return s;
  }
  std::vector<std::string> Opened() const { return opener->opened(); }
};

struct YearCase {
  const char* name;
  const char* keys;
  bool passes;
  const char* entered;  // what the boxes hold afterwards when the gate stays
};

TEST_F(GateTest, YearsIn2025) {
  // After a rejection the four digits stay and a further digit replaces the last one. "18745" is
  // 1874 (age 151, rejected) and then 1875 (age 150, accepted). "20105" is 2010 (age 15) and then
  // 2015 (age 10), so it is rejected twice and the boxes end at 2015.
  const YearCase cases[] = {
      {"2009 is 16: passes", "2009", true, ""},
      {"2010 is 15: shakes", "2010", false, "2010"},
      {"1875 is 150: passes", "1875", true, ""},
      {"1874 is 151: shakes", "1874", false, "1874"},
      {"a year in the future shakes", "2031", false, "2031"},
      {"1, 9, delete, 9, 8, 0 is 1980: passes", "19x980", true, ""},
      {"a delete on the empty gate does nothing", "x1980", true, ""},
      {"deleting back to the start", "19xxx1980", true, ""},
      {"a fifth digit after a rejection replaces the fourth and validates again", "18745", true, ""},
      {"after a rejection, delete empties the fourth box", "1874x", false, "187"},
      {"delete after a rejection, then a good digit", "1874x5", true, ""},
      {"two rejections in a row", "20105", false, "2015"},
  };
  for (const YearCase& c : cases) {
    SCOPED_TRACE(c.name);
    page->validated = page->closed = page->opened = 0;
    // The opener's list keeps growing over the rows, so each row compares the size before and
    // after. The page's counters and the sound history are reset instead.
    auto before = Opened().size();
    runtime->audio().ClearHistory();
    Open();
    Type(c.keys);
    clock->Seconds(0.3);
    EXPECT_EQ(page->validated, c.passes ? 1 : 0);
    EXPECT_EQ(page->closed, 0);
    EXPECT_EQ(Opened().size() - before, c.passes ? 1u : 0u);
    EXPECT_EQ(Played("fx/success"), c.passes ? 1 : 0);
    EXPECT_EQ(GateAlive(), !c.passes);
    if (!c.passes) {
      // At least one and not exactly one, because "20105" is rejected twice.
      EXPECT_GE(Played("fx/plop"), 1);
      EXPECT_EQ(gate->EnteredText(), c.entered);
      EXPECT_EQ(Shown(), c.entered) << "the boxes show what will be validated";
      // An accepted gate has closed itself, but a rejected one stays open and must be removed
      // before the next row opens its own.
      rt().Destroy(gate->gameObject());
      clock->Frames(1);
    }
  }
  EXPECT_EQ(Opened().front(), kStoreUrl);
}

TEST_F(GateTest, ARejectedYearShakesThePanelSidewaysAndPutsItBack) {
  Open();
  rt::Transform& panel = gate->ModalContainer->transform();
  // Taken before any year is entered, so this is the true resting place that both shakes must
  // return to.
  rt::Vec3 rest = panel.localPosition();
  Type("2010");
  float maxDx = 0, maxDy = 0;
  // Samples the panel on each of ten frames, about 0.17 s, because a single look could fall on a
  // moment when the shake passes through the middle.
  for (int i = 0; i < 10; ++i) {
    clock->Frames(1);
    maxDx = std::max(maxDx, std::fabs(panel.localPosition().x - rest.x));
    maxDy = std::max(maxDy, std::fabs(panel.localPosition().y - rest.y));
  }
  EXPECT_GT(maxDx, 5.0f);
  EXPECT_LE(maxDx, 50.0f);
  EXPECT_EQ(maxDy, 0.0f) << "the shake is horizontal only";
  clock->Seconds(0.3);
  // An exact comparison: the panel must be put back on its start position, not merely near it.
  EXPECT_EQ(panel.localPosition(), rest);
  // A second wrong year while the first shake still runs ends back at rest too.
  Type("5");
  clock->Frames(3);
  // The 5 made 2015 and this makes 2016, both too young. If the second shake took the already
  // displaced panel as its resting place, the panel would end up off centre.
  Type("6");
  clock->Seconds(0.4);
  EXPECT_EQ(panel.localPosition(), rest);
  // One for each rejected year: 2010, 2015 and 2016.
  EXPECT_EQ(Played("fx/plop"), 3);
}

TEST_F(GateTest, TypingFasterThanTheBoxesAnimateLosesNothing) {
  Open();
  rt::GameObject* one = Key('1');
  rt::GameObject* nine = Key('9');
  // All in one frame: 1, 9, delete, 9 while the boxes are still growing and shrinking.
  gate->NumberClicked(one);
  // Direct calls are needed here, since a tap takes two frames and would give the boxes time to
  // animate between the keys.
  gate->NumberClicked(nine);
  gate->DeleteClicked();
  gate->NumberClicked(nine);
  clock->Seconds(0.2);
  EXPECT_EQ(gate->EnteredText(), "19");
  EXPECT_EQ(Shown(), "19");
  EXPECT_EQ(gate->Digits[1]->transform().localScale().x, 1.0f) << "the new digit is not cleared by the old delete";
  // A box without a digit is scaled to 0, a filled one to 1.
  EXPECT_EQ(gate->Digits[2]->transform().localScale().x, 0.0f);

  // Two deletes in one frame take back two digits, judged on the digits, not on the boxes' texts.
  gate->DeleteClicked();
  gate->DeleteClicked();
  clock->Seconds(0.2);
  EXPECT_EQ(gate->EnteredText(), "");
  EXPECT_EQ(Shown(), "");
  // currentDigit counts the digits entered and is the index of the next box to fill, so it is back
  // at 0 after both deletes.
  EXPECT_EQ(gate->currentDigit, 0);
  Type("1980");
  EXPECT_EQ(page->validated, 1);
}

TEST_F(GateTest, TheGuardedActionRunsOnceHoweverFastTheLastDigitIsTapped) {
  Open();
  Type("198");
  rt::GameObject* zero = Key('0');
  // Remembered now, because the key goes away with the gate once the year is accepted.
  rt::Vec2 zeroAt = CenterOf(zero);
  // Delivered twice in one frame, and tapped again right after.
  gate->NumberClicked(zero);
  gate->NumberClicked(zero);
  // The first 0 completes 1980. The second 0, this direct call and the two taps are four more
  // chances to validate, and none of them may run the action again.
  gate->ValidateYear();
  clock->Tap(zeroAt);
  clock->Tap(zeroAt);
  clock->Seconds(0.2);
  EXPECT_EQ(page->validated, 1);
  EXPECT_EQ(page->opened, 1);
  EXPECT_EQ(Opened().size(), 1u);
}

TEST_F(GateTest, ItsButtonsAreOffBeforeTheGuardedActionRuns) {
  gate = ParentalControlController::LoadComponent();
  ASSERT_NE(gate, nullptr);
  // Starts at -1 so that a handler that never ran can't be mistaken for one that found no live
  // button.
  int validated = 0, liveButtons = -1;
  gate->OnParentalControlValidated.Subscribe([&](ParentalControlController* sender, const ParentalControlValidatedArgs&) {
    ++validated;
    liveButtons = 0;
    // Adds 1 for each control that still accepts input, so 0 means the whole gate was switched off
    // before the handlers were called.
    for (auto* b : sender->gameObject()->GetComponentsInChildren<rt::Selectable>(true)) liveButtons += b->interactable;
    // A handler that taps again (re-entrancy) must not validate a second time.
    sender->NumberClicked(sender->transform().Find("ModalContainer/NumberPad/Key0")->gameObject());
  });
  clock->Frames(1);
  Type("1990");
  EXPECT_EQ(validated, 1);
  EXPECT_EQ(liveButtons, 0);
}

TEST_F(GateTest, ClosingRunsOnlyTheClosedHandler) {
  Open();
  Type("19");
  // Drops the ticks of the two digits, so that the one counted below belongs to the Close button.
  runtime->audio().ClearHistory();
  TapPart(gate, "ModalContainer/Close");
  clock->Seconds(0.2);
  EXPECT_EQ(page->closed, 1);
  EXPECT_EQ(page->validated, 0);
  EXPECT_TRUE(Opened().empty());
  EXPECT_FALSE(GateAlive());
  EXPECT_EQ(Played("fx/tick"), 1);
}

TEST_F(GateTest, AnUnreadableYearIsRejected) {
  struct Label {
    char key;
    const char* text;
  };
  // The gate takes the digit from the key's label, not from its object name, so changing the label
  // changes the year: with "A" on the 9 key, typing 1980 enters "1A80".
  for (Label l : {Label{'9', "A"}, Label{'9', " "}, Label{'9', ""}, Label{'9', "\xd9\xa9"}}) {
    SCOPED_TRACE(l.text);
    Open();
    Key(l.key)->GetComponentInChildren<rt::Text>()->SetText(l.text);
    rt::LogCapture log;
    Type("1980");
    // Typing on after the rejection replaces the fourth digit each time. With the label "A" the
    // tries are "1A81", "1A8A", "1A8A" and "1A80", and each must be refused without an exception.
    Type("1990");
    clock->Seconds(0.3);
    EXPECT_EQ(page->validated, 0);
    EXPECT_TRUE(GateAlive());
    // The empty label is excused from the log check: it adds no character, so what remains may
    // still read as a number, only not as an accepted year.
    EXPECT_TRUE(log.Contains("is not a year") || std::string(l.text).empty());
    rt().Destroy(gate->gameObject());
    clock->Frames(1);
  }
  EXPECT_EQ(rt().escapedExceptions(), 0u);
}

TEST_F(GateTest, YearRule) {
  struct Case {
    const char* text;
    std::optional<int> year;
  };
  // Spaces around the number are ignored, but a space inside it, a letter or a sign makes it
  // unreadable. "0000" does parse, to 0, and is left to the age rule. "9999999999" is beyond a
  // 32-bit int and must give no value instead of a wrapped one.
  for (Case c : {Case{"1980", 1980}, Case{" 1980 ", 1980}, Case{"0000", 0}, Case{"", {}}, Case{"19 0", {}},
                 Case{"19a0", {}}, Case{"-980", {}}, Case{"+980", {}}, Case{"9999999999", {}}}) {
    EXPECT_EQ(ParentalControlController::ParseYear(c.text), c.year) << '"' << c.text << '"';
  }
  struct Age {
    int year, now;
    bool accepted;
  };
  // The age is now minus year, with both ends included: 16 and 150 pass, 15 and 151 don't. 2030
  // gives -5 and 0 gives 2025, both refused. 2013 in 2029 is 16 again, so the limit moves with the
  // current year.
  for (Age a : {Age{2009, 2025, true}, Age{2010, 2025, false}, Age{1875, 2025, true}, Age{1874, 2025, false},
                Age{2030, 2025, false}, Age{0, 2025, false}, Age{2013, 2029, true}}) {
    EXPECT_EQ(ParentalControlController::IsAcceptedYear(a.year, a.now), a.accepted) << a.year << " in " << a.now;
  }
}

TEST_F(GateTest, StartsEmptyInFrontOfEverythingAndAsksForAnAdult) {
  Open();
  EXPECT_EQ(gate->currentDigit, 0);
  EXPECT_EQ(Shown(), "");
  rt::Canvas* canvas = gate->ModalCanvas.get();
  ASSERT_NE(canvas, nullptr);
  // A different layer from the result dialog's "modal1".
  EXPECT_EQ(canvas->sortingLayerName, "modal2");
  EXPECT_TRUE(canvas->overrideSorting);
  EXPECT_EQ(canvas->referenceResolution, (rt::Vec2{2208, 1242}));
  EXPECT_EQ(Played("sounds/ask_for_help"), 1);
  ASSERT_NE(gate->AskForHelp, nullptr);
  EXPECT_EQ(Part(gate, "ModalContainer/Title")->GetComponent<rt::Text>()->GetText(),
            LocalizationManager::instance().TranslateText("ParentalControl_Title"));
  EXPECT_EQ(Part(gate, "ModalContainer/Instruction")->GetComponent<rt::Text>()->GetText(),
            LocalizationManager::instance().TranslateText("ParentalControl_Text"));

  // Every press ticks.
  Type("1x");
  // The digit and the delete tick once each.
  EXPECT_EQ(Played("fx/tick"), 2);
}

TEST_F(GateTest, PortraitScreensGetThePortraitGate) {
  for (bool portrait : {false, true}) {
    SCOPED_TRACE(portrait ? "portrait" : "landscape");
    // Set before Open, because the screen's shape at that time decides which template is loaded.
    rt().input().camera().SetScreenSize(portrait ? 1242 : 2208, portrait ? 2208 : 1242);
    page->validated = 0;
    Open();
    EXPECT_EQ(gate->gameObject()->name(), portrait ? "ParentalControlPortrait" : "ParentalControl");
    EXPECT_EQ(gate->ModalCanvas->referenceResolution, portrait ? (rt::Vec2{1242, 2208}) : (rt::Vec2{2208, 1242}));
    Type("1874");
    EXPECT_TRUE(GateAlive());
    // Turns the rejected 1874 into 1875, which passes and closes the gate, so the next round
    // starts without one.
    Type("5");
    clock->Seconds(0.3);
    EXPECT_EQ(page->validated, 1);
  }
}

TEST_F(GateTest, AnOwnerThatIsGoneGetsNothingAndNothingLeaves) {
  Open();
  rt().Destroy(page->gameObject());
  // Lets the page's destruction take effect before a digit is typed. The page pointer must not be
  // read from here on, so the opener's list is the evidence that the action didn't run.
  clock->Frames(1);
  Type("1980");
  clock->Seconds(0.2);
  EXPECT_FALSE(GateAlive());
  EXPECT_TRUE(Opened().empty());
}

TEST_F(GateTest, AGateThatCannotBeMadeClosesAtOnce) {
  TempFolder empty;
  // With only an empty folder as root the template can't be found, so the gate can't be built.
  rt().resources().SetRoots({empty.path()});
  int closed = 0;
  rt::LogCapture log;
  auto* g = ParentalControlController::Request(page, [](const rt::ExitPermit&) { FAIL(); }, [&] { ++closed; });
  EXPECT_EQ(g, nullptr);
  // Checked without running a frame: the closed handler has already been called when Request
  // returns null, so the caller isn't left waiting.
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(log.Contains("prefab/ParentalControl"));
}

// ---- the permit and the opener ----

static_assert(!std::is_default_constructible_v<rt::ExitPermit>, "only the gate makes permits");
// Handlers receive the permit by reference. Giving it a copy or move constructor would let one
// store it for later, so doing that stops the build here.
static_assert(!std::is_copy_constructible_v<rt::ExitPermit> && !std::is_move_constructible_v<rt::ExitPermit>,
              "a permit cannot be kept after the gate's success handlers");

TEST_F(GateTest, APermitOpensOneAcceptedAddress) {
  gate = ParentalControlController::LoadComponent();
  std::vector<bool> results;
  gate->OnParentalControlValidated.Subscribe([&](ParentalControlController*, const ParentalControlValidatedArgs& a) {
    // The order matters. A refused address doesn't use up the permit, so the second call still
    // succeeds. That one spends it, and both the repeat and the direct Consume() return false.
    results.push_back(rt::UrlOpener::Open(a.permit, "file:///etc/passwd"));
    results.push_back(rt::UrlOpener::Open(a.permit, kStoreUrl));
    results.push_back(rt::UrlOpener::Open(a.permit, kStoreUrl));
    results.push_back(a.permit.Consume());
  });
  clock->Frames(1);
  Type("1980");
  EXPECT_EQ(results, (std::vector<bool>{false, true, false, false}));
  EXPECT_EQ(Opened(), std::vector<std::string>{kStoreUrl});
}

TEST(UrlOpenerTest, OnlyWebAndStoreAddresses) {
  struct Case {
    const char* url;
    bool allowed;
  };
  for (Case c : {Case{"https://play.example.com/store/apps/details?id=a.b&referrer=utm_source%3Dwp", true},
                 Case{"http://example.com", true}, Case{"HTTPS://Example.com/x", true},
                 Case{"market://details?id=com.example.app", true}, Case{"itms-apps://apps.example.com/app/id1", true},
                 Case{"https://", false}, Case{"https:///path", false}, Case{"https:example.com", false},
                 Case{"file:///etc/passwd", false}, Case{"javascript:alert(1)", false}, Case{"/usr/bin/xterm", false},
                 Case{"--help", false}, Case{"https://exa mple.com", false}, Case{"https://example.com/\n-x", false},
                 Case{"", false}, Case{"mailto:someone@example.com", false}, Case{"settings://", false}}) {
    EXPECT_EQ(rt::UrlOpener::IsAllowedUrl(c.url), c.allowed) << c.url;
  }
}

TEST_F(GateTest, TheDesktopOpenerGetsTheAddressAsOneArgumentWithoutAShell) {
  // A stand-in for xdg-open that writes down how many arguments it got and what they were.
  dialog_test_support::fs::path script = folder.path() / "opener.sh";
  dialog_test_support::fs::path out = folder.path() / "args.txt";
  dialog_test_support::fs::path pwned = folder.path() / "pwned";
  {
    std::ofstream s(script);
    // Writes the argument count on the first line and then each argument on its own line. The text
    // goes to a .tmp file that is renamed at the end, so the waiting loop below never finds a
    // half-written result.
    s << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << out.string() << ".tmp'\nmv '" << out.string() << ".tmp' '"
      << out.string() << "'\n";
  }
  // The script needs the execute permission to be started as a program.
  dialog_test_support::fs::permissions(script, dialog_test_support::fs::perms::owner_all);
  // Takes the place of the fixture's recording opener for the rest of this test, so a real process
  // is started.
  rt::ScopedUrlOpenerBackend desktop(std::make_shared<rt::DesktopUrlOpener>(script.string()));
  // Full of characters that a shell would expand, split or treat as quotes. The %20 stands in for
  // a space, which the address rule would refuse.
  const std::string url = "https://example.com/a?x=1&y=$(touch%20" + pwned.string() + ");z='q'`id`|cat";

  gate = ParentalControlController::LoadComponent();
  bool launched = false;
  gate->OnParentalControlValidated.Subscribe(
      [&](ParentalControlController*, const ParentalControlValidatedArgs& a) { launched = rt::UrlOpener::Open(a.permit, url); });
  clock->Frames(1);
  Type("1980");
  ASSERT_TRUE(launched);
  // The script runs as its own process in real time, which the virtual clock doesn't advance. The
  // wait is at most 500 times 20 ms, or 10 seconds.
  for (int i = 0; i < 500 && !dialog_test_support::fs::exists(out); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::ifstream in(out);
  std::string count, arg;
  std::getline(in, count);
  std::getline(in, arg);
  EXPECT_EQ(count, "1");
  // Must match to the last character, which shows that nothing on the way split or expanded the
  // address.
  EXPECT_EQ(arg, url);
  EXPECT_FALSE(dialog_test_support::fs::exists(pwned));
}

}  // namespace test_parental_control
