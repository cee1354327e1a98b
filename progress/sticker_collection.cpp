/*
 * Holds the fixed sticker lists and turns an entry into a live Sticker object. The level stickers
 * have two numberings, the catalogue position in Stickers and the giving order in StickerOrder,
 * whose values are catalogue positions. The rewarded stickers need only one, since their list is
 * already in giving order. Lookups compare image paths and return catalogue positions. Each list
 * is built on its first use and then returned by reference, so callers share one copy.
 */
#include "progress/sticker_collection.h"

#include "platform/runtime/log.h"
#include "platform/runtime/runtime.h"
#include "progress/sticker.h"

namespace sticker_collection {

// A linear search with an exact, case-sensitive comparison; if a path occurred twice, the lower
// index would win. Callers must check for -1 before they index a list with the result.
int IndexIn(const std::vector<StickerEntry>& list, std::string_view imagePath) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].ImagePath == imagePath) return static_cast<int>(i);
  return -1;
}

}  // namespace sticker_collection

// StickerOrder refers to these entries by position, so inserting, removing or moving one changes
// what the later indexes mean; a new entry belongs at the end, together with its index in
// StickerOrder. The sound path cannot be derived from the picture's name: "images/venado" speaks
// "puzzle/landscape3/sounds/bambi" and "images/cereza" uses a clip named "cerezas".
const std::vector<StickerEntry>& StickerCollection::Stickers() {
  static const std::vector<StickerEntry> list = {
      {"images/elefante", "memotest/cards/animales/elefante"},
      {"images/pajaro", "memotest/cards/animales/pajaro"},
      {"images/delfin", "memotest/cards/animales/delfin"},
      {"images/ballena", "memotest/cards/animales/ballena"},
      {"images/perro", "memotest/cards/animales/perro"},
      {"images/ardilla", "memotest/cards/animales/ardilla"},
      {"images/pulpo", "memotest/cards/animales/pulpo"},
      {"images/gato", "memotest/cards/animales/gato"},
      {"images/pez", "memotest/cards/animales/pez"},
      {"images/serpiente", "memotest/cards/animales/serpiente"},
      {"images/caracol", "memotest/cards/animales/caracol"},
      {"images/cangrejo", "memotest/cards/animales/cangrejo"},
      {"images/venado", "puzzle/landscape3/sounds/bambi"},
      {"images/tortuga", "puzzle/water2/sounds/turtle"},
      {"images/tucan", "puzzle/landscape2/sounds/tucan"},
      {"images/erizo", "sounds/nouns/erizo"},
      {"images/sapo", "sounds/nouns/sapo"},
      {"images/gallo", "sounds/nouns/gallo"},
      {"images/burro", "sounds/nouns/burro"},
      {"images/oveja", "sounds/nouns/oveja"},
      {"images/pato", "sounds/nouns/pato"},
      {"images/buho", "puzzle/landscape3/sounds/owl"},
      {"images/cerdo", "sounds/nouns/cerdo"},
      {"images/iguana", "sounds/nouns/iguana"},
      {"images/jirafa", "puzzle/landscape/sounds/giraffe"},
      {"images/oso", "sounds/nouns/oso"},
      {"images/conejo", "puzzle/landscape/sounds/rabbit"},
      {"images/cabra", "sounds/nouns/cabra"},
      {"images/dinosaurio", "puzzle/dino/sounds/dino"},
      {"images/vaca", "sounds/nouns/vaca"},
      {"images/caballo", "sounds/nouns/caballo"},
      {"images/abeja", "sounds/nouns/abeja"},
      {"images/unicornio", "sounds/nouns/unicornio"},
      {"images/sol", "sounds/nouns/sol"},
      {"images/arcoiris", "sounds/nouns/arcoiris"},
      {"images/estrella", "sounds/nouns/estrella"},
      {"images/ovni", "sounds/nouns/ovni"},
      {"images/avion", "memotest/cards/transportes/avion"},
      {"images/auto", "memotest/cards/transportes/auto"},
      {"images/barco", "memotest/cards/transportes/barco"},
      {"images/cohete", "memotest/cards/transportes/cohete"},
      {"images/helicoptero", "memotest/cards/transportes/helicoptero"},
      {"images/moto", "memotest/cards/transportes/moto"},
      {"images/helado", "sounds/nouns/helado"},
      {"images/cereza", "memotest/cards/frutas/cerezas"},
      {"images/aguacate", "sounds/nouns/aguacate"},
      {"images/anana", "memotest/cards/frutas/anana"},
      {"images/sandia", "memotest/cards/frutas/sandia"},
      {"images/frutilla", "memotest/cards/frutas/frutilla"},
      {"images/naranja", "memotest/cards/frutas/naranja"},
  };
  return list;
}

// The first values 31, 1 and 47 stand for "images/abeja", "images/pajaro" and "images/sandia", so
// a player with UserLevel 3 owns exactly these three. Because ownership is worked out from this
// order, changing an early value swaps stickers that players already have. Each index must occur
// once: a repeated one would give the same sticker twice and leave another that can never be
// earned.
const std::vector<int>& StickerCollection::StickerOrder() {
  static const std::vector<int> order = {31, 1,  47, 15, 0,  36, 25, 20, 19, 9,  13, 14, 8,  23, 2,  33, 4,
                                         42, 17, 48, 21, 30, 41, 16, 24, 37, 38, 5,  18, 27, 12, 11, 43, 28,
                                         35, 49, 44, 39, 7,  26, 6,  45, 10, 40, 34, 46, 22, 3,  29, 32};
  return order;
}

// The third value sets UseRewardedHolder, so while locked these stickers show the template's
// rewarded holder and need no "_holder" picture of their own. Several entries share a clip, the
// bells above all, so only the image path tells them apart. The order counts here too: with
// RewardedUserLevel 2 the earned ones are "arbol" and "galleta".
const std::vector<StickerEntry>& StickerCollection::RewardedStickers() {
  static const std::vector<StickerEntry> list = {
      {"rewarded/navidad/arbol", "stickersAlbum/rewarded/navidad/bells", true},
      {"rewarded/navidad/galleta", "stickersAlbum/rewarded/navidad/hohoho4", true},
      {"rewarded/navidad/reno2", "stickersAlbum/rewarded/navidad/bells", true},
      {"rewarded/navidad/santa1", "stickersAlbum/rewarded/navidad/hohoho", true},
      {"rewarded/navidad/santa3", "stickersAlbum/rewarded/navidad/hohoho2", true},
      {"rewarded/navidad/chupetin", "stickersAlbum/rewarded/navidad/bells", true},
      {"rewarded/navidad/campanitas", "stickersAlbum/rewarded/navidad/bells", true},
      {"rewarded/navidad/santa4", "stickersAlbum/rewarded/navidad/hohoho3", true},
      {"rewarded/navidad/pinguino", "stickersAlbum/rewarded/navidad/bells", true},
      {"rewarded/navidad/muneconieve", "stickersAlbum/rewarded/navidad/hohoho4", true},
      {"rewarded/navidad/bola", "stickersAlbum/rewarded/navidad/bells", true},
      {"rewarded/navidad/reno1", "stickersAlbum/rewarded/navidad/bells", true},
      {"rewarded/navidad/santa2", "stickersAlbum/rewarded/navidad/hohoho", true},
      {"rewarded/navidad/media", "stickersAlbum/rewarded/navidad/bells", true},
  };
  return list;
}

// Gives the catalogue position, not the level that awards the sticker: "images/abeja" yields 31
// although it comes first in StickerOrder.
int StickerCollection::IndexOfSticker(std::string_view imagePath) {
  return sticker_collection::IndexIn(Stickers(), imagePath);
}

// These positions belong to RewardedStickers alone. Index 0 is "rewarded/navidad/arbol" here but
// "images/elefante" in the level list, so the two kinds must not be mixed.
int StickerCollection::IndexOfRewardedSticker(std::string_view imagePath) {
  return sticker_collection::IndexIn(RewardedStickers(), imagePath);
}

// The new sticker is still locked, since nothing here calls SetUnlocked; the caller chooses its
// state, and StickerGift, for one, unlocks it at once. Callers must be ready for null, which is
// returned both when the template cannot be created and when it lacks a Sticker component.
Sticker* StickerEntry::InstantiateSticker(rt::GameObject* parent) const {
  rt::Runtime& runtime = rt::Runtime::Current();
  // The depth is taken from the parent so that the sticker lies in the same plane; without a
  // parent it is 0.
  float z = parent ? parent->transform().position().z : 0.0f;
  rt::GameObject* object = runtime.InstantiateTemplate(StickerCollection::kStickerTemplate, {0, 0, z}, parent);
  if (!object) {
    rt::LogErrorf("Sticker \"{}\" could not be created: no template {}", ImagePath, StickerCollection::kStickerTemplate);
    return nullptr;
  }
  object->transform().SetRotation(0);
  Sticker* sticker = object->GetComponent<Sticker>();
  if (!sticker) {
    rt::LogErrorf("Template {} has no Sticker component", StickerCollection::kStickerTemplate);
    // The object already exists at this point, so it is destroyed instead of being left behind as
    // an empty child of the parent.
    runtime.Destroy(object);
    return nullptr;
  }
  // Plain assignments that load nothing: the picture and the clip are loaded from these paths by
  // Sticker's ShowState and Start.
  sticker->ImagePath = ImagePath;
  sticker->AudioPath = AudioPath;
  sticker->UseRewardedHolder = UseRewardedHolder;
  return sticker;
}
