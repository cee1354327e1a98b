#pragma once
// The controller of scene "Memotest": builds the card table, places one board after the other and moves through
// rounds, categories and levels without end. The child leaves with the back button, back to "MemotestLevel".
//
// A category's last round cleared runs the progress screen with 2 points; when it closes, the next category
// starts. After the last category of a level the next level follows, after the last level the first one.
// Its steps are virtual so that a variant of the game can place and chain its boards its own way.
#include <memory>

#include "core/courtain.h"
#include "games/memory/memotest.h"
#include "games/memory/memotest_configuration.h"
#include "platform/runtime/audio.h"
#include "platform/runtime/object.h"
#include "platform/runtime/particles.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/ui.h"

class MemotestGameManager : public rt::Component {
 public:
  static constexpr const char* kSceneName = "Memotest";
  static constexpr const char* kLevelSceneName = "MemotestLevel";
  static constexpr float kMusicVolume = 0.35f;
  static constexpr int kPointsPerCategory = 2;

  // ---- class-level: they live as long as the app, never stored ----
  static inline rt::Ref<MemotestGameManager> instance;
  // The next of the two memory scenes starts with the curtain closed and opens it.
  static inline bool StartWithLoadingImage = false;
  // Level index 0, 1 or 2.
  static inline int GameLevel = 1;
  // The next board plays the demonstration.
  static inline bool ShowDemo = false;

  rt::Ref<Memotest> Game;  // the live board
  rt::Prefab Level1Prefab, Level2Prefab, Level3Prefab;  // board templates of levels 0, 1 and 2
  rt::Ref<rt::ParticleSystem> ConfettiCannon;
  rt::Ref<rt::GameObject> GameSpawnPoint;
  std::shared_ptr<rt::AudioClip> BackgroundMusic;
  rt::Ref<rt::Button> BackButton;
  float courtainStartY = 0;
  rt::Ref<::Courtain> Courtain;
  std::unique_ptr<MemotestConfiguration> Configuration;
  int GameIndex = 0;      // round within the category
  int CategoryIndex = 0;  // category within the level

  // Places the board of the current round.
  virtual void ConfigureGame();
  // The board template of GameLevel, or none outside 0..2.
  virtual rt::GameObject* GetPrefabLevel() const;
  virtual void Game_OnMemotestCompleted(Memotest* sender, const rt::EventArgs& args);
  // The progress screen's callback: the next category, level after level.
  virtual void PlayNextCategory();
  virtual void Back_Clicked();

  // The round being played.
  const MemotestRound* CurrentRound() const;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  static void Reflect(auto& t) {
    t.Field("Level1Prefab", &MemotestGameManager::Level1Prefab);
    t.Field("Level2Prefab", &MemotestGameManager::Level2Prefab);
    t.Field("Level3Prefab", &MemotestGameManager::Level3Prefab);
    t.Field("ConfettiCannon", &MemotestGameManager::ConfettiCannon);
    t.Field("GameSpawnPoint", &MemotestGameManager::GameSpawnPoint);
    t.Field("BackgroundMusic", &MemotestGameManager::BackgroundMusic);
    t.Field("BackButton", &MemotestGameManager::BackButton);
    t.Field("Courtain", &MemotestGameManager::Courtain);
    t.Method("Back_Clicked", &MemotestGameManager::Back_Clicked);
    t.Method("PlayNextCategory", &MemotestGameManager::PlayNextCategory);
  }

 protected:
  // Logs every board template whose card count does not fit the rounds of its level.
  void CheckTemplates() const;
  // The back button was pressed: the scene is on its way out and places, judges and rewards nothing more.
  bool leaving_ = false;
};
