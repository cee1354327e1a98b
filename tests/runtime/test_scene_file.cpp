// Scene and template files: binding, references, copies, and the messages for bad input.
#include <gtest/gtest.h>

#include "platform/runtime/log.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/resources.h"
#include "platform/runtime/runtime.h"

using namespace rt;

namespace scene_file_test {

// A plain value type rather than a component: its own Reflect is what lets the JSON objects in a
// list such as Card::Rows be bound, so {"Key":"a","Count":2} becomes one Row.
struct Row {
  std::string Key;
  int Count = 0;
  static void Reflect(auto& b) {
    b.Field("Key", &Row::Key);
    b.Field("Count", &Row::Count);
  }
};

// Covers the value kinds these tests bind, from numbers and colors to references, lists and nested
// structs. The three int counters are left out of Reflect, so a scene file cannot set them; they
// change only through the card's own methods.
struct Card : Component {
  float FinalScale = 1;
  bool IsFaceUp = false;
  std::string Label;
  Vec3 Offset;
  Color Tint;
  Ref<GameObject> Back;
  Ref<Card> Partner;
  std::vector<Ref<GameObject>> Items;
  std::vector<Row> Rows;
  Prefab Spawn;
  int clicks = 0;
  int lastArg = 0;
  int startedWithScale100 = 0;
  void Clicked() { ++clicks; }
  void ClickedWith(int n) { lastArg = n; }
  // Keeps the scale as it was when Start ran: a value of 3 is stored as 300, the default of 1 as
  // 100. Later changes to FinalScale do not alter the record.
  void Start() override { startedWithScale100 = static_cast<int>(FinalScale * 100); }
  // The strings given here are the keys and method names a scene file uses, and they reappear in
  // error paths such as "A > Card.Rows[0].Key". Renaming one breaks the JSON texts and expected
  // messages below.
  static void Reflect(auto& t) {
    t.Field("FinalScale", &Card::FinalScale);
    t.Field("IsFaceUp", &Card::IsFaceUp);
    t.Field("Label", &Card::Label);
    t.Field("Offset", &Card::Offset);
    t.Field("Tint", &Card::Tint);
    t.Field("Back", &Card::Back);
    t.Field("Partner", &Card::Partner);
    t.Field("Items", &Card::Items);
    t.Field("Rows", &Card::Rows);
    t.Field("Spawn", &Card::Spawn);
    t.Method("Clicked", &Card::Clicked);
    t.Method("ClickedWith", &Card::ClickedWith);
  }
};

// Plays the part of a button: the scene file fills onClick, and Fire hands the list to the
// registry of the current Runtime, which finds the target methods by name.
struct Clicker : Component {
  std::vector<PersistentCall> onClick;
  void Fire() { Runtime::Current().registry().Invoke(onClick); }
  static void Reflect(auto& t) { t.Field("onClick", &Clicker::onClick); }
};

// GoogleTest builds a new fixture object for each test, so objects, templates and registered types
// do not carry over between tests.
struct SceneFileTest : ::testing::Test {
  Runtime rt;
  // Types have to be registered before a scene that names them is loaded; a name the registry does
  // not know is reported as an unknown component type.
  void SetUp() override {
    rt.registry().Add<Card>("Card");
    rt.registry().Add<Clicker>("Clicker");
  }
  // Stores the text in memory under "scenes/", then loads it by its bare name, so the text given
  // for "Bad" is reported as scenes/Bad.json. The result is false when the loader reported a
  // problem.
  bool Load(const std::string& name, const std::string& text) {
    rt.resources().AddMemoryText("scenes/" + name, text);
    return rt.LoadSceneNow(name, false);
  }
};

// Board refers to its own child and to Other, both of which come later in the text, so references
// can be resolved only once the objects they name exist.
TEST_F(SceneFileTest, BindsFieldsReferencesAndCalls) {
  ASSERT_TRUE(Load("S", R"({"objects":[
    {"name":"Board","position":[10,20,1],"scale":[2,3],"rotation":45,"components":[
      {"type":"Card","FinalScale":1.5,"IsFaceUp":true,"Label":"perro","Offset":[1,2],"Tint":"#FF000080",
       "Back":{"ref":"Board/Back"},"Partner":{"ref":"Other","component":"Card"},
       "Items":[{"ref":"Board"},{"ref":"Board/Back"}],"Rows":[{"Key":"a","Count":2},{"Key":"b"}]}],
     "children":[{"name":"Back","active":false}]},
    {"name":"Other","components":[{"type":"Card"}]},
    {"name":"Button","components":[{"type":"Clicker","onClick":[
      {"target":"Board","method":"Clicked"},{"target":"Board","component":"Card","method":"ClickedWith","arg":7}]}]}
  ]})"));
  GameObject* board = rt.Find("Board");
  ASSERT_NE(board, nullptr);
  auto* card = board->GetComponent<Card>();
  EXPECT_FLOAT_EQ(card->FinalScale, 1.5f);
  EXPECT_TRUE(card->IsFaceUp);
  EXPECT_EQ(card->Label, "perro");
  // Two numbers are enough for a vector. The missing z is 0 for an offset but 1 for the scale
  // checked below, where [2,3] gives (2, 3, 1).
  EXPECT_EQ(card->Offset, Vec3(1, 2, 0));
  // The last hex pair is alpha: 0x80 is 128 of 255, about 0.502, which is why the check allows a
  // tolerance.
  EXPECT_NEAR(card->Tint.a, 0.5f, 0.01f);
  EXPECT_EQ(card->Back.get(), board->transform().Find("Back")->gameObject());
  EXPECT_EQ(card->Partner.get(), rt.Find("Other")->GetComponent<Card>());
  ASSERT_EQ(card->Items.size(), 2u);
  ASSERT_EQ(card->Rows.size(), 2u);
  EXPECT_EQ(card->Rows[0].Count, 2);
  EXPECT_EQ(board->transform().localScale(), Vec3(2, 3, 1));
  EXPECT_FLOAT_EQ(board->transform().localRotation(), 45);
  EXPECT_FALSE(card->Back->activeSelf());
  // The first call names just the target object and a method, the second also names the component
  // and passes 7. One Fire must run both.
  rt.Find("Button")->GetComponent<Clicker>()->Fire();
  EXPECT_EQ(card->clicks, 1);
  EXPECT_EQ(card->lastArg, 7);
}

// The path "Pair/Back" in the template has to lead to the Back of the same copy. Comparing a with
// b shows that the two copies do not share a child.
TEST_F(SceneFileTest, TemplatesCopyWithInternalReferencesRemapped) {
  rt.resources().AddMemoryText("prefab/Pair", R"({"objects":[{"name":"Pair","components":[
      {"type":"Card","Back":{"ref":"Pair/Back"},"Partner":{"ref":"Pair/Back","component":"Card"}}],
    "children":[{"name":"Back","components":[{"type":"Card","FinalScale":2}]}]}]})");
  GameObject* a = rt.InstantiateTemplate("prefab/Pair", {100, 0, 0});
  GameObject* b = rt.InstantiateTemplate("prefab/Pair");
  ASSERT_TRUE(a && b);
  auto* ca = a->GetComponent<Card>();
  EXPECT_EQ(ca->Back.get(), a->transform().Find("Back")->gameObject()) << "points into its own copy";
  EXPECT_EQ(ca->Partner.get(), a->transform().Find("Back")->gameObject()->GetComponent<Card>());
  EXPECT_NE(ca->Back.get(), b->GetComponent<Card>()->Back.get());
  EXPECT_FLOAT_EQ(a->transform().position().x, 100);

  // A template changed at run time hands its new values to later copies.
  GameObject* proto = rt.LoadTemplate("prefab/Pair");
  proto->GetComponent<Card>()->Label = "changed";
  GameObject* c = rt.InstantiateTemplate("prefab/Pair");
  EXPECT_EQ(c->GetComponent<Card>()->Label, "changed");
  EXPECT_FALSE(proto->GetComponent<Card>()->started()) << "templates are never awake";

  // Fields set after instantiating are seen by Start.
  c->GetComponent<Card>()->FinalScale = 3;
  // Start runs in this frame and not inside InstantiateTemplate, so it reads the 3 written above
  // and stores 300.
  rt.Frame(0.016f);
  EXPECT_EQ(c->GetComponent<Card>()->startedWithScale100, 300);
}

TEST_F(SceneFileTest, InstanceNodesAndLiveCopies) {
  rt.resources().AddMemoryText("prefab/Curtain", R"({"objects":[{"name":"Curtain","position":[0,1560],
    "components":[{"type":"Card","Label":"curtain"}]}]})");
  // The node's own name and position replace those of the template, so y is 900 and not 1560,
  // while the component and its label still come from the template.
  ASSERT_TRUE(Load("S", R"({"objects":[{"name":"Courtain","instance":"prefab/Curtain","position":[0,900]}]})"));
  GameObject* c = rt.Find("Courtain");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetComponent<Card>()->Label, "curtain");
  EXPECT_FLOAT_EQ(c->transform().position().y, 900);
  // Copies a live scene object instead of a template, so the label has to survive a second step of
  // copying.
  GameObject* copy = rt.Instantiate(c);
  EXPECT_EQ(copy->GetComponent<Card>()->Label, "curtain");
}

TEST_F(SceneFileTest, BadInputNamesTheFileAndThePlace) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Paths in the messages run from the object to the field. A component of unknown type is named
  // by its index, as in components[0], a known one by its type, as in Card.Back.
  const Case cases[] = {
      {R"({"objects":[{"name":"A",}]})", "scenes/Bad.json: malformed JSON at line 1"},
      {R"({"objects":[{"name":"A","components":[{"type":"NoSuchThing"}]}]})", "A > components[0]: unknown component type \"NoSuchThing\""},
      {R"({"objects":[{"name":"A","components":[{"type":"Card","Back":{"ref":"A/Missing"}}]}]})", "A > Card.Back: no object at path \"A/Missing\""},
      {R"({"objects":[{"name":"A","components":[{"type":"Card","FinalScale":"big"}]}]})", "A > Card.FinalScale: expected a number, found string"},
      {R"({"objects":[{"name":"A","components":[{"type":"Card","Nope":1}]}]})", "unknown field \"Nope\""},
      {R"({"objects":[{"name":"A","components":[{"type":"Card","Rows":[{"Key":5}]}]}]})", "A > Card.Rows[0].Key: expected a string"},
      {R"({"stuff":[]})", "expected an object with an \"objects\" array"},
  };
  for (const Case& c : cases) {
    // A new capture for each case keeps a message from an earlier case from satisfying this one.
    LogCapture cap;
    EXPECT_FALSE(Load("Bad", c.text)) << c.text;
    EXPECT_TRUE(cap.Contains(c.expected)) << "expected \"" << c.expected << "\" for " << c.text << "\ngot: "
                                          << (cap.Records().empty() ? "" : cap.Records()[0].message);
  }
  // The rest of a file with a bad component still loads.
  LogCapture cap;
  // The result is ignored because an unknown component type makes the load return false, as the
  // cases above show, even though the Card after it is kept.
  Load("Partial", R"({"objects":[{"name":"A","components":[{"type":"NoSuchThing"},{"type":"Card","Label":"ok"}]}]})");
  ASSERT_NE(rt.Find("A"), nullptr);
  EXPECT_EQ(rt.Find("A")->GetComponent<Card>()->Label, "ok");
}

}  // namespace scene_file_test
