#pragma once
// A fresh app process for the memory game's tests: the app's runtime and components, a store in a temporary data
// folder, the sound manager (whose history tells what was heard), an analytics wrapper that records the level
// and screen events, a seeded random generator, and the game's class-level state as a new process has it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/sound_manager.h"
#include "core/ui/random_helper.h"
#include "games/memory/memotest.h"
#include "games/memory/memotest_card.h"
#include "games/memory/memotest_game_manager.h"
#include "platform/runtime/log.h"
#include "services/ads/screens_manager.h"
#include "services/analytics/analytics_manager.h"
#include "services/analytics/analytics_wrapper_stub.h"
#include "tests/core/app_harness.h"

namespace memory_test_support {

// Records the events the game reports.
class RecordingAnalytics : public AnalyticsWrapperStub {
 public:
  std::vector<std::string> events;  // "start:<level>", "end:<level>", "screen:<count>"
  void LogLevelStart(const std::string& level) override { events.push_back("start:" + level); }
  void LogLevelEnd(const std::string& level) override { events.push_back("end:" + level); }
  void LogScreenDisplayed(int count) override { events.push_back("screen:" + std::to_string(count)); }
  size_t Count(const std::string& event) const { return static_cast<size_t>(std::count(events.begin(), events.end(), event)); }
  size_t CountPrefix(const std::string& prefix) const {
    return static_cast<size_t>(
        std::count_if(events.begin(), events.end(), [&](const std::string& e) { return e.rfind(prefix, 0) == 0; }));
  }
};

inline void ResetMemoryState() {
  MemotestGameManager::instance.Reset();
  MemotestGameManager::StartWithLoadingImage = false;
  MemotestGameManager::GameLevel = 1;
  MemotestGameManager::ShowDemo = false;
}

class MemoryTest : public ::testing::Test {
 protected:
  app_harness::TempFolder data;
  std::unique_ptr<app_harness::Launch> launch;
  std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
  rt::LogCapture log;

  MemoryTest() {
    ResetMemoryState();
    launch = std::make_unique<app_harness::Launch>(data.path());
    launch->rt().input().camera().SetScreenSize(2208, 1242);
    AnalyticsManager::SetWrapper(analytics);
    RandomHelper::Seed(1234);
  }
  ~MemoryTest() override {
    AnalyticsManager::SetWrapper(nullptr);
    ScreensManager::ratingDialogOpener = nullptr;
    launch.reset();
    ResetMemoryState();
  }

  rt::Runtime& rt() { return launch->rt(); }
  rt::HeadlessClock& clock() { return launch->clock(); }

  // The splash's sound manager, started.
  SoundManager* MakeSoundManager() {
    rt().InstantiateTemplate("prefab/audio/SoundManager");
    clock().Frames(1);
    return SoundManager::instance.get();
  }

  // What the sound manager's effects source played, in order.
  std::vector<std::string> Effects() const {
    std::vector<std::string> out;
    for (const auto& r : launch->rt().audio().history())
      if (r.source == "FXSource") out.push_back(r.clip);
    return out;
  }
  size_t EffectCount(const std::string& clip) const {
    auto e = Effects();
    return static_cast<size_t>(std::count(e.begin(), e.end(), clip));
  }
  void ClearSounds() { rt().audio().ClearHistory(); }

  // Taps a card where it lies on the screen.
  void Tap(MemotestCard* card) { clock().Tap(card->transform().position().xy()); }

  // Two cards of the board that are not a pair, and the two cards of pair `id`.
  static std::pair<MemotestCard*, MemotestCard*> NonPair(Memotest& board) {
    MemotestCard* a = board.Cards[0].get();
    for (auto& c : board.Cards)
      if (c->CardID != a->CardID) return {a, c.get()};
    return {a, nullptr};
  }
  static std::pair<MemotestCard*, MemotestCard*> Pair(Memotest& board, int id) {
    std::vector<MemotestCard*> found;
    for (auto& c : board.Cards)
      if (c->CardID == id) found.push_back(c.get());
    return {found.at(0), found.at(1)};
  }
  // Every pair of the board, by CardID.
  static std::map<int, std::vector<MemotestCard*>> Pairs(Memotest& board) {
    std::map<int, std::vector<MemotestCard*>> out;
    for (auto& c : board.Cards) out[c->CardID].push_back(c.get());
    return out;
  }

  // Turns every pair of the board, waiting for each pair to be judged.
  void ClearBoard(Memotest& board) {
    for (auto& [id, cards] : Pairs(board)) {
      Tap(cards.at(0));
      Tap(cards.at(1));
      clock().Seconds(0.5);
    }
  }
};

}  // namespace memory_test_support
