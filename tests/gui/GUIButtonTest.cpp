/*
 * Tests GUIButton and GUICheckBox through Update(cursor, down, pressed). Tables of steps check the
 * click, the armed state, the visual frame and the sounds after each update, and the check box's
 * eight visual frames. Further tests cover how the visual frame picks a frame of the material's
 * animation and how a linked window lends its hover. The fixture installs recording sounds and
 * maps the default button and check box sound names to short group names, so TakePlayedSounds
 * returns "select", "click", "box_select" or "box_click".
 */
#include <gtest/gtest.h>

#include "engine/core/BoundingBox.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUISoundManager.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/Model.h"
#include "engine/render/ModelClipper.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderDescriptor.h"
#include "gui/support/GUIFixture.h"
#include "gui/support/RecordingSounds.h"

using namespace LumoraEngine;

namespace {

using Names = std::vector<std::string>;

class GUIButtonTest : public GUITest::GUIFixture {
protected:
    void SetUp() override
    {
        GUIFixture::SetUp();
        GUITest::InstallRecordingSounds(services);
        GUISoundManager* sounds = gui->GetSoundManager();
        sounds->AddSound("gui_default_button_select", "select", false);
        sounds->AddSound("gui_default_button_click", "click", false);
        sounds->AddSound("gui_default_check_box_select", "box_select", false);
        sounds->AddSound("gui_default_check_box_click", "box_click", false);
    }

    // kOver lies inside every 10 x 10 control these tests create at the origin, and kOff lies
    // outside it.
    inline static const Vector2 kOver = Vector2(5, 5);
    inline static const Vector2 kOff = Vector2(50, 50);
};

// One update of a button at (0, 0) of size 10 x 10 and what it shows afterwards.
struct Step {
    // over picks the cursor (kOver or kOff), and down and pressed go to Update as they stand;
    // clicked, armed and visual are the expected WasClicked, IsPressed and GetVisualFrame.
    bool over;
    bool down;
    bool pressed;
    bool clicked;
    bool armed;
    i32 visual;
    Names sounds;
    // Calls SetVisible(false) or SetVisible(true) before the step's update.
    bool hideBefore = false;
    bool showBefore = false;
};

struct Sequence {
    const char* name;
    std::vector<Step> steps;
};

TEST_F(GUIButtonTest, PressAndReleaseSequences)
{
    // A click needs both the press and the release over an armed button. Dragged off, the button
    // stays armed but shows frame 0 and a release elsewhere gives no click. A press outside never
    // arms, and entering afterwards plays only "select". Hiding disarms, so the later release over
    // the button gives no click.
    const Sequence sequences[] = {
        {"press and release in one update", {{true, false, true, true, false, 1, {"click"}}}},
        {"press, hold, release over",
         {{true, true, true, false, true, 2, {"click"}},
          {true, true, false, false, true, 2, {}},
          {true, false, false, true, false, 1, {}},
          {true, false, false, false, false, 1, {}}}},
        {"drag off and release elsewhere",
         {{true, true, true, false, true, 2, {"click"}},
          {false, true, false, false, true, 0, {}},
          {true, true, false, false, true, 2, {}},
          {false, false, false, false, false, 0, {}}}},
        {"press outside, drag on",
         {{false, true, true, false, false, 0, {}},
          {true, true, false, false, false, 1, {"select"}},
          {true, false, false, false, false, 1, {}}}},
        {"hidden while armed",
         {{true, true, true, false, true, 2, {"click"}},
          {true, true, false, false, false, 0, {}, true},
          {true, false, false, false, false, 1, {}, false, true}}},
    };
    for (const Sequence& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        // A fresh button for each sequence, so no state carries over; any sounds played on
        // creation are drained before the first step.
        GUIButton* button = gui->CreateButton(Vector2(0, 0), Vector2(10, 10), nullptr, nullptr, nullptr);
        GUITest::TakePlayedSounds();
        int index = 0;
        for (const Step& step : sequence.steps) {
            SCOPED_TRACE(::testing::Message() << "step " << index++);
            if (step.hideBefore) {
                button->SetVisible(false);
            }
            if (step.showBefore) {
                button->SetVisible(true);
            }
            button->Update(step.over ? kOver : kOff, step.down, step.pressed);
            EXPECT_EQ(button->WasClicked(), step.clicked);
            EXPECT_EQ(button->IsPressed(), step.armed);
            EXPECT_EQ(button->GetVisualFrame(), step.visual);
            // Holds on every step: held over means exactly that the button is down while hovered.
            EXPECT_EQ(button->IsHeldOver(), step.down && button->IsHovered());
            EXPECT_EQ(GUITest::TakePlayedSounds(), step.sounds);
        }
        gui->DestroyButton(button);
    }
}

TEST_F(GUIButtonTest, CheckBoxFramesAndClicks)
{
    GUICheckBox* box = gui->CreateCheckBox(Vector2(0, 0), Vector2(10, 10), nullptr, nullptr, nullptr);
    // Entering plays the check box's own group; two clicks return it to unchecked.
    box->Update(kOff, false, false);
    // The update off the box first leaves it unhovered, so this update counts as entering and
    // plays its select sound.
    box->Update(kOver, false, false);
    EXPECT_EQ(GUITest::TakePlayedSounds(), (Names{"box_select"}));
    box->Update(kOver, false, true);
    EXPECT_TRUE(box->IsChecked());
    EXPECT_EQ(GUITest::TakePlayedSounds(), (Names{"box_click"}));
    box->Update(kOver, false, true);
    EXPECT_FALSE(box->IsChecked());
    EXPECT_EQ(GUITest::TakePlayedSounds(), (Names{"box_click"}));

    // Frames run three per checked state, adding 0 for off, 1 for over and 2 for over and down,
    // with 6 and 7 for disabled; checked, over and down gives 3 + 2 = 5.
    struct Case {
        bool checked;
        bool enabled;
        Vector2 cursor;
        bool down;
        i32 frame;
    } cases[] = {
        {false, true, kOff, false, 0}, {false, true, kOver, false, 1}, {false, true, kOver, true, 2},
        {true, true, kOff, false, 3},  {true, true, kOver, false, 4},  {true, true, kOver, true, 5},
        {false, false, kOver, false, 6}, {true, false, kOver, false, 7},
    };
    for (const Case& c : cases) {
        // Re-enabling and an idle update off the box clear the hover and press state left by the
        // previous case before the state under test is set.
        box->SetEnabled(true);
        box->Update(kOff, false, false); // idle
        box->SetChecked(c.checked);
        box->SetEnabled(c.enabled);
        box->Update(c.cursor, c.down, c.down);
        EXPECT_EQ(box->GetVisualFrame(), c.frame) << "checked " << c.checked << " enabled " << c.enabled;
        EXPECT_EQ(box->IsChecked(), c.checked); // pressing without release does not flip it
    }
    GUITest::TakePlayedSounds();
    // Setting the state from code plays no sound, unlike a click.
    box->SetChecked(true);
    EXPECT_TRUE(GUITest::TakePlayedSounds().empty());
}

TEST_F(GUIButtonTest, VisualFrameDrivesTheMaterialAnimation)
{
    ShaderDescriptor material;
    material.AddNumberedFrames("button00", 3, 0.0f, false, false);
    GUIButton* button = gui->CreateButton(Vector2(0, 0), Vector2(10, 10), nullptr, &material, nullptr);
    AnimationControl* animation = button->GetFrameAnimation();
    ASSERT_NE(animation, nullptr);
    ASSERT_EQ(animation->GetFrameCount(), 3);

    struct Case {
        bool enabled;
        Vector2 cursor;
        bool down;
        i32 frame;
    } cases[] = {{true, kOver, false, 1}, {true, kOver, true, 2}, {true, kOff, false, 0},
                 // Disabled is frame 3, beyond this material: frame 0.
                 {false, kOver, false, 0}};
    for (const Case& c : cases) {
        button->SetEnabled(c.enabled);
        button->Update(c.cursor, c.down, c.down);
        // A visible button reports true and moves the animation to its visual frame.
        ASSERT_TRUE(button->ApplyVisualFrame());
        EXPECT_EQ(animation->GetFrameIndex(), c.frame);
    }
    // A hidden button leaves its frame alone.
    button->SetEnabled(true);
    // The disabled case left the animation at frame 0; hovering would show frame 1, but the hidden
    // button returns false and the animation stays at 0.
    button->Update(kOver, false, false);
    button->SetVisible(false);
    EXPECT_FALSE(button->ApplyVisualFrame());
    EXPECT_EQ(animation->GetFrameIndex(), 0);

    // One frame: no animation to drive.
    GUIButton* plain = gui->CreateButton(Vector2(0, 0), Vector2(10, 10), nullptr, &material, nullptr);
    // An empty descriptor leaves no animation, yet ApplyVisualFrame still reports true.
    plain->SetShader(ShaderDescriptor());
    EXPECT_EQ(plain->GetFrameAnimation(), nullptr);
    EXPECT_TRUE(plain->ApplyVisualFrame());
}

TEST_F(GUIButtonTest, LinkedWindowLendsItsHoverUnlessTheQuadIsClipped)
{
    const ShaderDescriptor plain;
    GUIButton* button = gui->CreateButton(Vector2(0, 0), Vector2(10, 10), nullptr, &plain, nullptr);
    GUIWindow* selection = Quad(Vector2(100, 100), Vector2(10, 10));
    button->SetLinkedWindow(selection);

    // (105, 105) lies inside the linked quad at (100, 100) but outside the button, and it still
    // counts as hovered; kOver, inside the button but off the quad, does not.
    selection->Update(Vector2(105, 105), false, false);
    button->Update(Vector2(105, 105), false, false);
    EXPECT_TRUE(button->IsHovered());
    selection->Update(kOver, false, false);
    button->Update(kOver, false, false);
    EXPECT_FALSE(button->IsHovered());

    ModelClipper clip(BoundingBox(Vector3(0, 0, 0), Vector3(800, 600, 0)));
    // With a clipper set over the screen, hover follows the button's own area again, and kOver
    // hovers it.
    button->SetClipper(&clip);
    button->Update(kOver, false, false);
    EXPECT_TRUE(button->IsHovered());
    // Reset so nothing is left pointing at the local clipper when the test ends.
    button->SetClipper(nullptr);
}

} // namespace
