/*
 * Gathers the registration functions of the app's areas into one call that passes the same
 * registry to each. Run calls it before loading the first scene; a new area needs its own call
 * here before scene files can name its components.
 */
#include "app/registration.h"

#include "audio/audio_components.h"
#include "core/registration.h"
#include "core/ui/registration.h"
#include "games/memory/registration.h"
#include "localization/localization_components.h"
#include "menus/menu/registration.h"
#include "menus/dialogs/registration.h"
#include "platform/runtime/registry.h"
#include "progress/campaigns/registration.h"
#include "progress/registration.h"
#include "services/ads/registration.h"

void RegisterSystemComponents(rt::Registry& registry) {
  (void)registry;
  RegisterCoreComponents(registry);
  RegisterUiHelperComponents(registry);
  RegisterAudioComponents(registry);
  RegisterLocalizationComponents(registry);
  RegisterMemoryComponents(registry);
  RegisterProgressComponents(registry);
  RegisterCampaignComponents(registry);
  RegisterAdsComponents(registry);
  RegisterMenuComponents(registry);
  RegisterMenuDialogComponents(registry);
}
