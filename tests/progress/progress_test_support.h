#pragma once
// A fresh process for the progress tests: a runtime with every app component, the store in a temporary data
// folder, a fixed day, remote values the test chooses, the analytics stub (its log lines say which events went
// out) and, when asked, the splash's sound manager so that what the screens play can be heard.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "app/registration.h"
#include "audio/sound_manager.h"
#include "core/courtain.h"
#include "core/game_master.h"
#include "localization/localization_manager.h"
#include "platform/headless/headless.h"
#include "platform/runtime/device.h"
#include "platform/runtime/log.h"
#include "platform/runtime/prefs.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/runtime.h"
#include "progress/progression_manager.h"
#include "services/analytics/analytics_manager.h"
#include "services/analytics/analytics_wrapper_stub.h"
#include "services/remote/remote_services_manager.h"
#include "services/remote/remote_services_wrapper_stub.h"
#include "tests/temp_folder.h"

namespace progress_test_support {

namespace fs = std::filesystem;

using TempFolder = test_support::TempFolder;

// The remote values the progress rules read, as the test sets them.
struct Remote : RemoteServicesWrapperStub {
  std::string progressConfiguration = R"({"Levels":[{"P":4},{"P":4},{"P":4}]})";
  bool rewardedStickersEnabled = true;
  int64_t rewardedStickersMode = 1;
  int64_t stickerOfTheDayMode = 0;
  bool useRewardedInterstitialAds = false;
  int64_t rewardedInterstitialCountdown = 5;

  std::string ProgressConfiguration() const override { return progressConfiguration; }
  bool RewardedStickersEnabled() const override { return rewardedStickersEnabled; }
  int64_t RewardedStickersMode() const override { return rewardedStickersMode; }
  int64_t StickerOfTheDayMode() const override { return stickerOfTheDayMode; }
  bool UseRewardedInterstitialAds() const override { return useRewardedInterstitialAds; }
  int64_t RewardedInterstitialCountdown() const override { return rewardedInterstitialCountdown; }
};

inline std::string LevelTable(std::initializer_list<int> needs) {
  std::string s = R"({"Levels":[)";
  bool first = true;
  for (int p : needs) {
    s += (first ? "" : ",") + std::string(R"({"P":)") + std::to_string(p) + "}";
    first = false;
  }
  return s + "]}";
}

struct ProgressTest : ::testing::Test {
  rt::ScopedDevice device;
  rt::LogCapture log;
  TempFolder data;
  rt::Runtime rt;
  rt::HeadlessClock clock{rt};
  std::shared_ptr<Remote> remote = std::make_shared<Remote>();

  ProgressTest() {
    GameMaster::instance.Reset();
    SoundManager::instance.Reset();
    LocalizationManager::ResetInstance();
    MainMenuCurtainFlag::StartWithLoadingImage = false;
    RegisterSystemComponents(rt.registry());
    rt.prefs().Open(data.path() / "prefs.json");
    rt::Device::Instance().fixedToday = rt::Date{2024, 3, 10};
    rt::Device::Instance().screenWidth = 2208;
    rt::Device::Instance().screenHeight = 1242;
    rt.input().camera().SetScreenSize(2208, 1242);
    RemoteServicesManager::SetInstance(remote);
    AnalyticsManager::SetWrapper(std::make_shared<AnalyticsWrapperStub>());
    ProgressionManager::ResetConfiguration();
  }
  ~ProgressTest() override {
    ProgressionManager::ResetConfiguration();
    RemoteServicesManager::SetInstance(nullptr);
    AnalyticsManager::SetWrapper(nullptr);
    LocalizationManager::ResetInstance();
    SoundManager::instance.Reset();
    GameMaster::instance.Reset();
  }

  // A level table for the rules; the parsed table is read again at its next use.
  void Levels(std::initializer_list<int> needs) {
    remote->progressConfiguration = LevelTable(needs);
    ProgressionManager::ResetConfiguration();
  }
  void Today(int year, int month, int day) { rt::Device::Instance().fixedToday = rt::Date{year, month, day}; }

  // The splash's persistent objects that the screens use: the application state and the sound manager.
  SoundManager* StartSoundManager() {
    if (!GameMaster::instance) {
      rt.CreateObject("GameMaster")->AddComponent<GameMaster>();
      RemoteServicesManager::SetInstance(remote);  // the application state installs the real service
    }
    rt.InstantiateTemplate("prefab/audio/SoundManager");
    clock.Frames(1);
    return SoundManager::instance.get();
  }
  // Clips heard on the effects source since the start, in order.
  std::vector<std::string> EffectsHeard() const {
    std::vector<std::string> out;
    for (const auto& r : const_cast<rt::Runtime&>(rt).audio().history())
      if (r.source == "FXSource") out.push_back(r.clip);
    return out;
  }
  size_t TimesHeard(const std::string& clipPrefix) const {
    size_t n = 0;
    for (const auto& c : EffectsHeard())
      if (c.rfind(clipPrefix, 0) == 0) ++n;
    return n;
  }
};

}  // namespace progress_test_support
