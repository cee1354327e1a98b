/*
 * Builds two strips of stickers from the collection and the progression counters, then routes
 * their taps to an overlay, a spoken hint or the reward dialog. The flag albumEnabled_ is the
 * shared gate: ApplyAlbumState copies it to the scroll views and to each sticker, and the tab
 * handlers check it. A tapped sticker or an opened dialog turns the gate off, and the matching
 * closed event turns it on again. Update runs apart from this and holds both strips within their
 * viewports.
 */
#include "progress/stickers_album_controller.h"

#include <algorithm>

#include "core/courtain.h"
#include "core/scene_flow.h"
#include "core/ui/ui_helper.h"
#include "platform/runtime/log.h"
#include "platform/runtime/render.h"
#include "platform/runtime/runtime.h"
#include "progress/progress_services.h"
#include "services/analytics/analytics_manager.h"
#include "progress/progress_visuals.h"
#include "progress/progression_manager.h"
#include "progress/sticker.h"
#include "progress/sticker_collection.h"
#include "progress/sticker_of_the_day.h"

namespace stickers_album_controller {

// Destroys the whole object of each sticker found, but leaves the container and its other
// children, so a container may also hold decoration.
void DestroyStickersUnder(rt::GameObject* container) {
  if (!container) return;
  for (Sticker* s : container->GetComponentsInChildren<Sticker>(true)) rt::Destroy(s->gameObject());
}

// Switching inertia off alone would not end a glide already under way, hence the explicit stop.
void SetScrolling(rt::ScrollRect* view, bool on) {
  if (!view) return;
  view->inertia = on;
  view->horizontal = on;
  if (!on) view->StopMovement();
}

void ShowView(rt::ScrollRect* view, bool visible) {
  if (view) view->gameObject()->SetActive(visible);
}

// Keeps a scroll strip's content over its viewport: the strip stops at its first and last column.
void KeepContentInView(rt::ScrollRect* view) {
  if (!view || !view->isActiveAndEnabled()) return;
  rt::RectTransform* content = view->content.get();
  rt::RectTransform* viewport = view->viewport ? view->viewport.get() : view->GetComponent<rt::RectTransform>();
  if (!content || !viewport) return;
  // Corner 0 supplies the left edge and corner 2 the right edge, both in world units, so the two
  // rectangles can be compared directly.
  auto c = content->GetWorldCorners();
  auto v = viewport->GetWorldCorners();
  float contentLeft = c[0].x, contentRight = c[2].x, viewLeft = v[0].x, viewRight = v[2].x;
  float shift = 0;
  // Content narrower than the view is aligned to its left edge. Otherwise only a gap at one side
  // is closed: with a view from 0 to 10, content from 2 to 14 shifts by -2, and content from -3 to
  // 8 shifts by 2.
  if (contentRight - contentLeft <= viewRight - viewLeft || contentLeft > viewLeft) shift = viewLeft - contentLeft;
  else if (contentRight < viewRight) shift = viewRight - contentRight;
  if (shift == 0) return;
  // The shift is in world units and has to be converted for anchoredPosition: a shift of 2 at
  // scale 0.5 becomes 4. A zero scale is left alone because it cannot be divided by.
  float scale = content->transform().lossyScale().x;
  if (scale == 0) return;
  content->SetAnchoredPosition(content->anchoredPosition + rt::Vec2{shift / scale, 0});
  // Without this, leftover speed would carry the strip past the edge again on the next frame.
  view->velocity.x = 0;
}

}  // namespace stickers_album_controller

namespace album = stickers_album_controller;

void StickersAlbumController::Start() {
  AnalyticsManager::LogStickerAlbumView();
  if (Overlay) {
    progress_visuals::SetAlpha(Overlay.get(), 0);
    if (auto* s = Overlay->GetComponent<rt::SpriteRenderer>()) s->color = {1, 1, 1, 0};
  }
  // The gate is still off here, so the stickers start out not tappable; EnableAlbum below opens
  // them once the tabs are settled.
  BuildStickers();
  progress_services::SetMenuMusicVolume(kMenuMusicVolume);
  ProgressionManager::SetNewStickersNotification(false);
  LockedStickerClip = progress_services::LoadLocalizedClip(kLockedStickerClip);
  LockedStickerOfTheDayClip = progress_services::LoadLocalizedClip(kAlreadyWonClip);

  SelectPlayTab();
  // The play tab was selected just above, so hiding both tab buttons leaves the play strip as the
  // only page and no way to reach the other.
  if (!ProgressionManager::IsRewardedStickerEnabled()) {
    if (PlayTab) PlayTab->gameObject()->SetActive(false);
    if (WatchTab) WatchTab->gameObject()->SetActive(false);
    // When the header has a graphic, only that is switched off and its children stay visible;
    // without one the whole object is hidden.
    if (Header) {
      if (auto* g = Header->GetComponent<rt::Graphic>()) g->SetEnabled(false);
      else Header->SetActive(false);
    }
  }
  EnableAlbum();
  if (QuestionButton) QuestionButton->gameObject()->SetActive(false);
}

void StickersAlbumController::Update() {
  album::KeepContentInView(PlayScrollView.get());
  album::KeepContentInView(WatchScrollView.get());
}

// Returns null when the entry yields no sticker, and BuildStickers then leaves it out of its list.
// A missing spawn point only means the sticker keeps the position it was created with.
Sticker* StickersAlbumController::MakeSticker(const StickerEntry& entry, rt::GameObject* container,
                                              rt::GameObject* spawnPoint, bool unlocked) {
  Sticker* s = entry.InstantiateSticker(container);
  if (!s) return nullptr;
  if (spawnPoint) s->transform().SetPosition(spawnPoint->transform().position());
  s->SetUnlocked(unlocked);
  s->SendToBack();
  if (StripMask)
    for (auto* r : s->gameObject()->GetComponentsInChildren<rt::SpriteRenderer>(true))
      r->maskInteraction = rt::SpriteMaskInteraction::VisibleInsideMask;
  s->OnStickerClicked.Subscribe(this, &StickersAlbumController::Sticker_OnStickerClicked);
  s->OnStickerClosed.Subscribe(this, &StickersAlbumController::Sticker_OnStickerClosed);
  s->OnLockedStickerClicked.Subscribe(this, &StickersAlbumController::Sticker_OnLockedStickerClicked);
  return s;
}

// Rebuilds everything from scratch, so it can be called again after a reward; old objects go
// first, or each sticker would appear twice. Sticker i takes spawn point i, so the order of both
// lists matters.
void StickersAlbumController::BuildStickers() {
  album::DestroyStickersUnder(StickerContainer.get());
  album::DestroyStickersUnder(WatchStickerContainer.get());
  stickers_.clear();
  rewardedStickers_.clear();

  const auto& levelStickers = StickerCollection::Stickers();
  // Too few spawn points is reported but not fatal: 50 stickers with 48 points build the first 48.
  if (SpawnPoints.size() < levelStickers.size())
    rt::LogErrorf("Sticker album has {} spawn points for {} stickers", SpawnPoints.size(), levelStickers.size());
  for (size_t i = 0; i < levelStickers.size() && i < SpawnPoints.size(); ++i)
    if (Sticker* s = MakeSticker(levelStickers[i], StickerContainer.get(), SpawnPoints[i].get(),
                                 ProgressionManager::IsStickerUnlocked(levelStickers[i])))
      stickers_.push_back(s);

  const auto& rewarded = StickerCollection::RewardedStickers();
  if (WatchSpawnPoints.size() < rewarded.size())
    rt::LogErrorf("Sticker album has {} watch spawn points for {} stickers", WatchSpawnPoints.size(), rewarded.size());
  for (size_t i = 0; i < rewarded.size() && i < WatchSpawnPoints.size(); ++i)
    if (Sticker* s = MakeSticker(rewarded[i], WatchStickerContainer.get(), WatchSpawnPoints[i].get(),
                                 ProgressionManager::IsRewardedStickerUnlocked(rewarded[i])))
      rewardedStickers_.push_back(s);
  // New stickers must take over the current gate: when the dialog triggers a rebuild, they stay
  // untappable until it closes.
  ApplyAlbumState();
}

void StickersAlbumController::EnableAlbum() {
  albumEnabled_ = true;
  ApplyAlbumState();
}

void StickersAlbumController::DisableAlbum() {
  albumEnabled_ = false;
  ApplyAlbumState();
}

void StickersAlbumController::ApplyAlbumState() {
  album::SetScrolling(PlayScrollView.get(), albumEnabled_);
  album::SetScrolling(WatchScrollView.get(), albumEnabled_);
  // Locked stickers take taps too, so that they can answer them.
  for (auto* list : {&stickers_, &rewardedStickers_})
    for (auto& s : *list)
      if (s) s->ButtonEnabled = albumEnabled_;
}

// ---- reactions ----

void StickersAlbumController::Sticker_OnStickerClicked(Sticker* sender, const rt::EventArgs&) {
  // Closing the gate first keeps a second sticker from being tapped while this one is open;
  // Sticker_OnStickerClosed undoes all three steps.
  DisableAlbum();
  progress_visuals::FadeTo(Overlay.get(), kOverlayAlpha, kOverlaySeconds);
  StickerAnimationInProgress = true;
  if (sender->UseRewardedHolder) AnalyticsManager::LogRewardedStickerClickUnLocked();
  else AnalyticsManager::LogStickerClickUnLocked();
}

void StickersAlbumController::Sticker_OnStickerClosed(Sticker*, const rt::EventArgs&) {
  EnableAlbum();
  StickerAnimationInProgress = false;
  progress_visuals::FadeTo(Overlay.get(), 0, kOverlaySeconds);
}

void StickersAlbumController::Sticker_OnLockedStickerClicked(Sticker* sender, const rt::EventArgs&) {
  // A sticker earned by playing can only give a hint. A rewarded one gives its own hint when none
  // can be earned now, and otherwise opens the dialog.
  if (!sender->UseRewardedHolder) {
    AnalyticsManager::LogStickerClickLocked();
    PlayLockedClip(LockedStickerClip);
    return;
  }
  AnalyticsManager::LogRewardedStickerClickLocked();
  if (!ProgressionManager::IsStickerOfTheDayAvailable()) {
    PlayLockedClip(LockedStickerOfTheDayClip);
    return;
  }
  OpenStickerOfTheDay();
}

void StickersAlbumController::PlayLockedClip(const std::shared_ptr<rt::AudioClip>& clip) {
  // Both hints share this flag, so a tap on either kind is dropped while the other's hint or pause
  // lasts. A 3-second clip blocks for 5 seconds, and a missing clip for 2.
  if (LockedAudioPlaying) return;
  LockedAudioPlaying = true;
  progress_services::PlaySingle(clip);
  float length = clip ? static_cast<float>(clip->lengthSeconds) : 0.0f;
  StartSequence(LockedClipPause(length + kLockedClipPause));
}

rt::Seq StickersAlbumController::LockedClipPause(float seconds) {
  co_await rt::Wait(seconds);
  LockedAudioPlaying = false;
}

void StickersAlbumController::OpenStickerOfTheDay() {
  // The reference stays set until the dialog reports that it closed, so further requests cannot
  // stack a second one.
  if (dialog_) return;
  progress_services::PlayTick();
  DisableAlbum();
  AnalyticsManager::LogStickerOfTheDayButtonClicked();
  rt::GameObject* object = rt::Runtime::Current().InstantiateTemplate(kStickerOfTheDayTemplate, {0, 0, 0});
  StickerOfTheDay* dialog = object ? object->GetComponent<StickerOfTheDay>() : nullptr;
  if (!dialog) {
    rt::LogErrorf("The sticker-of-the-day dialog {} could not be opened", kStickerOfTheDayTemplate);
    // The template may have loaded without the expected component. The stray object is removed and
    // the gate reopened, since no closed event will come to do it.
    if (object) rt::Destroy(object);
    EnableAlbum();
    return;
  }
  dialog_ = dialog;
  // The new sticker shows as earned as soon as it has landed; the album answers again once the dialog is gone.
  dialog->OnStickerAnimationCompleted.Subscribe(this, [this](StickerOfTheDay*, const rt::EventArgs&) {
    BuildStickers();
  });
  dialog->OnDialogClosed.Subscribe(this, [this](StickerOfTheDay*, const rt::EventArgs&) {
    // Clearing the reference is what lets a later tap open the dialog again.
    dialog_.Reset();
    EnableAlbum();
  });
}

// ---- tabs and back ----

void StickersAlbumController::SelectPlayTab() {
  // Start calls this directly, so the tick sound and the gate check belong in PlayTab_Clicked;
  // here they would act on opening too.
  if (PlayTab) PlayTab->SetActive(true);
  if (WatchTab) WatchTab->SetActive(false);
  album::ShowView(PlayScrollView.get(), true);
  album::ShowView(WatchScrollView.get(), false);
}

void StickersAlbumController::SelectWatchTab() {
  AnalyticsManager::LogStickerAlbumVideoTab();
  if (WatchTab) WatchTab->SetActive(true);
  if (PlayTab) PlayTab->SetActive(false);
  album::ShowView(WatchScrollView.get(), true);
  album::ShowView(PlayScrollView.get(), false);
}

void StickersAlbumController::PlayTab_Clicked() {
  // The gate also covers the dialog, during which StickerAnimationInProgress stays false.
  if (StickerAnimationInProgress || !albumEnabled_) return;
  progress_services::PlayTick();
  SelectPlayTab();
}

void StickersAlbumController::WatchTab_Clicked() {
  if (StickerAnimationInProgress || !albumEnabled_) return;
  progress_services::PlayTick();
  SelectWatchTab();
}

void StickersAlbumController::Back_Clicked() {
  // Disabled before anything else so that a second tap cannot start the scene change twice.
  if (BackButton) UIHelper::DisableButton(BackButton.get());
  progress_services::PlayTick();
  // Undoes the lowering to half volume made in Start, which would otherwise carry on into the main
  // menu.
  progress_services::SetMenuMusicVolume(1);
  // Set before the load is requested, so the value is already in place when the scene change
  // begins.
  MainMenuCurtainFlag::StartWithLoadingImage = false;
  SceneFlow::LoadMainMenu();
  progress_services::HideBanner();
}
