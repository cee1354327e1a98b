// UI: layout against parents and the screen, hit order across canvases, click rules, scroll views, images.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/runtime/camera.h"
#include "platform/runtime/input.h"
#include "platform/runtime/log.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/resources.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/ui.h"

using namespace rt;

namespace ui_test {

// Drives the UI by injecting touches into a Runtime, stepping whole frames, and reading back click
// counts, corners, colours and scroll positions. Most tests build a canvas through the fixture's
// helpers, give touch points in world units that are converted to screen pixels, and then check
// what the buttons' listeners recorded. An injected touch takes effect in the frame that follows
// it, so inject, step and check must stay in that order. Hit queries and corner reads mostly run
// with no frame after a change, which requires them to reflect the current fields. The last test
// uses no fixture and checks the shared sorting layer list.
constexpr float kDt = 1.0f / 60;

// Googletest builds a new fixture for each test, so the Runtime and the counts start fresh between
// tests but carry over between the table rows inside one test.
struct UiTest : ::testing::Test {
  Runtime rt;
  // Bound to a part of rt, so rt has to stay declared above it.
  Input& in = rt.input();
  // Keyed by button name. Reading a missing name with [] adds it with 0, so a button that was
  // never clicked compares equal to 0.
  std::map<std::string, int> clicks;

  // At this size the canvas scale is 1, so a canvas unit is one pixel and the canvas spans
  // -1104..1104 by -621..621 around the world origin. The literal coordinates in the tests rely on
  // that.
  void SetUp() override { in.camera().SetScreenSize(2208, 1242); }
  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) rt.Frame(kDt);
  }
  // World y grows upwards while screen y grows downwards from the top edge, so touches must pass
  // through this conversion and not use world values directly.
  Vec2 Screen(Vec2 world) const { return in.camera().WorldToScreen(world); }

  // With no parent the canvas becomes a root. For a nested canvas the layer and order are stored
  // but count only once overrideSorting is set.
  GameObject* MakeCanvas(const std::string& name, const std::string& layer = "Default", int order = 0,
                         GameObject* parent = nullptr) {
    GameObject* o = rt.CreateObject(name, parent);
    o->AddComponent<RectTransform>();
    auto* c = o->AddComponent<Canvas>();
    c->sortingLayerName = layer;
    c->sortingOrder = order;
    return o;
  }
  // Anchors and pivot keep their defaults, which centre the rect on its parent, so pos is the
  // offset from the parent's centre. A 200 x 200 rect at {300, 0} spans x 200..400.
  RectTransform* MakeRect(GameObject* parent, const std::string& name, Vec2 pos, Vec2 size) {
    GameObject* o = rt.CreateObject(name, parent);
    auto* r = o->AddComponent<RectTransform>();
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    return r;
  }
  // The Image makes the button hittable, since hits are found through graphics. The listener
  // copies the name, so buttons sharing a name also share one counter.
  Button* MakeButton(GameObject* parent, const std::string& name, Vec2 pos, Vec2 size = {200, 200}) {
    RectTransform* r = MakeRect(parent, name, pos, size);
    r->gameObject()->AddComponent<Image>();
    auto* b = r->gameObject()->AddComponent<Button>();
    b->onClickListeners.AddListener([this, name] { ++clicks[name]; });
    return b;
  }
  // Stretched over its parent with no Button on it, so it takes hits without producing a click.
  // Directly under a canvas it covers the whole screen.
  Image* MakeBlocker(GameObject* parent) {
    GameObject* o = rt.CreateObject("Blocker", parent);
    o->AddComponent<RectTransform>()->SetAnchor(AnchorPreset::StretchAll);
    return o->AddComponent<Image>();
  }

  // Runs a frame right after the injection so that Began is handled before a test injects the next
  // phase. The touch id is 0 in these helpers, so they act as one finger.
  void Press(Vec2 world) {
    in.InjectTouch(0, TouchPhase::Began, Screen(world));
    Frame();
  }
  void MoveTo(Vec2 world) {
    in.InjectTouch(0, TouchPhase::Moved, Screen(world));
    Frame();
  }
  void Release(Vec2 world) {
    in.InjectTouch(0, TouchPhase::Ended, Screen(world));
    Frame();
  }
  // The extra frame after the release gives a late or repeated click the chance to show up in the
  // counts.
  void Tap(Vec2 world) {
    Press(world);
    Release(world);
    Frame();
  }
  // Asks the input directly without stepping a frame, so a test can change a field and see at once
  // whether the hit result follows.
  bool Over(Vec2 world) { return in.IsPointerOverUI(Screen(world)); }
};

// ---- click rules ----

TEST_F(UiTest, ClickNeedsPressAndReleaseOnTheSameLiveInteractableButton) {
  const Vec2 atA{-300, 0}, atB{300, 0};
  // The hooks are plain function pointers, so their lambdas cannot capture and must reach the test
  // through the UiTest argument. The first runs before the press, the second while the finger is
  // held down.
  struct Case {
    const char* name;
    void (*before)(UiTest&, Button* a);
    void (*between)(UiTest&, Button* a);
    Vec2 releaseAt;
    int clicksA;
  };
  auto none = [](UiTest&, Button*) {};
  // The row that makes A interactable again while held shows that the state at the press matters,
  // not only the one at the release. The posted row differs from the plain one in timing: nothing
  // steps a frame between Post and Release, so the change runs inside the release frame and must
  // still stop the click.
  const Case cases[] = {
      {"press and release on A", none, none, atA, 1},
      {"release on B", none, none, atB, 0},
      {"off A and back before the release", none,
       [](UiTest& t, Button*) {
         // The finger passes over B on the way. The press stays tied to A, so coming back restores
         // the click on A and B gets none.
         t.MoveTo({300, 0});
         t.MoveTo({-300, 0});
       },
       atA, 1},
      {"A not interactable at the press", [](UiTest&, Button* a) { a->interactable = false; },
       [](UiTest&, Button* a) { a->interactable = true; }, atA, 0},
      {"A made not interactable after the press", none, [](UiTest&, Button* a) { a->SetInteractable(false); }, atA,
       0},
      {"A disabled earlier in the release frame",
       none, [](UiTest& t, Button* a) { t.rt.Post([a] { a->interactable = false; }); }, atA, 0},
      {"A's object hidden", none, [](UiTest&, Button* a) { a->gameObject()->SetActive(false); }, atA, 0},
      {"A's button component disabled", none, [](UiTest&, Button* a) { a->SetEnabled(false); }, atA, 0},
      {"A destroyed", none, [](UiTest& t, Button* a) { t.rt.Destroy(a->gameObject()); }, atA, 0},
  };
  // The canvas is rebuilt for each row because several rows leave A disabled, hidden or destroyed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* canvas = MakeCanvas("Canvas");
    Button* a = MakeButton(canvas, "A", atA);
    MakeButton(canvas, "B", atB);
    clicks.clear();
    Frame();
    c.before(*this, a);
    Press(atA);
    // This may destroy A, so the pointer must not be used below this line. The checks read only
    // the counts.
    c.between(*this, a);
    Release(c.releaseAt);
    Frame();
    EXPECT_EQ(clicks["A"], c.clicksA);
    EXPECT_EQ(clicks["B"], 0);
    // The next row puts its buttons in the same places, so this canvas has to be gone before then
    // or its A could take the press.
    rt.Destroy(canvas);
    Frame();
  }
}

// The cancel comes at the same point as the press, so only the phase separates this from a tap
// that would click.
TEST_F(UiTest, CancelledTouchDoesNotClick) {
  GameObject* canvas = MakeCanvas("Canvas");
  MakeButton(canvas, "A", {0, 0});
  Press({0, 0});
  in.InjectTouch(0, TouchPhase::Canceled, Screen({0, 0}));
  Frame(2);
  EXPECT_EQ(clicks["A"], 0);
}

// The holder has no Image, so Card is the only thing that could be hit and a true result can come
// only from its degenerate rect.
TEST_F(UiTest, EmptyRectsAndZeroScalesAreNeverHit) {
  struct Case {
    const char* name;
    Vec2 size;
    Vec3 scale;
    Vec3 parentScale;
  };
  const Case cases[] = {
      {"zero width", {0, 200}, {1, 1, 1}, {1, 1, 1}},
      {"zero height", {200, 0}, {1, 1, 1}, {1, 1, 1}},
      {"negative width", {-200, 200}, {1, 1, 1}, {1, 1, 1}},
      {"x scale zero", {200, 200}, {0, 1, 1}, {1, 1, 1}},
      {"y scale zero", {200, 200}, {1, 0, 0}, {1, 1, 1}},
      {"parent x scale zero", {200, 200}, {1, 1, 1}, {0, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* canvas = MakeCanvas("Canvas");
    RectTransform* holder = MakeRect(canvas, "Holder", {0, 0}, {400, 400});
    holder->transform().SetLocalScale(c.parentScale);
    Button* b = MakeButton(holder->gameObject(), "Card", {0, 0}, c.size);
    b->transform().SetLocalScale(c.scale);
    clicks.clear();
    // All three points lie inside a normal 200 x 200 card. {-50, 50} matters for the negative
    // width, where taking the absolute size would wrongly give a card spanning -100..100.
    for (Vec2 p : {Vec2{0, 0}, Vec2{1, 1}, Vec2{-50, 50}}) EXPECT_FALSE(Over(p)) << p.x << "," << p.y;
    Tap({0, 0});
    EXPECT_EQ(clicks["Card"], 0);
    // A zero scale cannot be inverted, and dividing by it would give infinities or NaN. The
    // corners must stay finite even though the card cannot be hit.
    for (Vec3 corner : b->GetComponent<RectTransform>()->GetWorldCorners()) {
      EXPECT_TRUE(std::isfinite(corner.x) && std::isfinite(corner.y));
    }
    rt.Destroy(canvas);
    Frame();
  }
}

// ---- hit order ----

TEST_F(UiTest, ModalCanvasTakesTheClickOverTheSceneBeneath) {
  // The modal is created first, so only its layer puts it in front.
  GameObject* modal = MakeCanvas("Modal", "modal1", 0);
  // Added before the Ok button, so as the earlier sibling it lies behind it. In the other order it
  // would cover Ok and swallow the tap.
  MakeBlocker(modal);
  MakeButton(modal, "Ok", {0, 0}, {200, 200});
  // Order 30 against the modal's 0 would win if orders were compared across layers. The layer is
  // compared first, so it must not matter here.
  GameObject* scene = MakeCanvas("Scene", "Default", 30);
  MakeButton(scene, "Play", {0, 0}, {600, 600});

  Tap({0, 0});
  EXPECT_EQ(clicks["Ok"], 1);
  EXPECT_EQ(clicks["Play"], 0);
  // Outside the modal's button but on its full-screen blocker: the scene gets nothing.
  Tap({250, 0});
  // {250, 0} lies inside Play, which spans -300..300, but outside Ok, which spans -100..100. Only
  // the blocker stands between the tap and Play.
  EXPECT_EQ(clicks["Play"], 0);
  // This point is near the screen corner, beyond both buttons, so only the blocker can answer.
  // Once the modal is hidden the same point must report nothing.
  EXPECT_TRUE(Over({1000, 600}));
  // The modal closes (its root is hidden): the scene is reachable again.
  modal->SetActive(false);
  Tap({0, 0});
  EXPECT_EQ(clicks["Play"], 1);
  EXPECT_FALSE(Over({1000, 600}));
}

// Each row stacks buttons over the centre and taps there, so the one that receives the click is
// the one treated as frontmost.
TEST_F(UiTest, FrontmostIsDecidedByLayerThenOrderThenHierarchy) {
  struct Case {
    const char* name;
    void (*build)(UiTest&);
    const char* winner;
  };
  const Case cases[] = {
      {"later sibling in front",
       [](UiTest& t) {
         GameObject* c = t.MakeCanvas("C");
         t.MakeButton(c, "First", {0, 0});
         t.MakeButton(c, "Second", {0, 0});
       },
       "Second"},
      {"sibling moved to the back",
       [](UiTest& t) {
         GameObject* c = t.MakeCanvas("C");
         t.MakeButton(c, "First", {0, 0});
         // Moving Second to the first place among its siblings makes First the later one, which
         // reverses the result of the row above.
         t.MakeButton(c, "Second", {0, 0})->transform().SetAsFirstSibling();
       },
       "First"},
      {"children in front of their parent",
       [](UiTest& t) {
         GameObject* c = t.MakeCanvas("C");
         Button* parent = t.MakeButton(c, "Parent", {0, 0}, {400, 400});
         t.MakeButton(parent->gameObject(), "Child", {0, 0});
       },
       "Child"},
      {"front graphic that is not a raycast target lets the click through",
       [](UiTest& t) {
         GameObject* c = t.MakeCanvas("C");
         t.MakeButton(c, "Back", {0, 0});
         // The hit test skips this graphic and goes on to the one behind it, so the front button
         // cannot be clicked although it is drawn on top.
         t.MakeButton(c, "Front", {0, 0})->GetComponent<Image>()->raycastTarget = false;
       },
       "Back"},
      {"higher order in the same layer, created earlier",
       [](UiTest& t) {
         t.MakeButton(t.MakeCanvas("High", "Default", 2), "High", {0, 0});
         t.MakeButton(t.MakeCanvas("Low", "Default", 1), "Low", {0, 0});
       },
       "High"},
      {"nested canvas without override sorts with its parent (hierarchy)",
       [](UiTest& t) {
         GameObject* c = t.MakeCanvas("C", "Effects");
         t.MakeButton(c, "Sibling", {0, 0});
         // Without overrideSorting the Background layer on the nested canvas is ignored. It sorts
         // as a later child of C and so beats Sibling.
         t.MakeButton(t.MakeCanvas("Nested", "Background", 0, c), "Nested", {0, 0});
       },
       "Nested"},
      {"nested canvas with override on a layer behind",
       [](UiTest& t) {
         GameObject* c = t.MakeCanvas("C", "Default");
         t.MakeButton(c, "Sibling", {0, 0});
         GameObject* nested = t.MakeCanvas("Nested", "Background", 0, c);
         // Now the nested canvas's own layer counts. Background sorts behind Default, so Sibling
         // wins although it comes earlier in the hierarchy.
         nested->GetComponent<Canvas>()->overrideSorting = true;
         t.MakeButton(nested, "Nested", {0, 0});
       },
       "Sibling"},
      {"disabled canvas component hides its graphics",
       [](UiTest& t) {
         t.MakeButton(t.MakeCanvas("Back", "Default", 0), "Back", {0, 0});
         GameObject* front = t.MakeCanvas("Front", "modal2", 0);
         t.MakeButton(front, "Front", {0, 0});
         // Only the component is switched off and the object stays active. That alone must remove
         // its buttons from hit testing, or the modal2 layer would win.
         front->GetComponent<Canvas>()->SetEnabled(false);
       },
       "Back"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears whatever the previous row left, including its extra root canvases. The frame after it
    // completes before the new row is built.
    for (auto& r : rt.roots()) rt.Destroy(r.get());
    Frame();
    clicks.clear();
    c.build(*this);
    Tap({0, 0});
    // The sum over all names catches a tap that reaches a second button as well as the expected
    // winner.
    int total = 0;
    for (auto& [n, k] : clicks) total += k;
    EXPECT_EQ(clicks[c.winner], 1);
    EXPECT_EQ(total, 1);
  }
}

// Switches off one condition at a time and restores it before the next, so each false result has a
// single cause: the raycast flag, the component, or the canvas object.
TEST_F(UiTest, PointerOverUiSeesOnlyRaycastTargetsOfActiveCanvases) {
  GameObject* canvas = MakeCanvas("Canvas");
  Image* decor = MakeBlocker(canvas);
  EXPECT_TRUE(Over({0, 0}));
  decor->raycastTarget = false;
  EXPECT_FALSE(Over({0, 0}));
  decor->raycastTarget = true;
  decor->SetEnabled(false);
  EXPECT_FALSE(Over({0, 0}));
  decor->SetEnabled(true);
  canvas->SetActive(false);
  EXPECT_FALSE(Over({0, 0}));
  canvas->SetActive(true);
  // An image outside any canvas is not UI.
  GameObject* loose = rt.CreateObject("Loose");
  // Large enough to cover the whole screen, so a miss can only come from having no canvas above
  // it, not from its size or place.
  loose->AddComponent<RectTransform>()->sizeDelta = {5000, 5000};
  loose->AddComponent<Image>();
  // The canvas is hidden again because its blocker also covers the centre and would hide the
  // answer for the loose image.
  canvas->SetActive(false);
  EXPECT_FALSE(Over({0, 0}));
}

// ---- looks ----

TEST_F(UiTest, PressedLookLastsWhileHeldAndDisabledLookFollowsInteractable) {
  GameObject* canvas = MakeCanvas("Canvas");
  Button* tint = MakeButton(canvas, "Tint", {-400, 0});
  Button* grow = MakeButton(canvas, "Scale", {400, 0});
  grow->transition = Transition::Scale;
  grow->pressedScale = 0.8f;
  // A starting scale other than 1 shows that the pressed scale multiplies the button's own: 2 x
  // 0.8 = 1.6. On release it must return to 2, not to 1.
  grow->transform().SetLocalScale(2);
  Image* tintImage = tint->GetComponent<Image>();

  Press({-400, 0});
  EXPECT_TRUE(tint->isPressed());
  EXPECT_EQ(tintImage->tint, tint->pressedColor);
  Release({-400, 0});
  EXPECT_EQ(tintImage->tint, tint->normalColor);

  Press({400, 0});
  EXPECT_FLOAT_EQ(grow->transform().localScale().x, 1.6f);
  Release({400, 0});
  EXPECT_FLOAT_EQ(grow->transform().localScale().x, 2.0f);
  EXPECT_FLOAT_EQ(grow->transform().localScale().y, 2.0f);

  // Written straight to the field rather than through SetInteractable, so the look has to be
  // picked up by the next frame.
  tint->interactable = false;
  Frame();
  EXPECT_EQ(tintImage->tint, tint->disabledColor);
  // The disabled alpha must also reach the colour used for drawing, not just the stored tint.
  EXPECT_EQ(tintImage->renderColor().a, tint->disabledColor.a);
}

// ---- toggles ----

TEST_F(UiTest, ToggleFlipsOnClickAndReportsTheNewValue) {
  GameObject* canvas = MakeCanvas("Canvas");
  RectTransform* r = MakeRect(canvas, "Toggle", {0, 0}, {200, 200});
  r->gameObject()->AddComponent<Image>();
  auto* toggle = r->gameObject()->AddComponent<Toggle>();
  RectTransform* check = MakeRect(r->gameObject(), "Check", {0, 0}, {50, 50});
  auto* mark = check->gameObject()->AddComponent<Image>();
  // The mark lies over the centre, where the taps land. With this off the hit goes to the toggle's
  // own image beneath it.
  mark->raycastTarget = false;
  toggle->graphic = mark;
  std::vector<bool> seen;
  toggle->onValueChangedListeners.Subscribe([&](Toggle* t, const bool& v) {
    EXPECT_EQ(t, toggle);
    seen.push_back(v);
  });
  Tap({0, 0});
  Tap({0, 0});
  // The first report is false because the toggle starts on. Listeners receive the value after the
  // flip.
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
  EXPECT_TRUE(mark->enabled());
  // The second argument turns off notification: the mark still follows the new value, but the
  // listener is not called and the count stays at 2.
  toggle->SetIsOn(false, false);
  EXPECT_FALSE(mark->enabled());
  EXPECT_EQ(seen.size(), 2u);
}

// ---- scroll views ----

TEST_F(UiTest, ScrollViewDragMovesContentAndCancelsTheClick) {
  // At two screen sizes: the content follows the finger in canvas units either way.
  for (Vec2 screen : {Vec2{2208, 1242}, Vec2{1104, 621}}) {
    SCOPED_TRACE(testing::Message() << screen.x << " x " << screen.y);
    // At half size the canvas scale is 0.5, so a 100 unit drag is only 50 pixels of finger travel.
    // The content must still move 100 units.
    in.camera().SetScreenSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
    GameObject* canvas = MakeCanvas("Canvas");
    RectTransform* view = MakeRect(canvas, "Scroll", {0, 0}, {1000, 400});
    view->gameObject()->AddComponent<Image>();
    auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
    // Three times the view's width, which leaves (3000 - 1000) / 2 = 1000 units of travel each
    // way. The 100 unit drag therefore never meets an edge.
    RectTransform* content = MakeRect(view->gameObject(), "Content", {0, 0}, {3000, 400});
    scroll->content = content;
    scroll->vertical = false;
    // With inertia off the content stops where the finger left it, so the position can be compared
    // after the release and one more frame.
    scroll->inertia = false;
    int begins = 0, ends = 0;
    scroll->onBeginDragListeners.AddListener([&] { ++begins; });
    scroll->onEndDragListeners.AddListener([&] { ++ends; });
    MakeButton(content->gameObject(), "Item", {0, 0});
    clicks.clear();

    // A tap with a small wobble still clicks.
    Press({0, 0});
    // A move of 5 units, below the distance that starts a drag. The button keeps its press, and
    // the content must not shift at all.
    MoveTo({4, 3});
    Release({4, 3});
    EXPECT_EQ(clicks["Item"], 1);
    EXPECT_EQ(begins, 0);
    EXPECT_EQ(content->anchoredPosition, (Vec2{0, 0}));

    // A drag: the whole travel from the press moves the content, along x only, and there is no click.
    Press({0, 0});
    // This first move starts the drag. The content must end at 100, not at 40, so the travel made
    // before the drag was recognised is not lost.
    MoveTo({60, 30});
    MoveTo({100, 30});
    Release({100, 30});
    Frame();
    // Still 1 from the earlier tap. The finger was released over Item in both gestures, so only
    // the drag explains the missing second click.
    EXPECT_EQ(clicks["Item"], 1);
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_NEAR(content->anchoredPosition.x, 100, 0.01f);
    EXPECT_EQ(content->anchoredPosition.y, 0);
    rt.Destroy(canvas);
    Frame();
  }
}

TEST_F(UiTest, ScrollViewGlidesAfterAFlingWhenInertiaIsOn) {
  for (bool inertia : {true, false}) {
    SCOPED_TRACE(inertia ? "inertia" : "no inertia");
    GameObject* canvas = MakeCanvas("Canvas");
    RectTransform* view = MakeRect(canvas, "Scroll", {0, 0}, {1000, 400});
    view->gameObject()->AddComponent<Image>();
    auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
    RectTransform* content = MakeRect(view->gameObject(), "Content", {0, 0}, {3000, 400});
    scroll->content = content;
    scroll->inertia = inertia;
    Press({0, 0});
    // Five steps of -40 units, one per frame, give a steady speed of 40 x 60 = 2400 units a second
    // to the left when the finger lifts.
    for (int i = 1; i <= 5; ++i) MoveTo({-40.0f * i, 0});
    // Released at the point of the last move, so any position beyond -200 after this frame comes
    // from the glide and not from the finger.
    Release({-200, 0});
    // The glide starts in the release frame itself.
    float atRelease = content->anchoredPosition.x;
    if (inertia) {
      EXPECT_LT(atRelease, -200);
    } else {
      EXPECT_NEAR(atRelease, -200, 0.01f);
    }
    Frame(10);
    float after10 = content->anchoredPosition.x;
    Frame(10);
    float after20 = content->anchoredPosition.x;
    if (inertia) {
      EXPECT_LT(after10, atRelease);
      EXPECT_LT(after20, after10);
      // The content moves towards negative x, so both differences are positive distances. The
      // second ten frames must cover less than the first ten.
      EXPECT_LT(after10 - after20, atRelease - after10);  // slowing down
      Frame(600);
      // The comparison is exact after ten seconds of frames, so the velocity has to reach zero and
      // not merely become very small.
      EXPECT_EQ(scroll->velocity, (Vec2{0, 0}));
    } else {
      EXPECT_EQ(after20, atRelease);
    }
    rt.Destroy(canvas);
    Frame();
  }
}

// ---- layout ----

TEST_F(UiTest, AnchorsPlaceRectsAgainstTheParent) {
  // World corners equal canvas coordinates here because the canvas is centred on the origin with
  // scale 1.
  struct Case {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Vec2 lowerLeft, upperRight;  // world corners on a 2208 x 1242 canvas
  };
  // The last row traced: the anchors span x -1104..0, so the width is 1104 - 40 = 1064. The pivot
  // is on the left edge at -1104 + 20 = -1084, which puts the right edge at -20. The height is
  // 1242 - 100 = 1142, so y runs -571..571.
  const Case cases[] = {
      {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {100, 50}, {-40, -5}, {60, 45}},
      {"stretch all", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {-1104, -621}, {1104, 621}},
      {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, {994, 551}, {1094, 601}},
      {"bottom strip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {-100, 80}, {-1054, -611}, {1054, -531}},
      {"left half, inset", {0, 0}, {0.5f, 1}, {0, 0.5f}, {20, 0}, {-40, -100}, {-1084, -571}, {-20, 571}},
  };
  GameObject* canvas = MakeCanvas("Canvas");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RectTransform* r = MakeRect(canvas, c.name, c.anchoredPosition, c.sizeDelta);
    r->anchorMin = c.anchorMin;
    r->anchorMax = c.anchorMax;
    r->pivot = c.pivot;
    // Read without a frame since the fields were set, so the layout must be worked out on demand.
    // Index 0 is the lower left corner and index 2 the upper right.
    auto corners = r->GetWorldCorners();
    EXPECT_NEAR(corners[0].x, c.lowerLeft.x, 0.01f);
    EXPECT_NEAR(corners[0].y, c.lowerLeft.y, 0.01f);
    EXPECT_NEAR(corners[2].x, c.upperRight.x, 0.01f);
    EXPECT_NEAR(corners[2].y, c.upperRight.y, 0.01f);
    EXPECT_NEAR(r->width(), c.upperRight.x - c.lowerLeft.x, 0.01f);
  }
}

TEST_F(UiTest, ScreenCanvasScalesAgainstTheReferenceAndKeepsWorldScaleOne) {
  struct Case {
    int w, h;
    ScreenMatchMode mode;
    float scaleFactor;
    Vec2 canvasSize;
  };
  // Expand takes the smaller of the width and height ratios to 2208 x 1242, so the canvas is never
  // smaller than the reference. For 1024 x 768 that is min(0.464, 0.618) = 0.464, giving a height
  // of 768 / 0.464 = 1656. Shrink takes the larger, 0.618. MatchWidthOrHeight with its default
  // setting follows the width.
  const Case cases[] = {
      {2208, 1242, ScreenMatchMode::Expand, 1, {2208, 1242}},
      {1104, 621, ScreenMatchMode::Expand, 0.5f, {2208, 1242}},
      {1024, 768, ScreenMatchMode::Expand, 1024.0f / 2208, {2208, 1656}},
      {2560, 1080, ScreenMatchMode::Expand, 1080.0f / 1242, {2944, 1242}},
      {1024, 768, ScreenMatchMode::Shrink, 768.0f / 1242, {1024 * 1242.0f / 768, 1242}},
      {1024, 768, ScreenMatchMode::MatchWidthOrHeight, 1024.0f / 2208, {2208, 1656}},
  };
  GameObject* canvasObj = MakeCanvas("Canvas");
  auto* canvas = canvasObj->GetComponent<Canvas>();
  RectTransform* corner = MakeRect(canvasObj, "Corner", {0, 0}, {100, 100});
  // Anchors and pivot all at the top right, so the rect's upper right corner coincides with that
  // of the canvas.
  corner->anchorMin = corner->anchorMax = corner->pivot = {1, 1};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " mode " << static_cast<int>(c.mode));
    in.camera().SetScreenSize(c.w, c.h);
    canvas->screenMatchMode = c.mode;
    Frame();
    EXPECT_NEAR(canvas->scaleFactor(), c.scaleFactor, 1e-4f);
    Vec2 size = canvasObj->GetComponent<RectTransform>()->size();
    EXPECT_NEAR(size.x, c.canvasSize.x, 0.05f);
    EXPECT_NEAR(size.y, c.canvasSize.y, 0.05f);
    float worldScale = canvasObj->transform().lossyScale().x;
    // The world scale is checked for the Expand rows only. The other modes may give a different
    // value here.
    if (c.mode == ScreenMatchMode::Expand) {
      EXPECT_NEAR(worldScale, 1, 1e-4f);
    }
    // The corner-anchored rect sits in the screen's top-right corner whatever the size.
    Vec2 topRight = in.camera().WorldToScreen(corner->GetWorldCorners()[2]);
    EXPECT_NEAR(topRight.x, c.w, 0.05f);
    // Screen y counts down from the top edge, so the top right corner is {w, 0}.
    EXPECT_NEAR(topRight.y, 0, 0.05f);
  }
}

TEST_F(UiTest, DirectMovesAndInstantiatePositionsAreKept) {
  GameObject* canvas = MakeCanvas("Canvas");
  RectTransform* r = MakeRect(canvas, "Item", {100, 0}, {50, 50});
  Frame();
  EXPECT_EQ(r->transform().position().xy(), (Vec2{100, 0}));
  // Moves the transform directly, behind the layout's back. The next frame must take the new place
  // over into anchoredPosition instead of putting the rect back at {100, 0}.
  r->transform().SetPosition({-300, 200, 0});
  Frame();
  EXPECT_EQ(r->transform().position().xy(), (Vec2{-300, 200}));
  EXPECT_EQ(r->anchoredPosition, (Vec2{-300, 200}));

  // The position given here is in world space and overrides the place copied from the source. The
  // overload without a position, used below, keeps the source's anchoredPosition.
  GameObject* copy = rt.Instantiate(r->gameObject(), Vec3{400, -100, 0}, canvas);
  Frame();
  EXPECT_EQ(copy->transform().position().xy(), (Vec2{400, -100}));
  EXPECT_EQ(copy->GetComponent<RectTransform>()->anchoredPosition, (Vec2{400, -100}));
  GameObject* plain = rt.Instantiate(r->gameObject(), canvas);
  Frame();
  EXPECT_EQ(plain->GetComponent<RectTransform>()->anchoredPosition, (Vec2{-300, 200}));
}

TEST_F(UiTest, EdgeOffsetsAndSizeSettersKeepTheOtherEdges) {
  GameObject* canvas = MakeCanvas("Canvas");
  RectTransform* r = MakeRect(canvas, "Panel", {0, 0}, {10, 10});
  // Stretching must drop the 10 x 10 size set above. Kept as sizeDelta, it would push the top edge
  // 5 units out to 626, and the check for 621 would fail.
  r->SetAnchor(AnchorPreset::StretchAll);
  r->SetOffsetMin({0, 150});  // a banner below
  auto c = r->GetWorldCorners();
  EXPECT_NEAR(c[0].y, -621 + 150, 0.01f);
  EXPECT_NEAR(c[2].y, 621, 0.01f);
  EXPECT_NEAR(c[0].x, -1104, 0.01f);
  // Pulls in only the right edge, by 8. The bottom edge must keep the 150 set just before.
  r->SetOffsetMax({-8, 0});
  c = r->GetWorldCorners();
  EXPECT_NEAR(c[2].x, 1104 - 8, 0.01f);
  EXPECT_NEAR(c[0].y, -621 + 150, 0.01f);
  // The anchors are still stretched, so the setter has to turn the wanted size into a difference
  // from the parent: 1000 - 2208 = -1208 wide and 500 - 1242 = -742 high.
  r->SetSize({1000, 500});
  EXPECT_NEAR(r->width(), 1000, 0.01f);
  EXPECT_NEAR(r->height(), 500, 0.01f);
  // A parent moved through its field shows in a child's corners at once.
  RectTransform* child = MakeRect(r->gameObject(), "Child", {0, 0}, {20, 20});
  r->SetAnchor(AnchorPreset::Center);
  r->anchoredPosition = {300, 0};
  // The child's centre follows its parent to x 300, and half its width of 20 puts the left corner
  // at 290. No frame runs in between.
  EXPECT_NEAR(child->GetWorldCorners()[0].x, 290, 0.01f);
}

// ---- images ----

float TriangleArea(Vec2 a, Vec2 b, Vec2 c) { return std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2; }
// Takes three points per triangle. A point is inside when the three triangles it forms with the
// edges add up to the whole area; from outside they add up to more. Triangles with almost no area
// are skipped, and points within the tolerance of an edge count as inside.
bool InTriangles(const std::vector<Vec2>& t, Vec2 p) {
  for (size_t i = 0; i + 2 < t.size(); i += 3) {
    float whole = TriangleArea(t[i], t[i + 1], t[i + 2]);
    float parts = TriangleArea(p, t[i + 1], t[i + 2]) + TriangleArea(t[i], p, t[i + 2]) + TriangleArea(t[i], t[i + 1], p);
    if (whole > 1e-6f && std::fabs(parts - whole) < 1e-4f) return true;
  }
  return false;
}

TEST_F(UiTest, FillCoversItsShareOfTheImageFromItsOrigin) {
  // Radial fills sweep an angle of fillAmount x 360 degrees, so their area is the amount only at multiples of 45.
  const float tenthArea = 0.5f * 0.5f * (0.5f * std::tan(36 * kDeg2Rad));  // 36 degrees from the top
  // Points and areas are in fractions of the image, from {0, 0} at the lower left to {1, 1}. An
  // inside point of {2, 2} means the fill has none to test; as an outside point it is simply off
  // the image.
  struct Case {
    const char* name;
    FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    float area;
    Vec2 inside, outside;
  };
  // Radial origins are 0 bottom, 2 top and 3 left, and clockwise from the bottom goes to the left
  // side first. In the tenth row the fill ends 36 degrees from the top: the inside point lies at
  // about 10 degrees and the outside one at about 40, just past the edge.
  const Case cases[] = {
      {"whole", FillMethod::None, 0, true, 0.3f, 1, {0.9f, 0.9f}, {2, 2}},
      {"horizontal from the left", FillMethod::Horizontal, 0, true, 0.3f, 0.3f, {0.1f, 0.5f}, {0.5f, 0.5f}},
      {"horizontal from the right", FillMethod::Horizontal, 1, true, 0.3f, 0.3f, {0.9f, 0.5f}, {0.5f, 0.5f}},
      {"vertical from the bottom", FillMethod::Vertical, 0, true, 0.25f, 0.25f, {0.5f, 0.1f}, {0.5f, 0.5f}},
      {"vertical from the top", FillMethod::Vertical, 1, true, 0.25f, 0.25f, {0.5f, 0.9f}, {0.5f, 0.5f}},
      {"radial from the bottom, clockwise", FillMethod::Radial360, 0, true, 0.25f, 0.25f, {0.25f, 0.25f},
       {0.75f, 0.25f}},
      {"radial from the bottom, anticlockwise", FillMethod::Radial360, 0, false, 0.25f, 0.25f, {0.75f, 0.25f},
       {0.25f, 0.25f}},
      {"radial from the top, half", FillMethod::Radial360, 2, true, 0.5f, 0.5f, {0.75f, 0.5f}, {0.25f, 0.5f}},
      {"radial from the left, an eighth", FillMethod::Radial360, 3, true, 0.125f, 0.125f, {0.1f, 0.7f},
       {0.1f, 0.3f}},
      {"radial from the top, a tenth", FillMethod::Radial360, 2, true, 0.1f, tenthArea, {0.552f, 0.795f},
       {0.693f, 0.730f}},
      {"radial, seven eighths", FillMethod::Radial360, 0, true, 0.875f, 0.875f, {0.9f, 0.3f}, {0.55f, 0.1f}},
      {"radial, all", FillMethod::Radial360, 1, true, 1.0f, 1, {0.01f, 0.01f}, {2, 2}},
      {"radial, none", FillMethod::Radial360, 0, true, 0.0f, 0, {2, 2}, {0.5f, 0.1f}},
  };
  GameObject* canvas = MakeCanvas("Canvas");
  RectTransform* r = MakeRect(canvas, "Fill", {0, 0}, {100, 100});
  auto* image = r->gameObject()->AddComponent<Image>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    image->fillMethod = c.method;
    image->fillOrigin = c.origin;
    image->fillClockwise = c.clockwise;
    image->SetFillAmount(c.amount);
    auto tris = image->FillTriangles();
    // Fatal on failure, because the area sum below reads the points in groups of three.
    ASSERT_EQ(tris.size() % 3, 0u);
    float area = 0;
    for (size_t i = 0; i + 2 < tris.size(); i += 3) area += TriangleArea(tris[i], tris[i + 1], tris[i + 2]);
    // Adding the areas gives the covered share only if the triangles do not overlap, so an overlap
    // would also show up here as too large a sum.
    EXPECT_NEAR(area, c.area, 1e-4f);
    if (c.inside.x <= 1) {
      EXPECT_TRUE(InTriangles(tris, c.inside));
    }
    EXPECT_FALSE(InTriangles(tris, c.outside));
  }
  // Amounts above 1 are clamped when set, so the stored field reads exactly 1.
  image->SetFillAmount(7);
  EXPECT_EQ(image->fillAmount, 1);
}

TEST_F(UiTest, PreserveAspectCentresTheSpriteInItsRect) {
  GameObject* canvas = MakeCanvas("Canvas");
  RectTransform* r = MakeRect(canvas, "Picture", {0, 0}, {100, 100});
  auto* image = r->gameObject()->AddComponent<Image>();
  // Only the pixel size is filled in, since the drawing rect depends on the sprite's proportions.
  auto sprite = std::make_shared<SpriteAsset>();
  sprite->width = 200;
  sprite->height = 100;
  image->sprite = sprite;
  EXPECT_EQ(image->DrawRect().height, 100);
  image->preserveAspect = true;
  Rect d = image->DrawRect();
  EXPECT_FLOAT_EQ(d.width, 100);
  EXPECT_FLOAT_EQ(d.height, 50);
  // The 200 x 100 sprite is scaled by 0.5 to fit the width, giving 100 x 50. Centred on the pivot,
  // its lower edge lies at -25.
  EXPECT_FLOAT_EQ(d.y, -25);
}

// ---- scene data and sorting layers ----

struct ClickSink : Component {
  std::vector<int> plays;
  std::vector<bool> toggles;
  void Play(int n) { plays.push_back(n); }
  void Toggled(bool v) { toggles.push_back(v); }
  // The strings are the names that scene files use under "method". Changing one breaks the binding
  // even though the code still compiles.
  static void Reflect(auto& t) {
    t.Method("Play", &ClickSink::Play);
    t.Method("Toggled", &ClickSink::Toggled);
  }
};

TEST_F(UiTest, SceneFileButtonsAndTogglesCallTheirBoundMethods) {
  // Has to come before the load, because the scene names this type for its Controller object.
  rt.registry().Add<ClickSink>("ClickSink");
  // Controller comes after the buttons that target it, so the bindings must not depend on the
  // order of objects in the file. The text is stored under scenes/ but loaded by its bare name.
  rt.resources().AddMemoryText("scenes/UiBindings", R"({"objects": [
    {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas", "sortingLayerName": "modal1"}],
     "children": [
       {"name": "Play", "components": [
         {"type": "RectTransform", "anchoredPosition": [300, 0], "sizeDelta": [200, 100]},
         {"type": "Image", "color": "#FF8800"},
         {"type": "Button", "transition": 2, "onClick": [{"target": "Controller", "method": "Play", "arg": 7}]}]},
       {"name": "Sound", "components": [
         {"type": "RectTransform", "anchoredPosition": [-300, 0], "sizeDelta": [100, 100]},
         {"type": "Image"},
         {"type": "Toggle", "isOn": true, "onValueChanged": [{"target": "Controller", "method": "Toggled"}]}]}
     ]},
    {"name": "Controller", "components": [{"type": "ClickSink"}]}
  ]})");
  // Opened before the load so that a message about a field the components do not know is caught.
  LogCapture logs;
  ASSERT_TRUE(rt.LoadSceneNow("UiBindings", false));
  EXPECT_FALSE(logs.Contains("unknown field"));
  Frame();
  auto* sink = rt.Find("Controller")->GetComponent<ClickSink>();
  auto* play = rt.Find("Play")->GetComponent<Button>();
  EXPECT_EQ(play->transition, Transition::Scale);
  Tap({300, 0});
  Tap({-300, 0});
  EXPECT_EQ(sink->plays, (std::vector<int>{7}));
  // The sound toggle starts on, so its first tap passes false. That binding has no "arg", and the
  // method receives the new value instead.
  EXPECT_EQ(sink->toggles, (std::vector<bool>{false}));
  // A copy keeps its bound call and its own place.
  GameObject* copy = rt.Instantiate(play->gameObject(), Vec3{300, 300, 0}, rt.Find("Canvas"));
  Frame();
  Tap({300, 300});
  EXPECT_EQ(sink->plays, (std::vector<int>{7, 7}));
  EXPECT_NE(copy, play->gameObject());
}

TEST(SortingLayersTest, FileListsTheLayersBackToFront) {
  EXPECT_EQ(SortingLayers::Names(), SortingLayers::BuiltIn());
  EXPECT_LT(SortingLayers::IndexOf("Background"), SortingLayers::IndexOf("Default"));
  EXPECT_LT(SortingLayers::IndexOf("Effects"), SortingLayers::IndexOf("modal1"));
  EXPECT_LT(SortingLayers::IndexOf("modal1"), SortingLayers::IndexOf("modal2"));
  LogCapture logs;
  EXPECT_EQ(SortingLayers::IndexOf("NoSuchLayer"), SortingLayers::IndexOf("Default"));
  // A repeated lookup of the same unknown name falls back to Default again but must not log a
  // second time.
  SortingLayers::IndexOf("NoSuchLayer");
  EXPECT_EQ(logs.Count("NoSuchLayer"), 1u);

  auto bad = std::filesystem::temp_directory_path() / "wp_sorting_layers_bad.json";
  // The four texts are an empty list, a list without Default, broken JSON, and a list with an
  // entry that is not a string.
  for (const char* text : {"{\"layers\": []}", "{\"layers\": [\"A\", \"B\"]}", "[1, 2", "{\"layers\": [\"Default\", 3]}"}) {
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // LoadFile reads it. Opening it again replaces the previous text.
    std::ofstream(bad) << text;
    EXPECT_FALSE(SortingLayers::LoadFile(bad)) << text;
  }
  std::filesystem::remove(bad);
  // A rejected file must leave the list in use untouched. The list is shared, so a partial load
  // here would also change the hit order for other tests in the same process.
  EXPECT_EQ(SortingLayers::Names(), SortingLayers::BuiltIn());
}

}  // namespace ui_test
