/*
 * Tests for GUISlider covering several behaviours: thumb drags that snap to ticks on tracks in any
 * direction, tick counts up to UINT32_MAX, clamping of tick and count, and held step buttons that
 * repeat. It also checks thumb placement, model frame selection, and the thumb being updated both
 * by itself and by the slider. The fixture builds a slider with a child thumb and drags it with a
 * fixed call order: press, move, read the tick, release, reset. The reset puts the thumb back at
 * its start, so a later drag on the same slider presses the same point.
 */
#include <gtest/gtest.h>

#include "engine/gui/GUIManager.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/Model.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderDescriptor.h"
#include "gui/support/GUIFixture.h"

using namespace LumoraEngine;

namespace {

class GUISliderTest : public GUITest::GUIFixture {
protected:
    // A slider at the origin with a 20 x 20 thumb on a track from start to end, 5 ticks.
    GUISlider* MakeSlider(const Vector2& start, const Vector2& end)
    {
        GUISlider* slider = gui->CreateSlider(Vector2(0, 0), Vector2(220, 120), nullptr, nullptr, nullptr);
        // The slider is passed as parent, so the thumb is a child of the slider.
        GUIButton* thumb = gui->CreateButton(start, Vector2(20, 20), nullptr, nullptr, slider);
        slider->SetThumbButton(thumb);
        slider->SetThumbMinPosition(start);
        slider->SetThumbMaxPosition(end);
        slider->SetTickCount(5);
        return slider;
    }

    // Presses the thumb where it lies, then drags with MOUSE1 held to the cursor.
    static u32 DragTo(GUISlider* slider, const Vector2& cursor)
    {
        // The offset of 10, 10 is the centre of the 20 x 20 thumb, so the press lands on it
        // wherever the thumb lies.
        const Vector2 onThumb = slider->GetThumbButton()->GetAbsolutePosition() + Vector2(10, 10);
        // Pressed and newly pressed together start the drag; the next call moves with the button
        // only held.
        slider->Update(onThumb, true, true);
        slider->Update(cursor, true, false);
        // The tick is read before release, so it reflects the drag alone.
        const u32 tick = slider->GetTick();
        slider->Update(cursor, false, false); // release
        // PrepareRender moves the thumb back to tick 0, which the next DragTo needs in order to
        // press on it.
        slider->SetTick(0);
        slider->PrepareRender(); // the thumb back at tick 0
        return tick;
    }
};

// On the 200-long track the five ticks are 50 apart. Pressed at (10, 10) and dragged to (85, 10),
// the thumb moves 75, which is 1.5 ticks, and the case expects 2; 70 moves 60 and stays at 1. On
// the 100-long vertical tracks ticks are 25 apart, and the cross axis is ignored.
TEST_F(GUISliderTest, DraggingTheThumbPicksTheNearestTick)
{
    struct Case {
        const char* track;
        Vector2 start, end;
        bool inverted;
        Vector2 cursor;
        u32 tick;
    } cases[] = {
        {"right", {0, 0}, {200, 0}, false, {60, 10}, 1},
        {"right", {0, 0}, {200, 0}, false, {69, 10}, 1},
        {"right", {0, 0}, {200, 0}, false, {70, 10}, 1},
        {"right", {0, 0}, {200, 0}, false, {85, 10}, 2},
        {"right", {0, 0}, {200, 0}, false, {-50, 10}, 0},
        {"right", {0, 0}, {200, 0}, false, {500, 90}, 4},
        {"right, inverted", {0, 0}, {200, 0}, true, {60, 10}, 3},
        // Reversed tracks follow their own axis in their own direction.
        {"left", {200, 0}, {0, 0}, false, {60, 10}, 3},
        {"down", {0, 100}, {0, 0}, false, {10, 60}, 2},
        {"down", {0, 100}, {0, 0}, false, {10, 110}, 0},
        {"down", {0, 100}, {0, 0}, false, {300, 10}, 4},
        {"up", {0, 0}, {0, 100}, false, {10, 85}, 3},
    };
    for (const Case& c : cases) {
        GUISlider* slider = MakeSlider(c.start, c.end);
        slider->SetInverted(c.inverted);
        slider->PrepareRender();
        EXPECT_EQ(DragTo(slider, c.cursor), c.tick) << c.track << " at " << c.cursor.x << ", " << c.cursor.y;
    }
}

// Tick counts far beyond what a float counts exactly: the ends and the middle of the track still
// give their ticks.
TEST_F(GUISliderTest, EveryTickCountReachesItsLastTick)
{
    // 33554435 lies above 2^25 and 2147483648 is 2^31, so neither is held exactly by a float.
    for (const u32 count : {5u, 33554435u, 2147483648u, UINT32_MAX}) {
        GUISlider* slider = MakeSlider(Vector2(0, 0), Vector2(200, 0));
        slider->SetTickCount(count);
        EXPECT_EQ(DragTo(slider, Vector2(500, 10)), count - 1) << count;
        // 110 means a move of 100, half the track, so the tick is count / 2; for 5 that is 2.
        EXPECT_EQ(DragTo(slider, Vector2(110, 10)), count / 2) << count;
        EXPECT_EQ(DragTo(slider, Vector2(-50, 10)), 0u) << count;
        slider->SetTick(count - 1);
        slider->PrepareRender();
        EXPECT_FLOAT_EQ(slider->GetThumbButton()->GetPosition().x, 200.0f) << count;
    }
}

TEST_F(GUISliderTest, TickAndCountAreClamped)
{
    GUISlider* slider = gui->CreateSlider(Vector2(0, 0), Vector2(10, 10), nullptr, nullptr, nullptr);
    // A new slider starts with 2 ticks, and counts below 2 are raised to 2.
    EXPECT_EQ(slider->GetTickCount(), 2u);
    slider->SetTickCount(1);
    EXPECT_EQ(slider->GetTickCount(), 2u);
    slider->SetTickCount(5);
    slider->SetTick(7);
    EXPECT_EQ(slider->GetTick(), 4u);
    // The wrapped value is huge and clamps to the last tick like any other overflow.
    slider->SetTick(static_cast<u32>(-3)); // a negative value from data
    EXPECT_EQ(slider->GetTick(), 4u);
    // Shrinking the count pulls the tick down to the new last tick.
    slider->SetTickCount(3);
    EXPECT_EQ(slider->GetTick(), 2u);
    // Without thumb or step buttons nothing moves it.
    EXPECT_TRUE(slider->Update(Vector2(5, 5), true, true));
    EXPECT_EQ(slider->GetTick(), 2u);
    EXPECT_FALSE(slider->IsDragging());
}

TEST_F(GUISliderTest, HeldStepButtonsRepeatEveryPointFifteenSeconds)
{
    struct Case {
        bool increase;
        bool inverted;
        i32 startTick;
        i32 direction;
    } cases[] = {{true, false, 0, 1}, {false, false, 10, -1}, {true, true, 10, -1}};
    for (const Case& c : cases) {
        GUISlider* slider = gui->CreateSlider(Vector2(0, 0), Vector2(100, 20), nullptr, nullptr, nullptr);
        GUIButton* button = gui->CreateButton(Vector2(200, 0), Vector2(20, 20), nullptr, nullptr, slider);
        // One button serves as either the increase or the decrease button, which gives it the
        // default scroll click sound.
        c.increase ? slider->SetIncreaseButton(button) : slider->SetDecreaseButton(button);
        EXPECT_EQ(button->GetClickSound(), "gui_default_scroll_navigation_click");
        slider->SetTickCount(20);
        slider->SetTick(static_cast<u32>(c.startTick));
        // Inverting turns the increase button into a step towards tick 0.
        slider->SetInverted(c.inverted);

        // 0.5 s held at 100 frames per second.
        std::vector<int> moves;
        const Vector2 over = button->GetAbsolutePosition() + Vector2(5, 5);
        // 50 frames of 10 ms. A move comes on the first frame and then every 15 frames, which
        // gives frames 1, 16, 31 and 46.
        for (int frame = 1; frame <= 50; ++frame) {
            StepFrame(10);
            // The button is updated first, so the slider sees it held in the same frame.
            button->Update(over, true, frame == 1);
            const u32 before = slider->GetTick();
            slider->Update(over, true, false);
            if (slider->GetTick() != before) {
                EXPECT_EQ(static_cast<i32>(slider->GetTick()) - static_cast<i32>(before), c.direction);
                moves.push_back(frame);
            }
        }
        EXPECT_EQ(moves, (std::vector<int>{1, 16, 31, 46}));
        // A held step button counts as dragging.
        EXPECT_TRUE(slider->IsDragging());
        gui->DestroySlider(slider);
        gui->DestroyButton(button);
    }
}

TEST_F(GUISliderTest, ThumbPlacementFramesAndTheSecondThumbUpdate)
{
    ShaderDescriptor frames;
    // Three frames: the slider model shows frame 1 when hovered and frame 2 when disabled.
    frames.AddNumberedFrames("slider00", 3, 0.0f, false, false);
    GUISlider* slider = gui->CreateSlider(Vector2(0, 0), Vector2(220, 20), nullptr, &frames, nullptr);
    GUIButton* thumb = gui->CreateButton(Vector2(0, 0), Vector2(20, 20), nullptr, nullptr, slider);
    slider->SetThumbButton(thumb);
    EXPECT_EQ(thumb->GetSelectSound(), "gui_default_slider_toddler_select");
    slider->SetThumbMaxPosition(Vector2(200, 0));
    slider->SetTickCount(5);
    slider->SetTick(2);
    AnimationControl* animation = slider->GetModel()->GetShaderDescriptor()->GetStageAnimation(0);

    // The cursor lies on the slider body, away from the thumb at 100 to 120, so only the slider is
    // hovered.
    slider->Update(Vector2(150, 10), false, false);
    ASSERT_TRUE(slider->PrepareRender());
    // Tick 2 of 4 intervals on a 200 track gives x 100.
    EXPECT_FLOAT_EQ(thumb->GetPosition().x, 100.0f);
    EXPECT_EQ(animation->GetFrameIndex(), 1); // hovered
    slider->SetEnabled(false);
    slider->PrepareRender();
    EXPECT_EQ(animation->GetFrameIndex(), 2);
    slider->SetEnabled(true);

    // The manager updates the thumb in its button pass, the slider again in its own: a release over
    // the thumb leaves the clicked flag false once both passes ran.
    const Vector2 onThumb(110, 10);
    thumb->Update(onThumb, true, true);
    slider->Update(onThumb, true, true);
    EXPECT_TRUE(slider->IsDragging());
    thumb->Update(onThumb, false, false);
    EXPECT_TRUE(thumb->WasClicked());
    slider->Update(onThumb, false, false);
    EXPECT_FALSE(thumb->WasClicked());
    // A press and release without moving leaves the tick unchanged.
    EXPECT_EQ(slider->GetTick(), 2u);

    // A destroyed thumb is let go.
    gui->DestroyButton(thumb);
    // Destroying the thumb clears the slider's pointer, and update and render still succeed
    // without it.
    EXPECT_EQ(slider->GetThumbButton(), nullptr);
    EXPECT_TRUE(slider->Update(onThumb, true, true));
    EXPECT_TRUE(slider->PrepareRender());
}

} // namespace
