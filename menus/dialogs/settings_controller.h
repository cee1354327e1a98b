#pragma once
// The settings dialog ("prefab/Settings"): language tiles, music and sound switches, and a close button, on a
// panel that slides up from below the screen. The scene's UI is hidden while it is up.
//
// A language tile's click passes the tile itself ({"method": "LanguageButtonClicked", "arg": {"ref": tile}}).
#include <string>
#include <vector>

#include "core/ui/modal_dialog.h"
#include "menus/dialogs/language_button.h"
#include "menus/dialogs/setting_switch.h"
#include "platform/runtime/event.h"
#include "platform/runtime/object.h"
#include "platform/runtime/ui.h"

class SettingsController : public rt::Component {
 public:
  static constexpr const char* kTemplate = "prefab/Settings";
  static constexpr float kHiddenY = -3000;
  static constexpr float kSlideSeconds = 0.8f;

  rt::Ref<rt::Canvas> ModalCanvas;
  std::vector<rt::Ref<LanguageButton>> Buttons;
  rt::Ref<SettingSwitch> Music;
  rt::Ref<SettingSwitch> Sound;
  rt::Ref<rt::GameObject> ModalContainer;  // the sliding panel
  rt::Event<SettingsController*> OnDialogClosed;
  rt::Event<SettingsController*> OnLanguageChanged;

  // Creates the dialog from "prefab/Settings" at the origin; it shows itself when it starts. Null (with a
  // log line) when the template is missing.
  static SettingsController* Open();

  // Marks the tiles and the switches for the current settings.
  void LoadSettings();
  void ShowDialog();
  void Close_Clicked();
  void MusicClicked();
  void SoundClicked();
  void LanguageButtonClicked(rt::GameObject* tile);
  void LanguageSelected(const std::string& language);

  void Start() override;
  void OnDestroy() override;

  static void Reflect(auto& t) {
    t.Field("ModalCanvas", &SettingsController::ModalCanvas);
    t.Field("Buttons", &SettingsController::Buttons);
    t.Field("Music", &SettingsController::Music);
    t.Field("Sound", &SettingsController::Sound);
    t.Field("ModalContainer", &SettingsController::ModalContainer);
    t.Method("Close_Clicked", &SettingsController::Close_Clicked);
    t.Method("MusicClicked", &SettingsController::MusicClicked);
    t.Method("SoundClicked", &SettingsController::SoundClicked);
    t.Method("LanguageButtonClicked", &SettingsController::LanguageButtonClicked);
  }

 private:
  void MarkTiles(const std::string& language);

  ModalSession modal_;
  bool closing_ = false;
};
