#pragma once
// The development scene "dev/RewardPath": ends a pretend game with N points so that the whole reward path (the
// progress screen, the gift, the album, the sticker of the day) can be seen without playing.
//
// Its buttons end a game worth 1, 2, 3 or 5 points, end one worth exactly what the level still needs (so the
// gift opens), complete levels or earn a rewarded sticker at once without any screen (to fill the album
// quickly), open the album and open the sticker-of-the-day dialog. The scene starts the ads facade, as the
// menus do, so the dialog's video goes to the ad network. With AutoStartDelay set, the scene ends
// a game by itself after that many seconds (for screenshots and scripted runs). PrepareUserLevel and
// PrepareRewardedLevel raise the stored counters to at least those values when the scene starts, so an album
// with some stickers can be shown at once; they never lower what is stored.
#include "platform/runtime/object.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/render.h"
#include "platform/runtime/sequence.h"

class RewardPathController : public rt::Component {
 public:
  int Points = 3;
  float AutoStartDelay = -1;  // < 0: wait for the buttons
  bool AutoFillLevel = true;  // the automatic game gives what the level still needs
  int PrepareUserLevel = -1;
  int PrepareRewardedLevel = -1;
  rt::Ref<rt::Text> Status;

  int CallbacksReceived() const { return callbacks_; }

  void GameCompleted_Clicked(int points);
  void FillLevel_Clicked();
  void CompleteLevels_Clicked(int levels);
  void EarnRewarded_Clicked();
  void Album_Clicked();
  void StickerOfTheDay_Clicked();

  void Start() override;
  void Update() override;

  static void Reflect(auto& t) {
    t.Field("Points", &RewardPathController::Points);
    t.Field("AutoStartDelay", &RewardPathController::AutoStartDelay);
    t.Field("AutoFillLevel", &RewardPathController::AutoFillLevel);
    t.Field("PrepareUserLevel", &RewardPathController::PrepareUserLevel);
    t.Field("PrepareRewardedLevel", &RewardPathController::PrepareRewardedLevel);
    t.Field("Status", &RewardPathController::Status);
    t.Method("GameCompleted_Clicked", &RewardPathController::GameCompleted_Clicked);
    t.Method("FillLevel_Clicked", &RewardPathController::FillLevel_Clicked);
    t.Method("CompleteLevels_Clicked", &RewardPathController::CompleteLevels_Clicked);
    t.Method("EarnRewarded_Clicked", &RewardPathController::EarnRewarded_Clicked);
    t.Method("Album_Clicked", &RewardPathController::Album_Clicked);
    t.Method("StickerOfTheDay_Clicked", &RewardPathController::StickerOfTheDay_Clicked);
  }

 private:
  rt::Seq AutoStart();
  void EndGame(int points);
  int callbacks_ = 0;
};
