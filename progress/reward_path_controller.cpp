/*
 * Feeds made-up game results into ProgressionManager and shows its counters as a status line.
 * Start first raises the stored levels, then starts the ads, and last may start AutoStart. The
 * buttons that end a game and the automatic run all go through EndGame, while
 * CompleteLevels_Clicked and EarnRewarded_Clicked change the progression directly and so produce
 * no callback.
 */
#include "progress/reward_path_controller.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/scene_flow.h"
#include "core/scene_names.h"
#include "platform/runtime/log.h"
#include "platform/runtime/runtime.h"
#include "progress/progress_services.h"
#include "progress/progression_manager.h"
#include "services/ads/ads_manager.h"

void RewardPathController::Start() {
  if (PrepareUserLevel > ProgressionManager::UserLevel())
    ProgressionManager::SetUserLevel(std::min(PrepareUserLevel, ProgressionManager::FinalLevel()));
  if (PrepareRewardedLevel > ProgressionManager::RewardedUserLevel())
    ProgressionManager::SetRewardedUserLevel(PrepareRewardedLevel);
  AdsManager::Initialize();
  // A delay of 0 also starts the automatic game; only a negative value, the default, leaves the
  // scene to its buttons.
  if (AutoStartDelay >= 0) StartSequence(AutoStart());
}

rt::Seq RewardPathController::AutoStart() {
  co_await rt::Wait(AutoStartDelay);
  if (AutoFillLevel) FillLevel_Clicked();
  else EndGame(Points);
}

void RewardPathController::Update() {
  if (!Status) return;
  Status->SetText(fmt::format("Level {}  ·  points {} / {}  ·  rewarded {}  ·  callbacks {}",
                              ProgressionManager::UserLevel(), ProgressionManager::UserLevelPoints(),
                              ProgressionManager::PointsToComplete(), ProgressionManager::RewardedUserLevel(),
                              callbacks_));
}

void RewardPathController::EndGame(int points) {
  rt::Logf("Reward path: a game worth {} points ended", points);
  rt::Ref<RewardPathController> self(this);
  // The callback holds a checked reference instead of a bare this, because the progress screen may
  // call back after this component is gone.
  ProgressionManager::GameCompleted(
      [self] {
        if (!self) return;
        ++self->callbacks_;
        rt::Logf("Reward path: the progress screen called back ({})", self->callbacks_);
      },
      points, 0);
}

void RewardPathController::GameCompleted_Clicked(int points) {
  progress_services::PlayTick();
  // Zero or a negative argument falls back to the Points field, 3 unless the scene sets another
  // value.
  EndGame(points > 0 ? points : Points);
}

void RewardPathController::FillLevel_Clicked() {
  progress_services::PlayTick();
  // With 10 points needed and 7 collected the game is worth 3. The lower bound of 1 keeps the game
  // from being worth nothing when the difference is zero or negative.
  EndGame(std::max(1, ProgressionManager::PointsToComplete() - ProgressionManager::UserLevelPoints()));
}

void RewardPathController::CompleteLevels_Clicked(int levels) {
  progress_services::PlayTick();
  // PointsToComplete is read again on each pass, so the amount follows the level reached so far. A
  // levels argument of 0 or less still makes one pass, and the final level ends the loop early.
  for (int i = 0; i < std::max(levels, 1) && !ProgressionManager::IsFinalLevelReached(); ++i)
    ProgressionManager::AddPoints(ProgressionManager::PointsToComplete());
}

void RewardPathController::EarnRewarded_Clicked() {
  progress_services::PlayTick();
  if (ProgressionManager::GetRewardedStickerForLevel()) ProgressionManager::UnlockRewardedSticker();
}

void RewardPathController::Album_Clicked() {
  progress_services::PlayTick();
  SceneFlow::LoadScene("StickersAlbum");
}

void RewardPathController::StickerOfTheDay_Clicked() {
  progress_services::PlayTick();
  if (!rt::Runtime::Current().InstantiateTemplate("prefab/StickerOfTheDay", {0, 0, 0}))
    rt::LogError("Reward path: the sticker-of-the-day dialog could not be opened");
}
