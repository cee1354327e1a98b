#pragma once
// The controller of the game-icon menu ("Menu4", and "Menu4_Halloween" while Halloween runs): a scrolling strip
// of 23 game icons, each launching its game directly or behind the curtain, and the settings, album,
// sticker-of-the-day and more-games buttons.
//
// The strip (ContentView) scrolls sideways from x = 0 (the first icons) to the far end, where the last icon can
// stand at x = -300: that is where the new-game animation brings a newly added game.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "menus/dialogs/more_games_button_controller.h"
#include "menus/menu/game_icon_button.h"
#include "platform/runtime/object.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/sequence.h"
#include "platform/runtime/ui.h"

class StickerOfTheDay;

class MenuIconosController : public rt::Component {
 public:
  // How a game is started from its icon.
  enum class Launch {
    Direct,             // tick, icon disabled, scene loaded
    DirectPortrait,     // icon disabled, tick, portrait orientation, scene loaded
    DirectDifferences,  // the differences choice's curtain flag cleared, then as Direct
    Curtain,            // icon disabled, the game's curtain flag set, the menu's curtain closed, scene loaded
  };
  struct Game {
    std::string_view icon;  // the icon's field name
    std::string_view scene;
    Launch launch;
    rt::Ref<GameIconButton> MenuIconosController::*field;
  };
  static constexpr size_t kGameCount = 23;
  // The games in the order of Buttons.
  static const std::array<Game, kGameCount>& Games();

  static constexpr const char* kStickersAlbumScene = "StickersAlbum";
  static constexpr const char* kStickerOfTheDayTemplate = "prefab/StickerOfTheDay";
  // Where the new-game animation leaves the newest icon: 300 to the left of the screen centre.
  static constexpr float kNewGameX = -300;
  static constexpr float kNewGameScrollDelay = 0.5f;
  static constexpr float kNewGameScrollSeconds = 1.0f;
  static constexpr float kNewGameWait = 1.5f;
  static constexpr float kNewGamePopSeconds = 0.5f;

  // ---- set in the scene ----
  rt::Ref<rt::Button> SettingsButton;
  rt::Ref<rt::Button> StickersButton;
  rt::Ref<rt::Button> StickerOfTheDayButton;
  rt::Ref<rt::Image> StickerNotification;
  rt::Ref<MoreGamesButtonController> MoreGamesButton;
  rt::Ref<GameIconButton> Puzzle, Balloons, HotAirBalloons, Soup, Memotest, Drum, LetterBoxes, Sizes, Challenge, Draw,
      Bees, Cars, Differences, ZoredIvi, Titeres, Recycle, EmotionsMatch, ClothesMatch, AnimalSounds, BodyParts,
      OceanCleaning, Labyrinth1, TimedMemotest;
  rt::Ref<rt::GameObject> ContentView;
  float courtainStartY = 0;
  rt::Ref<rt::GameObject> Courtain;
  // The icons in game-table order; filled by InitializeButtons().
  std::vector<rt::Ref<GameIconButton>> Buttons;

  // ---- buttons ----
  void Settings_Clicked();
  void Stickers_Clicked();
  void StickerOfTheDay_Clicked();
  void LaunchStickerOfTheDayModal();
  void LaunchGameWithLoading(const std::string& sceneName);
  void DisableAllButtons();
  void EnableAllButtons();

  // ---- start-up steps ----
  void InitializeButtons();
  void ShowModals();

  // Whether the new-game animation is playing.
  bool IsAnimatingNewGame() const { return newGame_.IsRunning(); }
  // The scroll range of the strip's x: from the far end (the last icon at kNewGameX) to 0.
  float MinContentX() const;
  float MaxContentX() const { return 0; }

  void Start() override;
  void OnDestroy() override;

  static void Reflect(auto& t) {
    t.Field("SettingsButton", &MenuIconosController::SettingsButton);
    t.Field("StickersButton", &MenuIconosController::StickersButton);
    t.Field("StickerOfTheDayButton", &MenuIconosController::StickerOfTheDayButton);
    t.Field("StickerNotification", &MenuIconosController::StickerNotification);
    t.Field("MoreGamesButton", &MenuIconosController::MoreGamesButton);
    for (const Game& g : Games()) t.Field(std::string(g.icon), g.field);
    t.Field("ContentView", &MenuIconosController::ContentView);
    t.Field("Courtain", &MenuIconosController::Courtain);
    t.Method("Settings_Clicked", &MenuIconosController::Settings_Clicked);
    t.Method("Stickers_Clicked", &MenuIconosController::Stickers_Clicked);
    t.Method("StickerOfTheDay_Clicked", &MenuIconosController::StickerOfTheDay_Clicked);
    t.Method("LaunchStickerOfTheDayModal", &MenuIconosController::LaunchStickerOfTheDayModal);
    t.Method("LaunchGameWithLoading", &MenuIconosController::LaunchGameWithLoading);
    t.Method("DisableAllButtons", &MenuIconosController::DisableAllButtons);
    t.Method("EnableAllButtons", &MenuIconosController::EnableAllButtons);
  }

 private:
  void Icon_OnLevelClicked(size_t gameIndex, GameIconButton* icon);
  rt::Seq NewGameAnimation();
  void OpenCurtainIfComingBack();
  // Keeps the strip inside its scroll range after dragging and gliding (runs after every update of the frame).
  void KeepStripInRange();
  float IconXInStrip(GameIconButton& icon) const;

  rt::SequenceHandle newGame_;
  int stripSystem_ = -1;
};
