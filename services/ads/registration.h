#pragma once
namespace rt {
class Registry;
}
// Registers the ads' scene components (screen counting, the portrait banner room, the no-internet and why-ads
// dialogs, the development showcase) and the stand-in network's house ad views.
void RegisterAdsComponents(rt::Registry& registry);
