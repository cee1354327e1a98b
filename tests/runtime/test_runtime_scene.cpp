// A scene file from assets/ driven headless: objects, a template, a bound click and a sequence.
#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/sequence.h"

using namespace rt;

namespace runtime_scene_test {

// Spawns a ball from its template when the button is clicked, lifts it after half a second and removes it
// after one more second.
struct CheckSpawner : Component {
  Prefab Ball;
  float RiseBy = 0;
  Ref<GameObject> Label;
  std::vector<Ref<GameObject>> spawned;
  int removed = 0;

  void Spawn_Clicked() {
    GameObject* b = Runtime::Current().Instantiate(Ball.Get(), transform().position());
    spawned.push_back(b);
    if (Label) Label->SetActive(true);
    StartSequence(LiveAndGo(b));
  }
  Seq LiveAndGo(Ref<GameObject> ball) {
    co_await Wait(0.5f);
    if (!ball) co_return;
    Vec3 p = ball->transform().position();
    ball->transform().SetPosition({p.x, p.y + RiseBy, p.z});
    co_await Wait(1.0f);
    if (ball) {
      Runtime::Current().Destroy(ball.get());
      ++removed;
    }
  }
  static void Reflect(auto& t) {
    t.Field("Ball", &CheckSpawner::Ball);
    t.Field("RiseBy", &CheckSpawner::RiseBy);
    t.Field("Label", &CheckSpawner::Label);
    t.Method("Spawn_Clicked", &CheckSpawner::Spawn_Clicked);
  }
};

TEST(RuntimeScene, ClickSpawnsTemplateAndSequenceAnimatesAndRemovesIt) {
  Runtime rt;
  rt.registry().Add<CheckSpawner>("CheckSpawner");
  rt.input().camera().SetScreenSize(2208, 1242);
  LogCapture log;
  ASSERT_TRUE(rt.LoadSceneNow("tests/RuntimeCheck", false)) << (log.Records().empty() ? "" : log.Records()[0].message);
  HeadlessClock clock(rt);
  clock.Frames(1);
  auto* spawner = rt.Find("Spawner")->GetComponent<CheckSpawner>();
  ASSERT_NE(spawner, nullptr);

  clock.Tap({-600, 0});  // the button
  ASSERT_EQ(spawner->spawned.size(), 1u);
  GameObject* ball = spawner->spawned[0].get();
  ASSERT_NE(ball, nullptr);
  EXPECT_FLOAT_EQ(ball->transform().position().x, 200);
  EXPECT_NE(ball->transform().Find("Shadow"), nullptr) << "the template's children are copied";
  EXPECT_TRUE(spawner->Label->activeSelf());

  clock.Tap({600, 0});  // empty space: no second ball
  EXPECT_EQ(spawner->spawned.size(), 1u);

  clock.Seconds(0.5);
  EXPECT_FLOAT_EQ(ball->transform().position().y, 300);
  clock.Seconds(1.1);
  EXPECT_EQ(spawner->removed, 1);
  EXPECT_FALSE(spawner->spawned[0]);
}

}  // namespace runtime_scene_test
