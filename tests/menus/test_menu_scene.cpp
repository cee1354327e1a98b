// The game-icon menu on its real scene files, headless: launching games from the icons, the new-game animation,
// the curtain on the way back, the dialogs the menu opens by itself, and the Halloween variant.
#include <gtest/gtest.h>

#include "core/ui/ui_helper.h"
#include "menus/dialogs/settings_controller.h"
#include "menus/menu/english_icon.h"
#include "menus/menu/labyrinth.h"
#include "progress/sticker_of_the_day.h"
#include "services/ads/why_show_ads_dialog_controller.h"
#include "tests/menus/menu_test_support.h"

namespace test_menu_scene {

using menu_test_support::MenuTest;
using Launch = MenuIconosController::Launch;

// Runs the menu on its real scenes, from a started process through taps and drags to the scene,
// dialog or strip position that results. A test sets the remote values first, then calls
// StartProcess and OpenMenu, and then acts on the controller it gets back. A scene load replaces
// the controller and the curtain, so tests fetch them again after each return to the menu. Calling
// StartProcess again stands for a restart: stored values stay while the static state starts over.
// Waits are chosen just before or just after a delay ends, so they depend on the menu's timings.
TEST_F(MenuTest, SceneBindsEveryIconInTableOrderAndReportsTheStart) {
  StartProcess();
  MenuIconosController* menu = OpenMenu();
  ASSERT_TRUE(menu);
  EXPECT_FALSE(log.Contains("Menu: the icon")) << app_harness::Lines(log);
  ASSERT_EQ(menu->Buttons.size(), MenuIconosController::kGameCount);
  const auto& games = MenuIconosController::Games();
  float previousX = -1e9f;
  for (size_t i = 0; i < games.size(); ++i) {
    SCOPED_TRACE(games[i].icon);
    ASSERT_TRUE(menu->Buttons[i]);
    EXPECT_EQ(menu->Buttons[i]->gameObject()->name(), games[i].icon);
    EXPECT_EQ(menu->Buttons[i].get(), (menu->*(games[i].field)).get());
    float x = menu->Buttons[i]->transform().position().x;
    EXPECT_GT(x, previousX) << "the strip runs in table order";
    previousX = x;
  }
  EXPECT_EQ(analytics->Count("game_start"), 1u);
  EXPECT_EQ(analytics->Count("property:AppLanguage=" + GameMaster::instance->LanguagePrefix), 1u);
  EXPECT_EQ(Heard("sounds/menu-music"), 1u);
  EXPECT_EQ(rt::Device::Instance().requestedOrientation, rt::ScreenOrientation::Landscape);
  EXPECT_TRUE(menu->MoreGamesButton->gameObject()->activeSelf());
}

TEST_F(MenuTest, DoubleTapOnAnIconLaunchesOneGame) {
  StartProcess();
  MenuIconosController* menu = OpenMenu();
  ASSERT_TRUE(menu && menu->Memotest);
  rt::Button* button = menu->Memotest->Button.get();
  rt::Vec2 at = Centre(button->GetComponent<rt::RectTransform>());
  size_t ticks = Heard("sounds/fx/tick");
  // Two taps in a row, the second in the frame right after the first: the first took the button away.
  rt().input().InjectTouch(0, rt::TouchPhase::Began, clock().ToScreen(at));
  // The press and its release fall in different frames. The second finger then presses and lifts
  // in the same frame as the first release, the tightest double tap the menu can get.
  clock().Frames(1);
  rt().input().InjectTouch(0, rt::TouchPhase::Ended, clock().ToScreen(at));
  rt().input().InjectTouch(1, rt::TouchPhase::Began, clock().ToScreen(at));
  rt().input().InjectTouch(1, rt::TouchPhase::Ended, clock().ToScreen(at));
  clock().Frames(1);
  EXPECT_EQ(Heard("sounds/fx/tick"), ticks + 1);
  EXPECT_EQ(rt().activeSceneName(), "MemotestLevel");
  // Two more frames would reveal a second load, since InScene also demands that none is pending.
  clock().Frames(2);
  EXPECT_TRUE(InScene("MemotestLevel"));
}

// Every icon of the table, tapped where it stands once the strip shows it.
TEST_F(MenuTest, EachIconLaunchesItsSceneDirectlyOrBehindTheCurtain) {
  StartProcess();
  const auto& games = MenuIconosController::Games();
  for (size_t i = 0; i < games.size(); ++i) {
    const auto& game = games[i];
    SCOPED_TRACE(game.icon);
    // These values outlive a scene, so each icon starts from the same state and no result leaks in
    // from the icon before.
    rt::Device::Instance().requestedOrientation = rt::ScreenOrientation::Landscape;
    PlaceholderController::StartWithLoadingImage = false;
    // This starts as true so that a differences launch has to clear it, while the other launches
    // must leave it alone.
    DifferencesCurtainFlag::StartWithLoadingImage = true;
    MenuIconosController* menu = OpenMenu();
    ASSERT_TRUE(menu);
    GameIconButton* icon = menu->Buttons.at(i).get();
    ASSERT_TRUE(icon);
    // A tap lands at a place on the screen, so the icon is first brought to the middle.
    Reveal(*menu, *icon);
    Courtain* curtain = Courtain::Find();
    ASSERT_TRUE(curtain);
    size_t ticks = Heard("sounds/fx/tick");
    TapButton(icon->Button.get());
    EXPECT_EQ(Heard("sounds/fx/tick"), ticks + 1);
    if (game.launch == Launch::Curtain) {
      EXPECT_EQ(rt().activeSceneName(), "Menu4") << "the scene waits for the curtain";
      EXPECT_TRUE(curtain->IsMoving());
      EXPECT_FALSE(icon->IsEnabled());
      EXPECT_TRUE(PlaceholderController::StartWithLoadingImage) << "the game opens with its curtain";
      // The scene is still the menu after 0.6 seconds and must have changed by 0.9, so the load
      // comes between the two.
      clock().Seconds(0.6);
      EXPECT_FALSE(rt().audio().IsPlaying("sounds/menu-music")) << "the menu music fades and pauses";
      EXPECT_EQ(rt().activeSceneName(), "Menu4");
      ASSERT_TRUE(RunUntil([&] { return InScene(std::string(game.scene)); }, 0.3));
    } else {
      EXPECT_EQ(rt().activeSceneName(), game.scene) << "a direct launch loads at once";
      EXPECT_FALSE(PlaceholderController::StartWithLoadingImage);
      bool portrait = game.launch == Launch::DirectPortrait;
      EXPECT_EQ(rt::Device::Instance().requestedOrientation,
                portrait ? rt::ScreenOrientation::Portrait : rt::ScreenOrientation::Landscape);
      // Only the differences launch turns the flag off; it stays true for the other direct ones.
      EXPECT_EQ(DifferencesCurtainFlag::StartWithLoadingImage, game.launch != Launch::DirectDifferences);
    }
    clock().Frames(1);
  }
}

TEST_F(MenuTest, NewGameAfterAnUpdateScrollsToTheLastIconWhichPopsInOnce) {
  StartProcess();
  // The table has 23 games, so a stored 22 makes the last one new.
  prefs().SetInt("TotalGames", 22);
  // A screen count above zero tells an update from a fresh install, which would record the games
  // without animating.
  GameMaster::SetScreenCount(40);
  // GameMaster was already created by StartProcess, so it must read the changed settings again.
  GameMaster::instance->LoadSettings();
  ASSERT_EQ(GameMaster::instance->TotalGames, 22);

  MenuIconosController* menu = OpenMenu();
  ASSERT_TRUE(menu);
  EXPECT_TRUE(menu->IsAnimatingNewGame());
  GameIconButton* last = menu->Buttons.back().get();
  ASSERT_EQ(last, menu->TimedMemotest.get());
  // The icon's offset within the strip is taken before the strip moves. It does not change while
  // scrolling, so the end position can be worked out from it.
  float lastInStrip = last->transform().position().x - menu->ContentView->transform().position().x;
  EXPECT_FLOAT_EQ(last->transform().localScale().x, 0.0f);
  // The new total is stored before the animation ends, so the next start already finds 23 and has
  // nothing to show.
  EXPECT_EQ(prefs().GetInt("TotalGames", 0), 23) << "recorded as the animation starts";
  clock().Seconds(0.4);
  EXPECT_FLOAT_EQ(StripX(*menu), 0) << "the strip waits half a second";
  size_t plops = Heard("sounds/fx/plop");
  clock().Seconds(1.15);
  // The strip stops where the icon stands at x -300. With an offset of 5000, for example, the
  // strip would end at -5300.
  EXPECT_NEAR(StripX(*menu), -300 - lastInStrip, 1);
  EXPECT_NEAR(last->transform().position().x, -300, 1);
  EXPECT_EQ(Heard("sounds/fx/plop"), plops + 1);
  // That makes 2.15 seconds in all, enough for the icon to grow from nothing to full size after
  // the scroll.
  clock().Seconds(0.6);
  EXPECT_FLOAT_EQ(last->transform().localScale().x, 1.0f);
  EXPECT_FALSE(menu->IsAnimatingNewGame());
  EXPECT_NEAR(ParallaxEffect::ScrollPosition, -300 - lastInStrip, 1);

  // The next start of the app: nothing new, no animation, and the strip starts at the beginning.
  StartProcess();
  menu = OpenMenu();
  ASSERT_TRUE(menu);
  EXPECT_FALSE(menu->IsAnimatingNewGame());
  EXPECT_FLOAT_EQ(menu->Buttons.back()->transform().localScale().x, 1.0f);
  // Two seconds is well past the half-second delay, so a late scroll would show.
  clock().Seconds(2);
  EXPECT_FLOAT_EQ(StripX(*menu), 0);
}

TEST_F(MenuTest, FreshInstallRecordsEveryGameWithoutTheAnimation) {
  StartProcess();
  // A count of zero is what makes this start a fresh install.
  ASSERT_EQ(GameMaster::ScreenCount(), 0);
  MenuIconosController* menu = OpenMenu();
  ASSERT_TRUE(menu);
  EXPECT_FALSE(menu->IsAnimatingNewGame());
  EXPECT_EQ(prefs().GetInt("TotalGames", 0), 23);
  EXPECT_EQ(GameMaster::instance->TotalGames, 23);
  size_t plops = Heard("sounds/fx/plop");
  // The wait covers the time in which the update case has already scrolled and made its sound.
  clock().Seconds(2);
  EXPECT_EQ(Heard("sounds/fx/plop"), plops);
  EXPECT_FLOAT_EQ(StripX(*menu), 0);
}

TEST_F(MenuTest, ReturningFromACurtainGameLiftsTheCurtainAndFromTheAlbumItDoesNot) {
  StartProcess();
  MenuIconosController* menu = OpenMenu();
  ASSERT_TRUE(menu);
  Reveal(*menu, *menu->Balloons);
  TapButton(menu->Balloons->Button.get());
  ASSERT_TRUE(RunUntil([&] { return InScene("Balloons"); }, 1));
  clock().Seconds(1);
  // The game's back button (here the placeholder's) closes its curtain and comes back.
  auto* game = rt().FindObjectOfType<PlaceholderController>();
  ASSERT_TRUE(game);
  game->Back_Clicked();
  ASSERT_TRUE(RunUntil([&] { return InScene("Menu4"); }, 1.5));
  clock().Frames(2);
  // The earlier controller went away with its scene, so the old pointer must not be used.
  menu = rt().FindObjectOfType<MenuIconosController>();
  ASSERT_TRUE(menu);
  Courtain* curtain = Courtain::Find();
  ASSERT_TRUE(curtain);
  EXPECT_FALSE(MainMenuCurtainFlag::StartWithLoadingImage) << "the menu reads and clears the flag";
  EXPECT_TRUE(curtain->IsMoving());
  // The curtain is caught on its way up, still below its resting height.
  EXPECT_LT(curtain->transform().position().y, menu->courtainStartY);
  clock().Seconds(0.8);
  EXPECT_FALSE(curtain->IsMoving());
  EXPECT_FLOAT_EQ(curtain->transform().position().y, menu->courtainStartY);

  // The album is opened and left without the curtain.
  menu->Stickers_Clicked();
  // The button is switched off at once, so a second tap cannot ask for the album again while it
  // loads.
  EXPECT_FALSE(menu->StickersButton->interactable);
  ASSERT_TRUE(RunUntil([&] { return InScene("StickersAlbum"); }, 0.5));
  clock().Seconds(1);
  SceneFlow::LoadMainMenu();  // what the album's back does, with the flag left false
  ASSERT_TRUE(RunUntil([&] { return InScene("Menu4"); }, 0.5));
  clock().Frames(2);
  curtain = Courtain::Find();
  ASSERT_TRUE(curtain);
  EXPECT_FALSE(curtain->IsMoving());
  // Without the flag the curtain is at rest in its raised place from the start.
  EXPECT_FLOAT_EQ(curtain->transform().position().y, curtain->courtainStartY);
}

TEST_F(MenuTest, StickerOfTheDayOpensByItselfOnceInModeTwoAndWaitsBehindTheAdsDialog) {
  // The remote object belongs to the test and is installed again by each StartProcess, so the mode
  // holds for all three visits.
  remote->stickerOfTheDayMode = 2;
  // The dialog about ads is still pending: it comes first and nothing else opens.
  StartProcess(/*whyShowAds=*/true);
  ASSERT_TRUE(ProgressionManager::IsStickerOfTheDayAvailable());
  MenuIconosController* menu = OpenMenu();
  ASSERT_TRUE(menu);
  clock().Frames(2);
  EXPECT_TRUE(rt().FindObjectOfType<WhyShowAdsDialogController>());
  EXPECT_FALSE(rt().FindObjectOfType<StickerOfTheDay>());
  // A visit taken up by the ads dialog must not use up the one automatic opening, or the next
  // visit would show nothing.
  EXPECT_FALSE(ProgressionManager::StickerOfTheDayModalPlayed());
  EXPECT_TRUE(menu->StickerOfTheDayButton->gameObject()->activeSelf());

  // A later visit, the ads dialog done with: the sticker dialog opens by itself.
  StartProcess();
  OpenMenu();
  clock().Frames(2);
  EXPECT_FALSE(rt().FindObjectOfType<WhyShowAdsDialogController>());
  EXPECT_TRUE(rt().FindObjectOfType<StickerOfTheDay>());
  EXPECT_TRUE(ProgressionManager::StickerOfTheDayModalPlayed());

  // And only once: the next visit shows the button only.
  StartProcess();
  menu = OpenMenu();
  clock().Frames(2);
  // The note that the dialog has been played is stored, so it holds across the restart.
  EXPECT_FALSE(rt().FindObjectOfType<StickerOfTheDay>());
  EXPECT_TRUE(menu->StickerOfTheDayButton->gameObject()->activeSelf());
}

TEST_F(MenuTest, StickerOfTheDayButtonOpensTheDialogWhoseStickerHidesTheButtonAndMayLeadToTheAlbum) {
  remote->stickerOfTheDayToAlbum = true;
  StartProcess();
  MenuIconosController* menu = OpenMenu();
  ASSERT_TRUE(menu);
  ASSERT_TRUE(menu->StickerOfTheDayButton->gameObject()->activeSelf());
  EXPECT_FALSE(rt().FindObjectOfType<StickerOfTheDay>()) << "mode 0 opens nothing by itself";
  TapButton(menu->StickerOfTheDayButton.get());
  EXPECT_EQ(analytics->Count("sticker_of_the_day_clicked"), 1u);
  clock().Frames(1);
  StickerOfTheDay* dialog = rt().FindObjectOfType<StickerOfTheDay>();
  ASSERT_TRUE(dialog);
  // The event is raised by hand, so the test does not have to play the sticker's animation.
  dialog->OnStickerAnimationCompleted.Raise(dialog);
  // The button goes at once, before the album has loaded.
  EXPECT_FALSE(menu->StickerOfTheDayButton->gameObject()->activeSelf());
  ASSERT_TRUE(RunUntil([&] { return InScene("StickersAlbum"); }, 0.5));
}

TEST_F(MenuTest, RemoteSwitchesAndStoredFlagsDecideWhichButtonsShow) {
  // Both switches are set before the menu loads, because the buttons are decided when it opens.
  remote->showMoreGamesButton = false;
  remote->rewardedStickersEnabled = false;
  StartProcess();
  // The notification goes into the stored progress, so the process has to be running first.
  ProgressionManager::SetNewStickersNotification(true);
  MenuIconosController* menu = OpenMenu();
  ASSERT_TRUE(menu);
  EXPECT_FALSE(menu->MoreGamesButton->gameObject()->activeSelf());
  EXPECT_FALSE(menu->StickerOfTheDayButton->gameObject()->activeSelf());
  EXPECT_TRUE(menu->StickerNotification->gameObject()->activeSelf());

  ProgressionManager::SetNewStickersNotification(false);
  remote->showMoreGamesButton = true;
  // Only the scene is loaded again, not the process: the switches and the flag are read at each
  // opening of the menu.
  menu = OpenMenu();
  EXPECT_TRUE(menu->MoreGamesButton->gameObject()->activeSelf());
  EXPECT_FALSE(menu->StickerNotification->gameObject()->activeSelf());
}

TEST_F(MenuTest, SettingsFreezesTheMenuUntilTheDialogCloses) {
  StartProcess();
  MenuIconosController* menu = OpenMenu();
  ASSERT_TRUE(menu);
  TapButton(menu->SettingsButton.get());
  clock().Frames(2);
  auto* settings = rt().FindObjectOfType<SettingsController>();
  // With no dialog there is no closing event to release the buttons, so the menu must not have
  // frozen them at all.
  if (!settings) {
    EXPECT_TRUE(menu->Memotest->Button->interactable) << "no dialog: nothing may stay frozen";
    GTEST_SKIP() << "the settings dialog's template is not there yet";
  }
  EXPECT_FALSE(menu->Memotest->Button->interactable);
  EXPECT_FALSE(menu->StickersButton->interactable);
  // Raising the event stands for closing the dialog, and the menu must release its buttons in
  // answer to it.
  settings->OnDialogClosed.Raise(settings);
  EXPECT_TRUE(menu->Memotest->Button->interactable);
  EXPECT_TRUE(menu->SettingsButton->interactable);
}

TEST_F(MenuTest, StripIsReachableByDraggingAndStaysInItsRangeAcrossVisits) {
  StartProcess();
  MenuIconosController* menu = OpenMenu();
  ASSERT_TRUE(menu);
  const float low = menu->MinContentX();
  // The far end is the same place the new-game scroll stops at, with the last icon at x -300, so
  // dragging cannot go beyond that animation.
  EXPECT_NEAR(low, -300 - (menu->Buttons.back()->transform().position().x - menu->ContentView->transform().position().x), 1);
  // Drag far to the left, many times: the strip stops at its far end, where the last icon shows.
  for (int i = 0; i < 12; ++i) clock().Drag({900, -500}, {-900, -500}, 6);
  // The second lets the strip come to rest before its position is compared.
  clock().Seconds(1);
  EXPECT_FLOAT_EQ(StripX(*menu), low);
  float lastX = menu->Buttons.back()->transform().position().x;
  // The view is 2208 wide with its centre at 0, so its edges are at -1104 and 1104. The icon must
  // stand at least 170 inside both, between -934 and 934.
  EXPECT_GT(lastX, -1104 + 170);
  EXPECT_LT(lastX, 1104 - 170);
  // Halfway back: where the child leaves it is where the menu reopens.
  clock().Drag({-600, -500}, {600, -500}, 6);
  clock().Seconds(1);
  float left = StripX(*menu);
  EXPECT_GT(left, low);
  EXPECT_LT(left, 0);
  // The visit to the album stays in the same process, so the static scroll position is kept; a
  // restart would set it to zero.
  SceneFlow::LoadScene("StickersAlbum");
  clock().Frames(2);
  menu = OpenMenu();
  ASSERT_TRUE(menu);
  // The strip takes its old place as the menu's frames run, so one more passes before the
  // comparison.
  clock().Frames(1);
  EXPECT_FLOAT_EQ(StripX(*menu), left);
  // And back past the start: it stops at the first icons.
  for (int i = 0; i < 12; ++i) clock().Drag({-900, -500}, {900, -500}, 6);
  clock().Seconds(1);
  // The near end is exactly 0, so the strip cannot be pulled away from its first icons.
  EXPECT_FLOAT_EQ(StripX(*menu), 0);
}

TEST_F(MenuTest, EnglishBadgesFollowTheLanguageAndHalloweenMenuCarriesTheSameIcons) {
  StartProcess();
  // The language is set before the scene loads, so the badges already see it when they first
  // evaluate themselves.
  GameMaster::instance->LanguagePrefix = "ru";
  MenuIconosController* menu = OpenMenu();
  ASSERT_TRUE(menu);
  // The argument includes inactive objects, so a badge on a switched-off object is counted too.
  auto badges = rt().FindObjectsOfType<EnglishIcon>(true);
  ASSERT_EQ(badges.size(), 2u);
  for (EnglishIcon* b : badges) {
    EXPECT_TRUE(b->IsShown()) << b->gameObject()->parentObject()->name();
    EXPECT_TRUE(b->gameObject()->GetComponentInParent<GameIconButton>() == menu->Soup.get() ||
                b->gameObject()->GetComponentInParent<GameIconButton>() == menu->LetterBoxes.get());
  }
  auto* labyrinth = menu->Labyrinth1->GetComponent<Labyrinth>();
  ASSERT_TRUE(labyrinth);
  EXPECT_TRUE(labyrinth->IsWalking()) << "the icon's animation starts the walk";
  // The walk ends by itself within 2.4 seconds and does not loop.
  clock().Seconds(2.4);
  EXPECT_FALSE(labyrinth->IsWalking());

  menu = OpenMenu("Menu4_Halloween");
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->Buttons.size(), MenuIconosController::kGameCount);
  for (auto& b : menu->Buttons) EXPECT_TRUE(b);
  // The log has been collecting since the test began, so this covers the icons of both scenes.
  EXPECT_FALSE(log.Contains("Menu: the icon"));
}

}  // namespace test_menu_scene
