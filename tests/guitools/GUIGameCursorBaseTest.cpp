/*
 * Tests GUIGameCursorBase, which shows a game cursor either as one of its registered GUI windows
 * or through the system cursor, as the "ui_custom_cursors" variable decides. The fixture registers
 * two cursor windows with their resources and offsets and puts the pointer at (100, 200). It
 * drives every update through Frame, so a change to the variable counts only in the frame where it
 * happens. Teardown sets the variable back to 1 and checks that destroying the cursor removes the
 * variable from the config.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Config.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/platform/Controls.h"
#include "gui/support/GUIFixture.h"
#include "guitools/GUIGameCursorBase.h"

using namespace LumoraEngine;
using GUITools::GUIGameCursorBase;

namespace {

constexpr i32 kArrow = 1;
constexpr i32 kHand = 2;

class GUIGameCursorBaseTest : public GUITest::GUIFixture {
protected:
    void SetUp() override
    {
        GUIFixture::SetUp();
        controls = Controls::Instance(new Controls());
        config = Config::Instance();
        cursor = std::make_unique<GUIGameCursorBase>(gui->GetRootWindow());
        config->BeginFrame(); // registration counts as a change: let it pass
        config->EndFrame();
        arrow = gui->CreateWindowAt(Vector2(0, 0), Vector2(16, 32), nullptr);
        hand = gui->CreateWindowAt(Vector2(0, 0), Vector2(20, 24), nullptr);
        // The window's position is the pointer less the window's height, plus this offset. For the
        // arrow that gives x = 100 - 4 = 96 and y = 200 - 32 + 2 = 170.
        cursor->AddCursor(kArrow, 101, arrow, Vector2(-4, 2));
        cursor->AddCursor(kHand, 102, hand, Vector2(0, 0));
        gui->SetCursorPosition(Vector2(100, 200), 0);
    }
    void TearDown() override
    {
        // Set back to 1 before the cursor is destroyed, so later tests start with custom cursors;
        // the count below then checks that the variable was unregistered.
        config->SetValueText("ui_custom_cursors", "1");
        cursor.reset();
        std::vector<std::string> names;
        config->ListVariables(names);
        EXPECT_EQ(std::count(names.begin(), names.end(), "ui_custom_cursors"), 0);
        GUIFixture::TearDown();
    }
    // One frame: the variable's change, if any, counts for this frame only.
    bool Frame()
    {
        config->BeginFrame();
        // Update runs between BeginFrame and EndFrame so that it sees a change made just before
        // this frame.
        const bool shown = cursor->Update();
        config->EndFrame();
        return shown;
    }

    Controls* controls = nullptr;
    Config* config = nullptr;
    std::unique_ptr<GUIGameCursorBase> cursor;
    GUIWindow* arrow = nullptr;
    GUIWindow* hand = nullptr;
};

TEST_F(GUIGameCursorBaseTest, TheCustomCursorHangsBelowThePointer)
{
    EXPECT_TRUE(cursor->IsCustom());
    EXPECT_FALSE(controls->IsCursorVisible()); // the base starts hidden
    EXPECT_FALSE(cursor->IsShown());
    EXPECT_FALSE(Frame());

    cursor->SetCursor(kArrow);
    cursor->Show(true);
    controls->SetCursorVisible(true);
    EXPECT_TRUE(Frame());
    EXPECT_TRUE(arrow->IsVisible());
    EXPECT_FALSE(hand->IsVisible());
    // The arrow is 32 high with offset (-4, 2): 100 - 4 = 96 across, 200 - 32 + 2 = 170 up.
    EXPECT_EQ(arrow->GetPosition().x, 96.0f);
    EXPECT_EQ(arrow->GetPosition().y, 170.0f);
    EXPECT_FALSE(controls->IsCursorVisible());
    // Even in the custom form, the current entry's resource is passed to the window.
    EXPECT_EQ(window->cursorResource, 101);

    // Never added: the previous window stays; switching swaps the visible window at once.
    cursor->SetCursor(99);
    EXPECT_EQ(cursor->GetCurrentWindow(), arrow);
    cursor->SetCursor(kHand);
    EXPECT_FALSE(arrow->IsVisible());
    EXPECT_TRUE(hand->IsVisible());
    EXPECT_TRUE(Frame());
    // The hand has no offset and is 24 high: x stays 100 and y is 200 - 24 = 176.
    EXPECT_EQ(hand->GetPosition().x, 100.0f);
    EXPECT_EQ(hand->GetPosition().y, 176.0f);
    EXPECT_EQ(window->cursorResource, 102);

    // A second entry under an id keeps the first; its window stays hidden.
    GUIWindow* second = gui->CreateWindowAt(Vector2(0, 0), Vector2(8, 8), nullptr);
    cursor->AddCursor(kHand, 103, second, Vector2(1, 1));
    cursor->SetCursor(kArrow);
    cursor->SetCursor(kHand);
    EXPECT_TRUE(Frame());
    EXPECT_FALSE(second->IsVisible());
    EXPECT_TRUE(hand->IsVisible());
    EXPECT_EQ(window->cursorResource, 102);
}

TEST_F(GUIGameCursorBaseTest, TheFormsSwapInTheFrameTheVariableChangesWhileShown)
{
    cursor->SetCursor(kHand);
    cursor->Show(true);
    EXPECT_TRUE(Frame());

    config->SetValueText("ui_custom_cursors", "0");
    // The change is seen in this frame because the cursor is shown.
    EXPECT_TRUE(Frame());
    EXPECT_FALSE(cursor->IsCustom());
    EXPECT_FALSE(hand->IsVisible());
    EXPECT_FALSE(arrow->IsVisible());
    EXPECT_TRUE(controls->IsCursorVisible());
    EXPECT_EQ(window->cursorResource, 102);
    EXPECT_TRUE(cursor->IsShown());

    // The system form shows the current entry's resource.
    cursor->SetCursor(kArrow);
    EXPECT_TRUE(Frame());
    EXPECT_EQ(window->cursorResource, 101);
    EXPECT_FALSE(arrow->IsVisible());

    // A change while hidden is missed: the form stays until the variable changes while shown.
    cursor->Show(false);
    config->SetValueText("ui_custom_cursors", "1");
    // While hidden, Update returns false, and the form does not change when the cursor is shown
    // again.
    EXPECT_FALSE(Frame());
    cursor->Show(true);
    EXPECT_TRUE(Frame());
    EXPECT_FALSE(cursor->IsCustom());
    EXPECT_FALSE(arrow->IsVisible());
    EXPECT_TRUE(controls->IsCursorVisible());
}

} // namespace
