#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/NativePath.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/ModelManager.h"
#include "engine/render/ParticleSystemManager.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/render/ShaderManager.h"
#include "framework/LevelManagerBase.h"
#include "game/play/extras/CollectionPiece.h"
#include "game/play/hud/CommentBox.h"
#include "game/play/hud/Dialog.h"
#include "game/play/hud/HUDManager.h"
#include "game/play/hud/UI.h"
#include "game/play/inventory/Inventory.h"
#include "game/play/inventory/InventorySubscreenManager.h"
#include "game/play/itemlist/GroupsDisplayList.h"
#include "game/play/itemlist/HOItemFly.h"
#include "game/play/level/GameLogic.h"
#include "game/play/level/GameLogicData.h"
#include "game/play/level/LevelManager.h"
#include "game/session/GameData.h"
#include "game/session/MusicManager.h"
#include "game/session/Profile.h"
#include "game/support/HUDFixture.h"
#include "gametools/Sprite2D.h"
#include "gametools/xml/XMLNode.h"
#include "host/support/EngineFrames.h"
#include "quest/Achievements.h"
#include "quest/Diary.h"
#include "quest/DropZone.h"
#include "quest/GamePartState.h"
#include "quest/Map.h"
#include "quest/MiniGameBase.h"
#include "quest/MiniGamesManager.h"
#include "quest/RapidClickManager.h"
#include "quest/Subscreen.h"
#include "quest/SubscreenManager.h"
#include "quest/support/QuestFixture.h"
#include "scene/HoveredLayerRegistry.h"
#include "scene/SceneLayer.h"
#include "scene/ScenePlayer.h"
#include "scene/ScenePlayersGroup.h"
#include "scene/SceneSoundManager.h"
#include "scene/SceneVariableManager.h"
#include "support/TestFiles.h"

using namespace LumoraEngine;
using QuestTest::LoggedLines;
using QuestTest::ParseText;
using TheGame::GameLogic;

namespace GameTest {

// A level of the place "hall" over the HUD: its scene, script and subscreens come from the test;
// frames run the level's Update under a fake clock with the keys pressed for that frame only.
class LevelFrameFixture : public HUDFixture {
public:
    static std::string BarScene() { return HUDScene(); }

protected:
    void SetUp() override
    {
        HUDFixture::SetUp();
        folder->Write("data/inventory_scenes/inventory_subscreens.xml",
                      "<inventory_subscreens><iss_wand scene_folder='close' scene_file='wand.xml'/>"
                      "</inventory_subscreens>");
        folder->Write("data/inventory_scenes/close/wand.xml", CloseUp("wand"));
        folder->Write("data/scenes/hall/drawer.xml", CloseUp("drawer"));
        folder->Write("data/scenes/hall/hints.xml", "<hints/>");
        MakeProfile(L"Tester");
        for (const char* name : {TheGame::HOItemFly::TrailName, TheGame::CollectionPiece::TrailName}) {
            data->AddParticleSystem(name, ParticleSystemManager::Instance()->CreateSelfMadeUnowned(gui->GetCamera()));
        }
    }
    void TearDown() override
    {
        logic.reset();
        hud.reset();
        HUDFixture::TearDown();
    }

    static std::string CloseUp(const std::string& name, const std::string& layers = "")
    {
        return "<" + name +
               "><layers><nightveil position='0 0' size='800 600'/><close_button type='button' position='700 20' "
               "size='60 60'/>" + layers + "</layers><maps/></" + name + ">";
    }

    // The hall's layers (inside <layers>) and its script; the level element's attributes.
    void Make(const std::string& layers, const std::string& script = "", const std::string& attributes = "",
              const std::string& children = "")
    {
        folder->Write("data/scenes/hall/hall.xml", "<hall><layers>" + layers +
                                                       "</layers><animations><collect_item_ho_0><fade time='0.1' alpha='1 1'/></collect_item_ho_0>"
                      "<collect_item_ho_1><fade time='0.1' alpha='1 1'/></collect_item_ho_1></animations>"
                      "<maps/><scripts><s file_name='hall.lua'/></scripts></hall>");
        folder->Write("data/scenes/hall/hall.lua", "function init(s) end\n" + script);
        hud = MakeHUD();
        if (onHUD) {
            onHUD();
        }
        element = ParseText("<hall place='hall' scene_folder='hall' scene_file='hall.xml' " + attributes + ">" +
                            children + "<subscreens><drawer scene_folder='hall' scene_file='drawer.xml' hints_file='hints.xml'/>"
                            "</subscreens></hall>");
        level.element = element.get();
        logic = std::make_unique<GameLogic>(nullptr, &stage, &level, levels.get(), sounds.get(), &music, profile.get(),
                                            nullptr, data.get(), &levelData, texts.get(), parent, parent, hud.get());
        for (int call = 0; call < 10 && !logic->Load(); ++call) {
        }
        ASSERT_TRUE(logic->IsLoaded());
        MessageManager::Instance()->ClearMessages();
    }

    void Point(const Vector2& position) { controls->SetCursorPosition(gui->GUIToClient(position)); }
    // One frame of the level; two frames first settle what is hovered under the pointer.
    void Frame(std::initializer_list<const char*> keys = {}, u32 milliseconds = 33)
    {
        StepFrame(milliseconds);
        for (const char* key : keys) {
            controls->Press(key, true);
        }
        gui->Update();
        logic->Update();
        if (drawFrames) {
            DrawFrame(); // places the models (a held item's picture) in the world
        } else {
            ShaderManager::Instance()->Update();
            ModelManager::Instance()->Update();
        }
        controls->EndFrame();
        for (const char* key : keys) {
            controls->Press(key, false);
        }
    }
    void ClickAt(const Vector2& position)
    {
        Point(position);
        Frame();
        Frame({"MOUSE1"});
    }

    void WriteItems(const std::string& text) { folder->Write("data/scenes/hall/items.xml", text); }
    SceneTools::SceneVariableManager& Vars() { return *profile->GetSceneVariableManager(); }
    std::string Var(const std::string& name) { return Vars().GetVariable(name); }
    SceneTools::SceneLayer* Layer(const std::string& path) { return logic->GetMainScene()->FindLayer(path); }

    std::unique_ptr<TheGame::HUDManager> hud;
    bool drawFrames = false;
    // Runs between the HUD's and the level's construction.
    std::function<void()> onHUD;
    TheGame::MusicManager music;
    std::unique_ptr<GameTools::XMLNode<char>> element;
    GameFramework::StageRecord stage;
    GameFramework::LevelRecord level;
    // The level's pictures.
    TheGame::GameLogicData levelData;
    // Null: travel only leaves the level.
    std::unique_ptr<TheGame::LevelManager> levels;
    std::unique_ptr<GameLogic> logic;
};

class LevelFrameTest : public LevelFrameFixture {};

} // namespace GameTest

using GameTest::LevelFrameTest;

// Requests a script sets in its update are served in the same frame when their step comes after
// the scene update, in the next frame otherwise; "_scene_startup" is seen by the first update only.
TEST_F(LevelFrameTest, RequestsFollowTheFrameOrder)
{
    Make("<door position='300 300' size='50 50'/>", R"(
local frame = 0
function update(s)
    frame = frame + 1
    Write('@' .. frame .. ':' .. scene:get_var('_scene_startup'))
    if frame == 2 then
        scene:set_var('_change_playlist', 'night')
        scene:set_var('_mute_sound_groups', 'x')
        scene:set_var('_open_subscreen', 'drawer')
        scene:set_var('_achievment_11', '1')
        scene:set_var('_achievment_01', '1')
        scene:set_var('_achievment_01_id', 'k')
    end
end
)");
    profile->GetAchievements()->AddAchievement("achievment_01", -1);
    Frame();
    Frame();
    // Served later in the frame: the subscreen request and the achievement.
    EXPECT_TRUE(logic->GetSubscreenManager()->IsAnyOpen());
    EXPECT_EQ(Var("_open_subscreen"), "");
    EXPECT_TRUE(profile->GetAchievements()->IsReceived("achievment_01"));
    EXPECT_EQ(Var("_achievment_01"), "");
    // Served earlier in the frame: they wait for the next one.
    EXPECT_EQ(Var("_change_playlist"), "night");
    EXPECT_EQ(music.playlistName, "game_playlist_default");
    EXPECT_EQ(Var("_mute_sound_groups"), "x");
    Frame();
    EXPECT_EQ(music.playlistName, "night");
    EXPECT_EQ(Var("_change_playlist"), "");
    EXPECT_EQ(Var("_mute_sound_groups"), "");
    // A value that is no number mutes group 0.
    const SceneTools::SceneSoundManager::GroupRecord* group = logic->GetMainScene()->GetSoundManager()->FindGroup(0);
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->muted);
    // Requests above "10" are never served.
    EXPECT_EQ(Var("_achievment_11"), "1");
    EXPECT_EQ(QuestTest::ScriptTrace(), "1:1 2: 3:");
    // The current scene follows the open subscreen.
    EXPECT_EQ(Var("_current_scene"), "drawer");
}

// The diary: music off, the scenes paused, the backdrop shown; a click on the backdrop beside the
// diary closes it, one over the UI bar does not.
TEST_F(LevelFrameTest, DiaryPausesTheLevelAndClosesFromItsBackdrop)
{
    Make("<door position='300 300' size='50 50'/>");
    GameTools::Sprite2D* dim = hud->GetDimSprite();
    Frame();
    EXPECT_FLOAT_EQ(dim->GetAlpha(), -0.7f);
    EXPECT_FALSE(music.muted);

    hud->GetDiary()->Open();
    Frame();
    Frame();
    EXPECT_TRUE(logic->GetFrameState().diaryOpen);
    EXPECT_FLOAT_EQ(dim->GetAlpha(), 0.7f);
    EXPECT_TRUE(music.muted);
    EXPECT_EQ(logic->GetMainScene()->GetRunState(), SceneTools::ScenePlayer::Paused);

    // Over the UI bar's left cut: the diary stays.
    ClickAt(Vector2(20.0f, 300.0f));
    EXPECT_TRUE(hud->GetDiary()->IsOpen());
    // Beside the diary's page.
    ClickAt(Vector2(700.0f, 500.0f));
    EXPECT_FALSE(hud->GetDiary()->IsOpen());
    Frame();
    EXPECT_FALSE(logic->GetFrameState().diaryOpen);
    EXPECT_FALSE(music.muted);
    EXPECT_EQ(logic->GetMainScene()->GetRunState(), SceneTools::ScenePlayer::Running);
}

namespace {

// Hidden-object items: group g0 with the item i0_0 on the layer l0_0, group g1 with i1_0 on l1_0.
const char* const kHoLayers = "<l0_0 position='550 450' size='40 40'/><l1_0 position='650 450' size='40 40'/>"
                              "<close_button position='600 100'><selection size='40 40'/></close_button>"
                              "<calm position='100 400' size='60 60' no_rapid_clicks='1'/>";

// Items are named after their layers.
const char* const kHoItems = "<groups><l0_0 group='g0' layer_full_name='l0_0'/><l1_0 group='g1' layer_full_name='l1_0'/></groups>";
const char* const kHoLevel = "items_file='items.xml' hints_file='hints.xml'";

} // namespace

TEST_F(LevelFrameTest, HiddenObjectClicksAndMisses)
{
    WriteItems(kHoItems);
    WriteListScene(ListScene(""));
    const struct {
        const char* name;
        Vector2 point;
        std::function<void()> before;
        bool miss;
        bool flagged; // "_missclicked_on-hall" set
        size_t rapid;  // clicks counted towards the penalty
        bool dialog;
    } cases[] = {
        {"empty space", Vector2(700.0f, 300.0f), [] {}, true, true, 1, false},
        {"dialog shown", Vector2(700.0f, 300.0f), [] {}, false, false, 0, true},
        {"black stripes", Vector2(700.0f, 300.0f), [&] { Vars().SetVariable("_show_black_stripes", "1"); }, false, false, 0, false},
        {"close button", Vector2(620.0f, 120.0f), [] {}, false, false, 0, false},
        {"no rapid clicks", Vector2(120.0f, 420.0f), [] {}, true, true, 0, false},
        {"outside the screen", Vector2(300.0f, -5.0f), [] {}, true, false, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case is a first visit: the level left before saved itself into the profile.
        MakeProfile(L"Tester");
        Vars().SetVariable("_missclicked_on-hall", "");
        Vars().SetVariable("_show_black_stripes", "");
        onHUD = [&] {
            if (c.dialog) {
                hud->GetDialog()->StartDialog("intro", false);
            }
        };
        ASSERT_EQ(QuestTest::FatalOf([&] { Make(kHoLayers, "", kHoLevel); }), "<no fatal>");
        c.before();
        ClickAt(c.point);
        EXPECT_EQ(logic->IsMisclicked(), c.miss);
        EXPECT_EQ(logic->GetRapidClickManager()->GetClickCount(), c.rapid);
        EXPECT_EQ(Var("_missclicked_on-hall"), c.flagged ? "1" : "");
        logic.reset();
        hud.reset();
    }
}

TEST_F(LevelFrameTest, HiddenObjectHitFliesToItsTitle)
{
    WriteItems(kHoItems);
    WriteListScene(ListScene(""));
    Make(kHoLayers, "", kHoLevel);
    ClickAt(Vector2(700.0f, 300.0f));
    ASSERT_EQ(logic->GetRapidClickManager()->GetClickCount(), 1u);
    EXPECT_EQ(QuestTest::FatalOf([&] { ClickAt(Vector2(570.0f, 470.0f)); }), "<no fatal>");
    EXPECT_TRUE(logic->GetItemLists()[0]->FindItem("l0_0")->IsFound());
    EXPECT_FALSE(logic->GetItemLists()[0]->FindItem("l1_0")->IsFound());
    EXPECT_EQ(logic->GetFlyEffects().size(), 1u);
    EXPECT_EQ(Var("_collected-hall-l0_0"), "1");
    EXPECT_EQ(logic->GetRapidClickManager()->GetClickCount(), 0u);
    // A second click on the found item adds nothing.
    ClickAt(Vector2(570.0f, 470.0f));
    EXPECT_LE(logic->GetFlyEffects().size(), 1u);
}

// Five misses in a row: the penalty runs; a comment only when the text table has one.
TEST_F(LevelFrameTest, RapidClickPenaltyWithAndWithoutComments)
{
    WriteItems(kHoItems);
    WriteListScene(ListScene(""));
    profile->GetDifficultySettings().hiddenObjectPenalty = 1;
    for (const bool withTexts : {false, true}) {
        SCOPED_TRACE(withTexts);
        if (withTexts) {
            folder->Write("data/texts/rapid.xml",
                          "<texts><gameplay><comments><rapid_clicks><a text='Slow down'/></rapid_clicks></comments>"
                          "</gameplay></texts>");
            texts->LoadTextFile("data\\texts\\rapid.xml");
        }
        Make(kHoLayers, "", kHoLevel);
        TheGame::UI* ui = hud->GetUI();
        for (int i = 0; i < 5; ++i) {
            ClickAt(Vector2(700.0f, 280.0f + 10.0f * static_cast<float>(i)));
        }
        Frame();
        EXPECT_TRUE(ui->IsRapidClickPenaltyPlaying());
        EXPECT_EQ(Var("_show_penalty"), "1");
        EXPECT_EQ(logic->GetRapidClickManager()->GetClickCount(), 0u);
        const std::wstring shown = ui->GetCommentBox()->GetLabel()->GetText();
        EXPECT_EQ(shown, withTexts ? L"Slow down" : L"");
        EXPECT_EQ(ui->GetCommentBox()->IsDismissible(), false) ;
        logic.reset();
        hud.reset();
    }
}

// Clicks in an ordinary location without a held item.
TEST_F(LevelFrameTest, LayerClicksGiveItemsCommentsSubscreensAndTravel)
{
    folder->Write("data/texts/scenes.xml", "<texts><gameplay><comments><scenes><hall><hello text='Hello there'/>"
                                           "</hall></scenes></comments></gameplay></texts>");
    texts->LoadTextFile("data\\texts\\scenes.xml");
    const std::string layers = "<apple_place position='550 450' size='40 40' inventory_item='apple'/>"
                               "<coin position='650 450' size='40 40'/>"
                               "<talker position='550 520' size='40 40' comment='hello'/>"
                               "<door_d position='650 520' size='40 40' subscreen='drawer'/>"
                               "<exit position='720 450' size='40 40' go_to='attic' go_to_sound='sounds/leave'/>"
                               "<a position='720 520'><b><c size='40 40'/></b></a>";
    const std::string script = "function ON_CLICK_exit(s) Write('@exit') end\n"
                               "function ON_CLICK_a___b___c(s) Write('@abc') end\n"
                               "function ON_CLICK_talker(s) Write('@talker') end\n";
    const struct {
        const char* name;
        Vector2 point;
        std::function<void()> check;
    } cases[] = {
        {"inventory_item", Vector2(570.0f, 470.0f),
         [&] {
             EXPECT_NE(hud->GetInventory()->FindSlotByItemName("apple"), nullptr);
             EXPECT_EQ(Var("_is_give_item_popup_window_show"), "1");
             EXPECT_FALSE(Layer("apple_place")->IsEnabled());
             EXPECT_FALSE(Layer("apple_place")->GetSprite()->IsVisible());
             EXPECT_EQ(Var("_collected-hall-apple_place"), "1");
         }},
        {"element name", Vector2(670.0f, 470.0f),
         [&] {
             EXPECT_NE(hud->GetInventory()->FindSlotByItemName("coin"), nullptr);
             EXPECT_EQ(Var("_collected-hall-coin"), "1");
         }},
        {"comment", Vector2(570.0f, 540.0f),
         [&] {
             EXPECT_EQ(hud->GetUI()->GetCommentBox()->GetLabel()->GetText(), L"Hello there");
             EXPECT_TRUE(hud->GetUI()->GetCommentBox()->IsDismissible());
             EXPECT_EQ(QuestTest::ScriptTrace(), "talker");
         }},
        {"subscreen", Vector2(670.0f, 540.0f),
         [&] {
             EXPECT_EQ(logic->GetSubscreenManager()->GetCurrent()->GetName(), "drawer");
             EXPECT_EQ(logic->GetPendingSubscreen(), "");
         }},
        {"go_to", Vector2(740.0f, 470.0f),
         [&] {
             EXPECT_EQ(logic->GetState(), GameLogic::StateLeaving);
             EXPECT_EQ(Var("_play_leave_scene_sound"), "sounds/leave");
             EXPECT_EQ(QuestTest::ScriptTrace(), "");
         }},
        {"nested path", Vector2(740.0f, 540.0f), [&] { EXPECT_EQ(QuestTest::ScriptTrace(), "abc"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case is a first visit: the level left before saved itself into the profile.
        MakeProfile(L"Tester");
        Make(layers, script);
        ClickAt(c.point);
        EXPECT_EQ(logic->GetItemClickResult(), GameLogic::ItemClickNoItem);
        c.check();
        logic.reset();
        hud.reset();
    }

    // An "inventory_item" that inventory.xml lacks stops the program.
    MakeProfile(L"Tester");
    Make("<bad position='550 450' size='40 40' inventory_item='nothing'/>");
    EXPECT_EQ(QuestTest::FatalOf([&] { ClickAt(Vector2(570.0f, 470.0f)); }),
              "Layer 'bad': Inventory item 'nothing' does not exist!");
}

// A held item: drop zones tried from the last set up, one use only, misuse comments, a layer that
// keeps the item, the right button. The apple goes on the basket only while "basket_open" is "1".
TEST_F(LevelFrameTest, HeldItemOverDropZones)
{
    folder->Write("data/texts/misuse.xml", "<texts><gameplay><comments><item_misuse><default><a text='No use'/>"
                                           "</default></item_misuse></comments></gameplay></texts>");
    texts->LoadTextFile("data\\texts\\misuse.xml");
    DeclarePicture("test/zone", "zone", 8, 8, Color(1.0f, 1.0f, 1.0f, 1.0f));
    ShaderDescriptor zone;
    zone.AddTexture("data\\ho\\zone", false, true);
    levelData.DeclareShader("test/zone", zone, false, false, -1, false, true);
    drawFrames = true;
    // Zones answer on their visible pixels; the later zone lies in front of the lower part of the
    // earlier one.
    const auto layers = [](const std::string& front) {
        return "<tree shader='test/zone' position='570 460' size='60 120' accepts_items='apple'/>" + front +
               "<rock shader='test/zone' position='700 430' size='60 60' accepts_items='coin'/>"
               "<rug position='620 520' size='100 60' do_not_discard_item='1'/>";
    };
    const std::string basket = "<basket shader='test/zone' position='570 460' size='60 40' accepts_items='apple'/>";
    const std::string second =
        "<front><tree shader='test/zone' position='570 460' size='60 40' accepts_items='apple'/></front>";
    const std::string script = "function ON_USE_apple_ON_tree(s) Write('@tree') end\n"
                               "function ON_USE_apple_ON_basket(s) Write('@basket') end\n";
    const struct {
        const char* name;
        std::string front;
        Vector2 point;
        const char* key;
        GameLogic::ItemClickResult result;
        const char* trace;
        bool stillHeld; // after a use the data's application animation decides
    } cases[] = {
        {"front zone refuses, the one behind takes it", basket, Vector2(590.0f, 470.0f), "MOUSE1",
         GameLogic::ItemClickUsed, "tree", true},
        {"one use only", second, Vector2(590.0f, 470.0f), "MOUSE1", GameLogic::ItemClickUsed, "tree", true},
        {"misuse", "", Vector2(705.0f, 435.0f), "MOUSE1", GameLogic::ItemClickReturn, "", false},
        {"keeping layer", "", Vector2(670.0f, 550.0f), "MOUSE1", GameLogic::ItemClickNone, "", true},
        {"empty space", "", Vector2(650.0f, 300.0f), "MOUSE1", GameLogic::ItemClickReturn, "", false},
        {"right button", "", Vector2(650.0f, 300.0f), "MOUSE2", GameLogic::ItemClickNone, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case is a first visit: the level left before saved itself into the profile.
        MakeProfile(L"Tester");
        Vars().SetVariable("_use-apple-tree", "");
        Vars().SetVariable("_use-apple-basket", "");
        Make(layers(c.front), script);
        TheGame::Inventory* inventory = hud->GetInventory();
        inventory->TakeItem(inventory->AddItem("apple"));
        Point(c.point);
        Frame();
        Frame();
        ASSERT_TRUE(inventory->IsItemTaken());
        Frame({c.key});
        EXPECT_EQ(logic->GetItemClickResult(), c.result);
        EXPECT_EQ(QuestTest::ScriptTrace(), c.trace);
        EXPECT_EQ(Var("_use-apple-tree"), std::string(c.trace) == "tree" ? "check_0" : "");
        EXPECT_EQ(Var("_use-apple-basket"), "");
        if (std::string(c.name) == "misuse") {
            EXPECT_EQ(hud->GetUI()->GetCommentBox()->GetLabel()->GetText(), L"No use");
        }
        for (int i = 0; i < 20; ++i) {
            Frame();
        }
        if (c.result != GameLogic::ItemClickUsed) {
            EXPECT_EQ(inventory->IsItemTaken(), c.stillHeld);
        }
        logic.reset();
        hud.reset();
    }
}

namespace {

// The UI bar with its hint and skip buttons clear of the inventory strip.
std::string UISceneWithFreeButtons()
{
    std::string scene = GameTest::LevelFrameFixture::BarScene();
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"<hint_button size='40,40'/>",
                                                                       "<hint_button position='600,300' size='40,40'/>"},
                                   {"<skip_button size='40,40'/>", "<skip_button position='660,300' size='40,40'/>"}}) {
        scene.replace(scene.find(from), from.size(), to);
    }
    return scene;
}

// A button's centre on the screen.
Vector2 ButtonCentre(const TheGame::UI& ui, const char* path)
{
    const GUIWindow* button = ui.GetScenePlayer()->FindLayer(path)->GetWindow();
    return button->GetAbsolutePosition() + button->GetSize() * 0.5f;
}

} // namespace

// Quest hints: every "|" part a ring (a layer, an inventory close-up's item slot); a wasting hint
// keeps all rings, another only the last; a close-up name without "iss_" and a missing layer are
// logged.
TEST_F(LevelFrameTest, QuestHintRings)
{
    folder->Write("data/inventory_scenes/inventory_subscreens.xml",
                  "<inventory_subscreens><iss_wand scene_folder='close' scene_file='wand.xml'/>"
                  "<box scene_folder='close' scene_file='box.xml'/></inventory_subscreens>");
    folder->Write("data/inventory_scenes/close/box.xml", CloseUp("box"));
    WriteUIScene(UISceneWithFreeButtons());
    const std::string layers = "<a shader='ui/part' position='550 450' size='40 40'/>"
                               "<b shader='ui/part' position='650 450' size='40 40'/>";
    const struct {
        const char* name;
        const char* hall;       // the hall's quests
        const char* transition; // the layer of the way to the yard
        size_t rings;
        const char* logged;
    } cases[] = {
        {"wasting", "<hq type='click' click_layer='a' highlight_layer='a|b||iss_wand|box|nothing'/>", "to_yard", 3,
         "Dodive: Cannot find layer 'nothing' to highlight!"},
        {"not wasting", "", "a|b", 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* part : {"se", "ce"}) {
            folder->Write(std::string("data/hint_system/quest_") + part + ".xml",
                          std::string("<quests final_quest='yq'><hall>") + c.hall +
                              "</hall><yard><yq type='click' click_layer='yq_layer'/></yard></quests>");
            folder->Write(std::string("data/hint_system/navigation_") + part + ".xml",
                          std::string("<navigation start_location='hall'><hall><yard layer='") + c.transition +
                              "'/></hall><yard><hall layer='back'/></yard></navigation>");
        }
        profile.reset();
        MakeProfile(L"Tester");
        Make(layers);
        TheGame::UI& ui = *hud->GetUI();
        hud->GetInventory()->AddItem("wand");
        Point(ButtonCentre(ui, TheGame::UI::kHintButton));
        Frame();
        Frame();
        MessageManager::Instance()->ClearMessages();
        Frame({"MOUSE1"});
        EXPECT_EQ(ui.GetHintRunes().size(), c.rings);
        EXPECT_EQ(Var("_hint_used_on_quest_scene"), "1");
        EXPECT_EQ(Var("_hint_used_on_quest_scene_name"), "hall");
        const auto errors = LoggedLines(MessageManager::LevelError);
        if (*c.logged != '\0') {
            EXPECT_NE(std::find(errors.begin(), errors.end(), c.logged), errors.end());
        }
        logic.reset();
        hud.reset();
    }
}

// The skip button while a mini-game is in play: refused with a comment when skipping is off, no
// hint meanwhile.
TEST_F(LevelFrameTest, SkipAndHintDuringAMiniGame)
{
    folder->Write("data/texts/skip.xml", "<texts><gameplay><ui><skip_unavailable text='No skip'/>"
                                         "<hint_unavailable text='No hint'/></ui></gameplay></texts>");
    texts->LoadTextFile("data\\texts\\skip.xml");
    WriteUIScene(UISceneWithFreeButtons());
    for (const bool skipEnabled : {false, true}) {
        SCOPED_TRACE(skipEnabled);
        profile->GetDifficultySettings().skipEnabled = skipEnabled ? 1 : 0;
        Make("<safe position='550 450' size='40 40' mini_game_name='safe'/>", "", "",
             "<mini_games><safe type='script_stub' complete_mini_game_variable='safe_done'/></mini_games>");
        logic->GetMiniGamesManager()->StartMiniGame("safe");
        logic->GetMiniGamesManager()->GetRunningMiniGame()->SetInPlay(true);
        TheGame::UI& ui = *hud->GetUI();
        Frame();
        Point(ButtonCentre(ui, TheGame::UI::kSkipButton));
        Frame();
        Frame({"MOUSE1"});
        Frame();
        const QuestEngine::MiniGameBase* game = logic->GetMiniGamesManager()->GetRunningMiniGame();
        EXPECT_EQ(ui.GetCommentBox()->GetLabel()->GetText(), skipEnabled ? L"" : L"No skip");
        EXPECT_EQ(game == nullptr || game->IsCompleted(), skipEnabled);
        EXPECT_EQ(Var("_skip_used"), skipEnabled ? "1" : "");
        EXPECT_TRUE(ui.GetHintRunes().empty());
        logic.reset();
        hud.reset();
        Vars().SetVariable("_skip_used", "");
    }
}

// The name entry: an edit box's text (or the default name) on "ok"; any other control or none is
// an error every frame while the request stands.
TEST_F(LevelFrameTest, NameEntry)
{
    folder->Write("data/texts/imp.xml", "<texts><gameplay><extras_puzzle><default_imp_name text='Gravel'/>"
                                        "</extras_puzzle></gameplay></texts>");
    texts->LoadTextFile("data\\texts\\imp.xml");
    const auto entry = [](const std::string& control) {
        return "<window_input_gravelhorn_name><controls><edit_box>" + control +
               "</edit_box></controls></window_input_gravelhorn_name>";
    };
    const struct {
        const char* name;
        std::string layers;
        const char* request;
        const wchar_t* imp;
        bool served;
        bool error;
    } cases[] = {
        {"typed name", entry("<text type='edit_box' font='demo' text=\"'Anna'\"/>"), "ok", L"Anna", true, false},
        {"empty entry", entry("<text type='edit_box' font='demo' text=\"''\"/>"), "ok", L"Gravel", true, false},
        {"other request", entry("<text type='edit_box' font='demo' text=\"'Anna'\"/>"), "open", L"", false, false},
        {"not an edit box", entry("<text type='text_label' font='demo'/>"), "ok", L"", false, true},
        {"no layer", "", "ok", L"", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case is a first visit: the level left before saved itself into the profile.
        MakeProfile(L"Tester");
        Make(c.layers);
        Vars().SetVariable("_engine_track_imp_name_window", c.request);
        Frame();
        Frame();
        EXPECT_EQ(profile->GetImpName(), c.imp);
        EXPECT_EQ(Var("_engine_track_imp_name_window"), c.served ? "" : c.request);
        const auto errors = LoggedLines(MessageManager::LevelError);
        const std::string text = "Can't find layer window_input_gravelhorn_name/controls/edit_box on current scene hall";
        EXPECT_EQ(std::count(errors.begin(), errors.end(), text), c.error ? 2 : 0);
        logic.reset();
        hud.reset();
    }
}

// Group availability and finish requests; a group whose title waits outside the list has no title
// to tell, yet its item is found.
TEST_F(LevelFrameTest, GroupAvailabilityAndFinishRequests)
{
    WriteItems("<groups columns_count='1' rows_count='1'><g0 group='g0' layer_full_name='l0_0'/>"
               "<g1 group='g1' layer_full_name='l1_0'/></groups>");
    WriteListScene(ListScene(""));
    Make(kHoLayers, "", kHoLevel);
    const QuestEngine::GroupManager& list = *logic->GetItemLists()[0];
    ASSERT_EQ(hud->GetUI()->GetItemLists()[0]->FindTitle(list.GetGroup(1)), nullptr);
    Frame();
    EXPECT_EQ(Var("_ho_available-hall-g0"), "0");
    EXPECT_EQ(Var("_ho_available-hall-g1"), "0");
    Frame();
    EXPECT_EQ(Var("_ho_available-hall-g0"), "1");
    Vars().SetVariable("finish_hall_g1", "1");
    Frame();
    EXPECT_EQ(Var("finish_hall_g1"), "");
    EXPECT_TRUE(list.FindItem("g1")->IsFound());
    EXPECT_FALSE(list.FindItem("g0")->IsFound());
}

namespace GameTest {

// Two places read from levels.xml; travel destroys the level and builds the one the profile names,
// as the game-logic handler does.
class LevelFrameHost : public LevelFrameFixture {
protected:
    void Travel()
    {
        ASSERT_EQ(logic->GetState(), GameLogic::StateLeaving);
        logic.reset();
        const QuestEngine::GamePartState& part = profile->GetCurrentPart();
        GameFramework::LevelRecord* next = levels->GetLevel(part.GetLevelStage(), part.GetLevelIndex());
        ASSERT_NE(next, nullptr);
        logic = std::make_unique<GameLogic>(nullptr, levels->GetStage(part.GetLevelStage()), next, levels.get(),
                                            sounds.get(), &music, profile.get(), nullptr, data.get(), &levelData,
                                            texts.get(), parent, parent, hud.get());
        for (int call = 0; call < 10 && !logic->Load(); ++call) {
        }
        ASSERT_TRUE(logic->IsLoaded());
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            Frame();
        }
    }
    // Pixels of one colour (within 8 per channel) inside a GUI rectangle; read-back rows run
    // bottom-up.
    static unsigned Count(const D3D8Test::Image& frame, unsigned rgb, float x0, float y0, float x1, float y1)
    {
        unsigned count = 0;
        const float sx = static_cast<float>(frame.width) / 800.0f;
        const float sy = static_cast<float>(frame.height) / 600.0f;
        for (UINT y = static_cast<UINT>(y0 * sy); y < static_cast<UINT>(y1 * sy) && y < frame.height; ++y) {
            for (UINT x = static_cast<UINT>(x0 * sx); x < static_cast<UINT>(x1 * sx) && x < frame.width; ++x) {
                const std::uint32_t p = frame.At(x, frame.height - 1 - y);
                bool near = true;
                for (int shift : {16, 8, 0}) {
                    const int a = static_cast<int>((p >> shift) & 0xFFu);
                    const int b = static_cast<int>((rgb >> shift) & 0xFFu);
                    near = near && std::abs(a - b) <= 8;
                }
                count += near ? 1u : 0u;
            }
        }
        return count;
    }
};

} // namespace GameTest

using GameTest::LevelFrameHost;

// The hall: a cyan item layer that gives the apple and an orange way to the yard; the yard a purple
// wall. A click on the item opens the pop-up, the apple reaches its slot, the way leads to the yard.
// GUI y runs upwards.
TEST_F(LevelFrameHost, ItemPopUpSlotAndTravelInTheFrame)
{
    DeclarePicture("test/cyan", "cyan", 8, 8, Color(0.0f, 1.0f, 1.0f, 1.0f));
    DeclarePicture("test/orange", "orange", 8, 8, Color(1.0f, 0.5f, 0.0f, 1.0f));
    DeclarePicture("test/purple", "purple", 8, 8, Color(0.5f, 0.0f, 0.5f, 1.0f));
    for (const char* name : {"cyan", "orange", "purple"}) {
        ShaderDescriptor material;
        material.AddTexture(std::string("data\\ho\\") + name, false, true);
        levelData.DeclareShader(std::string("test/") + name, material, false, false, -1, false, true);
    }
    folder->Write("data/levels/levels.xml",
                  "<levels><main start_place='hall'>"
                  "<hall place='hall' scene_folder='hall' scene_file='hall.xml'/>"
                  "<yard place='yard' scene_folder='yard' scene_file='yard.xml'/></main><bonus/></levels>");
    folder->Write("data/scenes/yard/yard.xml",
                  "<yard><layers><wall shader='test/purple' position='200 150' size='400 300'/></layers><maps/></yard>");
    levels = std::make_unique<TheGame::LevelManager>();
    Make("<apple_place shader='test/cyan' position='600 450' size='40 40' inventory_item='apple'/>"
         "<way shader='test/orange' position='700 250' size='60 60' go_to='yard'/>");
    Frames(3);
    DrawFrame();
    const D3D8Test::Image hall = DrawFrame();
    EXPECT_GT(Count(hall, 0x00FFFF, 600, 450, 640, 490), 500u);
    EXPECT_GT(Count(hall, 0xFF8000, 700, 250, 760, 310), 1000u);

    ClickAt(Vector2(620.0f, 470.0f));
    Frames(10);
    TheGame::Inventory& inventory = *hud->GetInventory();
    EXPECT_TRUE(inventory.IsGiveItemPopupOpen());
    const D3D8Test::Image popUp = DrawFrame();
    EXPECT_EQ(Count(popUp, 0x00FFFF, 600, 450, 640, 490), 0u) << "the item left the scene";
    EXPECT_EQ(Count(popUp, 0x00FF00, 40, 0, 180, 140), 0u) << "not in the strip yet";

    // The pop-up's scene asks to close; the apple's green icon lands in its slot in the strip.
    Vars().SetVariable("_is_give_item_popup_window_close", "1");
    Frames(60);
    EXPECT_FALSE(inventory.IsGiveItemPopupOpen());
    const D3D8Test::Image slot = DrawFrame();
    if (const char* path = std::getenv("LM_LEVEL_SLOT_PNG")) {
        LumoraTest::SaveFrame(slot, path);
    }
    EXPECT_GT(Count(slot, 0x00FF00, 40, 0, 180, 140), 3000u);

    ClickAt(Vector2(730.0f, 280.0f));
    Travel();
    EXPECT_EQ(logic->GetPlace(), "yard");
    Frames(3);
    DrawFrame();
    const D3D8Test::Image yard = DrawFrame();
    if (const char* path = std::getenv("LM_LEVEL_YARD_PNG")) {
        LumoraTest::SaveFrame(yard, path);
    }
    EXPECT_GT(Count(yard, 0x800080, 200, 150, 600, 450), 50000u);
    EXPECT_EQ(Count(yard, 0xFF8000, 700, 250, 760, 310), 0u);
}

// The click gate, one condition at a time: a click on an item layer gives the item only when
// nothing holds clicks back. The input gate leaves a held item's scene without input unless the
// layer under the cursor always allows clicks, while the click still reaches the handler.
TEST_F(LevelFrameTest, ClickAndInputGates)
{
    const std::string layers = "<coin position='650 450' size='40 40'/>"
                               "<open_door position='550 450' size='40 40' always_allow_clicks='1'/>";
    const struct {
        const char* name;
        std::function<void()> before;
        bool dialog;
        bool given;
    } cases[] = {
        {"open", [] {}, false, true},
        {"scene locked", [&] { Vars().SetVariable("_lock_scene", "1"); }, false, false},
        {"paused", [&] { logic->SetState(GameLogic::StatePaused); }, false, false},
        {"map open", [&] { hud->GetMap()->Open(); }, false, false},
        {"dialog shown", [] {}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case is a first visit: the level left before saved itself into the profile.
        MakeProfile(L"Tester");
        Vars().SetVariable("_lock_scene", "");
        onHUD = [&] {
            if (c.dialog) {
                hud->GetDialog()->StartDialog("intro", false);
            }
        };
        Make(layers);
        Point(Vector2(670.0f, 470.0f));
        Frame();
        c.before();
        Frame();
        Frame({"MOUSE1"});
        EXPECT_EQ(hud->GetInventory()->FindSlotByItemName("coin") != nullptr, c.given);
        logic.reset();
        hud.reset();
    }
    onHUD = nullptr;
    MakeProfile(L"Tester");
    Vars().SetVariable("_lock_scene", "");

    Make(layers);
    TheGame::Inventory& inventory = *hud->GetInventory();
    inventory.TakeItem(inventory.AddItem("apple"));
    for (const auto& [point, input] : {std::pair<Vector2, bool>{Vector2(670.0f, 470.0f), false},
                                       {Vector2(570.0f, 470.0f), true}}) {
        Point(point);
        Frame();
        Frame();
        EXPECT_EQ(logic->GetMainScene()->IsInputEnabled(), input);
    }
    Point(Vector2(670.0f, 470.0f));
    Frame();
    Frame({"MOUSE1"});
    EXPECT_EQ(logic->GetItemClickResult(), GameLogic::ItemClickReturn);
}

// A hidden-object level played to its end by clicks, left by travel and entered again: the profile
// brings back the found items, the list index and the given item.
TEST_F(LevelFrameHost, HiddenObjectLevelPlayedLeftAndEnteredAgain)
{
    WriteItems(kHoItems);
    WriteListScene(ListScene(""));
    folder->Write("data/levels/levels.xml",
                  "<levels><main start_place='hall'>"
                  "<hall place='hall' scene_folder='hall' scene_file='hall.xml' items_file='items.xml' "
                  "hints_file='hints.xml'/>"
                  "<yard place='yard' scene_folder='yard' scene_file='yard.xml'/></main><bonus/></levels>");
    folder->Write("data/scenes/yard/yard.xml",
                  "<yard><layers><back position='100 100' size='60 60' go_to='hall'/></layers><maps/></yard>");
    levels = std::make_unique<TheGame::LevelManager>();
    const std::string layers = "<l0_0 position='150 400' size='40 40'/><l1_0 position='250 400' size='40 40'/>"
                               "<way position='700 250' size='60 60'/>";
    Make(layers, "", kHoLevel);
    Frames(2);
    // Each click waits for its item's flight to the list.
    for (const Vector2& point : {Vector2(170.0f, 420.0f), Vector2(270.0f, 420.0f)}) {
        ClickAt(point);
        Frames(150);
    }
    EXPECT_TRUE(logic->GetItemLists()[0]->FindItem("l0_0")->IsFound());
    EXPECT_TRUE(logic->GetItemLists()[0]->FindItem("l1_0")->IsFound());
    // The scene's script hands out an item.
    Vars().SetVariable("_collect_item", "apple");
    Frame();
    Vars().SetVariable("_is_give_item_popup_window_close", "1");
    Frames(60);
    ASSERT_NE(hud->GetInventory()->FindSlotByItemName("apple"), nullptr);
    // The scripts let the finished list go: the location is complete.
    Frames(2);
    ASSERT_EQ(Var("_request_close_ho_list_hall"), "0");
    Vars().SetVariable("_can_close_ho_list_on_hall", "0");
    Frame();
    EXPECT_EQ(Var("_hidden_completed-hall"), "1");

    // Travel by the scripts' request there and back.
    Vars().SetVariable("_go_to_place", "yard");
    Frame();
    Travel();
    ASSERT_EQ(logic->GetPlace(), "yard");
    const std::filesystem::path part = ToNativePath(profile->GetPartFolder());
    for (const char* file : {"hall.sif", "_variables.kts", "_inventory.kts"}) {
        EXPECT_TRUE(std::filesystem::exists(part / file)) << file;
    }
    Frames(2);
    Vars().SetVariable("_go_to_place", "hall");
    Frame();
    Travel();
    ASSERT_EQ(logic->GetPlace(), "hall");
    EXPECT_TRUE(logic->GetItemLists()[0]->FindItem("l0_0")->IsFound());
    EXPECT_TRUE(logic->GetItemLists()[0]->FindItem("l1_0")->IsFound());
    EXPECT_EQ(logic->GetCurrentListIndex(), 0u);
    EXPECT_TRUE(logic->IsLastListReached());
    EXPECT_FALSE(Layer("l0_0")->IsVisible());
    EXPECT_NE(hud->GetInventory()->FindSlotByItemName("apple"), nullptr);
}
