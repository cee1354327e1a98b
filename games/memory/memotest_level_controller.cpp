/*
 * Hands the chosen level to the game scene through static fields of MemotestGameManager, since the
 * two controllers belong to different scenes. The three level clicks meet in Level_Clicked, which
 * calls GoToMemotest; that method and Back_Clicked set leaving_, after which further button clicks
 * are ignored.
 */
#include "games/memory/memotest_level_controller.h"

#include "core/scene_flow.h"
#include "core/ui/ui_helper.h"
#include "games/common/game_contract.h"
#include "games/memory/memotest_game_manager.h"
#include "platform/runtime/log.h"

void MemotestLevelController::Start() {
  GameContract::PlayMenuMusic();
  if (::Courtain* c = Courtain.get()) {
    c->RecordStartPosition();
    courtainStartY = c->courtainStartY;
    if (MemotestGameManager::StartWithLoadingImage) c->Open();
  }
  GameContract::ShowLandscapeBanner();
}

void MemotestLevelController::Level1_Clicked() { Level_Clicked(Level1Button.get(), 0); }
void MemotestLevelController::Level2_Clicked() { Level_Clicked(Level2Button.get(), 1); }
void MemotestLevelController::Level3_Clicked() { Level_Clicked(Level3Button.get(), 2); }

void MemotestLevelController::Level_Clicked(rt::Button* button, int level) {
  if (leaving_) return;
  UIHelper::DisableButton(button);
  GoToMemotest(level);
}

void MemotestLevelController::GoToMemotest(int level) {
  // Tested before anything changes: a bad level leaves leaving_ unset, so the back button still
  // works.
  if (level < 0 || level > 2) {
    rt::LogErrorf("Memory game: there is no level {}", level);
    return;
  }
  leaving_ = true;
  GameContract::HideBanner();
  GameContract::PlayTick();
  GameContract::PauseMenuMusic();
  // The game scene reads the level and the curtain flag in its Start, so they are set before the
  // load begins.
  MemotestGameManager::GameLevel = level;
  MemotestGameManager::StartWithLoadingImage = true;
  MemotestGameManager::ShowDemo = true;
  if (::Courtain* c = Courtain.get()) c->CloseAndLoad(MemotestGameManager::kSceneName);
  else SceneFlow::LoadScene(MemotestGameManager::kSceneName);
}

void MemotestLevelController::Back_Clicked() {
  if (leaving_) return;
  leaving_ = true;
  GameContract::HideBanner();
  UIHelper::DisableButton(BackButton.get());
  GameContract::PlayTick();
  SceneFlow::LoadMainMenu();
  // Otherwise the flag left set by an earlier game would make the next visit from the menu open
  // the curtain.
  MemotestGameManager::StartWithLoadingImage = false;
}
