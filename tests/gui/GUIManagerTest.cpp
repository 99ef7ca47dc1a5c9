#include <gtest/gtest.h>

#include "engine/gui/GUIButton.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIScrollArea.h"
#include "engine/gui/GUISlider.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraManager.h"
#include "engine/render/Model.h"
#include "engine/render/ModelManager.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/render/ShaderManager.h"
#include "gui/support/GUIFixture.h"

using namespace LumoraEngine;

namespace {

using GUIManagerTest = GUITest::GUIFixture;

void ExpectVec(const Vector2& actual, const Vector2& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 0.001f) << what;
    EXPECT_NEAR(actual.y, expected.y, 0.001f) << what;
}

TEST_F(GUIManagerTest, LayerWindowsLieAtTheirDepthsUnderTheRoot)
{
    struct Case {
        GUIWindow* window;
        f32 depth;
        GUIWindow* parent;
    } cases[] = {
        {gui->GetRootWindow(), -175.0f, nullptr},
        {gui->GetFrontLayerWindow(), -400.0f, gui->GetRootWindow()},
        {gui->GetMiddleLayerWindow(), -250.0f, gui->GetRootWindow()},
        {gui->GetBackLayerWindow(), -100.0f, gui->GetRootWindow()},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.window->GetDepth(), c.depth, 0.0001f);
        EXPECT_EQ(c.window->GetParent(), c.parent);
        EXPECT_EQ(c.window->GetModel(), nullptr);
    }
    EXPECT_EQ(gui->GetFrontLayerWindow()->GetLayer(), 22500);
    EXPECT_EQ(gui->GetBackLayerWindow()->GetLayer(), -7500);
    // A window under the front layer draws in front of one under the back layer.
    GUIWindow* front = Quad(Vector2(0, 0), Vector2(10, 10), gui->GetFrontLayerWindow());
    GUIWindow* back = Quad(Vector2(0, 0), Vector2(10, 10), gui->GetBackLayerWindow());
    EXPECT_LT(front->GetModel()->GetDepth(), back->GetModel()->GetDepth());
    // Six windows of its own: root, three layers, two bars.
    EXPECT_EQ(gui->GetWindows().size(), 8u);
}

TEST_F(GUIManagerTest, PointerSlotsAndMapping)
{
    struct Case {
        u32 index;
        Vector2 expected;
    } slots[] = {{0, {0, 0}}, {1, {0, 0}}, {10, {0, 0}}, {11, {-10000, -10000}}, {12, {-10000, -10000}},
                 {1000, {-10000, -10000}}};
    for (const Case& c : slots) {
        ExpectVec(gui->GetCursorPosition(c.index), c.expected, "slot");
    }

    gui->SetCursorPosition(Vector2(5, 6), 11);
    ExpectVec(gui->GetCursorPosition(11), Vector2(-10000, -10000), "slot 11 unchanged");
    gui->SetCursorPosition(Vector2(5, 6), 3);
    ExpectVec(gui->GetCursorPosition(3), Vector2(5, 6), "slot 3 set");

    // Client pixels (y downward) of the 800 x 600 window into GUI space, whole units.
    struct Map {
        Vector2 pixel;
        Vector2 resolution;
        Vector2 expected;
    } maps[] = {
        {{0, 0}, {800, 600}, {0, 599}},
        {{799, 599}, {800, 600}, {799, 0}},
        {{400, 300}, {800, 600}, {400, 299}},
        {{400, 300}, {320, 240}, {160, 120}},
        {{799, 0}, {320, 240}, {320, 240}},
    };
    for (const Map& m : maps) {
        gui->SetResolution(m.resolution.x, m.resolution.y);
        ExpectVec(gui->ClientToGUI(m.pixel), m.expected, "mapping");
    }
    // And back: the GUI point of a pixel maps onto that pixel's row and column.
    gui->SetResolution(800, 600);
    ExpectVec(gui->GUIToClient(Vector2(0, 599)), Vector2(0, 0), "inverse");
}

TEST_F(GUIManagerTest, LetterboxBarsFollowDesktopAndMode)
{
    // The window's display mode is 800 x 600 (4:3).
    struct Case {
        unsigned desktopWidth, desktopHeight;
        bool fullScreen;
        bool shown;
        Vector2 bar0Position, bar0Size, bar1Position, bar1Size;
    } cases[] = {
        // 16:9 desktop: side bars reaching one unit into the area and one past the screen edge.
        {1920, 1080, true, true, {-134.3333f, 0}, {135.3333f, 600}, {799, 0}, {135.3333f, 600}},
        {1920, 1080, false, false, {}, {}, {}, {}},
        // 5:4 desktop: bars above and below that end at the area's edges.
        {1280, 1024, true, true, {0, -21}, {800, 21}, {0, 600}, {800, 21}},
        // Aspects exactly 0.01 apart, either way.
        {4030, 3000, true, false, {}, {}, {}, {}},
        {3970, 3000, true, false, {}, {}, {}, {}},
        {800, 600, true, false, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.desktopWidth << "x" << c.desktopHeight << " full " << c.fullScreen);
        window->desktopWidth = c.desktopWidth;
        window->desktopHeight = c.desktopHeight;
        window->ChangeDisplayMode(800, 600, c.fullScreen, false);
        gui->SetResolution(800, 600);
        gui->Update();
        for (u32 i = 0; i < 2; ++i) {
            GUIWindow* bar = gui->GetLetterboxBar(i);
            EXPECT_EQ(bar->IsVisible(), c.shown);
            EXPECT_FLOAT_EQ(bar->GetModel()->GetDepth(), -401.0f);
            EXPECT_NEAR(bar->GetColor().r + bar->GetColor().g + bar->GetColor().b, 0.0f, 0.001f);
        }
        if (c.shown) {
            ExpectVec(gui->GetLetterboxBar(0)->GetPosition(), c.bar0Position, "bar 0 position");
            ExpectVec(gui->GetLetterboxBar(0)->GetSize(), c.bar0Size, "bar 0 size");
            ExpectVec(gui->GetLetterboxBar(1)->GetPosition(), c.bar1Position, "bar 1 position");
            ExpectVec(gui->GetLetterboxBar(1)->GetSize(), c.bar1Size, "bar 1 size");
        }
    }
}

// A window going is forgotten by every control that links to it (one button in two roles of one
// slider and in a second slider; an area as another area's content), by none other, and a control
// going first lets go of its links: the manager's teardown finds no link to a deleted window
// whichever of two linked areas it deletes first.
TEST_F(GUIManagerTest, LinkedWindowsAreForgottenByTheirHolders)
{
    const Vector2 at(0, 0);
    const Vector2 size(10, 10);
    GUIButton* thumb = gui->CreateButton(at, size, nullptr, nullptr, nullptr);
    GUIButton* other = gui->CreateButton(at, size, nullptr, nullptr, nullptr);
    GUISlider* first = gui->CreateSlider(at, size, nullptr, nullptr, nullptr);
    GUISlider* second = gui->CreateSlider(at, size, nullptr, nullptr, nullptr);
    first->SetThumbButton(thumb);
    first->SetIncreaseButton(thumb);
    first->SetDecreaseButton(other);
    second->SetThumbButton(thumb);
    EXPECT_EQ(thumb->GetLinkHolders().size(), 2u);
    EXPECT_EQ(thumb->GetLinkHolders().at(first), 2u);

    second->SetThumbButton(other); // relinked: the old button loses its holder
    EXPECT_EQ(thumb->GetLinkHolders().count(second), 0u);
    gui->DestroyButton(thumb);
    EXPECT_EQ(first->GetThumbButton(), nullptr);
    EXPECT_EQ(first->GetIncreaseButton(), nullptr);
    EXPECT_EQ(first->GetDecreaseButton(), other);
    EXPECT_EQ(second->GetThumbButton(), other);
    gui->DestroySlider(first);
    EXPECT_EQ(other->GetLinkHolders().size(), 1u);
    gui->DestroyButton(other);
    EXPECT_EQ(second->GetThumbButton(), nullptr);

    GUIScrollArea* outer = gui->CreateScrollArea(at, size, nullptr, nullptr, nullptr);
    GUIScrollArea* inner = gui->CreateScrollArea(at, size, nullptr, nullptr, nullptr);
    outer->SetContent(inner);
    inner->SetContent(second);
    gui->DestroySlider(second);
    EXPECT_EQ(inner->GetContent(), nullptr);
    // Left for the teardown in both orders: the earlier area holding the later, and the reverse.
    GUIScrollArea* later = gui->CreateScrollArea(at, size, nullptr, nullptr, nullptr);
    inner->SetContent(later);
    later->SetContent(outer);
}

TEST_F(GUIManagerTest, EachDestroyFindsOnlyItsOwnType)
{
    GUIButton* button = gui->CreateButton(Vector2(0, 0), Vector2(10, 10), nullptr, nullptr, nullptr);
    GUICheckBox* box = gui->CreateCheckBox(Vector2(0, 0), Vector2(10, 10), nullptr, nullptr, nullptr);
    GUIWindow* plain = gui->CreateChildWindow(gui->GetRootWindow());

    EXPECT_FALSE(gui->DestroyWindow(button));
    gui->DestroyButton(box);
    ASSERT_EQ(gui->GetButtons().size(), 1u);
    ASSERT_EQ(gui->GetCheckBoxes().size(), 1u);
    button->SetPosition(Vector2(1, 1)); // both still alive
    box->SetChecked(true);

    EXPECT_TRUE(gui->DestroyWindow(plain));
    EXPECT_FALSE(gui->DestroyWindow(plain));
    EXPECT_FALSE(gui->DestroyWindow(nullptr));
    gui->DestroyButton(button);
    gui->DestroyCheckBox(box);
    EXPECT_TRUE(gui->GetButtons().empty());
    EXPECT_TRUE(gui->GetCheckBoxes().empty());
}

TEST_F(GUIManagerTest, CreateVariantsPlaceTheirWindows)
{
    Model* box = ModelManager::Instance()->CreateBoxModel(Vector3(2, 3, 0), Vector3(12, 8, 1), nullptr, nullptr, 0);
    GUIWindow* overBox = gui->CreateWindowFromModelBox(box, nullptr);
    ExpectVec(overBox->GetPosition(), Vector2(2, 3), "box position");
    ExpectVec(overBox->GetSize(), Vector2(10, 5), "box size");
    EXPECT_EQ(overBox->GetModel(), nullptr);

    GUIWindow* at = gui->CreateWindowAt(Vector2(4, 5), Vector2(6, 7), gui->GetMiddleLayerWindow());
    ExpectVec(at->GetAbsolutePosition(), Vector2(4, 5), "at");
    EXPECT_NEAR(at->GetDepth(), -250.01f, 0.0001f);
}

TEST_F(GUIManagerTest, ManagerGoesSafelyAfterTheRenderManagersWereReplaced)
{
    // A full tree with quads, a button on a cloned model and a clip region ...
    GUIWindow* panel = Quad(Vector2(10, 10), Vector2(100, 100), gui->GetMiddleLayerWindow());
    Model* source = ModelManager::Instance()->CreateBoxModel(Vector3(0, 0, 0), Vector3(1, 1, 0), nullptr, nullptr, 0);
    gui->CreateButton(Vector2(5, 5), Vector2(1, 1), source, nullptr, panel);
    ShaderDescriptor frames;
    frames.AddNumberedFrames("button00", 3, 0.0f, false, false);
    gui->CreateCheckBox(Vector2(1, 1), Vector2(5, 5), nullptr, &frames, panel);
    gui->Update();
    gui->Render();

    // ... outlives the managers that own its quads, their materials and its camera. Each is deleted
    // before its successor is made, as when an engine goes and the next one is built, so the
    // successors, their cameras and the new manager's quads may lie where the old ones lay.
    services.Install<ModelManager>(nullptr);
    services.Install<ShaderManager>(nullptr);
    services.Install<CameraManager>(nullptr);
    services.Install<CameraManager>(new CameraManager());
    services.Install<ShaderManager>(new ShaderManager());
    services.Install<ModelManager>(new ModelManager());
    GUIManager* fresh = new GUIManager();
    const std::vector<u32> cameras = CameraManager::Instance()->GetCameraIds();
    std::vector<Model*> models;
    ModelManager::Instance()->GetAllModels(models);
    ASSERT_EQ(models.size(), 2u); // the new manager's letterbox bars
    gui = services.Install<GUIManager>(fresh); // deletes the old manager: it must touch no new camera or quad
    ASSERT_NE(gui->GetCamera(), nullptr);
    EXPECT_EQ(CameraManager::Instance()->GetCameraIds(), cameras);
    std::vector<Model*> left;
    ModelManager::Instance()->GetAllModels(left);
    EXPECT_EQ(left, models);
    gui->SetResolution(800.0f, 600.0f);
    gui->Render();
}

TEST_F(GUIManagerTest, UpdateAndRenderReachEveryRegistry)
{
    GUIWindow* panel = Quad(Vector2(0, 0), Vector2(800, 600));
    GUIButton* button = gui->CreateButton(Vector2(10, 10), Vector2(20, 20), nullptr, nullptr, nullptr);
    GUICheckBox* box = gui->CreateCheckBox(Vector2(10, 10), Vector2(20, 20), nullptr, nullptr, nullptr);
    gui->SetCursorPosition(Vector2(15, 15), 0);
    // Without input devices the slots keep their values; every element is hit-tested.
    gui->Update();
    EXPECT_TRUE(panel->IsHovered());
    EXPECT_TRUE(button->IsHovered());
    EXPECT_TRUE(box->IsHovered());
    EXPECT_EQ(button->GetVisualFrame(), 1);

    panel->SetAlpha(0.5f);
    gui->Render();
    EXPECT_NEAR(panel->GetModel()->GetAlpha(), 0.5f, 0.01f);
}

TEST_F(GUIManagerTest, EditBoxesTakeTheInputLettersAndTheActiveOneIsFound)
{
    EXPECT_EQ(gui->GetActiveEditBox(), nullptr);
    gui->SetInputLetters(L"abc");
    GUIEditBox* first = gui->CreateEditBox(Vector2(0, 0), Vector2(50, 10), nullptr, nullptr, nullptr);
    GUIEditBox* second = gui->CreateEditBox(Vector2(0, 20), Vector2(50, 10), nullptr, nullptr, nullptr);
    EXPECT_EQ(first->GetInputLetters(), L"abc");
    gui->SetInputLetters(L"xyz");
    EXPECT_EQ(second->GetInputLetters(), L"xyz");

    struct Case {
        void (*change)(GUIEditBox*);
    } hide[] = {
        {[](GUIEditBox* b) { b->SetVisible(false); }},
        {[](GUIEditBox* b) { b->SetEnabled(false); }},
        {[](GUIEditBox* b) { b->SetAlpha(0.0f); }},
    };
    EXPECT_EQ(gui->GetActiveEditBox(), first);
    for (const Case& c : hide) {
        c.change(first);
        EXPECT_EQ(gui->GetActiveEditBox(), second);
        first->SetVisible(true);
        first->SetEnabled(true);
        first->SetAlpha(1.0f);
    }
    gui->DestroyEditBox(first);
    EXPECT_EQ(gui->GetActiveEditBox(), second);
    gui->Update();
    gui->Render();
}

} // namespace
