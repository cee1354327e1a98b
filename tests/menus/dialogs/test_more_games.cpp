// The more-games button (badge rule, face animation) and dialog (layout of the app list, the store page behind
// the gate).
#include <gtest/gtest.h>

#include "menus/dialogs/more_games_button_controller.h"
#include "menus/dialogs/more_games_modal.h"
#include "platform/runtime/render.h"
#include "tests/menus/dialogs/menu_dialogs_test_support.h"

namespace test_more_games {

using menu_dialogs_test_support::MenuDialogsTest;

// The example apps: four other apps and this app itself.
std::string App(const std::string& name) { return "prefab/tests/moreGames/App" + name; }

// Builds the dialog with a chosen list of apps, or a button with a chosen number of pictures, and
// lets the clock run until they have set themselves up. The dialog tests then go through the gate
// to the store page, while the button tests read the badge, the stored count and the face. The
// list must be filled before time moves, because the modal makes its buttons from it during that
// wait.
struct MoreGamesTest : MenuDialogsTest {
  MoreGamesModal* modal = nullptr;
  rt::Ref<MoreGamesModal> alive;

  // Opens the dialog with this list of example apps (by name) and lets it lay out its buttons.
  void Open(const std::vector<std::string>& apps) {
    rt::GameObject* o = rt().InstantiateTemplate(MoreGamesModal::kTemplate, {0, 0, 0});
    ASSERT_NE(o, nullptr);
    modal = o->GetComponent<MoreGamesModal>();
    ASSERT_NE(modal, nullptr);
    alive = modal;
    // The helper appends to the list, so anything shipped in the template would shift the expected
    // buttons.
    EXPECT_TRUE(modal->ButtonPrefabs.empty()) << "the shipped list is empty";
    for (auto& a : apps) modal->ButtonPrefabs.push_back(rt::Prefab{App(a), {}});
    clock().Seconds(1.5);
  }
  // Gives the app ids in the order of the buttons, leaving out empty entries.
  std::vector<std::string> Shown() {
    std::vector<std::string> ids;
    for (auto& b : modal->buttons())
      if (b) ids.push_back(b->AndroidAppID);
    return ids;
  }

  // A more-games button of a menu, with `images` face pictures.
  MoreGamesButtonController* MakeButton(int images) {
    rt::GameObject* b = rt().CreateObject("MoreGamesButton", sceneCanvas);
    b->AddComponent<rt::RectTransform>();
    auto* canvas = b->AddComponent<rt::Canvas>();
    auto* c = b->AddComponent<MoreGamesButtonController>();
    // The references are wired before the first frame runs, so the controller has them when it
    // begins to work.
    c->Canvas = canvas;
    c->SpriteRenderer = rt().CreateObject("Face", b)->AddComponent<rt::SpriteRenderer>();
    c->Notification = rt().CreateObject("Notification", b);
    for (int i = 0; i < images; ++i) {
      auto s = std::make_shared<rt::SpriteAsset>();
      // The path serves only as a name, face0, face1 and so on, by which a test tells the pictures
      // apart.
      s->path = "face" + std::to_string(i);
      c->ButtonImages.push_back(s);
    }
    clock().Frames(1);
    return c;
  }
};

TEST_F(MoreGamesTest, TheListSkipsThisAppAndNeverOutgrowsThePlaces) {
  Start();
  struct Case {
    const char* name;
    std::vector<std::string> apps;
    std::vector<std::string> shown;
  };
  // In the last row nine names lose Self and leave eight, of which the final Puzzles and Space
  // find no place. Repeated apps are kept, so Music and Animals each appear twice.
  const Case cases[] = {
      {"this app is skipped wherever it stands",
       {"Puzzles", "Self", "Animals"},
       {"com.example.puzzles", "com.example.animals"}},
      {"only this app: nothing", {"Self"}, {}},
      {"the empty list: nothing", {}, {}},
      {"eight other apps on six places: the first six",
       {"Self", "Puzzles", "Animals", "Music", "Space", "Music", "Animals", "Puzzles", "Space"},
       {"com.example.puzzles", "com.example.animals", "com.example.music", "com.example.space", "com.example.music",
        "com.example.animals"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The sound history outlives a dialog, so without this the plops of earlier rows would be
    // counted again.
    rt().audio().ClearHistory();
    Open(c.apps);
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(modal->ButtonHolders.size(), 6u);
    EXPECT_EQ(Heard("sounds/fx/plop"), c.shown.size()) << "one plop a button";
    // Each button stands on its own place, at full size.
    for (size_t i = 0; i < modal->buttons().size(); ++i) {
      rt::GameObject* b = modal->buttons()[i]->gameObject();
      rt::GameObject* place = modal->ButtonHolders[i].get();
      // The button is a sibling of its place and not a child of it, hence the comparison of
      // centres, with half a unit allowed for rounding.
      EXPECT_EQ(b->parentObject(), place->parentObject());
      EXPECT_LT((Centre(b) - Centre(place)).Length(), 0.5f);
      EXPECT_FLOAT_EQ(b->transform().localScale().x, 1.0f);
    }
    EXPECT_FALSE(sceneButton->interactable);
    TapPart(modal, "ModalContainer/Dialog/Close");
    // One frame is enough here, as this dialog closes without an exit animation.
    clock().Frames(1);
    EXPECT_FALSE(alive);
    EXPECT_TRUE(sceneButton->interactable);
  }
  EXPECT_TRUE(Opened().empty());
}

TEST_F(MoreGamesTest, AnAppOpensItsStorePageOnlyThroughTheGate) {
  Start();
  Open({"Self", "Puzzles", "Music"});
  // Self is dropped, so index 0 is Puzzles and index 1 is Music.
  ASSERT_EQ(modal->buttons().size(), 2u);
  rt::GameObject* puzzles = modal->buttons()[0]->gameObject();

  Tap(puzzles);
  // The app's own event is logged at the tap, even if the gate is then refused, while "download"
  // is counted only once the gate is passed.
  EXPECT_EQ(analytics->Count("event:more_games_puzzles"), 1u);
  ASSERT_NE(Gate(), nullptr);
  EXPECT_FALSE(modal->buttons()[1]->GetComponent<rt::Button>()->interactable) << "the dialog waits for the gate";
  CloseGate();
  EXPECT_TRUE(alive);
  EXPECT_TRUE(Opened().empty());
  EXPECT_EQ(analytics->Count("download"), 0u);
  EXPECT_TRUE(modal->buttons()[1]->GetComponent<rt::Button>()->interactable);

  Tap(modal->buttons()[1]->gameObject());  // the music app logs no event of its own
  EXPECT_EQ(analytics->Count("event:more_games_puzzles"), 1u);
  PassGate();
  EXPECT_EQ(Opened(), std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.example.music"
                                               "&referrer=utm_source%3Dwobblepark%26utm_medium%3Dbanner"});
  EXPECT_EQ(analytics->Count("download"), 1u);
  EXPECT_FALSE(alive);
  EXPECT_TRUE(sceneButton->interactable);
}

TEST_F(MoreGamesTest, TheBadgeShowsUntilTheDialogWasOpenedAndAgainWhenAppsAreAdded) {
  Start();
  struct Step {
    const char* name;
    int images;
    bool click;
    bool badge;
    int storedAfter;
  };
  // The rows share one stored count and must run in this order. It starts at 0, so three pictures
  // show the badge; the click stores 3; three again hide it; four exceed 3 and show it. With no
  // pictures the badge stays off and the stored 3 is not lowered.
  const Step steps[] = {
      {"a first start: three unseen apps", 3, false, true, 0},
      {"opened once: the count is stored and the badge goes", 3, true, false, 3},
      {"the next menu with the same apps: no badge", 3, false, false, 3},
      {"an update with a fourth app: the badge again", 4, false, true, 3},
      {"no apps at all: no badge", 0, false, false, 3},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    MoreGamesButtonController* button = MakeButton(s.images);
    if (s.click) {
      EXPECT_TRUE(button->Notification->activeSelf());
      button->Button_Clicked();
      clock().Frames(1);
      auto* dialog = Find<MoreGamesModal>();
      ASSERT_NE(dialog, nullptr);
      // The dialog is removed by hand so that the next row starts without it.
      rt().Destroy(dialog->gameObject());
    }
    EXPECT_EQ(button->Notification->activeSelf(), s.badge);
    EXPECT_EQ(GameMaster::MoreGamesCount(), s.storedAfter);
    EXPECT_TRUE(button->Canvas->overrideSorting);
    EXPECT_EQ(button->Canvas->sortingLayerName, "Effects");
    rt().Destroy(button->gameObject());
    clock().Frames(2);
  }
}

TEST_F(MoreGamesTest, TheFaceFadesThroughEveryPictureInTurnAndNotAtAllWithoutPictures) {
  Start();
  MoreGamesButtonController* button = MakeButton(3);
  rt::SpriteRenderer* face = button->SpriteRenderer.get();
  std::vector<std::string> order;
  for (auto& s : button->ButtonImages) order.push_back(s->path);
  // One picture: 0.5 s in, 3.5 s held, 0.5 s out, 0.5 s gap.
  double startTime = rt().time().time;
  // Takes a time since the start and advances by what is left: at(2.0) after at(0.25) moves 1.75
  // s. The clock cannot go back, so calls must come in rising order.
  auto at = [&](double t) {
    clock().Seconds(t - rt().time().time + startTime);
    return std::make_pair(face->sprite ? face->sprite->path : std::string(), face->color.a);
  };
  // A picture takes 0.5 + 3.5 + 0.5 + 0.5 = 5 s. So 0.25 is halfway into the first fade, 4.7 lies
  // in the gap from 4.5 to 5, and 5.3, 10.3 and 15.3 are each 0.3 s into the next picture.
  auto [p0, a0] = at(0.25);
  EXPECT_EQ(p0, order[0]);
  EXPECT_GT(a0, 0.1f);
  EXPECT_LT(a0, 0.9f);
  EXPECT_FLOAT_EQ(at(2.0).second, 1.0f);
  EXPECT_FLOAT_EQ(at(4.7).second, 0.0f);
  EXPECT_EQ(at(5.3).first, order[1]);
  EXPECT_EQ(at(10.3).first, order[2]);
  EXPECT_EQ(at(15.3).first, order[0]) << "wraps to the first";

  MoreGamesButtonController* empty = MakeButton(0);
  // Longer than one 5 s round, so a running animation would have changed the alpha or set a
  // sprite.
  clock().Seconds(6);
  EXPECT_EQ(empty->SpriteRenderer->sprite, nullptr);
  EXPECT_FLOAT_EQ(empty->SpriteRenderer->color.a, 1.0f) << "no animation runs";
}

}  // namespace test_more_games
