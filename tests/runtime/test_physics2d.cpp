// 2D colliders: point tests under full transforms, pointer messages, and bodies with velocity.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/runtime/input.h"
#include "platform/runtime/physics2d.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/ui.h"

using namespace rt;

namespace physics2d_test {

constexpr float kDt = 1.0f / 60;

struct Physics2DTest : ::testing::Test {
  Runtime rt;
  // Bound to the runtime's own input, so it has to be declared after rt: members are initialised
  // in that order.
  Input& in = rt.input();
  std::vector<std::string> log;

  // Converting world points to screen points depends on the screen size, so it is fixed before a
  // test injects a touch.
  void SetUp() override { in.camera().SetScreenSize(2208, 1242); }
  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) rt.Frame(kDt);
  }
  Vec2 Screen(Vec2 world) const { return in.camera().WorldToScreen(world); }
};

// Notes every pointer message its object gets.
struct Recorder : Component {
  // Stays null until a test assigns it; a recorder without a log ignores its messages.
  std::vector<std::string>* log = nullptr;
  void Note(const char* what) {
    if (log) log->push_back(gameObject()->name() + " " + what);
  }
  void OnMouseDown() override { Note("down"); }
  void OnMouseDrag() override { Note("drag"); }
  void OnMouseUp() override { Note("up"); }
};

// ---- point tests ----

TEST_F(Physics2DTest, ShapesContainPointsUnderTheFullTransform) {
  using Make = std::function<Collider2D*(GameObject*)>;
  struct Case {
    const char* name;
    Vec3 position;
    float rotation;
    Vec3 scale;
    Vec3 parentPosition;
    Vec3 parentScale;
    Make make;
    std::vector<Vec2> inside, outside;
  };
  auto box = [](Vec2 size, Vec2 offset = {}) -> Make {
    // Size and offset are captured by value because the maker is called later, in the case loop,
    // when the arguments of box are gone.
    return [size, offset](GameObject* o) -> Collider2D* {
      auto* b = o->AddComponent<BoxCollider2D>();
      b->size = size;
      b->offset = offset;
      return b;
    };
  };
  const Vec3 one{1, 1, 1};
  // In the first case the 40 by 20 box is stretched to 80 by 20 and then turned, so it spans x 90
  // to 110 and y 10 to 90: (100, 89) is inside, (100, 91) outside. Under the scaled parent the
  // centre is 200 + 0.5 * 100 = 250 and the half width 25, so x = 270 is inside and 280 outside.
  const std::vector<Case> cases = {
      {"box rotated a quarter turn and stretched", {100, 50}, 90, {2, 1, 1}, {}, one, box({40, 20}),
       {{100, 50}, {100, 89}, {109, 50}, {105, 15}}, {{100, 91}, {111, 50}, {60, 50}}},
      {"box rotated 45 degrees", {}, 45, one, {}, one, box({100, 100}), {{0, 70}, {35, 35}, {-70, 0}},
       {{0, 72}, {50, 50}}},
      {"box with an offset", {}, 0, one, {}, one, box({20, 20}, {50, 0}), {{50, 0}, {59, 9}}, {{0, 0}, {61, 0}}},
      {"box mirrored with an offset", {}, 0, {-1, 1, 1}, {}, one, box({20, 20}, {50, 0}), {{-50, 0}}, {{50, 0}}},
      {"box under a scaled, moved parent", {100, 0}, 0, one, {200, 0}, {0.5f, 0.5f, 1}, box({100, 100}),
       {{250, 0}, {270, 24}}, {{280, 0}, {300, 0}}},
      {"box with z scale zero", {}, 0, {1, 1, 0}, {}, one, box({100, 100}), {{0, 0}, {49, 49}}, {{51, 0}}},
      {"box scaled to zero on x", {}, 0, {0, 1, 1}, {}, one, box({100, 100}), {}, {{0, 0}, {0, 10}, {1e-9f, 0}}},
      {"box scaled to zero on y", {}, 0, {1, 0, 1}, {}, one, box({100, 100}), {}, {{0, 0}, {10, 0}}},
      {"box under a parent scaled to zero", {}, 0, one, {}, {0, 0, 1}, box({100, 100}), {}, {{0, 0}}},
      {"box of zero width", {}, 0, one, {}, one, box({0, 100}), {}, {{0, 0}, {0, 10}}},
      {"circle under a non-uniform scale", {}, 0, {2, 1, 1}, {}, one,
       [](GameObject* o) -> Collider2D* {
         auto* c = o->AddComponent<CircleCollider2D>();
         // Scaled by 2 on x, the circle becomes an ellipse with half axes 100 and 50. The point
         // (75, 40) is outside, since 0.75 squared plus 0.8 squared is about 1.2, although it lies
         // within the bounding box.
         c->radius = 50;
         return c;
       },
       {{90, 0}, {0, 45}, {-99, 0}}, {{0, 60}, {101, 0}, {75, 40}}},
      {"concave polygon", {}, 0, one, {}, one,
       [](GameObject* o) -> Collider2D* {
         auto* p = o->AddComponent<PolygonCollider2D>();
         // An L shape: (80, 80) lies in the notch, inside the bounding box but outside the
         // outline.
         p->points = {{0, 0}, {100, 0}, {100, 40}, {40, 40}, {40, 100}, {0, 100}};
         return p;
       },
       {{20, 80}, {80, 20}, {10, 10}}, {{80, 80}, {-1, 50}, {50, 101}}},
      {"polygon of two points", {}, 0, one, {}, one,
       [](GameObject* o) -> Collider2D* {
         auto* p = o->AddComponent<PolygonCollider2D>();
         // Two points enclose no area, so not even a point on the line between them counts as
         // inside.
         p->points = {{0, 0}, {10, 0}};
         return p;
       },
       {}, {{0, 0}, {5, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every shape gets a parent, with an identity transform where the case asks for none, so one
    // path covers both local and inherited transforms.
    GameObject* parent = rt.CreateObject("Parent");
    parent->transform().SetLocalPosition(c.parentPosition);
    parent->transform().SetLocalScale(c.parentScale);
    GameObject* o = rt.CreateObject("Shape", parent);
    o->transform().SetLocalPosition(c.position);
    o->transform().SetLocalRotation(c.rotation);
    o->transform().SetLocalScale(c.scale);
    Collider2D* col = c.make(o);
    for (Vec2 p : c.inside) EXPECT_TRUE(col->OverlapPoint(p)) << "inside " << p.x << "," << p.y;
    for (Vec2 p : c.outside) EXPECT_FALSE(col->OverlapPoint(p)) << "outside " << p.x << "," << p.y;
    // NaN compares false with everything, so a test written as "reject when beyond the edge" would
    // accept it.
    EXPECT_FALSE(col->OverlapPoint({NAN, 0}));
    col->SetEnabled(false);
    for (Vec2 p : c.inside) EXPECT_FALSE(col->OverlapPoint(p)) << "disabled " << p.x << "," << p.y;
    // The child goes with its parent, and the frame removes both before the next shape is built at
    // much the same place.
    rt.Destroy(parent);
    Frame();
  }
}

TEST_F(Physics2DTest, OverlapPointPicksTheFrontmostCollider) {
  auto make = [&](const char* name, float z) {
    GameObject* o = rt.CreateObject(name);
    o->transform().SetLocalPosition({0, 0, z});
    o->AddComponent<BoxCollider2D>()->size = {100, 100};
    return o;
  };
  GameObject* back = make("Back", 0);
  // A smaller z is nearer to the viewer, so this one wins although another collider is created
  // after it.
  GameObject* selected = make("Selected", -1);
  GameObject* later = make("Later", 0);
  EXPECT_EQ(Physics2D::OverlapPoint({0, 0})->gameObject(), selected);
  selected->SetActive(false);
  // At equal depth the object later in the hierarchy is in front.
  EXPECT_EQ(Physics2D::OverlapPoint({0, 0})->gameObject(), later);
  auto all = Physics2D::OverlapPointAll(rt, {0, 0});
  ASSERT_EQ(all.size(), 2u);
  // The list runs from front to back and leaves out the inactive object, so Back comes second.
  EXPECT_EQ(all[1]->gameObject(), back);
  EXPECT_EQ(Physics2D::OverlapPoint({500, 0}), nullptr);
}

// ---- pointer messages ----

TEST_F(Physics2DTest, PressGoesToTheFrontmostAndDragAndReleaseToThePressedOne) {
  struct Case {
    const char* name;
    void (*setup)(GameObject* back, GameObject* sticker, GameObject* selected);
    const char* pressed;
  };
  const Case cases[] = {
      {"later in hierarchy at the same depth", [](GameObject*, GameObject*, GameObject* sel) { sel->SetActive(false); },
       "Sticker"},
      {"nearer the viewer wins over hierarchy", [](GameObject*, GameObject*, GameObject*) {}, "Selected"},
      {"disabled collider is skipped",
       [](GameObject*, GameObject* st, GameObject* sel) {
         sel->SetActive(false);
         st->GetComponent<BoxCollider2D>()->SetEnabled(false);
       },
       "Back"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Destroy leaves the root list alone until the frame, so it may be called while walking that
    // list.
    for (auto& r : rt.roots()) rt.Destroy(r.get());
    Frame();
    log.clear();
    auto make = [&](const char* name, float z, Vec2 size) {
      GameObject* o = rt.CreateObject(name);
      o->transform().SetLocalPosition({0, 0, z});
      o->AddComponent<BoxCollider2D>()->size = size;
      o->AddComponent<Recorder>()->log = &log;
      return o;
    };
    // Covers x up to 1000 and y up to 500, so even this large collider does not reach the drag
    // point (1080, 600).
    GameObject* back = make("Back", 0, {2000, 1000});
    // Created before the sticker, so it can win the press only by its depth of -1.
    GameObject* selected = make("Selected", -1, {100, 100});
    GameObject* sticker = make("Sticker", 0, {100, 100});
    c.setup(back, sticker, selected);

    in.InjectTouch(0, TouchPhase::Began, Screen({0, 0}));
    Frame();
    // The pointer leaves every collider; the pressed one still gets the drag frames and the release.
    in.InjectTouch(0, TouchPhase::Moved, Screen({1080, 600}));
    Frame(2);
    in.InjectTouch(0, TouchPhase::Ended, Screen({1080, 600}));
    Frame(2);
    std::string p = c.pressed;
    // The list is exact. The pointer moves once but is held for two frames, which gives two drags;
    // the extra frame after the release adds nothing.
    EXPECT_EQ(log, (std::vector<std::string>{p + " down", p + " drag", p + " drag", p + " up"}));
  }
}

struct Second : Component {
  int downs = 0;
  void OnMouseDown() override { ++downs; }
};

TEST_F(Physics2DTest, EveryEnabledComponentOfThePressedObjectHearsAndUiDoesNotBlock) {
  GameObject* canvas = rt.CreateObject("Canvas");
  canvas->AddComponent<RectTransform>();
  canvas->AddComponent<Canvas>();
  GameObject* blocker = rt.CreateObject("Blocker", canvas);
  // Stretched over the whole canvas, the image covers the point that is pressed; the
  // IsPointerOverUI check below confirms it before the click.
  blocker->AddComponent<RectTransform>()->SetAnchor(AnchorPreset::StretchAll);
  blocker->AddComponent<Image>();

  GameObject* piece = rt.CreateObject("Piece");
  piece->AddComponent<BoxCollider2D>()->size = {100, 100};
  piece->AddComponent<Recorder>()->log = &log;
  auto* second = piece->AddComponent<Second>();
  // A second component of the same type on the same object: messages go to components one by one,
  // and being disabled silences this one alone.
  auto* off = piece->AddComponent<Second>();
  off->SetEnabled(false);

  EXPECT_TRUE(in.IsPointerOverUI(Screen({0, 0})));
  in.InjectMouseButton(true, Screen({0, 0}));
  // Press and release are injected before any frame runs. Both must still arrive, in order, and
  // with no drag between them.
  in.InjectMouseButton(false, Screen({0, 0}));
  Frame(3);
  EXPECT_EQ(log, (std::vector<std::string>{"Piece down", "Piece up"}));
  EXPECT_EQ(second->downs, 1);
  EXPECT_EQ(off->downs, 0);
}

TEST_F(Physics2DTest, PressedObjectHiddenOrDestroyedGetsNoMoreMessages) {
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyed" : "hidden");
    log.clear();
    GameObject* o = rt.CreateObject("Piece");
    o->AddComponent<BoxCollider2D>()->size = {100, 100};
    o->AddComponent<Recorder>()->log = &log;
    in.InjectTouch(0, TouchPhase::Began, Screen({0, 0}));
    // This frame delivers the press, so the object is already the pressed one when it is hidden or
    // destroyed.
    Frame();
    if (destroy) rt.Destroy(o);
    else o->SetActive(false);
    Frame();
    in.InjectTouch(0, TouchPhase::Ended, Screen({0, 0}));
    Frame(2);
    EXPECT_EQ(log, (std::vector<std::string>{"Piece down"}));
    // The hidden piece still exists and would remain for the second pass, so it is removed here;
    // the destroyed one must not be touched again.
    if (!destroy) rt.Destroy(o);
    Frame();
  }
}

// ---- bodies ----

TEST_F(Physics2DTest, BodiesMoveByVelocityTimesScaledTime) {
  struct Case {
    const char* name;
    RigidbodyType2D type;
    float gravityScale;
    float timeScale;
    bool active;
  };
  const Case cases[] = {
      {"floating balloon", RigidbodyType2D::Dynamic, 0, 1, true},
      {"paused game", RigidbodyType2D::Dynamic, 0, 0, true},
      {"slow motion", RigidbodyType2D::Dynamic, 0, 0.5f, true},
      {"falling", RigidbodyType2D::Dynamic, 1, 1, true},
      {"kinematic ignores gravity", RigidbodyType2D::Kinematic, 1, 1, true},
      {"static never moves", RigidbodyType2D::Static, 0, 1, true},
      {"inactive object", RigidbodyType2D::Dynamic, 0, 1, false},
  };
  const int frames = 60;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* o = rt.CreateObject("Balloon");
    o->transform().SetLocalPosition({10, -100, 5});
    auto* body = o->AddComponent<Rigidbody2D>();
    body->bodyType = c.type;
    body->gravityScale = c.gravityScale;
    body->velocity = {0, 450};
    o->SetActive(c.active);
    rt.time().timeScale = c.timeScale;
    Frame(frames);
    // Restored before the next case, since the time scale belongs to the runtime and not to the
    // body.
    rt.time().timeScale = 1;

    float dt = kDt * c.timeScale;
    float expected = 0;
    if (c.active && c.type != RigidbodyType2D::Static) {
      // At full speed this is 450 / 60 * 60 = 450 units, at half speed 225. Paused, dt is 0 and so
      // is the distance.
      expected = 450 * dt * frames;
      // The formula below follows the stepping: each frame adds gravity to the velocity and then
      // moves by it, so frame k falls k * g * dt * dt. The sum over 60 frames is 1830 / 3600,
      // about 0.508 g, and not the 0.5 g of continuous motion.
      if (c.type == RigidbodyType2D::Dynamic)
        expected += Physics2D::gravity.y * c.gravityScale * dt * dt * frames * (frames + 1) / 2;
    }
    Vec3 p = o->transform().position();
    EXPECT_NEAR(p.y - -100, expected, 0.05f);
    // Compared exactly: a body without sideways velocity must leave x alone, and moving in 2D must
    // keep the depth.
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.z, 5);
    rt.Destroy(o);
    Frame();
  }
}

TEST_F(Physics2DTest, BodyOverlapPointCoversItsOwnCollidersOnly) {
  GameObject* balloon = rt.CreateObject("Balloon");
  balloon->transform().SetLocalPosition({500, 0});
  auto* body = balloon->AddComponent<Rigidbody2D>();
  GameObject* shape = rt.CreateObject("Body", balloon);
  auto* circle = shape->AddComponent<CircleCollider2D>();
  circle->radius = 40;
  // Puts the circle's centre at (500, 60) in the world, so it covers y from 20 to 100 on its axis
  // and contains (500, 90) but not (500, -40).
  circle->offset = {0, 60};
  GameObject* string = rt.CreateObject("String", shape);
  // Two levels below the body and still part of it. It reaches from y -50 to 50, so (500, -40) is
  // covered by this box alone.
  string->AddComponent<BoxCollider2D>()->size = {10, 100};
  GameObject* other = rt.CreateObject("Other", balloon);
  // With a body of its own, this child keeps its collider for itself: a collider belongs to the
  // nearest body at or above it.
  other->AddComponent<Rigidbody2D>();
  other->AddComponent<BoxCollider2D>()->size = {1000, 1000};

  EXPECT_TRUE(body->OverlapPoint({500, 90}));
  EXPECT_TRUE(body->OverlapPoint({500, -40}));
  EXPECT_FALSE(body->OverlapPoint({700, 0}));  // only the other body's collider is there
  EXPECT_EQ(body->attachedColliders().size(), 2u);
  EXPECT_EQ(circle->attachedRigidbody(), body);
  // Colliders of inactive objects drop out at once, with no frame in between, and the point only
  // the string covered is free.
  string->SetActive(false);
  EXPECT_FALSE(body->OverlapPoint({500, -40}));
}

}  // namespace physics2d_test
