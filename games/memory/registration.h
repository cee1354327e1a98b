#pragma once
namespace rt {
class Registry;
}
// Registers the memory game's components: the level choice, the game controller, the board and the card.
void RegisterMemoryComponents(rt::Registry& registry);
