#include "menus/menu/new_game_icon.h"

#include "core/game_master.h"
#include "platform/runtime/log.h"
#include "platform/runtime/runtime.h"

void NewGameIcon::LoadIcon() {
  rt::Image* icon = Icon.get();
  if (!icon) return;
  auto sprite = rt::Runtime::Current().resources().LoadSprite(
      GameMaster::LocatedResourcePath(rt::ResourceKind::Sprite, kPicture));
  // A missing picture keeps whatever the ribbon showed (the resources have logged it).
  if (sprite) icon->sprite = std::move(sprite);
}
