#pragma once
// The memory game's card table: three levels of difficulty, each with the categories "animales", "comidas" and
// "transportes", each with one to three rounds (one board each). A round lists one resource path per pair; the
// path names both the card's picture and its spoken name.
//
// Plain data. The rows describe themselves with Reflect so that a scene or a test can author them too.
#include <initializer_list>
#include <string>
#include <vector>

struct MemotestRound {
  std::vector<std::string> Cards;

  MemotestRound() = default;
  explicit MemotestRound(std::vector<std::string> cards) : Cards(std::move(cards)) {}

  static void Reflect(auto& t) { t.Field("Cards", &MemotestRound::Cards); }
};

struct MemotestCategory {
  std::string Name;
  std::vector<MemotestRound> Rounds;

  MemotestCategory() = default;
  explicit MemotestCategory(std::string name) : Name(std::move(name)) {}

  static void Reflect(auto& t) {
    t.Field("Name", &MemotestCategory::Name);
    t.Field("Rounds", &MemotestCategory::Rounds);
  }
};

struct MemotestLevelConfiguration {
  std::vector<MemotestCategory> Categories;

  static void Reflect(auto& t) { t.Field("Categories", &MemotestLevelConfiguration::Categories); }
};

// All three levels. Constructing one builds the table and shuffles it: every category's rounds, then every
// level's categories, through RandomHelper (the paths inside a round keep their order). The memory game makes a
// new one each time its scene starts, so every visit plays a new order; the timed memory game uses it too.
class MemotestConfiguration {
 public:
  static constexpr const char* kAnimalsPrefix = "memotest/cards/animales/";
  static constexpr const char* kFoodsPrefix = "memotest/cards/frutas/";
  static constexpr const char* kTransportPrefix = "memotest/cards/transportes/";

  std::vector<MemotestLevelConfiguration> Levels;

  MemotestConfiguration();
  virtual ~MemotestConfiguration() = default;
  MemotestConfiguration(const MemotestConfiguration&) = default;
  MemotestConfiguration& operator=(const MemotestConfiguration&) = default;

  // The table in its authored order, before any shuffle.
  static std::vector<MemotestLevelConfiguration> BuildTable();
  // Shuffles the rounds of every category, then the categories of every level, in place.
  static void Shuffle(std::vector<MemotestLevelConfiguration>& levels);
};
