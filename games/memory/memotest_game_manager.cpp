/*
 * Runs the memory scene as a chain of boards. Start builds the shuffled table and places the first
 * board; when a board reports completion, Game_OnMemotestCompleted either places the next round or
 * runs the progress screen, whose callback PlayNextCategory moves on to the next category or
 * level. GameLevel, CategoryIndex and GameIndex together name the current round, and ConfigureGame
 * builds from them, so they must be set before it is called.
 */
#include "games/memory/memotest_game_manager.h"

#include "games/common/game_contract.h"
#include "platform/runtime/log.h"
#include "platform/runtime/runtime.h"

void MemotestGameManager::Awake() { instance = this; }

void MemotestGameManager::OnDestroy() {
  // The static reference is cleared only while it still names this object, so a manager that woke
  // later and took it over keeps it.
  if (instance.UncheckedPointer() == this) instance.Reset();
}

void MemotestGameManager::Start() {
  GameContract::PlayMusic(BackgroundMusic, kMusicVolume);
  // The table must exist before CheckTemplates, which dereferences it, and before ConfigureGame,
  // which finds no round without it.
  Configuration = std::make_unique<MemotestConfiguration>();
  CheckTemplates();
  GameContract::ReportNewScreen(true);
  ConfigureGame();
  if (BackButton) BackButton->onClickListeners.AddListener(this, [this] { Back_Clicked(); });
  if (::Courtain* c = Courtain.get()) {
    c->RecordStartPosition();
    courtainStartY = c->courtainStartY;
    if (StartWithLoadingImage) c->Open([] { GameContract::HideBanner(); });
  }
}

void MemotestGameManager::CheckTemplates() const {
  const rt::Prefab* prefabs[] = {&Level1Prefab, &Level2Prefab, &Level3Prefab};
  for (size_t level = 0; level < Configuration->Levels.size() && level < 3; ++level) {
    rt::GameObject* t = prefabs[level]->Get();
    Memotest* board = t ? t->GetComponent<Memotest>() : nullptr;
    if (!board) {
      rt::LogErrorf("Memory game: level {} has no board template", level);
      continue;
    }
    for (const auto& category : Configuration->Levels[level].Categories)
      for (const auto& round : category.Rounds)
        if (!board->HasCardsFor(round.Cards.size(), "level " + std::to_string(level) + ", " + category.Name)) return;
  }
}

rt::GameObject* MemotestGameManager::GetPrefabLevel() const {
  switch (GameLevel) {
    case 0: return Level1Prefab.Get();
    case 1: return Level2Prefab.Get();
    case 2: return Level3Prefab.Get();
    default: return nullptr;
  }
}

// Negative indexes are ruled out before the cast to size_t, which would turn them into huge
// values. The returned pointer leads into Configuration and is valid only as long as that table
// is.
const MemotestRound* MemotestGameManager::CurrentRound() const {
  if (!Configuration || GameLevel < 0 || GameLevel >= static_cast<int>(Configuration->Levels.size())) return nullptr;
  const auto& categories = Configuration->Levels[static_cast<size_t>(GameLevel)].Categories;
  if (CategoryIndex < 0 || CategoryIndex >= static_cast<int>(categories.size())) return nullptr;
  const auto& rounds = categories[static_cast<size_t>(CategoryIndex)].Rounds;
  if (GameIndex < 0 || GameIndex >= static_cast<int>(rounds.size())) return nullptr;
  return &rounds[static_cast<size_t>(GameIndex)];
}

void MemotestGameManager::ConfigureGame() {
  rt::Runtime& runtime = rt::Runtime::Current();
  if (Memotest* old = Game.get()) runtime.Destroy(old->gameObject());
  // Cleared before the lookups, so a failure below leaves no reference to the destroyed board.
  Game.Reset();
  const MemotestRound* round = CurrentRound();
  rt::GameObject* prefab = GetPrefabLevel();
  if (!round || !prefab) {
    rt::LogErrorf("Memory game: no board for level {}, category {}, round {}", GameLevel, CategoryIndex, GameIndex);
    return;
  }
  rt::GameObject* spawn = GameSpawnPoint.get();
  rt::Vec3 at = spawn ? spawn->transform().position() : rt::Vec3{};
  rt::GameObject* obj = runtime.Instantiate(prefab, at, spawn);
  Memotest* board = obj ? obj->GetComponent<Memotest>() : nullptr;
  if (!board) {
    rt::LogErrorf("Memory game: the board template of level {} has no Memotest", GameLevel);
    if (obj) runtime.Destroy(obj);
    return;
  }
  Game = board;
  // The board gets its listener and its round before it is configured and started, so that its
  // completion reaches this manager.
  board->OnMemotestCompleted.Subscribe(this, &MemotestGameManager::Game_OnMemotestCompleted);
  board->Configuration = *round;
  board->ConfettiCannon = ConfettiCannon;
  board->ConfigureGame();
  board->StartGame();
}

void MemotestGameManager::Game_OnMemotestCompleted(Memotest*, const rt::EventArgs&) {
  // Once the child has pressed back, a board that finishes on its way out neither moves on nor gives points.
  if (leaving_) return;
  // With two rounds, 0 becomes 1 and the next board follows; then 1 becomes 2, which is past the
  // end, and the category is done. GameIndex stays at 2 until PlayNextCategory resets it.
  ++GameIndex;
  const auto& category =
      Configuration->Levels[static_cast<size_t>(GameLevel)].Categories[static_cast<size_t>(CategoryIndex)];
  if (GameIndex < static_cast<int>(category.Rounds.size())) {
    GameContract::ReportNewScreen(true);
    ConfigureGame();
    return;
  }
  GameContract::CompleteCycle(this, [this] { PlayNextCategory(); }, kPointsPerCategory, 0);
}

void MemotestGameManager::PlayNextCategory() {
  // Back can be pressed while the progress screen runs, so the flag is tested again here.
  if (leaving_ || !Configuration) return;
  ++CategoryIndex;
  const auto& level = Configuration->Levels[static_cast<size_t>(GameLevel)];
  // From category 2 of level 2, CategoryIndex becomes 3 and wraps to 0, then GameLevel becomes 3
  // and wraps to 0.
  if (CategoryIndex >= static_cast<int>(level.Categories.size())) {
    CategoryIndex = 0;
    ++GameLevel;
    if (GameLevel >= static_cast<int>(Configuration->Levels.size())) GameLevel = 0;
  }
  GameIndex = 0;
  GameContract::ReportNewScreen(true);
  ConfigureGame();
}

void MemotestGameManager::Back_Clicked() {
  if (leaving_) return;
  leaving_ = true;
  // StartWithLoadingImage stays set, so the level choice opens its curtain.
  GameContract::LeaveThroughCurtain(Courtain.get(), BackButton.get(), kLevelSceneName);
}
