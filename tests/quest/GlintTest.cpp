/*
 * Drives QuestEngine::GlintManager over a level made of a location scene "hall" and its
 * subscreens, all written as XML into a scratch folder. SetUp writes the scenes, the glint files
 * and the quest files, then builds a HintSystem, a scene creator and a group, and parses the
 * level. MakeScenes adds the location, lets SubscreenManager add the subscreen scenes and starts
 * every player; Make then creates the manager and enables it. Frame advances the whole stack in a
 * fixed order with the manager last, and Played reports and resets which glints began animating.
 * The cases cover loading, turn timing, placement and visibility, the cheat-mode overlay and item
 * list, and fatal load errors.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/engine/Console.h"
#include "engine/files/FileManager.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/gui/GUIWindow.h"
#include "engine/platform/Controls.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/Camera.h"
#include "engine/render/ShaderManager.h"
#include "gametools/DataKeeper.h"
#include "gametools/ScriptInitialiserBase.h"
#include "gametools/Sprite2D.h"
#include "gametools/SpriteManager.h"
#include "gametools/xml/XMLNode.h"
#include "gametools/xml/XMLParser.h"
#include "gui/support/GUIFixture.h"
#include "quest/Glint.h"
#include "quest/GlintManager.h"
#include "quest/HintSystem.h"
#include "quest/LogicFrameState.h"
#include "quest/SubscreenManager.h"
#include "quest/support/GlintData.h"
#include "quest/support/QuestFixture.h"
#include "scene/HoveredLayerRegistry.h"
#include "scene/SceneEvent.h"
#include "scene/SceneLayer.h"
#include "scene/ScenePlayer.h"
#include "scene/ScenePlayerCreatorBase.h"
#include "scene/ScenePlayersGroup.h"
#include "scene/SceneVariableManager.h"
#include "support/TestFiles.h"

using namespace LumoraEngine;
using QuestEngine::Glint;
using QuestEngine::GlintManager;
using QuestEngine::GlintSet;
using QuestTest::FatalOf;
using QuestTest::ParseText;
using QuestTest::PressingControls;
using QuestTest::LoggedLines;

namespace {

// The hall (chest, lamp, a hidden vase) with the glints "a" over the chest and "b" over the lamp;
// its subscreen "drawer" (a glint "c" without quests) holds "box". Quests: hall's q_chest -> a,
// q_lamp -> b and a missing glint, drawer's nothing.
const char* kLevel = "<level place='hall' scene_folder='loc' scene_file='hall.xml' glints_file='glints.xml'>"
                     "<subscreens>"
                     "<drawer scene_folder='loc' scene_file='drawer.xml' glints_file='drawer_glints.xml'>"
                     "<box scene_folder='loc' scene_file='box.xml'/>"
                     "</drawer>"
                     "</subscreens></level>";

// Builds a subscreen scene holding a full-screen veil, a close button and a tray layer that
// accepts the given list. For ("box", "lamp|key") the tray accepts lamp and key, which the
// item-list case reads back.
std::string SubscreenScene(const std::string& name, const std::string& accepts)
{
    return "<" + name + "><layers><nightveil position='0 0' size='800 600'/>"
           "<close_button type='button' position='700 20' size='60 60'/>"
           "<tray position='200 200' size='100 100' accepts_items='" + accepts + "'/></layers><maps/></" + name + ">";
}

class GlintTest : public GUITest::GUIFixture {
protected:
    void SetUp() override
    {
        GUIFixture::SetUp();
        folder = std::make_unique<LumoraTest::ScratchFolder>("glints");
        FileManager::Instance(new FileManager(folder->Wide(), L"", false));
        controls = new PressingControls();
        Controls::Instance(controls);
        // The hover registry is a process-wide instance, so it is cleared on both ends to keep
        // hover state from crossing tests.
        SceneTools::HoveredLayerRegistry::Instance().Clear();
        services.Install<GameTools::SpriteManager>(new GameTools::SpriteManager());
        keeper = std::make_unique<GameTools::DataKeeper>();
        QuestTest::DeclareGlintMaterial(folder->Path(), *keeper);

        // The chest is 128 x 64 and accepts key and coin, the lamp is 32 x 32, and the vase starts
        // hidden.
        Write("data/scenes/loc/hall.xml",
              "<hall><layers><chest position='100 100' size='128 64' accepts_items='key|coin'/>"
              "<lamp position='400 300' size='32 32'/><vase position='10 10' size='20 20' visible='0'/>"
              "</layers><maps/></hall>");
        Write("data/scenes/loc/drawer.xml", SubscreenScene("drawer", " key |"));
        Write("data/scenes/loc/box.xml", SubscreenScene("box", "lamp|key"));
        // Glint a sits over the chest, moved by (3, -2); b sits over the lamp with no offset.
        Write("data/scenes/loc/glints.xml", "<glints><a layer='chest' offset='3 -2'/><b layer='lamp'/></glints>");
        Write("data/scenes/loc/drawer_glints.xml", "<glints><c layer='tray'/></glints>");
        // q_lamp's list ' b | missing |' attaches b and names a glint that no file defines, which
        // produces the one error logged at load.
        Write("data/hint_system/quest_se.xml",
              "<quests final_quest='q_chest'><hall>"
              "<q_chest type='click' click_layer='chest' glints='a'/>"
              "<q_lamp type='click' click_layer='lamp' glints=' b | missing |'/>"
              "</hall></quests>");
        Write("data/hint_system/navigation_se.xml", "<navigation start_location='hall'><hall/></navigation>");
        QuestEngine::HintSystemSources sources;
        sources.variables = &variables;
        sources.questPath = "data\\hint_system\\quest_se.xml";
        sources.navigationPath = "data\\hint_system\\navigation_se.xml";
        sources.alternativePath = "data\\hint_system\\quest_specialty_se.xml";
        hints = std::make_unique<QuestEngine::HintSystem>(sources);

        creator = std::make_unique<SceneTools::ScenePlayerCreatorBase>(keeper.get(), nullptr, nullptr, &variables,
                                                                        nullptr, &initialiser);
        group = std::make_unique<SceneTools::ScenePlayersGroup>(creator.get(), &events);
        level = ParseText(kLevel);
    }
    void TearDown() override
    {
        // The manager goes first because it was given the group, the subscreens and the hints;
        // each remaining object is released before whatever it was built from.
        manager.reset();
        subscreens.reset();
        group.reset();
        creator.reset();
        hints.reset();
        keeper.reset();
        SceneTools::HoveredLayerRegistry::Instance().Clear();
        // A plain Controls replaces the pressing one, so no held key carries into later tests.
        Controls::Instance(new Controls());
        folder.reset();
        GUIFixture::TearDown();
    }

    void Write(const std::string& path, const std::string& text) const { folder->Write(path, text); }

    // The location's scene and its subscreens in the group, then the glints.
    void MakeScenes()
    {
        // Only the location is added here; the subscreen scenes drawer and box join the group
        // through SubscreenManager, and the loop then starts every player in it.
        group->AddScene("hall", "data\\scenes\\loc\\hall.xml", nullptr, nullptr);
        subscreens = std::make_unique<QuestEngine::SubscreenManager>(
            "data\\scenes\\", level->GetChildByName("subscreens"), group.get(), nullptr);
        for (size_t i = 0; i < group->GetCount(); ++i) {
            group->GetScenePlayer(i)->Start();
        }
    }
    std::unique_ptr<GlintManager> MakeManager(const GameTools::XMLNode<char>* element)
    {
        // As the timing case traces, 5 s is the first wait, 6 s the wait between two glints and 9
        // s the wait after a full cycle.
        return std::make_unique<GlintManager>(keeper.get(), GlintManager::Timing{0.0f, 6.0f, 9.0f, 5.0f},
                                              "data\\scenes\\", "gameplay/glint", group.get(), subscreens.get(),
                                              hints.get(), element);
    }
    void Make()
    {
        MakeScenes();
        // Clearing here leaves the manager's own load errors as the only logged lines.
        MessageManager::Instance()->ClearMessages();
        manager = MakeManager(level.get());
        manager->SetEnabled(true);
    }

    // One game frame of at most 100 ms.
    void Frame(u32 milliseconds)
    {
        // Scenes, sprite animations, sprites, shaders and subscreens all advance before the
        // manager, so its update reads the state of this frame.
        StepFrame(milliseconds);
        group->Update();
        GameTools::SpriteManager::Instance()->UpdateAnimations();
        GameTools::SpriteManager::Instance()->UpdateSprites();
        ShaderManager::Instance()->Update();
        subscreens->Update(QuestEngine::LogicFrameState());
        manager->Update(false);
    }

    // The glints whose animation was restarted since the last call (their animations are stopped
    // again).
    std::string Played() const
    {
        std::string names;
        for (const auto& glint : manager->GetGlints()) {
            if (glint->IsPlaying()) {
                names += glint->GetName();
                glint->GetSprite()->GetTextureAnimationControl()->Stop();
            }
        }
        return names;
    }
    Glint* Find(const std::string& name) const { return manager->FindGlint(name); }
    // This checks the sprite's visibility, which can differ from whether its animation is playing.
    bool Shown(const std::string& name) const { return Find(name)->GetSprite()->IsVisible(); }
    // Marks the quest solved directly in the quest graph, without any click through the scene.
    void Solve(const std::string& quest) const { hints->GetQuestGraphA()->FindQuest(quest)->SetSolved(true); }

    std::unique_ptr<LumoraTest::ScratchFolder> folder;
    PressingControls* controls = nullptr;
    SceneTools::SceneVariableManager variables;
    GameTools::ScriptInitialiserBase initialiser;
    SceneTools::SceneEventManager events;
    std::unique_ptr<GameTools::DataKeeper> keeper;
    std::unique_ptr<QuestEngine::HintSystem> hints;
    std::unique_ptr<SceneTools::ScenePlayerCreatorBase> creator;
    std::unique_ptr<SceneTools::ScenePlayersGroup> group;
    std::unique_ptr<GameTools::XMLNode<char>> level;
    std::unique_ptr<QuestEngine::SubscreenManager> subscreens;
    std::unique_ptr<GlintManager> manager;
};

} // namespace

TEST_F(GlintTest, LoadsSetsAndAttachesQuests)
{
    Make();
    // The two location glints come first in file order, then the drawer's c.
    ASSERT_EQ(manager->GetGlints().size(), 3u);
    const char* order[] = {"a", "b", "c"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(manager->GetGlints()[i]->GetName(), order[i]);
    }
    GlintSet* hall = manager->GetLocationSet();
    ASSERT_NE(hall, nullptr);
    // The location set has an empty name, and subscreen sets are looked up by scene name.
    EXPECT_EQ(hall->GetName(), "");
    EXPECT_EQ(hall->GetGlints().size(), 2u);
    ASSERT_NE(manager->FindSubscreenSet("drawer"), nullptr);
    EXPECT_EQ(manager->FindSubscreenSet("drawer")->GetGlints(), std::vector<Glint*>{Find("c")});
    // Box has no glints_file, so it gets no set.
    EXPECT_EQ(manager->FindSubscreenSet("box"), nullptr);
    // A new set begins with the 5 s first wait.
    EXPECT_EQ(hall->GetCurrentWait(), 5.0f);

    ASSERT_EQ(Find("a")->GetQuests().size(), 1u);
    EXPECT_EQ(Find("a")->GetQuests()[0]->GetName(), "q_chest");
    EXPECT_EQ(Find("b")->GetQuests()[0]->GetName(), "q_lamp");
    EXPECT_TRUE(Find("c")->GetQuests().empty());
    EXPECT_EQ(LoggedLines(MessageManager::LevelError),
              std::vector<std::string>{"Quest 'q_lamp': Cannot find attached glint 'missing'!"});

    // The sprite: 64 x 64 under the scene's overlay window, stopped, hidden.
    const GameTools::Sprite2D* sprite = Find("a")->GetSprite();
    EXPECT_EQ(sprite->GetSize().x, 64.0f);
    EXPECT_EQ(sprite->GetParentWindow(), group->FindScenePlayer("hall")->GetOverlayWindow());
    EXPECT_EQ(sprite->GetDepth(), 50);
    EXPECT_FALSE(Find("a")->IsPlaying());
    EXPECT_FALSE(sprite->IsVisible());

    // Toggles: a known name, an unknown one logged.
    MessageManager::Instance()->ClearMessages();
    manager->ToggleGlint("b", false);
    EXPECT_FALSE(Find("b")->IsEnabled());
    manager->ToggleGlint("zz", true);
    EXPECT_EQ(LoggedLines(MessageManager::LevelError),
              std::vector<std::string>{"Cannot find glint 'zz' to toggle visibility!"});

    // A location without glints files: no sets, no glints.
    auto bare = ParseText("<level place='hall' scene_folder='loc' scene_file='hall.xml'/>");
    auto none = MakeManager(bare.get());
    EXPECT_EQ(none->GetLocationSet(), nullptr);
    EXPECT_TRUE(none->GetGlints().empty());
}

TEST_F(GlintTest, SetTimingTakesTurnsAndSkipsSolvedQuests)
{
    Make();
    GlintSet& hall = *manager->GetLocationSet();
    // Each row: seconds to step, the glints restarted, the index after it.
    struct Step {
        f32 seconds;
        const char* played;
        i32 index;
    };
    // After 4.5 s nothing plays; the next 0.5 s reaches the 5 s first wait, b plays and the index
    // moves to 1. Then 5.5 s plus 0.5 s reach the 6 s wait and a plays (index 0), and 8.5 s plus
    // 0.5 s reach the 9 s cycle wait and b plays again.
    const Step open[] = {
        {4.5f, "", 0}, {0.5f, "b", 1}, // the first wait
        {5.5f, "", 1}, {0.5f, "a", 0}, // between two glints
        {8.5f, "", 0}, {0.5f, "b", 1}, // after a cycle
    };
    for (const Step& step : open) {
        hall.Update(step.seconds);
        EXPECT_EQ(Played(), step.played) << step.seconds;
        EXPECT_EQ(hall.GetIndex(), step.index);
    }

    // b's quest solved: the turn passes it by, the index still steps.
    Solve("q_lamp");
    // b is passed over on each of its turns, so a plays on both of the next expiries, and the wait
    // settles at the 9 s used after a cycle.
    hall.Update(6.0f);
    EXPECT_EQ(Played(), "a");
    hall.Update(9.0f);
    EXPECT_EQ(Played(), "a");
    EXPECT_EQ(hall.GetIndex(), 0);
    EXPECT_EQ(hall.GetCurrentWait(), 9.0f);

    // All solved: nothing plays, the timer still expires and waits again.
    Solve("q_chest");
    // With no glint qualifying, the expiry still resets the timer to 0, advances the index to 1
    // and sets the 6 s wait.
    hall.Update(9.0f);
    EXPECT_EQ(Played(), "");
    EXPECT_EQ(hall.GetTimer(), 0.0f);
    EXPECT_EQ(hall.GetIndex(), 1);
    EXPECT_EQ(hall.GetCurrentWait(), 6.0f);

    // A hidden or disabled parent layer does not qualify either (a closed subscreen's layers are
    // disabled); a glint without quests does.
    GlintSet& drawer = *manager->FindSubscreenSet("drawer");
    // The drawer is still closed here, so its tray layer does not qualify and c does not play.
    drawer.Update(5.0f);
    EXPECT_EQ(Played(), "");
    subscreens->OpenSubscreen("drawer", false);
    Frame(100);
    // Anything the opening frame started is discarded, so the next check sees only the 9 s expiry.
    Played();
    drawer.Update(9.0f);
    EXPECT_EQ(Played(), "c");
    SceneTools::SceneLayer* tray = group->FindScenePlayer("drawer")->FindLayer("tray");
    tray->SetVisible(false);
    drawer.Update(9.0f);
    EXPECT_EQ(Played(), "");
    tray->SetVisible(true);
    tray->SetEnabled(false);
    drawer.Update(9.0f);
    EXPECT_EQ(Played(), "");
    tray->SetEnabled(true);
    drawer.Update(9.0f);
    EXPECT_EQ(Played(), "c");
}

TEST_F(GlintTest, ShownOverItsLayerOnlyInTheSceneOnTop)
{
    Make();
    // Placement: the layer's corner + (layer size - 64) / 2 + offset, inside the overlay window.
    Frame(10);
    const Vector2 a = Find("a")->GetSprite()->GetPosition();
    // x = 100 + (128 - 64) / 2 + 3 = 135 and y = 100 + (64 - 64) / 2 - 2 = 98. For b, 400 + (32 -
    // 64) / 2 gives 384, since a layer smaller than the sprite pulls it left.
    EXPECT_EQ(a.x, 100.0f + 32.0f + 3.0f);
    EXPECT_EQ(a.y, 100.0f + 0.0f - 2.0f);
    EXPECT_EQ(Find("b")->GetSprite()->GetPosition().x, 400.0f - 16.0f);
    // The scene's camera, or the GUI's while the scene has none.
    EXPECT_EQ(Find("a")->GetSprite()->GetWindow()->GetCamera(), gui->GetCamera());
    Camera camera(1);
    group->FindScenePlayer("hall")->SetCamera(&camera);
    Frame(10);
    EXPECT_EQ(Find("a")->GetSprite()->GetWindow()->GetCamera(), &camera);
    group->FindScenePlayer("hall")->SetCamera(nullptr);
    Frame(10);

    // The first wait of the location set: b plays and shows while its animation runs.
    for (int i = 0; i < 49; ++i) {
        Frame(100);
    }
    EXPECT_FALSE(Shown("b"));
    Frame(100);
    Frame(100);
    EXPECT_TRUE(Shown("b"));
    EXPECT_FALSE(Shown("a"));
    // Four frames at 10 per second, not looped: gone within half a second.
    for (int i = 0; i < 6; ++i) {
        Frame(100);
    }
    EXPECT_FALSE(Find("b")->IsPlaying());
    EXPECT_FALSE(Shown("b"));

    // Disabled by the game, or toggled off: never shown.
    Find("b")->Play();
    manager->SetEnabled(false);
    Frame(10);
    EXPECT_FALSE(Shown("b"));
    manager->SetEnabled(true);
    manager->ToggleGlint("b", false);
    Frame(10);
    EXPECT_FALSE(Shown("b"));
    manager->ToggleGlint("b", true);
    Frame(10);
    EXPECT_TRUE(Shown("b"));
    Solve("q_lamp");
    Frame(10);
    EXPECT_FALSE(Shown("b"));

    // A subscreen on top: only its set is active; the location's timer keeps running.
    subscreens->OpenSubscreen("drawer", false);
    Frame(10);
    // The location set is inactive while the drawer is on top, yet its timer grows, as the
    // following check on GetTimer shows.
    EXPECT_FALSE(manager->GetLocationSet()->IsActive());
    EXPECT_TRUE(manager->FindSubscreenSet("drawer")->IsActive());
    const f32 before = manager->GetLocationSet()->GetTimer();
    Find("a")->Play();
    Find("c")->Play();
    Frame(100);
    EXPECT_GT(manager->GetLocationSet()->GetTimer(), before);
    EXPECT_FALSE(Shown("a"));
    EXPECT_TRUE(Shown("c"));
    subscreens->CloseCurrent();
    Frame(10);
    EXPECT_TRUE(Shown("a"));
    EXPECT_FALSE(Shown("c"));
}

TEST_F(GlintTest, OverlayAndItemListInCheatMode)
{
    Make();
    GUITextLabel* overlay = manager->GetOverlay();
    // The overlay sits at x 1350 on layer 1000000 and stays hidden until cheat mode is on.
    EXPECT_EQ(overlay->GetPosition().x, 1350.0f);
    EXPECT_EQ(overlay->GetLayer(), 1000000);
    EXPECT_FALSE(overlay->IsVisible());
    Frame(10);
    EXPECT_EQ(overlay->GetText(), L"hall");
    subscreens->OpenSubscreen("drawer", false);
    Frame(10);
    // The text lists the location and then each open subscreen, joined by " / ".
    EXPECT_EQ(overlay->GetText(), L"hall / drawer");

    // The keys do nothing outside cheat mode.
    const std::filesystem::path list = folder->Path() / "g_add_inventory_item.txt";
    controls->Press("I", true);
    controls->Press("Z", true);
    Frame(10);
    EXPECT_FALSE(overlay->IsVisible());
    EXPECT_FALSE(std::filesystem::exists(list));

    // Cheat mode here is an enabled Console; once it is installed, the held keys show the overlay
    // and write the list file on the next frame.
    services.Install<Console>(new Console(L"console", ShaderDescriptor(), "console", L'>', L'|', "F12", 0.8f, 0.5f, 2.0f));
    Console::Instance()->SetEnabled(true);
    Frame(10);
    EXPECT_TRUE(overlay->IsVisible());
    // Location, subscreen and its child, in order, duplicates kept; a stale list is replaced.
    EXPECT_EQ(LumoraTest::ScratchFolder::Read(list), "key\r\ncoin\r\nkey\r\nlamp\r\nkey\r\n");
    controls->Press("Z", false);
    Frame(10);
    EXPECT_FALSE(overlay->IsVisible());

    Write("g_add_inventory_item.txt", "stale");
    manager->WriteItemListFile();
    EXPECT_EQ(LumoraTest::ScratchFolder::Read(list), "key\r\ncoin\r\nkey\r\nlamp\r\nkey\r\n");

    // A list that cannot be written (a folder in its place) is logged; a scene that cannot be read
    // gives no names.
    std::filesystem::remove(list);
    // A directory in the file's place makes the write fail. Removing box.xml makes reading that
    // scene fail, so exactly two errors are expected, the scene's first.
    std::filesystem::create_directory(list);
    std::filesystem::remove(folder->Path() / "data" / "scenes" / "loc" / "box.xml");
    MessageManager::Instance()->ClearMessages();
    manager->WriteItemListFile();
    const std::vector<std::string> errors = LoggedLines(MessageManager::LevelError);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("box.xml"), std::string::npos) << errors[0];
    EXPECT_EQ(errors[1].rfind("Item list not written", 0), 0u) << errors[1];
    EXPECT_TRUE(std::filesystem::is_directory(list));
}

TEST_F(GlintTest, FatalTexts)
{
    MakeScenes();
    // A layer whose picture was handed over to a window of its own.
    group->FindScenePlayer("hall")->FindLayer("lamp")->SetWindow(gui->CreateWindowAt(Vector2(), Vector2(4, 4), nullptr));
    struct Case {
        std::string level;
        std::string glints;
        std::string fatal;
    };
    // The cases, in order: a subscreen scene the group lacks, a nested subscreen without files, an
    // unknown place, an unknown parent layer, a glint without a layer attribute (reported as ''),
    // and a layer without a picture.
    const Case cases[] = {
        {"<level place='hall' scene_folder='loc' glints_file='g.xml'><subscreens><attic/></subscreens></level>",
         "<glints/>", "Glints: Cannot find subscreen scene 'attic'!"},
        {"<level place='hall' scene_folder='loc'><subscreens><drawer><lid/></drawer></subscreens></level>", "",
         "Glints: Cannot find subscreen scene 'lid'!"},
        {"<level place='porch' scene_folder='loc' glints_file='g.xml'/>", "<glints/>",
         "Glints: Cannot find location scene 'porch'!"},
        {"<level place='hall' scene_folder='loc' glints_file='g.xml'/>", "<glints><x layer='sofa'/></glints>",
         "Glints of scene 'hall': Cannot find parent layer 'sofa'"},
        {"<level place='hall' scene_folder='loc' glints_file='g.xml'/>", "<glints><x/></glints>",
         "Glints of scene 'hall': Cannot find parent layer ''"},
        {"<level place='hall' scene_folder='loc' glints_file='g.xml'/>", "<glints><x layer='lamp'/></glints>",
         "Glints of scene 'hall': Parent layer 'lamp' has no picture"},
    };
    for (const Case& c : cases) {
        // g.xml is removed before every case, so a case with empty glints text runs with no such
        // file.
        std::filesystem::remove(folder->Path() / "data" / "scenes" / "loc" / "g.xml");
        if (!c.glints.empty()) {
            Write("data/scenes/loc/g.xml", c.glints);
        }
        auto element = ParseText(c.level);
        EXPECT_EQ(FatalOf([&] { MakeManager(element.get()); }), c.fatal) << c.level;
    }
    // An unreadable glints file: its file error.
    auto missing = ParseText("<level place='hall' scene_folder='loc' glints_file='none.xml'/>");
    EXPECT_NE(FatalOf([&] { MakeManager(missing.get()); }).find("none.xml"), std::string::npos);
}
