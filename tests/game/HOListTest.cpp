// The hidden-object item lists: grid layout, replacement of finished titles, the slide, the label,
// the two kinds of titles and the fatal data faults.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/MessageManager.h"
#include "engine/core/Random.h"
#include "engine/core/TextTools.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/gui/GUIWindow.h"
#include "game/play/itemlist/GroupTitle.h"
#include "game/play/itemlist/GroupsDisplayList.h"
#include "game/support/HOListFixture.h"
#include "gametools/Sprite2D.h"
#include "gui/support/RecordingSounds.h"
#include "quest/GroupManager.h"
#include "quest/support/QuestFixture.h"

namespace {

using namespace LumoraEngine;
using namespace TheGame;
using GameTest::HOListFixture;
using QuestTest::FatalOf;

// Adds to the shared list fixture a bounded wait for a title to finish and helpers that turn title
// vectors into space-separated group names, so a whole layout can be checked against one expected
// string.
class HOListTest : public HOListFixture {
protected:
    // Frames until the title reports finished (at most ten seconds).
    void RunUntilFinished(GroupsDisplayList& display, const GroupTitleBase& title, u32 frameMs = 100)
    {
        // The bound is ten seconds of frames whatever the step: at the default 100 ms that is 100
        // frames, at 50 ms it is 200; the loop stops at the first frame after which the title
        // reports finished.
        for (int i = 0; i < 10000 / static_cast<int>(frameMs) && !title.IsFinished(); ++i) {
            Frame(display, frameMs);
        }
        // Because this sits in a void helper, a failed ASSERT returns from the helper only, and
        // the calling test goes on after it.
        ASSERT_TRUE(title.IsFinished());
    }
    // Dereferences the title's group, so the title must be non-null and bound to a group.
    static std::string GroupName(const GroupTitleBase* title) { return title->GetGroup()->GetGroupName(); }
    static std::string Names(const std::vector<GroupTitleBase*>& titles)
    {
        // Names are joined with single spaces and no leading space, so an empty vector gives "",
        // which is how the tables below say "no titles".
        std::string names;
        for (const GroupTitleBase* title : titles) {
            names += (names.empty() ? "" : " ") + GroupName(title);
        }
        return names;
    }
};

void ExpectAt(const Vector2& actual, float x, float y)
{
    // Positions come out of float arithmetic such as 32 x 0.7, so each axis is compared within
    // 0.001 rather than exactly.
    EXPECT_NEAR(actual.x, x, 0.001f);
    EXPECT_NEAR(actual.y, y, 0.001f);
}

// Cells of 165 x 20 set the grid step behind the position checks: column c and row r sit at (c x
// 165, r x 20).
const char* kItemTitle = "<item_title size='165,20'/>";

// Each case builds a list, lays it out once and checks the column and row counts, the capacity and
// how the groups split into visible, waiting and finished titles.
TEST_F(HOListTest, GridHoldsWhatFitsAndTheRestWaits)
{
    const struct {
        const char* name;
        unsigned groups;
        unsigned finishedFirst; // groups finished at layout, from the first on
        std::string info;
        // Both setters are called together, and only when columnsSet is non-zero.
        unsigned columnsSet, rowsSet; // 0: setter not called
        // Capacity is the smaller of columns x rows and the group count: 4 x 3 = 12 for 14 groups,
        // 3 for 3 groups, and 14 rather than 5 x 3 = 15 in the setter case.
        unsigned columns, rows, capacity;
        std::string visible, waiting, finished;
    } cases[] = {
        {"defaults", 14, 0, kItemTitle, 0, 0, 4, 3, 12, "g0 g1 g2 g3 g4 g5 g6 g7 g8 g9 g10 g11", "g12 g13", ""},
        {"fewer groups than cells", 3, 0, kItemTitle, 0, 0, 4, 3, 3, "g0 g1 g2", "", ""},
        // Only groups - capacity finished titles leave the grid; the third stays in it.
        {"finished at layout", 14, 3, kItemTitle, 0, 0, 4, 3, 12, "g2 g3 g4 g5 g6 g7 g8 g9 g10 g11 g12 g13", "",
         "g0 g1"},
        // Set columns stay; the rows fall back to 3 whenever the attribute is absent.
        {"setters", 14, 0, kItemTitle, 5, 2, 5, 3, 14, "g0 g1 g2 g3 g4 g5 g6 g7 g8 g9 g10 g11 g12 g13", "", ""},
        // Counts of 0 read as 1.
        {"zero counts", 3, 0, "<item_title size='165,20' rows_count='0' columns_count='0'/>", 0, 0, 1, 1, 1, "g0",
         "g1 g2", ""},
        {"zero setters without item title", 3, 0, "", 0, 0, 1, 1, 1, "g0", "g1 g2", ""},
    };
    // Every case writes its own scene and builds a fresh list and display, so no state carries
    // from one case to the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteListScene(ListScene(c.info));
        std::unique_ptr<QuestEngine::GroupManager> list = Groups(Items(c.groups, 1));
        // Groups are finished before the display exists, so layout meets them already finished
        // rather than reacting to a change.
        for (unsigned g = 0; g < c.finishedFirst; ++g) {
            Finish(*list, g);
        }
        // Built by hand here so the column and row setters can run after CreateScene and before
        // Layout.
        auto display = std::make_unique<GroupsDisplayList>(keeper.get(), keeper.get(), texts.get(), sounds.get(),
                                                           list.get(), variables.get());
        display->CreateScene(gui->CreateChildWindow(nullptr));
        if (c.columnsSet != 0) {
            display->SetColumnsCount(c.columnsSet);
            display->SetRowsCount(c.rowsSet);
        }
        display->Layout(nullptr, 0);
        EXPECT_EQ(display->GetColumnsCount(), c.columns);
        EXPECT_EQ(display->GetRowsCount(), c.rows);
        EXPECT_EQ(display->GetCapacity(), c.capacity);
        EXPECT_EQ(Names(display->GetVisibleTitles()), c.visible);
        EXPECT_EQ(Names(display->GetWaitingTitles()), c.waiting);
        EXPECT_EQ(Names(display->GetFinishedTitles()), c.finished);
        const std::vector<GroupTitleBase*>& visible = display->GetVisibleTitles();
        for (u32 i = 0; i < visible.size(); ++i) {
            // Titles fill the grid row by row: index i goes to column i % columns and row i /
            // columns, so index 5 with 4 columns lands at (165, 20).
            ExpectAt(visible[i]->GetPosition(), static_cast<float>(i % c.columns) * 165.0f,
                     static_cast<float>(i / c.columns) * 20.0f);
            // Visible titles clear their group's hidden-from-list flag, and the waiting titles
            // checked below have it set.
            EXPECT_FALSE(visible[i]->GetGroup()->IsHiddenFromList());
        }
        for (const GroupTitleBase* title : display->GetWaitingTitles()) {
            EXPECT_TRUE(title->GetGroup()->IsHiddenFromList());
        }
        // Titles that leave the grid at layout are not drawn over the cells they would share.
        for (const GroupTitleBase* title : display->GetFinishedTitles()) {
            EXPECT_FLOAT_EQ(static_cast<const GroupTitle*>(title)->GetTextWindow()->GetAlpha(), 0.0f);
        }
    }
}

TEST_F(HOListTest, SingleGroupModeShowsTheFirstGroupOnly)
{
    // Runs once without and once with a single_group node, which moves the one title from (225,
    // 23) to the node's position (40, 7).
    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved);
        WriteListScene(ListScene(moved ? "<single_group position='40,7'/>" : ""));
        // Three groups of two items, yet in single group mode only the first is shown and none
        // waits.
        std::unique_ptr<QuestEngine::GroupManager> list = Groups(Items(3, 2), "single_group_mode='1'");
        std::unique_ptr<GroupsDisplayList> display = MakeDisplay(*list);
        ASSERT_EQ(display->GetVisibleTitles().size(), 1u);
        EXPECT_EQ(GroupName(display->GetVisibleTitles()[0]), "g0");
        ExpectAt(display->GetVisibleTitles()[0]->GetPosition(), moved ? 40.0f : 225.0f, moved ? 7.0f : 23.0f);
        EXPECT_TRUE(display->GetWaitingTitles().empty());
    }
}

TEST_F(HOListTest, FinishedTextTitleHandsItsCellToTheLastWaitingTitle)
{
    WriteListScene(ListScene(kItemTitle));
    std::unique_ptr<QuestEngine::GroupManager> list = Groups(Items(14, 1));
    std::unique_ptr<GroupsDisplayList> display = MakeDisplay(*list);
    // The titles block starts at (10, 30); the cell positions checked below are relative to it.
    ExpectAt(display->GetTitlesPosition(), 10.0f, 30.0f);
    GroupTitleBase* done = display->FindTitle(list->GetGroup(5));
    ASSERT_NE(done, nullptr);
    Finish(*list, 5);
    // Finish only changes the group; OnGroupChanged is what starts the title's reaction, and
    // RunUntilFinished then drives the frames.
    done->OnGroupChanged();
    RunUntilFinished(*display, *done);

    // A finished text title gives its cell to the last waiting title, so g13 takes index 5 and g12
    // keeps waiting.
    EXPECT_EQ(Names(display->GetVisibleTitles()), "g0 g1 g2 g3 g4 g13 g6 g7 g8 g9 g10 g11");
    EXPECT_EQ(Names(display->GetWaitingTitles()), "g12");
    EXPECT_EQ(Names(display->GetFinishedTitles()), "g5");
    // Once it has moved to the finished titles, g5 is no longer found by FindTitle.
    EXPECT_EQ(display->FindTitle(list->GetGroup(5)), nullptr);
    auto* newcomer = static_cast<GroupTitle*>(display->GetVisibleTitles()[5]);
    EXPECT_FALSE(newcomer->GetGroup()->IsHiddenFromList());
    EXPECT_EQ(newcomer->GetSlideMode(), GroupTitleBase::SlidingIn);
    // The newcomer's title and cell window take the cell at once; only its text window is
    // animated.
    ExpectAt(newcomer->GetPosition(), 165.0f, 20.0f);
    ExpectAt(newcomer->GetCellWindow()->GetPosition(), 165.0f, 20.0f);
    EXPECT_EQ(done->GetSlideMode(), GroupTitleBase::SlidingOut);

    // It slides in from +32/+32 at three cells a second; the finished one slides away and fades.
    Frame(*display, 100);
    // After 100 ms at three cells a second the slide is 0.3 done, so the text still sits 32 x 0.7
    // = 22.4 beyond the cell on each axis.
    ExpectAt(newcomer->GetTextWindow()->GetPosition(), 165.0f + 32.0f * 0.7f, 20.0f + 32.0f * 0.7f);
    // Four more frames make 500 ms in all, past the 333 ms one slide takes, so both slides have
    // ended.
    for (int i = 0; i < 4; ++i) {
        Frame(*display, 100);
    }
    EXPECT_EQ(newcomer->GetSlideMode(), GroupTitleBase::SlideNone);
    ExpectAt(newcomer->GetTextWindow()->GetPosition(), 165.0f, 20.0f);
    auto* gone = static_cast<GroupTitle*>(done);
    EXPECT_EQ(gone->GetSlideMode(), GroupTitleBase::SlideNone);
    // The finished title ends 32 below and left of its old cell, fully transparent.
    ExpectAt(gone->GetTextWindow()->GetPosition(), 165.0f - 32.0f, 20.0f - 32.0f);
    EXPECT_FLOAT_EQ(gone->GetTextWindow()->GetAlpha(), 0.0f);

    // Without waiting titles a finished text title simply stays.
    Finish(*list, 0);
    // Finishing g0 hands its cell to g12, the only title still waiting, so g1 below finds none to
    // hand its cell to.
    GroupTitleBase* first = display->GetVisibleTitles()[0];
    first->OnGroupChanged();
    RunUntilFinished(*display, *first);
    Finish(*list, 1);
    GroupTitleBase* second = display->GetVisibleTitles()[1];
    second->OnGroupChanged();
    RunUntilFinished(*display, *second);
    Frame(*display);
    // The finished g1 keeps index 1 and does not slide.
    EXPECT_EQ(display->GetVisibleTitles()[1], second);
    EXPECT_EQ(second->GetSlideMode(), GroupTitleBase::SlideNone);
}

TEST_F(HOListTest, FinishedSilhouetteHandsItsCellToTheFirstWaitingTitle)
{
    // Four square cells across a 400-wide parent, with a text label below them.
    WriteListScene(ListScene("<item_title size='64,64'/>",
                             "<titles_parent size='400,64'/><items_list_label type='text_label' size='300,20'/>"),
                   true);
    std::unique_ptr<QuestEngine::GroupManager> list =
        Groups(Items(6, 1, "silhouette_shader='ho/sil'"), "silhouette_mode='1'");
    std::unique_ptr<GroupsDisplayList> display = MakeDisplay(*list);
    // Six groups but four cells: g4 and g5 wait.
    EXPECT_EQ(display->GetCapacity(), 4u);
    EXPECT_EQ(Names(display->GetVisibleTitles()), "g0 g1 g2 g3");
    EXPECT_EQ(Names(display->GetWaitingTitles()), "g4 g5");
    // Spacing (400 - 4 x 64) / 3 = 48; waiting titles wait beyond the view's right edge.
    ExpectAt(display->GetVisibleTitles()[3]->GetPosition(), 3.0f * 112.0f, 0.0f);
    // Waiting silhouettes are parked at the view's right edge, out of sight.
    ExpectAt(display->GetWaitingTitles()[0]->GetPosition(), gui->GetViewRight(), 0.0f);

    GroupTitleBase* done = display->GetVisibleTitles()[1];
    Finish(*list, 1);
    done->OnGroupChanged();
    // A silhouette is marked changed at once and finishes at its next update, not over a timed
    // animation as a text title does.
    EXPECT_EQ(done->GetState(), GroupTitleBase::StateChanged);
    Frame(*display, 100);
    EXPECT_EQ(done->GetState(), GroupTitleBase::StateFinished);
    // Unlike a text title, a finished silhouette gives its cell to the first waiting title, so g4
    // takes index 1 and g5 keeps waiting.
    EXPECT_EQ(Names(display->GetVisibleTitles()), "g0 g4 g2 g3");
    EXPECT_EQ(Names(display->GetWaitingTitles()), "g5");
    EXPECT_EQ(Names(display->GetFinishedTitles()), "g1");
    EXPECT_EQ(done->GetSlideMode(), GroupTitleBase::SlidingOut);
    GroupTitleBase* newcomer = display->GetVisibleTitles()[1];
    Frame(*display, 100);
    // Here the cell window itself slides in, from +3 on each axis: after 100 ms it is 0.3 done,
    // leaving 3 x 0.7 = 2.1 to go.
    ExpectAt(newcomer->GetCellWindow()->GetPosition(), 112.0f + 3.0f * 0.7f, 3.0f * 0.7f);
    for (int i = 0; i < 3; ++i) {
        Frame(*display, 100);
    }
    // After 400 ms in all the finished silhouette has gone 5 below and left of its cell at 112 and
    // faded to 0.
    ExpectAt(done->GetCellWindow()->GetPosition(), 112.0f - 5.0f, -5.0f);
    EXPECT_EQ(done->GetSlideMode(), GroupTitleBase::SlideNone);
    EXPECT_FLOAT_EQ(done->GetCellWindow()->GetAlpha(), 0.0f);

    // With no title left waiting, a finished silhouette is told to slide out every frame.
    Finish(*list, 4);
    // g4's finish hands its cell to g5, the last title waiting, so g2 below finds none left.
    newcomer->OnGroupChanged();
    Frame(*display, 100);
    Finish(*list, 2);
    display->GetVisibleTitles()[2]->OnGroupChanged();
    Frame(*display, 100);
    Frame(*display, 100);
    EXPECT_EQ(GroupName(display->GetVisibleTitles()[2]), "g2");
    EXPECT_EQ(display->GetVisibleTitles()[2]->GetSlideMode(), GroupTitleBase::SlidingOut);
    // The slide-out is started afresh on each update, so its progress reads 0 frame after frame.
    EXPECT_FLOAT_EQ(display->GetVisibleTitles()[2]->GetSlideProgress(), 0.0f);
}

// With one column the second title sits right after the first, at 64, with no gap spread between
// cells.
TEST_F(HOListTest, OneSilhouetteColumnHasNoSpacing)
{
    WriteListScene(ListScene("<item_title size='64,64' columns_count='1' rows_count='2'/>",
                             "<titles_parent size='400,64'/><items_list_label type='text_label' size='300,20'/>"),
                   true);
    std::unique_ptr<QuestEngine::GroupManager> list =
        Groups(Items(3, 1, "silhouette_shader='ho/sil'"), "silhouette_mode='1'");
    std::unique_ptr<GroupsDisplayList> display = MakeDisplay(*list);
    ASSERT_EQ(display->GetVisibleTitles().size(), 2u);
    ExpectAt(display->GetVisibleTitles()[1]->GetPosition(), 64.0f, 0.0f);
}

TEST_F(HOListTest, SlideFollowsTheSelection)
{
    // Curve values: shown at 0, the overshoot of +5 at 1/6, the end of the slide-out at 1, parked at 2.
    WriteListScene(ListScene(std::string(kItemTitle) + "<ho_list slide_speed='2' fade_speed='9'/>"));
    std::unique_ptr<QuestEngine::GroupManager> list = Groups(Items(3, 1));
    std::unique_ptr<GroupsDisplayList> display = MakeDisplay(*list);
    EXPECT_FLOAT_EQ(display->GetSlideSpeed(), 2.0f);
    const struct {
        float value, offset;
    } curve[] = {{0.0f, 0.0f}, {1.0f / 6.0f, 5.0f}, {1.0f, -120.0f}, {2.0f, -600.0f}};
    for (const auto& point : curve) {
        EXPECT_NEAR(display->SlideOffset(point.value), point.offset, 0.001f) << point.value;
    }

    // Unselected, the list stays hidden and its window is parked at the curve's value-2 offset of
    // -600.
    Frame(*display);
    EXPECT_EQ(display->GetSlideState(), GroupsDisplayList::Hidden);
    EXPECT_FLOAT_EQ(display->GetSlideWindow()->GetPosition().y, -600.0f);

    // Sliding in runs from the parked value 2 down to 0.
    display->SetSelected(true);
    // 125 ms at speed 2 moves the value from 2 down by 0.25, to 1.75.
    Frame(*display, 125);
    EXPECT_EQ(display->GetSlideState(), GroupsDisplayList::SlidingIn);
    EXPECT_FLOAT_EQ(display->GetSlideValue(), 1.75f);
    // Going from 2 to 0 takes 8 frames of 0.25, so nine more frames are enough to reach Shown.
    for (int i = 0; i < 9 && display->GetSlideState() != GroupsDisplayList::Shown; ++i) {
        Frame(*display, 125);
    }
    EXPECT_EQ(display->GetSlideState(), GroupsDisplayList::Shown);
    // One more frame applies the final offset 0 to the window.
    Frame(*display);
    EXPECT_FLOAT_EQ(display->GetSlideWindow()->GetPosition().y, 0.0f);

    // Hiding: up to +5 first, then away to -120, then parked.
    display->SetSelected(false);
    // Frames of 83 ms move the value by about 0.166, so the first hiding frame lands close to 1/6,
    // where the curve peaks at +5; highest keeps that peak.
    float highest = -1000.0f;
    float last = 0.0f;
    for (int i = 0; i < 12 && display->GetSlideState() != GroupsDisplayList::Hidden; ++i) {
        Frame(*display, 83);
        last = display->GetSlideWindow()->GetPosition().y;
        highest = std::max(highest, last);
    }
    EXPECT_NEAR(highest, 5.0f, 0.01f);
    EXPECT_EQ(display->GetSlideState(), GroupsDisplayList::Hidden);
    // On the frame the state turns Hidden the window still holds the curve's offset at the current
    // value, close to the -120 reached at 1.
    EXPECT_NEAR(last, display->SlideOffset(display->GetSlideValue()), 0.001f);
    EXPECT_LT(last, -115.0f);
    // Only the following frame parks the window at -600.
    Frame(*display);
    EXPECT_FLOAT_EQ(display->GetSlideWindow()->GetPosition().y, -600.0f);
}

// Three label templates: the default and the one without a text id both read "Left n of m"; the
// other puts the numbers first.
TEST_F(HOListTest, LabelCountsGroupsLeftWhateverTheMarkersCase)
{
    const struct {
        const char* label;
        const wchar_t* before;
        const wchar_t* after;
    } cases[] = {
        {"text='gameplay/ui/items_list'", L"Left 3 of 3", L"Left 2 of 3"},
        {"text='gameplay/ui/lower'", L"3/3 left", L"2/3 left"},
        {"", L"Left 3 of 3", L"Left 2 of 3"}, // no text id: the default template
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WriteListScene(ListScene(kItemTitle, std::string("<titles_parent/><items_list_label type='text_label' ") +
                                                 c.label + "/>"));
        std::unique_ptr<QuestEngine::GroupManager> list = Groups(Items(3, 2));
        std::unique_ptr<GroupsDisplayList> display = MakeDisplay(*list);
        Frame(*display);
        ASSERT_NE(display->GetLabel(), nullptr);
        EXPECT_EQ(display->GetLabel()->GetText(), c.before);
        Finish(*list, 1);
        // No OnGroupChanged here: the label recounts the groups left on the next frame by itself.
        Frame(*display);
        EXPECT_EQ(display->GetLabel()->GetText(), c.after);
        EXPECT_TRUE(display->GetLabel()->IsOwnVisible());
        // A frame with the third argument true leaves the label hidden.
        Frame(*display, 50, true);
        EXPECT_FALSE(display->GetLabel()->IsOwnVisible());
    }
}

TEST_F(HOListTest, TextTitleCountsDownAndCrossesOut)
{
    WriteListScene(ListScene(kItemTitle));
    // Two groups of three items, so the title starts as "Item 0 x3".
    std::unique_ptr<QuestEngine::GroupManager> list = Groups(Items(2, 3));
    std::unique_ptr<GroupsDisplayList> display = MakeDisplay(*list);
    InstallSounds();
    auto* title = static_cast<GroupTitle*>(display->FindTitle(list->GetGroup(0)));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetState(), GroupTitleBase::StateBuilt);
    EXPECT_EQ(title->GetShownText(), L"Item 0 x3");
    EXPECT_FALSE(title->GetCrossOut()->IsVisible());

    // One item found: 2 -> 3 -> 4 -> 5 -> 0, a step per 1/1.7 s; the new text from step 4 on.
    list->GetGroup(0)->GetItem(0)->MarkFound();
    title->OnGroupChanged();
    EXPECT_TRUE(title->IsChanging());
    Frame(*display, 147);
    // A step of 1/1.7 s is about 588 ms, and 294 ms is half of it: the label is 165 x 1.15 =
    // 189.75 wide and shifted left by half the growth, 165 x 0.075 = 12.375, keeping its centre.
    Frame(*display, 147); // half of step 2, grown by 1.15 about the cell's centre
    EXPECT_EQ(title->GetState(), GroupTitleBase::StateGrow);
    EXPECT_NEAR(title->GetLabel()->GetSize().x, 165.0f * 1.15f, 0.1f);
    EXPECT_NEAR(title->GetLabel()->GetPosition().x, -165.0f * 0.075f, 0.1f);
    const struct {
        i32 state;
        const wchar_t* text;
    } steps[] = {{GroupTitleBase::StateShrink, L"Item 0 x3"},
                 {GroupTitleBase::StateRegrow, L"Item 0 x3"},
                 {GroupTitleBase::StateSettle, L"Item 0 x2"},
                 {GroupTitleBase::StateIdle, L"Item 0 x2"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.state);
        const i32 before = title->GetState();
        int frames = 0;
        // 150 ms frames until the state moves on, with at most ten per step, well over a step's
        // 588 ms.
        while (title->GetState() == before && frames++ < 10) {
            Frame(*display, 150);
        }
        EXPECT_EQ(title->GetState(), step.state);
        EXPECT_EQ(title->GetLabel()->GetText(), step.text);
    }
    EXPECT_EQ(title->GetShownText(), L"Item 0 x2");
    EXPECT_FALSE(title->IsChanging());
    // When the change ends the text window is back on layer 1.
    EXPECT_EQ(title->GetTextWindow()->GetLayer(), 1);
    EXPECT_FALSE(title->GetCrossOut()->IsVisible());

    // The last items: the strike shows and sounds at once, the animation ends in state 7 at 0.4.
    EXPECT_TRUE(GUITest::TakePlayedSounds().empty());
    list->GetGroup(0)->GetItem(1)->MarkFound();
    list->GetGroup(0)->GetItem(2)->MarkFound();
    title->OnGroupChanged();
    // One frame is enough for the strike to show.
    Frame(*display, 100);
    EXPECT_TRUE(title->IsCrossedOut());
    EXPECT_TRUE(title->GetCrossOut()->IsVisible());
    RunUntilFinished(*display, *title);
    EXPECT_EQ(title->GetState(), GroupTitleBase::StateFinished);
    // Nothing left: the title names the group's item count again.
    EXPECT_EQ(title->GetShownText(), L"Item 0 x3");
    Frame(*display);
    // Exactly one sound was played, for the strike; the count-down earlier played none.
    EXPECT_EQ(GUITest::TakePlayedSounds().size(), 1u);
    // The finished title's text is left at alpha 0.4.
    EXPECT_FLOAT_EQ(title->GetLabel()->GetDefaultStyle().color.a, 0.4f);
    EXPECT_TRUE(title->IsFinished());

    // A group finished before the list was built starts crossed out.
    std::unique_ptr<GroupsDisplayList> again = MakeDisplay(*list);
    auto* built = static_cast<GroupTitle*>(again->FindTitle(list->GetGroup(0)));
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->GetState(), GroupTitleBase::StateFinished);
    EXPECT_TRUE(built->IsCrossedOut());
    EXPECT_TRUE(built->GetCrossOut()->IsVisible());
}

TEST_F(HOListTest, TextTitleColourFollowsItsGroupAndCondition)
{
    WriteListScene(ListScene(kItemTitle));
    std::unique_ptr<QuestEngine::GroupManager> list =
        Groups(Items(1, 1, "color='1 0 0 1' revert_color_condition='_lit'") + Items(1, 1, "", 1),
               "default_color='0 0 1 1'");
    std::unique_ptr<GroupsDisplayList> display = MakeDisplay(*list);
    auto* own = static_cast<GroupTitle*>(display->FindTitle(list->GetGroup(0)));
    auto* plain = static_cast<GroupTitle*>(display->FindTitle(list->GetGroup(1)));
    Frame(*display);
    EXPECT_FLOAT_EQ(own->GetColour().r, 1.0f);
    EXPECT_FLOAT_EQ(plain->GetColour().b, 1.0f);
    variables->SetVariable("_lit", "1");
    Frame(*display);
    // With the condition variable set, the own colour gives way to the default blue.
    EXPECT_FLOAT_EQ(own->GetColour().r, 0.0f);
    EXPECT_FLOAT_EQ(own->GetColour().b, 1.0f);
}

TEST_F(HOListTest, SilhouetteFitsTheCellAndCrossFadesOnItsCondition)
{
    WriteListScene(ListScene("<item_title size='64,64'/>", "<titles_parent/><items_list_label type='text_label'/>"),
                   true);
    // Only group 0 has a revert condition, and only it gets a highlight picture.
    std::unique_ptr<QuestEngine::GroupManager> list =
        Groups(Items(1, 1, "silhouette_shader='ho/sil' revert_color_condition='_seen'") +
                   Items(1, 1, "silhouette_shader='ho/sil'", 1),
               "silhouette_mode='1'");
    std::unique_ptr<GroupsDisplayList> display = MakeDisplay(*list);
    auto* lit = static_cast<GroupTitleImage*>(display->FindTitle(list->GetGroup(0)));
    auto* bare = static_cast<GroupTitleImage*>(display->FindTitle(list->GetGroup(1)));
    ASSERT_NE(lit, nullptr);
    ASSERT_NE(bare, nullptr);
    // 32 x 16 scaled by 2 into 64 x 64, centred.
    ExpectAt(lit->GetPicture()->GetSize(), 64.0f, 32.0f);
    ExpectAt(lit->GetPicture()->GetPosition(), 0.0f, 16.0f);
    ASSERT_NE(lit->GetHighlight(), nullptr);
    ExpectAt(lit->GetHighlight()->GetSize(), 64.0f, 32.0f);
    EXPECT_EQ(bare->GetHighlight(), nullptr);
    EXPECT_FLOAT_EQ(bare->GetPicture()->GetAlpha(), 1.0f);
    // While its condition is unset, the conditioned silhouette's picture is hidden and the plain
    // one's fully shown.
    EXPECT_FLOAT_EQ(lit->GetPicture()->GetAlpha(), 0.0f);
    const Vector2 cell = lit->GetCellWindow()->GetAbsolutePosition();
    ExpectAt(lit->GetCentre(), cell.x + 32.0f, cell.y + 16.0f);

    variables->SetVariable("_seen", "1");
    Frame(*display, 200);
    // The cross-fade runs at 3 per second: after 200 ms the picture is at 0.6 and the highlight at
    // 0.4.
    EXPECT_NEAR(lit->GetPicture()->GetAlpha(), 0.6f, 0.001f);
    EXPECT_NEAR(lit->GetHighlight()->GetAlpha(), 0.4f, 0.001f);
    // 134 ms more would add 0.402, so both are clamped at their ends, 1 and 0.
    Frame(*display, 134);
    EXPECT_FLOAT_EQ(lit->GetPicture()->GetAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(lit->GetHighlight()->GetAlpha(), 0.0f);
    variables->SetVariable("_seen", "");
    Frame(*display, 100);
    // Clearing the variable fades back at the same rate: 1 - 0.3 = 0.7 after 100 ms.
    EXPECT_NEAR(lit->GetPicture()->GetAlpha(), 0.7f, 0.001f);

    // A change finishes a silhouette at its next update; paused titles are transparent.
    Frame(*display, 50, true);
    EXPECT_FLOAT_EQ(bare->GetCellWindow()->GetAlpha(), 0.0f);
    Frame(*display, 50);
    EXPECT_FLOAT_EQ(bare->GetCellWindow()->GetAlpha(), 1.0f);
    bare->OnGroupChanged();
    // Being told of the change does not finish a silhouette before the next update.
    EXPECT_FALSE(bare->IsFinished());
    Frame(*display, 50);
    EXPECT_EQ(bare->GetState(), GroupTitleBase::StateFinished);
    EXPECT_FLOAT_EQ(bare->GetCellWindow()->GetAlpha(), 0.0f);
}

TEST_F(HOListTest, RandomRemainingGroupShufflesTheVisibleCandidates)
{
    WriteListScene(ListScene(kItemTitle));
    std::unique_ptr<QuestEngine::GroupManager> list = Groups(Items(6, 1));
    // g2 is finished before the display is built, so it is not a candidate.
    Finish(*list, 2);
    std::unique_ptr<GroupsDisplayList> display = MakeDisplay(*list);
    // Candidates g0 g1 g3 g4 g5; from seed 1234 the draws modulo 2, 3, 4, 5 are 0, 2, 3, 0:
    // g1 g0 g3 g4 g5 -> g1 g0 g3 g4 g5 -> g1 g0 g3 g4 g5 -> g5 g0 g3 g4 g1.
    SetRandomSeed(1234);
    const QuestEngine::Group* chosen = display->GetRandomRemainingGroup();
    ASSERT_NE(chosen, nullptr);
    // The first candidate after the shuffle is the group returned.
    EXPECT_EQ(chosen->GetGroupName(), "g5");
    for (unsigned g : {0u, 1u, 3u, 4u, 5u}) {
        Finish(*list, g);
    }
    // With every group finished there is no candidate, and nullptr comes back.
    EXPECT_EQ(display->GetRandomRemainingGroup(), nullptr);
}

TEST_F(HOListTest, BrokenListScenesAreFatal)
{
    // Each case lacks one more layer than the one before; the fatal message names the first path
    // that could not be found.
    const std::string label = "<items_list_label type='text_label'/>";
    const struct {
        std::string scene;
        const char* message;
    } cases[] = {
        {"<ui><layers><parent/></layers><maps/></ui>", "ui_ho_list: cant find layer parent/slide_parent"},
        {ListScene(kItemTitle, label), "ui_ho_list: cant find layer parent/slide_parent/background/titles_parent"},
        {ListScene(kItemTitle, "<titles_parent/>"),
         "ui_ho_list: cant find layer parent/slide_parent/background/items_list_label"},
    };
    // One list serves all cases, since only the scene differs.
    std::unique_ptr<QuestEngine::GroupManager> list = Groups(Items(2, 1));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        WriteListScene(c.scene);
        // FatalOf runs the build and returns the fatal message it raised, compared here word for
        // word.
        EXPECT_EQ(FatalOf([&] { MakeDisplay(*list); }), c.message);
    }
}

} // namespace
