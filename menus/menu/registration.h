#pragma once
namespace rt {
class Registry;
}
// Registers the game-icon menu's components: the controller, the icons and their badges, the clouds and the
// scrolling backgrounds.
void RegisterMenuComponents(rt::Registry& registry);
