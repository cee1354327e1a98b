// The progress configuration ({"Levels":[{"P":4},...]}) from the server or the store: any text must be parsed
// or refused without a crash; an accepted table has levels that each need at least one point and writes back to
// the same table; and the progress rules keep working with whatever the server sent.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/runtime/log.h"
#include "platform/runtime/prefs.h"
#include "platform/runtime/runtime.h"
#include "progress/progression_manager.h"
#include "services/remote/remote_services_manager.h"
#include "services/remote/remote_services_wrapper_stub.h"

namespace {

// The server's answer for the level table.
struct Remote : RemoteServicesWrapperStub {
  std::string table;
  std::string ProgressConfiguration() const override { return table; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rt::SetLogQuiet(true);
  std::string text(reinterpret_cast<const char*>(data), size);

  std::string error;
  if (auto config = ProgressionConfig::Parse(text, &error)) {
    if (config->Levels.empty()) __builtin_trap();
    for (const auto& l : config->Levels)
      if (l.P < 1) __builtin_trap();
    auto again = ProgressionConfig::Parse(config->Serialize());
    if (!again || again->Levels.size() != config->Levels.size()) __builtin_trap();
    for (size_t i = 0; i < config->Levels.size(); ++i)
      if (again->Levels[i].P != config->Levels[i].P) __builtin_trap();
  } else if (error.empty()) {
    __builtin_trap();  // a refusal says why
  }

  static auto remote = std::make_shared<Remote>();
  rt::Runtime runtime;  // its store lives in memory
  RemoteServicesManager::SetInstance(remote);
  remote->table = text;
  // A child part-way through the levels, then the server's table arriving.
  int level = size > 0 ? data[0] % 60 : 0;
  runtime.prefs().SetInt("UserLevel", level);
  runtime.prefs().SetInt("UserLevelPoints", 1);
  runtime.prefs().SetString("ProgressConfiguration", text);
  ProgressionManager::ResetConfiguration();
  (void)ProgressionManager::PointsToComplete();
  ProgressionManager::UpdateLocalConfiguration();
  for (int i = 0; i < 3; ++i) {
    if (ProgressionManager::IsFinalLevelReached()) break;
    int before = ProgressionManager::UserLevel();
    ProgressionManager::AddPoints(2);
    if (ProgressionManager::UserLevel() < before || ProgressionManager::UserLevel() > before + 1) __builtin_trap();
    (void)ProgressionManager::GetStickerForLevel();
  }
  for (const auto& l : ProgressionManager::Configuration().Levels)
    if (l.P < 1) __builtin_trap();
  ProgressionManager::ResetConfiguration();
  RemoteServicesManager::SetInstance(nullptr);
  return 0;
}
