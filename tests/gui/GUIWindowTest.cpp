/*
 * Exercises GUIWindow through the GUIFixture: hit and hover tests against the window rectangle, a
 * clip region, a transform and a zoomed camera; alpha and visibility passed down to children;
 * depth and layer arithmetic, including saturation at the ends of the 32-bit range; refused and
 * accepted reparenting; texture coordinate flips and turns; and the child list under random churn.
 * Windows come from Quad, which builds a unit-quad window under the GUI manager the fixture
 * installs for each test. Most tests are tables: a local Case array holds inputs and expected
 * results, and a loop checks every row.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/core/BoundingBox.h"
#include "engine/core/MessageManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/render/Camera.h"
#include "engine/render/Model.h"
#include "engine/render/ModelClipper.h"
#include "engine/render/ModelManager.h"
#include "engine/render/Shader.h"
#include "engine/render/VertexBuffer.h"
#include "engine/render/VertexFormats.h"
#include "gui/support/GUIFixture.h"

using namespace LumoraEngine;

namespace {

using GUIWindowTest = GUITest::GUIFixture;

TEST_F(GUIWindowTest, HitTestRectangleBordersAndClipRegion)
{
    // The root sits at (5, 5), so the child's rectangle is x 15 .. 115 and y 25 .. 75; the rows
    // show that both borders count as inside and that 0.01 past them misses.
    GUIWindow* root = gui->CreateWindowAt(Vector2(5, 5), Vector2(0, 0), nullptr);
    GUIWindow* window = Quad(Vector2(10, 20), Vector2(100, 50), root);
    // The region spans x 0 .. 60, so with it set, (60, 50) still hits and (60.5, 50) misses
    // although both lie in the rectangle.
    ModelClipper clip(BoundingBox(Vector3(0, 0, 0), Vector3(60, 600, 0)));

    struct Case {
        Vector2 cursor;
        bool clipped;
        bool hit;
    } cases[] = {
        {{15, 25}, false, true},     {{115, 75}, false, true},  {{115.01f, 75}, false, false},
        {{14.99f, 50}, false, false}, {{60, 74.99f}, false, true}, {{60, 75.01f}, false, false},
        // Clipped: inside the rectangle but outside the region misses.
        {{60, 50}, true, true},       {{60.5f, 50}, true, false}, {{100, 50}, true, false},
    };
    for (const Case& c : cases) {
        // Set on every row, so each row starts from its own clip state rather than the previous
        // row's.
        window->SetClipper(c.clipped ? &clip : nullptr);
        // Update returns true for hits and misses alike here; the hit is read from IsHit, and the
        // return turns false only when the window cannot take hover, as the next test shows.
        EXPECT_TRUE(window->Update(c.cursor, false, false));
        EXPECT_EQ(window->IsHit(), c.hit) << c.cursor.x << ", " << c.cursor.y;
        EXPECT_EQ(window->IsHovered(), c.hit);
        // The hover test ignores the clip region; the geometric test ignores everything else.
        window->UpdateHover(c.cursor, false, false);
        EXPECT_EQ(window->IsHit(), window->ContainsPoint(c.cursor));
    }
    // Detached so that the window keeps no pointer to the local clipper once it leaves scope.
    window->SetClipper(nullptr);
}

TEST_F(GUIWindowTest, HiddenDisabledOrTransparentWindowsAreNeverHovered)
{
    GUIWindow* parent = Quad(Vector2(0, 0), Vector2(100, 100));
    GUIWindow* child = Quad(Vector2(0, 0), Vector2(100, 100), parent);
    // Hover would normally be left to the owner; setting it by hand lets each row check that
    // Update clears it anyway.
    child->SetHoverSetByOwner(true);
    child->SetHovered(true);

    struct Case {
        // Captureless lambdas convert to plain function pointers, so each row toggles one property
        // of the parent, with on restoring it.
        void (*change)(GUIWindow*, bool);
    } cases[] = {
        {[](GUIWindow* w, bool on) { w->SetVisible(on); }},
        {[](GUIWindow* w, bool on) { w->SetEnabled(on); }},
        {[](GUIWindow* w, bool on) { w->SetAlpha(on ? 1.0f : 0.0f); }},
    };
    for (const Case& c : cases) {
        // Only the parent is changed, so a false return and a cleared hover on the child show that
        // the state is taken from the parent.
        c.change(parent, false);
        EXPECT_FALSE(child->Update(Vector2(50, 50), false, false));
        EXPECT_FALSE(child->IsHovered()); // cleared even though the owner sets it
        c.change(parent, true);
        EXPECT_TRUE(child->Update(Vector2(50, 50), false, false));
        // Restores the hover so the next row's check at the cleared state is not passed for free.
        child->SetHovered(true);
    }
}

TEST_F(GUIWindowTest, AlphaIsInheritedAndHidesQuadsAtTheNextDrawPreparation)
{
    GUIWindow* parent = Quad(Vector2(0, 0), Vector2(100, 100));
    GUIWindow* child = Quad(Vector2(0, 0), Vector2(50, 50), parent);
    GUIWindow* grandchild = Quad(Vector2(0, 0), Vector2(10, 10), child);
    // Total alpha is the product along the chain: 1 × 0.5 × 1 gives 0.5 for the grandchild.
    child->SetAlpha(0.5f);
    EXPECT_FLOAT_EQ(grandchild->GetTotalAlpha(), 0.5f);

    // A zero at the top makes every total zero, while each window's own alpha is left as it was.
    parent->SetAlpha(0.0f);
    for (GUIWindow* w : {parent, child, grandchild}) {
        EXPECT_FLOAT_EQ(w->GetTotalAlpha(), 0.0f);
        EXPECT_TRUE(w->GetModel()->IsVisible()); // not before the draw preparation
        EXPECT_TRUE(w->PrepareRender());
        EXPECT_FALSE(w->GetModel()->IsVisible());
        EXPECT_FALSE(w->Update(Vector2(5, 5), false, false));
    }
    // Only the total changed; the child's own value survives the parent's fade.
    EXPECT_FLOAT_EQ(child->GetAlpha(), 0.5f);

    parent->SetAlpha(2.0f); // clamped
    EXPECT_FLOAT_EQ(parent->GetAlpha(), 1.0f);
    // With the parent back at 1, the grandchild's total is 0.5 again, so its quad shows with model
    // alpha near 0.5.
    grandchild->PrepareRender();
    EXPECT_TRUE(grandchild->GetModel()->IsVisible());
    EXPECT_NEAR(grandchild->GetModel()->GetAlpha(), 0.5f, 0.01f);
    // ChangeAlpha adds to the window's own alpha and returns the result: 0.5 − 0.75 = −0.25,
    // clamped to 0.
    EXPECT_FLOAT_EQ(child->ChangeAlpha(-0.75f), 0.0f);
}

TEST_F(GUIWindowTest, DepthFollowsParentAndLayer)
{
    GUIWindow* loose = Quad(Vector2(0, 0), Vector2(10, 10));
    loose->SetLayer(3);
    // With no parent, depth is the fixed −175 whatever the layer.
    EXPECT_FLOAT_EQ(loose->GetDepth(), -175.0f); // without parent the layer does not matter

    loose->SetParent(gui->GetMiddleLayerWindow());
    // The figures fit depth = −250 − 0.01 × (absolute layer − 7501): layer 3 under the middle
    // window gives absolute 7504 and so −250.03.
    EXPECT_NEAR(loose->GetDepth(), -250.03f, 0.0001f);
    EXPECT_FLOAT_EQ(loose->GetModel()->GetDepth(), loose->GetDepth());
    GUIWindow* child = Quad(Vector2(0, 0), Vector2(1, 1), loose);
    EXPECT_NEAR(child->GetDepth(), -250.04f, 0.0001f);

    // Moving the parent's layer carries the subtree.
    loose->SetLayer(10);
    // Raising the parent's layer to 10 makes the child's absolute layer 7512, which by the same
    // rule is −250.11.
    EXPECT_NEAR(child->GetDepth(), -250.11f, 0.0001f);
    EXPECT_EQ(child->GetAbsoluteLayer(), 1 + 10 + 7500 + 1);

    // One step in front of another window.
    GUIWindow* other = Quad(Vector2(0, 0), Vector2(1, 1), gui->GetFrontLayerWindow());
    // Depth falls by one 0.01 step, so the window is drawn in front of the other one.
    loose->PlaceAbove(other);
    EXPECT_NEAR(loose->GetDepth(), other->GetDepth() - 0.01f, 0.002f);
    EXPECT_LT(loose->GetDepth(), other->GetDepth());

    // Back to no parent: layer kept, depth -175.
    const i32 layer = loose->GetLayer();
    loose->SetParent(nullptr);
    EXPECT_EQ(loose->GetLayer(), layer);
    // Leaving the parent drops the layer from the depth but not from the window; the front layer
    // window still holds only other, so PlaceAbove changed no parent.
    EXPECT_FLOAT_EQ(loose->GetDepth(), -175.0f);
    EXPECT_EQ(gui->GetFrontLayerWindow()->GetChildCount(), 1u);
}

// Layers at the ends of the 32-bit range (scene data can give any "height") saturate instead of
// wrapping round to the other end of the draw order.
TEST_F(GUIWindowTest, ExtremeLayersSaturate)
{
    // Placed under the middle layer window, so the absolute layer carries its 1 + 7500 base, as
    // the last row shows.
    GUIWindow* parent = Quad(Vector2(0, 0), Vector2(1, 1), gui->GetMiddleLayerWindow());
    GUIWindow* child = Quad(Vector2(0, 0), Vector2(1, 1), parent);
    struct Case {
        i32 parentLayer, childLayer, absolute;
    } cases[] = {
        {INT32_MAX, INT32_MAX, INT32_MAX},
        {INT32_MIN, -8000, INT32_MIN},
        {INT32_MAX, INT32_MIN, 1 + 7500 - 1},
        {5, 7, 1 + 7500 + 5 + 7},
    };
    for (const Case& c : cases) {
        parent->SetLayer(c.parentLayer);
        child->SetLayer(c.childLayer);
        // The third row expects the exact sum 7501 + INT32_MAX + INT32_MIN = 7500; clamping after
        // each addition would give −1, so only the total may saturate.
        EXPECT_EQ(child->GetAbsoluteLayer(), c.absolute) << c.parentLayer << " " << c.childLayer;
    }

    // A window far behind another is placed in front of it at the largest layer there is.
    GUIWindow* front = Quad(Vector2(0, 0), Vector2(1, 1), gui->GetFrontLayerWindow());
    // Front at the top layer and child at the bottom: one step above front does not fit in 32
    // bits.
    front->SetLayer(INT32_MAX);
    child->SetLayer(INT32_MIN);
    child->PlaceAbove(front);
    // The layer stops at INT32_MAX instead of wrapping, and the child still ends in front of its
    // parent.
    EXPECT_EQ(child->GetLayer(), INT32_MAX);
    EXPECT_LT(child->GetDepth(), parent->GetDepth());
    child->SetLayer(INT32_MAX);
    // Already at the top, placing again keeps INT32_MAX.
    child->PlaceAbove(front);
    EXPECT_EQ(child->GetLayer(), INT32_MAX);
}

TEST_F(GUIWindowTest, ReparentingIntoOwnSubtreeIsRefused)
{
    // Positions add down the chain, so c's absolute x is 1 + 2 + 3 = 6.
    GUIWindow* a = Quad(Vector2(1, 1), Vector2(10, 10), gui->GetRootWindow());
    GUIWindow* b = Quad(Vector2(2, 2), Vector2(10, 10), a);
    GUIWindow* c = Quad(Vector2(3, 3), Vector2(10, 10), b);
    // Cleared here so the count below holds only the three refusals.
    MessageManager::Instance()->ClearMessages();

    for (GUIWindow* target : {a, b, c}) {
        // a onto itself, its child or its grandchild would make a cycle; each attempt is refused,
        // leaves a under the root and logs one error.
        a->SetParent(target);
        EXPECT_EQ(a->GetParent(), gui->GetRootWindow());
    }
    EXPECT_EQ(Errors().size(), 3u);
    EXPECT_EQ(b->GetParent(), a);
    EXPECT_EQ(c->GetParent(), b);
    EXPECT_FLOAT_EQ(c->GetAbsolutePosition().x, 6.0f);

    // Moving a subtree elsewhere is fine, and a destroyed parent orphans its children.
    c->SetParent(a);
    EXPECT_EQ(a->GetChildCount(), 2u);
    // With a gone, b and c are orphans: depth −175 again and positions no longer offset by a's.
    EXPECT_TRUE(gui->DestroyWindow(a));
    EXPECT_EQ(b->GetParent(), nullptr);
    EXPECT_FLOAT_EQ(c->GetDepth(), -175.0f);
    EXPECT_FLOAT_EQ(b->GetAbsolutePosition().x, 2.0f);
}

TEST_F(GUIWindowTest, PositionChangesBelowTheToleranceAreIgnored)
{
    GUIWindow* window = Quad(Vector2(10, 10), Vector2(10, 10));
    // A change of 0.00005 on each axis leaves the position exactly as it was.
    window->SetPosition(Vector2(10.00005f, 9.99995f));
    EXPECT_EQ(window->GetPosition().x, 10.0f);
    EXPECT_EQ(window->GetPosition().y, 10.0f);
    // A change of 0.0002 is taken, so the tolerance lies between these two sizes.
    window->SetPosition(Vector2(10.0f, 10.0002f));
    EXPECT_FLOAT_EQ(window->GetPosition().y, 10.0002f);
}

TEST_F(GUIWindowTest, OwnedClipRegionFollowsTheWindow)
{
    GUIWindow* area = Quad(Vector2(10, 10), Vector2(50, 40));
    GUIWindow* child = Quad(Vector2(0, 0), Vector2(5, 5), area);
    ModelClipper clip(BoundingBox(Vector3(0, 0, 0), Vector3(1, 1, 0)));
    // Set on the parent, the pointer reaches the child and the child's model as well.
    area->SetClipper(&clip);
    EXPECT_EQ(child->GetClipper(), &clip);
    EXPECT_EQ(child->GetModel()->GetClipper(), &clip);
    // The owned region takes the owner's rectangle: min x 20, and max y 30 + 40 = 70, whatever box
    // it was built with.
    area->SetPosition(Vector2(20, 30));
    EXPECT_FLOAT_EQ(clip.GetClipRegion().GetWorldMin().x, 20.0f);
    EXPECT_FLOAT_EQ(clip.GetClipRegion().GetWorldMax().y, 70.0f);
    // A child that only shares the region does not move it.
    child->SetPosition(Vector2(1, 1));
    EXPECT_FLOAT_EQ(clip.GetClipRegion().GetWorldMin().x, 20.0f);
    // A window appended under a clipped parent takes the region.
    GUIWindow* late = Quad(Vector2(0, 0), Vector2(5, 5), area);
    EXPECT_EQ(late->GetClipper(), &clip);
    // Clearing the owner's region clears it for descendants too, including the one appended after
    // it was set.
    area->SetClipper(nullptr);
    EXPECT_EQ(late->GetClipper(), nullptr);
}

TEST_F(GUIWindowTest, TextureFlipsAndTurns)
{
    GUIWindow* window = Quad(Vector2(0, 0), Vector2(10, 10));
    // Reads the UVs from the current window's vertex data, which each row replaces.
    auto uv = [&](int vertex) {
        const auto* v = reinterpret_cast<const ColouredVertex*>(window->GetModel()->GetVertexBuffer()->GetVertexData());
        return Vector2(v[vertex].u, v[vertex].v);
    };
    // Vertex order: bottom-right, top-right, bottom-left, top-left.
    struct Case {
        void (*op)(GUIWindow*);
        Vector2 br, tr, bl, tl;
    } cases[] = {
        {[](GUIWindow*) {}, {1, 0}, {1, 1}, {0, 0}, {0, 1}},
        {[](GUIWindow* w) { w->FlipTextureU(); }, {0, 0}, {0, 1}, {1, 0}, {1, 1}},
        {[](GUIWindow* w) { w->FlipTextureV(); }, {1, 1}, {1, 0}, {0, 1}, {0, 0}},
        {[](GUIWindow* w) { w->RotateTexture(false); }, {0, 0}, {1, 0}, {0, 1}, {1, 1}},
        {[](GUIWindow* w) { w->RotateTexture(true); }, {1, 1}, {0, 1}, {1, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        // A new window for each row, so operations do not pile up on one quad.
        window = Quad(Vector2(0, 0), Vector2(10, 10));
        c.op(window);
        EXPECT_FLOAT_EQ(uv(0).x, c.br.x);
        EXPECT_FLOAT_EQ(uv(0).y, c.br.y);
        EXPECT_FLOAT_EQ(uv(1).x, c.tr.x);
        EXPECT_FLOAT_EQ(uv(1).y, c.tr.y);
        EXPECT_FLOAT_EQ(uv(2).x, c.bl.x);
        EXPECT_FLOAT_EQ(uv(2).y, c.bl.y);
        EXPECT_FLOAT_EQ(uv(3).x, c.tl.x);
        EXPECT_FLOAT_EQ(uv(3).y, c.tl.y);
    }
    // A window without quad ignores them.
    GUIWindow* empty = gui->CreateChildWindow(nullptr);
    empty->FlipTextureU();
    empty->RotateTexture(true);
    EXPECT_EQ(empty->GetModel(), nullptr);
}

TEST_F(GUIWindowTest, TransformAndCameraZoomInTheHitTest)
{
    GUIWindow* window = Quad(Vector2(0, 0), Vector2(1, 1));
    Matrix4 translation;
    Matrix4 scaling;
    // Unit quad scaled by (20, 10) then moved by (100, 100) covers x 100 .. 120 and y 100 .. 110,
    // so x 110 hits and x 121 misses.
    MatrixTranslation(&translation, Vector3(100, 100, 0));
    MatrixScaling(&scaling, Vector3(20, 10, 1));
    window->SetTransform(translation * scaling);
    window->SetTransformEnabled(true);
    window->Update(Vector2(110, 105), false, false);
    EXPECT_TRUE(window->IsHit());
    window->Update(Vector2(121, 105), false, false);
    EXPECT_FALSE(window->IsHit());

    // The quad is drawn through the same transform.
    ASSERT_TRUE(window->PrepareRender());
    const Matrix4& world = window->GetModel()->GetWorldMatrix();
    // The far corner (1, 1) lands at x 100 + 20 = 120, the same edge the hit test used.
    EXPECT_FLOAT_EQ(world.TransformPoint(Vector3(1, 1, 0)).x, 120.0f);

    // A zoomed camera: the cursor is taken back to unzoomed space.
    window->SetTransformEnabled(false);
    window->SetPosition(Vector2(100, 100));
    window->SetSize(Vector2(10, 10));
    // Zoom 2 about the origin: cursor (210, 210) goes back to (105, 105), inside the window at 100
    // .. 110.
    gui->GetCamera()->SetZoom(2.0f, Vector2(0, 0));
    window->Update(Vector2(210, 210), false, false);
    EXPECT_TRUE(window->IsHit());
    EXPECT_NEAR(window->GetLastCursor().x, 105.0f, 0.001f);
    // Reset so the zoom set here does not reach later code that reads this camera.
    gui->GetCamera()->SetZoom(1.0f, Vector2(0, 0));
}

TEST_F(GUIWindowTest, WindowOnAModelUsesItsBox)
{
    // A 4 × 2 box from (−2, −1) to (2, 1); the window scales it by its size (2, 3).
    Model* source = ModelManager::Instance()->CreateBoxModel(Vector3(-2, -1, 0), Vector3(2, 1, 0), nullptr, nullptr,
                                                             ModelFlags::Lighting | ModelFlags::DepthTest);
    source->SetColor(Color(1, 1, 1, 0.25f));
    GUIWindow* window = gui->CreateWindow(Vector2(100, 100), Vector2(2, 3), source, nullptr, nullptr);
    Model* quad = window->GetModel();
    ASSERT_NE(quad, nullptr);
    // The window draws a model of its own, not the source, with lighting and depth test removed
    // and the GUI flags added.
    EXPECT_NE(quad, source);
    EXPECT_FALSE(window->IsUnitQuad());
    EXPECT_EQ(quad->GetFlags() & (ModelFlags::Lighting | ModelFlags::DepthTest), 0u);
    EXPECT_EQ(quad->GetFlags() & (ModelFlags::SecondList | ModelFlags::FixedDepth | ModelFlags::ColouredVertices),
              ModelFlags::SecondList | ModelFlags::FixedDepth | ModelFlags::ColouredVertices);
    EXPECT_TRUE(quad->GetShaderDescriptor()->blending);
    // lo = position + box min = (98, 99); hi = lo + box size x size = (106, 105).
    struct Case {
        Vector2 cursor;
        bool hit;
    } cases[] = {{{98, 99}, true}, {{106, 105}, true}, {{97.9f, 100}, false}, {{100, 105.1f}, false}};
    for (const Case& c : cases) {
        window->Update(c.cursor, false, false);
        EXPECT_EQ(window->IsHit(), c.hit) << c.cursor.x << ", " << c.cursor.y;
    }
}

// Children leave their parent (destroyed, or moved to another) in any order and come back: the list
// keeps the order of the others, a returning child goes last, and what walks the children (layers,
// visibility) reaches exactly those present.
TEST_F(GUIWindowTest, ChildrenKeepTheirOrderWhileSiblingsLeave)
{
    // Both parents sit under the middle layer window; other collects the children moved away.
    GUIWindow* parent = Quad(Vector2(0, 0), Vector2(1, 1), gui->GetMiddleLayerWindow());
    GUIWindow* other = Quad(Vector2(0, 0), Vector2(1, 1), gui->GetMiddleLayerWindow());
    std::vector<GUIWindow*> expected;
    std::vector<GUIWindow*> moved;
    // Copies the child list through its public accessors so it can be compared with expected.
    auto children = [](const GUIWindow* window) {
        std::vector<GUIWindow*> list;
        for (u32 i = 0; i < window->GetChildCount(); ++i) {
            list.push_back(window->GetChild(i));
        }
        return list;
    };
    // A fixed seed makes the sequence of steps the same on every run.
    std::mt19937 random(11);
    for (int step = 0; step < 600; ++step) {
        const u32 pick = static_cast<u32>(random());
        // Half the steps add a child; a quarter remove one and a quarter bring a moved one back.
        switch (pick % 4) {
        case 0:
        case 1:
            expected.push_back(Quad(Vector2(0, 0), Vector2(1, 1), parent));
            break;
        case 2:
            if (!expected.empty()) {
                // pick / 4 selects the child and pick / 64 decides between destroying it and
                // moving it to other.
                GUIWindow* leaving = expected[pick / 4 % expected.size()];
                expected.erase(std::find(expected.begin(), expected.end(), leaving));
                if (pick / 64 % 2 == 0) {
                    EXPECT_TRUE(gui->DestroyWindow(leaving));
                } else {
                    leaving->SetParent(other);
                    moved.push_back(leaving);
                }
            }
            break;
        default:
            if (!moved.empty()) {
                GUIWindow* back = moved[pick / 4 % moved.size()];
                moved.erase(std::find(moved.begin(), moved.end(), back));
                back->SetParent(parent);
                // A returning child joins at the end, matching the list's order.
                expected.push_back(back);
            }
            break;
        }
        // Read now and then, so that gaps pile up between reads.
        if (step % 7 == 0) {
            ASSERT_EQ(children(parent), expected) << "step " << step;
            ASSERT_EQ(children(other), moved) << "step " << step;
        }
    }
    parent->SetLayer(4);
    parent->SetVisible(false);
    for (GUIWindow* child : expected) {
        // With the parent at layer 4, each remaining child sits one 0.01 step in front of it.
        EXPECT_NEAR(child->GetDepth(), parent->GetDepth() - 0.01f, 0.0001f);
        EXPECT_FALSE(child->IsVisible());
    }
    for (GUIWindow* child : moved) {
        // Moved children answer to other, so hiding the first parent leaves them visible.
        EXPECT_TRUE(child->IsVisible());
    }
    // A parent taken down with gaps in its list orphans exactly the children it still has.
    for (size_t i = 0; i + 1 < expected.size(); i += 2) {
        EXPECT_TRUE(gui->DestroyWindow(expected[i]));
    }
    EXPECT_TRUE(gui->DestroyWindow(parent));
    for (size_t i = 1; i < expected.size(); i += 2) {
        // Only the odd-position children were still under the parent, and each is orphaned at
        // depth −175.
        EXPECT_EQ(expected[i]->GetParent(), nullptr);
        EXPECT_FLOAT_EQ(expected[i]->GetDepth(), -175.0f);
    }
}

} // namespace
