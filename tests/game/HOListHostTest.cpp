// A text item list drawn on the software device: finishing a group crosses its title out in the
// read-back frame and the label counts one group less. LM_HO_LIST_FRAME_PNG=<file.png> keeps the
// frame after the cross-out as a picture.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/gui/GUITextLabel.h"
#include "engine/gui/GUIWindow.h"
#include "game/play/itemlist/GroupTitle.h"
#include "game/play/itemlist/GroupsDisplayList.h"
#include "game/support/HOListFixture.h"
#include "gametools/Sprite2D.h"
#include "host/support/EngineFrames.h"
#include "quest/GroupManager.h"

namespace {

using namespace LumoraEngine;
using namespace TheGame;

struct Box {
    int x, y, width, height;
};

// The window's pixels in the 800 x 600 frame (GUI y grows upwards, frame rows downwards).
Box BoxOf(const GUIWindow& window)
{
    const Vector2 at = window.GetAbsolutePosition();
    const Vector2 size = window.GetSize();
    return {static_cast<int>(at.x), static_cast<int>(600.0f - at.y - size.y), static_cast<int>(size.x),
            static_cast<int>(size.y)};
}

// Pixels of the box that show the strike: black at 0.6 over the blue ground.
unsigned StrikePixels(const D3D8Test::Image& frame, const Box& box)
{
    unsigned count = 0;
    for (int y = box.y; y < box.y + box.height; ++y) {
        for (int x = box.x; x < box.x + box.width; ++x) {
            const std::uint32_t p = frame.At(static_cast<UINT>(x), static_cast<UINT>(y));
            const unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            count += r < 8 && g < 8 && b >= 90 && b <= 115 ? 1 : 0;
        }
    }
    return count;
}

// Pixels of the box that differ between two frames.
unsigned Changed(const D3D8Test::Image& a, const D3D8Test::Image& b, const Box& box)
{
    unsigned count = 0;
    for (int y = box.y; y < box.y + box.height; ++y) {
        for (int x = box.x; x < box.x + box.width; ++x) {
            count += a.At(static_cast<UINT>(x), static_cast<UINT>(y)) != b.At(static_cast<UINT>(x), static_cast<UINT>(y));
        }
    }
    return count;
}

// Pixels of the box that are not the blue ground.
unsigned Drawn(const D3D8Test::Image& frame, const Box& box)
{
    unsigned count = 0;
    for (int y = box.y; y < box.y + box.height; ++y) {
        for (int x = box.x; x < box.x + box.width; ++x) {
            count += frame.At(static_cast<UINT>(x), static_cast<UINT>(y)) != 0xFF0000FFu;
        }
    }
    return count;
}

class HOListHost : public GameTest::HOListFixture {};

TEST_F(HOListHost, FinishedGroupIsCrossedOutOnScreen)
{
    LoadFonts();
    WriteListScene(ListScene("<item_title size='165,20'/>"));
    std::unique_ptr<QuestEngine::GroupManager> list = Groups(Items(3, 1, "group_font='demo'"));
    std::unique_ptr<GroupsDisplayList> display = MakeDisplay(*list);
    display->SetSelected(true);
    for (int i = 0; i < 30 && display->GetSlideState() != GroupsDisplayList::Shown; ++i) {
        Frame(*display, 100);
    }
    Frame(*display);
    auto* title = static_cast<GroupTitle*>(display->FindTitle(list->GetGroup(1)));
    ASSERT_NE(title, nullptr);
    const Box strike = BoxOf(*title->GetCrossOut()->GetWindow());
    const Box label = BoxOf(*display->GetLabel());
    const Box firstCell = BoxOf(*static_cast<GroupTitle*>(display->GetVisibleTitles()[0])->GetTextWindow());
    EXPECT_EQ(strike.width, 128);
    EXPECT_EQ(display->GetLabel()->GetText(), L"Left 3 of 3");

    DrawFrame(); // the labels make their glyph models on their first draw
    const D3D8Test::Image before = DrawFrame();
    if (const char* path = std::getenv("LM_HO_LIST_BEFORE_PNG")) {
        LumoraTest::SaveFrame(before, path);
    }
    ASSERT_EQ(before.width, 800u);
    EXPECT_EQ(StrikePixels(before, strike), 0u);
    EXPECT_GT(Drawn(before, firstCell), 20u); // the title's text
    EXPECT_GT(Drawn(before, label), 20u);

    Finish(*list, 1);
    title->OnGroupChanged();
    for (int i = 0; i < 40 && !title->IsFinished(); ++i) {
        Frame(*display, 100);
    }
    ASSERT_TRUE(title->IsFinished());
    Frame(*display);
    const D3D8Test::Image after = DrawFrame();
    if (const char* path = std::getenv("LM_HO_LIST_FRAME_PNG")) {
        LumoraTest::SaveFrame(after, path);
    }
    EXPECT_GT(StrikePixels(after, strike), static_cast<unsigned>(strike.width * strike.height / 2));
    EXPECT_EQ(display->GetLabel()->GetText(), L"Left 2 of 3");
    EXPECT_GT(Changed(before, after, label), 0u);
    EXPECT_EQ(Changed(before, after, firstCell), 0u);
}

} // namespace
