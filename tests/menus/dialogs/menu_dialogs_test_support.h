#pragma once
// A fresh app process for the menus' parent dialogs: the app's components, a store in a temporary data folder,
// the splash's application state and sound manager, remote values of the built-in stub, an analytics wrapper
// that records what the dialogs report, an opener that records addresses instead of opening them, the date fixed
// in 2025 (so "1980" passes the parental gate), and taps on dialog parts by their path.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "audio/sound_manager.h"
#include "core/dialogs/parental_control_controller.h"
#include "core/game_master.h"
#include "core/ui/random_helper.h"
#include "platform/runtime/device.h"
#include "platform/runtime/log.h"
#include "platform/runtime/url_opener.h"
#include "services/analytics/analytics_manager.h"
#include "services/analytics/analytics_wrapper_stub.h"
#include "services/remote/remote_services_manager.h"
#include "services/remote/remote_services_wrapper_stub.h"
#include "tests/core/app_harness.h"

namespace menu_dialogs_test_support {

class RecordingAnalytics : public AnalyticsWrapperStub {
 public:
  std::vector<std::string> events;  // "event:<name>", "download", "property:<name>=<value>"
  void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>&) override {
    events.push_back("event:" + name);
  }
  void LogNewAppDownload() override { events.push_back("download"); }
  void SetUserProperty(const std::string& name, const std::string& value) override {
    events.push_back("property:" + name + "=" + value);
  }
  size_t Count(const std::string& e) const { return static_cast<size_t>(std::count(events.begin(), events.end(), e)); }
};

class MenuDialogsTest : public ::testing::Test {
 public:
  rt::ScopedDevice device;
  app_harness::TempFolder data;
  std::unique_ptr<app_harness::Launch> launch;
  std::shared_ptr<RemoteServicesWrapperStub> remote = std::make_shared<RemoteServicesWrapperStub>();
  std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
  std::shared_ptr<rt::RecordingUrlOpener> opener = std::make_shared<rt::RecordingUrlOpener>();
  rt::ScopedUrlOpenerBackend openerScope{opener};
  rt::LogCapture log;
  GameMaster* gm = nullptr;
  rt::GameObject* sceneCanvas = nullptr;  // the scene's own UI root ("Canvas"), with one button
  rt::Button* sceneButton = nullptr;

  MenuDialogsTest() {
    rt::Device::Instance().fixedToday = rt::Date{2025, 6, 15};
    rt::Device::Instance().screenWidth = 2208;
    rt::Device::Instance().screenHeight = 1242;
  }
  ~MenuDialogsTest() override {
    launch.reset();
    AnalyticsManager::SetWrapper(nullptr);
    SoundManager::instance.Reset();
  }

  // Starts the process; `before` may write stored values first (as an earlier launch left them).
  void Start(const std::function<void(rt::PreferenceStore&)>& before = {}) {
    launch = std::make_unique<app_harness::Launch>(data.path());
    launch->rt().input().camera().SetScreenSize(2208, 1242);
    if (before) before(prefs());
    gm = rt().CreateObject("GameMaster")->AddComponent<GameMaster>();
    RemoteServicesManager::SetInstance(remote);  // the application state installed the real service
    AnalyticsManager::SetWrapper(analytics);
    rt().InstantiateTemplate("prefab/audio/SoundManager");
    RandomHelper::Seed(11);
    sceneCanvas = rt().CreateObject("Canvas");
    sceneCanvas->AddComponent<rt::RectTransform>();
    sceneCanvas->AddComponent<rt::Canvas>();
    rt::GameObject* b = rt().CreateObject("Play", sceneCanvas);
    b->AddComponent<rt::RectTransform>()->sizeDelta = {200, 100};
    b->AddComponent<rt::Image>();
    sceneButton = b->AddComponent<rt::Button>();
    clock().Frames(1);
    rt().audio().ClearHistory();
  }

  rt::Runtime& rt() { return launch->rt(); }
  rt::HeadlessClock& clock() { return launch->clock(); }
  rt::PreferenceStore& prefs() { return launch->prefs(); }
  std::vector<std::string> Opened() const { return opener->opened(); }

  template <class T>
  T* Find() {
    return rt().FindObjectOfType<T>();
  }
  ParentalControlController* Gate() { return Find<ParentalControlController>(); }

  static rt::GameObject* Part(rt::Component* dialog, std::string_view path) {
    rt::Transform* t = dialog ? dialog->transform().Find(path) : nullptr;
    EXPECT_NE(t, nullptr) << "no " << path;
    return t ? t->gameObject() : nullptr;
  }
  static rt::Vec2 Centre(rt::GameObject* o) {
    auto c = o->GetComponent<rt::RectTransform>()->GetWorldCorners();
    return {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
  }
  // A finger down in one frame and up in the next, on the middle of the object.
  void Tap(rt::GameObject* o) {
    ASSERT_NE(o, nullptr);
    clock().Tap(Centre(o));
  }
  void TapPart(rt::Component* dialog, std::string_view path) {
    if (rt::GameObject* o = Part(dialog, path)) Tap(o);
  }

  // An adult's year typed on the gate's number pad.
  void PassGate() {
    ParentalControlController* gate = Gate();
    ASSERT_NE(gate, nullptr) << "no parental gate is up";
    rt::Ref<ParentalControlController> alive(gate);
    for (char d : std::string("1980"))
      if (alive) TapPart(gate, std::string("ModalContainer/NumberPad/Key") + d);
    clock().Seconds(0.3);
  }
  void CloseGate() {
    ParentalControlController* gate = Gate();
    ASSERT_NE(gate, nullptr) << "no parental gate is up";
    TapPart(gate, "ModalContainer/Close");
    clock().Frames(2);
  }

  size_t Heard(const std::string& clip) {
    size_t n = 0;
    for (const auto& r : rt().audio().history())
      if (r.clip == clip) ++n;
    return n;
  }
};

}  // namespace menu_dialogs_test_support
