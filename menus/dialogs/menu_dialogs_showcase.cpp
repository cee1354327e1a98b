/*
 * Opens the menu dialogs from button taps, each with a tick sound first. The settings handler
 * turns the scene's buttons off and relies on the dialog's closed event to turn them on again; the
 * other handlers leave them alone. Dialogs built here from a template go through Create, whose
 * null result makes the handler skip its remaining step.
 */
#include "menus/dialogs/menu_dialogs_showcase.h"

#include "audio/sound_manager.h"
#include "core/ui/ui_helper.h"
#include "menus/dialogs/drawing_game_app_dialog.h"
#include "menus/dialogs/more_games_modal.h"
#include "menus/dialogs/settings_controller.h"
#include "platform/runtime/log.h"
#include "platform/runtime/runtime.h"
#include "services/ads/screens_manager.h"

namespace menu_dialogs_showcase {

void Tick() {
  if (auto* s = SoundManager::instance.get()) s->PlayTick();
}

template <class T>
T* Create(const char* path) {
  rt::GameObject* o = rt::Runtime::Current().InstantiateTemplate(path, {0, 0, 0});
  T* c = o ? o->GetComponent<T>() : nullptr;
  // One log line covers two failures: no object was made, or the object lacks the component T.
  if (!c) rt::LogErrorf("Showcase: \"{}\" could not be made", path);
  return c;
}

}  // namespace menu_dialogs_showcase

namespace showcase = menu_dialogs_showcase;

void MenuDialogsShowcase::Awake() { UIHelper::ScreenOrientationLanscape(); }

void MenuDialogsShowcase::Settings_Clicked() {
  showcase::Tick();
  UIHelper::DisableButtonsInComponent(Buttons.get());
  SettingsController* settings = SettingsController::Open();
  if (!settings) {
    // With no dialog there is no closed event, so the buttons must be turned on here or they would
    // stay off.
    UIHelper::EnableButtonsInComponent(Buttons.get());
    return;
  }
  settings->OnDialogClosed.Subscribe(
      this, [this](SettingsController*, const rt::EventArgs&) { UIHelper::EnableButtonsInComponent(Buttons.get()); });
}

void MenuDialogsShowcase::Rating_Clicked() {
  showcase::Tick();
  ScreensManager::ShowRatingDialog();
}

void MenuDialogsShowcase::MoreGames_Clicked() {
  showcase::Tick();
  // The list is set before the dialog starts, which is when it lays out its buttons.
  if (auto* modal = showcase::Create<MoreGamesModal>(MoreGamesModal::kTemplate)) modal->ButtonPrefabs = ExampleApps;
}

void MenuDialogsShowcase::DrawingApp_Clicked() {
  showcase::Tick();
  // ShowDialog is required: Awake leaves the dialog's parts at zero scale, so nothing would be
  // visible without it.
  if (auto* dialog = showcase::Create<DrawingGameAppDialog>(DrawingGameAppDialog::kTemplate)) dialog->ShowDialog();
}

void MenuDialogsShowcase::Tumblewick_Clicked() {
  showcase::Tick();
  if (auto* dialog = showcase::Create<DrawingGameAppDialogLocalizable>(DrawingGameAppDialogLocalizable::kTumblewickTemplate))
    dialog->ShowDialog();
}
