// Value animations: transform and property tweens, delays, loops, shakes, sequences, killing, dying with the
// target, time scale and callbacks that change everything while the tweens advance.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/runtime/log.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/tween.h"

using namespace rt;

namespace tween_test {

// With 60 frames to the second, the frame counts in the tests read as time: 15 frames are 0.25 s,
// 30 are 0.5 s.
constexpr float kDt = 1.0f / 60;

// Holds one field for each value type that To is tested with. It does nothing with them itself, so
// a change in a field comes from a tween's setter or from the test.
struct Tint : Component {
  float alpha = 1;
  Vec2 anchor{};
  Vec3 offset{};
  Color color = Color::White();
};

// The order of the members matters: tw and obj are initialised from rt, so rt has to be declared
// before them.
struct TweenTest : ::testing::Test {
  Runtime rt;
  TweenManager& tw = rt.tweens();
  GameObject* obj = rt.CreateObject("obj");

  void Frames(int n, float dt = kDt) {
    for (int i = 0; i < n; ++i) rt.Frame(dt);
  }
  // Gives the world position, of obj unless another object is passed.
  Vec3 Pos(GameObject* o = nullptr) const { return (o ? o : obj)->transform().position(); }
};

void ExpectNear(Vec3 got, Vec3 want, float tol, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
  EXPECT_NEAR(got.z, want.z, tol) << what;
}

// ---- operations ----

TEST_F(TweenTest, TransformOperationsPassTheirMidpointAndEndInTheLastFrame) {
  // Each case lasts 60 frames and is checked after 30, 59 and 60 of them, then ten frames later to
  // show that completion does not fire again.
  struct Case {
    const char* name;
    std::function<void(GameObject* parent, GameObject* o)> setup;
    std::function<TweenHandle(TweenManager&, GameObject*)> make;
    // Brings the result into a Vec3 so that one comparison serves all cases; the rotation readers
    // put their single angle in x.
    std::function<Vec3(GameObject*)> read;
    Vec3 mid, end;
  };
  auto world = [](GameObject* o) { return o->transform().position(); };
  auto local = [](GameObject* o) { return o->transform().localPosition(); };
  auto scale = [](GameObject* o) { return o->transform().localScale(); };
  auto rotation = [](GameObject* o) { return Vec3{o->transform().rotation(), 0, 0}; };
  auto localRotation = [](GameObject* o) { return Vec3{o->transform().localRotation(), 0, 0}; };
  auto none = [](GameObject*, GameObject*) {};
  // The child keeps its local position of 0, so it starts at world x 100. A world move to 300
  // therefore passes 200 halfway, while a local move to 10 passes 5 whatever the parent's scale.
  auto scaledParent = [](GameObject* p, GameObject* o) {
    p->transform().SetLocalPosition({100, 0, 0});
    p->transform().SetLocalScale(2);
    o->transform().SetParent(&p->transform(), false);
  };
  // The child starts at a world angle of 30, so a world rotation to 120 passes 75 halfway. Its
  // local angle starts at 0, so a local rotation to 90 passes 45.
  auto rotatedParent = [](GameObject* p, GameObject* o) {
    p->transform().SetLocalRotation(30);
    o->transform().SetParent(&p->transform(), false);
  };
  // Unless setup changes it, a target starts at position 0, scale 1 and angle 0. Scaling z to 0
  // thus passes 0.5, and rotating to 720 passes 360 instead of treating both angles as no turn.
  const Case cases[] = {
      {"move", none, [](TweenManager& t, GameObject* o) { return t.Move(o, {100, -50, 4}, 1); }, world,
       {50, -25, 2}, {100, -50, 4}},
      {"move x keeps y and z",
       [](GameObject*, GameObject* o) { o->transform().SetLocalPosition({10, 20, 3}); },
       [](TweenManager& t, GameObject* o) { return t.MoveX(o, 110, 1); }, world, {60, 20, 3}, {110, 20, 3}},
      {"move y keeps x and z",
       [](GameObject*, GameObject* o) { o->transform().SetLocalPosition({10, 20, 3}); },
       [](TweenManager& t, GameObject* o) { return t.MoveY(o, -80, 1); }, world, {10, -30, 3}, {10, -80, 3}},
      {"move in world space under a scaled parent", scaledParent,
       [](TweenManager& t, GameObject* o) { return t.Move(o, {300, 0, 0}, 1); }, world, {200, 0, 0}, {300, 0, 0}},
      {"local move under a scaled parent", scaledParent,
       [](TweenManager& t, GameObject* o) { return t.LocalMove(o, {10, 20, 0}, 1); }, local, {5, 10, 0},
       {10, 20, 0}},
      {"local move x", none, [](TweenManager& t, GameObject* o) { return t.LocalMoveX(o, 8, 1); }, local,
       {4, 0, 0}, {8, 0, 0}},
      {"local move y", none, [](TweenManager& t, GameObject* o) { return t.LocalMoveY(o, 8, 1); }, local,
       {0, 4, 0}, {0, 8, 0}},
      {"uniform scale", none, [](TweenManager& t, GameObject* o) { return t.Scale(o, 3.0f, 1); }, scale,
       {2, 2, 2}, {3, 3, 3}},
      {"scale per axis with z 0", none, [](TweenManager& t, GameObject* o) { return t.Scale(o, {0, 2, 0}, 1); },
       scale, {0.5f, 1.5f, 0.5f}, {0, 2, 0}},
      {"rotate from half a turn back to 0 runs through 90",
       [](GameObject*, GameObject* o) { o->transform().SetLocalRotation(180); },
       [](TweenManager& t, GameObject* o) { return t.Rotate(o, 0, 1); }, rotation, {90, 0, 0}, {0, 0, 0}},
      {"rotate is not normalised", none, [](TweenManager& t, GameObject* o) { return t.Rotate(o, 720, 1); },
       rotation, {360, 0, 0}, {720, 0, 0}},
      {"world rotate under a rotated parent", rotatedParent,
       [](TweenManager& t, GameObject* o) { return t.Rotate(o, 120, 1); }, rotation, {75, 0, 0}, {120, 0, 0}},
      {"local rotate under a rotated parent", rotatedParent,
       [](TweenManager& t, GameObject* o) { return t.LocalRotate(o, 90, 1); }, localRotation, {45, 0, 0},
       {90, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* parent = rt.CreateObject("parent");
    GameObject* o = rt.CreateObject("target");
    c.setup(parent, o);
    int completed = 0;
    // Linear easing makes the midpoint in time the midpoint in value. The callback refers to a
    // variable of this loop pass, so the tween has to be over before the pass ends.
    TweenHandle h = c.make(tw, o).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
    Frames(30);
    ExpectNear(c.read(o), c.mid, 1e-3f, "halfway");
    // Stops one frame short of the end, at 59 of 60, to catch a tween that finishes early through
    // rounding of the summed frame times.
    Frames(29);
    EXPECT_EQ(completed, 0);
    EXPECT_TRUE(h.IsActive());
    Frames(1);
    EXPECT_EQ(completed, 1) << "completion fires in the frame the tween ends";
    ExpectNear(c.read(o), c.end, 1e-4f, "end");
    EXPECT_FALSE(h.IsActive());
    Frames(10);
    EXPECT_EQ(completed, 1);
    rt.Destroy(parent);
    rt.Destroy(o);
  }
  EXPECT_EQ(tw.ActiveCount(), 0u);
}

// This default is the reason why tests that check values along the way ask for Ease::Linear.
TEST_F(TweenTest, TweensThatNameNoEasingUseOutQuad) {
  tw.MoveX(obj, 100, 1);
  Frames(30);
  EXPECT_NEAR(Pos().x, 75, 1e-3);  // 1 - (1 - 0.5)^2
}

TEST_F(TweenTest, PropertyTweensOfEveryValueType) {
  auto* t = obj->AddComponent<Tint>();
  struct Case {
    const char* name;
    std::function<TweenHandle()> make;
    // Alters the field while the tween is still in its delay, so that a start value read at
    // creation would give wrong results in check.
    std::function<void()> changeBeforeStart;
    std::function<void(float)> check;  // expected at progress p
  };
  const Case cases[] = {
      {"float alpha", [&] {
         return tw.To<float>(t, [t] { return t->alpha; }, [t](float a) { t->alpha = a; }, 0.0f, 1);
       },
       [&] { t->alpha = 0.5f; }, [&](float p) { EXPECT_NEAR(t->alpha, 0.5f * (1 - p), 1e-4); }},
      {"Vec2 anchored position", [&] {
         // The distance is taken from the changed start: from 50 to -250 is -300, so halfway x is
         // -100. The y values agree at both ends and must stay at 10.
         return tw.To<Vec2>(t, [t] { return t->anchor; }, [t](Vec2 v) { t->anchor = v; }, Vec2{-250, 10}, 1);
       },
       [&] { t->anchor = {50, 10}; },
       [&](float p) {
         EXPECT_NEAR(t->anchor.x, 50 - 300 * p, 1e-3);
         EXPECT_NEAR(t->anchor.y, 10, 1e-4);
       }},
      {"Vec3 offset", [&] {
         return tw.To<Vec3>(t, [t] { return t->offset; }, [t](Vec3 v) { t->offset = v; }, Vec3{2, 4, 6}, 1);
       },
       [] {}, [&](float p) { ExpectNear(t->offset, Vec3{2, 4, 6} * p, 1e-4f, "offset"); }},
      {"Color tint", [&] {
         return tw.To<Color>(t, [t] { return t->color; }, [t](Color c) { t->color = c; }, Color{1, 0, 0, 0}, 1);
       },
       [&] { t->color = {0, 0, 1, 1}; },
       [&](float p) {
         EXPECT_NEAR(t->color.r, p, 1e-4);
         EXPECT_NEAR(t->color.b, 1 - p, 1e-4);
         EXPECT_NEAR(t->color.a, 1 - p, 1e-4);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The delay of 0.25 s is 15 frames: six pass before the value is changed and nine after it.
    // The next 30 bring the tween to its midpoint and the last 30 to its end.
    TweenHandle h = c.make().SetEase(Ease::Linear).SetDelay(0.25f);
    Frames(6);
    c.changeBeforeStart();  // the start value is read when the delay ends
    Frames(9 + 30);
    c.check(0.5f);
    Frames(30);
    c.check(1);
    EXPECT_FALSE(h.IsActive());
  }
}

TEST_F(TweenTest, RelativeEndAndSnapping) {
  obj->transform().SetLocalPosition({0, 100, 0});
  tw.MoveY(obj, -1500, 1).SetRelative().SetDelay(0.5f);
  // The offset is added to the height found when the delay ends: 200 - 1500 = -1300. A start read
  // at creation would have given -1400.
  Frames(15);
  obj->transform().SetLocalPosition({0, 200, 0});  // "by -1500 from the current height", read after the delay
  Frames(15 + 60);
  EXPECT_FLOAT_EQ(Pos().y, -1300);

  GameObject* panel = rt.CreateObject("panel");
  // Ten units over 60 frames is a sixth of a unit per frame, so without snapping the first frame
  // would already leave x at a fraction.
  tw.MoveX(panel, 10, 1).SetEase(Ease::Linear).SetSnapping();
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    ASSERT_EQ(Pos(panel).x, std::round(Pos(panel).x)) << "frame " << i;
  }
  EXPECT_EQ(Pos(panel).x, 10);
}

// Tweens differ here from the sequences a component starts, which pause while their object is
// inactive.
TEST_F(TweenTest, TweensKeepRunningOnInactiveObjects) {
  tw.MoveX(obj, 100, 1).SetEase(Ease::Linear);
  obj->SetActive(false);
  Frames(60);
  EXPECT_FLOAT_EQ(Pos().x, 100);
}

// ---- delays, start and loops ----

TEST_F(TweenTest, StartValueAndOnStartComeWhenTheDelayEnds) {
  int started = 0;
  float xAtStart = -1;
  // The delay is 30 frames. The checks after 15, 29 and 30 frames show that neither the movement
  // nor the callback comes before its end.
  tw.MoveX(obj, 100, 1).SetEase(Ease::Linear).SetDelay(0.5f).OnStart([&] {
    ++started;
    xAtStart = Pos().x;
  });
  Frames(15);
  EXPECT_EQ(Pos().x, 0) << "nothing moves during the delay";
  // Moves the object during the delay. With 50 as the start, halfway to 100 is 75; a start read at
  // creation would give 50 there.
  obj->transform().SetLocalPosition({50, 0, 0});
  Frames(14);
  EXPECT_EQ(started, 0);
  Frames(1);  // 0.5 s
  EXPECT_EQ(started, 1);
  EXPECT_EQ(xAtStart, 50) << "on-start runs before the first value is written";
  Frames(30);
  EXPECT_NEAR(Pos().x, 75, 1e-3) << "halfway between the position at the end of the delay and the end";
  Frames(30);
  EXPECT_FLOAT_EQ(Pos().x, 100);
  EXPECT_EQ(started, 1);
}

TEST_F(TweenTest, LoopsAndYoyoEndValues) {
  struct Case {
    int loops;
    LoopType type;
    float probeAt;  // seconds
    float probeX;
    float endX;  // after every loop
  };
  // A yoyo runs each second pass backwards. With two passes, 1.25 s is a quarter into the way
  // back, so x is 75 and the end is 0. With three, 2.25 s is a quarter into a forward pass, so x
  // is 25 and the end is 100.
  const Case cases[] = {
      {1, LoopType::Yoyo, 0.5f, 50, 100},
      {3, LoopType::Restart, 1.5f, 50, 100},
      {2, LoopType::Yoyo, 1.25f, 75, 0},
      {3, LoopType::Yoyo, 2.25f, 25, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.loops << (c.type == LoopType::Yoyo ? " yoyo" : " restart"));
    GameObject* o = rt.CreateObject("looper");
    int completed = 0;
    tw.MoveX(o, 100, 1).SetEase(Ease::Linear).SetLoops(c.loops, c.type).OnComplete([&] { ++completed; });
    // Rounds instead of cutting off, so a product that falls just under a whole number would not
    // lose a frame.
    int probeFrames = static_cast<int>(std::lround(c.probeAt * 60));
    Frames(probeFrames);
    EXPECT_NEAR(Pos(o).x, c.probeX, 1e-3);
    // Runs to one frame before the end of the last pass, so the single frame after it must be the
    // one that completes the tween.
    Frames(c.loops * 60 - probeFrames - 1);
    EXPECT_EQ(completed, 0);
    Frames(1);
    EXPECT_EQ(completed, 1);
    EXPECT_FLOAT_EQ(Pos(o).x, c.endX);
    rt.Destroy(o);
  }
}

TEST_F(TweenTest, ForeverLoopsRunUntilKilled) {
  int completed = 0;
  TweenHandle h = tw.MoveX(obj, 100, 1).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo).OnComplete([&] {
    ++completed;
  });
  // This is 10.5 s: after ten passes the yoyo is back at 0, and half of the eleventh, a forward
  // one, puts x at 50.
  Frames(60 * 10 + 30);
  EXPECT_TRUE(h.IsActive());
  EXPECT_NEAR(Pos().x, 50, 1e-2);
  // An endless tween has no length to report, so -1 stands for "forever", as it does in SetLoops.
  EXPECT_EQ(h.Duration(), -1);
  h.Complete();
  EXPECT_EQ(completed, 1);
  EXPECT_FLOAT_EQ(Pos().x, 100) << "a tween looping forever completes on its end value";
}

// ---- kill, complete, dying with the target ----

TEST_F(TweenTest, KillStopsWhereItIsAndKillCompleteJumpsToTheEndOnce) {
  GameObject* other = rt.CreateObject("other");
  int killedUpdates = 0, killedCompletes = 0, completes = 0;
  // Two equal tweens are stopped at the same moment in the two ways: a plain Kill leaves x at 50
  // without a completion, Kill(true) jumps to 100 and completes.
  TweenHandle killed = tw.MoveX(obj, 100, 1).SetEase(Ease::Linear).OnUpdate([&] { ++killedUpdates; }).OnComplete([&] {
    ++killedCompletes;
  });
  TweenHandle completed = tw.MoveX(other, 100, 1).SetEase(Ease::Linear).OnComplete([&] { ++completes; });
  Frames(30);
  killed.Kill();
  completed.Kill(true);
  EXPECT_NEAR(Pos().x, 50, 1e-3);
  EXPECT_FLOAT_EQ(Pos(other).x, 100);
  EXPECT_EQ(completes, 1);
  int updatesAtKill = killedUpdates;
  // Both handles now refer to a finished tween, so these calls must not fire the completion a
  // second time.
  completed.Kill(true);
  completed.Complete();
  killed.Kill(true);  // already gone: no completion now either
  Frames(60);
  EXPECT_NEAR(Pos().x, 50, 1e-3);
  EXPECT_EQ(killedUpdates, updatesAtKill);
  EXPECT_EQ(killedCompletes, 0);
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(killed.IsActive());
  EXPECT_FALSE(completed.IsActive());
  EXPECT_EQ(tw.ActiveCount(), 0u);
}

// A relative end is known only once the start value has been read. Complete therefore has to run
// the start step first, although just 0.05 s of the 5 s delay has passed: 40 + 10 = 50.
TEST_F(TweenTest, CompletingATweenThatIsStillInItsDelayStartsItFirst) {
  std::vector<std::string> events;
  obj->transform().SetLocalPosition({40, 0, 0});
  TweenHandle h = tw.MoveX(obj, 10, 1)
                      .SetRelative()
                      .SetDelay(5)
                      .OnStart([&] { events.push_back("start"); })
                      .OnComplete([&] { events.push_back("complete"); });
  Frames(3);
  h.Complete();
  EXPECT_EQ(events, (std::vector<std::string>{"start", "complete"}));
  EXPECT_FLOAT_EQ(Pos().x, 50);
}

TEST_F(TweenTest, ATweenDiesSilentlyWithItsTarget) {
  auto* tint = obj->AddComponent<Tint>();
  GameObject* child = rt.CreateObject("child", obj);
  int callbacks = 0;
  auto count = [&] { ++callbacks; };
  // The four tweens hang on the object itself, on its component and on its child, so destroying
  // obj has to end all of them. With the survivor's tween the count is 5.
  std::vector<TweenHandle> handles = {
      tw.Move(obj, {100, 0, 0}, 1).OnComplete(count),
      tw.ShakeRotation(obj, 1, 30).OnComplete(count),
      tw.To<float>(tint, [tint] { return tint->alpha; }, [tint](float a) { tint->alpha = a; }, 0.0f, 1)
          .OnComplete(count),
      tw.Scale(child, 2.0f, 1).OnUpdate([&] {}).OnComplete(count),
  };
  GameObject* survivor = rt.CreateObject("survivor");
  TweenHandle other = tw.MoveX(survivor, 5, 1);
  Frames(20);
  EXPECT_EQ(tw.ActiveCount(), 5u);
  rt.Destroy(obj);  // the child goes with it
  EXPECT_EQ(tw.ActiveCount(), 1u) << "counted out from the Destroy call on";
  for (auto& h : handles) EXPECT_FALSE(h.IsActive());
  // Long enough for the one-second tweens to have completed, so a count of 0 callbacks shows that
  // they were dropped and not merely delayed.
  Frames(60);
  EXPECT_EQ(callbacks, 0);
  EXPECT_FLOAT_EQ(Pos(survivor).x, 5);
  EXPECT_EQ(tw.ActiveCount(), 0u);
}

// Destroys first just the component, then the linked object. In both cases obj lives on, so the
// tweens cannot have ended because of it.
TEST_F(TweenTest, APropertyTweenDiesWithItsComponentAndALinkedTweenWithItsLink) {
  auto* tint = obj->AddComponent<Tint>();
  auto* watcher = rt.CreateObject("watcher")->AddComponent<Tint>();
  int callbacks = 0;
  tw.To<float>(tint, [tint] { return tint->alpha; }, [tint](float a) { tint->alpha = a; }, 0.0f, 1).OnComplete([&] {
    ++callbacks;
  });
  // SetLink ties the tween to the life of a second object: it moves obj but ends when watcher is
  // destroyed.
  TweenHandle linked = tw.MoveX(obj, 100, 1).SetLink(watcher).OnComplete([&] { ++callbacks; });
  Frames(10);
  rt.Destroy(tint);
  EXPECT_EQ(tw.ActiveCount(), 1u);
  rt.Destroy(watcher->gameObject());
  EXPECT_FALSE(linked.IsActive());
  // Together with the ten frames above this is 80, past the 60 either tween would have needed to
  // complete.
  Frames(70);
  EXPECT_EQ(callbacks, 0);
  EXPECT_FALSE(obj->IsDestroyed());
}

TEST_F(TweenTest, KillByTargetByIdAndAll) {
  auto* tint = obj->AddComponent<Tint>();
  GameObject* other = rt.CreateObject("other");
  std::vector<std::string> completed;
  // The returned callback copies the text pointer, because the parameter is gone by the time a
  // tween completes; completed is held by reference and outlives the calls.
  auto done = [&](const char* what) { return [&completed, what] { completed.emplace_back(what); }; };
  auto fade = [&] {
    return tw.To<float>(tint, [tint] { return tint->alpha; }, [tint](float a) { tint->alpha = a; }, 0.0f, 1)
        .OnComplete(done("fade"));
  };

  fade();
  tw.Move(obj, {1, 1, 0}, 1).OnComplete(done("move"));
  tw.Move(other, {1, 1, 0}, 1).OnComplete(done("other"));
  // KillTarget returns how many tweens it ended. For the component that is the fade alone, which
  // leaves the object's own move for the next call to find.
  EXPECT_EQ(tw.KillTarget(tint), 1) << "a component's own tweens only";
  EXPECT_EQ(tw.KillTarget(obj), 1);
  EXPECT_EQ(tw.ActiveCount(), 1u);

  fade();
  tw.Move(obj, {1, 1, 0}, 1).OnComplete(done("move"));
  // With true the tweens complete as they are killed, in the order they were created, so the fade
  // is logged before the move and alpha ends at 0.
  EXPECT_EQ(tw.KillTarget(obj, true), 2) << "an object's tweens include its components'";
  EXPECT_EQ(completed, (std::vector<std::string>{"fade", "move"}));
  EXPECT_EQ(tint->alpha, 0);

  completed.clear();
  tw.Scale(other, 2.0f, 1).SetId("newAppDialog").OnComplete(done("dialog"));
  tw.Rotate(other, 90, 1).SetId("newAppDialog").OnComplete(done("dialog"));
  // An id can be shared by several tweens, and one call ends all of them. The second call finds
  // none left and returns 0, and without the complete flag nothing is logged.
  EXPECT_EQ(tw.KillById("newAppDialog"), 2);
  EXPECT_EQ(tw.KillById("newAppDialog"), 0);
  EXPECT_EQ(tw.ActiveCount(), 1u);
  EXPECT_TRUE(completed.empty());

  tw.MoveY(obj, 9, 1).OnComplete(done("y"));
  // Two tweens are left: the move of other from the start of the test and the new one on obj. They
  // complete in that order, oldest first.
  tw.KillAll(true);
  EXPECT_EQ(completed, (std::vector<std::string>{"other", "y"}));
  EXPECT_EQ(tw.ActiveCount(), 0u);
}

TEST_F(TweenTest, HandlesAreWeak) {
  // A handle that was never given a tween accepts the same calls as a live one, chained setters
  // included, and ignores them. Its duration is 0.
  TweenHandle none;
  EXPECT_FALSE(none.IsActive());
  none.Kill(true);
  none.SetEase(Ease::InQuad).SetDelay(1).OnComplete([] {});
  EXPECT_EQ(none.Duration(), 0);

  TweenHandle h = tw.MoveX(obj, 1, 0.5f).SetDelay(0.25f).SetLoops(2);
  // The delay counts once and the duration once per loop: 0.25 + 2 * 0.5 = 1.25.
  EXPECT_FLOAT_EQ(h.Duration(), 1.25f);
  // Copies refer to the same tween, so killing through one makes the other inactive too.
  TweenHandle copy = h;
  copy.Kill();
  EXPECT_FALSE(h.IsActive());

  // A handle that outlives its manager reads inactive.
  TweenHandle orphan;
  {
    // The inner runtime is destroyed at the end of this block, and its tween manager with it,
    // while orphan lives on outside.
    Runtime inner;
    orphan = inner.tweens().MoveX(inner.CreateObject("o"), 5, 1);
    EXPECT_TRUE(orphan.IsActive());
  }
  EXPECT_FALSE(orphan.IsActive());
  orphan.Kill(true);
  orphan.SetEase(Ease::Linear);
}

// ---- shakes ----

std::vector<Vec3> ShakeTrace(Runtime& rt, GameObject* o, uint32_t seed, bool rotation) {
  // The seed is set right before the shake is created, so that two calls with the same seed draw
  // the same random numbers.
  rt.tweens().SetSeed(seed);
  if (rotation) rt.tweens().ShakeRotation(o, 0.5f, 30, 10);
  else rt.tweens().ShakePosition(o, 0.5f, {30, 30, 0}, 20);
  std::vector<Vec3> trace;
  // Thirty frames are 0.5 s, the whole length of either shake, so the object is back at its start
  // when the trace is returned.
  for (int i = 0; i < 30; ++i) {
    rt.Frame(kDt);
    trace.push_back(rotation ? Vec3{o->transform().localRotation(), 0, 0} : o->transform().localPosition());
  }
  return trace;
}

TEST_F(TweenTest, ShakesRepeatWithASeedAndEndExactlyAtTheStart) {
  for (bool rotation : {false, true}) {
    SCOPED_TRACE(rotation ? "rotation" : "position");
    GameObject* a = rt.CreateObject("a");
    GameObject* b = rt.CreateObject("b");
    GameObject* c = rt.CreateObject("c");
    // All three begin from the same odd values. The traces can then be compared directly, and the
    // exact comparison at the end shows that the start is restored as it was, with no rounding
    // left over.
    for (GameObject* o : {a, b, c}) {
      o->transform().SetLocalPosition({12.5f, -7.25f, 3});
      o->transform().SetLocalRotation(17.3f);
    }
    auto ta = ShakeTrace(rt, a, 42, rotation);
    auto tb = ShakeTrace(rt, b, 42, rotation);
    auto tc = ShakeTrace(rt, c, 43, rotation);
    EXPECT_EQ(ta, tb);
    EXPECT_NE(ta, tc);
    for (GameObject* o : {a, b, c}) {
      EXPECT_EQ(o->transform().localPosition(), (Vec3{12.5f, -7.25f, 3}));
      EXPECT_EQ(o->transform().localRotation(), 17.3f);
    }
  }
  EXPECT_EQ(tw.ActiveCount(), 0u);
}

TEST_F(TweenTest, ShakeStepsFadeLinearlyAndReverseDirection) {
  // 1 s at vibrato 10 is 10 steps of 0.1 s; frames of 0.1 s land on the step points. With randomness 0 each step
  // goes straight back, so an x-only shake alternates sides at the fading amplitude 50 * (1 - k / 10).
  obj->transform().SetLocalPosition({0, 5, 1});
  tw.ShakePosition(obj, 1, {50, 0, 0}, 10, 0);
  float previous = 0;
  // The expected distance falls from 45 at step 1 to 5 at step 9. The tenth step is run after the
  // loop because it ends the shake exactly on the start position.
  for (int k = 1; k < 10; ++k) {
    rt.Frame(0.1f);
    Vec3 p = obj->transform().localPosition();
    EXPECT_NEAR(std::fabs(p.x), 50 * (1 - k / 10.0f), 1e-2) << "step " << k;
    // The first step has no earlier one to compare with. From then on a negative product means
    // that the two x values have opposite signs.
    if (k > 1) {
      EXPECT_LT(p.x * previous, 0) << "step " << k << " goes to the other side";
    }
    // The strength is 0 on y and z, so these must not move at all and are compared exactly.
    EXPECT_EQ(p.y, 5);
    EXPECT_EQ(p.z, 1);
    previous = p.x;
  }
  rt.Frame(0.1f);
  EXPECT_EQ(obj->transform().localPosition(), (Vec3{0, 5, 1}));

  // With randomness r, each step's direction is within r degrees of the reverse of the previous one.
  GameObject* o = rt.CreateObject("free");
  tw.SetSeed(7);
  // Lasts 20 steps of 0.1 s with a randomness of 45 and the fade turned off. The loop stops at
  // step 19, before the end puts the object back.
  tw.ShakePosition(o, 2, {40, 40, 0}, 10, 45, false);
  Vec3 last{};
  for (int k = 1; k < 20; ++k) {
    rt.Frame(0.1f);
    Vec3 p = o->transform().localPosition();
    EXPECT_NEAR(p.Length(), 40, 1e-2) << "no fade out: full strength at step " << k;
    if (k > 1) {
      // Cosine of the angle between this step and the reverse of the last one; the minus sign does
      // the reversing. Staying within 45 degrees means at least about 0.707.
      float cosine = -(p.x * last.x + p.y * last.y) / (p.Length() * last.Length());
      EXPECT_GE(cosine, std::cos(45 * kDeg2Rad) - 1e-4) << "step " << k;
    }
    last = p;
  }
}

TEST_F(TweenTest, ShakeAmplitudeStaysWithinTheFadingEnvelope) {
  tw.SetSeed(3);
  tw.ShakeRotation(obj, 0.5f, 30, 10);  // 5 steps
  for (int i = 1; i <= 30; ++i) {
    rt.Frame(kDt);
    float f = i / 30.0f;
    // Between two steps the angle may still be as large as the earlier step allowed, so the limit
    // is one step of the five behind the fade. At frame 15 it is 30 * (1 - 0.5 + 0.2) = 21.
    EXPECT_LE(std::fabs(obj->transform().localRotation()), 30 * (1 - f + 1 / 5.0f) + 1e-3) << "frame " << i;
  }
  // The limit above is still 6 in the last frame, so the exact return to 0 needs a check of its
  // own.
  EXPECT_EQ(obj->transform().localRotation(), 0);
}

// ---- time scale ----

TEST_F(TweenTest, UnscaledTweensRunWhileTheTimeScaleIsZero) {
  GameObject* dialog = rt.CreateObject("dialog");
  int dialogDone = 0, sceneDone = 0;
  tw.MoveX(dialog, 100, 1).SetUnscaled().OnComplete([&] { ++dialogDone; });
  tw.MoveX(obj, 100, 1).OnComplete([&] { ++sceneDone; });
  // The scale is set after both tweens exist, so it has to be applied as frames pass and not fixed
  // at creation.
  rt.time().timeScale = 0;
  Frames(60);
  EXPECT_EQ(dialogDone, 1);
  EXPECT_FLOAT_EQ(Pos(dialog).x, 100);
  EXPECT_EQ(Pos().x, 0);
  EXPECT_EQ(sceneDone, 0);
  rt.time().timeScale = 1;
  // The scene tween used up none of its time while frozen, so it needs its full 60 frames now.
  Frames(60);
  EXPECT_EQ(sceneDone, 1);
  EXPECT_FLOAT_EQ(Pos().x, 100);
}

// ---- callbacks that change everything ----

TEST_F(TweenTest, CallbacksMayKillDestroyAndCreateDuringTheStep) {
  struct Case {
    const char* name;
    // Builds the tweens; the callbacks act on them. Returns the expected live count after the frame that fires.
    std::function<void(TweenTest&, std::vector<std::string>& log)> build;
    int framesUntilCallback;
    std::vector<std::string> wantLog;
    size_t wantActive;
  };
  const Case cases[] = {
      {"update kills every tween, before and after it",
       [](TweenTest& t, auto& log) {
         GameObject* a = t.rt.CreateObject("a");
         GameObject* b = t.rt.CreateObject("b");
         t.tw.MoveX(a, 1, 1).OnComplete([&log] { log.push_back("a"); });
         // This tween is created between a and b, so its callback reaches one tween the step has
         // passed and one it has yet to come to.
         t.tw.MoveX(t.obj, 1, 1).OnUpdate([&t] { t.tw.KillAll(); }).OnComplete([&log] { log.push_back("self"); });
         t.tw.MoveX(b, 1, 1).OnComplete([&log] { log.push_back("b"); });
       },
       1, {}, 0},
      {"update completes every tween, itself included, once each",
       [](TweenTest& t, auto& log) {
         GameObject* a = t.rt.CreateObject("a");
         t.tw.MoveX(a, 1, 1).OnComplete([&log] { log.push_back("a"); });
         // Completing everything from its own update includes this tween, which must still log
         // "self" just once, after the older "a".
         t.tw.MoveX(t.obj, 1, 1).OnUpdate([&t] { t.tw.KillAll(true); }).OnComplete([&log] { log.push_back("self"); });
       },
       1, {"a", "self"}, 0},
      {"update destroys its own target",
       [](TweenTest& t, auto& log) {
         t.tw.MoveX(t.obj, 1, 1).OnUpdate([&t] { t.rt.Destroy(t.obj); }).OnComplete([&log] { log.push_back("self"); });
       },
       1, {}, 0},
      {"start kills its own tween",
       [](TweenTest& t, auto& log) {
         // The callback needs a handle that does not exist until the chain has been built. It
         // captures a shared holder instead, which is filled by the assignment before the callback
         // runs. The delay of 0.1 s is 6 frames.
         auto h = std::make_shared<TweenHandle>();
         *h = t.tw.MoveX(t.obj, 1, 1).SetDelay(0.1f).OnStart([h] { h->Kill(); }).OnUpdate([&log] {
           log.push_back("update");
         });
       },
       6, {}, 0},
      {"completion destroys its target and chains a tween on another object",
       [](TweenTest& t, auto& log) {
         GameObject* next = t.rt.CreateObject("next");
         t.tw.MoveX(t.obj, 1, 0.05f).OnComplete([&t, &log, next] {
           log.push_back("first");
           // The target is destroyed while its own completion is still running, and the callback
           // goes on to create another tween after that.
           t.rt.Destroy(t.obj);
           // This is the one live tween the case expects. "second" is logged in later frames,
           // after the log has been compared.
           t.tw.MoveX(next, 1, 0.05f).OnComplete([&log] { log.push_back("second"); });
         });
       },
       3, {"first"}, 1},
      {"completion kills a tween that comes later in the same step",
       [](TweenTest& t, auto& log) {
         GameObject* b = t.rt.CreateObject("b");
         auto later = std::make_shared<TweenHandle>();
         // Both tweens have a duration of 0 and would end in the first frame. The first one's
         // completion kills the other, so "later" must not be logged.
         t.tw.MoveX(t.obj, 1, 0).OnComplete([later] { later->Kill(); });
         *later = t.tw.MoveX(b, 1, 0).OnComplete([&log] { log.push_back("later"); });
       },
       1, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Some cases destroy obj, so each one starts with a new object.
    obj = rt.CreateObject("obj");
    std::vector<std::string> log;
    c.build(*this, log);
    Frames(c.framesUntilCallback);
    EXPECT_EQ(log, c.wantLog);
    EXPECT_EQ(tw.ActiveCount(), c.wantActive);
    Frames(10);
    // Ends what a case has left running, because the callbacks refer to log, which is gone after
    // this pass of the loop.
    tw.KillAll();
    Frames(1);
  }
}

TEST_F(TweenTest, GettersAndSettersMayCreateTweensWhileTheyRun) {
  // Creating many tweens from inside the step grows the manager's storage under the running tween.
  auto* t = obj->AddComponent<Tint>();
  int spawned = 0;
  // Adds 300 tweens per call, so that the storage is likely to grow while the getter or setter
  // that called it has not yet returned.
  auto spawn = [this, &spawned] {
    for (int i = 0; i < 300; ++i, ++spawned) tw.MoveX(rt.CreateObject("spawned"), 1, 1);
  };
  tw.To<float>(
        t, [t, spawn] { spawn(); return t->alpha; },
        [t, spawn](float a) {
          spawn();
          t->alpha = a;
        },
        0.0f, 0.1f)
      .SetRelative(false)
      .SetEase(Ease::Linear);
  // Six frames are the whole 0.1 s, so alpha has reached its end value.
  Frames(6);
  EXPECT_EQ(t->alpha, 0);
  // One read of the start value and a write in each of the six frames make at least seven calls,
  // each adding 300 tweens.
  EXPECT_GE(spawned, 300 * 7);
}

TEST_F(TweenTest, ThrowingCallbacksAreLoggedAndTheFrameGoesOn) {
  LogCapture capture;
  GameObject* other = rt.CreateObject("other");
  int otherDone = 0;
  tw.MoveX(obj, 1, 0.5f).OnUpdate([] { throw std::runtime_error("update broke"); }).OnComplete([] {
    throw std::runtime_error("completion broke");
  });
  // This tween would last 1 s, twice as long as the test runs. An active count of 0 at the end
  // therefore shows that the exception ended it.
  tw.To<float>(other, [] { return 0.0f; }, [](float) { throw std::runtime_error("setter broke"); }, 1.0f, 1);
  // Created after the two throwing tweens, so it completes only if the step carries on past their
  // exceptions.
  tw.MoveX(other, 1, 0.5f).OnComplete([&] { ++otherDone; });
  Frames(30);
  EXPECT_TRUE(capture.Contains("update broke"));
  EXPECT_TRUE(capture.Contains("completion broke"));
  EXPECT_TRUE(capture.Contains("setter broke"));
  EXPECT_EQ(otherDone, 1);
  EXPECT_FLOAT_EQ(Pos().x, 1) << "a throwing update callback does not stop its tween";
  EXPECT_EQ(tw.ActiveCount(), 0u) << "a throwing setter ends its tween";
}

// ---- sequences ----

TEST_F(TweenTest, SequenceTimeline) {
  std::vector<std::string> events;
  auto note = [&](const char* what) { return [&events, what] { events.emplace_back(what); }; };
  TweenHandle seq = tw.Sequence();
  // The first move takes 0 to 1 s, the second 1 to 2 s with the scale joined beside it, and the
  // interval runs to 2.5 s, where the callback sits. InsertCallback takes a time counted from the
  // start and does not lengthen the sequence.
  seq.Append(tw.MoveX(obj, 100, 1).SetEase(Ease::Linear).OnComplete(note("a")))
      .Append(tw.MoveX(obj, 200, 1).SetEase(Ease::Linear).OnStart(note("b start")))
      .Join(tw.Scale(obj, 2.0f, 1).SetEase(Ease::Linear))
      .AppendInterval(0.5f)
      .AppendCallback(note("callback"))
      .InsertCallback(0.25f, note("inserted"))
      .OnComplete(note("done"));
  EXPECT_FLOAT_EQ(seq.Duration(), 2.5f);
  // The sequence itself and its three tweens are counted; the interval and the callbacks are not.
  EXPECT_EQ(tw.ActiveCount(), 4u);
  Frames(15);
  EXPECT_EQ(events, (std::vector<std::string>{"inserted"}));
  // At 1.5 s the second move is halfway from 100 to 200, and the joined scale is halfway from 1 to
  // 2.
  Frames(75);  // 1.5 s
  EXPECT_EQ(events, (std::vector<std::string>{"inserted", "a", "b start"}));
  EXPECT_NEAR(Pos().x, 150, 1e-2) << "the second move starts from where the first ended";
  EXPECT_NEAR(obj->transform().localScale().x, 1.5f, 1e-3) << "the joined scale runs with it";
  // Stops at frame 149 of 150: the interval is still running, so the callback at its end has not
  // fired.
  Frames(59);
  EXPECT_EQ(events.size(), 3u);
  Frames(1);  // 2.5 s
  EXPECT_EQ(events, (std::vector<std::string>{"inserted", "a", "b start", "callback", "done"}));
  EXPECT_FLOAT_EQ(Pos().x, 200);
  EXPECT_FALSE(seq.IsActive());
  Frames(60);
  EXPECT_EQ(events.size(), 5u) << "a sequence completes once";
  EXPECT_EQ(tw.ActiveCount(), 0u);
}

TEST_F(TweenTest, SequenceKillCompleteDelayAndDeadTargets) {
  std::vector<std::string> events;
  auto note = [&](const char* what) { return [&events, what] { events.emplace_back(what); }; };
  // The move fills the first second, the callback follows it, and the rotation fills the second
  // one. Each part below uses this timeline on a different object.
  auto build = [&](GameObject* o) {
    return tw.Sequence()
        .Append(tw.MoveX(o, 100, 1).SetEase(Ease::Linear).OnComplete(note("move")))
        .AppendCallback(note("callback"))
        .Append(tw.Rotate(o, 90, 1))
        .OnComplete(note("done"));
  };

  // Kill: everything stops where it is, with no callbacks.
  TweenHandle seq = build(obj);
  Frames(30);
  seq.Kill();
  EXPECT_EQ(tw.ActiveCount(), 0u);
  // Two more seconds would have covered the rest of the timeline, so an empty log shows that the
  // kill reached the parts that had not started.
  Frames(120);
  EXPECT_NEAR(Pos().x, 50, 1e-3);
  EXPECT_TRUE(events.empty());

  // Complete: the rest of the timeline runs at once.
  GameObject* o2 = rt.CreateObject("o2");
  seq = build(o2);
  Frames(30);
  // The move is halfway when this is called. It finishes, the callback runs and the rotation goes
  // to its end, all within the call and in timeline order.
  seq.Complete();
  EXPECT_EQ(events, (std::vector<std::string>{"move", "callback", "done"}));
  EXPECT_FLOAT_EQ(Pos(o2).x, 100);
  EXPECT_FLOAT_EQ(o2->transform().rotation(), 90);
  EXPECT_EQ(tw.ActiveCount(), 0u);

  // A dead target drops its tween; the timeline goes on. The delay and on-start belong to the sequence.
  events.clear();
  GameObject* o3 = rt.CreateObject("o3");
  // The delay holds back the whole timeline, so on-start comes at frame 30 and nothing is logged
  // at frame 29.
  build(o3).SetDelay(0.5f).OnStart(note("start"));
  Frames(29);
  EXPECT_TRUE(events.empty());
  Frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"start"}));
  rt.Destroy(o3);
  // Covers more than the two seconds of the timeline. "move" is missing from the log because its
  // target died, yet the callback and the sequence's own completion still come.
  Frames(150);
  EXPECT_EQ(events, (std::vector<std::string>{"start", "callback", "done"}));
}

TEST_F(TweenTest, NestedSequencesAndBuildMistakes) {
  LogCapture capture;
  std::vector<std::string> events;
  TweenHandle inner = tw.Sequence().Append(tw.MoveX(obj, 10, 0.5f)).OnComplete([&] { events.push_back("inner"); });
  // The inner sequence starts after the interval and lasts 0.5 s, which makes the outer one 0.25 +
  // 0.5 = 0.75 s long.
  TweenHandle outer = tw.Sequence().AppendInterval(0.25f).Append(inner).OnComplete([&] { events.push_back("outer"); });
  EXPECT_FLOAT_EQ(outer.Duration(), 0.75f);

  GameObject* spare = rt.CreateObject("spare");
  TweenHandle plain = tw.MoveY(spare, 1, 1);
  plain.Append(tw.MoveX(spare, 1, 1));
  EXPECT_TRUE(capture.Contains("only a sequence"));
  outer.Append(outer);
  EXPECT_TRUE(capture.Contains("cannot contain itself"));
  // inner already belongs to outer, so its timeline is closed. The change is logged and dropped,
  // and the duration of outer stays at 0.75.
  inner.AppendInterval(5);
  EXPECT_TRUE(capture.Contains("before the sequence plays or joins another"));
  EXPECT_FLOAT_EQ(outer.Duration(), 0.75f);

  // Forty-five frames are 0.75 s. Both sequences end at that moment, and the inner one must report
  // first.
  Frames(45);
  EXPECT_EQ(events, (std::vector<std::string>{"inner", "outer"}));
  EXPECT_FLOAT_EQ(Pos().x, 10);
}

// ---- bad input ----

TEST_F(TweenTest, BadInputIsLoggedAndGetsASaneDefault) {
  struct Case {
    const char* name;
    std::function<TweenHandle(TweenManager&, GameObject*)> make;
    const char* logFragment;
    // False for input that is refused outright: the call then returns a handle that reads inactive
    // from the start.
    bool makesTween;
    float endX;  // after one frame, for tweens that run
  };
  // In the cases that run, the duration is 0 or is replaced by 0, so x reaches 7 in a single
  // frame. The shake turns the object without moving it, so its x stays 0.
  const Case cases[] = {
      {"NaN duration runs as 0", [](TweenManager& t, GameObject* o) { return t.MoveX(o, 7, std::nanf("")); },
       "duration", true, 7},
      {"negative duration runs as 0", [](TweenManager& t, GameObject* o) { return t.MoveX(o, 7, -2); }, "duration",
       true, 7},
      {"negative delay is no delay",
       [](TweenManager& t, GameObject* o) { return t.MoveX(o, 7, 0).SetDelay(-1); }, "delay", true, 7},
      {"a loop count below -1 plays once",
       [](TweenManager& t, GameObject* o) { return t.MoveX(o, 7, 0).SetLoops(-4); }, "loop count", true, 7},
      {"a null target makes no tween", [](TweenManager& t, GameObject*) { return t.MoveX(static_cast<GameObject*>(nullptr), 7, 1); },
       "no target", false, 0},
      {"a non-finite end makes no tween",
       [](TweenManager& t, GameObject* o) { return t.Move(o, {INFINITY, 0, 0}, 1); }, "not finite", false, 0},
      {"a property tween without a setter makes no tween",
       [](TweenManager& t, GameObject* o) { return t.To<float>(o, [] { return 0.0f; }, nullptr, 1.0f, 1); },
       "getter and a setter", false, 0},
      {"vibrato 0 shakes at 10", [](TweenManager& t, GameObject* o) { return t.ShakeRotation(o, 0, 10, 0); },
       "vibrato", true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture capture;
    GameObject* o = rt.CreateObject("bad");
    TweenHandle h = c.make(tw, o);
    // The message has to be there before a frame has run, since bad values are reported when they
    // are passed in.
    EXPECT_TRUE(capture.Contains(c.logFragment));
    // Even a tween with a duration of 0 is active until the next frame, which is what tells it
    // apart from one that was refused.
    EXPECT_EQ(h.IsActive(), c.makesTween);
    Frames(1);
    EXPECT_FLOAT_EQ(Pos(o).x, c.endX);
    EXPECT_FALSE(h.IsActive());
    rt.Destroy(o);
  }
}

}  // namespace tween_test
