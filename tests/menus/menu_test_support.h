#pragma once
// A fresh app process for the game-icon menu's tests: the app's components, a store in a temporary data folder
// that survives a "restart", the splash's application state and sound manager, remote values the test chooses
// and an analytics wrapper that records what the menu reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/sound_manager.h"
#include "core/courtain.h"
#include "core/game_master.h"
#include "core/placeholder_controller.h"
#include "core/scene_flow.h"
#include "menus/menu/game_flags.h"
#include "menus/menu/menu_iconos_controller.h"
#include "menus/menu/parallax_effect.h"
#include "platform/runtime/device.h"
#include "platform/runtime/log.h"
#include "progress/progression_manager.h"
#include "services/analytics/analytics_manager.h"
#include "services/analytics/analytics_wrapper_stub.h"
#include "tests/core/app_harness.h"
#include "tests/progress/progress_test_support.h"

namespace menu_test_support {

struct Remote : progress_test_support::Remote {
  bool showMoreGamesButton = true;
  bool stickerOfTheDayToAlbum = false;
  bool ShowMoreGamesButton() const override { return showMoreGamesButton; }
  bool StickerOfTheDayToAlbum() const override { return stickerOfTheDayToAlbum; }
};

class RecordingAnalytics : public AnalyticsWrapperStub {
 public:
  std::vector<std::string> events;
  void LogGameStart() override { events.push_back("game_start"); }
  void LogStickerOfTheDayButtonClicked() override { events.push_back("sticker_of_the_day_clicked"); }
  void SetUserProperty(const std::string& name, const std::string& value) override {
    events.push_back("property:" + name + "=" + value);
  }
  size_t Count(const std::string& e) const { return static_cast<size_t>(std::count(events.begin(), events.end(), e)); }
};

inline void ResetMenuState() {
  ParallaxEffect::ScrollPosition = 0;
  DifferencesCurtainFlag::StartWithLoadingImage = false;
  SoundManager::instance.Reset();
  ProgressionManager::ResetConfiguration();
}

class MenuTest : public ::testing::Test {
 protected:
  rt::ScopedDevice device;
  app_harness::TempFolder data;
  std::unique_ptr<app_harness::Launch> launch;
  std::shared_ptr<Remote> remote = std::make_shared<Remote>();
  std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
  rt::LogCapture log;

  MenuTest() {
    rt::Device::Instance().fixedToday = rt::Date{2024, 3, 10};
    rt::Device::Instance().screenWidth = 2208;
    rt::Device::Instance().screenHeight = 1242;
  }
  ~MenuTest() override {
    launch.reset();
    AnalyticsManager::SetWrapper(nullptr);
    ResetMenuState();
  }

  // A new process on the same data folder: the stored values stay, class-level state starts over (except what
  // the test itself says survives). `whyShowAds` is the stored setting the process starts with.
  void StartProcess(bool whyShowAds = false) {
    launch.reset();
    ResetMenuState();
    launch = std::make_unique<app_harness::Launch>(data.path());
    launch->rt().input().camera().SetScreenSize(2208, 1242);
    prefs().SetString("WhyShowAdsEnabled", whyShowAds ? "True" : "False");
    rt().CreateObject("GameMaster")->AddComponent<GameMaster>();
    RemoteServicesManager::SetInstance(remote);  // the application state installed the real service
    AnalyticsManager::SetWrapper(analytics);
    rt().InstantiateTemplate("prefab/audio/SoundManager");
    clock().Frames(1);
  }

  rt::Runtime& rt() { return launch->rt(); }
  rt::HeadlessClock& clock() { return launch->clock(); }
  rt::PreferenceStore& prefs() { return launch->prefs(); }

  // Loads the menu and lets it start.
  MenuIconosController* OpenMenu(const std::string& scene = "Menu4") {
    SceneFlow::LoadScene(scene);
    clock().Frames(2);
    EXPECT_EQ(rt().activeSceneName(), scene);
    return rt().FindObjectOfType<MenuIconosController>();
  }

  bool InScene(const std::string& name) { return rt().activeSceneName() == name && !rt().HasPendingSceneLoad(); }
  bool RunUntil(const std::function<bool()>& done, double seconds) { return clock().RunUntil(done, seconds); }

  static rt::Vec2 Centre(rt::RectTransform* r) {
    auto c = r->GetWorldCorners();
    return {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
  }
  void TapButton(rt::Button* button) {
    ASSERT_TRUE(button);
    clock().Tap(Centre(button->GetComponent<rt::RectTransform>()));
  }
  // Scrolls the strip so that the icon stands at the screen centre.
  void Reveal(MenuIconosController& menu, GameIconButton& icon) {
    rt::Transform& strip = menu.ContentView->transform();
    float x = icon.transform().position().x - strip.position().x;
    strip.SetLocalPosition({-x, strip.localPosition().y, 0});
    clock().Frames(1);
  }

  size_t Heard(const std::string& clip) {
    size_t n = 0;
    for (const auto& r : rt().audio().history())
      if (r.clip == clip) ++n;
    return n;
  }
  float StripX(MenuIconosController& menu) { return menu.ContentView->transform().localPosition().x; }
};

}  // namespace menu_test_support
