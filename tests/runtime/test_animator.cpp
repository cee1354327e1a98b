// Animators: transitions on triggers and bools, curves on children, events, freezing, bad files.
#include <gtest/gtest.h>

#include <functional>

#include "platform/runtime/animator.h"
#include "platform/runtime/log.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/render.h"
#include "platform/runtime/resources.h"
#include "platform/runtime/runtime.h"

using namespace rt;

namespace animator_test {

// Sixty frames make one second, so 15 frames are 0.25 s throughout these tests.
constexpr float kDt = 1.0f / 60;

// Receives the events of the clips and writes down what it was called with.
struct Receiver : Component {
  // Each entry is the method name, followed by a space and the argument if the event carries one,
  // such as "OnOpened 2".
  std::vector<std::string> calls;
  std::vector<std::string>* journal = nullptr;  // also written here (outlives the component)
  std::function<void()> onAct;                  // what the "Act" event does besides writing it down
  // The journal gets its copy first because the second push moves the string away; in the other
  // order the journal would receive a moved-from string.
  void Note(std::string s) {
    if (journal) journal->push_back(s);
    calls.push_back(std::move(s));
  }
  void OnOpenStarted() { Note("OnOpenStarted"); }
  void OnLidOpened(std::string s) { Note("OnLidOpened " + s); }
  void OnOpened(int n) { Note("OnOpened " + std::to_string(n)); }
  void Tick() { Note("Tick"); }
  void Half() { Note("Half"); }
  // Written down before the action runs, as the action may destroy or disable the animator's
  // object. Nothing of the component is touched after the action.
  void Act() {
    Note("Act");
    if (onAct) onAct();
  }
  // Compares whole entries, so an event with an argument is counted as "OnLidOpened lid", not by
  // its method name alone.
  size_t Count(const std::string& call) const { return static_cast<size_t>(std::count(calls.begin(), calls.end(), call)); }
  // The strings are the names that the "method" entries of the clips refer to. A method missing
  // here cannot be called by an event.
  static void Reflect(auto& t) {
    t.Method("OnOpenStarted", &Receiver::OnOpenStarted);
    t.Method("OnLidOpened", &Receiver::OnLidOpened);
    t.Method("OnOpened", &Receiver::OnOpened);
    t.Method("Tick", &Receiver::Tick);
    t.Method("Half", &Receiver::Half);
    t.Method("Act", &Receiver::Act);
  }
};

// Owns a runtime and the gift built last. Tests that go through several cases destroy the gift and
// run a frame of length 0 before they call BuildGift again, which points all the members at the
// new objects.
struct AnimatorTest : ::testing::Test {
  Runtime rt;
  GameObject* gift = nullptr;
  GameObject* lid = nullptr;
  GameObject* confetti = nullptr;
  SpriteRenderer* glow = nullptr;
  Receiver* receiver = nullptr;
  Animator* animator = nullptr;

  // Template files name the component by this string, as the TestGift template does, so the two
  // have to match.
  void SetUp() override { rt.registry().Add<Receiver>("AnimatorTestReceiver"); }

  // The example gift: Gift (animator, receiver) > Lid > Glow (sprite), and an inactive Confetti.
  Animator* BuildGift(const std::string& controller = "animations/examples/gift") {
    // Clips find their targets by path below the animator's object, for example "Lid" or
    // "Lid/Glow", so these names and this nesting have to agree with the example files.
    gift = rt.CreateObject("Gift");
    receiver = gift->AddComponent<Receiver>();
    lid = rt.CreateObject("Lid", gift);
    glow = rt.CreateObject("Glow", lid)->AddComponent<SpriteRenderer>();
    confetti = rt.CreateObject("Confetti", gift);
    confetti->SetActive(false);
    animator = gift->AddComponent<Animator>();
    // Tests run one frame after this before they expect a current state.
    animator->controller = controller;
    return animator;
  }
  void Frames(int n, float dt = kDt) {
    for (int i = 0; i < n; ++i) rt.Frame(dt);
  }
  // A controller with one looping state "Loop" on the given clip, and the clip.
  void LoopingFiles(const std::string& clip) {
    // The path has to equal the "clip" entry of the controller below, which is how the state finds
    // its clip.
    rt.resources().AddMemoryText("animations/test/loop_clip", clip);
    rt.resources().AddMemoryText("animations/test/loop", R"({"states": [
      {"name": "Loop", "clip": "animations/test/loop_clip", "loop": true}]})");
  }
};

TEST_F(AnimatorTest, ATriggerStartsTheTransitionAndTheClipDrivesChildrenAtSampleTimes) {
  BuildGift();
  Frames(1);
  EXPECT_EQ(animator->currentStateName(), "Closed");
  Frames(10);
  EXPECT_EQ(animator->currentStateName(), "Closed") << "no transition without its trigger";

  animator->SetTrigger("Open");
  Frames(1);  // the transition's step shows the new state's time 0
  ASSERT_EQ(animator->currentStateName(), "Opening");
  EXPECT_EQ(animator->normalizedTime(), 0);
  EXPECT_EQ(gift->transform().localRotation(), 0) << "the open clip puts the idle wobble back";

  // Expected values by frame. The glow shows how they come about: its alpha falls evenly from 1 at
  // 0.5 s to 0.5 at 1 s, so frame 39, at 0.65 s, gives 0.85 and frame 45, at 0.75 s, gives 0.75.
  struct Sample {
    int frame;  // frames after the transition's step
    float lidY, lidRotation, glowAlpha, scale;
    bool confettiActive;
  } samples[] = {
      {0, 0, 0, 0, 1, false},
      {15, 60, -10, 0.5f, 1.2f, false},  // 0.25 s: linear halfway
      {30, 120, -20, 1, 1, true},        // 0.5 s: the constant key starts, confetti shown
      {39, 120, -20, 0.85f, 1, true},    // 0.65 s: the rotation still held by the constant key
      {45, 120, 0, 0.75f, 1, true},      // 0.75 s
  };
  int at = 0;
  for (const Sample& s : samples) {
    // Runs just the difference to the previous sample, here 0, 15, 15, 9 and 6 frames, so the
    // samples must be in rising order.
    Frames(s.frame - at);
    at = s.frame;
    SCOPED_TRACE(testing::Message() << "frame " << s.frame);
    EXPECT_NEAR(lid->transform().localPosition().y, s.lidY, 1e-3);
    EXPECT_NEAR(lid->transform().localRotation(), s.lidRotation, 1e-3);
    EXPECT_NEAR(glow->color.a, s.glowAlpha, 1e-4);
    EXPECT_NEAR(gift->transform().localScale().x, s.scale, 1e-4);
    EXPECT_NEAR(gift->transform().localScale().y, s.scale, 1e-4);
    EXPECT_EQ(confetti->activeSelf(), s.confettiActive);
    // The clip lasts 1 s, so normalized time and seconds are the same number here.
    EXPECT_NEAR(animator->normalizedTime(), s.frame / 60.0f, 1e-4);
  }
  // Frame 45 plus 20 is 65, or about 1.08 s, which lies past the clip's end at 1 s.
  Frames(20);  // past the end: exit time 1 goes on to "Open", which animates nothing
  EXPECT_EQ(animator->currentStateName(), "Open");
  EXPECT_NEAR(lid->transform().localPosition().y, 120, 1e-3);
  EXPECT_NEAR(glow->color.a, 0.5f, 1e-4) << "the last frame of the clip stays";
}

// The same clip is played with very different frame lengths, and the list of calls has to come out
// the same each time.
TEST_F(AnimatorTest, EventsFireOncePerPassInOrderEvenWhenAFrameSkipsThem) {
  const std::vector<std::string> expected = {"OnOpenStarted", "OnLidOpened lid", "OnOpened 2"};
  struct Pattern {
    const char* name;
    // Each list adds up to more than the clip's 1 s: 70 small frames make about 1.17 s and four of
    // 0.3 make 1.2 s. That way the last event is passed and the state goes on to "Open".
    std::vector<float> frames;  // deltas after the frame that enters "Opening"
  } patterns[] = {
      {"small frames", std::vector<float>(70, kDt)},
      {"one long frame over every event", {2.0f}},
      {"frames landing on the event times", {0.5f, 0.5f, 0.5f}},
      {"uneven frames", {0.3f, 0.3f, 0.3f, 0.3f}},
  };
  for (const Pattern& p : patterns) {
    SCOPED_TRACE(p.name);
    BuildGift();
    Frames(1);
    animator->SetTrigger("Open");
    Frames(1);
    ASSERT_FALSE(receiver->calls.empty());
    EXPECT_EQ(receiver->calls.back(), "OnOpenStarted") << "the event at time 0 fires as the state starts";
    for (float dt : p.frames) rt.Frame(dt);
    std::vector<std::string> opening;
    // The idle clip of "Closed" sends "Tick" before the trigger is used, so those calls are left
    // out of the comparison.
    for (auto& c : receiver->calls)
      if (c != "Tick") opening.push_back(c);
    EXPECT_EQ(opening, expected);
    EXPECT_EQ(animator->currentStateName(), "Open");
    rt.Destroy(gift);
    // A frame of length 0 lets the old gift go before the next one is built, without moving any
    // clip time on.
    rt.Frame(0);
  }
}

TEST_F(AnimatorTest, LoopingEventsFireOncePerLoopIncludingTimeZero) {
  // After the step at time 0 each pattern runs 1.1 s. That passes "Tick" at 0, 0.5 and 1.0 and
  // "Half" at 0.25 and 0.75, while the next "Half" at 1.25 is not reached.
  LoopingFiles(R"({"length": 0.5, "events": [{"time": 0, "method": "Tick"}, {"time": 0.25, "method": "Half"}]})");
  struct Pattern {
    const char* name;
    // The frames of exactly 0.5 s end on the loop's seam, where an event at time 0 could easily
    // fire twice or be lost.
    std::vector<float> frames;  // after the first step, which shows time 0
  } patterns[] = {
      {"small frames", std::vector<float>(66, kDt)},  // 1.1 s: loops start at 0, 0.5 and 1.0
      {"one long frame", {1.1f}},
      {"frames of exactly one loop", {0.5f, 0.5f, 0.1f}},
  };
  for (const Pattern& p : patterns) {
    SCOPED_TRACE(p.name);
    BuildGift("animations/test/loop");
    Frames(1);
    EXPECT_EQ(receiver->calls, std::vector<std::string>{"Tick"});
    for (float dt : p.frames) rt.Frame(dt);
    EXPECT_EQ(receiver->Count("Tick"), 3u);
    EXPECT_EQ(receiver->Count("Half"), 2u);
    // Time keeps counting in clip lengths over all loops: 1.1 s divided by 0.5 s is 2.2.
    EXPECT_NEAR(animator->normalizedTime(), 2.2f, 1e-3) << "not wrapped";
    rt.Destroy(gift);
    rt.Frame(0);
  }
}

TEST_F(AnimatorTest, LoopingStatesWrapAndOthersHoldTheirLastFrame) {
  // The curve has no path, so it moves the animator's own object.
  rt.resources().AddMemoryText("animations/test/slide", R"({"length": 1, "curves": [
    {"property": "position.x", "keys": [[0, 0], [1, 100]]}]})");
  for (bool loop : {true, false}) {
    SCOPED_TRACE(loop ? "looping" : "not looping");
    // Both rounds use the same path with a different loop flag, and each round's new animator has
    // to follow the text of its own round.
    rt.resources().AddMemoryText("animations/test/slider", std::string(R"({"states": [
      {"name": "Slide", "clip": "animations/test/slide", "loop": )") + (loop ? "true" : "false") + "}]}");
    GameObject* o = rt.CreateObject("Slider");
    auto* a = o->AddComponent<Animator>();
    a->controller = "animations/test/slider";
    Frames(1);
    Frames(90);  // 1.5 s
    // At 1.5 s the looping clip is at 0.5 s of its second pass, which gives 50. The other one
    // stays on its last key, 100.
    EXPECT_NEAR(o->transform().localPosition().x, loop ? 50 : 100, 1e-2);
    // Normalized time runs on past 1 in both cases, even where the picture stands still.
    EXPECT_NEAR(a->normalizedTime(), 1.5f, 1e-3);
    rt.Destroy(o);
    rt.Frame(0);
  }
}

TEST_F(AnimatorTest, BoolsMoveBetweenStatesAndAnAnyStateTransitionDoesNotRestartItsTarget) {
  BuildGift();
  Frames(1);
  EXPECT_FALSE(animator->GetBool("Hidden"));
  animator->SetBool("Hidden", true);
  // The new value can be read at once; the state follows in the next frame.
  EXPECT_TRUE(animator->GetBool("Hidden"));
  Frames(1);
  EXPECT_EQ(animator->currentStateName(), "Away");
  Frames(30);
  EXPECT_EQ(animator->currentStateName(), "Away");
  animator->SetBool("Hidden", false);
  Frames(1);
  EXPECT_EQ(animator->currentStateName(), "Closed");
  // Taken just after "Closed" was entered. The idle clip sends "Tick" at its time 0, so entering
  // the state again would raise the count.
  const size_t ticks = receiver->Count("Tick");
  Frames(30);  // half of the idle loop
  EXPECT_EQ(receiver->Count("Tick"), ticks) << "\"Closed\" plays on; it is not entered again";

  // A looping state entered from any state counts its passes, not re-entries, while the bool stays true.
  rt.resources().AddMemoryText("animations/test/walk_clip", R"({"length": 1, "events": [{"time": 0, "method": "Tick"}]})");
  rt.resources().AddMemoryText("animations/test/walker", R"({
    "parameters": [{"name": "Walk", "type": "bool"}],
    "states": [{"name": "Idle"}, {"name": "Walking", "clip": "animations/test/walk_clip", "loop": true}],
    "transitions": [{"from": "any", "to": "Walking", "conditions": [{"param": "Walk"}]},
                    {"from": "Walking", "to": "Idle", "conditions": [{"param": "Walk", "is": false}]}]})");
  GameObject* walker = rt.CreateObject("Walker");
  auto* r = walker->AddComponent<Receiver>();
  auto* a = walker->AddComponent<Animator>();
  a->controller = "animations/test/walker";
  a->SetBool("Walk", true);  // before its first step
  // The clip lasts 1 s and 30 frames are half of it, so one pass means one "Tick". A transition
  // that restarted its own target would send many more while the bool stays true.
  Frames(30);
  EXPECT_EQ(a->currentStateName(), "Walking");
  EXPECT_EQ(r->Count("Tick"), 1u);
  a->SetBool("Walk", false);
  Frames(1);
  EXPECT_EQ(a->currentStateName(), "Idle");
}

TEST_F(AnimatorTest, TriggersWaitToBeConsumedAndResetTriggerDropsThem) {
  BuildGift();
  Frames(1);
  animator->SetBool("Hidden", true);
  animator->SetTrigger("Open");  // "Away" has no transition on it: the trigger waits
  Frames(5);
  EXPECT_EQ(animator->currentStateName(), "Away");
  animator->SetBool("Hidden", false);
  // One frame takes one transition: first "Away" to "Closed", and in the next frame the waiting
  // trigger leads on to "Opening".
  Frames(1);
  EXPECT_EQ(animator->currentStateName(), "Closed");
  Frames(1);
  EXPECT_EQ(animator->currentStateName(), "Opening") << "the waiting trigger is used in \"Closed\"";
  animator->Play("Closed");
  // A trigger that was still set would leave "Closed" within these frames.
  Frames(5);
  EXPECT_EQ(animator->currentStateName(), "Closed") << "the transition used the trigger up";

  animator->Play("Closed");
  animator->SetTrigger("Open");
  // Dropped before a frame has run, so no transition ever sees the trigger.
  animator->ResetTrigger("Open");
  Frames(5);
  EXPECT_EQ(animator->currentStateName(), "Closed");
}

TEST_F(AnimatorTest, ExitTimesOfLoopingStatesComeOncePerLoop) {
  rt.resources().AddMemoryText("animations/test/idle", R"({"length": 1})");
  rt.resources().AddMemoryText("animations/test/leaver", R"({
    "parameters": [{"name": "Go", "type": "trigger"}],
    "states": [{"name": "Idle", "clip": "animations/test/idle", "loop": true}, {"name": "Gone"}],
    "transitions": [{"from": "Idle", "to": "Gone", "exitTime": 0.5, "conditions": [{"param": "Go"}]}]})");
  GameObject* o = rt.CreateObject("Leaver");
  auto* a = o->AddComponent<Animator>();
  a->controller = "animations/test/leaver";
  Frames(1);
  Frames(36);  // 0.6: just past this loop's exit point
  a->SetTrigger("Go");
  // 36 plus 50 frames are 86, about 1.43 s. The exit points lie at 0.5 s and 1.5 s, so the trigger
  // set at 0.6 s came too late for the first and has to wait for the second.
  Frames(50);  // 1.43
  EXPECT_EQ(a->currentStateName(), "Idle") << "waits for the next loop's exit point";
  // 91 frames are about 1.52 s, just past the exit point at 1.5 s.
  Frames(5);  // 1.52
  EXPECT_EQ(a->currentStateName(), "Gone");
}

TEST_F(AnimatorTest, TimeScaleZeroDisabledAnimatorsAndInactiveObjectsFreeze) {
  // The functions take the fixture as an argument and look up the animator and gift when called,
  // because each case builds new ones.
  struct Freeze {
    const char* name;
    std::function<void(AnimatorTest&)> on, off;
  } freezes[] = {
      {"time scale 0", [](AnimatorTest& t) { t.rt.time().timeScale = 0; },
       [](AnimatorTest& t) { t.rt.time().timeScale = 1; }},
      {"disabled animator", [](AnimatorTest& t) { t.animator->SetEnabled(false); },
       [](AnimatorTest& t) { t.animator->SetEnabled(true); }},
      {"inactive object", [](AnimatorTest& t) { t.gift->SetActive(false); },
       [](AnimatorTest& t) { t.gift->SetActive(true); }},
  };
  for (const Freeze& f : freezes) {
    SCOPED_TRACE(f.name);
    BuildGift();
    Frames(1);
    animator->SetTrigger("Open");
    // The first of the 16 frames takes the transition and shows time 0; the other 15 make up the
    // 0.25 s.
    Frames(16);  // 0.25 s into "Opening"
    const float y = lid->transform().localPosition().y;
    const float t = animator->normalizedTime();
    const size_t calls = receiver->calls.size();
    f.on(*this);
    // One second, enough to finish the clip if anything were still running.
    Frames(60);
    // Compared exactly, since a frozen animator must not take even a small step.
    EXPECT_EQ(lid->transform().localPosition().y, y);
    EXPECT_EQ(animator->normalizedTime(), t);
    EXPECT_EQ(receiver->calls.size(), calls) << "no events";
    f.off(*this);
    // 15 more frames bring the clip to 0.5 s, where the lid reaches 120. Had the frozen second
    // been counted, the clip would already be over.
    Frames(15);
    EXPECT_NEAR(lid->transform().localPosition().y, 120, 1e-3) << "goes on where it stopped";
    EXPECT_EQ(receiver->Count("OnLidOpened lid"), 1u);
    rt.Destroy(gift);
    rt.Frame(0);
  }
}

TEST_F(AnimatorTest, MalformedFilesAreNamedAndTheAnimatorDoesNothing) {
  // Its single key would put the lid at 5 from the start, so the lid still being at 0 below shows
  // that the clip was not played.
  const char* goodClip = R"({"length": 1, "curves": [{"path": "Lid", "property": "position.y", "keys": [[0, 5]]}]})";
  struct Case {
    const char* name;
    // The text is stored under the path "animations/test/bad", which is why the expected messages
    // begin with that name.
    const char* controller;  // null: no controller file at all
    const char* clip;
    // Parts of log lines that must all appear. They name the file and the place in it, such as
    // states[0].clip. For a clip with an unknown property two lines are expected: one from the
    // clip's file and one from the controller that uses it.
    std::vector<std::string> fragments;
  } cases[] = {
      {"broken JSON", "{\"states\": [\n  {\"name\": \"A\",}]}", goodClip,
       {"animations/test/bad.json: malformed JSON at line 2"}},
      {"unknown target state",
       R"({"states": [{"name": "A", "clip": "animations/test/bad_clip"}], "transitions": [{"from": "A", "to": "B", "exitTime": 1}]})",
       goodClip, {"animations/test/bad.json: transitions[0].to: no state named \"B\""}},
      {"misspelt key", R"({"states": [{"name": "A", "lop": true}]})", goodClip,
       {"animations/test/bad.json: states[0]: unknown key \"lop\""}},
      {"condition on a missing parameter",
       R"({"states": [{"name": "A"}], "transitions": [{"from": "any", "to": "A", "conditions": [{"param": "Go"}]}]})",
       goodClip, {"transitions[0].conditions[0].param: no parameter named \"Go\""}},
      {"missing clip file", R"({"states": [{"name": "A", "clip": "animations/test/nowhere"}]})", goodClip,
       {"animations/test/bad.json: states[0].clip: no clip file \"animations/test/nowhere\""}},
      {"unknown property in the clip", R"({"states": [{"name": "A", "clip": "animations/test/bad_clip"}]})",
       R"({"curves": [{"path": "Lid", "property": "position.w", "keys": [[0, 1]]}]})",
       {"animations/test/bad_clip.json: curves[0].property: unknown property \"position.w\"",
        "animations/test/bad.json: states[0].clip: the clip \"animations/test/bad_clip\" is malformed"}},
      {"bad key in the clip", R"({"states": [{"name": "A", "clip": "animations/test/bad_clip"}]})",
       R"({"curves": [{"path": "Lid", "property": "position.y", "keys": [[0, 1], [0.5]]}]})",
       {"animations/test/bad_clip.json: curves[0].keys[1]: a key is [time, value]"}},
      {"event after the end", R"({"states": [{"name": "A", "clip": "animations/test/bad_clip"}]})",
       R"({"length": 1, "events": [{"time": 2, "method": "Tick"}]})",
       {"animations/test/bad_clip.json: events: the event \"Tick\" at 2 s lies after the clip's length 1 s"}},
      {"no controller file", nullptr, goodClip, {"animations/test/bad"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, the controller of the case before would still be found in the case that has
    // none.
    rt.resources().ClearMemoryTexts();
    if (c.controller) rt.resources().AddMemoryText("animations/test/bad", c.controller);
    rt.resources().AddMemoryText("animations/test/bad_clip", c.clip);
    // Created for each case and before the gift, so it holds this case's messages, including those
    // logged while the files are loaded.
    LogCapture log;
    BuildGift("animations/test/bad");
    Frames(1);
    for (auto& f : c.fragments) EXPECT_TRUE(log.Contains(f)) << "missing log line: " << f;
    EXPECT_TRUE(log.Contains("Animator on \"Gift\": the controller \"animations/test/bad\" could not be loaded"));
    // Calls on an animator without a usable controller must pass quietly and leave it without a
    // state.
    animator->SetTrigger("Open");
    animator->Play("A");
    Frames(30);
    EXPECT_EQ(animator->currentStateName(), "");
    EXPECT_EQ(lid->transform().localPosition().y, 0) << "nothing is animated";
    rt.Destroy(gift);
    rt.Frame(0);
  }
}

TEST_F(AnimatorTest, UnknownNamesAndMissingTargetsAreLoggedAndSkipped) {
  // The first curve has no target, the second finds the lid but nothing there to colour, and the
  // third is sound. The test is that the first two and the unheard event do not stop the third.
  rt.resources().AddMemoryText("animations/test/partial_clip", R"({"length": 1, "curves": [
    {"path": "Nowhere", "property": "position.x", "keys": [[0, 0], [1, 10]]},
    {"path": "Lid", "property": "color.a", "keys": [[0, 0]]},
    {"path": "Lid", "property": "position.x", "keys": [[0, 0], [1, 10]]}],
    "events": [{"time": 0.5, "method": "NobodyListens"}]})");
  rt.resources().AddMemoryText("animations/test/partial", R"({"states": [
    {"name": "A", "clip": "animations/test/partial_clip"}]})");
  LogCapture log;
  BuildGift("animations/test/partial");
  animator->SetTrigger("Nope");
  animator->SetBool("Nope", true);
  animator->Play("Nope");
  // One frame shows time 0 and 60 more reach 1 s, where the remaining curve ends at 10.
  Frames(61);
  EXPECT_TRUE(log.Contains("SetTrigger(\"Nope\"): the controller \"animations/test/partial\" has no such parameter"));
  EXPECT_TRUE(log.Contains("Play(\"Nope\"): the controller \"animations/test/partial\" has no such state"));
  EXPECT_TRUE(log.Contains("animates \"Nowhere\", which is not below it"));
  EXPECT_TRUE(log.Contains("of \"Lid\", which has no SpriteRenderer or UI graphic"));
  // The state does not loop, so the event's time is passed once and one message is due.
  EXPECT_EQ(log.Count("the event \"NobodyListens\""), 1u);
  EXPECT_NEAR(lid->transform().localPosition().x, 10, 1e-3) << "the other curves play";
}

// The action runs from inside the animator's own step, with a later event of the same frame still
// to come. Whether that event fires shows if the animator notices the change.
TEST_F(AnimatorTest, EventsMayChangeOrDestroyTheirAnimator) {
  LoopingFiles(R"({"length": 1, "curves": [{"property": "position.x", "keys": [[0, 0], [1, 100]]}],
    "events": [{"time": 0.2, "method": "Act"}, {"time": 0.4, "method": "Tick"}]})");
  struct Case {
    const char* name;
    std::function<void(AnimatorTest&)> act;
    // 0 where the action ends or restarts the playing pass, 1 where it leaves the pass alone.
    // Playing the state again also drops the rest of the long frame.
    size_t ticks;  // the later event of the same long frame
  } cases[] = {
      {"destroys the object", [](AnimatorTest& t) { t.rt.Destroy(t.gift); }, 0},
      {"disables the animator", [](AnimatorTest& t) { t.animator->SetEnabled(false); }, 0},
      {"plays the state again", [](AnimatorTest& t) { t.animator->Play("Loop"); }, 0},
      {"leaves the animator alone", [](AnimatorTest&) {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared outside the gift because the receiver, with its own list, is gone once the action
    // has destroyed the object.
    std::vector<std::string> journal;
    BuildGift("animations/test/loop");
    // Tells after the frame whether the object still exists; the plain gift pointer cannot.
    Ref<GameObject> alive(gift);
    receiver->journal = &journal;
    receiver->onAct = [this, &c] { c.act(*this); };
    Frames(1);
    // Goes from 0 to 0.5 s in one step, past "Act" at 0.2 and "Tick" at 0.4, but stays inside the
    // first pass of the 1 s clip.
    rt.Frame(0.5f);  // passes both events
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "Act"), 1);
    EXPECT_EQ(static_cast<size_t>(std::count(journal.begin(), journal.end(), "Tick")), c.ticks);
    // In the first case the action has already destroyed the gift, so it must not be destroyed a
    // second time.
    if (alive) rt.Destroy(alive.get());
    rt.Frame(0);
  }
}

TEST_F(AnimatorTest, SpriteCurvesSwapPicturesAndAMissingPictureKeepsTheCurrentOne) {
  // The clip takes pictures from both the assets and the test fixtures, so both folders are needed
  // as roots.
  rt.resources().SetRoots({WP_ASSETS_DIR, std::string(WP_TEST_FIXTURES) + "/resources/base"});
  rt.resources().AddMemoryText("animations/test/swap_clip", R"({"length": 1, "curves": [
    {"path": "Lid/Glow", "property": "sprite", "keys": [[0, "pictures/photo"], [0.25, "memotest/cards/animales/perro"],
                                                        [0.5, "pictures/missing"], [0.75, null]]}]})");
  rt.resources().AddMemoryText("animations/test/swap", R"({"states": [{"name": "A", "clip": "animations/test/swap_clip"}]})");
  LogCapture log;
  BuildGift("animations/test/swap");
  Frames(1);
  ASSERT_NE(glow->sprite, nullptr);
  EXPECT_EQ(glow->sprite->path, "pictures/photo");
  // 20 frames are about 0.33 s, past the key at 0.25. Sprites switch at their keys, with no
  // blending in between.
  Frames(20);
  ASSERT_NE(glow->sprite, nullptr);
  EXPECT_EQ(glow->sprite->path, "memotest/cards/animales/perro");
  // 35 frames in all, about 0.58 s, are past the key at 0.5 whose picture does not exist.
  Frames(15);
  ASSERT_NE(glow->sprite, nullptr);
  EXPECT_EQ(glow->sprite->path, "memotest/cards/animales/perro") << "the missing picture changes nothing";
  EXPECT_TRUE(log.Contains("pictures/missing"));
  // 50 frames in all, about 0.83 s, are past the null key at 0.75. Unlike a missing picture, null
  // is a value of its own.
  Frames(15);
  EXPECT_EQ(glow->sprite, nullptr) << "a null key clears the sprite";
}

TEST_F(AnimatorTest, AnimatorsFromFilesAndTemplatesStartTheirDefaultStateByThemselves) {
  // The same gift as BuildGift makes, but described in a file, with the controller and a speed of
  // 2 read from the component's entry.
  rt.resources().AddMemoryText("prefab/TestGift", R"({"objects": [{"name": "Gift", "components": [
    {"type": "AnimatorTestReceiver"}, {"type": "Animator", "controller": "animations/examples/gift", "speed": 2}],
    "children": [{"name": "Lid", "children": [{"name": "Glow", "components": [{"type": "SpriteRenderer"}]}]},
                 {"name": "Confetti", "active": false}]}]})");
  GameObject* copy = rt.InstantiateTemplate("prefab/TestGift", {0, 0, 0});
  ASSERT_NE(copy, nullptr);
  auto* a = copy->GetComponent<Animator>();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->speed, 2);
  Frames(1);
  EXPECT_EQ(a->currentStateName(), "Closed");
  EXPECT_EQ(copy->GetComponent<Receiver>()->Count("Tick"), 1u);
  Frames(15);  // 0.25 s at speed 2: the idle wobble's low point at 0.5
  EXPECT_NEAR(copy->transform().localRotation(), 0, 1e-3);
  // 23 frames at speed 2 are about 0.77 s of clip time, where the wobble has swung to the negative
  // side.
  Frames(8);
  EXPECT_LT(copy->transform().localRotation(), 0);

  a->SetTrigger("Open");
  // One frame goes to the transition. The other 15 count double and reach 0.5 s of the clip, where
  // the lid stands at 120.
  Frames(16);  // 15 frames at speed 2: the lid is up
  EXPECT_NEAR(copy->transform().Find("Lid")->localPosition().y, 120, 1e-3);
}

TEST_F(AnimatorTest, PlayEntersAStateAtItsStartAndControllersCanChange) {
  BuildGift();
  Frames(1);
  // Takes effect at once, as the next check runs before any frame. The event at time 0 still waits
  // for the following frame.
  animator->Play("Opening");
  EXPECT_EQ(animator->currentStateName(), "Opening");
  Frames(1);
  ASSERT_FALSE(receiver->calls.empty());
  EXPECT_EQ(receiver->calls.back(), "OnOpenStarted");
  Frames(30);
  EXPECT_NEAR(lid->transform().localPosition().y, 120, 1e-3);
  EXPECT_NEAR(animator->currentClipLength(), 1, 1e-6);

  LoopingFiles(R"({"length": 2})");
  // Assigned to an animator in the middle of a state. After one frame it has dropped the old state
  // and started the default state of the new controller.
  animator->controller = "animations/test/loop";
  Frames(1);
  EXPECT_EQ(animator->currentStateName(), "Loop");
  // The looping controller declares no parameters, so those of the gift must not linger.
  EXPECT_FALSE(animator->HasParameter("Open"));
}

}  // namespace animator_test
