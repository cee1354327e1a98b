// A memory board on its own: dealing, taps, judging, turning back, the demonstration and the end of the board.
#include <gtest/gtest.h>

#include <set>

#include "games/memory/memotest.h"
#include "games/memory/memotest_configuration.h"
#include "tests/games/memory/memory_test_support.h"

namespace test_memotest_board {

using memory_test_support::MemoryTest;

// Plays single memory boards outside the game manager, with taps at the cards' screen positions
// and a virtual clock. A board is instantiated from a template, given a round, dealt and started.
// Two tapped cards are then judged once the second is up, and they either stay up or turn back
// after a pause. The waits follow these timings: about 1 s to grow in, 0.4 s for a turn, 0.7 s
// before a mismatch turns back. Changing one of them in the game means revisiting the waits here.
constexpr const char* kTouch = "sounds/fx/toca";

// Supplies what a board needs around it: a started sound manager, whose history the tests read,
// and a confetti system that stays still until the board fires it.
struct BoardTest : MemoryTest {
  rt::Ref<rt::ParticleSystem> confetti;
  // The first level's first round, three pictures. A card's CardID is the index of its picture in
  // this list.
  std::vector<std::string> paths = MemotestConfiguration::BuildTable()[0].Categories[0].Rounds[0].Cards;
  // Counts completion events from the boards made through MakeBoard in one test.
  int completed = 0;

  BoardTest() {
    MakeSoundManager();
    rt::GameObject* c = rt().CreateObject("Confetti");
    auto* ps = c->AddComponent<rt::ParticleSystem>();
    // With this on, the system could already be playing by itself, and isPlaying would no longer
    // show that the board had fired it.
    ps->playOnAwake = false;
    ps->looping = false;
    confetti = ps;
  }

  // A board from a template, dealt and started like the game does it.
  Memotest* MakeBoard(const std::string& templatePath, std::vector<std::string> round) {
    rt::GameObject* o = rt().InstantiateTemplate(templatePath, {0, -40, 0});
    Memotest* board = o ? o->GetComponent<Memotest>() : nullptr;
    // Covers both a template that cannot be instantiated and one without a Memotest component.
    if (!board) return nullptr;
    board->Configuration = MemotestRound(std::move(round));
    board->ConfettiCannon = confetti;
    board->OnMemotestCompleted.Subscribe([this](Memotest*, const rt::EventArgs&) { ++completed; });
    // Dealing comes first because it gives the cards their pictures and ids. Starting then brings
    // those cards into view.
    board->ConfigureGame();
    board->StartGame();
    return board;
  }
  // The level-0 board, grown in and ready for taps.
  Memotest& ReadyBoard() {
    Memotest* b = MakeBoard("prefab/memotest/Board6", paths);
    EXPECT_TRUE(b);
    // Waits out the growth, since a card still at scale zero offers nothing to hit. Sounds are
    // cleared afterwards so that a test counts only those it causes.
    clock().Seconds(1.1);
    ClearSounds();
    return *b;
  }
};

TEST_F(BoardTest, DealsEveryPathOnTwoCardsAtShuffledPlacesAndGrowsThemIn) {
  Memotest* board = MakeBoard("prefab/memotest/Board6", paths);
  ASSERT_TRUE(board);
  ASSERT_EQ(board->Cards.size(), 6u);
  std::map<int, int> perId;
  for (auto& card : board->Cards) {
    ++perId[card->CardID];
    // Stops the test here because the id is used as an index into the three paths on the next
    // line.
    ASSERT_LT(card->CardID, 3);
    const std::string& path = paths[static_cast<size_t>(card->CardID)];
    ASSERT_TRUE(card->Front->sprite) << path;
    EXPECT_EQ(card->Front->sprite->path, path);
    ASSERT_TRUE(card->Sound) << path;
    EXPECT_EQ(card->Sound->path, path);  // no language set: the plain clip
    EXPECT_EQ(card->transform().localScale(), rt::Vec3(0, 0, 0));
  }
  EXPECT_EQ(perId, (std::map<int, int>{{0, 2}, {1, 2}, {2, 2}}));
  // Positions 0/1 and 2/3 hold pairs 0 and 1 after the shuffle.
  EXPECT_EQ(board->Cards[0]->CardID, board->Cards[1]->CardID);
  EXPECT_NE(board->Cards[0]->CardID, board->Cards[2]->CardID);
  // The number in the event is the count of pairs, 3 for this board of 6 cards.
  EXPECT_EQ(analytics->events, (std::vector<std::string>{"start:Memotest-3"}));

  clock().Seconds(0.5);
  float half = board->Cards[0]->transform().localScale().x;
  EXPECT_GT(half, 0.0f);
  clock().Seconds(0.6);
  for (auto& card : board->Cards) {
    EXPECT_FLOAT_EQ(card->transform().localScale().x, card->FinalScale);
    EXPECT_FALSE(card->IsFaceUp);
    EXPECT_FALSE(card->IsActive);
  }
  EXPECT_TRUE(Effects().empty());
}

TEST_F(BoardTest, PairsLandOnDifferentPlacesFromDealToDeal) {
  // The layout's places are fixed: which places a pair takes is what the shuffle decides.
  std::set<std::vector<int>> layouts;
  // Three pairs on six places allow 6! / (2! * 2! * 2!) = 90 layouts, so four equal deals from a
  // working shuffle are very unlikely. The seed is fixed, so the outcome does not vary between
  // runs.
  for (int deal = 0; deal < 4; ++deal) {
    Memotest* board = MakeBoard("prefab/memotest/Board6", paths);
    std::vector<int> byPlace;
    // The cards are read in hierarchy order, which stays with the places. The Cards list is itself
    // shuffled and keeps a pair side by side, so reading ids from it would hide the differences.
    for (auto* card : board->gameObject()->GetComponentsInChildren<MemotestCard>()) byPlace.push_back(card->CardID);
    layouts.insert(byPlace);
    rt().Destroy(board->gameObject());
  }
  EXPECT_GT(layouts.size(), 1u);
}

TEST_F(BoardTest, ThirdTapWhileTwoUnmatchedCardsAreUpIsIgnoredSilentlyUntilTheyStartTurningBack) {
  Memotest& board = ReadyBoard();
  auto [a, b] = NonPair(board);
  MemotestCard* third = nullptr;
  for (auto& c : board.Cards)
    if (c.get() != a && c.get() != b) third = c.get();
  Tap(a);
  Tap(b);
  clock().Seconds(0.45);  // both are face up now, waiting for the judgement
  ASSERT_TRUE(a->IsFaceUp && b->IsFaceUp);
  ClearSounds();

  // About 0.6 s after the second tap. The turn ended at 0.4 s and the pause lasts until 1.1 s, so
  // this tap falls inside the pause.
  clock().Seconds(0.15);
  Tap(third);
  EXPECT_TRUE(Effects().empty());
  EXPECT_FALSE(third->IsActive);
  EXPECT_FALSE(third->IsFlipping);

  clock().Seconds(0.6);  // past the 0.7 s: the two are turning back and free again
  EXPECT_FALSE(a->IsActive);
  EXPECT_FALSE(b->IsActive);
  // At about 1.2 s the two cards are still turning down, yet a new card is accepted. The lock ends
  // when they start back, not when they have landed.
  Tap(third);
  EXPECT_EQ(Effects(), (std::vector<std::string>{kTouch}));
  EXPECT_TRUE(third->IsActive);
  EXPECT_TRUE(third->IsFlipping);
  clock().Seconds(0.5);
  EXPECT_FALSE(a->IsFaceUp);
  EXPECT_FALSE(b->IsFaceUp);
  EXPECT_TRUE(third->IsFaceUp);
}

TEST_F(BoardTest, DoubleTapTurnsTheCardOnceAndSoundsTwice) {
  Memotest& board = ReadyBoard();
  MemotestCard* card = board.Cards[3].get();
  int flips = 0;
  card->OnCardFlipped.Subscribe([&](MemotestCard*, const rt::EventArgs&) { ++flips; });
  Tap(card);
  // The second tap comes while the card is already turning. It is still heard, but it must not
  // start another turn or undo the first.
  Tap(card);
  clock().Seconds(0.6);
  EXPECT_EQ(EffectCount(kTouch), 2u);
  EXPECT_EQ(flips, 1);
  EXPECT_TRUE(card->IsFaceUp);
  EXPECT_TRUE(card->IsActive);
  EXPECT_FALSE(card->IsFlipping);
}

TEST_F(BoardTest, TapOnACardTurningBackSoundsAndChangesNothing) {
  Memotest& board = ReadyBoard();
  auto [a, b] = NonPair(board);
  Tap(a);
  Tap(b);
  // The turn down runs from 1.1 s to 1.5 s and passes its middle at 1.3 s. This stops at 1.35 s,
  // just after the back starts to widen again.
  clock().Seconds(0.4 + 0.7 + 0.25);  // b up, the pause, then into the second half of the turn down
  ASSERT_TRUE(a->IsFlipping);
  ASSERT_GT(a->Back->transform().localScale().x, 0.0f);  // the back is opening again: it can be hit
  ClearSounds();
  Tap(a);
  EXPECT_EQ(Effects(), (std::vector<std::string>{kTouch}));
  EXPECT_FALSE(a->IsActive);
  // Long enough for a whole further turn, so a tap that had been queued would show the card face
  // up here.
  clock().Seconds(0.5);
  EXPECT_FALSE(a->IsFaceUp);
  EXPECT_FALSE(a->IsFlipping);
  EXPECT_FALSE(a->IsActive);
}

TEST_F(BoardTest, PairStaysUpSparklesAndSpeaksItsName) {
  Memotest& board = ReadyBoard();
  auto [a, b] = Pair(board, 1);
  Tap(b);
  Tap(a);
  clock().Seconds(0.45);
  EXPECT_TRUE(a->IsFaceUp && b->IsFaceUp);
  // IsActive marks a card that is chosen and waiting for judgement. A found pair is released from
  // it although it stays face up.
  EXPECT_FALSE(a->IsActive || b->IsActive);
  EXPECT_TRUE(a->SparkleEffect->isPlaying());
  EXPECT_TRUE(b->SparkleEffect->isPlaying());
  // The order matters: a touch per card, then one sparkle for the pair, then the spoken name of
  // its picture.
  EXPECT_EQ(Effects(), (std::vector<std::string>{kTouch, kTouch, "sounds/fx/sparkle", paths[1]}));
  // A found card shows its face; its back has no width and takes no tap.
  ClearSounds();
  Tap(a);
  clock().Seconds(1.0);
  EXPECT_TRUE(Effects().empty());
  EXPECT_TRUE(a->IsFaceUp && b->IsFaceUp);
  EXPECT_FLOAT_EQ(a->transform().localRotation(), 0.0f);  // the shake ends where it started
}

TEST_F(BoardTest, ClearedBoardCheersThrowsConfettiSlidesTheCardsAwayAndCompletesOnce) {
  Memotest& board = ReadyBoard();
  std::vector<float> startY;
  for (auto& c : board.Cards) startY.push_back(c->transform().position().y);
  auto pairs = Pairs(board);
  for (auto& [id, cards] : pairs) {
    Tap(cards.at(0));
    Tap(cards.at(1));
    clock().Seconds(0.45);  // judged 0.4 s after the second tap
    // The end event goes out as soon as the last pair is judged, before the pause, the cheer and
    // the slide. Pairs are cleared in id order, so the last one has the highest id.
    EXPECT_EQ(analytics->Count("end:Memotest"), id == pairs.rbegin()->first ? 1u : 0u);
  }
  EXPECT_EQ(EffectCount("sounds/fx/yeah"), 0u);
  EXPECT_FALSE(confetti->isPlaying());

  // Counted from the last tap, judgement comes at 0.4 s and the cheer 1 s later at 1.4 s. The
  // clock now stands at about 1.45 s.
  clock().Seconds(1.0);  // the pause of 1 s
  EXPECT_EQ(EffectCount("sounds/fx/yeah"), 1u);
  EXPECT_TRUE(confetti->isPlaying());
  EXPECT_EQ(completed, 0);
  // The slide runs from about 1.4 s to 2.15 s, and this stops at about 2.25 s. Completion must
  // wait for it, because a listener may replace the board.
  clock().Seconds(0.8);  // the cards' slide of 0.75 s
  EXPECT_EQ(completed, 1);
  for (size_t i = 0; i < board.Cards.size(); ++i)
    EXPECT_NEAR(board.Cards[i]->transform().position().y, startY[i] - Memotest::kCardsLeaveDistance, 0.01f);
  clock().Seconds(2);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(analytics->Count("end:Memotest"), 1u);
}

TEST_F(BoardTest, DemonstrationTurnsCardsZeroAndTwoAndBackOnTheFirstBoardOnly) {
  MemotestGameManager::ShowDemo = true;
  Memotest* board = MakeBoard("prefab/memotest/Board6", paths);
  // Starting a board uses the request up, so the flag is already down before any card of the
  // demonstration has turned.
  EXPECT_FALSE(MemotestGameManager::ShowDemo);
  MemotestCard* first = board->Cards[0].get();
  // After the deal, places 0 and 1 of the list hold one pair and 2 and 3 another. Cards 0 and 2
  // therefore never match, and the demonstration always ends with both turning back.
  MemotestCard* second = board->Cards[2].get();
  clock().Seconds(1.05);
  EXPECT_TRUE(first->IsActive);
  EXPECT_FALSE(second->IsActive);
  clock().Seconds(0.5);
  EXPECT_TRUE(second->IsActive);
  clock().Seconds(0.45);
  EXPECT_TRUE(first->IsFaceUp && second->IsFaceUp);
  // The pause of 0.7 s, then the 0.4 s turn down with a little margin.
  clock().Seconds(0.7 + 0.45);
  EXPECT_FALSE(first->IsFaceUp || second->IsFaceUp);
  EXPECT_FALSE(first->IsActive || second->IsActive);
  EXPECT_EQ(EffectCount(kTouch), 2u);

  ClearSounds();
  Memotest* next = MakeBoard("prefab/memotest/Board6", paths);
  // Enough time for a demonstration to have turned both its cards, so the silence shows that none
  // ran.
  clock().Seconds(3);
  for (auto& c : next->Cards) EXPECT_FALSE(c->IsFaceUp || c->IsActive);
  EXPECT_TRUE(Effects().empty());
}

TEST_F(BoardTest, BoardTemplatesHoldTwoCardsPerPictureOfTheirRounds) {
  struct Case {
    const char* path;
    size_t pictures;
    const char* levelName;
  };
  for (const Case& c : {Case{"prefab/memotest/Board6", 3, "3"}, Case{"prefab/memotest/Board12", 6, "6"},
                        Case{"prefab/memotest/Board24", 12, "12"}}) {
    rt::GameObject* t = rt().LoadTemplate(c.path);
    ASSERT_TRUE(t) << c.path;
    Memotest* board = t->GetComponent<Memotest>();
    ASSERT_TRUE(board) << c.path;
    EXPECT_TRUE(board->HasCardsFor(c.pictures, c.path));
    EXPECT_EQ(board->LevelName, c.levelName);
    ASSERT_TRUE(board->CardTouchedClip) << c.path;
    std::set<MemotestCard*> distinct;
    // Collecting into a set catches a template that lists one card twice: the list would have the
    // right length, but the set would come out short.
    for (auto& card : board->Cards) {
      ASSERT_TRUE(card) << c.path;
      distinct.insert(card.get());
      EXPECT_TRUE(card->Back && card->Front && card->SparkleEffect) << c.path;
      EXPECT_FALSE(card->IsFaceUp);
    }
    EXPECT_EQ(distinct.size(), 2 * c.pictures) << c.path;
  }
  // Read before the refused round below, which writes a message of its own to the same log.
  for (const auto& r : log.Records()) EXPECT_NE(r.level, rt::LogLevel::Error) << r.message;

  // A board serving a round it has no room for is named in the log.
  EXPECT_FALSE(rt().LoadTemplate("prefab/memotest/Board6")->GetComponent<Memotest>()->HasCardsFor(6, "level 1"));
  // Six pictures need two cards each, so 12, while this board has 6. The message carries the label
  // passed to HasCardsFor, which leads back to the faulty level.
  EXPECT_TRUE(log.Contains("Memory board \"Board6\" (level 1) has 6 cards for a round of 6 pictures; it needs 12"));
}

}  // namespace test_memotest_board

namespace test_memotest_board {

// A board that deals its own choice of pictures and shows its cards its own way, as the timed variant does.
struct SixOfTwelveBoard : Memotest {
  // Shuffles the round in place and returns its first pictures, half as many as there are cards: 6
  // / 2 = 3 of the 12. The round must hold at least that many, or the end iterator would run past
  // it.
  std::vector<std::string> GetConfigurationCards() override {
    RandomHelper::Randomize(Configuration.Cards);
    return {Configuration.Cards.begin(), Configuration.Cards.begin() + static_cast<long>(Cards.size() / 2)};
  }
  // Shows the cards at full size at once instead of growing them, so the test can tap after two
  // frames.
  void StartGame() override {
    for (auto& c : Cards) c->transform().SetLocalScale(c->FinalScale);
  }
};

TEST_F(BoardTest, AVariantBoardDealsWhatItsOwnOperationsChooseWithTheSameRules) {
  // The type must be registered before the template is instantiated, because the template refers
  // to it by this name.
  rt().registry().Add<SixOfTwelveBoard>("SixOfTwelveBoard");
  auto text = rt().resources().LoadText("prefab/memotest/Board6");
  ASSERT_TRUE(text);
  std::string variant = *text;
  // The 10 is the length of the replaced text, eight letters and two quotes. Including the quotes
  // keeps longer names that merely begin the same way from matching.
  variant.replace(variant.find("\"Memotest\""), 10, "\"SixOfTwelveBoard\"");
  rt().resources().AddMemoryText("prefab/tests/SixOfTwelve", variant);
  std::vector<std::string> twelve = MemotestConfiguration::BuildTable()[2].Categories[0].Rounds[0].Cards;
  Memotest* board = MakeBoard("prefab/tests/SixOfTwelve", twelve);
  ASSERT_TRUE(dynamic_cast<SixOfTwelveBoard*>(board));
  std::set<std::string> dealt;
  for (auto& c : board->Cards) dealt.insert(c->Front->sprite->path);
  EXPECT_EQ(dealt.size(), 3u);
  // Each dealt picture must come from the twelve offered. With the count of three above, this
  // shows that the override chose the cards while the base class dealt them in pairs.
  for (const auto& p : dealt) EXPECT_NE(std::find(twelve.begin(), twelve.end(), p), twelve.end()) << p;
  clock().Frames(2);
  auto [a, b] = Pair(*board, 2);
  Tap(a);
  Tap(b);
  clock().Seconds(0.45);
  EXPECT_TRUE(a->IsFaceUp && b->IsFaceUp);
  EXPECT_EQ(EffectCount("sounds/fx/sparkle"), 1u);
}

}  // namespace test_memotest_board
