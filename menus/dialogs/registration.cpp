/*
 * Enters the component classes of these dialogs in the registry, each under a string that matches
 * its class name, down to the spelling of RatingStartsContainer.
 */
#include "menus/dialogs/registration.h"

#include "menus/dialogs/drawing_game_app_dialog.h"
#include "menus/dialogs/language_button.h"
#include "menus/dialogs/menu_dialogs_showcase.h"
#include "menus/dialogs/more_games_button_controller.h"
#include "menus/dialogs/more_games_modal.h"
#include "menus/dialogs/more_games_modal_button.h"
#include "menus/dialogs/rating_app_modal.h"
#include "menus/dialogs/rating_star_button.h"
#include "menus/dialogs/rating_starts_container.h"
#include "menus/dialogs/setting_switch.h"
#include "menus/dialogs/settings_controller.h"
#include "platform/runtime/registry.h"

// The names are literals, independent of the types: renaming a class leaves the name it is
// registered under as it was. A new component needs its own line here and its header above, since
// Add takes the class as a template argument.
void RegisterMenuDialogComponents(rt::Registry& registry) {
  registry.Add<SettingsController>("SettingsController");
  registry.Add<SettingSwitch>("SettingSwitch");
  registry.Add<LanguageButton>("LanguageButton");
  registry.Add<RatingAppModal>("RatingAppModal");
  registry.Add<RatingStarButton>("RatingStarButton");
  registry.Add<RatingStartsContainer>("RatingStartsContainer");
  registry.Add<MoreGamesButtonController>("MoreGamesButtonController");
  registry.Add<MoreGamesModal>("MoreGamesModal");
  registry.Add<MoreGamesModalButton>("MoreGamesModalButton");
  registry.Add<DrawingGameAppDialog>("DrawingGameAppDialog");
  registry.Add<DrawingGameAppDialogLocalizable>("DrawingGameAppDialogLocalizable");
  registry.Add<MenuDialogsShowcase>("MenuDialogsShowcase");
}
