/*
 * Makes the progress components known to the runtime's registry and connects the remote services
 * to the level table. It runs as one function that adds each type under a text name and then sets
 * a single static hook.
 */
#include "progress/registration.h"

#include "platform/runtime/registry.h"
#include "progress/baloon_celebration.h"
#include "progress/fireworks_celebration.h"
#include "progress/game_progress_star.h"
#include "progress/progress_bar_controller.h"
#include "progress/progression_manager.h"
#include "progress/reward_path_controller.h"
#include "progress/sticker.h"
#include "progress/sticker_gift.h"
#include "progress/sticker_of_the_day.h"
#include "progress/sticker_tab_button.h"
#include "progress/stickers_album_controller.h"
#include "progress/user_progress_controller.h"
#include "services/remote/remote_services_manager.h"

void RegisterProgressComponents(rt::Registry& registry) {
  // The quoted name is a separate literal, so renaming a class does not change the name it is
  // registered under.
  registry.Add<Sticker>("Sticker");
  registry.Add<ProgressBarController>("ProgressBarController");
  registry.Add<UserProgressController>("UserProgressController");
  registry.Add<StickerGift>("StickerGift");
  registry.Add<GameProgressStar>("GameProgressStar");
  registry.Add<FireworksCelebration>("FireworksCelebration");
  registry.Add<BaloonCelebration>("BaloonCelebration");
  registry.Add<Baloon>("Baloon");
  registry.Add<StickerTabButton>("StickerTabButton");
  registry.Add<StickerOfTheDay>("StickerOfTheDay");
  registry.Add<StickerOfTheDayButton>("StickerOfTheDayButton");
  registry.Add<StickersAlbumController>("StickersAlbumController");
  registry.Add<RewardPathController>("RewardPathController");
  // Remote services reach the progression rules through this function pointer, so an update that
  // arrives before registration does not get to ProgressionManager this way.
  RemoteServicesManager::updateLocalProgressConfiguration = &ProgressionManager::UpdateLocalConfiguration;
}
