#pragma once
// Shared set-up of the localization and sound tests: a runtime with the app's components, GameMaster with
// chosen settings, string tables from memory and clip files in a temporary resource root.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <unistd.h>
#include <string>

#include "audio/audio_components.h"
#include "core/game_master.h"
#include "localization/localization_components.h"
#include "localization/localization_manager.h"
#include "platform/headless/headless.h"
#include "platform/runtime/builtin.h"
#include "platform/runtime/device.h"
#include "platform/runtime/log.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/resources.h"
#include "platform/runtime/runtime.h"
#include "services/remote/remote_services_manager.h"
#include "services/remote/remote_services_wrapper_stub.h"

namespace localization_test_support {

// A folder of clip files, each a copy of a 0.25 s beep, used as the first resource root.
class ClipRoot {
 public:
  ClipRoot() {
    dir_ = std::filesystem::temp_directory_path() /
           ("wp-localization-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    std::filesystem::create_directories(dir_);
  }
  ~ClipRoot() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  ClipRoot(const ClipRoot&) = delete;
  ClipRoot& operator=(const ClipRoot&) = delete;
  const std::filesystem::path& dir() const { return dir_; }
  void Add(const std::string& path) {
    auto file = dir_ / (path + ".wav");
    std::filesystem::create_directories(file.parent_path());
    std::filesystem::copy_file(std::filesystem::path(WP_TEST_FIXTURES) / "resources/base/sounds/beep.wav", file,
                               std::filesystem::copy_options::overwrite_existing);
  }
  void Add(std::initializer_list<const char*> paths) {
    for (const char* p : paths) Add(std::string(p));
  }

 private:
  std::filesystem::path dir_;
  static inline int counter_ = 0;
};

// The service stub, with the exceptions it was asked to record.
struct RecordingServices : RemoteServicesWrapperStub {
  struct Recorded {
    std::string what;
    ExceptionParameters parameters;
  };
  std::vector<Recorded> recorded;
  using RemoteServicesWrapperStub::RecordException;
  void RecordException(const std::exception& e, const ExceptionParameters* parameters) override {
    recorded.push_back({e.what(), parameters ? *parameters : ExceptionParameters{}});
  }
  std::string Parameter(size_t i, const std::string& key) const {
    for (const auto& [k, v] : recorded.at(i).parameters)
      if (k == key) return v.Text();
    return "<none>";
  }
};

struct AppTest : ::testing::Test {
  rt::ScopedDevice device;
  rt::LogCapture log;
  rt::Runtime rt;
  rt::HeadlessClock clock{rt};
  ClipRoot clips;
  GameMaster* gm = nullptr;
  std::shared_ptr<RecordingServices> services = std::make_shared<RecordingServices>();

  AppTest() {
    rt::RegisterBuiltinComponents(rt.registry());
    RegisterLocalizationComponents(rt.registry());
    RegisterAudioComponents(rt.registry());
    // Clips come from the temporary root only, tables from memory; tests that need the shipped data add
    // the assets root.
    rt.resources().SetRoots({clips.dir()});
    LocalizationManager::ResetInstance();
    gm = rt.CreateObject("GameMaster")->AddComponent<GameMaster>();
    RemoteServicesManager::SetInstance(services);
  }
  ~AppTest() override {
    LocalizationManager::ResetInstance();
    RemoteServicesManager::SetInstance(nullptr);
  }

  // Switches the settings and loads the tables again, as a fresh start with these settings would.
  void UseSettings(const std::string& language, const std::string& region = "") {
    gm->LanguagePrefix = language;
    gm->RegionInfo = region;
    LocalizationManager::ResetInstance();
    LocalizationManager::instance();
  }
  void UseShippedAssets() { rt.resources().SetRoots({clips.dir(), WP_ASSETS_DIR}); }
  void Table(const std::string& path, const std::string& json) { rt.resources().AddMemoryText(path, json); }
};

}  // namespace localization_test_support
