/*
 * Runs the icon menu from one table: each row of Games() ties an icon field to a scene and a
 * launch mode. InitializeButtons() subscribes to each icon with its row index, so a tap comes back
 * through Icon_OnLevelClicked(), which picks the launch steps by mode. Start() performs the set-up
 * in a fixed order and ends by registering a late-frame system that holds the strip in range,
 * which OnDestroy() removes. The dialogs opened here report back through events, which restore or
 * hide the menu's buttons.
 */
#include "menus/menu/menu_iconos_controller.h"

#include <algorithm>
#include <cmath>

#include "audio/sound_manager.h"
#include "core/courtain.h"
#include "core/game_master.h"
#include "core/placeholder_controller.h"
#include "core/scene_flow.h"
#include "core/ui/ui_helper.h"
#include "games/common/game_contract.h"
#include "menus/dialogs/more_games_button_controller.h"
#include "menus/dialogs/settings_controller.h"
#include "menus/menu/game_flags.h"
#include "platform/runtime/log.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/tween.h"
#include "progress/campaigns/campaign_manager.h"
#include "progress/progression_manager.h"
#include "progress/sticker_of_the_day.h"
#include "services/ads/ads_manager.h"
#include "services/ads/why_show_ads_dialog_controller.h"
#include "services/analytics/analytics_manager.h"
#include "services/remote/remote_services_manager.h"

namespace menu_iconos {

// The curtain flag a game launched behind the curtain reads. None of these games is part of the app yet: each
// opens as the placeholder scene, which reads the placeholder's flag. A game's own flag replaces it here when
// the game is built.
bool& CurtainFlagOf(std::string_view scene) {
  (void)scene;
  return PlaceholderController::StartWithLoadingImage;
}

// This and the next two settings fall back to fixed values while there is no remote service: the
// more-games button stays, the sticker mode is 0, which opens no dialog by itself, and a finished
// sticker does not lead to the album.
bool ShowMoreGamesButton() {
  IRemoteServicesWrapper* remote = RemoteServicesManager::Instance();
  return remote ? remote->ShowMoreGamesButton() : true;
}
int StickerOfTheDayMode() {
  IRemoteServicesWrapper* remote = RemoteServicesManager::Instance();
  return remote ? NarrowRemoteInt(remote->StickerOfTheDayMode()) : 0;
}
bool StickerOfTheDayToAlbum() {
  IRemoteServicesWrapper* remote = RemoteServicesManager::Instance();
  return remote ? remote->StickerOfTheDayToAlbum() : false;
}

rt::GameObject* RootCanvasObject() {
  rt::Canvas* canvas = UIHelper::FindRootCanvas();
  return canvas ? canvas->gameObject() : nullptr;
}

}  // namespace menu_iconos

const std::array<MenuIconosController::Game, MenuIconosController::kGameCount>& MenuIconosController::Games() {
  using L = Launch;
  // Row order matters: InitializeButtons() fills Buttons in this order and the new-game animation
  // takes the last entry as the newest game, so a new game goes at the end with kGameCount raised
  // to match. Reflect() also walks this table to register the icon fields under their names.
  static const std::array<Game, kGameCount> games = {{
      {"Puzzle", "PuzzleMenu", L::Direct, &MenuIconosController::Puzzle},
      {"Balloons", "Balloons", L::Curtain, &MenuIconosController::Balloons},
      {"HotAirBalloons", "BalloonsTextures", L::Curtain, &MenuIconosController::HotAirBalloons},
      {"Soup", "Soup", L::Curtain, &MenuIconosController::Soup},
      {"Memotest", "MemotestLevel", L::Direct, &MenuIconosController::Memotest},
      {"Drum", "Drum", L::Curtain, &MenuIconosController::Drum},
      {"LetterBoxes", "Boxes", L::Curtain, &MenuIconosController::LetterBoxes},
      {"Sizes", "Sizes", L::Curtain, &MenuIconosController::Sizes},
      {"Challenge", "ChallengeLevel", L::Direct, &MenuIconosController::Challenge},
      {"Draw", "DrawingMenu", L::Direct, &MenuIconosController::Draw},
      {"Bees", "Bees", L::Curtain, &MenuIconosController::Bees},
      {"Cars", "Cars", L::Curtain, &MenuIconosController::Cars},
      {"Differences", "DifferencesMenu", L::DirectDifferences, &MenuIconosController::Differences},
      {"ZoredIvi", "ImageEditor", L::DirectPortrait, &MenuIconosController::ZoredIvi},
      {"Titeres", "AnimalPuppets", L::DirectPortrait, &MenuIconosController::Titeres},
      {"Recycle", "Recycle", L::Curtain, &MenuIconosController::Recycle},
      {"EmotionsMatch", "EmotionsMatch", L::Curtain, &MenuIconosController::EmotionsMatch},
      {"ClothesMatch", "ClothesMatch", L::Curtain, &MenuIconosController::ClothesMatch},
      {"AnimalSounds", "AnimalSounds", L::Curtain, &MenuIconosController::AnimalSounds},
      {"BodyParts", "BodyParts", L::Curtain, &MenuIconosController::BodyParts},
      {"OceanCleaning", "OceanCleaning", L::Curtain, &MenuIconosController::OceanCleaning},
      {"Labyrinth1", "Labyrinth", L::Curtain, &MenuIconosController::Labyrinth1},
      {"TimedMemotest", "TimedMemotest", L::Curtain, &MenuIconosController::TimedMemotest},
  }};
  return games;
}

// ---- start-up ----

void MenuIconosController::Start() {
  // 1
  CampaignManager::Load();
  UIHelper::ScreenOrientationLanscape();
  // 2
  AnalyticsManager::LogGameStart();
  GameContract::PlayMenuMusic();
  AdsManager::Initialize();
  // 3
  InitializeButtons();
  // 4
  if (GameMaster* gm = GameMaster::instance.get())
    AnalyticsManager::SetUserProperty(AnalyticsManager::UserPropertyNames::AppLanguage, gm->LanguagePrefix);
  // 5
  OpenCurtainIfComingBack();
  // 6
  if (MoreGamesButtonController* more = MoreGamesButton.get())
    if (!menu_iconos::ShowMoreGamesButton()) more->gameObject()->SetActive(false);
  // 7
  if (rt::Button* sticker = StickerOfTheDayButton.get())
    sticker->gameObject()->SetActive(ProgressionManager::IsStickerOfTheDayAvailable());
  if (rt::Image* notification = StickerNotification.get())
    notification->gameObject()->SetActive(ProgressionManager::NewStickersNotification());
  // 8
  AdsManager::HideBanner();
  // 9
  ShowModals();
  // 10
  rt::Runtime::Current().resources().ReleaseUnused();

  // The life handle is captured beside `this` so that the callback can tell the component is dead
  // before touching a member. The returned id is kept for OnDestroy().
  stripSystem_ = rt::Runtime::Current().AddSystem(rt::FrameStage::Late, [life = LifeHandle(), this] {
    if (!life->dead) KeepStripInRange();
  });
}

// The id is -1 until Start() has registered the system, and the runtime itself may already be
// gone, so both are checked before the removal.
void MenuIconosController::OnDestroy() {
  if (stripSystem_ >= 0) {
    if (rt::Runtime* runtime = rt::Runtime::CurrentOrNull()) runtime->RemoveSystem(stripSystem_);
    stripSystem_ = -1;
  }
}

// The flag ends up false on every path, so one return to the menu opens the curtain once and a
// later plain visit does not. The start position is recorded before Open(), ahead of any movement
// that opening causes.
void MenuIconosController::OpenCurtainIfComingBack() {
  ::Courtain* curtain = Courtain ? Courtain->GetComponent<::Courtain>() : nullptr;
  if (!curtain) {
    if (Courtain) courtainStartY = Courtain->transform().position().y;
    MainMenuCurtainFlag::StartWithLoadingImage = false;
    return;
  }
  curtain->RecordStartPosition();
  courtainStartY = curtain->courtainStartY;
  if (MainMenuCurtainFlag::StartWithLoadingImage) {
    MainMenuCurtainFlag::StartWithLoadingImage = false;
    curtain->Open();
  }
}

void MenuIconosController::InitializeButtons() {
  Buttons.clear();
  const auto& games = Games();
  for (size_t i = 0; i < games.size(); ++i) {
    rt::Ref<GameIconButton>& icon = this->*(games[i].field);
    if (!icon) rt::LogWarningf("Menu: the icon {} is missing from the scene", games[i].icon);
    else icon->OnLevelClicked.Subscribe(this, [this, i](GameIconButton* sender, const rt::EventArgs&) {
        Icon_OnLevelClicked(i, sender);
      });
    // A missing icon is pushed too, as an empty reference, so that index i means the same game
    // here and in Games(). Code that walks Buttons must therefore test each entry.
    Buttons.push_back(icon);
  }

  GameMaster* gm = GameMaster::instance.get();
  if (!gm) return;
  const int count = static_cast<int>(Buttons.size());
  // With a known total of 22 and 23 rows, the newest icon is animated, provided ScreenCount() is
  // above 0, and the animation sets the total to 23 itself. Otherwise the total is set here and
  // nothing plays.
  if (gm->TotalGames < count && GameMaster::ScreenCount() > 0) {
    newGame_ = StartSequence(NewGameAnimation());
  } else {
    gm->SetTotalGames(count);
  }
}

// The layout is applied first so that the position read is current. Subtracting the strip's own x
// makes the result independent of scrolling: an icon at 500 with the strip at -200 gives 700.
float MenuIconosController::IconXInStrip(GameIconButton& icon) const {
  if (auto* rect = icon.GetComponent<rt::RectTransform>()) rect->ApplyLayoutChain();
  float x = icon.transform().position().x;
  if (rt::GameObject* content = ContentView.get()) x -= content->transform().position().x;
  return x;
}

rt::Seq MenuIconosController::NewGameAnimation() {
  rt::Ref<GameIconButton> icon = Buttons.empty() ? rt::Ref<GameIconButton>() : Buttons.back();
  // The total is raised before anything moves, so an animation cut short by leaving the menu still
  // counts as shown.
  if (GameMaster* gm = GameMaster::instance.get()) gm->SetTotalGames(static_cast<int>(Buttons.size()));
  if (!icon) co_return;
  // 1: where the icon stands, and the icon hidden at scale 0.
  if (auto* rect = icon->GetComponent<rt::RectTransform>()) rect->ApplyLayoutChain();
  const float iconX = icon->transform().position().x;
  icon->transform().SetLocalScale(0.0f);
  // 2: the strip slides so that the icon stands at kNewGameX.
  if (rt::GameObject* content = ContentView.get())
    rt::Tweens()
        .MoveX(content, kNewGameX - iconX, kNewGameScrollSeconds)
        .SetDelay(kNewGameScrollDelay)
        .SetEase(rt::Ease::OutQuad)
        .SetLink(this);
  // The wait equals the slide's 0.5 s delay plus its 1 s duration, so the pop starts as the strip
  // arrives. The icon is tested again afterwards because it may have been destroyed in the
  // meantime.
  co_await rt::Wait(kNewGameWait);
  // 3: the icon pops in.
  if (!icon) co_return;
  if (SoundManager* sound = GameContract::Sound()) sound->PlayPlop();
  rt::Tweens().Scale(icon->gameObject(), 1.0f, kNewGamePopSeconds).SetEase(rt::Ease::OutBounce).SetLink(this);
}

// The rightmost icon sets the far end: one at 4000 in the strip gives -300 - 4000 = -4300. Because
// `far` starts at 0, the result is at most -300, even with no icon present.
float MenuIconosController::MinContentX() const {
  float far = 0;
  for (const auto& icon : Buttons)
    if (icon) far = std::max(far, const_cast<MenuIconosController*>(this)->IconXInStrip(*icon.get()));
  return std::min(0.0f, kNewGameX - far);
}

void MenuIconosController::KeepStripInRange() {
  rt::GameObject* content = ContentView.get();
  if (!content || Buttons.empty()) return;
  rt::Vec3 p = content->transform().localPosition();
  // The strip's own parent is at the screen centre, so the local x is the scroll offset.
  float low = MinContentX(), high = MaxContentX();
  if (p.x >= low && p.x <= high) return;
  content->transform().SetLocalPosition({std::clamp(p.x, low, high), p.y, p.z});
  // Leftover scroll motion would push the strip out again on the next frame. A strip already in
  // range has returned above, so ordinary gliding is not cut off.
  if (auto* scroll = content->GetComponentInParent<rt::ScrollRect>()) scroll->StopMovement();
}

void MenuIconosController::ShowModals() {
  GameMaster* gm = GameMaster::instance.get();
  // The dialog about ads takes precedence: the method returns even if it fails to open, so neither
  // the campaign check nor the sticker dialog follows on this visit.
  if (gm && gm->WhyShowAdsEnabled) {
    if (!WhyShowAdsDialogController::Open()) rt::LogError("Menu: the dialog about ads could not be opened");
    return;
  }
  CampaignManager::CheckCampaigns();
  // Only mode 2 opens the sticker dialog unasked. It is marked as played before the launch, so a
  // launch that fails also counts as played.
  if (menu_iconos::StickerOfTheDayMode() == 2 && ProgressionManager::IsStickerOfTheDayAvailable() &&
      !ProgressionManager::StickerOfTheDayModalPlayed()) {
    ProgressionManager::SetStickerOfTheDayModalPlayed(true);
    LaunchStickerOfTheDayModal();
  }
}

// ---- game icons ----

void MenuIconosController::Icon_OnLevelClicked(size_t gameIndex, GameIconButton* icon) {
  const Game& game = Games().at(gameIndex);
  const std::string scene(game.scene);
  switch (game.launch) {
    case Launch::DirectDifferences:
      DifferencesCurtainFlag::StartWithLoadingImage = false;
      [[fallthrough]];
    case Launch::Direct:
      GameContract::PlayTick();
      if (icon) icon->Disable();
      SceneFlow::LoadScene(scene);
      break;
    case Launch::DirectPortrait:
      if (icon) icon->Disable();
      GameContract::PlayTick();
      UIHelper::ScreenOrientationPortrait();
      SceneFlow::LoadScene(scene);
      break;
    case Launch::Curtain:
      if (icon) icon->Disable();
      // Set before launching, because without a curtain in the scene LaunchGameWithLoading() loads
      // the game immediately.
      menu_iconos::CurtainFlagOf(scene) = true;
      LaunchGameWithLoading(scene);
      break;
  }
}

// Sets no curtain flag itself; Icon_OnLevelClicked() does that beforehand, and any other caller
// has to do the same if the scene should open behind its curtain.
void MenuIconosController::LaunchGameWithLoading(const std::string& sceneName) {
  GameContract::PlayTick();
  GameContract::PauseMenuMusic();
  ::Courtain* curtain = Courtain ? Courtain->GetComponent<::Courtain>() : nullptr;
  if (!curtain) {
    rt::LogWarning("Menu: no curtain in the scene; the game loads at once");
    SceneFlow::LoadScene(sceneName);
    return;
  }
  curtain->CloseAndLoad(sceneName);
}

// ---- other buttons ----

void MenuIconosController::Settings_Clicked() {
  // Done before the dialog is created, so the dialog's own buttons are not switched off with the
  // menu's. From here every path must lead to EnableAllButtons(): at once on failure, otherwise
  // when the dialog closes.
  DisableAllButtons();
  GameContract::PlayTick();
  SettingsController* dialog = SettingsController::Open();
  if (!dialog) {
    // Nothing opened: nothing would ever give the buttons back.
    EnableAllButtons();
    return;
  }
  dialog->OnDialogClosed.Subscribe(this, [this](SettingsController*, const rt::EventArgs&) { EnableAllButtons(); });
}

// Also called when a finished sticker leads to the album, so the tick and the disabled album
// button apply there too.
void MenuIconosController::Stickers_Clicked() {
  GameContract::PlayTick();
  UIHelper::DisableButton(StickersButton.get());
  SceneFlow::LoadScene(kStickersAlbumScene);
}

void MenuIconosController::StickerOfTheDay_Clicked() {
  GameContract::PlayTick();
  AnalyticsManager::LogStickerOfTheDayButtonClicked();
  LaunchStickerOfTheDayModal();
}

void MenuIconosController::LaunchStickerOfTheDayModal() {
  rt::GameObject* object = rt::Runtime::Current().InstantiateTemplate(kStickerOfTheDayTemplate, {0, 0, 0});
  StickerOfTheDay* dialog = object ? object->GetComponent<StickerOfTheDay>() : nullptr;
  if (!dialog) {
    rt::LogErrorf("Menu: the sticker-of-the-day dialog {} could not be opened", kStickerOfTheDayTemplate);
    return;
  }
  // The button is hidden only once the sticker animation completes; a dialog that never gets that
  // far leaves it in place for another try.
  dialog->OnStickerAnimationCompleted.Subscribe(this, [this](StickerOfTheDay*, const rt::EventArgs&) {
    if (rt::Button* button = StickerOfTheDayButton.get()) button->gameObject()->SetActive(false);
    if (menu_iconos::StickerOfTheDayToAlbum()) Stickers_Clicked();
  });
}

// Acts on the whole root canvas, not just the icons in Buttons, so settings, album and sticker
// buttons are covered as well.
void MenuIconosController::DisableAllButtons() { UIHelper::DisableButtonsInComponent(menu_iconos::RootCanvasObject()); }

void MenuIconosController::EnableAllButtons() { UIHelper::EnableButtonsInComponent(menu_iconos::RootCanvasObject()); }
