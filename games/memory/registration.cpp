/*
 * Enters four component types in the given registry, each under a string equal to its class name,
 * so renaming a class means checking its string too.
 */
#include "games/memory/registration.h"

#include "games/memory/memotest.h"
#include "games/memory/memotest_card.h"
#include "games/memory/memotest_game_manager.h"
#include "games/memory/memotest_level_controller.h"
#include "platform/runtime/registry.h"

void RegisterMemoryComponents(rt::Registry& registry) {
  registry.Add<MemotestLevelController>("MemotestLevelController");
  registry.Add<MemotestGameManager>("MemotestGameManager");
  registry.Add<Memotest>("Memotest");
  registry.Add<MemotestCard>("MemotestCard");
}
