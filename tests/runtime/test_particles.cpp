// Particle systems: emission (bursts, rate), lifetime, motion, play / stop / clear, shapes, seeds, files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/runtime/log.h"
#include "platform/runtime/particles.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/resources.h"
#include "platform/runtime/runtime.h"

using namespace rt;

namespace particles_test {

constexpr float kDt = 1.0f / 60;

struct ParticlesTest : ::testing::Test {
  Runtime rt;

  // A system that emits nothing by itself: tests add what they need.
  ParticleSystem* Make(const std::string& name = "fx", GameObject* parent = nullptr) {
    auto* ps = rt.CreateObject(name, parent)->AddComponent<ParticleSystem>();
    ps->rateOverTime = 0;
    ps->looping = false;
    ps->duration = 1;
    // Ten seconds outlasts the runs of the tests that keep it, so their counts change by emission
    // and not by particles dying.
    ps->startLifetime = 10;
    ps->startSpeed = 0;
    ps->startSize = 10;
    // The shape's values are its type, radius and angle. A point with both at 0 puts new particles
    // right on the emitter.
    ps->shape = {ParticleShapeType::Point, 0, 0};
    return ps;
  }
  void Run(float seconds, float dt = kDt) {
    // Rounding guards against a quotient such as 17.9999 losing a frame when truncated. A length
    // that is no whole number of frames goes to the nearest: 1.02 s at 1/60 is 61.2, so 61 frames
    // run.
    const int frames = static_cast<int>(std::lround(seconds / dt));
    for (int i = 0; i < frames; ++i) rt.Frame(dt);
  }
};

TEST_F(ParticlesTest, BurstsFireTheirCountOncePerCycle) {
  struct Case {
    bool looping;
    float seconds;
    size_t expected;
  } cases[] = {
      {false, kDt, 20},    // the burst at time 0 fires in the first step
      {false, 2.5f, 30},   // a non-looping system fires each burst once
      {true, 0.6f, 30},    // within the first cycle
      {true, 1.02f, 50},   // the second cycle starts with its burst at 0
      {true, 2.52f, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "looping " << c.looping << ", " << c.seconds << " s");
    ParticleSystem* ps = Make();
    ps->looping = c.looping;
    // One full cycle emits 30. At 2.52 s two cycles have given 60, and the third adds 20 at 2.0 s
    // and 10 at 2.5 s, which makes 90. The particles live 10 s, so the live count is the total
    // emitted.
    ps->bursts = {{0, 20}, {0.5f, 10}};
    Run(c.seconds);
    EXPECT_EQ(ps->particleCount(), c.expected);
    rt.Destroy(ps->gameObject());
    // Destroy takes effect in a frame; a frame of length 0 removes the system without advancing
    // time before the next case.
    rt.Frame(0);
  }
}

TEST_F(ParticlesTest, ParticlesDieAtTheEndOfTheirLifetimeAndThePlayingStateFollowsThem) {
  ParticleSystem* ps = Make();
  ps->duration = 0.1f;
  // Lifetime outlasts duration on purpose of the three states: at 0.3 s emission is over and all
  // ten are alive, and at 0.6 s the ten have passed their 0.5 s.
  ps->startLifetime = 0.5f;
  ps->bursts = {{0, 10}};
  EXPECT_TRUE(ps->isPlaying()) << "a system that plays by itself reports playing before its first step";
  Run(0.3f);
  EXPECT_EQ(ps->particleCount(), 10u);
  EXPECT_FALSE(ps->isEmitting()) << "the 0.1 s cycle has ended";
  EXPECT_TRUE(ps->isPlaying()) << "playing while the particles of the finished emission fly";
  Run(0.3f);
  EXPECT_EQ(ps->particleCount(), 0u);
  EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticlesTest, MotionFollowsStartVelocityAndGravityWhateverTheFrameRate) {
  // One second is covered by 60, 10 and 2 frames, and all three must end at the same height.
  for (float dt : {1.0f / 60, 1.0f / 10, 0.5f}) {
    SCOPED_TRACE(testing::Message() << "dt " << dt);
    ParticleSystem* ps = Make();
    ps->transform().SetPosition({100, 50, 7});
    ps->shape = {ParticleShapeType::Cone, 0, 0};  // straight up
    ps->startSpeed = 200;
    ps->gravity = 100;
    ps->bursts = {{0, 1}};
    Run(1.0f, dt);
    ASSERT_EQ(ps->particleCount(), 1u);
    const Particle& p = ps->particles()[0];
    EXPECT_NEAR(p.position.x, 100, 1e-3);
    // The exact height is 50 + 200 - 50 = 200. Adding gravity to the speed first and then moving
    // by it would fall 75 instead of 50 at dt 0.5, far beyond the tolerance, so the step must
    // treat gravity as constant acceleration within the frame.
    EXPECT_NEAR(p.position.y, 50 + 200 * 1.0f - 0.5f * 100 * 1.0f, 0.05f);  // y0 + v t - g t^2 / 2
    EXPECT_EQ(p.position.z, 7) << "particles keep the emitter's depth";
    rt.Destroy(ps->gameObject());
    rt.Frame(0);
  }
}

TEST_F(ParticlesTest, GravityPullsDownAndNegativeGravityLifts) {
  ParticleSystem* falling = Make("falling");
  // The start speed is 0, so gravity does all the moving. After 0.5 s the fall is 981 * 0.25 / 2,
  // about 123 units; the rising system climbs 50 * 0.25 / 2 = 6.25.
  falling->gravity = 981;
  falling->bursts = {{0, 5}};
  ParticleSystem* rising = Make("rising");
  rising->gravity = -50;
  rising->bursts = {{0, 5}};
  Run(0.5f);
  for (auto& p : falling->particles()) EXPECT_LT(p.position.y, -100);
  for (auto& p : rising->particles()) EXPECT_GT(p.position.y, 5);
}

TEST_F(ParticlesTest, ALongFrameSpreadsTheParticlesItEmitsOverTheFrame) {
  // Ten particles a second moving up at 100 units/s: after 0.95 s they are strung out along y, the same whether
  // the time passed in one frame or in 57.
  auto heights = [&](float dt) {
    ParticleSystem* ps = Make();
    ps->shape = {ParticleShapeType::Cone, 0, 0};
    ps->startSpeed = 100;
    // One particle is due every 0.1 s, the first at 0.1 s and not at 0, so 0.95 s gives nine.
    ps->rateOverTime = 10;
    ps->duration = 5;
    Run(0.95f, dt);
    std::vector<float> ys;
    for (auto& p : ps->particles()) ys.push_back(p.position.y);
    // Sorting by height puts the newest first and makes the comparison independent of the order in
    // which the system stores its particles.
    std::sort(ys.begin(), ys.end());
    rt.Destroy(ps->gameObject());
    rt.Frame(0);
    return ys;
  };
  const std::vector<float> coarse = heights(0.95f);
  const std::vector<float> fine = heights(kDt);
  ASSERT_EQ(coarse.size(), 9u);
  // The loop indexes both lists by the size of one, so a difference in size must end the test
  // here.
  ASSERT_EQ(fine.size(), coarse.size());
  for (size_t i = 0; i < coarse.size(); ++i) {
    // The newest particle has flown 0.05 s at 100 units/s and sits at 5, the oldest 0.85 s and
    // sits at 85. Without spreading, one long frame would leave all nine at the same height.
    EXPECT_NEAR(coarse[i], 5 + 10.0f * static_cast<float>(i), 0.01f);  // emitted at 0.9, 0.8, ... 0.1 s
    EXPECT_NEAR(fine[i], coarse[i], 0.5f);
  }
}

TEST_F(ParticlesTest, StopEndsEmissionAndLetsTheLiveParticlesLiveOut) {
  ParticleSystem* ps = Make();
  ps->looping = true;
  ps->rateOverTime = 100;
  ps->startLifetime = 1;
  Run(0.5f);
  const size_t before = ps->particleCount();
  EXPECT_NEAR(static_cast<float>(before), 50, 2);

  ps->Stop();
  // Stop clears the playing state at once even though particles are still flying, unlike an
  // emission that runs out by itself, which counts as playing until its last particle dies.
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_FALSE(ps->isEmitting());
  // The oldest particle is now about 0.8 s old and lives 1 s, so the count must not move.
  Run(0.3f);
  EXPECT_EQ(ps->particleCount(), before) << "nothing new, nothing dead yet";
  // At 1.6 s even a particle emitted just before the stop at 0.5 s is past its lifetime.
  Run(0.8f);
  EXPECT_EQ(ps->particleCount(), 0u);

  ps->Play();
  EXPECT_TRUE(ps->isPlaying());
  Run(0.2f);
  EXPECT_GT(ps->particleCount(), 0u) << "a stopped system plays again";
}

TEST_F(ParticlesTest, PlayWhileEmittingDoesNothingAndClearRemovesEverything) {
  ParticleSystem* ps = Make();
  ps->duration = 0.5f;
  ps->bursts = {{0, 10}};
  rt.Frame(kDt);
  // The 0.5 s cycle is still running, so this call must not start it over; a restart would fire
  // the burst again and give 20.
  ps->Play();
  rt.Frame(kDt);
  EXPECT_EQ(ps->particleCount(), 10u) << "Play during the cycle restarts nothing";
  // Moves past the end of the cycle while the first ten, which live 10 s, stay. The next burst
  // therefore adds to them and the count becomes 20.
  Run(0.6f);
  ps->Play();  // the emission has ended: a new cycle with its burst
  rt.Frame(kDt);
  EXPECT_EQ(ps->particleCount(), 20u);
  ps->Clear();
  EXPECT_EQ(ps->particleCount(), 0u);
}

TEST_F(ParticlesTest, PlayStopAndClearReachTheSystemsOfDescendants) {
  ParticleSystem* root = Make("cannon");
  ParticleSystem* child = Make("left", root->gameObject());
  ParticleSystem* grandchild = Make("spark", child->gameObject());
  for (ParticleSystem* ps : {root, child, grandchild}) {
    // With this off, nothing but a Play call can start the three systems, so what the children do
    // below is due to the root.
    ps->playOnAwake = false;
    ps->looping = true;
    ps->rateOverTime = 60;
  }
  rt.Frame(kDt);
  EXPECT_FALSE(grandchild->isPlaying());

  root->Play();
  Run(0.5f);
  for (ParticleSystem* ps : {root, child, grandchild}) {
    EXPECT_TRUE(ps->isPlaying()) << ps->gameObject()->name();
    EXPECT_GT(ps->particleCount(), 0u) << ps->gameObject()->name();
  }
  // The child is emitting already, so Play(false) changes nothing; Stop(false) then ends the
  // child's emission alone.
  child->Play(false);
  child->Stop(false);
  EXPECT_TRUE(grandchild->isEmitting()) << "withChildren = false leaves the descendants alone";
  // The call has to pass through the child, which is already stopped, to reach the grandchild
  // below it.
  root->Stop();
  EXPECT_FALSE(grandchild->isEmitting());
  root->Clear();
  for (ParticleSystem* ps : {root, child, grandchild}) EXPECT_EQ(ps->particleCount(), 0u);
}

TEST_F(ParticlesTest, PlayOnAwakeIsReadAtTheFirstStepSoCreatorsCanTurnItOff) {
  ParticleSystem* ps = Make();
  ps->bursts = {{0, 5}};
  ps->playOnAwake = false;  // after Awake, before the first step
  // Before the first step isPlaying follows playOnAwake: false here, true for a system left at the
  // default.
  EXPECT_FALSE(ps->isPlaying());
  Run(0.2f);
  EXPECT_EQ(ps->particleCount(), 0u);
  ps->Play();
  // The time spent waiting does not count towards the cycle: Play starts it at 0, so the burst at
  // time 0 fires in this step.
  rt.Frame(kDt);
  EXPECT_EQ(ps->particleCount(), 5u);
}

TEST_F(ParticlesTest, TimeScaleZeroInactiveObjectsAndDisabledSystemsFreeze) {
  ParticleSystem* ps = Make();
  ps->looping = true;
  ps->rateOverTime = 30;
  ps->startSpeed = 100;
  Run(0.5f);
  // The position is included because at 30 particles a second a single frame may add none, while a
  // speed of 100 moves the first particle in every running step. front() needs a live particle,
  // and the first half second provides about 15.
  auto snapshot = [&] { return std::make_pair(ps->particleCount(), ps->particles().front().position); };
  const auto before = snapshot();

  rt.time().timeScale = 0;
  Run(0.5f);
  EXPECT_EQ(snapshot(), before) << "time scale 0";
  rt.time().timeScale = 1;

  ps->gameObject()->SetActive(false);
  Run(0.5f);
  EXPECT_EQ(snapshot(), before) << "inactive object";
  // No frame runs between lifting one freeze and setting the next, so all three are compared with
  // the same snapshot. Reactivating must not clear or restart the system either.
  ps->gameObject()->SetActive(true);

  ps->SetEnabled(false);
  Run(0.5f);
  EXPECT_EQ(snapshot(), before) << "disabled system";
  ps->SetEnabled(true);

  rt.Frame(kDt);
  EXPECT_NE(snapshot(), before) << "goes on once running again";
}

TEST_F(ParticlesTest, ParticlesStayInWorldSpaceWhenTheEmitterMoves) {
  ParticleSystem* ps = Make();
  ps->bursts = {{0, 3}};
  rt.Frame(kDt);
  // Taken as a copy, since a reference would follow the particle through the next step and compare
  // it with itself.
  const Vec3 at = ps->particles()[0].position;
  ps->transform().SetPosition({500, 500, 0});
  rt.Frame(kDt);
  EXPECT_EQ(ps->particles()[0].position, at);
}

TEST_F(ParticlesTest, ShapesPlaceAndAimParticlesInTheEmittersFrame) {
  struct Case {
    const char* name;
    ParticleShape shape;
    float emitterRotation;
  } cases[] = {
      {"point", {ParticleShapeType::Point, 0, 0}, 0},
      {"circle", {ParticleShapeType::Circle, 50, 0}, 0},
      {"cone turned left", {ParticleShapeType::Cone, 20, 30}, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParticleSystem* ps = Make();
    ps->transform().SetRotation(c.emitterRotation);
    ps->shape = c.shape;
    ps->startSpeed = 100;
    ps->bursts = {{0, 200}};
    // A fixed seed gives the same 200 particles on every run, so the checks on their spread cannot
    // pass or fail by chance.
    ps->SetSeed(3);
    rt.Frame(kDt);  // the particles have flown for one frame: 100/60 units
    ASSERT_EQ(ps->particleCount(), 200u);
    float minAngle = 360, maxAngle = -360;
    for (auto& p : ps->particles()) {
      const Vec2 at = p.position.xy();
      switch (c.shape.type) {
        case ParticleShapeType::Point:
          // Whatever its direction, each particle starts at the origin and flies 100/60, about
          // 1.67 units.
          EXPECT_NEAR(at.Length(), 100 * kDt, 1e-3);
          break;
        case ParticleShapeType::Circle:
          EXPECT_LE(at.Length(), 50 + 100 * kDt + 1e-3);
          break;
        case ParticleShapeType::Cone: {
          // Moving left (the up axis turned by 90 degrees), within 30 degrees of it, from a segment across it.
          EXPECT_LE(std::fabs(at.y), 20 + 100 * kDt);
          EXPECT_LT(at.x, 0);
          break;
        }
      }
      const float angle = std::atan2(p.position.y, p.position.x) * kRad2Deg;
      minAngle = std::min(minAngle, angle);
      maxAngle = std::max(maxAngle, angle);
    }
    // A cone aimed left straddles the seam where atan2 jumps from 180 to -180 degrees, so its
    // smallest and largest angle lie almost 360 apart and say nothing about its width.
    if (c.shape.type != ParticleShapeType::Cone) {
      EXPECT_GT(maxAngle - minAngle, 300) << "all around";
    }
    rt.Destroy(ps->gameObject());
    rt.Frame(0);
  }
  // Directions of a cone without width: exactly within its angle of the turned axis.
  ParticleSystem* ps = Make();
  ps->transform().SetRotation(90);
  ps->shape = {ParticleShapeType::Cone, 0, 30};
  ps->startSpeed = 100;
  ps->bursts = {{0, 200}};
  rt.Frame(kDt);
  float spread = 0;
  for (auto& p : ps->particles()) {
    // Measures the offset from the left axis. An angle of 170 gives -10; an angle of -170 gives
    // -350, which the next line wraps to 10. Both are ten degrees off the axis.
    const float off = std::atan2(p.position.y, p.position.x) * kRad2Deg - 180;
    const float wrapped = off < -180 ? off + 360 : off;
    EXPECT_LE(std::fabs(wrapped), 30.01f);
    spread = std::max(spread, std::fabs(wrapped));
  }
  // The limit above would also hold if all particles flew straight along the axis; this check
  // makes sure that the directions fan out.
  EXPECT_GT(spread, 25) << "the whole angle is used";
}

TEST_F(ParticlesTest, ColourAndSizeChangeOverTheLifetimeFromTheStartValues) {
  ParticleSystem* ps = Make();
  ps->startLifetime = 1;
  ps->startSize = 20;
  ps->SetStartColor(Color(1, 0.5f, 0, 1));
  ps->colorOverLifetime = {Color(1, 1, 1, 1), Color(1, 0, 1, 0)};
  ps->sizeOverLifetime = {1, 0};
  ps->bursts = {{0, 1}};
  Run(0.5f);
  const Particle& p = ps->particles()[0];
  // At half the lifetime the gradient stands at (1, 0.5, 1, 0.5). Multiplied by the start colour
  // this gives green 0.5 * 0.5 = 0.25 and alpha 1 * 0.5, and the size is 20 * 0.5 = 10.
  EXPECT_NEAR(p.color.a, 0.5f, 0.01f);
  EXPECT_NEAR(p.color.g, 0.25f, 0.01f) << "the start colour times the colour over lifetime";
  EXPECT_NEAR(p.color.r, 1, 1e-6);
  EXPECT_NEAR(p.size, 10, 0.2f);
}

TEST_F(ParticlesTest, TwoStartColoursGiveMixesOfBothAndTheColourCanChangeAtRunTime) {
  ParticleSystem* ps = Make();
  ps->SetStartColor(Color(1, 0, 0, 1), Color(0, 0, 1, 1));
  ps->bursts = {{0, 100}};
  rt.Frame(kDt);
  float minR = 1, maxR = 0;
  for (auto& p : ps->particles()) {
    // One random weight t must serve all channels: red 1 - t and blue t add up to 1. Drawing each
    // channel separately would break the sum.
    EXPECT_NEAR(p.color.r + p.color.b, 1, 1e-5) << "on the line between the two colours";
    minR = std::min(minR, p.color.r);
    maxR = std::max(maxR, p.color.r);
  }
  EXPECT_LT(minR, 0.1f);
  EXPECT_GT(maxR, 0.9f);

  ps->Clear();
  ps->SetStartColor(Color(0, 1, 0, 1));
  ps->Play();
  rt.Frame(kDt);
  for (auto& p : ps->particles()) EXPECT_EQ(p.color, Color(0, 1, 0, 1));
}

TEST_F(ParticlesTest, SeedsMakeEffectsRepeatable) {
  // Takes the runtime as an argument, so the same effect can be built in separate runtimes; Make
  // would always use the fixture's.
  auto run = [](Runtime& r, uint32_t seed) {
    auto* ps = r.CreateObject("fx")->AddComponent<ParticleSystem>();
    ps->randomSeed = seed;
    ps->looping = false;
    ps->duration = 1;
    // Ranges are drawn anew for each particle, so the positions after 30 frames depend on the seed
    // through speed, direction and place in the circle.
    ps->startSpeed = {50, 300};
    ps->startLifetime = {1, 2};
    ps->startRotation = {0, 360};
    ps->shape = {ParticleShapeType::Circle, 30, 0};
    ps->rateOverTime = 0;
    ps->bursts = {{0, 50}};
    for (int i = 0; i < 30; ++i) r.Frame(kDt);
    std::vector<Vec3> out;
    for (auto& p : ps->particles()) out.push_back(p.position);
    return out;
  };
  // Fresh runtimes replay the same automatic seeds; a fixed seed gives the same effect on every play.
  std::vector<Vec3> a, b, fixed1, fixed2, other;
  {
    Runtime r1;
    a = run(r1, 0);
  }
  {
    Runtime r2;
    b = run(r2, 0);
  }
  {
    Runtime r3;
    fixed1 = run(r3, 42);
    // The first system with seed 42 is still alive in this runtime. The equal result shows that a
    // fixed seed does not depend on other systems or on how many were created before.
    fixed2 = run(r3, 42);
    other = run(r3, 43);
  }
  EXPECT_EQ(a, b);
  EXPECT_EQ(fixed1, fixed2);
  EXPECT_NE(fixed1, other);
  EXPECT_NE(a, fixed1);

  ParticleSystem* ps = Make();
  ps->randomSeed = 9;
  ps->startSpeed = {0, 100};
  ps->bursts = {{0, 5}};
  rt.Frame(kDt);
  // A copy of the whole list, because Clear and the second play overwrite the system's own.
  const std::vector<Particle> first = ps->particles();
  ps->Clear();
  // Play does nothing while the 1 s cycle is running, so the cycle has to end first. The new one
  // must then begin the random sequence again from the seed.
  Run(1.1f);
  ps->Play();
  rt.Frame(kDt);
  ASSERT_EQ(ps->particleCount(), first.size());
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(ps->particles()[i].position, first[i].position);
}

TEST_F(ParticlesTest, AWarmSystemKeepsItsStorage) {
  ParticleSystem* ps = Make();
  ps->looping = true;
  ps->duration = 0.5f;
  ps->rateOverTime = 200;
  ps->startLifetime = {0.5f, 1};
  ps->bursts = {{0, 40}};
  Run(2);  // past the longest lifetime: the live count is at its steady level
  // Growing a vector moves its elements, so an unchanged address and capacity after three more
  // seconds mean that emitting and dying reused the same storage. The address is only compared,
  // never read through.
  const Particle* storage = ps->particles().data();
  const size_t capacity = ps->particles().capacity();
  Run(3);
  EXPECT_EQ(ps->particles().data(), storage);
  EXPECT_EQ(ps->particles().capacity(), capacity);
}

TEST_F(ParticlesTest, MaxParticlesCapsTheLiveCount) {
  ParticleSystem* ps = Make();
  // A burst of 100 meets a limit of 25: the first 25 are kept and the burst does not push the
  // count past it.
  ps->maxParticles = 25;
  ps->bursts = {{0, 100}};
  rt.Frame(kDt);
  EXPECT_EQ(ps->particleCount(), 25u);
}

TEST_F(ParticlesTest, SettingsLoadFromASceneFileAndBadValuesAreNamed) {
  // The text covers the accepted spellings: a range as an array, as an object with min and max, or
  // as one number, and a colour with or without its alpha digits.
  rt.resources().AddMemoryText("scenes/Confetti", R"({"objects": [
    {"name": "Cannon", "components": [{"type": "ParticleSystem",
      "duration": 2, "looping": false, "startLifetime": [1, 3], "startSpeed": {"min": 10, "max": 20},
      "startSize": 8, "startColor": ["#FF0000", "#0000FFFF"], "gravity": 500,
      "bursts": [{"time": 0.5, "count": 12}], "shape": {"type": "circle", "radius": 40},
      "colorOverLifetime": {"start": "#FFFFFFFF", "end": "#FFFFFF00"},
      "sizeOverLifetime": {"start": 1, "end": 0.5}, "sortingLayerName": "modal1", "sortingOrder": 4}]}]})");
  // Loads at once, without a frame, so the component can be looked up on the next line. A false
  // second argument replaces the current scene.
  ASSERT_TRUE(rt.LoadSceneNow("Confetti", false));
  auto* ps = rt.Find("Cannon")->GetComponent<ParticleSystem>();
  ASSERT_NE(ps, nullptr);
  EXPECT_EQ(ps->startLifetime, ParticleRange(1, 3));
  EXPECT_EQ(ps->startSpeed, ParticleRange(10, 20));
  EXPECT_EQ(ps->startSize, ParticleRange(8));
  EXPECT_TRUE(ps->startColor.random);
  // "#0000FFFF" is read as red, green, blue, alpha: full blue and opaque. In the same way the end
  // colour "#FFFFFF00" has alpha 0.
  EXPECT_EQ(ps->startColor.max, Color(0, 0, 1, 1));
  EXPECT_EQ(ps->shape.type, ParticleShapeType::Circle);
  EXPECT_EQ(ps->shape.radius, 40);
  ASSERT_EQ(ps->bursts.size(), 1u);
  EXPECT_EQ(ps->bursts[0].count, 12);
  EXPECT_EQ(ps->colorOverLifetime.end.a, 0);
  EXPECT_EQ(ps->sortingLayerName, "modal1");
  EXPECT_EQ(ps->sortingOrder, 4);

  struct Bad {
    const char* field;
    const char* fragment;
  } bad[] = {
      {R"("shape": {"type": "star"})", "shape type must be"},
      {R"("shape": {"type": "cone", "spread": 3})", "unknown shape key \"spread\""},
      {R"("startSpeed": [1, "fast"])", "the range's max must be a number"},
      {R"("startSpeed": {"low": 1})", "unknown range key \"low\""},
      {R"("startColor": ["#FF0000", 7])", "colour"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.field);
    // The faulty field is spliced into an otherwise valid scene, so the message can only come from
    // that field.
    rt.resources().AddMemoryText("scenes/Bad", std::string(R"({"objects": [{"name": "Fx", "components": [)") +
                                                   R"({"type": "ParticleSystem", )" + b.field + "}]}]}");
    // A new capture for each case, so that messages from an earlier one cannot satisfy the checks.
    LogCapture log;
    EXPECT_FALSE(rt.LoadSceneNow("Bad", false));
    EXPECT_TRUE(log.Contains("scenes/Bad.json")) << "names the file";
    EXPECT_TRUE(log.Contains(b.fragment));
    // A failed load still builds the object and its component. Each load replaces the scene before
    // it, so Find returns the one from this case.
    auto* fx = rt.Find("Fx")->GetComponent<ParticleSystem>();
    ASSERT_NE(fx, nullptr);
    // Where startSpeed itself is malformed, nothing of it is kept, not even the valid 1 in [1,
    // "fast"]. In the other cases it was not given at all.
    EXPECT_EQ(fx->startSpeed, ParticleRange(5)) << "a bad value keeps the default";
  }
}

TEST_F(ParticlesTest, OutOfRangeSettingsAreLoggedAndReplaced) {
  rt.resources().AddMemoryText("scenes/Odd", R"({"objects": [{"name": "Fx", "components": [
    {"type": "ParticleSystem", "duration": 0, "rateOverTime": -3, "bursts": [{"time": 0, "count": -4}]}]}]})");
  LogCapture log;
  rt.LoadSceneNow("Odd", false);
  auto* ps = rt.Find("Fx")->GetComponent<ParticleSystem>();
  // The message gives the component type, the object, the field and the value, enough to find the
  // entry in the scene file.
  EXPECT_TRUE(log.Contains("ParticleSystem on \"Fx\": duration 0"));
  // The negative rate and count become 0, but a duration of 0 is replaced by a positive one, so
  // the cycle keeps a length.
  EXPECT_GT(ps->duration, 0);
  EXPECT_EQ(ps->rateOverTime, 0);
  EXPECT_EQ(ps->bursts[0].count, 0);
  Run(0.5f);  // and it runs without emitting anything
  EXPECT_EQ(ps->particleCount(), 0u);
}

TEST_F(ParticlesTest, InstantiatedTemplatesCopyTheSettingsAndPlayByThemselves) {
  ParticleSystem* original = Make("sparkle");
  original->bursts = {{0, 7}};
  original->startColor = ParticleColor(Color(1, 1, 0, 1));
  // The template is switched off so that only the copy plays. The copy is activated explicitly
  // below, before its first frame.
  original->gameObject()->SetActive(false);
  GameObject* copy = rt.Instantiate(original->gameObject(), {10, 20, 0});
  copy->SetActive(true);
  rt.Frame(kDt);
  auto* ps = copy->GetComponent<ParticleSystem>();
  ASSERT_EQ(ps->particleCount(), 7u);
  EXPECT_EQ(ps->particles()[0].color, Color(1, 1, 0, 1));
  // The start speed of 0 is copied too, so after one frame the particles still lie where the copy
  // was placed.
  EXPECT_EQ(ps->particles()[0].position.xy(), Vec2(10, 20));
}

}  // namespace particles_test
