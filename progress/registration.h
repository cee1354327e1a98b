#pragma once
namespace rt {
class Registry;
}
// Registers the progress and rewards components (progress screen and gifts, stickers and album, sticker of the
// day, celebrations, the development scene of the reward path) and connects the progression rules to the
// remote configuration's update of the level table.
void RegisterProgressComponents(rt::Registry& registry);
