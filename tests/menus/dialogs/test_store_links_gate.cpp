// No dialog of the menus opens a store page without the parental gate: for each one, the store action brings
// the gate up and nothing is opened; a closed gate opens nothing; only a validated gate opens exactly one page.
#include <gtest/gtest.h>

#include <functional>

#include "menus/dialogs/drawing_game_app_dialog.h"
#include "menus/dialogs/more_games_modal.h"
#include "menus/dialogs/rating_app_modal.h"
#include "services/ads/screens_manager.h"
#include "tests/menus/dialogs/menu_dialogs_test_support.h"

namespace test_store_links_gate {

using menu_dialogs_test_support::MenuDialogsTest;

// Sends a table of dialogs through one sequence: open the dialog, ask for the store, close the
// gate, ask again, pass the gate. Each Case pairs a function that opens its dialog with one that
// performs the store action, and both get the fixture as an argument because their lambdas capture
// nothing. The action runs twice on the same dialog, so it must still work after a closed gate.
// The list of opened pages is shared by the cases and keeps growing, so checks compare it with its
// size at the start of the case.
struct StoreGateTest : MenuDialogsTest {
  // Opens a dialog and returns it; `ask` then performs its store action the way a parent does.
  struct Case {
    const char* name;
    std::function<rt::Component*(StoreGateTest&)> open;
    std::function<void(StoreGateTest&, rt::Component*)> ask;
    const char* url;
  };
};

TEST_F(StoreGateTest, EveryStorePageWaitsForTheGate) {
  Start();
  const Case cases[] = {
      {"rating, five stars",
       [](StoreGateTest& t) -> rt::Component* {
         ScreensManager::ShowRatingDialog();
         return t.Find<RatingAppModal>();
       },
       [](StoreGateTest& t, rt::Component* d) {
         // Stars counts from zero, so index 4 is the fifth star.
         t.Tap(static_cast<RatingAppModal*>(d)->Stars[4]->gameObject());
         // The wait belongs to the action because the gate is checked right after it, both times
         // the action runs.
         t.clock().Seconds(0.8);
       },
       "https://play.google.com/store/apps/details?id=com.example.wobblepark"},
      {"rating, four stars",
       [](StoreGateTest& t) -> rt::Component* {
         ScreensManager::ShowRatingDialog();
         return t.Find<RatingAppModal>();
       },
       [](StoreGateTest& t, rt::Component* d) {
         // Index 3 is the fourth star, which must lead to the same page as the fifth.
         t.Tap(static_cast<RatingAppModal*>(d)->Stars[3]->gameObject());
         t.clock().Seconds(0.8);
       },
       "https://play.google.com/store/apps/details?id=com.example.wobblepark"},
      {"more games",
       [](StoreGateTest& t) -> rt::Component* {
         auto* m = t.rt().InstantiateTemplate(MoreGamesModal::kTemplate)->GetComponent<MoreGamesModal>();
         // One known prefab replaces the list before the clock runs, so button 0 belongs to the
         // address expected below.
         m->ButtonPrefabs = {rt::Prefab{"prefab/tests/moreGames/AppSpace", {}}};
         return m;
       },
       [](StoreGateTest& t, rt::Component* d) { t.Tap(static_cast<MoreGamesModal*>(d)->buttons().at(0)->gameObject()); },
       "https://play.google.com/store/apps/details?id=com.example.space&referrer=utm_source%3Dwobblepark%26utm_medium%3Dbanner"},
      {"coloring app",
       [](StoreGateTest& t) -> rt::Component* {
         auto* d = t.rt().InstantiateTemplate(DrawingGameAppDialog::kTemplate)->GetComponent<DrawingGameAppDialog>();
         d->ShowDialog();
         return d;
       },
       [](StoreGateTest& t, rt::Component* d) { t.TapPart(d, "DownloadButton"); },
       "https://play.google.com/store/apps/details?id=com.example.coloringbook&referrer=utm_source%3Dwobblepark%26utm_medium%3Dbanner"},
      {"sibling app",
       [](StoreGateTest& t) -> rt::Component* {
         auto* d = t.rt()
                       .InstantiateTemplate(DrawingGameAppDialogLocalizable::kTumblewickTemplate)
                       ->GetComponent<DrawingGameAppDialogLocalizable>();
         d->ShowDialog();
         return d;
       },
       [](StoreGateTest& t, rt::Component* d) { t.TapPart(d, "ModalContainer/Dialog/DownloadButton"); },
       "https://play.google.com/store/apps/details?id=com.example.tumblewick&referrer=utm_source%3Dwobblepark%26utm_medium%3Dbanner"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto before = Opened().size();
    rt::Component* dialog = c.open(*this);
    ASSERT_NE(dialog, nullptr);
    // The reference turns false once the dialog is destroyed, which the raw pointer cannot show.
    rt::Ref<rt::Component> alive(dialog);
    clock().Seconds(1.2);  // shown, buttons laid out
    c.ask(*this, dialog);
    ASSERT_NE(Gate(), nullptr) << "the store action asks the gate";
    EXPECT_EQ(Opened().size(), before);
    CloseGate();
    EXPECT_EQ(Opened().size(), before) << "a closed gate opens nothing";
    // The second request uses the raw pointer, so the dialog must have outlived the closed gate.
    ASSERT_TRUE(alive);
    c.ask(*this, dialog);
    PassGate();
    // This stops the test on a wrong count, so back() is not called on an empty list.
    ASSERT_EQ(Opened().size(), before + 1);
    EXPECT_EQ(Opened().back(), c.url);
    EXPECT_FALSE(alive);
    // Passing the gate also ends the dialog, and the scene's button behind it must react to taps
    // again.
    EXPECT_TRUE(sceneButton->interactable);
    clock().Frames(2);
  }
}

}  // namespace test_store_links_gate
