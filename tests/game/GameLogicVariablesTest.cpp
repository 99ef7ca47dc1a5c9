/*
 * Checks three things: the game logic's variable table, its binding onto a scene variable store,
 * and the rapid-click penalty video. The table maps 106 unique names to slots 1 to 107 with 36
 * skipped, and eight rows carry defaults. A GameLogicVariableManager binds every row onto a store,
 * resets only the rows that have defaults, and hands out the store's own strings by slot. The
 * penalty fixture writes two five-frame videos into a scratch folder and builds the penalty on the
 * front window layer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "engine/files/FileManager.h"
#include "engine/gui/GUIWindow.h"
#include "game/play/hud/RapidClickPenalty.h"
#include "game/play/level/GameLogicVariableManager.h"
#include "gametools/VideoPlayer.h"
#include "gui/support/GUIFixture.h"
#include "scene/SceneVariableManager.h"
#include "support/TestFiles.h"
#include "tools/media/VideoWriter.h"

using namespace LumoraEngine;
using TheGame::GameLogicVariableManager;
using TheGame::GameLogicVariableTable;

namespace {

TEST(GameLogicVariables, TableNamesSlotsAndDefaults)
{
    const auto& rows = GameLogicVariableTable::rows;
    ASSERT_EQ(rows.size(), 106u);
    std::set<std::string> names;
    int withDefault = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        // Slot 36 is never used: the rows after the 35th are numbered one higher.
        EXPECT_EQ(rows[i].slot, static_cast<i32>(i < 35 ? i + 1 : i + 2)) << rows[i].name;
        names.insert(rows[i].name);
        withDefault += rows[i].defaultValue != nullptr ? 1 : 0;
    }
    // A set of 106 names means no name repeats.
    EXPECT_EQ(names.size(), 106u);
    // All eight defaults appear in the list below: "1" for _scene_startup and "" for seven others.
    EXPECT_EQ(withDefault, 8);
    const struct {
        const char* name;
        i32 slot;
        const char* defaultValue;
    } telling[] = {
        {"_show_comment", 1, nullptr},         {"_scene_startup", 3, "1"},
        {"_go_to_place", 10, nullptr},         {"_open_subscreen", 20, ""},
        {"_close_subscreen", 21, ""},          {"_game_is_over", 22, nullptr},
        {"_lock_scene", 31, nullptr},          {"_hide_glint", 34, ""},
        {"_mute_game_music", 35, nullptr},     {"_hide_cursor", 37, nullptr},
        {"_play_leave_scene_sound", 40, ""},   {"_mute_sound_groups", 41, ""},
        {"_unmute_sound_groups", 42, ""},      {"_change_playlist", 55, nullptr},
        {"_engine_track_imp_name_window", 105, nullptr}, {"_hide_ho_item_pyro", 107, ""},
    };
    for (const auto& row : telling) {
        const auto it = std::find_if(rows.begin(), rows.end(),
                                     [&](const TheGame::GameLogicVariableRow& r) { return row.name == std::string(r.name); });
        ASSERT_NE(it, rows.end()) << row.name;
        EXPECT_EQ(it->slot, row.slot) << row.name;
        // Presence is compared first, so an empty default and no default are told apart before any
        // text is compared.
        EXPECT_EQ(it->defaultValue == nullptr, row.defaultValue == nullptr) << row.name;
        if (row.defaultValue != nullptr && it->defaultValue != nullptr) {
            EXPECT_STREQ(it->defaultValue, row.defaultValue) << row.name;
        }
    }
    EXPECT_STREQ(rows.back().name, "_hide_ho_item_pyro");
    // A slot past the gap sits at index slot minus two, by the numbering checked above.
    EXPECT_STREQ(rows[TheGame::VarCustomCursorState - 2].name, "_custom_cursor_state");
}

TEST(GameLogicVariables, BindingStartsEachLevelWithTheDefaults)
{
    SceneTools::SceneVariableManager store;
    // These preset values show which rows binding overwrites and which it keeps.
    store.SetVariable("_lock_scene", "left by a script");
    store.SetVariable("_open_subscreen", "old");
    GameLogicVariableManager first(&store);
    // Binding creates every row's variable. The two preset names are among them, so the store
    // holds exactly 106.
    EXPECT_EQ(store.GetVariableCount(), 106u);
    EXPECT_EQ(store.GetVariable("_scene_startup"), "1");
    // A row with a default is reset to it, so "old" becomes "". A row without a default keeps its
    // value.
    EXPECT_EQ(store.GetVariable("_open_subscreen"), "");
    EXPECT_EQ(store.GetVariable("_lock_scene"), "left by a script");
    // The slots are the store's live strings.
    EXPECT_EQ(first.GetVariable(TheGame::VarLockScene), store.GetOrCreateVariable("_lock_scene"));
    first.ClearVariable(TheGame::VarSceneStartup);
    EXPECT_EQ(store.GetVariable("_scene_startup"), "");
    // 0, 36, -1 and 108 are outside the slots: lookups give nullptr and "", and clearing them must
    // not fail.
    for (i32 unused : {0, 36, -1, 108}) {
        EXPECT_EQ(first.GetVariable(unused), nullptr) << unused;
        EXPECT_EQ(first.GetValue(unused), "");
        first.ClearVariable(unused);
    }

    // The scripts of a level set variables; the next level binds again.
    for (const char* name : {"_open_subscreen", "_close_subscreen", "_hide_glint", "_play_leave_scene_sound",
                             "_mute_sound_groups", "_unmute_sound_groups", "_hide_ho_item_pyro", "_lock_scene",
                             "_go_to_place"}) {
        store.SetVariable(name, "set");
    }
    // A second binding over the same store, as when the next level starts.
    GameLogicVariableManager second(&store);
    // The seven rows with defaults are reset. _lock_scene and _go_to_place have none and keep
    // "set", and _scene_startup, cleared above, is back at "1".
    for (const char* name : {"_open_subscreen", "_close_subscreen", "_hide_glint", "_play_leave_scene_sound",
                             "_mute_sound_groups", "_unmute_sound_groups", "_hide_ho_item_pyro"}) {
        EXPECT_EQ(store.GetVariable(name), "") << name;
    }
    EXPECT_EQ(store.GetVariable("_lock_scene"), "set");
    EXPECT_EQ(store.GetVariable("_go_to_place"), "set");
    EXPECT_EQ(store.GetVariable("_scene_startup"), "1");
    EXPECT_TRUE(second.IsSet(TheGame::VarLockScene));
}

class RapidClickPenaltyTest : public GUITest::GUIFixture {
protected:
    void SetUp() override
    {
        GUIFixture::SetUp();
        folder = std::make_unique<LumoraTest::ScratchFolder>("rapid_click_penalty");
        FileManager::Instance(new FileManager(folder->Wide(), L"", false));
    }
    void TearDown() override
    {
        // The FileManager is pointed at an empty root before the folder is deleted, so no later
        // lookup resolves into the removed folder.
        FileManager::Instance(new FileManager(L"", L"", false));
        folder.reset();
        GUIFixture::TearDown();
    }

    // Both videos: 5 frames at 10 a second.
    void WriteVideos() const
    {
        std::filesystem::create_directories(folder->Path() / "data" / "ingame_ui" / "video");
        // Only the frame count is set; every other field keeps the spec's default.
        LumoraTools::VideoSpec spec;
        spec.frameCount = 5;
        for (const char* name : {"rapid_click_penalty.ogv", "rapid_click_penalty_alpha.ogv"}) {
            LumoraTools::WriteVideoFiles((folder->Path() / "data" / "ingame_ui" / "video" / name).string(), spec, false);
        }
    }

    std::unique_ptr<LumoraTest::ScratchFolder> folder;
};

TEST_F(RapidClickPenaltyTest, VideoHidesItselfAtItsEnd)
{
    WriteVideos();
    TheGame::RapidClickPenalty penalty(nullptr, gui->GetFrontLayerWindow(), nullptr);
    EXPECT_FALSE(penalty.IsPlaying());
    const GUIWindow* video = penalty.GetPlayer()->GetWindow();
    // The video window is 800 by 600 without the test setting any size.
    EXPECT_EQ(video->GetSize().x, 800.0f);
    EXPECT_EQ(video->GetSize().y, 600.0f);

    penalty.SetActive(true);
    penalty.Update();
    EXPECT_TRUE(penalty.IsPlaying());
    EXPECT_TRUE(penalty.IsActive());
    EXPECT_TRUE(video->IsVisible());
    int frames = 0;
    // Five frames at ten a second last about 500 ms, so with 100 ms steps the penalty should
    // deactivate after about five updates. The 50-step cap ends the loop if it never does.
    while (penalty.IsActive() && frames < 50) {
        StepFrame(100);
        penalty.Update();
        ++frames;
    }
    EXPECT_GE(frames, 4);
    EXPECT_LT(frames, 50);
    // Reaching its end stops playback and hides the video window.
    EXPECT_FALSE(penalty.IsPlaying());
    EXPECT_FALSE(video->IsVisible());

    // Started again and stopped by the bar.
    penalty.SetActive(true);
    penalty.Update();
    EXPECT_TRUE(penalty.IsPlaying());
    // Deactivating stops playback and hides the video at once, with no Update in between.
    penalty.SetActive(false);
    EXPECT_FALSE(penalty.IsPlaying());
    EXPECT_FALSE(video->IsVisible());
}

} // namespace
