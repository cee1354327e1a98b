// The runtime showcase scene as a file: it loads cleanly, holds one of every drawable, and its button, toggle
// and music work under the headless clock.
#include <gtest/gtest.h>

#include <set>

#include "platform/headless/headless.h"
#include "platform/runtime/audio.h"
#include "platform/runtime/camera.h"
#include "platform/runtime/input.h"
#include "platform/runtime/log.h"
#include "platform/runtime/render.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/ui.h"

using namespace rt;

namespace showcase_scene_test {

struct ShowcaseTest : ::testing::Test {
  Runtime rt;
  // Refers to `rt`, so it is declared after it and destroyed before it.
  HeadlessClock clock{rt};
  void SetUp() override { rt.input().camera().SetScreenSize(1280, 720); }
  size_t Heard(const std::string& clip) {
    size_t n = 0;
    // The comparison adds 1 or 0. The history keeps past sounds, so counts add up over a test: 1
    // after the first tap, 2 after the second.
    for (auto& r : rt.audio().history()) n += r.clip == clip;
    return n;
  }
};

TEST_F(ShowcaseTest, LoadsWithoutErrorsAndShowsEveryKindOfDrawable) {
  // Started before the load, so that errors logged while loading are caught too.
  LogCapture log;
  ASSERT_TRUE(rt.LoadSceneNow("RuntimeShowcase", false));
  clock.Frames(30);
  for (auto& r : log.Records()) EXPECT_NE(r.level, LogLevel::Error) << r.message;
  DrawList list;
  CollectDrawList(rt, list);
  std::set<DrawItem::Kind> kinds;
  for (auto& i : list.items) kinds.insert(i.kind);
  // Compared as a whole set, so an extra kind fails just as a missing one does.
  EXPECT_EQ(kinds, (std::set<DrawItem::Kind>{DrawItem::Kind::Sprite, DrawItem::Kind::Particles,
                                             DrawItem::Kind::Line, DrawItem::Kind::Canvas}));
  EXPECT_EQ(list.masks.size(), 3u);
  EXPECT_EQ(list.clips.size(), 1u);
  bool text = false, radial = false;
  for (auto& g : list.graphics) {
    // One match among all the graphics is enough to set each flag.
    text |= dynamic_cast<Text*>(g.graphic) != nullptr;
    if (auto* img = dynamic_cast<Image*>(g.graphic)) radial |= img->fillMethod == FillMethod::Radial360;
  }
  EXPECT_TRUE(text);
  EXPECT_TRUE(radial);
  EXPECT_TRUE(rt.audio().IsPlaying("prefab/showcase/loop"));
}

TEST_F(ShowcaseTest, TheButtonClicksAndTheToggleToggles) {
  ASSERT_TRUE(rt.LoadSceneNow("RuntimeShowcase", false));
  clock.Frames(2);
  // The tap aims at a position, not at an object, so moving the button in the scene means changing
  // these numbers.
  clock.Tap({-160, -210});
  EXPECT_EQ(Heard("prefab/showcase/pop"), 1u);
  auto* toggle = rt.Find("Canvas")->transform().Find("Toggle")->gameObject()->GetComponent<Toggle>();
  // It must start switched on, or the check after the tap would prove nothing.
  ASSERT_TRUE(toggle->isOn);
  clock.Tap({-270, -380});
  EXPECT_FALSE(toggle->isOn);
  EXPECT_EQ(Heard("prefab/showcase/pop"), 2u);
}

}  // namespace showcase_scene_test
