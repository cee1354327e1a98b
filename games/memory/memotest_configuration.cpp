/*
 * Turns short picture names into the table of levels, categories and rounds that the memory game
 * plays. BuildTable writes the rows through Round and Category, which put a path prefix before
 * each name, and returns them in authored order. The constructor then passes that result to
 * Shuffle, so BuildTable alone gives a fixed order and a constructed object a random one.
 */
#include "games/memory/memotest_configuration.h"

#include "core/ui/random_helper.h"

namespace memotest_configuration {

// One round: the prefix of its category followed by each name.
MemotestRound Round(const char* prefix, std::initializer_list<const char*> names) {
  std::vector<std::string> paths;
  paths.reserve(names.size());
  // With the animals prefix, "perro" becomes "memotest/cards/animales/perro". Nothing is put
  // between the two parts, so a prefix must end in a slash.
  for (const char* n : names) paths.push_back(std::string(prefix) + n);
  return MemotestRound(std::move(paths));
}

MemotestCategory Category(const char* name, std::initializer_list<MemotestRound> rounds) {
  MemotestCategory c(name);
  // The elements of an initializer_list are const, so the rounds are copied here, not moved.
  c.Rounds.assign(rounds.begin(), rounds.end());
  return c;
}

}  // namespace memotest_configuration

std::vector<MemotestLevelConfiguration> MemotestConfiguration::BuildTable() {
  using memotest_configuration::Category;
  using memotest_configuration::Round;
  const char* A = kAnimalsPrefix;
  // The foods category is called "comidas" but its paths lie under "frutas", so a path cannot be
  // derived from the category name.
  const char* F = kFoodsPrefix;
  const char* T = kTransportPrefix;

  // The position in this vector is the level index that also picks the board template; a fourth
  // entry would get none from GetPrefabLevel.
  std::vector<MemotestLevelConfiguration> levels(3);

  // Level 0: three rounds of three pairs per category.
  levels[0].Categories = {
      Category("animales", {Round(A, {"perro", "gato", "pajaro"}), Round(A, {"pulpo", "delfin", "cangrejo"}),
                            Round(A, {"elefante", "serpiente", "caracol"})}),
      Category("comidas", {Round(F, {"bananas", "naranja", "frutilla"}), Round(F, {"sandia", "anana", "manzana"}),
                           Round(F, {"cerezas", "pera", "uvas"})}),
      Category("transportes", {Round(T, {"auto", "avion", "moto"}), Round(T, {"helicoptero", "cohete", "tren"}),
                               Round(T, {"bicicleta", "barco", "submarino"})}),
  };

  // Level 1: two rounds of six pairs per category.
  levels[1].Categories = {
      Category("animales", {Round(A, {"gato", "serpiente", "perro", "pulpo", "caracol", "ballena"}),
                            Round(A, {"elefante", "delfin", "cangrejo", "ardilla", "pez", "pajaro"})}),
      Category("comidas", {Round(F, {"uvas", "manzana", "anana", "cerezas", "sandia", "pera"}),
                           Round(F, {"bananas", "naranja", "frutilla", "melon", "kiwi", "limon"})}),
      Category("transportes", {Round(T, {"helicoptero", "auto", "moto", "globoaerostatico", "submarino", "tren"}),
                               Round(T, {"avion", "cohete", "barco", "tractor", "bicicleta", "camion"})}),
  };

  // Level 2: one round of all twelve pictures per category.
  levels[2].Categories = {
      Category("animales", {Round(A, {"gato", "serpiente", "perro", "pulpo", "caracol", "ballena", "elefante",
                                      "delfin", "cangrejo", "ardilla", "pez", "pajaro"})}),
      Category("comidas", {Round(F, {"uvas", "manzana", "anana", "cerezas", "sandia", "pera", "bananas", "naranja",
                                     "frutilla", "melon", "kiwi", "limon"})}),
      Category("transportes", {Round(T, {"helicoptero", "auto", "moto", "globoaerostatico", "submarino", "tren",
                                         "avion", "cohete", "barco", "tractor", "bicicleta", "camion"})}),
  };
  return levels;
}

// Levels stay in place because their index stands for the difficulty. A round moves as a whole, so
// its paths keep their order.
void MemotestConfiguration::Shuffle(std::vector<MemotestLevelConfiguration>& levels) {
  for (auto& level : levels) {
    for (auto& category : level.Categories) RandomHelper::Randomize(category.Rounds);
    RandomHelper::Randomize(level.Categories);
  }
}

MemotestConfiguration::MemotestConfiguration() : Levels(BuildTable()) { Shuffle(Levels); }
