/*
 * Tests how a SceneLayerContainer builds layers from a scene's XML and then serves path lookups,
 * snapping, hit tests, hover registration and events. The fixture's Load wraps the given layers in
 * a scene element, parses it and builds the container under the GUI root window. Unless told
 * otherwise, it also gives each layer a window from its position and size. Tests call Update to
 * lay out the layers before reading window positions. HoveredLayerRegistry is a shared singleton,
 * so it is cleared around each test; several scenes loaded in one test register into it under the
 * player keys from Player, and SceneEventManager events are tested against layers of two scenes at
 * once.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Error.h"
#include "engine/core/Random.h"
#include "engine/core/TextTools.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/support/ErrorMessage.h"
#include "gametools/xml/XMLParser.h"
#include "gui/support/GUIFixture.h"
#include "scene/HoveredLayerRegistry.h"
#include "scene/SceneEvent.h"
#include "scene/SceneLayer.h"
#include "scene/SceneLayerContainer.h"

using namespace LumoraEngine;
using GameTools::XMLNode;
using LumoraTest::MessageOf;
using SceneTools::HoveredLayerRegistry;
using SceneTools::SceneEvent;
using SceneTools::SceneEventManager;
using SceneTools::SceneLayer;
using SceneTools::SceneLayerContainer;
using SceneTools::ScenePlayer;

namespace {

// One scene's layers over the GUI fixture. Every layer gets a plain window from its element's
// "position" and "size", as its sprite would give it.
struct TestScene {
    // Owns the parsed tree. It is declared before layers, and members are destroyed in reverse
    // order, so the container built from these nodes goes first.
    std::unique_ptr<XMLNode<char>> tree;
    std::unique_ptr<SceneLayerContainer> layers;

    // Looks a layer up by full path with an empty base; a path that names no layer gives null, as
    // FindLayerWithBases shows.
    SceneLayer* operator[](const std::string& path) const { return layers->FindLayer(path, ""); }
};

// Converts the wide error text so it can be compared with narrow string literals.
std::string Text(const std::wstring& message) { return WideToString(message); }

// Turns a vector into a pair so EXPECT_EQ can compare and print both coordinates at once.
std::pair<f32, f32> XY(const Vector2& v) { return {v.x, v.y}; }

class SceneLayerTest : public GUITest::GUIFixture {
protected:
    void SetUp() override
    {
        GUIFixture::SetUp();
        // Cleared after the fixture is up so hovered entries left in the singleton by an earlier
        // test cannot affect this one.
        HoveredLayerRegistry::Instance().Clear();
    }
    void TearDown() override
    {
        // Cleared before the GUI fixture is torn down, so the registry keeps no entries for the
        // scenes this test has already destroyed.
        HoveredLayerRegistry::Instance().Clear();
        GUIFixture::TearDown();
    }

    // With windows false, layers get no windows; the tests that only read paths, orders or lookups
    // pass false.
    TestScene Load(const std::string& layersXml, bool windows = true)
    {
        TestScene scene;
        XMLNode<char>* raw = nullptr;
        // The container reads a 'layers' child of the node it is given, so the input is wrapped in
        // a scene element; a child with any other name fails, as in LoadErrors.
        GameTools::XMLParser().ParseString("<scene>" + layersXml + "</scene>", raw);
        // The tree is owned before the container is built, so the parsed nodes are still freed
        // when the constructor throws on bad input.
        scene.tree.reset(raw);
        scene.layers = std::make_unique<SceneLayerContainer>(raw, nullptr, nullptr, nullptr, gui->GetRootWindow());
        // The windows flag is part of the loop condition, so with it false no layer gets a window.
        for (int i = 0; windows && i < scene.layers->GetLayerCount(); ++i) {
            SceneLayer* layer = scene.layers->GetLayer(i);
            // Zero unless the element carries the attribute.
            Vector2 position(0.0f, 0.0f);
            Vector2 size(0.0f, 0.0f);
            layer->GetElement()->GetAttribute("position", position);
            layer->GetElement()->GetAttribute("size", size);
            layer->SetWindow(Quad(position, size));
        }
        return scene;
    }

    // Gives one fixed address for each index 0 to 2, which the hover tests pass as player keys; an
    // index past 2 is out of bounds.
    static ScenePlayer* Player(int index) { return reinterpret_cast<ScenePlayer*>(&g_players[index]); }
    static inline int g_players[3] = {};
};

// Maps layers to full paths, writing "<null>" for a null entry, so that lookup results, including
// misses, compare as string vectors.
std::vector<std::string> Paths(const std::vector<SceneLayer*>& layers)
{
    std::vector<std::string> paths;
    for (const SceneLayer* layer : layers) {
        paths.push_back(layer ? layer->GetFullPath() : "<null>");
    }
    return paths;
}

} // namespace

TEST_F(SceneLayerTest, PathsOrdersAndOverlay)
{
    struct Case {
        const char* layers;
        std::vector<std::string> paths;
        std::vector<i32> orders;
        i32 overlay;
    };
    // Orders are local to the parent. The first child is at 1, and each next sibling follows its
    // predecessor by that predecessor's span; a leaf spans 1, and a parent spans one more than the
    // highest order its children reach. extra_height adds to the layer's own order. In the last
    // case q is 1 + 2 = 3 and r is 1, so q spans 2. That puts s at 5 and gives p a span of 6, so t
    // is at 7. The overlay sits at 7 + 1 + 1 = 9: the last top-level order, plus its span, plus
    // one. With no layers it is 2.
    const Case cases[] = {
        {"<layers><a><x/></a><b><x/></b></layers>", {"a", "a/x", "b", "b/x"}, {1, 1, 3, 1}, 6},
        {"<layers><A/><B extra_height='3'/><C/></layers>", {"A", "B", "C"}, {1, 5, 6}, 8},
        {"<layers/>", {}, {}, 2},
        {"<layers><p><q extra_height='2'><r/></q><s/></p><t/></layers>", {"p", "p/q", "p/q/r", "p/s", "t"},
         {1, 3, 1, 5, 7}, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layers);
        TestScene scene = Load(c.layers, false);
        std::vector<std::string> paths;
        std::vector<i32> orders;
        for (int i = 0; i < scene.layers->GetLayerCount(); ++i) {
            paths.push_back(scene.layers->GetLayer(i)->GetFullPath());
            orders.push_back(scene.layers->GetLayer(i)->GetOrder());
        }
        EXPECT_EQ(paths, c.paths);
        EXPECT_EQ(orders, c.orders);
        EXPECT_EQ(scene.layers->GetOverlayWindow()->GetLayer(), c.overlay);
        // An index equal to the layer count is one past the end and gives null.
        EXPECT_EQ(scene.layers->GetLayer(static_cast<i32>(c.paths.size())), nullptr);
    }

    // offset moves the container's root window to (30, 40), while the overlay window stays at the
    // origin.
    TestScene placed = Load("<layers offset='30, 40' mobile_zoom='1.5'><a><x/></a><x/></layers>", false);
    EXPECT_EQ(XY(placed.layers->GetRootWindow()->GetAbsolutePosition()), XY(Vector2(30.0f, 40.0f)));
    EXPECT_EQ(XY(placed.layers->GetOverlayWindow()->GetAbsolutePosition()), XY(Vector2(0.0f, 0.0f)));
    EXPECT_FLOAT_EQ(placed.layers->GetMobileZoom(), 1.5f);
    // The result vector is refilled on each call, not appended to: the second search leaves one
    // entry.
    std::vector<SceneLayer*> found;
    // Search by name matches every layer whose last path part is x, at any depth, in layer order.
    EXPECT_EQ(placed.layers->FindLayersByName("x", found), 2u);
    EXPECT_EQ(Paths(found), (std::vector<std::string>{"a/x", "x"}));
    // Path-part search matches a substring of the full path: 'a/' finds a/x but not a itself.
    EXPECT_EQ(placed.layers->FindLayersByPathPart("a/", found), 1u);
    EXPECT_EQ(Paths(found), (std::vector<std::string>{"a/x"}));
    // Only a and the top-level x are top layers; a/x is a child of a.
    EXPECT_EQ(placed.layers->GetTopLayers().size(), 2u);
    EXPECT_EQ(placed["a/x"]->GetParent(), placed["a"]);
}

TEST_F(SceneLayerTest, LoadErrors)
{
    // Duplicates are judged by full path. A second top-level 'a' clashes even with b between the
    // two, while equal names under different parents, like x in the previous test, load fine.
    EXPECT_EQ(Text(MessageOf([&] { Load("<layers><a/><b><c/></b><a/></layers>"); })), "Duplicate layer found 'a'!");
    EXPECT_EQ(Text(MessageOf([&] { Load("<layers><b><c/><c/></b></layers>"); })), "Duplicate layer found 'b/c'!");
    // The root's child is named maps, not layers, so loading stops with the missing-child message.
    EXPECT_EQ(Text(MessageOf([&] { Load("<maps/>"); })),
              "(SceneLayerContainer::LoadLayers): node 'scenedoesn't have child 'layers'");
    // Orders stay 32-bit numbers whatever the data reserves.
    EXPECT_EQ(Text(MessageOf([&] { Load("<layers><a extra_height='2147483646'/></layers>"); })),
              "Layer 'a': \"extra_height\" takes the layer order out of range!");
    // A value past 32 bits is refused, and so is the most negative one. The same goes for
    // 2147483646, which would bring a's order of 1 to exactly INT32_MAX.
    EXPECT_EQ(Text(MessageOf([&] { Load("<layers><a extra_height='99999999999999'/></layers>"); })),
              "Layer 'a': \"extra_height\" takes the layer order out of range!");
    EXPECT_EQ(Text(MessageOf([&] { Load("<layers><a extra_height='-2147483648'/></layers>"); })),
              "Layer 'a': \"extra_height\" takes the layer order out of range!");

    // CheckStateCount compares a state's layer count with the container's two. The flag picks the
    // saving or the loading wording, and equal counts throw nothing.
    TestScene scene = Load("<layers><a/><b/></layers>");
    EXPECT_EQ(Text(MessageOf([&] { scene.layers->CheckStateCount(3, true); })),
              "Error saving layer container state: Number of layers in container(2) and in state(3) is different! "
              "Probably wrong state object is used to save.");
    EXPECT_EQ(Text(MessageOf([&] { scene.layers->CheckStateCount(1, false); })),
              "Error loading layer container state: Number of layers in container(2) and in state(1) is different! "
              "Probably wrong state object is used to load.");
    EXPECT_EQ(Text(MessageOf([&] { scene.layers->CheckStateCount(2, true); })), "<no error>");
}

TEST_F(SceneLayerTest, FindLayerWithBases)
{
    TestScene scene = Load("<layers><a><x><y/></x><y/></a><b><x/></b></layers>", false);
    struct Case {
        const char* base;
        const char* path;
        const char* found;
    };
    // A plain path resolves against the base's parent, './' against the base itself and '/'
    // against the top, while '..' steps up one level. A bare name is not searched for elsewhere.
    // From base a/x, 'y' gives a/y and './y' gives a/x/y. Steps need not exist: 'b/../y' from a/x
    // still reaches a/y. From base b, '../a' climbs above the top and finds nothing.
    const Case cases[] = {
        {"", "a/x", "a/x"},      {"", "x", "<null>"},       {"", "./a", "<null>"},
        {"a/x", "y", "a/y"},     {"a/x", "./y", "a/x/y"},   {"a/x", "/b", "b"},
        {"a/x", "../b", "b"},    {"a/x", "../b/x", "b/x"},  {"a", "b", "b"},
        {"a", "./x", "a/x"},     {"a/x", "b/../y", "a/y"},  {"b", "a/x/../y", "a/y"},
        {"b", "../a", "<null>"}, {"b", "a/x/..", "a"},      {"a/x", "", "<null>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " + " + c.path);
        EXPECT_EQ(Paths({scene.layers->FindLayer(c.path, c.base)}), std::vector<std::string>{c.found});
    }
}

TEST_F(SceneLayerTest, Snapping)
{
    const Vector2 child(20.0f, 10.0f);
    struct Case {
        const char* attributes;
        Vector2 relative; // expected position relative to the parent (100 x 80 at 50, 60 in a scene at 30, 40)
    };
    const f32 viewLeft = gui->GetViewLeft();
    const f32 viewRight = gui->GetViewRight();
    // Parent p sits at (50, 60) in a scene offset by (30, 40), so its absolute position is (80,
    // 100). The absolute snaps subtract that: left_absolute puts the child's left edge on
    // viewLeft, giving viewLeft − 80, and bottom_absolute puts its bottom at 0, giving −100.
    // Relative snaps use the parent's 100 × 80, and y grows upward. So right gives 100 − 20 = 80,
    // top gives 80 − 10 = 70 and bottom gives 0. An axis that is not snapped keeps the child's own
    // 5 or 7.
    const Case cases[] = {
        {"hsnap='left'", {0.0f, 7.0f}},
        {"hsnap='right'", {80.0f, 7.0f}},
        {"hsnap='center'", {40.0f, 7.0f}},
        {"hsnap='left_absolute'", {viewLeft - 80.0f, 7.0f}},
        {"hsnap='right_absolute'", {viewRight - 20.0f - 80.0f, 7.0f}},
        {"vsnap='top'", {5.0f, 70.0f}},
        {"vsnap='bottom'", {5.0f, 0.0f}},
        {"vsnap='center'", {5.0f, 35.0f}},
        {"vsnap='top_absolute'", {5.0f, 600.0f - 10.0f - 100.0f}},
        {"vsnap='bottom_absolute'", {5.0f, -100.0f}},
        {"hsnap='right' vsnap='top'", {80.0f, 70.0f}},
        {"hsnap='none' vsnap='none'", {5.0f, 7.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        TestScene scene = Load(std::string("<layers offset='30,40'><p position='50,60' size='100,80'><c position='5,7' "
                                           "size='20,10' ") +
                               c.attributes + "/></p></layers>");
        // Update lays out the snapped child before its position is read.
        scene.layers->Update();
        EXPECT_EQ(XY(scene["p/c"]->GetWindow()->GetPosition()), XY(c.relative));
        // Snapping moves the window and leaves its 20 × 10 size as it was.
        EXPECT_EQ(XY(scene["p/c"]->GetWindow()->GetSize()), XY(child));
    }

    struct Failure {
        const char* layers;
        const char* message;
    };
    // Values are matched case-sensitively, and the children_ attributes report under the plain
    // hsnap and vsnap names. A top-level layer may take only the absolute snaps. A parent of zero
    // width or height fails right, top and centre, but left and bottom still pass.
    const Failure failures[] = {
        {"<p hsnap='middle'/>", "Wrong value for attribute hsnap=\"middle\""},
        {"<p vsnap='Top'/>", "Wrong value for attribute vsnap=\"Top\""},
        {"<p children_hsnap='x'/>", "Wrong value for attribute hsnap=\"x\""},
        {"<p children_vsnap='left'/>", "Wrong value for attribute vsnap=\"left\""},
        {"<p hsnap='left'/>", "Cannot hsnap root layer 'p'!!!"},
        {"<p hsnap='center'/>", "Cannot hsnap root layer 'p'!!!"},
        {"<p vsnap='bottom'/>", "Cannot vsnap root layer 'p'!!!"},
        {"<p size='0,5'><c hsnap='right'/></p>", "hsnap=\"right\" failed! Layer: 'p/c', parent layer zero width"},
        {"<p size='0,5'><c hsnap='center'/></p>", "hsnap=\"center\" failed! Layer: 'p/c', parent layer zero width"},
        {"<p size='5,0'><c vsnap='top'/></p>", "vsnap=\"top\" failed! Layer: 'p/c', parent layer zero height"},
        {"<p size='5,0'><c vsnap='center'/></p>", "vsnap=\"center\" failed! Layer: 'p/c', parent layer zero height"},
        {"<p size='0,0'><c hsnap='left' vsnap='bottom'/></p>", "<no error>"},
        {"<p hsnap='left_absolute' vsnap='top_absolute'/>", "<no error>"},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.layers);
        EXPECT_EQ(Text(MessageOf([&] {
                      TestScene scene = Load(std::string("<layers>") + f.layers + "</layers>");
                      // Update runs inside the lambda, so errors raised during layout are caught
                      // as well as those raised during loading.
                      scene.layers->Update();
                  })),
                  f.message);
    }
}

TEST_F(SceneLayerTest, CentredRow)
{
    // The 120-wide row holds 60 of child width, and the 60 left over is split into four gaps of
    // 15. That puts a at 15, b at 15 + 10 + 15 = 40 and c at 40 + 20 + 15 = 75.
    TestScene scene = Load("<layers><row position='0,0' size='120,40' children_hsnap='center'><a size='10,10'/>"
                           "<b size='20,30'/><c size='30,20'/></row></layers>");
    scene.layers->Update();
    const auto x = [&](const char* path) { return scene[path]->GetWindow()->GetPosition().x; };
    EXPECT_FLOAT_EQ(x("row/a"), 15.0f);
    EXPECT_FLOAT_EQ(x("row/b"), 40.0f);
    EXPECT_FLOAT_EQ(x("row/c"), 75.0f);
    // b is also centred vertically: (40 − 30) / 2 = 5.
    EXPECT_FLOAT_EQ(scene["row/b"]->GetWindow()->GetPosition().y, 5.0f);

    scene["row/b"]->SetVisible(false); // takes no room and keeps its place
    scene.layers->Update();
    // With b hidden, a and c leave 80 for three gaps of 80/3; c comes after a's 10 and two of
    // those gaps.
    EXPECT_FLOAT_EQ(x("row/a"), 80.0f / 3.0f);
    EXPECT_FLOAT_EQ(x("row/c"), 80.0f / 3.0f * 2.0f + 10.0f);
    EXPECT_FLOAT_EQ(x("row/b"), 40.0f);
    scene["row/b"]->SetVisible(true);
    // A disabled child is left out the same way. a and b take 30, leaving three gaps of 30, so a
    // is at 30 and b at 30 + 10 + 30 = 70.
    scene["row/c"]->SetEnabled(false);
    scene.layers->Update();
    EXPECT_FLOAT_EQ(x("row/a"), 30.0f);
    EXPECT_FLOAT_EQ(x("row/b"), 70.0f);
}

TEST_F(SceneLayerTest, LayerAttributesAndClickPoint)
{
    TestScene scene = Load("<layers><a position='10,20' size='30,40' cursor='hand' click_offset='5,5' "
                           "click_offset_type='bottomleft' camera_ignored='1'/><b position='10,20' size='30,40' "
                           "click_offset='1,2' click_offset_type='BottomLeft'/></layers>");
    SceneLayer* a = scene["a"];
    EXPECT_EQ(a->GetCursorName(), "hand");
    EXPECT_TRUE(a->IsCameraIgnored());
    // bottomleft adds the offset to the window's corner: (10, 20) + (5, 5).
    EXPECT_EQ(XY(a->GetClickPoint()), XY(Vector2(15.0f, 25.0f)));
    // The type is matched case-sensitively, so b's BottomLeft falls back to the centre (25, 40)
    // plus its offset (1, 2).
    EXPECT_EQ(XY(scene["b"]->GetClickPoint()), XY(Vector2(26.0f, 42.0f))); // any other word keeps the centre
    // With no such attribute, the embedded scene state reads 'close'.
    EXPECT_EQ(a->GetEmbeddedSceneState(), "close");
    // Depth is added to the layer's order of 1, so a depth of 10 reads back as 11.
    a->SetDepth(10);
    EXPECT_EQ(a->GetDepth(), 11);
    a->SetDepth(INT32_MAX); // held within 32 bits
    EXPECT_EQ(a->GetDepth(), INT32_MAX);
}

TEST_F(SceneLayerTest, HitTests)
{
    EXPECT_EQ(SceneLayerContainer::GetHitSamples().size(), 88u);
    TestScene scene = Load("<layers><a position='10,10' size='10,10'/><b position='15,15' size='10,10'/>"
                           "<c position='100,100' size='10,10'/><d position='100,100' size='10,10'/></layers>");
    std::vector<SceneLayer*> hits;
    // Tolerant: reached from 5 units to the left or below, 4 to the right or above.
    struct Case {
        Vector2 point;
        bool reached;
    };
    // a spans 10 to 20 on both axes. (5, 12) lies 5 to its left and is reached, while (4, 12) lies
    // 6 away and is not. (24, 8) lies 4 to the right and 2 below, inside both margins.
    const Case cases[] = {
        {{5.0f, 12.0f}, true}, {{4.0f, 12.0f}, false}, {{12.0f, 5.0f}, true},  {{12.0f, 4.0f}, false},
        {{24.0f, 8.0f}, true}, {{12.0f, 24.0f}, true}, {{12.0f, 25.0f}, false}, {{0.0f, 0.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.point.x) + ", " + std::to_string(c.point.y));
        scene.layers->HitTestLayers(c.point, hits, true);
        EXPECT_EQ(!hits.empty() && hits[0] == scene["a"], c.reached);
    }
    // Without tolerance only the exact bounds count, so 9.9, just left of a, misses.
    scene.layers->HitTestLayers(Vector2(9.9f, 12.0f), hits, false);
    EXPECT_TRUE(hits.empty());
    scene.layers->HitTestLayers(Vector2(16.0f, 16.0f), hits, false);
    // Both overlapping layers are returned, a before b.
    EXPECT_EQ(Paths(hits), (std::vector<std::string>{"a", "b"}));

    // Topmost: the greater absolute layer, the later layer on a tie.
    EXPECT_EQ(scene.layers->HitTestTopmost(Vector2(16.0f, 16.0f)), scene["b"]);
    // a's depth 5 plus its order 1 gives 6, above b's 2.
    scene["a"]->SetDepth(5);
    EXPECT_EQ(scene.layers->HitTestTopmost(Vector2(16.0f, 16.0f)), scene["a"]);
    // c's order 3 plus 1 ties d at 4, so the later layer, d, wins.
    scene["c"]->SetDepth(1);
    EXPECT_EQ(scene.layers->HitTestTopmost(Vector2(105.0f, 105.0f)), scene["d"]);
    // A disabled layer is skipped, leaving b on top.
    scene["a"]->SetEnabled(false);
    EXPECT_EQ(scene.layers->HitTestTopmost(Vector2(16.0f, 16.0f)), scene["b"]);
    EXPECT_EQ(scene.layers->HitTestTopmost(Vector2(500.0f, 500.0f)), nullptr);
}

TEST_F(SceneLayerTest, HoveredLayerRegistry)
{
    TestScene back = Load("<layers><x position='0,0' size='50,50' cursor='back'/><y position='0,0' size='50,50' "
                          "cursor='y'/></layers>");
    TestScene front = Load("<layers extra_height='0'><f position='0,0' size='50,50' cursor='front'/>"
                           "<area position='60,0' size='10,10'/><user position='0,0' size='5,5' "
                           "external_selection='area'/></layers>");
    // Each layer resolves its external_selection path within the container. Only user names one,
    // and the area it names then reports user as its selection user.
    for (int i = 0; i < front.layers->GetLayerCount(); ++i) {
        front.layers->GetLayer(i)->SetExternalSelection(*front.layers);
    }
    EXPECT_EQ(front["area"]->GetSelectionUser(), front["user"]);
    // A path that reaches no layer throws, naming the path as written.
    EXPECT_EQ(Text(MessageOf([&] {
                  TestScene bad = Load("<layers><u external_selection='../nope'/></layers>");
                  bad["u"]->SetExternalSelection(*bad.layers);
              })),
              "Layer 'u': Cannot set selection layer with name '../nope'!");

    // Nothing hovered: the default cursor.
    back.layers->RegisterHoveredLayers(Player(0));
    EXPECT_EQ(back.layers->GetCursorName(), "");
    EXPECT_EQ(back.layers->GetHoveredLayer(Player(0)), nullptr);
    EXPECT_FALSE(back.layers->IsAnyLayerHovered());

    // Within a scene, of two layers at one absolute layer the earlier stays.
    back["x"]->SetDepth(1);
    // x's depth 1 lifts it from order 1 to 2, level with y at 2.
    back["x"]->GetWindow()->SetHovered(true);
    back["y"]->GetWindow()->SetHovered(true);
    back.layers->RegisterHoveredLayers(Player(0));
    EXPECT_EQ(back.layers->GetHoveredLayer(Player(0)), back["x"]);
    EXPECT_TRUE(back.layers->IsAnyLayerHovered());
    back["x"]->SetDepth(-1); // y is at 2, x at 0 now: y in front
    back.layers->RegisterHoveredLayers(Player(0));
    EXPECT_EQ(back.layers->GetHoveredLayer(Player(0)), back["y"]);
    // A disabled layer is not registered.
    back["y"]->SetEnabled(false);
    back.layers->RegisterHoveredLayers(Player(0));
    EXPECT_EQ(back.layers->GetHoveredLayer(Player(0)), back["x"]);
    back["y"]->SetEnabled(true);
    back["y"]->GetWindow()->SetHovered(true);
    // x goes back to absolute 1, so y at 2 is back's front layer for the next part.
    back["x"]->SetDepth(0);
    back.layers->RegisterHoveredLayers(Player(0));

    // Across scenes the greater absolute layer wins; the other scene answers null but reads its cursor.
    front["f"]->GetWindow()->SetHovered(true);
    // f's depth 5 on order 1 gives 6, ahead of back's y at 2.
    front["f"]->SetDepth(5);
    front.layers->RegisterHoveredLayers(Player(1));
    EXPECT_EQ(front.layers->GetHoveredLayer(Player(1)), front["f"]);
    EXPECT_EQ(back.layers->GetHoveredLayer(Player(0)), nullptr);
    // The cursor comes from the front layer across all registered scenes, here front's f.
    EXPECT_EQ(back.layers->GetCursorName(), "front");

    // A scene that stops registering keeps its entries: the back scene stays hidden.
    front["f"]->GetWindow()->SetHovered(false);
    // f is no longer hovered, but front has not registered again, so its entry at 6 still hides
    // back.
    back.layers->RegisterHoveredLayers(Player(0));
    EXPECT_EQ(back.layers->GetHoveredLayer(Player(0)), nullptr);
    // Removing the entries held under Player(1) lets back's y come through.
    HoveredLayerRegistry::Instance().RemoveOwner(Player(1));
    EXPECT_EQ(back.layers->GetHoveredLayer(Player(0)), back["y"]);

    // Between scenes on one key, the scene that registered later holds it.
    front["f"]->SetDepth(1); // front's f at absolute 2, like back's y
    front["f"]->GetWindow()->SetHovered(true);
    front.layers->RegisterHoveredLayers(Player(1));
    EXPECT_EQ(front.layers->GetHoveredLayer(Player(1)), front["f"]);
    // front answers f right after its own registration, and back's later registration takes the
    // key at 2 for y.
    back.layers->RegisterHoveredLayers(Player(0));
    EXPECT_EQ(back.layers->GetHoveredLayer(Player(0)), back["y"]);

    // Hovering a selection area gives its user, ahead of the area at the area's own depth.
    HoveredLayerRegistry::Instance().Clear();
    front["f"]->GetWindow()->SetHovered(false);
    front["area"]->GetWindow()->SetHovered(true);
    // With depth −10, user's own absolute layer is 3 − 10 = −7, well behind the area at 2; the
    // hover still resolves to user.
    front["user"]->SetDepth(-10);
    front.layers->RegisterHoveredLayers(Player(1));
    EXPECT_TRUE(front["user"]->IsHovered());
    EXPECT_EQ(front.layers->GetHoveredLayer(Player(1)), front["user"]);
    EXPECT_EQ(HoveredLayerRegistry::Instance().GetCount(), 3u);
    // The area is not a tolerant hit of its own; the user is hit through it.
    std::vector<SceneLayer*> hits;
    // (65, 5) is inside the area's 60..70 by 0..10 and far from user's own 5 × 5 window.
    front.layers->HitTestLayers(Vector2(65.0f, 5.0f), hits, true);
    EXPECT_EQ(Paths(hits), (std::vector<std::string>{"user"}));
}

TEST_F(SceneLayerTest, Events)
{
    SceneEventManager events;
    // Event names are stored in lower case, and lookup ignores case.
    SceneEvent* open = events.CreateEvent("Open_Door");
    EXPECT_EQ(open->GetName(), "open_door");
    EXPECT_EQ(events.FindEvent("OPEN_door"), open);
    EXPECT_EQ(events.FindEvent("close"), nullptr);
    // A name that differs only in case counts as a duplicate, and the failed create adds nothing.
    EXPECT_EQ(Text(MessageOf([&] { events.CreateEvent("open_DOOR"); })),
              "Duplicate event name error! Event with name 'open_dooris already exist in scene!");
    EXPECT_EQ(events.GetEventCount(), 1u);

    // Two scenes sharing the manager; played layers are shown.
    TestScene room = Load("<layers><door/><window/><doorknob/></layers>");
    TestScene hall = Load("<layers><hall_door/></layers>");
    const Vector2 none(0.0f, 0.0f);
    open->Subscribe(room["door"], nullptr, none);
    open->Subscribe(room["window"], nullptr, Vector2(0.5f, 2.0f));
    open->Subscribe(room["doorknob"], nullptr, none);
    // Subscribing the same layer twice keeps both entries, so doorknob appears twice in the count
    // and list below.
    open->Subscribe(room["doorknob"], nullptr, none);
    // The manager is not tied to one container: hall's layer subscribes alongside room's.
    open->Subscribe(hall["hall_door"], nullptr, Vector2(1.5f, 0.0f));
    std::vector<SceneLayer*> subscribed;
    EXPECT_EQ(open->GetSubscriptions(subscribed), 5u);
    EXPECT_EQ(Paths(subscribed), (std::vector<std::string>{"door", "window", "doorknob", "doorknob", "hall_door"}));

    const auto hideAll = [&] {
        for (SceneLayer* layer : subscribed) {
            layer->SetVisible(false);
        }
    };
    const auto shown = [&] {
        std::vector<std::string> paths;
        for (SceneLayer* layer : {room["door"], room["window"], room["doorknob"], hall["hall_door"]}) {
            if (layer->IsVisible()) {
                paths.push_back(layer->GetFullPath());
            }
        }
        return paths;
    };
    hideAll();
    EXPECT_FALSE(open->IsRunning()); // not fired
    // The filter matches any part of a full path, so 'door' admits door, doorknob and hall_door
    // but not window.
    open->Fire(2.5f, "door", false);
    EXPECT_EQ(shown(), (std::vector<std::string>{"door", "doorknob", "hall_door"}));
    EXPECT_EQ(open->GetFilter(), "door");
    EXPECT_FLOAT_EQ(open->GetTimeValue(), 2.5f);
    hideAll();
    // An empty filter admits every subscription.
    open->Fire(0.0f, "", true);
    EXPECT_EQ(shown(), (std::vector<std::string>{"door", "window", "doorknob", "hall_door"}));
    // Nothing plays any more: the fired flag is cleared. A filter admitting none answers running.
    EXPECT_FALSE(open->IsRunning());
    EXPECT_FALSE(open->IsFired());
    open->Fire(0.0f, "attic", false);
    EXPECT_TRUE(open->IsRunning());

    // Start delays: exact below a maximum of 0.0001, else drawn; one draw per subscription.
    SetRandomSeed(7);
    const f32 drawn = RandomRange(0.5f, 2.0f);
    // Reseeding with the same value makes DrawStartDelay's draw equal to RandomRange(0.5, 2.0).
    SetRandomSeed(7);
    EXPECT_FLOAT_EQ(SceneEvent::DrawStartDelay(Vector2(0.5f, 2.0f)), drawn);
    EXPECT_GE(drawn, 0.5f);
    EXPECT_LE(drawn, 2.0f);
    // A maximum of 0 returns the minimum unchanged.
    EXPECT_FLOAT_EQ(SceneEvent::DrawStartDelay(Vector2(1.5f, 0.0f)), 1.5f);
    EXPECT_FLOAT_EQ(SceneEvent::DrawStartDelay(Vector2(1.5f, 0.00005f)), 1.5f);
    // Filtered-out subscriptions draw theirs too: of the five, two have a range (window twice).
    open->Subscribe(room["door"], nullptr, Vector2(0.0f, 1.0f));
    SetRandomSeed(7);
    Random();
    Random();
    // Two values are skipped, so third is the value that follows two draws from seed 7.
    const u32 third = Random();
    SetRandomSeed(7);
    // No subscription passes 'attic', yet Fire still draws once per ranged subscription, so the
    // next value is the third of the sequence.
    open->Fire(0.0f, "attic", false);
    EXPECT_EQ(Random(), third);
}
