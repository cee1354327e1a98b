#pragma once
// The sticker album (scene "StickersAlbum"): two horizontally scrolling tabs, the 50 stickers earned by playing
// and the 14 earned by watching a video. Earned stickers show their picture and, tapped, grow and say their
// name; locked ones show a holder and answer with a short spoken hint (at most once per clip length plus 2 s).
// A locked rewarded sticker opens the sticker-of-the-day dialog when one can be earned now.
//
// Ownership is recomputed from the progression counters each time the stickers are built. While a sticker's tap
// sequence or the dialog runs, the album is disabled: no scrolling, no sticker taps, no tab changes.
#include <memory>
#include <vector>

#include "platform/runtime/event.h"
#include "platform/runtime/object.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/render.h"
#include "platform/runtime/resources.h"
#include "platform/runtime/sequence.h"
#include "platform/runtime/ui.h"
#include "progress/sticker_tab_button.h"

class Sticker;
class StickerOfTheDay;

class StickersAlbumController : public rt::Component {
 public:
  // Set in the scene.
  rt::Ref<rt::Button> BackButton;
  rt::Ref<rt::Button> QuestionButton;
  rt::Ref<rt::ScrollRect> PlayScrollView;
  rt::Ref<rt::ScrollRect> WatchScrollView;
  rt::Ref<rt::GameObject> Overlay;
  rt::Ref<rt::GameObject> StickerContainer;
  std::vector<rt::Ref<rt::GameObject>> SpawnPoints;
  rt::Ref<rt::GameObject> WatchStickerContainer;
  std::vector<rt::Ref<rt::GameObject>> WatchSpawnPoints;
  rt::Ref<StickerTabButton> PlayTab;
  rt::Ref<StickerTabButton> WatchTab;
  rt::Ref<rt::GameObject> Header;
  // Optional: the pages' outline; when set, album stickers show only inside it while the strips scroll.
  rt::Ref<rt::SpriteMask> StripMask;

  // Loaded when the album starts.
  std::shared_ptr<rt::AudioClip> LockedStickerClip;
  std::shared_ptr<rt::AudioClip> LockedStickerOfTheDayClip;
  bool LockedAudioPlaying = false;
  bool StickerAnimationInProgress = false;

  static constexpr const char* kLockedStickerClip = "stickersAlbum/LockedSticker";
  static constexpr const char* kAlreadyWonClip = "stickerOfTheDay/already_won";
  static constexpr const char* kStickerOfTheDayTemplate = "prefab/StickerOfTheDay";
  static constexpr float kMenuMusicVolume = 0.5f;
  static constexpr float kOverlayAlpha = 0.8f;
  static constexpr float kOverlaySeconds = 0.3f;
  static constexpr float kLockedClipPause = 2.0f;

  const std::vector<rt::Ref<Sticker>>& LevelStickers() const { return stickers_; }
  const std::vector<rt::Ref<Sticker>>& RewardedStickerObjects() const { return rewardedStickers_; }
  bool IsAlbumEnabled() const { return albumEnabled_; }

  // Bound to the buttons.
  void Back_Clicked();
  void PlayTab_Clicked();
  void WatchTab_Clicked();

  void BuildStickers();
  void EnableAlbum();
  void DisableAlbum();

  void Start() override;
  void Update() override;

  static void Reflect(auto& t) {
    t.Field("BackButton", &StickersAlbumController::BackButton);
    t.Field("QuestionButton", &StickersAlbumController::QuestionButton);
    t.Field("PlayScrollView", &StickersAlbumController::PlayScrollView);
    t.Field("WatchScrollView", &StickersAlbumController::WatchScrollView);
    t.Field("Overlay", &StickersAlbumController::Overlay);
    t.Field("StickerContainer", &StickersAlbumController::StickerContainer);
    t.Field("SpawnPoints", &StickersAlbumController::SpawnPoints);
    t.Field("WatchStickerContainer", &StickersAlbumController::WatchStickerContainer);
    t.Field("WatchSpawnPoints", &StickersAlbumController::WatchSpawnPoints);
    t.Field("PlayTab", &StickersAlbumController::PlayTab);
    t.Field("WatchTab", &StickersAlbumController::WatchTab);
    t.Field("Header", &StickersAlbumController::Header);
    t.Field("StripMask", &StickersAlbumController::StripMask);
    t.Method("Back_Clicked", &StickersAlbumController::Back_Clicked);
    t.Method("PlayTab_Clicked", &StickersAlbumController::PlayTab_Clicked);
    t.Method("WatchTab_Clicked", &StickersAlbumController::WatchTab_Clicked);
  }

 private:
  void SelectPlayTab();
  void SelectWatchTab();
  void ApplyAlbumState();
  void PlayLockedClip(const std::shared_ptr<rt::AudioClip>& clip);
  rt::Seq LockedClipPause(float seconds);
  void OpenStickerOfTheDay();
  Sticker* MakeSticker(const struct StickerEntry& entry, rt::GameObject* container, rt::GameObject* spawnPoint,
                       bool unlocked);

  void Sticker_OnStickerClicked(Sticker* sender, const rt::EventArgs& args);
  void Sticker_OnStickerClosed(Sticker* sender, const rt::EventArgs& args);
  void Sticker_OnLockedStickerClicked(Sticker* sender, const rt::EventArgs& args);

  std::vector<rt::Ref<Sticker>> stickers_;
  std::vector<rt::Ref<Sticker>> rewardedStickers_;
  rt::Ref<StickerOfTheDay> dialog_;
  bool albumEnabled_ = false;
};
