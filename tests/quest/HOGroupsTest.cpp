// Item groups and hidden-object hints over real scenes.

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/MessageManager.h"
#include "engine/core/Random.h"
#include "engine/files/FileManager.h"
#include "gametools/ScriptInitialiserBase.h"
#include "gametools/Sprite2D.h"
#include "gametools/xml/XMLNode.h"
#include "gametools/xml/XMLParser.h"
#include "gui/support/GUIFixture.h"
#include "guitools/GUITextTool.h"
#include "quest/GamePartState.h"
#include "quest/GroupManager.h"
#include "quest/HiddenObjectsHintManager.h"
#include "quest/LocationInfo.h"
#include "quest/support/HOData.h"
#include "quest/support/QuestFixture.h"
#include "scene/SceneEvent.h"
#include "scene/SceneLayer.h"
#include "scene/ScenePlayer.h"
#include "scene/ScenePlayerCreatorBase.h"
#include "scene/ScenePlayersGroup.h"
#include "scene/SceneVariableManager.h"
#include "support/TestFiles.h"

namespace {

using namespace LumoraEngine;
using namespace QuestEngine;
using QuestTest::FatalOf;

// A data tree, a text table and a group of scene players over the GUI fixture.
class HOSceneTest : public GUITest::GUIFixture {
protected:
    // The text table gives each hall group a _1 text, plus _0 for keys and _3 for cups, which the
    // title case below reads. No item file exists yet; each case writes its own through Groups.
    void SetUp() override
    {
        GUIFixture::SetUp();
        folder = std::make_unique<LumoraTest::ScratchFolder>("ho_scene");
        FileManager::Instance(new FileManager(folder->Wide(), L"", false));
        folder->Write("data/texts/texts.xml",
                      "<texts><gameplay><ho_items><hall><keys><_1 text='Key'/><_0 text='Keys done'/></keys>"
                      "<cups><_1 text='Cup'/><_3 text='Three cups'/></cups><lamp><_1 text='Lamp'/></lamp>"
                      "<coins><_1 text='Coin'/></coins></hall></ho_items></gameplay></texts>");
        texts.LoadTextFile("data\\texts\\texts.xml");
        // The creator gets only the variables and the script initialiser, so these scenes load no
        // texture packs; their layers carry position and size alone.
        creator = std::make_unique<SceneTools::ScenePlayerCreatorBase>(nullptr, nullptr, nullptr, &variables, nullptr,
                                                                        &initialiser);
        scenes = std::make_unique<SceneTools::ScenePlayersGroup>(creator.get(), &events);
        MessageManager::Instance()->ClearMessages();
    }
    void TearDown() override
    {
        scenes.reset();
        creator.reset();
        // An empty-rooted FileManager replaces the one over the scratch folder before that folder
        // is removed.
        FileManager::Instance(new FileManager(L"", L"", false));
        folder.reset();
        GUIFixture::TearDown();
    }

    // Wraps the layers in a scene document named after the scene, writes it to
    // data/scenes/<name>.xml and adds it to the group under the same name.
    SceneTools::ScenePlayer* AddScene(const std::string& name, const std::string& layers)
    {
        folder->Write("data/scenes/" + name + ".xml", "<" + name + "><layers>" + layers + "</layers><maps/></" + name + ">");
        return scenes->AddScene(name, "data\\scenes\\" + name + ".xml", nullptr, nullptr);
    }

    // Each call overwrites the same items file, so a case can build several managers from
    // different texts one after another.
    std::unique_ptr<GroupManager> Groups(const std::string& text)
    {
        folder->Write("data/scenes/hall/items.xml", text);
        return std::make_unique<GroupManager>(&texts, "hall", "data\\scenes\\hall\\items.xml");
    }

    // Collects group names in current list order, as changed by MoveGroupTo or LoadState.
    static std::vector<std::string> Order(const GroupManager& groups)
    {
        std::vector<std::string> names;
        for (u32 i = 0; i < groups.GetGroupCount(); ++i) {
            names.push_back(groups.GetGroup(i)->GetGroupName());
        }
        return names;
    }

    std::unique_ptr<LumoraTest::ScratchFolder> folder;
    GUITools::GUITextTool texts;
    SceneTools::SceneVariableManager variables;
    GameTools::ScriptInitialiserBase initialiser;
    SceneTools::SceneEventManager events;
    std::unique_ptr<SceneTools::ScenePlayerCreatorBase> creator;
    std::unique_ptr<SceneTools::ScenePlayersGroup> scenes;
};

const char* const kItems = QuestTest::kItemGroups;

TEST_F(HOSceneTest, ItemGroupsFile)
{
    // kItems defines three groups: keys with 2 items, cups with 5 and lamp with 1, for 8 in all.
    // Marking lamp1, key1 and key2 found leaves 5, all in cups, the only unfinished group.
    auto groups = Groups(kItems);
    EXPECT_EQ(groups->GetListMode(), 3);
    EXPECT_TRUE(groups->IsWaitForFinishMode());
    EXPECT_FALSE(groups->IsHideAnimationMode());
    EXPECT_EQ(Order(*groups), (std::vector<std::string>{"keys", "cups", "lamp"}));

    Group* keys = groups->GetGroup(0);
    Group* cups = groups->GetGroup(1);
    EXPECT_EQ(keys->GetItemCount(), 2u);
    EXPECT_EQ(keys->GetItem(0)->GetLayerFullName(), "room/key1");
    EXPECT_FLOAT_EQ(keys->GetItem(0)->GetHintPosition().y, 6.0f);
    EXPECT_EQ(keys->GetItem(2), nullptr);
    EXPECT_FALSE(keys->IsInscribable()) << "the last element decides";
    EXPECT_FLOAT_EQ(keys->GetColor().r, -1.0f);
    EXPECT_FLOAT_EQ(keys->GetColor().a, -1.0f);
    EXPECT_FLOAT_EQ(keys->GetDefaultColor().g, 0.25f);

    EXPECT_EQ(cups->GetItemCount(), 5u) << "a repeated element adds no item";
    EXPECT_EQ(cups->GetGroupFont(), "small");
    EXPECT_EQ(cups->GetListId(), 4);
    EXPECT_TRUE(cups->IsInscribable());
    EXPECT_FLOAT_EQ(cups->GetColor().r, 1.0f);
    EXPECT_EQ(cups->GetExtraLayers(), (std::vector<std::string>{"shelf", "shelf", "table"}));

    ASSERT_NE(groups->FindBlockKey("room/door"), nullptr);
    EXPECT_STREQ(groups->FindBlockKey("room/door"), "door_key");
    EXPECT_EQ(groups->FindBlockKey("room/key1"), nullptr);
    EXPECT_EQ(groups->FindGroupOfItem("cup3"), cups);
    EXPECT_EQ(groups->FindItem("nothing"), nullptr);

    EXPECT_EQ(groups->GetRemainingItemCount(), 8u);
    groups->FindItem("lamp1")->MarkFound();
    groups->FindItem("key1")->MarkFound();
    groups->FindItem("key2")->MarkFound();
    EXPECT_EQ(groups->GetRemainingItemCount(), 5u);
    EXPECT_EQ(groups->GetUnfinishedGroupCount(), 1u);
    EXPECT_EQ(groups->GetFirstUnfinishedGroup(), cups);
    EXPECT_EQ(cups->GetFirstRemainingItem()->GetName(), "cup1");

    // An empty path loads no file: there are no groups, list mode is 0 and the default colour's
    // alpha is 1.
    auto plain = std::make_unique<GroupManager>(&texts, "hall", "");
    EXPECT_EQ(plain->GetGroupCount(), 0u);
    EXPECT_EQ(plain->GetListMode(), 0);
    EXPECT_FLOAT_EQ(plain->GetDefaultColor().a, 1.0f);
}

TEST_F(HOSceneTest, ItemGroupsFatalTexts)
{
    EXPECT_EQ(FatalOf([&] { Groups("<items single_group_mode='1' silhouette_mode='2'/>"); }),
              "Both single_group_mode && silhouette_mode enabled in file:data\\scenes\\hall\\items.xml");
    EXPECT_EQ(FatalOf([&] { Groups("<items><a group='g'/><b/></items>"); }),
              "Group attribute not found in data\\scenes\\hall\\items.xml file!");
    // Any fatal text is accepted for a file that does not exist.
    EXPECT_NE(FatalOf([&] { GroupManager(&texts, "hall", "data\\scenes\\hall\\none.xml"); }), "<no fatal>");
    // silhouette_mode on its own gives list mode 2.
    EXPECT_EQ(Groups("<items silhouette_mode='1'/>")->GetListMode(), 2);
    // The scene's record keeps group and item names: longer than it holds, refused at load.
    const std::string longName(255, 'n');
    const std::string tail = "...' in 'data\\scenes\\hall\\items.xml' has 255 characters (a saved state keeps at most 254)";
    EXPECT_EQ(FatalOf([&] { Groups("<items><a group='" + longName + "'/></items>"); }),
              "Item group '" + longName.substr(0, 40) + tail);
    EXPECT_EQ(FatalOf([&] { Groups("<items><" + longName + " group='g'/></items>"); }),
              "Hidden-object item '" + longName.substr(0, 40) + tail);
}

TEST_F(HOSceneTest, GroupTitles)
{
    // Keys has 5 items, cups 5, lamp 1 and coins 2.
    auto groups = Groups("<items><k1 group='keys'/><k2 group='keys'/><k3 group='keys'/><k4 group='keys'/>"
                         "<k5 group='keys'/><c1 group='cups'/><c2 group='cups'/><c3 group='cups'/>"
                         "<c4 group='cups'/><c5 group='cups'/><l group='lamp'/><m1 group='coins'/>"
                         "<m2 group='coins'/></items>");
    const auto title = [&](const char* group) { return groups->GetOrCreateGroup(group)->GetTitleText(); };
    // Five keys remain and keys has only a _1 text, so the title is "Key x5".
    EXPECT_EQ(title("keys"), L"Key x5");
    EXPECT_EQ(title("lamp"), L"Lamp");
    for (const char* item : {"k1", "k2", "c1", "c2"}) {
        groups->FindItem(item)->MarkFound();
    }
    // After k1 and k2, 3 keys remain, giving "Key x3". Cups also has 3 remaining, and because it
    // defines _3, that text is used.
    EXPECT_EQ(title("keys"), L"Key x3");
    EXPECT_EQ(title("cups"), L"Three cups");
    for (const char* item : {"k3", "k4", "k5", "l", "m1", "m2"}) {
        groups->FindItem(item)->MarkFound();
    }
    // Finished groups use _0 when they have one. Lamp, a one-item group without _0, shows its _1
    // text bare, and coins shows _1 with its total of 2.
    EXPECT_EQ(title("keys"), L"Keys done");
    EXPECT_EQ(title("lamp"), L"Lamp") << "a finished one-item group without _0";
    EXPECT_EQ(title("coins"), L"Coin x2") << "a finished group without _0 shows its item count";
}

TEST_F(HOSceneTest, SaveAndLoadStateAndMoves)
{
    auto groups = Groups(kItems);
    groups->MoveGroupTo("lamp", 0);
    groups->MoveGroupTo("nothing", 1);
    // Moving lamp to 0 turns keys, cups, lamp into lamp, keys, cups. The expected order after the
    // unknown name is lamp, cups, keys.
    EXPECT_EQ(Order(*groups), (std::vector<std::string>{"lamp", "cups", "keys"}));
    groups->MoveGroupTo("cups", 10); // past the end: the last group
    EXPECT_EQ(Order(*groups), (std::vector<std::string>{"lamp", "keys", "cups"}));
    groups->FindItem("cup3")->MarkFound();
    groups->FindItem("key2")->MarkFound();

    ProfileScene scene("hall");
    // Saving to index 1 leaves the scene with 2 states. nameFlags lists all 8 items by group
    // order: lamp1, key1, key2, ...; key2, third, is found.
    groups->SaveState(scene, 1);
    ASSERT_EQ(scene.GetStateCount(), 2u);
    EXPECT_EQ(scene.GetState(1).names, (std::vector<std::string>{"lamp", "keys", "cups"}));
    ASSERT_EQ(scene.GetState(1).nameFlags.size(), 8u);
    EXPECT_EQ(scene.GetState(1).nameFlags[2], (std::pair<std::string, bool>("key2", true)));

    auto loaded = Groups(kItems);
    loaded->LoadState(scene, 1);
    EXPECT_EQ(Order(*loaded), (std::vector<std::string>{"lamp", "keys", "cups"}));
    EXPECT_TRUE(loaded->FindItem("cup3")->IsFound());
    EXPECT_TRUE(loaded->FindItem("key2")->IsFound());
    // 8 items minus the 2 restored as found leaves 6.
    EXPECT_EQ(loaded->GetRemainingItemCount(), 6u);

    // A state naming more groups and items than the file now has.
    scene.GetState(0).names = {"cups", "gone", "lamp", "keys", "extra"};
    // Names the file lacks (gone, extra, vanished) are skipped. Only flags of known items are
    // applied: lamp1 becomes found and cup1 stays not found.
    scene.GetState(0).nameFlags = {{"vanished", true}, {"lamp1", true}, {"cup1", false}};
    auto changed = Groups(kItems);
    changed->LoadState(scene, 0);
    EXPECT_EQ(Order(*changed), (std::vector<std::string>{"cups", "keys", "lamp"}));
    EXPECT_TRUE(changed->FindItem("lamp1")->IsFound());
    EXPECT_FALSE(changed->FindItem("cup1")->IsFound());
    // State 7 does not exist; the call only has to return.
    changed->LoadState(scene, 7); // no such state
}

TEST_F(HOSceneTest, UpdateSwitchesExtraLayersWithTitles)
{
    SceneTools::ScenePlayer* player = AddScene("hall", "<shelf size='10,10'/><table size='10,10'/><rug size='10,10'/>");
    // g1 lists shelf and table, g2 lists table, and g3 lists rug and a layer named ghost that the
    // scene lacks.
    auto groups = Groups("<items><a group='g1'><x layer='shelf'/><y layer='table'/></a>"
                         "<b group='g2'><x layer='table'/></b><c group='g3'><x layer='rug'/><y layer='ghost'/></c>"
                         "</items>");
    const auto enabled = [&](const char* layer) { return player->FindLayer(layer)->IsEnabled(); };
    player->FindLayer("rug")->SetEnabled(false);

    // With no group hidden, Update changes nothing and returns false, and rug keeps the disabled
    // state the scene gave it.
    EXPECT_FALSE(groups->Update(*player)) << "nothing changed";
    EXPECT_FALSE(enabled("rug")) << "the scene's own state stays";

    groups->GetGroup(0)->SetHiddenFromList(true);
    EXPECT_TRUE(groups->Update(*player));
    EXPECT_FALSE(enabled("shelf"));
    // A layer stays enabled while any group that is still shown lists it: g2 still lists table.
    EXPECT_TRUE(enabled("table")) << "also listed by a shown group";

    groups->GetGroup(1)->SetHiddenFromList(true);
    EXPECT_TRUE(groups->Update(*player));
    EXPECT_FALSE(enabled("table"));
    EXPECT_FALSE(enabled("shelf"));

    groups->GetGroup(0)->SetHiddenFromList(false);
    EXPECT_TRUE(groups->Update(*player));
    EXPECT_TRUE(enabled("shelf"));
    EXPECT_TRUE(enabled("table"));
    // Once layers match the groups, a further Update reports no change.
    EXPECT_FALSE(groups->Update(*player));

    // A layer the scene lacks is logged once and skipped.
    groups->GetGroup(2)->SetHiddenFromList(false);
    groups->Update(*player);
    groups->GetGroup(2)->SetHiddenFromList(true);
    groups->Update(*player);
    EXPECT_FALSE(enabled("rug"));
    // The layer the scene lacks is reported only once over both updates.
    EXPECT_EQ(QuestTest::LoggedLines(MessageManager::LevelError),
              (std::vector<std::string>{"Item groups of 'hall': cannot find layer 'ghost'"}));
}

class HOHintsTest : public HOSceneTest {
protected:
    void SetUp() override
    {
        HOSceneTest::SetUp();
        // Lamp is at (100, 50) with size 40 x 30, so its centre is (120, 65); vase is a 20 x 20
        // square at (10, 10).
        main = AddScene("hall", "<lamp position='100,50' size='40,30'/><vase position='10,10' size='20,20'/>");
        desk = AddScene("desk", "<pen position='300,200' size='20,10'/>");
    }

    // Writes both hints files and parses a location that uses hall as its main scene and desk as
    // its subscreen. The manager then takes the scene group and that location.
    std::unique_ptr<HiddenObjectsHintManager> Make(const std::string& hallHints, const std::string& deskHints)
    {
        folder->Write("data/scenes/hall/hints.xml", hallHints);
        folder->Write("data/scenes/desk/hints.xml", deskHints);
        Parse("<l scene_folder='hall' scene_file='s.xml' place='hall' hints_file='hints.xml'><subscreens>"
              "<desk scene_folder='desk' scene_file='d.xml' hints_file='hints.xml'/></subscreens></l>");
        return std::make_unique<HiddenObjectsHintManager>(&variables, *scenes, *location);
    }

    // The root returned by the parser belongs to this caller and is deleted right after
    // LocationInfo is built from it.
    void Parse(const std::string& text)
    {
        GameTools::XMLNode<char>* root = nullptr;
        GameTools::XMLParser().ParseString(text, root);
        location = std::make_unique<LocationInfo>(*root, "data\\scenes\\");
        delete root;
    }

    // The centre is the absolute position plus half the size, e.g. (100, 50) + (40, 30) / 2 =
    // (120, 65) for the lamp.
    static Vector2 Centre(SceneTools::ScenePlayer* player, const char* layer)
    {
        const GameTools::Sprite2D* sprite = player->FindLayer(layer)->GetSprite();
        return sprite->GetAbsolutePosition() + sprite->GetSize() / 2.0f;
    }

    SceneTools::ScenePlayer* main = nullptr;
    SceneTools::ScenePlayer* desk = nullptr;
    std::unique_ptr<LocationInfo> location;
};

TEST_F(HOHintsTest, PlacesAndConditions)
{
    auto hints = Make("<hints><a condition=\"door=''\" is_wasted='0'><layer name='lamp'/><point position='1.5 2'/>"
                      "<point position='3 4' radius='7'/><other radius='2'/></a>"
                      "<b condition=\"door='open'\"><layer name='vase' radius='12'/></b></hints>",
                      "<hints><c condition=\"'1'='1'\"><layer name='pen'/></c></hints>");
    std::vector<HiddenObjectHint*> out;
    hints->SelectAvaliableHints("hall", out);
    // Since door is unset, a's door='' holds and b's door='open' does not.
    ASSERT_EQ(out.size(), 1u) << "an unset variable reads as empty";
    const std::vector<HintPoint>& places = out[0]->places;
    ASSERT_EQ(places.size(), 4u);
    EXPECT_EQ(places[0].name, "lamp");
    // A layer place takes the layer's centre; for this 40 x 30 lamp the radius is 35.
    EXPECT_FLOAT_EQ(places[0].radius, 35.0f);
    EXPECT_FLOAT_EQ(places[0].point.x, Centre(main, "lamp").x);
    EXPECT_FLOAT_EQ(places[0].point.y, Centre(main, "lamp").y);
    // A point place is named by its coordinates printed to four decimals, with radius 0 unless
    // given. The other element adds a place with an empty name and its own radius.
    EXPECT_EQ(places[1].name, "1.5000 2.0000");
    EXPECT_FLOAT_EQ(places[1].radius, 0.0f);
    EXPECT_FLOAT_EQ(places[2].radius, 7.0f);
    EXPECT_EQ(places[3].name, "");
    EXPECT_FLOAT_EQ(places[3].radius, 2.0f);
    EXPECT_FALSE(out[0]->isWasted);

    variables.SetVariable("door", "open");
    hints->SelectAvaliableHints("hall", out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FLOAT_EQ(out[0]->places[0].radius, 12.0f);
    // b has no is_wasted attribute and reads as wasted, whereas a's '0' does not.
    EXPECT_TRUE(out[0]->isWasted);

    // Layer places follow the main scene's layers; a subscreen's keep their load-time points.
    main->FindLayer("vase")->SetAbsolutePosition(Vector2(500.0f, 400.0f));
    const Vector2 pen = Centre(desk, "pen");
    desk->FindLayer("pen")->SetAbsolutePosition(Vector2(0.0f, 0.0f));
    hints->SelectAvaliableHints("hall", out);
    EXPECT_FLOAT_EQ(out[0]->places[0].point.x, Centre(main, "vase").x);
    hints->SelectAvaliableHints("desk", out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FLOAT_EQ(out[0]->places[0].point.x, pen.x);
    EXPECT_FLOAT_EQ(out[0]->places[0].point.y, pen.y);

    // The fatal text for an unknown scene names SelectAvaliableHints, even though GetHint was
    // called.
    EXPECT_EQ(FatalOf([&] { hints->GetHint("attic"); }),
              "HiddenObjectsHintManager::SelectAvaliableHints: Cannot find scene 'attic'!");
}

TEST_F(HOHintsTest, ChoosingPrefersWastedHintsInSeededOrder)
{
    auto hints = Make("<hints><a condition=\"'1'='1'\" is_wasted='0'/><b condition=\"'1'='1'\"/>"
                      "<c condition=\"'1'='1'\" is_wasted='0'/></hints>",
                      "<hints><w1 condition=\"'1'='1'\"/><w2 condition=\"'1'='1'\" is_wasted='3'/>"
                      "<n condition=\"'1'='1'\" is_wasted='0'/></hints>");
    std::vector<HiddenObjectHint*> all;
    hints->SelectAvaliableHints("hall", all);
    for (int i = 0; i < 10; ++i) {
        // In hall only b is wasted, so every call returns it.
        EXPECT_EQ(hints->GetHint("hall"), all[1]) << "the one wasted hint";
    }

    hints->SelectAvaliableHints("desk", all);
    // The expected picks replay a seeded swap shuffle over the desk hints and take the first
    // wasted one. Only n is not wasted, so one of the first two is always wasted.
    SetRandomSeed(3);
    std::vector<const HiddenObjectHint*> expected;
    for (int i = 0; i < 12; ++i) {
        std::vector<HiddenObjectHint*> order = all;
        for (u32 k = 1; k < order.size(); ++k) {
            std::swap(order[k], order[RandomIndex(k + 1) % (k + 1)]);
        }
        expected.push_back(order[0]->isWasted ? order[0] : order[1]->isWasted ? order[1] : order[2]);
    }
    SetRandomSeed(3);
    bool sawFirst = false;
    bool sawSecond = false;
    for (int i = 0; i < 12; ++i) {
        const HiddenObjectHint* hint = hints->GetHint("desk");
        EXPECT_EQ(hint, expected[i]) << i;
        sawFirst |= hint == all[0];
        sawSecond |= hint == all[1];
    }
    EXPECT_TRUE(sawFirst && sawSecond);

    // x is unset, so 'x='1'' fails and no hint qualifies.
    auto none = Make("<hints><a condition=\"x='1'\"/></hints>", "<hints/>");
    EXPECT_EQ(none->GetHint("hall"), nullptr);
}

TEST_F(HOHintsTest, BadHintsFilesAreFatal)
{
    // The expected path has a doubled separator before hall, exactly as the manager reports it.
    const std::string where = "Error in hints.xml file 'data\\scenes\\\\hall\\hints.xml': ";
    struct Case {
        const char* hints;
        std::string fatal;
    };
    const Case cases[] = {
        {"<hints><a/></hints>", where + "Cannot find condition attribute!"},
        {"<hints><a condition='x'><layer/></a></hints>", where + "layer node does not contain attribute with name of layer!"},
        {"<hints><a condition='x'><layer name='sofa'/></a></hints>", where + "Cannot find layer 'sofa'!"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FatalOf([&] { Make(c.hints, "<hints/>"); }), c.fatal) << c.hints;
    }
    // A layer whose picture was replaced by a window of its own has no sprite to point at.
    main->FindLayer("vase")->SetWindow(Quad(Vector2(0.0f, 0.0f), Vector2(5.0f, 5.0f)));
    EXPECT_EQ(FatalOf([&] { Make("<hints><a condition='x'><layer name='vase'/></a></hints>", "<hints/>"); }),
              where + "Cannot find layer 'vase'!");
    // A subscreen the group lacks.
    folder->Write("data/scenes/hall/hints.xml", "<hints/>");
    Parse("<l scene_folder='hall' scene_file='s.xml' place='hall' hints_file='hints.xml'><subscreens>"
          "<attic scene_folder='attic' scene_file='a.xml' hints_file='hints.xml'/></subscreens></l>");
    // A subscreen absent from the scene group is fatal as soon as the manager is constructed.
    EXPECT_EQ(FatalOf([&] { HiddenObjectsHintManager(&variables, *scenes, *location); }),
              "HiddenObjectsHintManager: Cannot find scene 'attic'!");
    // An unclosed hints document is fatal, with any text.
    EXPECT_NE(FatalOf([&] { Make("<hints>", "<hints/>"); }), "<no fatal>");
}

} // namespace
