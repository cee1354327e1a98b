/*
 * Adds eight component types to the registry the caller passes in, each under a string equal to
 * its class name. The string is a separate literal, so renaming a class leaves its registered name
 * unchanged until it is edited here.
 */
#include "menus/menu/registration.h"

#include "menus/menu/drag_screen.h"
#include "menus/menu/english_icon.h"
#include "menus/menu/game_icon_button.h"
#include "menus/menu/intro_cloud_movement.h"
#include "menus/menu/labyrinth.h"
#include "menus/menu/menu_iconos_controller.h"
#include "menus/menu/new_game_icon.h"
#include "menus/menu/parallax_effect.h"
#include "platform/runtime/registry.h"

void RegisterMenuComponents(rt::Registry& registry) {
  registry.Add<MenuIconosController>("MenuIconosController");
  registry.Add<GameIconButton>("GameIconButton");
  registry.Add<NewGameIcon>("NewGameIcon");
  registry.Add<EnglishIcon>("EnglishIcon");
  registry.Add<Labyrinth>("Labyrinth");
  registry.Add<IntroCloudMovement>("IntroCloudMovement");
  registry.Add<ParallaxEffect>("ParallaxEffect");
  registry.Add<DragScreen>("DragScreen");
}
