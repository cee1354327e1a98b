// Lifecycle semantics that games rely on: deferred start, order, destroy safety, deferred scene loads, Refs.
#include <gtest/gtest.h>

#include "platform/runtime/registry.h"
#include "platform/runtime/resources.h"
#include "platform/runtime/runtime.h"

using namespace rt;

namespace lifecycle_test {

// Probes are built by AddComponent and have no way to reach the fixture, so they share this
// pointer. It points at the fixture's vector between SetUp and TearDown; outside that span it is
// null and Note drops the text.
std::vector<std::string>* g_log = nullptr;
void Note(const std::string& s) {
  if (g_log) g_log->push_back(s);
}

struct Probe : Component {
  std::string tag;
  int seenValue = -1;
  int value = 0;
  int updates = 0;
  void Awake() override {
    // On an active object Awake runs inside AddComponent, before Make can assign the tag, so the
    // name has to be taken here for "awake" and "enable" to be logged under it.
    tag = gameObject()->name();
    Note("awake " + tag);
  }
  void OnEnable() override { Note("enable " + tag); }
  void Start() override {
    // Copies what Start could see at that moment. The default of -1 tells "Start has not run"
    // apart from a value of 0.
    seenValue = value;
    Note("start " + tag);
  }
  void Update() override {
    ++updates;
    // Later updates are only counted, so the log holds one entry to compare positions with,
    // however many frames run.
    if (updates == 1) Note("first update " + tag);
  }
  void OnDisable() override { Note("disable " + tag); }
  void OnDestroy() override { Note("destroy " + tag); }
};

struct LifecycleTest : ::testing::Test {
  Runtime rt;
  std::vector<std::string> log;
  void SetUp() override { g_log = &log; }
  // Members are destroyed in reverse order, log before rt. A handler that runs while rt is torn
  // down would write to a dead vector if the pointer were still set.
  void TearDown() override { g_log = nullptr; }
  Probe* Make(const std::string& name, GameObject* parent = nullptr) {
    auto* o = rt.CreateObject(name, parent);
    auto* p = o->AddComponent<Probe>();
    // Under an inactive parent Awake has not run yet, so the tag is still empty until this line
    // fills it.
    p->tag = name;
    return p;
  }
  // A missing entry gives log.size(), one past the last index. Tests check presence against that
  // value, and EXPECT_LT with a missing first entry fails because no result is larger.
  size_t IndexOf(const std::string& s) const {
    return static_cast<size_t>(std::find(log.begin(), log.end(), s) - log.begin());
  }
};

TEST_F(LifecycleTest, StartIsDeferredAndSeesFieldsSetAfterCreation) {
  Probe* p = Make("a");
  EXPECT_EQ(log, (std::vector<std::string>{"awake a", "enable a"}));
  p->value = 42;  // set after creation, before the next frame
  rt.Frame(1.0f / 60);
  EXPECT_EQ(p->seenValue, 42);
  EXPECT_LT(IndexOf("start a"), IndexOf("first update a"));
}

TEST_F(LifecycleTest, ParentsStartBeforeChildrenAndFirstUpdateFollowsAllStarts) {
  GameObject* root = rt.CreateObject("template");
  auto* parent = root->AddComponent<Probe>();
  // Awake has already logged this probe as "template"; entries made from here on, such as "start
  // parent", use the new tag.
  parent->tag = "parent";
  auto* child = rt.CreateObject("child", root)->AddComponent<Probe>();
  child->tag = "child";
  // Instantiating copies nothing here (unregistered type): build the order from live objects instead.
  rt.Frame(1.0f / 60);
  EXPECT_LT(IndexOf("start parent"), IndexOf("start child"));
  // The parent's first update must come after even the child's start, so starting is a separate
  // pass over the objects and not a step taken just before each one's update.
  EXPECT_LT(IndexOf("start child"), IndexOf("first update parent"));
}

TEST_F(LifecycleTest, InactiveObjectStartsOnlyWhenActivated) {
  GameObject* holder = rt.CreateObject("holder");
  // Deactivated before the probe exists, so AddComponent meets an inactive hierarchy and has to
  // hold Awake back.
  holder->SetActive(false);
  Probe* p = Make("late", holder);
  rt.Frame(1.0f / 60);
  EXPECT_EQ(IndexOf("awake late"), log.size()) << "no Awake while inactive";
  // Waking is immediate: the next check finds "awake late" with no frame in between, while Start
  // still waits for a frame.
  holder->SetActive(true);
  EXPECT_NE(IndexOf("awake late"), log.size());
  rt.Frame(1.0f / 60);
  EXPECT_TRUE(p->started());
  holder->SetActive(false);
  EXPECT_NE(IndexOf("disable late"), log.size());
  int updates = p->updates;
  rt.Frame(1.0f / 60);
  EXPECT_EQ(p->updates, updates) << "inactive objects get no Update";
}

struct SelfDestroyer : Component {
  int afterDestroy = 0;
  void Update() override {
    Runtime::Current().Destroy(gameObject());
    afterDestroy = 1;  // still safe to touch own memory in the same handler
    Runtime::Current().Destroy(gameObject());  // twice is harmless
  }
};

TEST_F(LifecycleTest, DestroyDuringHandlerIsSafeAndRefsEmptyAtOnce) {
  GameObject* o = rt.CreateObject("victim");
  auto* d = o->AddComponent<SelfDestroyer>();
  Probe* child = Make("kid", o);
  // The raw pointers o and child dangle once the objects are freed, so only these Refs can be
  // asked about them after the frames.
  Ref<GameObject> ref(o);
  Ref<Probe> childRef(child);
  rt.Frame(1.0f / 60);  // start
  rt.Frame(1.0f / 60);  // Update destroys
  EXPECT_FALSE(ref);
  EXPECT_FALSE(childRef);
  EXPECT_TRUE(ref.IsDestroyed());
  // Only the parent was passed to Destroy, so this entry shows that destruction reaches the
  // children and runs their OnDestroy.
  EXPECT_NE(IndexOf("destroy kid"), log.size());
  EXPECT_EQ(rt.roots().size(), 0u) << "freed at the end of the frame";
  (void)d;
}

TEST_F(LifecycleTest, DestroyingChildrenWhileIteratingThemIsSafe) {
  GameObject* parent = rt.CreateObject("parent");
  for (int i = 0; i < 5; ++i) Make("c" + std::to_string(i), parent);
  // The loop walks the live child list, so Destroy may not erase from it at once; that would
  // invalidate the iterator in use.
  for (auto& c : parent->children()) rt.Destroy(c.get());
  // Added before any frame has cleaned up, so the cleanup must drop the five destroyed children
  // and keep these three in their order, leaving n0 at index 0.
  for (int i = 0; i < 3; ++i) Make("n" + std::to_string(i), parent);
  rt.Frame(1.0f / 60);
  ASSERT_EQ(parent->transform().childCount(), 3u);
  EXPECT_EQ(parent->transform().GetChild(0)->gameObject()->name(), "n0");
}

TEST_F(LifecycleTest, ExceptionInUpdateIsLoggedAndTheFrameGoesOn) {
  struct Thrower : Component {
    void Update() override { throw std::runtime_error("boom"); }
  };
  // Created ahead of the good probe, so an exception that broke out of the update loop could keep
  // that probe from being updated.
  rt.CreateObject("bad")->AddComponent<Thrower>();
  Probe* after = Make("good");
  LogCapture cap;
  rt.Frame(1.0f / 60);
  rt.Frame(1.0f / 60);
  EXPECT_TRUE(cap.Contains("boom"));
  EXPECT_GT(after->updates, 0);
  EXPECT_GT(rt.escapedExceptions(), 0u);
}

TEST_F(LifecycleTest, SceneLoadRequestedInHandlerHappensAtEndOfFrame) {
  // The text is stored under "scenes/Next" but loaded as "Next": the scene loader adds the folder
  // itself.
  rt.resources().AddMemoryText("scenes/Next", R"({"objects":[{"name":"NextRoot"}]})");
  struct Loader : Component {
    bool sawOldSceneAfterCall = false;
    void Update() override {
      Runtime::Current().LoadScene("Next");
      sawOldSceneAfterCall = Runtime::Current().Find("old") != nullptr;
    }
  };
  GameObject* old = rt.CreateObject("old");
  auto* loader = old->AddComponent<Loader>();
  // The loader sits on an object that its own scene load removes, so its raw pointer cannot be
  // used after the frames.
  Ref<Loader> loaderRef(loader);
  GameObject* keep = rt.CreateObject("keeper");
  rt.DontDestroyOnLoad(keep);
  rt.Frame(1.0f / 60);
  rt.Frame(1.0f / 60);
  EXPECT_FALSE(loaderRef) << "the old scene is gone after the frame";
  EXPECT_NE(rt.Find("NextRoot"), nullptr);
  EXPECT_NE(rt.Find("keeper"), nullptr) << "persistent objects survive";
  EXPECT_EQ(rt.activeSceneName(), "Next");
}

TEST_F(LifecycleTest, AdditiveSceneLoadsOverAndUnloads) {
  rt.resources().AddMemoryText("scenes/Base", R"({"objects":[{"name":"BaseRoot"}]})");
  rt.resources().AddMemoryText("scenes/Overlay", R"({"objects":[{"name":"OverlayRoot"}]})");
  rt.LoadScene("Base");
  rt.Frame(0.016f);
  // The second argument makes the load additive: Base keeps its objects and stays the active
  // scene. The request is carried out by the next Frame, as is the unload below.
  rt.LoadScene("Overlay", true);
  rt.Frame(0.016f);
  EXPECT_NE(rt.Find("BaseRoot"), nullptr);
  EXPECT_NE(rt.Find("OverlayRoot"), nullptr);
  EXPECT_EQ(rt.activeSceneName(), "Base");
  rt.UnloadScene("Overlay");
  rt.Frame(0.016f);
  EXPECT_EQ(rt.Find("OverlayRoot"), nullptr);
  EXPECT_NE(rt.Find("BaseRoot"), nullptr);
}

TEST_F(LifecycleTest, ReparentKeepsWorldPositionAndZeroScaleIsSafe) {
  GameObject* a = rt.CreateObject("a");
  a->transform().SetLocalPosition({100, 50, 0});
  a->transform().SetLocalScale(2);
  a->transform().SetLocalRotation(90);
  GameObject* b = rt.CreateObject("b");
  b->transform().SetPosition({10, 20, 3});
  // The local position has to be recomputed through the inverse of the parent. The world offset
  // (-90, -30), turned back by 90 degrees and halved, gives local (-15, 45), which maps to (10,
  // 20) again.
  b->transform().SetParent(&a->transform());
  Vec3 p = b->transform().position();
  EXPECT_NEAR(p.x, 10, 1e-3);
  EXPECT_NEAR(p.y, 20, 1e-3);
  EXPECT_NEAR(p.z, 3, 1e-3);
  // With x scaled to 0 many local points share one world point, so there is no inverse and the
  // conversion returns an empty optional instead of dividing by zero.
  a->transform().SetLocalScale({0, 1, 1});
  EXPECT_FALSE(b->transform().InverseTransformPoint({1, 1}).has_value());
  b->transform().SetPosition({5, 5, 0});  // no NaN, no crash: stays where it was
  EXPECT_TRUE(std::isfinite(b->transform().localPosition().x));
}


// Stage systems may add and remove systems, themselves included, while they run: the running one finishes with
// its own state intact, a removed one runs no more, and one added for the same stage runs from this frame on.
TEST(StageSystems, AddingAndRemovingSystemsWhileTheyRunIsSafe) {
  Runtime rt;
  std::vector<std::string> ran;
  int added = 0, removable = 0;
  // Systems of one stage run in the order they were added, so this one records its run before the
  // next one removes it.
  removable = rt.AddSystem(FrameStage::Late, [&] { ran.push_back("removable"); });
  int self = 0;
  // The ids are captured by reference because self gets its value only when AddSystem returns; a
  // copy would still hold 0. The tag lives inside the closure itself.
  self = rt.AddSystem(FrameStage::Late, [&, tag = std::string("self")] {
    // Growing the list may move its storage; the captured string must survive the call.
    for (int i = 0; i < 64; ++i) rt.AddSystem(FrameStage::Render, [] {});
    added = rt.AddSystem(FrameStage::Late, [&] { ran.push_back("added"); });
    rt.RemoveSystem(removable);
    // The running system removes itself and then reads its captured tag, so its closure must stay
    // alive until the call returns.
    rt.RemoveSystem(self);
    ran.push_back(tag);
  });
  rt.Frame(1.0f / 60);
  EXPECT_EQ(ran, (std::vector<std::string>{"removable", "self", "added"}));
  ran.clear();
  rt.Frame(1.0f / 60);
  EXPECT_EQ(ran, (std::vector<std::string>{"added"}));
  rt.RemoveSystem(added);
  ran.clear();
  rt.Frame(1.0f / 60);
  EXPECT_TRUE(ran.empty());
}

}  // namespace lifecycle_test
