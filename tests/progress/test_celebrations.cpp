// The end-of-game shows: fireworks for 5 s, a stream of balloons in template order, the balloon that rises
// and pops under a finger; and the games' round stars.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/runtime/particles.h"
#include "platform/runtime/physics2d.h"
#include "platform/runtime/render.h"
#include "platform/runtime/ui.h"
#include "progress/baloon_celebration.h"
#include "progress/fireworks_celebration.h"
#include "progress/game_progress_star.h"
#include "tests/progress/progress_test_support.h"

namespace test_celebrations {

using progress_test_support::ProgressTest;

// Builds celebrations and balloons piece by piece in code, so each test chooses the templates and
// the width of the area itself.
struct CelebrationTest : ProgressTest {
  // A balloon template named after its look, with the parts the celebration and the balloon use.
  rt::GameObject* BalloonTemplate(const std::string& name) {
    // The template stays inactive so that Balloons() does not count it: with three templates and
    // 20 balloons the stream test expects 20, not 23. The colour is opaque red, so a change of
    // alpha alone can be told from a change of colour.
    rt::GameObject* t = rt.CreateObject(name);
    t->SetActive(false);
    t->AddComponent<rt::SpriteRenderer>()->color = {1, 0, 0, 1};
    t->AddComponent<rt::Rigidbody2D>();
    t->AddComponent<rt::BoxCollider2D>()->size = {220, 300};
    t->AddComponent<Baloon>();
    return t;
  }
  // The edges become a centre and a width: -1000 and 1000 give a width of 2000 around x = 0. Names
  // count from Balloon1, while the list itself counts from 0.
  BaloonCelebration* Celebration(int templates, float left, float right) {
    rt::GameObject* area = rt.CreateObject("Balloons");
    area->AddComponent<rt::RectTransform>()->sizeDelta = {right - left, 10};
    area->transform().SetPosition({(left + right) / 2, -700, 0});
    auto* c = area->AddComponent<BaloonCelebration>();
    for (int i = 0; i < templates; ++i) {
      rt::Prefab p;
      p.object = BalloonTemplate("Balloon" + std::to_string(i + 1));
      c->BaloonPrefabs.push_back(p);
    }
    return c;
  }
  // Finds active balloons only, which leaves the templates out.
  std::vector<Baloon*> Balloons() { return rt.FindObjectsOfType<Baloon>(); }
};

TEST_F(CelebrationTest, FireworksCheerThenSoundThenEndExactlyFiveSecondsLater) {
  StartSoundManager();
  rt::GameObject* o = rt.CreateObject("Fireworks");
  auto* cannon = rt.CreateObject("Cannon", o)->AddComponent<rt::ParticleSystem>();
  // Kept from starting by itself, so that isPlaying() below can only be the work of Celebrate. It
  // loops, so it would not stop without being told to either.
  cannon->playOnAwake = false;
  cannon->looping = true;
  auto* f = o->AddComponent<FireworksCelebration>();
  f->FireworksCannon = cannon;
  f->FireworksClip = rt.resources().LoadClip("sounds/fx/fireworks");
  // A negative time means that the end has not been reported yet.
  double endedAt = -1;
  f->OnCelebrationEnd.Subscribe([&](FireworksCelebration* sender, const rt::EventArgs&) {
    EXPECT_EQ(sender, f);
    endedAt = rt.time().time;
  });
  clock.Frames(1);
  double start = rt.time().time;
  f->Celebrate();
  EXPECT_TRUE(cannon->isPlaying());
  EXPECT_EQ(TimesHeard("sounds/fx/yeah"), 1u);
  EXPECT_EQ(TimesHeard("sounds/fx/fireworks"), 0u);
  clock.Seconds(0.52);
  EXPECT_EQ(TimesHeard("sounds/fx/fireworks"), 1u);
  // 0.52 + 4.45 = 4.97 s, just short of the end; the next 0.1 s crosses the 5 s mark. The
  // tolerance of two frames allows for the event falling on a frame.
  clock.Seconds(4.45);
  EXPECT_LT(endedAt, 0);
  clock.Seconds(0.1);
  EXPECT_NEAR(endedAt - start, 5.0, 2 * clock.frameSeconds());
  EXPECT_FALSE(cannon->isEmitting());
}

// The index moves on before a template is picked and wraps at the end of the list: from 0, three
// templates give 2, 3, 1, 2, 3. A single template wraps back to itself each time.
TEST_F(CelebrationTest, TemplatesAreUsedInTurnStartingWithTheSecond) {
  struct Case {
    int templates;
    std::vector<std::string> order;
  };
  for (const Case& c : {Case{1, {"Balloon1", "Balloon1", "Balloon1"}},
                        Case{3, {"Balloon2", "Balloon3", "Balloon1", "Balloon2", "Balloon3"}}}) {
    auto* celebration = Celebration(c.templates, -1000, 1000);
    std::vector<std::string> used;
    for (size_t i = 0; i < c.order.size(); ++i) used.push_back(celebration->GetNextBaloonPrefab()->name());
    EXPECT_EQ(used, c.order) << c.templates << " templates";
  }
}

TEST_F(CelebrationTest, BalloonStreamPlacesEveryBalloonInsideTheAreaAndResetsTheIndex) {
  auto* c = Celebration(3, -1000, 1000);
  c->BaloonCount = 20;
  auto host = c->StartSequence(c->Celebrate());
  clock.Frames(1);
  // Time for all 20 spawns plus a small margin, after which the sequence must have ended by
  // itself.
  clock.Seconds(20 * BaloonCelebration::kSpawnInterval + 0.1);
  EXPECT_FALSE(host.IsRunning());
  EXPECT_EQ(c->baloonIndex, 0);
  auto balloons = Balloons();
  ASSERT_EQ(balloons.size(), 20u);
  for (Baloon* b : balloons) {
    rt::Transform& t = b->transform();
    EXPECT_EQ(t.parent()->gameObject(), c->gameObject());
    float s = t.localScale().x;
    EXPECT_GE(s, 0.70f);
    EXPECT_LE(s, 0.99f);
    // Alpha drops from the template's 1 to 0.8 while red stays at 1: only the transparency is
    // changed.
    EXPECT_FLOAT_EQ(b->GetComponent<rt::SpriteRenderer>()->color.a, 0.8f);
    EXPECT_FLOAT_EQ(b->GetComponent<rt::SpriteRenderer>()->color.r, 1.0f);
    float x = t.position().x;
    // Positions are whole units; the left edge is included and the right edge is not.
    EXPECT_GE(x, -1000);
    EXPECT_LT(x, 1000);
    EXPECT_EQ(x, std::floor(x));
    EXPECT_EQ(t.position().z, 0);
  }
}

TEST_F(CelebrationTest, NoBalloonsEndsAtOnceAndOnlyResetsTheIndex) {
  auto* c = Celebration(2, -10, 10);
  c->BaloonCount = 0;
  // Set to something other than 0, so that the reset can be seen.
  c->baloonIndex = 1;
  auto host = c->StartSequence(c->Celebrate());
  // No frame has run yet, so with nothing to spawn the sequence ends inside StartSequence.
  EXPECT_FALSE(host.IsRunning());
  EXPECT_EQ(c->baloonIndex, 0);
  EXPECT_TRUE(Balloons().empty());
}

// 5.2 and 5.6 both round down to 5, leaving no whole units to choose between. Every balloon must
// then land on 5, the left edge rounded down.
TEST_F(CelebrationTest, AnAreaNarrowerThanOneUnitStillPlacesBalloonsOnItsLeftEdge) {
  auto* c = Celebration(1, 5.2f, 5.6f);
  c->BaloonCount = 3;
  c->StartSequence(c->Celebrate());
  clock.Seconds(0.3);
  ASSERT_EQ(Balloons().size(), 3u);
  for (Baloon* b : Balloons()) EXPECT_EQ(b->transform().position().x, 5.0f);
}

TEST_F(CelebrationTest, BalloonRisesPopsUnderAFingerAndGoesAboveTheTop) {
  StartSoundManager();
  rt::GameObject* t = BalloonTemplate("Balloon");
  // A Ref turns false once its object is destroyed, which the checks below rely on; a plain
  // pointer would dangle. The template is inactive, so each copy is switched on by hand.
  rt::Ref<rt::GameObject> tapped = rt.Instantiate(t, {0, 0, 0});
  tapped->SetActive(true);
  // Placed high enough that its rise carries it past the top within this short test.
  rt::Ref<rt::GameObject> away = rt.Instantiate(t, {600, 1990, 0});
  away->SetActive(true);
  clock.Frames(2);
  EXPECT_FLOAT_EQ(tapped->GetComponent<rt::Rigidbody2D>()->velocity.y, Baloon::kRiseSpeed);
  EXPECT_GT(tapped->transform().position().y, 0);
  // A touch away from it does nothing.
  clock.Tap({-700, 0});
  ASSERT_TRUE(tapped);
  // The position is read at the moment of the tap, because the balloon has been rising since it
  // was made.
  clock.Tap(tapped->transform().position().xy());
  EXPECT_FALSE(tapped);
  EXPECT_EQ(TimesHeard("sounds/fx/pop"), 1u);
  clock.Seconds(0.2);
  EXPECT_FALSE(away);
  // Still one pop: a balloon that leaves over the top goes silently.
  EXPECT_EQ(TimesHeard("sounds/fx/pop"), 1u);
}

TEST_F(CelebrationTest, RoundStarBouncesInOnceAndHidesWhenCleared) {
  rt::GameObject* o = rt.CreateObject("Star");
  rt::GameObject* lit = rt.CreateObject("Lit", o);
  lit->SetActive(false);
  auto* star = o->AddComponent<GameProgressStar>();
  star->EstrellaEncendida = lit;
  star->SetActive(true);
  EXPECT_TRUE(lit->activeSelf());
  // The bounce starts from nothing: the star is switched on at scale 0 and grows to full size over
  // kBounceSeconds.
  EXPECT_FLOAT_EQ(lit->transform().localScale().x, 0);
  clock.Seconds(GameProgressStar::kBounceSeconds + 0.05);
  EXPECT_FLOAT_EQ(lit->transform().localScale().x, 1);
  // On twice: no second bounce.
  star->SetActive(true);
  // Checked with no time in between; a restarted bounce would show here as scale 0, as it did
  // after the first call.
  EXPECT_FLOAT_EQ(lit->transform().localScale().x, 1);
  star->SetActive(false);
  EXPECT_FALSE(lit->activeSelf());
  EXPECT_FALSE(star->IsActive());
}

}  // namespace test_celebrations
