// The memory game's card table and its shuffles, and that the content holds every card's picture and voice.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/game_master.h"
#include "core/ui/random_helper.h"
#include "games/memory/memotest_configuration.h"
#include "platform/runtime/resources.h"

namespace test_memotest_configuration {

// Names of a round without the category prefix, in order.
std::vector<std::string> Names(const MemotestRound& round) {
  std::vector<std::string> out;
  // Keeps what follows the last slash, so "memotest/cards/animales/perro" gives "perro". A path
  // without a slash is kept whole, because npos + 1 wraps to 0.
  for (const auto& p : round.Cards) out.push_back(p.substr(p.rfind('/') + 1));
  return out;
}

// Keeps the order of rounds and of the names inside them, so comparing two results with == is
// sensitive to both orders.
std::vector<std::vector<std::string>> Rounds(const MemotestCategory& category) {
  std::vector<std::vector<std::string>> out;
  for (const auto& r : category.Rounds) out.push_back(Names(r));
  return out;
}

TEST(MemotestConfiguration, TableHoldsTheLevelsCategoriesAndRoundsInAuthoredOrder) {
  auto levels = MemotestConfiguration::BuildTable();
  // An ASSERT, because the loops below index levels 0 to 2 and must not run on a shorter table.
  ASSERT_EQ(levels.size(), 3u);
  using R = std::vector<std::vector<std::string>>;
  struct Row {
    size_t level;
    const char* name;
    const char* prefix;
    R rounds;
  };
  // Rows of one level must stand in the order of that level's categories: the loop matches them by
  // position, and the name is only checked afterwards.
  const Row table[] = {
      {0, "animales", "memotest/cards/animales/",
       {{"perro", "gato", "pajaro"}, {"pulpo", "delfin", "cangrejo"}, {"elefante", "serpiente", "caracol"}}},
      {0, "comidas", "memotest/cards/frutas/",
       {{"bananas", "naranja", "frutilla"}, {"sandia", "anana", "manzana"}, {"cerezas", "pera", "uvas"}}},
      {0, "transportes", "memotest/cards/transportes/",
       {{"auto", "avion", "moto"}, {"helicoptero", "cohete", "tren"}, {"bicicleta", "barco", "submarino"}}},
      {1, "animales", "memotest/cards/animales/",
       {{"gato", "serpiente", "perro", "pulpo", "caracol", "ballena"},
        {"elefante", "delfin", "cangrejo", "ardilla", "pez", "pajaro"}}},
      {1, "comidas", "memotest/cards/frutas/",
       {{"uvas", "manzana", "anana", "cerezas", "sandia", "pera"},
        {"bananas", "naranja", "frutilla", "melon", "kiwi", "limon"}}},
      {1, "transportes", "memotest/cards/transportes/",
       {{"helicoptero", "auto", "moto", "globoaerostatico", "submarino", "tren"},
        {"avion", "cohete", "barco", "tractor", "bicicleta", "camion"}}},
      {2, "animales", "memotest/cards/animales/",
       {{"gato", "serpiente", "perro", "pulpo", "caracol", "ballena", "elefante", "delfin", "cangrejo", "ardilla",
         "pez", "pajaro"}}},
      {2, "comidas", "memotest/cards/frutas/",
       {{"uvas", "manzana", "anana", "cerezas", "sandia", "pera", "bananas", "naranja", "frutilla", "melon", "kiwi",
         "limon"}}},
      {2, "transportes", "memotest/cards/transportes/",
       {{"helicoptero", "auto", "moto", "globoaerostatico", "submarino", "tren", "avion", "cohete", "barco",
         "tractor", "bicicleta", "camion"}}},
  };
  // The next unchecked category of each level. It advances once per row, so the second row of
  // level 1 is compared with Categories[1].
  size_t index[3] = {0, 0, 0};
  for (const Row& row : table) {
    // Stops the test when a level has fewer categories than rows, before the index reaches past
    // the end.
    ASSERT_LT(index[row.level], levels[row.level].Categories.size());
    const MemotestCategory& c = levels[row.level].Categories[index[row.level]++];
    EXPECT_EQ(c.Name, row.name);
    EXPECT_EQ(Rounds(c), row.rounds) << row.level << " " << row.name;
    // Rounds() dropped the folder, so it is checked here. Searching with rfind from position 0 can
    // match only at the start, which makes it a prefix test.
    for (const auto& round : c.Rounds)
      for (const auto& p : round.Cards) EXPECT_EQ(p.rfind(row.prefix, 0), 0u) << p;
  }
  // The rows alone would not notice an extra category; this requires that each level has no more
  // than were listed.
  for (size_t l = 0; l < 3; ++l) EXPECT_EQ(index[l], levels[l].Categories.size());
}

// Compares categories by position, so index c must mean the same category in each level. Level 0
// has 3 rounds of 3 pictures, level 1 has 2 of 6 and level 2 has 1 of 12.
TEST(MemotestConfiguration, EachCategoryHasTwelveDifferentPicturesAndLevelZeroUsesNine) {
  auto levels = MemotestConfiguration::BuildTable();
  for (size_t c = 0; c < 3; ++c) {
    // Sets drop duplicates, so a picture repeated within a level would make the size fall short of
    // 9 or 12.
    std::set<std::string> perLevel[3];
    for (size_t l = 0; l < 3; ++l)
      for (const auto& r : levels[l].Categories[c].Rounds) perLevel[l].insert(r.Cards.begin(), r.Cards.end());
    EXPECT_EQ(perLevel[0].size(), 9u);
    EXPECT_EQ(perLevel[1].size(), 12u);
    EXPECT_EQ(perLevel[2], perLevel[1]);
    // std::includes needs both ranges sorted, which iterating a std::set provides.
    EXPECT_TRUE(std::includes(perLevel[1].begin(), perLevel[1].end(), perLevel[0].begin(), perLevel[0].end()));
  }
}

TEST(MemotestConfiguration, ConstructionShufflesRoundsAndCategoriesButNotThePathsOfARound) {
  const auto table = MemotestConfiguration::BuildTable();
  std::set<std::vector<std::string>> categoryOrders, level0AnimalRounds;
  // One shuffle may happen to leave the authored order, so results are gathered over twelve seeds
  // and only need to differ among themselves. Seeding comes before the constructor because that is
  // where the shuffling happens.
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    RandomHelper::Seed(seed);
    MemotestConfiguration config;
    ASSERT_EQ(config.Levels.size(), 3u);
    for (size_t l = 0; l < 3; ++l) {
      std::vector<std::string> names;
      for (const auto& c : config.Levels[l].Categories) {
        names.push_back(c.Name);
        // The same rounds as the table's category of that name, each with its paths in order.
        auto same = std::find_if(table[l].Categories.begin(), table[l].Categories.end(),
                                 [&](const MemotestCategory& t) { return t.Name == c.Name; });
        // Must stop here if the name is unknown, since the iterator is dereferenced next.
        ASSERT_NE(same, table[l].Categories.end());
        // Only the outer lists are sorted, which cancels the shuffling of rounds. The names inside
        // a round stay as they were, so a round dealt as gato, perro, pajaro instead of perro,
        // gato, pajaro would fail.
        auto shuffled = Rounds(c), authored = Rounds(*same);
        std::sort(shuffled.begin(), shuffled.end());
        std::sort(authored.begin(), authored.end());
        EXPECT_EQ(shuffled, authored);
        if (l == 0 && c.Name == "animales") level0AnimalRounds.insert(Names(c.Rounds[0]));
      }
      if (l == 0) categoryOrders.insert(names);
    }
  }
  EXPECT_GT(categoryOrders.size(), 1u);
  EXPECT_GT(level0AnimalRounds.size(), 1u);

  RandomHelper::Seed(77);
  MemotestConfiguration first;
  // The first construction has used up random numbers, so the generator is set back before the
  // second. Comparing by position also covers the category order, as different categories hold
  // different names.
  RandomHelper::Seed(77);
  MemotestConfiguration again;
  for (size_t l = 0; l < 3; ++l)
    for (size_t c = 0; c < 3; ++c)
      EXPECT_EQ(Rounds(first.Levels[l].Categories[c]), Rounds(again.Levels[l].Categories[c]));
}

TEST(MemotestConfiguration, ContentHasEveryCardPictureAndItsVoiceInEveryLanguage) {
  rt::Resources resources;
  std::set<std::string> paths;
  for (const auto& level : MemotestConfiguration::BuildTable())
    for (const auto& c : level.Categories)
      for (const auto& r : c.Rounds) paths.insert(r.Cards.begin(), r.Cards.end());
  // The levels reuse pictures: 3 categories of 9 + 12 + 12 paths make 99 entries, which the set
  // reduces to 3 times 12.
  ASSERT_EQ(paths.size(), 36u);
  for (const auto& p : paths) {
    // One path names both the picture and its voice; the asset type asked for tells them apart.
    EXPECT_TRUE(resources.Exists<rt::SpriteAsset>(p)) << p;
    EXPECT_TRUE(resources.Exists<rt::AudioClip>(p)) << p;
    for (auto code : GameMaster::kLanguageCodes) {
      if (code == "en") continue;  // the plain clip is the English one
      EXPECT_TRUE(resources.Exists<rt::AudioClip>(p + "_" + std::string(code))) << p << " " << code;
    }
  }
  for (const char* p : {"memotest/card_back", "memotest/background", "memotest/level_3", "memotest/level_6",
                        "memotest/level_12", "particles/star", "particles/confetti"})
    EXPECT_TRUE(resources.Exists<rt::SpriteAsset>(p)) << p;
  for (const char* p : {"sounds/music/memotest", "sounds/fx/toca"}) EXPECT_TRUE(resources.Exists<rt::AudioClip>(p)) << p;
}

}  // namespace test_memotest_configuration
