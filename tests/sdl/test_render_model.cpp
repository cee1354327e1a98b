// The windowless rendering model: draw order across sprites, particles, lines and canvases, mask ranges, the
// font table, and the renderer components' own geometry.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/runtime/camera.h"
#include "platform/runtime/input.h"
#include "platform/runtime/log.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/render.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/scene_file.h"
#include "platform/runtime/ui.h"

using namespace rt;

namespace render_model_test {

// Builds small scenes in a runtime and checks the draw list that CollectDrawList makes from them,
// without drawing a pixel. The fixture's helpers create sprites, canvases and images, and Order
// and GraphicsOf collect the list again on each call and turn it into object names, so a test can
// change the scene between calls. Items are the units that get sorted; a canvas item points to a
// range of the list's separate graphics array, and each graphic carries the index of its clip. The
// later tests check component geometry, the font table and loading from scene text directly.
struct RenderModelTest : ::testing::Test {
  Runtime rt;
  DrawList list;
  // One asset is shared by the sprites a test creates, so changing its pivot or scale, or its
  // size, affects each of them.
  std::shared_ptr<SpriteAsset> sprite = std::make_shared<SpriteAsset>();

  void SetUp() override {
    rt.input().camera().SetScreenSize(2208, 1242);
    sprite->width = 100;
    sprite->height = 50;
  }
  SpriteRenderer* Sprite(const std::string& name, const std::string& layer, int order, GameObject* parent = nullptr) {
    GameObject* o = rt.CreateObject(name, parent);
    auto* s = o->AddComponent<SpriteRenderer>();
    s->sprite = sprite;
    s->sortingLayerName = layer;
    s->sortingOrder = order;
    return s;
  }
  GameObject* CanvasObject(const std::string& name, const std::string& layer, int order, GameObject* parent = nullptr) {
    GameObject* o = rt.CreateObject(name, parent);
    o->AddComponent<RectTransform>();
    auto* c = o->AddComponent<Canvas>();
    c->sortingLayerName = layer;
    c->sortingOrder = order;
    return o;
  }
  Image* ImageIn(GameObject* parent, const std::string& name) {
    GameObject* o = rt.CreateObject(name, parent);
    o->AddComponent<RectTransform>();
    return o->AddComponent<Image>();
  }
  // Names of the drawn units, back to front.
  std::vector<std::string> Order() {
    // Collecting replaces the previous contents of the list; otherwise calling Order and then
    // GraphicsOf would yield names twice.
    CollectDrawList(rt, list);
    std::vector<std::string> out;
    for (auto& i : list.items) out.push_back(i.component->gameObject()->name());
    return out;
  }
  // Returns the names of one canvas's graphics in drawing order, taken from the half-open range
  // graphicsBegin to graphicsEnd. The result is empty if the canvas has no item of its own, as
  // with a nested canvas that doesn't override sorting.
  std::vector<std::string> GraphicsOf(const std::string& canvas) {
    CollectDrawList(rt, list);
    std::vector<std::string> out;
    for (auto& i : list.items)
      if (i.kind == DrawItem::Kind::Canvas && i.component->gameObject()->name() == canvas)
        for (uint32_t g = i.graphicsBegin; g < i.graphicsEnd; ++g)
          out.push_back(list.graphics[g].graphic->gameObject()->name());
    return out;
  }
};

using Names = std::vector<std::string>;

// The layer outweighs the order: Modal2 at -10 still draws over Modal1 at 100. With equal layer
// and order, the object created earlier comes first, as the two sprites at order 2 show.
TEST_F(RenderModelTest, LayerThenOrderThenHierarchy) {
  Sprite("EffectsFirstInFile", "Effects", 0);
  Sprite("DefaultOrder5", "Default", 5);
  Sprite("DefaultOrder2", "Default", 2);
  Sprite("BackgroundOrder50", "Background", 50);
  Sprite("DefaultOrder2Later", "Default", 2);
  Sprite("Modal2", "modal2", -10);
  Sprite("Modal1", "modal1", 100);
  EXPECT_EQ(Order(), (Names{"BackgroundOrder50", "DefaultOrder2", "DefaultOrder2Later", "DefaultOrder5",
                            "EffectsFirstInFile", "Modal1", "Modal2"}));
}

// The four sprites have the same layer and order, so the hierarchy alone decides: a parent, then
// its whole subtree, then the next sibling. ChildA is created last but moved to the front of its
// siblings, so sibling position counts, not creation time.
TEST_F(RenderModelTest, ParentsBeforeChildrenAndEarlierSiblingsFirst) {
  SpriteRenderer* parent = Sprite("Parent", "Default", 0);
  Sprite("ChildB", "Default", 0, parent->gameObject());
  Sprite("Uncle", "Default", 0);
  Sprite("ChildA", "Default", 0, parent->gameObject())->gameObject()->transform().SetAsFirstSibling();
  EXPECT_EQ(Order(), (Names{"Parent", "ChildA", "ChildB", "Uncle"}));
}

// The z positions differ by 100 units, yet the order stays that of the hierarchy, so z is not a
// sorting key.
TEST_F(RenderModelTest, DepthDoesNotReorder) {
  Sprite("Near", "Default", 0)->transform().SetLocalPosition({0, 0, -50});
  Sprite("Far", "Default", 0)->transform().SetLocalPosition({0, 0, 50});
  EXPECT_EQ(Order(), (Names{"Near", "Far"}));
}

TEST_F(RenderModelTest, WhatIsNotDrawn) {
  Sprite("Drawn", "Default", 0);
  Sprite("NoSprite", "Default", 0)->sprite.reset();
  Sprite("Disabled", "Default", 0)->SetEnabled(false);
  Sprite("Inactive", "Default", 0)->gameObject()->SetActive(false);
  SpriteRenderer* p = Sprite("InactiveParent", "Default", 0);
  p->gameObject()->SetActive(false);
  Sprite("UnderInactive", "Default", 0, p->gameObject());
  SpriteRenderer* gone = Sprite("Destroyed", "Default", 0);
  // No frame runs between this call and the collection, so a destroyed object must drop out of the
  // list at once.
  rt.Destroy(gone->gameObject());
  auto* line = rt.CreateObject("OnePointLine")->AddComponent<LineRenderer>();
  // A line needs at least two points to have a segment to draw.
  line->positions = {{0, 0, 0}};
  EXPECT_EQ(Order(), (Names{"Drawn"}));
}

// A canvas takes one place in the sorting, by its own layer and order, and sprites can't slip in
// between its graphics. Inside it, graphics follow the hierarchy, with parents before children.
TEST_F(RenderModelTest, CanvasIsOneUnitAmongSprites) {
  Sprite("Behind", "Default", -1);
  GameObject* canvas = CanvasObject("Canvas", "Default", 0);
  ImageIn(canvas, "First");
  Image* second = ImageIn(canvas, "Second");
  ImageIn(second->gameObject(), "SecondChild");
  Sprite("SameKeyLater", "Default", 0);
  Sprite("Front", "Effects", 0);
  EXPECT_EQ(Order(), (Names{"Behind", "Canvas", "SameKeyLater", "Front"}));
  EXPECT_EQ(GraphicsOf("Canvas"), (Names{"First", "Second", "SecondChild"}));
}

// Without overrideSorting, a nested canvas's layer is ignored: Nested asks for Background, but its
// image stays between A and B in Root's range. With the flag set, the canvas becomes an item of
// its own, sorted by its own layer, and its graphics leave the parent's range.
TEST_F(RenderModelTest, NestedCanvasSortsWithItsParentUnlessItOverrides) {
  GameObject* root = CanvasObject("Root", "Default", 0);
  ImageIn(root, "A");
  GameObject* nested = CanvasObject("Nested", "Background", 0, root);
  ImageIn(nested, "InNested");
  GameObject* overriding = CanvasObject("Overriding", "modal1", 0, root);
  overriding->GetComponent<Canvas>()->overrideSorting = true;
  ImageIn(overriding, "InOverriding");
  ImageIn(root, "B");
  Sprite("Sprite", "Effects", 0);
  EXPECT_EQ(Order(), (Names{"Root", "Sprite", "Overriding"}));
  EXPECT_EQ(GraphicsOf("Root"), (Names{"A", "InNested", "B"}));
  EXPECT_EQ(GraphicsOf("Overriding"), (Names{"InOverriding"}));
}

// An overlay canvas ignores the layer sorting: it is on Background and still comes after a sprite
// on modal2 at order 1000. It holds no graphics here, so an empty canvas still gets an item.
TEST_F(RenderModelTest, OverlayCanvasDrawsLastAndDisabledCanvasNotAtAll) {
  GameObject* overlay = CanvasObject("Overlay", "Background", 0);
  overlay->GetComponent<Canvas>()->renderMode = RenderMode::ScreenSpaceOverlay;
  GameObject* off = CanvasObject("Off", "Default", 0);
  off->GetComponent<Canvas>()->SetEnabled(false);
  ImageIn(off, "Hidden");
  Sprite("Top", "modal2", 1000);
  EXPECT_EQ(Order(), (Names{"Top", "Overlay"}));
}

TEST_F(RenderModelTest, GraphicsRememberTheirRectMasks) {
  GameObject* canvas = CanvasObject("Canvas", "Default", 0);
  GameObject* viewport = ImageIn(canvas, "Viewport")->gameObject();
  viewport->AddComponent<RectMask2D>();
  GameObject* inner = ImageIn(viewport, "Inner")->gameObject();
  inner->AddComponent<RectMask2D>();
  ImageIn(inner, "Deep");
  ImageIn(canvas, "Outside");
  CollectDrawList(rt, list);
  ASSERT_EQ(list.clips.size(), 2u);
  std::map<std::string, int> clipOf;
  // The clip value is an index into list.clips, or -1 for a graphic outside any rect mask.
  for (auto& g : list.graphics) clipOf[g.graphic->gameObject()->name()] = g.clip;
  EXPECT_EQ(clipOf["Viewport"], 0);  // a mask clips its own object's graphics too
  EXPECT_EQ(clipOf["Inner"], 1);
  EXPECT_EQ(clipOf["Deep"], 1);
  EXPECT_EQ(clipOf["Outside"], -1);
  // A graphic stores just its innermost clip. Deep has clip 1 and reaches the viewport's clip 0
  // through this parent link, so a renderer must follow the chain to apply both.
  EXPECT_EQ(list.clips[1].parent, 0);
}

TEST_F(RenderModelTest, MaskRanges) {
  auto* m = rt.CreateObject("Mask")->AddComponent<SpriteMask>();
  // Without a custom range, a mask reaches from the back layers to the front ones, whatever the
  // order.
  EXPECT_TRUE(m->Affects(SortingLayers::IndexOf("Background"), -100));
  EXPECT_TRUE(m->Affects(SortingLayers::IndexOf("modal2"), 100));
  m->isCustomRangeActive = true;
  m->backSortingLayerName = "Default";
  m->backSortingOrder = 3;
  m->frontSortingLayerName = "Holders";
  m->frontSortingOrder = 1;
  struct Case {
    const char* layer;
    int order;
    bool affected;
  };
  // The back end of the range is excluded and the front end included: Default 3 is out and Default
  // 4 in, Holders 1 is in and Holders 2 out. Layers are compared before orders, so Holders -50 is
  // inside although -50 is less than the back order 3.
  for (Case c : {Case{"Default", 3, false}, Case{"Default", 4, true}, Case{"Holders", -50, true},
                 Case{"Holders", 1, true}, Case{"Holders", 2, false}, Case{"Background", 10, false}}) {
    EXPECT_EQ(m->Affects(SortingLayers::IndexOf(c.layer), c.order), c.affected) << c.layer << " " << c.order;
  }
}

TEST_F(RenderModelTest, MasksApplyOnlyToMaskedSpritesInTheirRange) {
  SpriteRenderer* plain = Sprite("Plain", "Default", 0);
  SpriteRenderer* inside = Sprite("Inside", "Default", 0);
  inside->maskInteraction = SpriteMaskInteraction::VisibleInsideMask;
  auto* wide = rt.CreateObject("Wide")->AddComponent<SpriteMask>();
  auto* narrow = rt.CreateObject("Narrow")->AddComponent<SpriteMask>();
  narrow->isCustomRangeActive = true;
  // The sprites have order 0, below this mask's range, so it must not show up for the masked
  // sprite.
  narrow->backSortingOrder = 5;
  narrow->frontSortingOrder = 6;
  rt.CreateObject("Off")->AddComponent<SpriteMask>()->SetEnabled(false);
  CollectDrawList(rt, list);
  std::map<const Component*, std::vector<SpriteMask*>> masksOf;
  // Indexing the map creates an entry even for an item without masks, which is why the lookup of
  // the plain sprite below finds an empty vector instead of throwing.
  for (auto& item : list.items) list.MasksFor(item, masksOf[item.component]);
  EXPECT_TRUE(masksOf.at(plain).empty());
  EXPECT_EQ(masksOf.at(inside), (std::vector<SpriteMask*>{wide}));
}

TEST_F(RenderModelTest, SpriteGeometry) {
  SpriteRenderer* s = Sprite("S", "Default", 0);
  sprite->pivot = {0.25f, 0.0f};
  sprite->pixelsPerUnit = 2;
  // 100 by 50 pixels at 2 pixels per unit give 50 by 25 units. The pivot lies a quarter of the way
  // across, so the left edge is at -0.25 * 50 = -12.5, and with a pivot y of 0 the bottom edge is
  // at 0.
  EXPECT_EQ(s->spriteSize(), (Vec2{50, 25}));
  Rect lb = s->localBounds();
  EXPECT_FLOAT_EQ(lb.x, -12.5f);
  EXPECT_FLOAT_EQ(lb.y, 0);
  s->drawMode = SpriteDrawMode::Sliced;
  s->size = {10, 40};
  // A sliced sprite takes its drawn size from the component, not from the asset's pixels.
  EXPECT_EQ(s->drawnSize(), (Vec2{10, 40}));
  s->transform().SetLocalPosition({100, 0, 0});
  s->transform().SetLocalRotation(90);
  // The local box spans x -2.5 to 7.5 and y 0 to 40. A quarter turn anticlockwise maps (x, y) to
  // (-y, x), giving x -40 to 0 and y -2.5 to 7.5; moving by 100 then puts the left edge at 60.
  // Width and height swap.
  Rect wb = s->worldBounds();
  EXPECT_NEAR(wb.x, 60, 1e-3);
  EXPECT_NEAR(wb.width, 40, 1e-3);
  EXPECT_NEAR(wb.y, -2.5, 1e-3);
  EXPECT_NEAR(wb.height, 10, 1e-3);
}

TEST_F(RenderModelTest, LinePointsAndBadIndices) {
  LogCapture log;
  GameObject* o = rt.CreateObject("Line");
  o->transform().SetLocalPosition({10, 20, 0});
  o->transform().SetLocalScale(2);
  auto* l = o->AddComponent<LineRenderer>();
  l->SetPositionCount(2);
  l->SetPosition(1, {5, 0, 0});
  // With two positions the valid indices are 0 and 1. A write past the end is logged and doesn't
  // grow the line; a read past the end gives a zero vector.
  l->SetPosition(2, {9, 9, 0});
  EXPECT_TRUE(log.Contains("no position 2"));
  EXPECT_EQ(l->GetPosition(7), Vec3{});
  // World space is the default, so the object's position and scale have no effect. Point 0 was not
  // set and stays at zero.
  EXPECT_EQ(l->WorldPoints(), (std::vector<Vec2>{{0, 0}, {5, 0}}));
  l->useWorldSpace = false;
  // In local space the points are scaled and then moved: (5, 0) * 2 + (10, 20) = (20, 20).
  EXPECT_EQ(l->WorldPoints(), (std::vector<Vec2>{{10, 20}, {20, 20}}));
}

TEST(FontTableTest, ReadsTheTableAndFallsBackOnBadOnes) {
  LogCapture log;
  FontTable t = FontTable::FromJson(R"({"default": "A", "emoji": "E", "fonts": {
      "A": {"file": "/fonts/a.ttf"},
      "R": {"file": "/fonts/r.ttf", "script": "Arab", "direction": "rtl"},
      "E": {"file": "/fonts/e.ttf", "emoji": true},
      "Broken": {"script": "Latn"}}})",
                                    "test");
  ASSERT_NE(t.Default(), nullptr);
  EXPECT_EQ(t.Default()->file, "/fonts/a.ttf");
  EXPECT_TRUE(t.Emoji()->emoji);
  EXPECT_EQ(t.Find("R")->script, "Arab");
  EXPECT_TRUE(t.Find("R")->rightToLeft);
  // An entry without a file is left out and logged, while the rest of the table stays usable.
  EXPECT_EQ(t.Find("Broken"), nullptr);
  EXPECT_TRUE(log.Contains("font \"Broken\" has no \"file\""));
  EXPECT_TRUE(log.Contains("no font named \"NotoSansArabic\""));  // the Arabic entry was left at its default
  // Looking up by file gives the very entry that the name gives, so the pointers can be compared.
  EXPECT_EQ(t.FindByFile("/fonts/r.ttf"), t.Find("R"));

  // Text that doesn't parse yields the built-in table rather than an empty one, so the Arabic font
  // can still be found.
  FontTable bad = FontTable::FromJson("{not json", "bad");
  EXPECT_TRUE(log.Contains("using the built-in table"));
  ASSERT_NE(bad.Arabic(), nullptr);
  EXPECT_EQ(bad.Arabic()->script, "Arab");
}

TEST(FontTableTest, TheProjectTableNamesInstalledFonts) {
  Runtime rt;
  FontTable& t = FontTable::Instance();
  for (const FontInfo* f : {t.Default(), t.Arabic(), t.Emoji()}) {
    ASSERT_NE(f, nullptr);
    // This looks at the real file system, so the fonts named by the table must be installed on the
    // machine running the test.
    EXPECT_TRUE(std::filesystem::exists(f->file)) << f->file;
  }
  auto font = t.Load(t.arabicName);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(t.Load(t.arabicName), font);  // shared while held
  LogCapture log;
  EXPECT_EQ(t.Load("NoSuchFont"), nullptr);
  EXPECT_EQ(t.Load("NoSuchFont"), nullptr);
  // Both failed loads return null, but the name is logged once, so text that asks for a missing
  // font repeatedly doesn't flood the log.
  EXPECT_EQ(log.Count("NoSuchFont"), 1u);
}

TEST(RenderComponentsTest, LoadFromSceneFiles) {
  Runtime rt;
  LogCapture log;
  const char* scene = R"({"objects": [
    {"name": "S", "components": [{"type": "SpriteRenderer", "color": "#FF000080", "flipX": true,
       "sortingLayerName": "Effects", "sortingOrder": 3, "drawMode": 1, "size": [10, 20], "maskInteraction": 2}]},
    {"name": "M", "components": [{"type": "SpriteMask", "size": [30, 40], "isCustomRangeActive": true,
       "frontSortingOrder": 4}]},
    {"name": "L", "components": [{"type": "LineRenderer", "positions": [[0, 0], [1, 2, 3]], "loop": true,
       "useWorldSpace": false, "startColor": "#e0dede"}]},
    {"name": "C", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
      {"name": "T", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "hola", "fontSize": 50,
         "alignment": 0, "wrap": false, "font": {"font": "NotoSansArabic"}}]},
      {"name": "V", "components": [{"type": "RectTransform"}, {"type": "RectMask2D"}]}]}]})";
  ASSERT_TRUE(SceneFile::LoadScene(rt, "scenes/test", scene, rt.AllocateSceneId("test")));
  auto* s = rt.Find("S")->GetComponent<SpriteRenderer>();
  // The last two hex digits are alpha: 80 is 128, so alpha is 128/255 and not exactly one half.
  EXPECT_EQ(s->color, (Color{1, 0, 0, 128 / 255.0f}));
  EXPECT_TRUE(s->flipX);
  // Scene files store enums as numbers: drawMode 1 is Sliced, maskInteraction 2 is
  // VisibleOutsideMask and alignment 0 is UpperLeft. Renumbering an enum would change the meaning
  // of existing scenes.
  EXPECT_EQ(s->drawMode, SpriteDrawMode::Sliced);
  EXPECT_EQ(s->maskInteraction, SpriteMaskInteraction::VisibleOutsideMask);
  EXPECT_EQ(rt.Find("M")->GetComponent<SpriteMask>()->localRect().width, 30);
  auto* l = rt.Find("L")->GetComponent<LineRenderer>();
  // A position with two numbers gets a z of 0.
  EXPECT_EQ(l->positions, (std::vector<Vec3>{{0, 0, 0}, {1, 2, 3}}));
  auto* t = rt.Find("C")->transform().Find("T")->gameObject()->GetComponent<Text>();
  EXPECT_EQ(t->text, "hola");
  EXPECT_EQ(t->alignment, TextAnchor::UpperLeft);
  ASSERT_NE(t->font, nullptr);
  // The scene refers to a font by its name in the font table, and loading turns that name into a
  // font object with the table entry's file.
  EXPECT_EQ(t->font->file, FontTable::Instance().Arabic()->file);
}

}  // namespace render_model_test
