/*
 * Checks the in-game UI that the UIFixture builds from its own scene, on the fixture's scene
 * variables. It covers the variables the UI publishes and consumes, the slide of its parts,
 * item-list selection and the shown flag, the cheat recharge keys, rune-ring pausing, fatal errors
 * for missing layers, and saving layer state through a profile. Each test drives the UI with
 * Frame. TearDown must destroy the UI before the group managers whose raw pointers it was given.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/TextTools.h"
#include "engine/engine/Console.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/ShaderDescriptor.h"
#include "game/play/hud/HintRuneRing.h"
#include "game/play/hud/RapidClickPenalty.h"
#include "game/play/hud/UI.h"
#include "game/play/itemlist/GroupsDisplayList.h"
#include "game/session/Profile.h"
#include "game/session/ProfileManager.h"
#include "game/support/UIFixture.h"
#include "gametools/Sprite2D.h"
#include "gametools/VideoPlayer.h"
#include "quest/GroupManager.h"
#include "quest/support/QuestFixture.h"
#include "quest/support/QuestWorlds.h"
#include "scene/SceneLayer.h"
#include "scene/ScenePlayer.h"
#include "scene/SceneVariableManager.h"

namespace {

using namespace LumoraEngine;
using namespace TheGame;
using QuestTest::FatalOf;

// Owns the UI under test and the group managers that back its item lists.
class UITest : public GameTest::UIFixture {
protected:
    void TearDown() override
    {
        // The UI goes before the lists, because CreateItemLists was given raw pointers into them.
        ui.reset();
        lists.clear();
        UIFixture::TearDown();
    }
    // An unset variable reads as "", which the tests compare against.
    std::string Var(const std::string& name) const { return variables->GetVariable(name); }
    Vector2 At(const char* part) const { return ui->GetPartWindow(part)->GetPosition(); }

    std::unique_ptr<UI> ui;
    std::vector<std::unique_ptr<QuestEngine::GroupManager>> lists;
};

::testing::AssertionResult Near(const Vector2& a, const Vector2& b)
{
    if (std::abs(a.x - b.x) < 0.01f && std::abs(a.y - b.y) < 0.01f) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") vs (" << b.x << ", " << b.y << ")";
}

TEST_F(UITest, PublishedValuesAndRequests)
{
    ui = MakeUI();
    // The charge time is published as a float with six decimals when the mode becomes skip: 30
    // gives "30.000000".
    ui->SetSkipChargeTime(30.0f);
    ui->SetButtonMode(UI::SkipMode);
    EXPECT_EQ(Var("_change_hint_button_mode"), "skip");
    EXPECT_EQ(Var("_SKIP_CHARGE_TIME"), "30.000000");
    // Cleared so the next call can be seen not to publish it again.
    variables->SetVariable("_SKIP_CHARGE_TIME", "");
    ui->SetButtonMode(UI::SkipMode); // the same mode: nothing
    EXPECT_EQ(Var("_SKIP_CHARGE_TIME"), "");
    // Hint mode writes its own mode name but leaves the charge time alone.
    ui->SetButtonMode(UI::HintMode);
    EXPECT_EQ(Var("_change_hint_button_mode"), "hint");
    EXPECT_EQ(Var("_SKIP_CHARGE_TIME"), "");
    ui->SetButtonMode(UI::SkipMode);
    EXPECT_EQ(Var("_SKIP_CHARGE_TIME"), "30.000000");
    // NoMode changes the mode read back from the UI but writes nothing, so the variable keeps
    // "skip".
    ui->SetButtonMode(UI::NoMode);
    EXPECT_EQ(ui->GetButtonMode(), UI::NoMode);
    EXPECT_EQ(Var("_change_hint_button_mode"), "skip");

    ui->SetHintUsed(30.0f);
    EXPECT_EQ(Var("_hint_used"), "30.000000");
    ui->SetSkipUsed();
    EXPECT_EQ(Var("_skip_used"), "1");

    // The request is consumed when read: it is true once after the script sets the variable, then
    // false again.
    EXPECT_FALSE(ui->TakeOpenDiaryRequest());
    variables->SetVariable("_ui_open_diary", "1");
    EXPECT_TRUE(ui->TakeOpenDiaryRequest());
    EXPECT_FALSE(ui->TakeOpenDiaryRequest());

    // The map click is seen until the next frame clears it.
    variables->SetVariable("_click_on_map", "1");
    EXPECT_TRUE(ui->IsMapClicked());
    Frame(*ui);
    EXPECT_FALSE(ui->IsMapClicked());

    SceneTools::SceneLayer* book = ui->GetScenePlayer()->FindLayer(UI::kDiaryButton);
    ui->SetDiaryButtonEnabled(false);
    EXPECT_FALSE(book->IsEnabled());
    ui->SetDiaryButtonEnabled(true);
    EXPECT_TRUE(book->IsEnabled());

    // The UI scene has five bonus plates. Hiding makes each one inactive and fully transparent
    // without touching the HUD state.
    ASSERT_EQ(ui->GetBonusPlates().size(), 5u);
    ui->HideBonusPlates();
    for (const BonusPlate& plate : ui->GetBonusPlates()) {
        EXPECT_FALSE(plate.active);
        EXPECT_EQ(plate.layer->GetSprite()->GetAlpha(), 0.0f);
    }
    EXPECT_TRUE(ui->GetHUDState());

    // The penalty video shows only while it plays.
    const GUIWindow* video = ui->GetRapidClickPenalty()->GetPlayer()->GetWindow();
    // A first frame with no penalty shows the video window is hidden.
    Frame(*ui);
    EXPECT_FALSE(video->IsVisible());
    ui->StartRapidClickPenalty();
    Frame(*ui);
    EXPECT_TRUE(ui->IsRapidClickPenaltyPlaying());
    EXPECT_TRUE(video->IsVisible());
    ui->StopRapidClickPenalty();
    EXPECT_FALSE(ui->IsRapidClickPenaltyPlaying());
    EXPECT_FALSE(video->IsVisible());
}

// The expected places are linear in the slide. At slide s the parts move 200·(1−s) outward and up,
// and the cuts move 256·(1−s) past the view edges, so 0.5 gives 100 and 128. The cuts' y stays 0.
TEST_F(UITest, PartsSlideOutOfTheViewAndBack)
{
    ui = MakeUI();
    const f32 left = gui->GetViewLeft();
    const f32 right = gui->GetViewRight();
    const struct {
        f32 slide;
        Vector2 leftPart, rightPart, leftCut, rightCut;
    } places[] = {
        {1.0f, Vector2(0.0f, 0.0f), Vector2(0.0f, 0.0f), Vector2(left, 0.0f), Vector2(right, 0.0f)},
        {0.5f, Vector2(-100.0f, -100.0f), Vector2(100.0f, -100.0f), Vector2(left - 128.0f, 0.0f),
         Vector2(right + 128.0f, 0.0f)},
        {0.0f, Vector2(-200.0f, -200.0f), Vector2(200.0f, -200.0f), Vector2(left - 256.0f, 0.0f),
         Vector2(right + 256.0f, 0.0f)},
    };
    // One short frame first, so the UI is settled before the slide starts.
    Frame(*ui, 10);
    ui->SetShown(false);
    for (const auto& place : places) {
        SCOPED_TRACE(place.slide);
        // 1 / 3 s moves the slide by a half (frames are at most 1 / 30 s long).
        if (place.slide < 1.0f) {
            // 10 × 33 ms + 3 ms is 333 ms. At 2/3 s for a full slide that moves it half way,
            // checked to within 0.002.
            for (int i = 0; i < 10; ++i) {
                Frame(*ui, 33);
            }
            Frame(*ui, 3);
        }
        ASSERT_NEAR(ui->GetSlidePosition(), place.slide, 0.002f);
        const f32 tolerance = 0.3f;
        EXPECT_NEAR(At(UI::kLeftPart).x, place.leftPart.x, tolerance);
        EXPECT_NEAR(At(UI::kLeftPart).y, place.leftPart.y, tolerance);
        EXPECT_NEAR(At(UI::kRightPart).x, place.rightPart.x, tolerance);
        EXPECT_NEAR(At(UI::kRightPart).y, place.rightPart.y, tolerance);
        EXPECT_NEAR(At(UI::kLeftCut).x, place.leftCut.x, tolerance);
        EXPECT_NEAR(At(UI::kRightCut).x, place.rightCut.x, tolerance);
        EXPECT_EQ(At(UI::kLeftCut).y, 0.0f);
    }
    // Another frame once the slide is out leaves it at 0 rather than going past it.
    Frame(*ui, 30);
    EXPECT_EQ(ui->GetSlidePosition(), 0.0f);
    // A full slide takes 2/3 s.
    ui->SetShown(true);
    int frames = 0;
    // At 10 ms a frame, 2/3 s needs 66.7 frames, so the slide reaches 1 on frame 67. The cap of
    // 200 stops the loop if it never does.
    while (ui->GetSlidePosition() < 1.0f && frames < 200) {
        Frame(*ui, 10);
        ++frames;
    }
    EXPECT_EQ(frames, 67);
    EXPECT_TRUE(Near(At(UI::kLeftPart), Vector2(0.0f, 0.0f)));
    EXPECT_TRUE(Near(At(UI::kRightCut), Vector2(right, 0.0f)));
}

TEST_F(UITest, ItemListsSelectedAndShown)
{
    ui = MakeUI();
    // With no lists, showing does nothing: the UI is not shown and the flag stays unset.
    ui->ShowItemList(true); // no lists: nothing to show
    EXPECT_FALSE(ui->IsItemListShown());
    EXPECT_EQ(Var("_ui_is_item_list_showed"), "");

    WriteListScene(ListScene("<item_title size='165,20'/>"));
    // Two group managers with 2 and 3 items. CreateItemLists is given index 1, so the second list
    // starts selected.
    lists.push_back(Groups(Items(2, 1)));
    lists.push_back(Groups(Items(3, 1)));
    ui->CreateItemLists({lists[0].get(), lists[1].get()}, 1, "", keeper.get());
    ASSERT_EQ(ui->GetItemLists().size(), 2u);
    for (const auto& display : ui->GetItemLists()) {
        // Each display is laid out in the item-list window before selection is checked.
        display->Layout(ui->GetItemListWindow(), 0);
    }
    EXPECT_FALSE(ui->GetItemLists()[0]->IsSelected());
    EXPECT_TRUE(ui->GetItemLists()[1]->IsSelected());
    EXPECT_EQ(ui->GetCurrentItemList(), ui->GetItemLists()[1].get());
    EXPECT_EQ(ui->GetItemLists()[1]->GetScene()->GetWindow()->GetParent(), ui->GetItemListWindow());

    // Hiding deselects the current list. The flag stays unset because the lists were never shown.
    ui->ShowItemList(false);
    EXPECT_FALSE(ui->GetItemLists()[1]->IsSelected());
    EXPECT_EQ(Var("_ui_is_item_list_showed"), "");
    ui->ShowItemList(true);
    EXPECT_TRUE(ui->GetItemLists()[1]->IsSelected());
    EXPECT_EQ(Var("_ui_is_item_list_showed"), "1");
    // Once set, the flag and the shown state outlive a hide while lists exist.
    ui->ShowItemList(false); // the flag stays while lists exist
    EXPECT_TRUE(ui->IsItemListShown());
    EXPECT_EQ(Var("_ui_is_item_list_showed"), "1");

    ui->SelectItemList(0);
    EXPECT_TRUE(ui->GetItemLists()[0]->IsSelected());
    EXPECT_FALSE(ui->GetItemLists()[1]->IsSelected());
    Frame(*ui);

    // A level without item lists: hiding clears the flag.
    ui->CreateItemLists({}, 0, "", keeper.get());
    // With no lists there is no current list, and an out-of-range selection leaves the index at 0.
    EXPECT_EQ(ui->GetCurrentItemList(), nullptr);
    ui->SelectItemList(1);
    EXPECT_EQ(ui->GetCurrentItemListIndex(), 0);
    // Without lists, hiding does clear the flag, and showing no longer sets it.
    ui->ShowItemList(false);
    EXPECT_FALSE(ui->IsItemListShown());
    EXPECT_EQ(Var("_ui_is_item_list_showed"), "");
    ui->ShowItemList(true);
    EXPECT_EQ(Var("_ui_is_item_list_showed"), "");
}

// F1, H and S set the hint state to "charging" only when a console is installed and enabled.
TEST_F(UITest, RechargeKeysOnlyInCheatMode)
{
    ui = MakeUI();
    for (const char* key : {"F1", "H", "S"}) {
        // The key list is the fourth argument; it holds the keys pressed during this frame.
        Frame(*ui, 50, {}, {key}); // no console
        EXPECT_EQ(Var("_hint_state"), "") << key;
    }
    // The console is installed through the fixture's services, so Console::Instance finds it.
    services.Install<Console>(new Console(L"console", ShaderDescriptor(), "console", L'>', L'|', "F12", 0.8f, 0.5f, 2.0f));
    Console::Instance()->SetEnabled(false);
    Frame(*ui, 50, {}, {"H"}); // console without cheat mode
    EXPECT_EQ(Var("_hint_state"), "");
    Console::Instance()->SetEnabled(true);
    // An enabled console alone, with no key pressed, changes nothing.
    Frame(*ui);
    EXPECT_EQ(Var("_hint_state"), "");
    for (const char* key : {"F1", "H", "S"}) {
        Frame(*ui, 50, {}, {key});
        EXPECT_EQ(Var("_hint_state"), "charging") << key;
        // Reset after each key, so every key proves itself on its own.
        variables->SetVariable("_hint_state", "");
    }
}

TEST_F(UITest, RuneRingsStopWhilePausedAndGoOnceFinished)
{
    ui = MakeUI();
    ui->AddHintRunes(Vector2(400.0f, 300.0f), 100.0f, hud);
    ASSERT_EQ(ui->GetHintRunes().size(), 1u);
    const HintRuneRing* ring = ui->GetHintRunes()[0].get();
    // One unpaused 100 ms frame moves the phase timer away from 0.
    Frame(*ui, 100);
    const f32 timer = ring->GetPhaseTimer();
    EXPECT_GT(timer, 0.0f);
    QuestEngine::LogicFrameState paused;
    paused.paused = true;
    QuestEngine::LogicFrameState diary;
    diary.diaryOpen = true;
    QuestEngine::LogicFrameState map;
    map.mapOpen = true;
    // Pause, an open diary and an open map each hide the ring and freeze its timer.
    for (const QuestEngine::LogicFrameState& state : {paused, diary, map}) {
        Frame(*ui, 100, state);
        EXPECT_FALSE(ring->GetWindow()->IsVisible());
        EXPECT_EQ(ring->GetPhaseTimer(), timer);
    }
    Frame(*ui, 100);
    EXPECT_TRUE(ring->GetWindow()->IsVisible());
    EXPECT_GT(ring->GetPhaseTimer(), timer);
    // The count starts at 2 for the two unpaused frames already run. The ring is removed after 50
    // unpaused 100 ms frames, so the three paused frames add nothing to its life.
    int frames = 2;
    while (!ui->GetHintRunes().empty() && frames < 100) {
        Frame(*ui, 100);
        ++frames;
    }
    EXPECT_EQ(frames, 50); // 5 s of unpaused frames

    ui->AddHintRunes(Vector2(10.0f, 10.0f), 100.0f, hud);
    ui->AddHintRunes(Vector2(20.0f, 10.0f), 100.0f, hud);
    // Clearing removes all rings at once, however many there are.
    ui->ClearHintRunes();
    EXPECT_TRUE(ui->GetHintRunes().empty());
}

TEST_F(UITest, MissingLayersAndTheCommentBoxPlace)
{
    // Each named parent is left out of the scene in turn, and the fatal message names the missing
    // layer.
    for (const char* part : {"left_cut_parent", "right_cut_parent", "left_part_parent", "right_part_parent"}) {
        WriteUIScene(UIScene(part));
        EXPECT_EQ(FatalOf([&] { MakeUI(); }), std::string("UI ctor. can't find layer: ") + part);
    }
    // A missing bonus plate is reported by its full points path.
    WriteUIScene(UIScene("bonus_3"));
    EXPECT_EQ(FatalOf([&] { MakeUI(); }), "UI ctor. can't find layer: bonus_container/bonus_3/points");

    WriteUIScene(UIScene());
    ui = MakeUI();
    // With its parent layer present, the comment box sits in that layer's window. Without the
    // layer it falls back to the HUD window.
    EXPECT_EQ(ui->GetCommentBoxWindow()->GetParent(),
              ui->GetScenePlayer()->FindLayer(UI::kCommentBoxParent)->GetWindow());
    WriteUIScene(UIScene("comment_box_parent"));
    ui = MakeUI();
    EXPECT_EQ(ui->GetCommentBoxWindow()->GetParent(), hud);
    ui.reset();
    // Destroying the UI leaves the item-list flag unset.
    EXPECT_EQ(Var("_ui_is_item_list_showed"), "");
}

TEST_F(UITest, SceneStateTravelsThroughTheProfile)
{
    // Hint-system quest and navigation files are written for both se and ce before the profile is
    // made.
    for (const char* part : {"se", "ce"}) {
        folder->Write(std::string("data/hint_system/quest_") + part + ".xml", QuestTest::kQuests);
        folder->Write(std::string("data/hint_system/navigation_") + part + ".xml", QuestTest::Navigation(""));
    }
    ProfileManager manager(folder->Wide() + L"/user");
    auto* profile = static_cast<Profile*>(manager.CreateProfile(L"Ann"));
    ASSERT_NE(profile, nullptr);
    ui = MakeUI();
    // The panel is hidden and saved. A fresh UI shows it again until LoadState applies the saved
    // state.
    ui->GetScenePlayer()->FindLayer("left_part_parent/left_panel")->SetVisible(false);
    ui->SaveState(profile);
    ui = MakeUI();
    const SceneTools::SceneLayer* panel = ui->GetScenePlayer()->FindLayer("left_part_parent/left_panel");
    EXPECT_TRUE(panel->IsVisible());
    ui->LoadState(profile);
    EXPECT_FALSE(panel->IsVisible());
}

} // namespace
