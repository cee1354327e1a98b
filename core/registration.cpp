/*
 * Ties each core component class to the text name the registry knows it by;
 * "PlaceholderController" is also the type name the scene flow searches for in the placeholder's
 * JSON.
 */
#include "core/registration.h"

#include "core/courtain.h"
#include "core/fade_canvas.h"
#include "core/game_master.h"
#include "core/placeholder_controller.h"
#include "core/quillmoss_controller.h"
#include "core/setup_resolution.h"
#include "platform/runtime/registry.h"

void RegisterCoreComponents(rt::Registry& registry) {
  registry.Add<GameMaster>("GameMaster");
  registry.Add<QuillmossController>("QuillmossController");
  registry.Add<Courtain>("Courtain");
  registry.Add<FadeCanvas>("FadeCanvas");
  registry.Add<SetupResolution>("SetupResolution");
  registry.Add<PlaceholderController>("PlaceholderController");
}
