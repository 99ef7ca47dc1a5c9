/*
 * Checks how sprites and the sprite manager that SpriteFixture installs work together. Sprites
 * register themselves when built and leave when destroyed, keeping creation order. Removing the
 * manager deletes the heap sprites it still holds. A sprite at alpha zero keeps animating while
 * its window is left alone. Once enabled, GUIMousePicker narrows the GUI's hover flags by click
 * priority, by samples around the cursor and by opaque frame pixels.
 */
#include <gtest/gtest.h>

#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/AnimationControl.h"
#include "gametools/GUIMousePicker.h"
#include "gametools/Sprite2D.h"
#include "gametools/SpriteManager.h"
#include "gametools/TexturePack.h"
#include "gametools/support/SpriteFixture.h"

using namespace GameTools;
using namespace GameToolsTests;
using namespace LumoraEngine;

class SpriteManagerTest : public SpriteFixture {
protected:
    SpriteManager& Manager() const { return *SpriteManager::Instance(); }
};

TEST_F(SpriteManagerTest, RegistrationOrderAndRemoval)
{
    Sprite2D first;
    auto second = std::make_unique<Sprite2D>();
    Sprite2D third;
    ASSERT_EQ(3u, Manager().GetSprites().size());
    // Destroying the middle sprite takes it out of the list; the other two keep their order, first
    // at 0 and third at 1.
    second.reset();
    ASSERT_EQ(2u, Manager().GetSprites().size());
    EXPECT_EQ(&first, Manager().GetSprites()[0]);
    EXPECT_EQ(&third, Manager().GetSprites()[1]);

    // RemoveSprite is true only for a registered pointer: a second removal of the same sprite, or
    // nullptr, is false and leaves the list unchanged.
    EXPECT_TRUE(Manager().RemoveSprite(&first));
    EXPECT_FALSE(Manager().RemoveSprite(&first));
    EXPECT_FALSE(Manager().RemoveSprite(nullptr));
    EXPECT_EQ(&third, Manager().GetSprites()[0]);
}

TEST_F(SpriteManagerTest, DestructionDeletesTheSpritesStillRegistered)
{
    // Each sprite makes one GUI window, so the window count tracks live sprites: four heap
    // sprites, one of them a child, add four.
    const size_t windows = gui->GetWindows().size();
    new Sprite2D(keeper->GetTexturePack("pack"), "walk");
    new Sprite2D(Vector2(1.0f, 1.0f), Vector2(2.0f, 2.0f));
    Sprite2D* parent = new Sprite2D();
    (new Sprite2D())->SetParent(parent);
    EXPECT_EQ(windows + 4, gui->GetWindows().size());
    // The test deletes none of the four, so the count falling back shows the manager deleted all
    // of them, the child included, as it went.
    services.Install<SpriteManager>(nullptr); // the manager goes
    EXPECT_EQ(windows, gui->GetWindows().size());
    // A sprite made without a manager lives on its own.
    Sprite2D alone;
    EXPECT_EQ(windows + 1, gui->GetWindows().size());
}

TEST_F(SpriteManagerTest, AnAlphaZeroSpriteIsAnimatedButNotUpdated)
{
    Sprite2D hidden(keeper->GetTexturePack("pack"), "walk");
    hidden.SetAlpha(0.0f);
    GUIWindow& window = *hidden.GetWindow();
    // After 100 ms the animation reaches frame 1, but at alpha 0 UpdateSprites keeps the window at
    // frame 0's x 100 and width 30; only after alpha rises does it take frame 1's x 104 and width
    // 20.
    StepFrame(100);
    Manager().UpdateAnimations();
    Manager().UpdateSprites();
    EXPECT_EQ(1, hidden.GetTextureAnimationControl()->GetFrameIndex());
    EXPECT_FLOAT_EQ(100.0f, window.GetPosition().x); // still frame 0's placement
    EXPECT_FLOAT_EQ(30.0f, window.GetSize().x);
    hidden.SetAlpha(0.5f);
    Manager().UpdateSprites();
    EXPECT_FLOAT_EQ(104.0f, window.GetPosition().x);
    EXPECT_FLOAT_EQ(20.0f, window.GetSize().x);
}

TEST_F(SpriteManagerTest, MousePickerRefinesHover)
{
    GUIMousePicker* picker = services.Install<GUIMousePicker>(new GUIMousePicker());
    EXPECT_FALSE(picker->IsEnabled());
    GUIButton* low = gui->CreateButton(Vector2(100.0f, 100.0f), Vector2(50.0f, 50.0f), nullptr, nullptr, nullptr);
    GUIButton* high = gui->CreateButton(Vector2(120.0f, 120.0f), Vector2(50.0f, 50.0f), nullptr, nullptr, nullptr);
    low->SetClickPriority(2);
    high->SetClickPriority(5);
    const Vector2 cursor(130.0f, 130.0f);
    gui->SetCursorPosition(cursor, 0);
    // Re-runs each button's own hit test so the GUI sets its hover flags afresh before every
    // picker pass; the picker only adjusts them afterwards.
    auto hitTest = [&] {
        low->Update(cursor, false, false);
        high->Update(cursor, false, false);
    };

    // Disabled: the GUI's own flags stay.
    hitTest();
    picker->Update();
    EXPECT_TRUE(low->IsHovered());
    EXPECT_TRUE(high->IsHovered());

    // Enabled: only the greatest priority stays hovered; with both at 0 nothing is chosen.
    picker->SetEnabled(true);
    hitTest();
    picker->Update();
    EXPECT_FALSE(low->IsHovered());
    EXPECT_TRUE(high->IsHovered());
    low->SetClickPriority(0);
    high->SetClickPriority(0);
    hitTest();
    picker->Update();
    EXPECT_TRUE(low->IsHovered());
    EXPECT_TRUE(high->IsHovered());

    // A button the cursor misses by less than half the box counts as hovered by the samples.
    const Vector2 near(95.0f, 95.0f);
    gui->SetCursorPosition(near, 0);
    low->Update(near, false, false);
    // The cursor is 5 units outside low's box, so the button's own hit test says not hovered until
    // the picker's samples land inside.
    EXPECT_FALSE(low->IsHovered());
    picker->Update();
    EXPECT_TRUE(low->IsHovered());

    // A texture-pack sprite is hovered when a sample lands on an opaque pixel of its frame.
    Sprite2D walk(keeper->GetTexturePack("pack"), "walk"); // 30 x 20 at (100, 50), left half opaque
    const Vector2 clear(128.0f, 60.0f);
    gui->SetCursorPosition(clear, 0);
    // The cursor at x 128 lies over the clear right half (x 115 to 130), so the sprite is not
    // hovered until a picker sample reaches the opaque left half.
    walk.GetWindow()->Update(clear, false, false);
    walk.UpdateAnimationFrame();
    EXPECT_FALSE(walk.IsHovered());
    picker->Update();
    EXPECT_TRUE(walk.IsHovered());
    const Vector2 far(400.0f, 400.0f);
    gui->SetCursorPosition(far, 0);
    walk.GetWindow()->Update(far, false, false);
    picker->Update();
    EXPECT_FALSE(walk.IsHovered());
}
