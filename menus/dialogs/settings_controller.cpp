/*
 * Carries the settings dialog from creation to removal. Open makes the object; Start parks the
 * panel out of sight, marks the current settings and lets ShowDialog slide it in, and the modal
 * session counts as opened only when the slide ends. Clicks on switches and tiles update the
 * pictures and pass the new value to GameMaster or ChangeLanguage. Close_Clicked slides the panel
 * out again, then tells the listeners and destroys the dialog, with closing_ blocking a second
 * run.
 */
#include "menus/dialogs/settings_controller.h"

#include <exception>

#include "audio/sound_manager.h"
#include "core/game_master.h"
#include "core/ui/ui_helper.h"
#include "localization/language_change.h"
#include "menus/menu/english_icon.h"
#include "platform/runtime/log.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/tween.h"

namespace settings_controller {

void Tick() {
  if (auto* s = SoundManager::instance.get()) s->PlayTick();
}

}  // namespace settings_controller

SettingsController* SettingsController::Open() {
  rt::Runtime& runtime = rt::Runtime::Current();
  rt::GameObject* dialog = runtime.InstantiateTemplate(kTemplate, {0, 0, 0});
  if (!dialog) {
    rt::LogErrorf("Settings: the template \"{}\" could not be made", kTemplate);
    return nullptr;
  }
  auto* controller = dialog->GetComponent<SettingsController>();
  if (!controller) {
    rt::LogErrorf("Settings: the template \"{}\" has no SettingsController", kTemplate);
    // Without its controller nothing could slide the dialog in or close it, so it is removed and
    // the caller gets null.
    runtime.Destroy(dialog);
  }
  return controller;
}

void SettingsController::Start() {
  // The panel must be at its hidden height before ShowDialog starts the slide from where it
  // stands; x and z stay as the template has them.
  if (auto* panel = ModalContainer.get()) {
    rt::Vec3 p = panel->transform().localPosition();
    panel->transform().SetLocalPosition({p.x, kHiddenY, p.z});
  }
  UIHelper::ConfigureCanvasForModal(ModalCanvas.get(), "modal1");
  LoadSettings();
  ShowDialog();
}

void SettingsController::OnDestroy() { modal_.Abandon(); }

void SettingsController::LoadSettings() {
  GameMaster* gm = GameMaster::instance.get();
  if (!gm) {
    rt::LogWarning("Settings: no GameMaster; the dialog shows the default settings");
    return;
  }
  MarkTiles(gm->LanguagePrefix);
  if (auto* music = Music.get()) music->SetEnabled(gm->MusicVolume > 0);
  if (auto* sound = Sound.get()) sound->SetEnabled(gm->FXVolume > 0);
}

void SettingsController::MarkTiles(const std::string& language) {
  // Every tile is set, not just the new one, so the old mark goes out; a code that no tile carries
  // leaves them all unmarked.
  for (auto& tile : Buttons)
    if (auto* t = tile.get()) t->SetSelected(t->LanguageCode == language);
}

void SettingsController::ShowDialog() {
  modal_.BeginOpening(gameObject());
  rt::GameObject* panel = ModalContainer.get();
  if (!panel) {
    // With no panel there is no slide whose end could open the session, so it opens at once.
    modal_.Opened(ModalBackdrop::HideScene, gameObject());
    return;
  }
  rt::Tweens()
      .LocalMoveY(panel, 0, kSlideSeconds)
      .SetEase(rt::Ease::OutCubic)
      .SetLink(this)
      .OnComplete([this] {
        if (!closing_) modal_.Opened(ModalBackdrop::HideScene, gameObject());
      });
}

void SettingsController::Close_Clicked() {
  if (closing_) return;
  closing_ = true;
  settings_controller::Tick();
  // Stops the slide-in if it still runs, so it cannot open the session again.
  rt::Tweens().KillTarget(this);
  UIHelper::DisableButtonsInComponent(gameObject());
  modal_.Close();
  auto finish = [this] {
    // Listeners are told while the controller they receive still exists; the destroy comes last.
    OnDialogClosed.Raise(this);
    OnDialogClosed.Clear();
    OnLanguageChanged.Clear();
    rt::Runtime& runtime = rt::Runtime::Current();
    runtime.Destroy(gameObject());
    runtime.resources().ReleaseUnused();
  };
  rt::GameObject* panel = ModalContainer.get();
  if (!panel) {
    finish();
    return;
  }
  rt::Tweens().LocalMoveY(panel, kHiddenY, kSlideSeconds).SetEase(rt::Ease::OutCubic).SetLink(this).OnComplete(finish);
}

void SettingsController::MusicClicked() {
  settings_controller::Tick();
  GameMaster* gm = GameMaster::instance.get();
  if (!gm) return;
  // A switch knows only on and off, so a volume between is not kept: at 0.3 it shows on, one click
  // sets 0 and the next sets 1.
  bool on = !(gm->MusicVolume > 0);
  if (auto* music = Music.get()) music->SetEnabled(on);
  gm->SetMusicVolume(on ? 1.0f : 0.0f);
}

void SettingsController::SoundClicked() {
  // The tick plays at the old effects volume: switching effects off still answers the tap.
  settings_controller::Tick();
  GameMaster* gm = GameMaster::instance.get();
  if (!gm) return;
  bool on = !(gm->FXVolume > 0);
  if (auto* sound = Sound.get()) sound->SetEnabled(on);
  gm->SetFXVolume(on ? 1.0f : 0.0f);
}

void SettingsController::LanguageButtonClicked(rt::GameObject* tile) {
  settings_controller::Tick();
  LanguageButton* button = tile ? tile->GetComponent<LanguageButton>() : nullptr;
  if (!button) {
    rt::LogWarning("Settings: a language click without its tile");
    return;
  }
  // Copied out of the button, so the log line at the end does not depend on the tile after the
  // language change.
  const std::string code = button->LanguageCode;
  try {
    LanguageSelected(code);
  } catch (const std::exception& e) {
    // A C++ exception carries no stack trace; the line keeps its usual shape.
    rt::LogError(std::string("Error al cambiar el lenguaje: ") + e.what() + " Stack Trace:");
  }
  // Written after a failed change too: it tells which tile was tapped, not which language is in
  // use.
  rt::Log("Language selected: " + code);
}

void SettingsController::LanguageSelected(const std::string& language) {
  MarkTiles(language);
  GameMaster* gm = GameMaster::instance.get();
  // A tap on the language already in use ends here, without raising OnLanguageChanged.
  if (!gm || language == gm->LanguagePrefix) return;
  // The shared change also sets the analytics property "AppLanguage".
  bool changed = ChangeLanguage(language, [] { EnglishIcon::RefreshIcons(); });
  // After a refused or failed change the tiles show the language the app really has.
  MarkTiles(gm->LanguagePrefix);
  if (changed) OnLanguageChanged.Raise(this);
}
