// The sticker album scene: holders and earned stickers on two tabs, the tap sequence, the spoken hints of
// locked stickers, the tabs without rewarded stickers, the menu music and the way back.
#include <gtest/gtest.h>

#include "core/courtain.h"
#include "platform/runtime/render.h"
#include "platform/runtime/ui.h"
#include "progress/progression_manager.h"
#include "progress/progress_visuals.h"
#include "progress/sticker.h"
#include "progress/stickers_album_controller.h"
#include "tests/progress/progress_test_support.h"

namespace test_stickers_album {

using progress_test_support::ProgressTest;
using PM = ProgressionManager;

// Plays the album as a child would, with taps and drags at the stickers' own positions, then reads
// the result from the controller, the stickers, the log and the sounds heard. The scene shows the
// progress it finds when it loads, so a test sets levels, remote settings and sound first and
// calls Open afterwards. The album pointer belongs to that scene and must not be used after the
// way back has loaded another one.
struct AlbumTest : ProgressTest {
  StickersAlbumController* album = nullptr;

  StickersAlbumController* Open() {
    EXPECT_TRUE(rt.LoadSceneNow("StickersAlbum", false));
    clock.Frames(2);
    album = rt.FindObjectOfType<StickersAlbumController>();
    return album;
  }
  // Searches by picture, so the tests need not know a sticker's place in the strip. Empty
  // references are skipped, and an unknown picture gives null.
  Sticker* Level(const std::string& imagePath) {
    for (auto& s : album->LevelStickers())
      if (s && s->ImagePath == imagePath) return s.get();
    return nullptr;
  }
  Sticker* Rewarded(size_t position) { return album->RewardedStickerObjects().at(position).get(); }
  // Exactly one of picture and holder may be visible, so both are checked: a sticker that drew
  // both would pass neither this test nor the next.
  static bool ShowsPicture(Sticker* s) { return s->StickerImage->enabled() && !s->Holder->enabled(); }
  // Rewarded stickers use a different holder image, so the one to look at depends on
  // UseRewardedHolder.
  static bool ShowsHolder(Sticker* s) {
    return !s->StickerImage->enabled() && (s->UseRewardedHolder ? s->RewardedHolder->enabled() : s->Holder->enabled());
  }
  void TapSticker(Sticker* s) { clock.Tap(s->transform().position().xy()); }
  void TapButton(rt::Component* c) { clock.Tap(c->transform().position().xy()); }
};

TEST_F(AlbumTest, NewInstallationShowsEveryLevelStickerAsItsHolder) {
  ASSERT_TRUE(Open());
  ASSERT_EQ(album->LevelStickers().size(), 50u);
  ASSERT_EQ(album->RewardedStickerObjects().size(), 14u);
  for (auto& s : album->LevelStickers()) {
    EXPECT_FALSE(s->Unlocked());
    EXPECT_TRUE(ShowsHolder(s.get())) << s->ImagePath;
    ASSERT_TRUE(s->Holder->sprite) << s->ImagePath;
    EXPECT_EQ(s->Holder->sprite->path, "stickersAlbum/" + s->ImagePath + "_holder");
    EXPECT_TRUE(s->ButtonEnabled);  // locked ones answer taps too
  }
  for (auto& s : album->RewardedStickerObjects()) EXPECT_TRUE(ShowsHolder(s.get()));
  for (const auto& r : log.Records()) EXPECT_NE(r.level, rt::LogLevel::Error) << r.message;
}

TEST_F(AlbumTest, FirstCompletedLevelShowsTheBeeAndClearsTheNewStickerMark) {
  Levels({3, 3});
  // Three points meet the need of 3 exactly: the level becomes 1, which unlocks position 0, the
  // bee, and nothing after it.
  PM::AddPoints(3);
  ASSERT_TRUE(PM::NewStickersNotification());
  ASSERT_TRUE(Open());
  // Opening the album is enough to clear the mark; no sticker has to be tapped.
  EXPECT_FALSE(PM::NewStickersNotification());
  Sticker* bee = Level("images/abeja");
  ASSERT_TRUE(bee);
  EXPECT_TRUE(bee->Unlocked());
  EXPECT_TRUE(ShowsPicture(bee));
  EXPECT_EQ(bee->StickerImage->sprite->path, "stickersAlbum/images/abeja");
  EXPECT_TRUE(ShowsHolder(Level("images/pajaro")));
  EXPECT_TRUE(log.Contains("LogEvent LogStickerAlbumView"));
}

TEST_F(AlbumTest, EarnedStickerGrowsSaysItsNameAndGoesBackWhileTheAlbumWaits) {
  StartSoundManager();
  PM::SetUserLevel(1);
  ASSERT_TRUE(Open());
  Sticker* bee = Level("images/abeja");
  // Remembered before the tap, because the sequence moves the sticker to the centre and must bring
  // it back here.
  rt::Vec3 home = bee->transform().position();
  TapSticker(bee);
  EXPECT_TRUE(album->StickerAnimationInProgress);
  EXPECT_FALSE(album->IsAlbumEnabled());
  // Scrolling is locked for the length of the sequence, so the strip cannot be dragged under the
  // sticker that is away from its place.
  EXPECT_FALSE(album->PlayScrollView->horizontal);
  EXPECT_TRUE(log.Contains("LogEvent LogStickerClickUnLocked"));
  // The picture changes its sorting layer while it is enlarged and has to return to "Holders" at
  // the end, which is checked below.
  EXPECT_EQ(bee->StickerImage->sortingLayerName, "PuzzleElements");
  clock.Seconds(Sticker::kTapMoveSeconds + 0.05);
  EXPECT_NEAR(bee->transform().position().x, 0, 1);
  EXPECT_NEAR(bee->transform().position().y, 0, 1);
  EXPECT_NEAR(bee->transform().localScale().x, Sticker::kTapScale, 1e-3);
  EXPECT_NEAR(progress_visuals::Alpha(album->Overlay.get()), StickersAlbumController::kOverlayAlpha, 1e-3);
  EXPECT_EQ(TimesHeard("sounds/nouns/abeja"), 1u);
  // Tabs are ignored meanwhile.
  album->WatchTab_Clicked();
  EXPECT_TRUE(album->PlayScrollView->gameObject()->activeSelf());

  float said = static_cast<float>(bee->sound()->lengthSeconds);
  // The sequence is move out, speak, move back. The first move has already been waited for, so
  // what remains is the length of the clip and one more move.
  clock.Seconds(said + Sticker::kTapMoveSeconds + 0.1);
  EXPECT_FALSE(album->StickerAnimationInProgress);
  EXPECT_TRUE(album->IsAlbumEnabled());
  EXPECT_NEAR(bee->transform().position().x, home.x, 1);
  EXPECT_NEAR(bee->transform().localScale().x, 1, 1e-3);
  EXPECT_EQ(bee->StickerImage->sortingLayerName, "Holders");
  // The overlay needs a wait of its own, since it is still fading when the sticker is back and the
  // album already answers again.
  clock.Seconds(StickersAlbumController::kOverlaySeconds + 0.05);
  EXPECT_NEAR(progress_visuals::Alpha(album->Overlay.get()), 0, 1e-3);
}

TEST_F(AlbumTest, LockedStickerHintPlaysOnlyOncePerClipLengthPlusTwoSeconds) {
  StartSoundManager();
  ASSERT_TRUE(Open());
  Sticker* locked = Level("images/pajaro");
  TapSticker(locked);
  TapSticker(locked);
  // A different sticker, to show that the pause belongs to the album and not to one sticker: three
  // taps are logged but the hint is heard once.
  TapSticker(Level("images/gato"));
  EXPECT_EQ(TimesHeard("stickersAlbum/LockedSticker"), 1u);
  EXPECT_EQ(log.Count("LogEvent LogStickerClickLocked"), 3u);
  EXPECT_FALSE(album->StickerAnimationInProgress);
  ASSERT_TRUE(album->LockedStickerClip);
  clock.Seconds(album->LockedStickerClip->lengthSeconds + StickersAlbumController::kLockedClipPause + 0.1);
  TapSticker(locked);
  EXPECT_EQ(TimesHeard("stickersAlbum/LockedSticker"), 2u);
}

TEST_F(AlbumTest, RewardedHolderOnADayAlreadyWonPlaysTheAlreadyWonHint) {
  StartSoundManager();
  // Stores today's date, so no other sticker is on offer and the tap on the next holder gives the
  // hint instead of the dialog.
  PM::UnlockRewardedSticker();  // today's sticker, mode 1
  ASSERT_TRUE(Open());
  TapButton(album->WatchTab.get());
  EXPECT_TRUE(album->WatchScrollView->gameObject()->activeSelf());
  EXPECT_FALSE(album->PlayScrollView->gameObject()->activeSelf());
  EXPECT_TRUE(log.Contains("LogEvent LogStickerAlbumVideoTab"));
  EXPECT_TRUE(ShowsPicture(Rewarded(0)));
  TapSticker(Rewarded(1));
  EXPECT_EQ(TimesHeard("stickerOfTheDay/already_won"), 1u);
  EXPECT_TRUE(log.Contains("LogEvent LogRewardedStickerClickLocked"));
  // No dialog opened, so the album must not be left disabled waiting for one to close.
  EXPECT_TRUE(album->IsAlbumEnabled());
}

TEST_F(AlbumTest, AllRewardedStickersEarnedShowAsEarnedAndNoneCanBeEarned) {
  PM::SetRewardedUserLevel(14);
  ASSERT_TRUE(Open());
  for (auto& s : album->RewardedStickerObjects()) EXPECT_TRUE(ShowsPicture(s.get())) << s->ImagePath;
  EXPECT_FALSE(PM::IsStickerOfTheDayAvailable());
}

TEST_F(AlbumTest, WithoutRewardedStickersThereAreNoTabsAndOnlyThePlayArea) {
  // Works only while no rewarded sticker is earned: a single one would enable rewards again in
  // spite of the switch, and the tabs with them.
  remote->rewardedStickersEnabled = false;
  ASSERT_TRUE(Open());
  EXPECT_FALSE(album->PlayTab->gameObject()->activeSelf());
  EXPECT_FALSE(album->WatchTab->gameObject()->activeSelf());
  EXPECT_FALSE(album->Header->GetComponent<rt::Image>()->enabled());
  EXPECT_TRUE(album->PlayScrollView->gameObject()->activeSelf());
  EXPECT_FALSE(album->WatchScrollView->gameObject()->activeSelf());
  EXPECT_FALSE(album->QuestionButton->gameObject()->activeSelf());
}

TEST_F(AlbumTest, DraggingTheStripMovesItWithinItsEndsAndTapsNoSticker) {
  // With every sticker earned, a drag mistaken for a tap would start the sticker animation and be
  // noticed. A locked sticker would leave that flag false either way.
  PM::SetUserLevel(50);
  ASSERT_TRUE(Open());
  Sticker* first = album->LevelStickers().front().get();
  float x0 = first->transform().position().x;
  clock.Drag(first->transform().position().xy(), first->transform().position().xy() + rt::Vec2{-900, 0});
  EXPECT_FALSE(album->StickerAnimationInProgress);
  // The drag covers 900 units, and the check leaves 100 of them as tolerance.
  EXPECT_LT(first->transform().position().x, x0 - 800);
  // Dragging far to the right stops at the strip's first column.
  clock.Drag({0, 0}, {2000, 0}, 20);
  // Gives the strip time to settle, since it is the resting place that must match the start and
  // not the position during the drag.
  clock.Seconds(1);
  EXPECT_NEAR(first->transform().position().x, x0, 1);
  // And far to the left at its last one: the last column stays on screen.
  for (int i = 0; i < 4; ++i) clock.Drag({800, 0}, {-800, 0}, 5);
  clock.Seconds(2);
  // Starts far below any real position, so the first sticker looked at replaces it.
  float rightmost = -1e9f;
  for (auto& s : album->LevelStickers()) rightmost = std::max(rightmost, s->transform().position().x);
  EXPECT_LT(rightmost, 1104);
  // Zero is the centre a tapped sticker moves to, so the last column has to come to rest in the
  // right half and not be pulled past the middle.
  EXPECT_GT(rightmost, 0);
}

TEST_F(AlbumTest, MenuMusicIsAtHalfWhileOpenAndBackGoesToTheMenuWithoutCurtain) {
  SoundManager* sm = StartSoundManager();
  sm->PlayMenuMusic();
  ASSERT_TRUE(Open());
  EXPECT_FLOAT_EQ(sm->MenuMusicSource->volume, 0.5f);
  // Raised beforehand, so that the check below proves that going back clears it.
  MainMenuCurtainFlag::StartWithLoadingImage = true;
  // Taken as a reference before leaving, to look at the button itself after the call.
  rt::Ref<rt::Button> back = album->BackButton;
  album->Back_Clicked();
  // Disabled at once, while the scene changes only with the next frame, so a second tap in between
  // cannot start the way back again.
  EXPECT_FALSE(back->interactable);
  EXPECT_FLOAT_EQ(sm->MenuMusicSource->volume, 1.0f);
  EXPECT_FALSE(MainMenuCurtainFlag::StartWithLoadingImage);
  clock.Frames(1);
  EXPECT_EQ(rt.activeSceneName(), "Menu4");
}

TEST_F(AlbumTest, BackButtonIsBoundToTheWayBack) {
  ASSERT_TRUE(Open());
  // Goes through a real tap, unlike the previous test, which calls the handler directly and would
  // pass with an unbound button.
  TapButton(album->BackButton.get());
  EXPECT_EQ(rt.activeSceneName(), "Menu4");
}

}  // namespace test_stickers_album
