// The HUD manager: construction, the staged loader, the getters and the teardown.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/gui/GUIManager.h"
#include "engine/gui/GUITextLabel.h"
#include "game/play/extras/CollectedPiecesSet.h"
#include "game/play/hud/CompassHintSystem.h"
#include "game/play/hud/Dialog.h"
#include "game/play/hud/HUDManager.h"
#include "game/play/hud/HintArrowsManager.h"
#include "game/play/hud/UI.h"
#include "game/play/inventory/Inventory.h"
#include "game/play/itemlist/GroupsDisplayList.h"
#include "game/play/score/ScoreManager.h"
#include "game/play/score/ScoreQueue.h"
#include "game/session/GameData.h"
#include "game/session/Profile.h"
#include "game/session/VideoManager.h"
#include "game/support/HUDFixture.h"
#include "gametools/Sprite2D.h"
#include "quest/CommentManager.h"
#include "quest/Diary.h"
#include "quest/Map.h"
#include "scene/SceneLayer.h"
#include "scene/ScenePlayer.h"
#include "scene/SceneVariableManager.h"

using namespace LumoraEngine;
using namespace TheGame;

namespace {

// Tests run on the HUD fixture's profile, data, sounds, texts and parent window.
class HUDManagerTest : public GameTest::HUDFixture {};

// Part 1 marks the gameplay store "ce" and parts 0 and 2 mark it "se"; the build flags come out
// the same for every part.
TEST_F(HUDManagerTest, PartAndBuildFlagsInTheGameplayStore)
{
    const struct {
        int part;
        const char* type;
    } cases[] = {{0, "se"}, {1, "ce"}, {2, "se"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        MakeProfile(L"Anna", c.part);
        // skipTime is set before the HUD is built so the check below can show the HUD took a copy
        // of it.
        profile->GetDifficultySettings().skipTime = 12.5f;
        HUDManager hud(nullptr, sounds.get(), profile.get(), nullptr, data.get(), texts.get(), parent);
        SceneTools::SceneVariableManager* store = hud.GetSceneVariableManager();
        // The HUD writes its flags into the profile's own variable store, not into one of its own.
        ASSERT_EQ(store, profile->GetSceneVariableManager());
        EXPECT_EQ(store->GetVariable("_gameplay_type"), c.type);
        EXPECT_EQ(store->GetVariable("_survey_build"), "1");
        EXPECT_EQ(store->GetVariable("_is_cheat_build"), "1");
        EXPECT_EQ(store->GetVariable("_is_collectors_edition"), "");
        EXPECT_EQ(store->GetVariable("_demo_build"), "");
        // A copy of the profile's settings, not the record itself.
        EXPECT_EQ(hud.GetSettings()->skipTime, 12.5f);
        EXPECT_NE(hud.GetSettings(), &profile->GetDifficultySettings());
        EXPECT_EQ(hud.GetHintSystem(), profile->GetHintSystem());
        // What needs no level data exists; the widgets wait for Load.
        EXPECT_NE(hud.GetScoreManager(), nullptr);
        EXPECT_NE(hud.GetScoreQueue(), nullptr);
        EXPECT_NE(hud.GetCollectedPieces(), nullptr);
        EXPECT_NE(hud.GetVideoManager(), nullptr);
        EXPECT_EQ(hud.GetInventory(), nullptr);
        EXPECT_EQ(hud.GetUI(), nullptr);
        EXPECT_EQ(hud.GetDialog(), nullptr);
        EXPECT_EQ(hud.GetHintArrowsManager(), nullptr);
    }
}

TEST_F(HUDManagerTest, LayerWindowsAndDimSprite)
{
    MakeProfile(L"Anna");
    HUDManager hud(nullptr, sounds.get(), profile.get(), nullptr, data.get(), texts.get(), parent);
    // Expected layer of layer windows 1 to 6, in order.
    const i32 layers[] = {500, 500, 600, 610, 200, 0};
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        GUIWindow* window = hud.GetLayerWindow(n);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->GetParent(), parent);
        EXPECT_EQ(window->GetLayer(), layers[n - 1]);
        // Depth drops 0.01 per layer unit below the parent: layer 600 sits 6 below the parent's
        // depth.
        EXPECT_NEAR(window->GetDepth(), parent->GetDepth() - static_cast<f32>(layers[n - 1]) * 0.01f, 1e-4f);
    }
    EXPECT_EQ(hud.GetTopWindow(), hud.GetLayerWindow(6));
    GameTools::Sprite2D* dim = hud.GetDimSprite();
    ASSERT_NE(dim, nullptr);
    EXPECT_EQ(dim->GetParentWindow(), parent);
    // The dim sprite is black, covers the whole virtual screen and starts fully transparent while
    // still visible.
    EXPECT_EQ(dim->GetSize().x, gui->GetVirtualWidth());
    EXPECT_EQ(dim->GetSize().y, gui->GetVirtualHeight());
    EXPECT_EQ(dim->GetAlpha(), 0.0f);
    EXPECT_EQ(dim->GetColor().r, 0.0f);
    EXPECT_TRUE(dim->IsVisible());
}

TEST_F(HUDManagerTest, FirstLoadBuildsEveryWidgetAndTheFourthAnswersTrue)
{
    MakeProfile(L"Anna");
    HUDManager hud(nullptr, sounds.get(), profile.get(), nullptr, data.get(), texts.get(), parent);
    // The first Load builds every widget and leaves the loader at step 8; it answers true only on
    // the fourth call, after which the step reads -1.
    EXPECT_FALSE(hud.Load());
    EXPECT_EQ(hud.GetLoadStep(), 8);
    ASSERT_NE(hud.GetInventory(), nullptr);
    EXPECT_FALSE(hud.GetInventory()->IsPointerSlideEnabled());
    EXPECT_EQ(hud.GetInventoryState(), profile->GetInventoryState());
    EXPECT_NE(hud.GetDiary(), nullptr);
    EXPECT_NE(hud.GetMap(), nullptr);
    ASSERT_NE(hud.GetUI(), nullptr);
    // The UI's skip charge time comes from the HUD's copied settings.
    EXPECT_EQ(hud.GetUI()->GetSkipChargeTime(), hud.GetSettings()->skipTime);
    EXPECT_NE(hud.GetDialog(), nullptr);
    EXPECT_NE(hud.GetCommentManager(), nullptr);
    ASSERT_NE(hud.GetHintArrowsManager(), nullptr);
    ASSERT_NE(hud.GetCompass(), nullptr);
    // The compass sits under layer window 2.
    EXPECT_EQ(hud.GetCompass()->GetParent(), hud.GetLayerWindow(2));
    EXPECT_FALSE(hud.Load());
    EXPECT_FALSE(hud.Load());
    EXPECT_TRUE(hud.Load());
    EXPECT_EQ(hud.GetLoadStep(), -1);
}

TEST_F(HUDManagerTest, ProfileNameFillsItsLabelsAndTheLocationLabelIsOptional)
{
    for (bool withLocation : {true, false}) {
        SCOPED_TRACE(withLocation);
        WriteUIScene(HUDScene(withLocation));
        MakeProfile(L"Anna");
        auto hud = MakeHUD();
        std::vector<SceneTools::SceneLayer*> found;
        hud->GetUI()->GetScenePlayer()->FindLayersByPathPart("engene_profile_name", found);
        // The second layer found with "engene_profile_name" in its path is the text label; the
        // fixture's scene gives the text "Anna is Anna".
        auto* label = dynamic_cast<GUITextLabel*>(found.at(1)->GetWindow());
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetText(), L"Anna is Anna");
        // The location label exists only when the UI scene includes one.
        if (withLocation) {
            ASSERT_NE(hud->GetLocationName(), nullptr);
            EXPECT_NE(dynamic_cast<GUITextLabel*>(hud->GetLocationName()), nullptr);
        } else {
            EXPECT_EQ(hud->GetLocationName(), nullptr);
        }
    }
}

TEST_F(HUDManagerTest, DemoTreeScenesBuildTheHUD)
{
    const std::filesystem::path demo = std::filesystem::path(LM_TEST_DATA).parent_path().parent_path() / "demo" / "data";
    // The demo tree's UI bar, description and diary scenes in place of the fixture's, with their scripts.
    for (const char* file : {"ingame_ui/ui.xml", "ingame_ui/ui.lua", "ingame_ui/ui_minigame_description.xml",
                             "ingame_ui/ui_ho_list.xml", "ingame_ui/ui_ho_list.lua", "diary/scene.xml",
                             "diary/diary.lua"}) {
        // The fixture has already written these files, so they must be overwritten.
        std::filesystem::copy_file(demo / file, folder->Path() / "data" / file,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    MakeProfile(L"Anna");
    auto hud = MakeHUD();
    ASSERT_NE(hud->GetUI(), nullptr);
    EXPECT_NE(hud->GetDiary(), nullptr);
    EXPECT_NE(hud->GetDialog(), nullptr);
    EXPECT_NE(hud->GetLocationName(), nullptr);
    auto* label = dynamic_cast<GUITextLabel*>(
        hud->GetUI()->GetScenePlayer()->FindLayer("left_part_parent/engene_profile_name_parent/engene_profile_name")->GetWindow());
    ASSERT_NE(label, nullptr);
    // The demo UI scene fills the same label as "Player: Anna".
    EXPECT_EQ(label->GetText(), L"Player: Anna");

    // The item list's scene lays out a list's titles.
    auto list = Groups(Items(3, 1));
    auto display = MakeDisplay(*list);
    // With the demo item list scene, a list of three groups shows three titles.
    EXPECT_EQ(display->GetVisibleTitles().size(), 3u);
}

// Destroying a HUD removes every window it registered, and a second HUD registers each of its
// layer windows once.
TEST_F(HUDManagerTest, AHUDMadeAgainLeavesNoneOfTheFirstsWindows)
{
    MakeProfile(L"Anna");
    const size_t before = gui->GetWindows().size();
    std::vector<GUIWindow*> first;
    {
        auto hud = MakeHUD();
        for (int n = 1; n <= 6; ++n) {
            first.push_back(hud->GetLayerWindow(n));
        }
    }
    // A reference to the manager's list, so it also reflects the windows the second HUD adds.
    const std::vector<GUIWindow*>& windows = gui->GetWindows();
    for (GUIWindow* window : first) {
        EXPECT_EQ(std::count(windows.begin(), windows.end(), window), 0);
    }
    EXPECT_EQ(windows.size(), before);
    auto again = MakeHUD();
    for (int n = 1; n <= 6; ++n) {
        EXPECT_EQ(std::count(windows.begin(), windows.end(), again->GetLayerWindow(n)), 1);
    }
}

} // namespace
