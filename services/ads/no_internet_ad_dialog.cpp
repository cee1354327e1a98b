/*
 * Freezes the game behind a full-screen notice and gives it back once. ShowDialog stops the time
 * scale, pauses the effects source and opens the modal session; Start sets the countdown, Update
 * runs it down and unlocks the close button, and Close_Clicked undoes it all. OnDestroy does the
 * same for a dialog that goes away without a click. The shown_ and released_ flags keep the two
 * paths from undoing anything twice.
 */
#include "services/ads/no_internet_ad_dialog.h"

#include <fmt/format.h>

#include <cmath>

#include "audio/sound_manager.h"
#include "core/game_master.h"
#include "platform/runtime/log.h"
#include "platform/runtime/runtime.h"
#include "services/analytics/analytics_manager.h"
#include "services/remote/remote_services_manager.h"

namespace no_internet_ad_dialog {

constexpr int64_t kDefaultDuration = 10;

void SetShown(rt::Component* c, bool shown) {
  if (c) c->gameObject()->SetActive(shown);
}

void LoadLocalizedSprite(rt::Image* image, const std::string& path) {
  if (!image) return;
  image->sprite = rt::Runtime::Current().resources().LoadSprite(
      GameMaster::LocatedResourcePath(rt::ResourceKind::Sprite, path));
}

}  // namespace no_internet_ad_dialog

void NoInternetAdDialog::Awake() {
  // The first dialog keeps the slot; a later one leaves it alone.
  if (!instance) instance = this;
}

void NoInternetAdDialog::ShowDialog() {
  if (shown_) return;
  shown_ = true;
  AnalyticsManager::LogAdLoadNoInternet();
  if (SoundManager::instance && SoundManager::instance->FXSource) {
    SoundManager::instance->FXSource->Pause();
    pausedEffects_ = true;
  }
  rt::GetTime().timeScale = 0;
  modal_.Opened(ModalBackdrop::HideScene, gameObject());
  closeEnabled = false;
  if (CloseText) no_internet_ad_dialog::SetShown(CloseText.get(), true);
  if (CloseImage) CloseImage->SetActive(false);
}

void NoInternetAdDialog::Start() {
  if (CloseButton)
    if (auto* text = CloseButton->gameObject()->GetComponentInChildren<rt::Text>(true)) CloseText = text;
  auto* remote = RemoteServicesManager::Instance();
  timeLeft = static_cast<float>(NarrowRemoteInt(remote ? remote->NoInternetAdDuration()
                                                       : no_internet_ad_dialog::kDefaultDuration));
  no_internet_ad_dialog::LoadLocalizedSprite(Text1.get(), "dialogs/NoInternetAd/txt1");
  no_internet_ad_dialog::LoadLocalizedSprite(Text2.get(), "dialogs/NoInternetAd/txt2");
  no_internet_ad_dialog::LoadLocalizedSprite(Text3.get(), "dialogs/NoInternetAd/txt3");
}

void NoInternetAdDialog::Update() {
  if (closeEnabled) return;
  // Unscaled time is needed because ShowDialog has set the time scale to 0. From 10, a frame of
  // 0.5 s gives 9.5, shown as 9; the text reads 0 during the last second, and closing is allowed
  // once the value is below 0.
  if (!(timeLeft < 0)) {
    timeLeft -= rt::GetTime().unscaledDeltaTime;
    if (CloseText) CloseText->SetText(fmt::format("{0}", static_cast<int>(std::trunc(timeLeft))));
  }
  if (timeLeft < 0) {
    closeEnabled = true;
    if (CloseText) no_internet_ad_dialog::SetShown(CloseText.get(), false);
    if (CloseImage) CloseImage->SetActive(true);
  }
}

void NoInternetAdDialog::Close_Clicked() {
  if (!closeEnabled || released_) return;
  AnalyticsManager::LogAdLoadDismiss();
  if (SoundManager::instance) SoundManager::instance->PlayTick();
  // Released before the destroy, so that OnDestroy finds released_ set and skips its own clean-up.
  Release();
  modal_.CloseAndDestroy();
  rt::Runtime::Current().resources().ReleaseUnused();
}

void NoInternetAdDialog::Release() {
  if (released_) return;
  released_ = true;
  // A dialog that was never shown took nothing, so it must not force the time scale to 1.
  if (!shown_) return;
  rt::GetTime().timeScale = 1;
  if (pausedEffects_ && SoundManager::instance && SoundManager::instance->FXSource)
    SoundManager::instance->FXSource->UnPause();
}

void NoInternetAdDialog::OnDestroy() {
  // Destroyed some other way (a scene change): the game must not stay frozen.
  if (!released_) {
    Release();
    modal_.Abandon();
  }
  if (instance.get() == this || !instance) instance.Reset();
}
