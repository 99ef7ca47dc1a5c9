/*
 * Drives the level game logic over a scratch data folder that holds quest and navigation files, an
 * inventory, a hall scene with a Lua script, and drawer and chest close-ups. The fixture activates
 * a profile over that folder and creates a parent window. Make then builds a level element and a
 * GameLogic over them, and LoadCalls steps the loader until it answers true. The tests check how
 * many loader calls a subscreen list costs, which layers the scene attributes pick out, how
 * collected and found items show up, and how bad data is logged or stops construction. A second
 * fixture runs the same loader against a HUD.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileManager.h"
#include "engine/files/NativePath.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "framework/LevelManagerBase.h"
#include "game/play/hud/HUDManager.h"
#include "game/play/hud/UI.h"
#include "game/play/inventory/Inventory.h"
#include "game/play/inventory/InventorySubscreenManager.h"
#include "game/play/level/GameLogic.h"
#include "game/session/GameData.h"
#include "game/session/MusicManager.h"
#include "game/session/Profile.h"
#include "game/support/HUDFixture.h"
#include "gametools/Sprite2D.h"
#include "gametools/xml/XMLNode.h"
#include "gui/support/GUIFixture.h"
#include "quest/GamePartState.h"
#include "quest/GroupManager.h"
#include "quest/Subscreen.h"
#include "quest/SubscreenManager.h"
#include "quest/support/QuestFixture.h"
#include "quest/support/QuestWorlds.h"
#include "scene/HoveredLayerRegistry.h"
#include "scene/SceneLayer.h"
#include "scene/ScenePlayer.h"
#include "scene/SceneVariableManager.h"
#include "support/TestFiles.h"

using namespace LumoraEngine;
using QuestTest::LoggedLines;
using QuestTest::ParseText;
using TheGame::GameLogic;

namespace {

// Builds a close-up scene whose root element carries the given name: an 800 by 600 nightveil
// layer, a close button at 700,20, then the extra layers text spliced in before the closing layers
// tag, and an empty maps list. With "box" and a coin layer the text ends "<coin
// .../></layers><maps/></box>".
std::string CloseUp(const std::string& name, const std::string& layers = "")
{
    return "<" + name +
           "><layers><nightveil position='0 0' size='800 600'/><close_button type='button' position='700 20' "
           "size='60 60'/>" + layers + "</layers><maps/></" + name + ">";
}

// The hall: highlight candidates, rapid-click flags, an inventory item, two hidden-object items and
// a script that traces its "on_enter".
const char* const kHall =
    "<hall><layers>"
    "<finger position='0 0' size='10 10'/><finger_2 position='0 0' size='10 10'/>"
    "<rapid_word position='0 0' size='10 10' no_rapid_clicks='yes'/>"
    "<rapid_one position='0 0' size='10 10' no_rapid_clicks='1' always_allow_clicks='2' do_not_discard_item='0'/>"
    "<tree position='0 0' size='10 10' accepts_items='apple'/>"
    "<apple position='20 20' size='10 10'/><key1 position='40 40' size='10 10'/><key2 position='60 60' size='10 10'/>"
    "</layers><maps/><scripts><s file_name='hall.lua'/></scripts></hall>";

// The script's callback writes the event and the scene name to the script output, which the tests
// compare through ScriptTrace to see that the loader fired "on_enter" for the hall.
const char* const kHallScript = R"(
function init(s) end
_lumora_engine:add_listener(scene, 'on_enter')
function _event_listener_callback(s, event, name) Write('@' .. event .. ' ' .. name) end
)";

// Each test gets a fresh scratch folder that the global FileManager reads from, so every data file
// is written before the profile or any GameLogic opens it.
class GameLogicTest : public GUITest::GUIFixture {
protected:
    void SetUp() override
    {
        GUIFixture::SetUp();
        folder = std::make_unique<LumoraTest::ScratchFolder>("game_logic");
        // The FileManager singleton is replaced with one rooted at the scratch folder, and later
        // relative data paths resolve there.
        FileManager::Instance(new FileManager(folder->Wide(), L"", false));
        // The hovered-layer registry is a singleton that outlives a test, so it is emptied here
        // and again in TearDown.
        SceneTools::HoveredLayerRegistry::Instance().Clear();
        std::string navigation = QuestTest::Navigation("");
        // Gives the hall its map location "m_hall". The 6 is the length of "<hall>". If the
        // navigation text had no "<hall>", find would return npos and replace would throw.
        navigation.replace(navigation.find("<hall>"), 6, "<hall map_location='m_hall'>");
        // Both game parts, "se" and "ce", read the same quests and the same navigation.
        for (const char* part : {"se", "ce"}) {
            Write(std::string("data/hint_system/quest_") + part + ".xml", QuestTest::kQuests);
            Write(std::string("data/hint_system/navigation_") + part + ".xml", navigation);
        }
        Write("data/inventory/inventory.xml", "<items><apple/><coin/></items>");
        Write("data/inventory_scenes/inventory_subscreens.xml",
              "<inventory_subscreens><iss_box scene_folder='close' scene_file='box.xml'/></inventory_subscreens>");
        Write("data/inventory_scenes/close/box.xml", CloseUp("box", "<coin position='5 5' size='5 5'/>"));
        Write("data/scenes/hall/hall.xml", kHall);
        Write("data/scenes/hall/hall.lua", kHallScript);
        Write("data/scenes/hall/hints.xml", "<hints/>");
        Write("data/scenes/hall/items.xml", "<items><key1 group='keys' layer_full_name='key1'/><key2 group='keys' layer_full_name='key2'/></items>");
        // The drawer and the chest share one layout with a coin and a "finger" layer, so either
        // one opened as a subscreen adds highlight candidates.
        for (const char* name : {"drawer", "chest"}) {
            Write(std::string("data/scenes/hall/") + name + ".xml",
                  CloseUp(name, "<coin position='5 5' size='5 5'/><finger position='1 1' size='5 5'/>"));
        }
        profile = std::make_unique<TheGame::Profile>(0, L"Tester", folder->Wide() + L"/user", false);
        // Activation runs under FatalOf. "<no fatal>" is its answer when nothing fatal was raised,
        // and any other text stops the test before a GameLogic is built.
        const std::string fatal = QuestTest::FatalOf([&] { profile->Activate(true); });
        ASSERT_EQ(fatal, "<no fatal>");
        parent = GUIManager::Instance()->CreateChildWindow(nullptr);
        // Messages from setup are dropped, so LoggedLines later sees only what the test itself
        // logged.
        MessageManager::Instance()->ClearMessages();
    }
    void TearDown() override
    {
        // The GameLogic holds raw pointers to the profile and the parent window, so it goes first,
        // then the profile and the window. The scratch folder goes last, once nothing reads from
        // it.
        logic.reset();
        profile.reset();
        GUIManager::Instance()->DestroyWindow(parent);
        SceneTools::HoveredLayerRegistry::Instance().Clear();
        folder.reset();
        GUIFixture::TearDown();
    }

    void Write(const std::string& path, const std::string& text) const { folder->Write(path, text); }
    SceneTools::SceneVariableManager& Variables() { return *profile->GetSceneVariableManager(); }

    // A level element of the hall with the attributes and the subscreens' elements.
    void Make(const std::string& attributes, const std::string& subscreens = "<drawer scene_folder='hall' scene_file='drawer.xml'/>")
    {
        // The element always names place "hall" and the hall scene files. The attributes are
        // spliced into its start tag, and the subscreens default to the drawer alone.
        element = ParseText("<hall place='hall' scene_folder='hall' scene_file='hall.xml' " + attributes +
                            "><subscreens>" + subscreens + "</subscreens></hall>");
        // level keeps only a raw pointer, so element has to stay alive as long as logic uses it.
        level.element = element.get();
        // Every service but the stage, level, profile and parent window is null. Construction
        // already sets the place variables and the playlist before any Load.
        logic = std::make_unique<GameLogic>(nullptr, &stage, &level, nullptr, nullptr, nullptr, profile.get(), nullptr,
                                            nullptr, nullptr, nullptr, parent, parent, nullptr);
    }
    // Loader calls until one answers true (at most ten); their number.
    int LoadCalls()
    {
        // Load answers false while steps remain. The first true ends the loop and its call number
        // is returned, for example 4 for the hall with one subscreen. If ten calls never finish,
        // the result is 0.
        for (int call = 1; call <= 10; ++call) {
            if (logic->Load()) {
                return call;
            }
        }
        return 0;
    }
    SceneTools::SceneLayer* Layer(const std::string& path) const { return logic->GetMainScene()->FindLayer(path); }

    std::unique_ptr<LumoraTest::ScratchFolder> folder;
    std::unique_ptr<TheGame::Profile> profile;
    GUIWindow* parent = nullptr;
    std::unique_ptr<GameTools::XMLNode<char>> element;
    GameFramework::StageRecord stage;
    GameFramework::LevelRecord level;
    std::unique_ptr<GameLogic> logic;
};

} // namespace

TEST_F(GameLogicTest, LoaderCallsFollowTheSubscreenCount)
{
    // No subscreen and one subscreen both finish on the fourth call; a second subscreen adds one
    // call.
    const struct {
        const char* subscreens;
        int calls;
    } cases[] = {
        {"", 4},
        {"<drawer scene_folder='hall' scene_file='drawer.xml'/>", 4},
        {"<drawer scene_folder='hall' scene_file='drawer.xml'/><chest scene_folder='hall' scene_file='chest.xml'/>", 5},
    };
    for (const auto& c : cases) {
        Make("", c.subscreens);
        EXPECT_FALSE(logic->IsLoaded());
        EXPECT_EQ(LoadCalls(), c.calls) << c.subscreens;
        EXPECT_TRUE(logic->IsLoaded());
        // A finished loader reports step -1, and later Load calls keep answering true.
        EXPECT_EQ(logic->GetLoadStep(), -1);
        EXPECT_TRUE(logic->Load());
        EXPECT_TRUE(logic->GetMainScene()->IsRunning());
        // The count is one whatever the level's subscreens, since it comes from the single iss_box
        // entry of inventory_subscreens.xml.
        EXPECT_EQ(logic->GetInventorySubscreenManager()->GetCount(), 1u);
        // The logic is dropped before the next Make, so each case loads from scratch.
        logic.reset();
    }
}

TEST_F(GameLogicTest, LocationWithoutItemListsAndItsSceneSetup)
{
    Make("");
    // With no playlist attribute the default playlist is requested.
    EXPECT_EQ(logic->GetRequestedPlaylist(), "game_playlist_default");
    // Both variables are set by construction alone, before any Load; "m_hall" is the attribute
    // SetUp put on the hall's navigation node.
    EXPECT_EQ(Variables().GetVariable("_current_place"), "hall");
    EXPECT_EQ(Variables().GetVariable("_map_location"), "m_hall");
    ASSERT_EQ(LoadCalls(), 4);
    // Without an items_file there are no item lists, and then no hint or rapid-click manager
    // either, while the glint manager exists regardless.
    EXPECT_FALSE(logic->HasItemLists());
    EXPECT_EQ(logic->GetHintManager(), nullptr);
    EXPECT_EQ(logic->GetRapidClickManager(), nullptr);
    EXPECT_FALSE(logic->IsLastListReached());
    EXPECT_NE(logic->GetGlintManager(), nullptr);

    // Attributes: only a non-zero number is true.
    ASSERT_EQ(logic->GetNoRapidClickLayers().size(), 1u);
    // Of rapid_word ('yes') and rapid_one ('1') only rapid_one counts. always_allow_clicks='2'
    // counts, do_not_discard_item='0' does not, and the tree's accepts_items makes the one drop
    // zone.
    EXPECT_EQ(logic->GetNoRapidClickLayers()[0], Layer("rapid_one"));
    ASSERT_EQ(logic->GetAlwaysAllowClickLayers().size(), 1u);
    EXPECT_TRUE(logic->GetKeepItemLayers().empty());
    EXPECT_EQ(logic->GetDropZones().size(), 1u);

    // Highlights: "finger" (hall and drawer), the inventory items "apple" and the drawer's "coin",
    // and the close-up's coin; "finger_2" is none of them.
    const auto& highlights = logic->GetHighlights();
    EXPECT_EQ(highlights.size(), 5u);
    bool fingerLit = false;
    for (const auto& sprite : highlights) {
        // Every highlight sprite starts hidden and half transparent.
        EXPECT_FALSE(sprite->IsVisible());
        EXPECT_FLOAT_EQ(sprite->GetColor().a, 0.5f);
        // At least one highlight sprite must be a child of the hall finger layer's sprite window,
        // and none may be a child of finger_2's.
        fingerLit = fingerLit || sprite->GetWindow()->GetParent() == Layer("finger")->GetSprite()->GetWindow();
        EXPECT_NE(sprite->GetWindow()->GetParent(), Layer("finger_2")->GetSprite()->GetWindow());
    }
    EXPECT_TRUE(fingerLit);

    // The script subscribed to "on_enter" while it loaded; the loader fired it.
    EXPECT_EQ(QuestTest::ScriptTrace(), "on_enter hall");
}

TEST_F(GameLogicTest, PlaylistAndMissingPlace)
{
    // The playlist attribute replaces the default name.
    Make("playlist='night'");
    EXPECT_EQ(logic->GetRequestedPlaylist(), "night");
    logic.reset();

    // A place the navigation graph does not know: logged, no map location.
    Variables().SetVariable("_map_location", "old");
    // The attic element names a place missing from the navigation graph and has no subscreens.
    element = ParseText("<attic place='attic' scene_folder='hall' scene_file='hall.xml'/>");
    level.element = element.get();
    logic = std::make_unique<GameLogic>(nullptr, &stage, &level, nullptr, nullptr, nullptr, profile.get(), nullptr,
                                        nullptr, nullptr, nullptr, parent, parent, nullptr);
    // The stale "old" is replaced by an empty map location rather than kept.
    EXPECT_EQ(Variables().GetVariable("_map_location"), "");
    const auto errors = LoggedLines(MessageManager::LevelError);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find("'attic'"), std::string::npos) << errors.back();
}

TEST_F(GameLogicTest, ItemListsAndCollectedLayers)
{
    // The key1 collected in the hall; the coin collected in the drawer.
    Variables().SetVariable("_collected-hall-key1", "1");
    // The names follow "_collected-<scene>-<layer>", so these two lines mark key1 in the hall and
    // coin in the drawer subscreen.
    Variables().SetVariable("_collected-drawer-coin", "1");
    // A hidden-object location: its scenes carry hint files.
    const std::string lists = "items_file='items.xml' hints_file='hints.xml'";
    const std::string drawer = "<drawer scene_folder='hall' scene_file='drawer.xml' hints_file='hints.xml'/>";
    Make(lists, drawer);
    ASSERT_EQ(LoadCalls(), 4);
    // items_file turns on item lists, and with them the hint and rapid-click managers.
    EXPECT_TRUE(logic->HasItemLists());
    EXPECT_NE(logic->GetHintManager(), nullptr);
    EXPECT_NE(logic->GetRapidClickManager(), nullptr);
    EXPECT_FALSE(logic->IsLastListReached());
    // key1 is flagged and hidden. key2 is in the same "keys" group but not flagged, so it stays
    // visible.
    EXPECT_FALSE(Layer("key1")->IsVisible());
    EXPECT_TRUE(Layer("key2")->IsVisible());

    const GUIWindow* coin = logic->GetSubscreenManager()->FindSubscreen("drawer")->GetScenePlayer()->FindLayer("coin")->GetWindow();
    // A collected subscreen layer ends hidden, disabled and fully transparent.
    EXPECT_FALSE(coin->IsVisible());
    EXPECT_FALSE(coin->IsOwnEnabled());
    EXPECT_EQ(coin->GetAlpha(), 0.0f);
    // The inventory item "apple" is not touched by the collected flags.
    EXPECT_TRUE(Layer("apple")->GetWindow()->IsVisible());
    logic.reset();

    // Every item of the last list found: the last list is reached.
    QuestEngine::ProfileScene* scene = profile->GetProfileScene("hall");
    // The hall's profile state is edited directly: "keys" becomes the only list name and both of
    // its items are flagged. The next load reads this as the last list reached.
    scene->GetState(0).names = {"keys"};
    scene->GetState(0).nameFlags = {{"key1", true}, {"key2", true}};
    Make(lists, drawer);
    ASSERT_EQ(LoadCalls(), 4);
    EXPECT_TRUE(logic->IsLastListReached());
}

TEST_F(GameLogicTest, DamagedCameraFileAndBrokenLevelData)
{
    // A ".caf" that cannot be read is logged; the place loads without that state.
    const std::string part = ToNativePath(profile->GetPartFolder());
    // A fresh profile's part folder may not exist yet, so it is created before the file goes in.
    std::filesystem::create_directories(part);
    // The two-byte file is the damaged state. Loading still finishes in four calls, and a level
    // error names the file.
    LumoraTest::WriteFileBytes(std::filesystem::path(part) / "hall_animation.caf", {1, 2});
    Make("");
    ASSERT_EQ(LoadCalls(), 4);
    bool logged = false;
    for (const std::string& line : LoggedLines(MessageManager::LevelError)) {
        logged = logged || line.find("hall_animation.caf") != std::string::npos;
    }
    EXPECT_TRUE(logged);
    logic.reset();

    // A level element without its scene files or place stops with an empty message.
    for (const char* text : {"<l place='hall' scene_file='hall.xml'/>", "<l place='hall' scene_folder='hall'/>",
                             "<l scene_folder='hall' scene_file='hall.xml'/>"}) {
        // The three elements lack scene_folder, scene_file and place, in that order. FatalOf
        // answering "" means construction raised a fatal with an empty message.
        element = ParseText(text);
        level.element = element.get();
        EXPECT_EQ(QuestTest::FatalOf([&] {
                      GameLogic broken(nullptr, &stage, &level, nullptr, nullptr, nullptr, profile.get(), nullptr,
                                       nullptr, nullptr, nullptr, parent, parent, nullptr);
                  }),
                  "")
            << text;
    }
}

namespace {

// A level over the HUD: its widgets are driven by the loader.
class GameLogicHUDTest : public GameTest::HUDFixture {
protected:
    void SetUp() override
    {
        HUDFixture::SetUp();
        folder->Write("data/inventory_scenes/inventory_subscreens.xml", "<inventory_subscreens/>");
        // The inventory subscreens are empty and the hall has only a door layer, so the loader
        // needs just four calls.
        folder->Write("data/scenes/hall/hall.xml", "<hall><layers><door position='0 0' size='10 10'/></layers><maps/></hall>");
        MakeProfile(L"Tester");
    }
};

} // namespace

TEST_F(GameLogicHUDTest, LocationWithoutListsHidesTheListAndFreesThePointerSlide)
{
    std::unique_ptr<TheGame::HUDManager> hud = MakeHUD();
    TheGame::MusicManager music;
    profile->GetDifficultySettings().mode = 7;
    const auto element = ParseText("<hall place='hall' scene_folder='hall' scene_file='hall.xml' playlist='calm'/>");
    GameFramework::StageRecord stage;
    GameFramework::LevelRecord level;
    level.element = element.get();
    // Unlike the other fixture, this GameLogic gets sounds, music, game data, texts and the HUD.
    GameLogic logic(nullptr, &stage, &level, nullptr, sounds.get(), &music, profile.get(), nullptr, data.get(),
                    nullptr, texts.get(), parent, parent, hud.get());
    // Construction hands the playlist attribute to the music manager and the profile's difficulty
    // mode to the HUD, and it shares one variable manager with the HUD.
    EXPECT_EQ(music.playlistName, "calm");
    EXPECT_EQ(hud->GetSettings()->mode, 7);
    EXPECT_EQ(logic.GetVariables(), hud->GetSceneVariableManager());
    // The item list is shown first, so hiding it on load can be seen.
    hud->GetUI()->ShowItemList(true);
    for (int call = 1; call <= 4; ++call) {
        // Calls one to three answer false; the fourth answers true.
        EXPECT_EQ(logic.Load(), call == 4);
    }
    // Loading a level without items_file hides the item list and enables the inventory's pointer
    // slide.
    EXPECT_FALSE(hud->GetUI()->IsItemListShown());
    EXPECT_TRUE(hud->GetInventory()->IsPointerSlideEnabled());
    EXPECT_FALSE(logic.IsDialogRunning());
}
