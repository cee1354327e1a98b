#pragma once
// The sticker catalogue: 50 level stickers, given one per completed user level in a fixed shuffled order, and
// 14 rewarded stickers (a Christmas set) earned through the sticker of the day.
//
// Ownership is never stored per sticker: a level sticker is earned when its index is among the first
// `UserLevel` entries of StickerOrder, a rewarded one when its position is below `RewardedUserLevel`
// (ProgressionManager). Stickers are matched by ImagePath.
#include <string>
#include <string_view>
#include <vector>

namespace rt {
class GameObject;
}
class Sticker;

// One catalogue entry: the record the album, the progress screen and the gifts make sticker objects from.
struct StickerEntry {
  std::string ImagePath;  // name under the album's image folder: the picture is "stickersAlbum/" + ImagePath
  std::string AudioPath;  // localized clip spoken when the sticker is shown; may be empty
  bool UseRewardedHolder = false;

  // Creates a sticker object from the template "stickersAlbum/Sticker" as a child of `parent`, at
  // (0, 0, z of parent) with no rotation, carrying this entry's three fields. Null (logged) when the template
  // cannot be loaded.
  Sticker* InstantiateSticker(rt::GameObject* parent) const;
};

class StickerCollection {
 public:
  StickerCollection() = delete;

  static constexpr const char* kStickerTemplate = "stickersAlbum/Sticker";

  // The 50 level stickers; index = position in the catalogue.
  static const std::vector<StickerEntry>& Stickers();
  // 50 indexes into Stickers(), a permutation of 0..49: entry N is given when level N is completed.
  static const std::vector<int>& StickerOrder();
  // The 14 rewarded stickers, in the order they are given.
  static const std::vector<StickerEntry>& RewardedStickers();

  // Position of the first entry with that image path, or -1.
  static int IndexOfSticker(std::string_view imagePath);
  static int IndexOfRewardedSticker(std::string_view imagePath);
};
