// Location descriptions, comments and rapid clicks.

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Random.h"
#include "engine/core/TextTools.h"
#include "engine/core/Timer.h"
#include "engine/core/TimerManager.h"
#include "engine/files/FileManager.h"
#include "engine/files/PackWriter.h"
#include "gametools/xml/XMLNode.h"
#include "gametools/xml/XMLParser.h"
#include "guitools/GUITextTool.h"
#include "quest/CommentManager.h"
#include "quest/DifficultySettings.h"
#include "quest/LocationInfo.h"
#include "quest/RapidClickManager.h"
#include "quest/support/QuestFixture.h"

namespace {

using namespace LumoraEngine;
using namespace QuestEngine;
using Node = GameTools::XMLNode<char>;
using QuestTest::FatalOf;

std::unique_ptr<Node> Parse(const std::string& text)
{
    Node* root = nullptr;
    GameTools::XMLParser().ParseString(text, root);
    return std::unique_ptr<Node>(root);
}

class LocationInfoTest : public QuestTest::QuestFixture {};

TEST_F(LocationInfoTest, ReadsScenesItemListsAndSubscreens)
{
    Write("data/scenes/hall/groups.xml",
          "<lists><a items_file='one.xml'/><b/><c items_file='two.xml'/></lists>");
    struct Case {
        const char* element;
        std::vector<std::string> lists;
    };
    const Case cases[] = {
        {"<l scene_folder='hall' scene_file='s.xml' place='hall' items_file='i.xml' item_groups_file='groups.xml'/>",
         {"data\\scenes\\hall\\i.xml"}},
        {"<l scene_folder='hall' scene_file='s.xml' place='hall' item_groups_file='groups.xml'/>",
         {"data\\scenes\\hall\\one.xml", "data\\scenes\\hall\\two.xml"}},
        {"<l scene_folder='hall' scene_file='s.xml' place='hall'/>", {}},
    };
    for (const Case& c : cases) {
        const LocationInfo info(*Parse(c.element), "data\\scenes\\");
        EXPECT_EQ(info.GetItemListFiles(), c.lists) << c.element;
        EXPECT_EQ(info.GetSceneFile(), "data\\scenes\\\\hall\\s.xml");
        EXPECT_EQ(info.GetGlintsFile(), "");
        EXPECT_EQ(info.GetPlace(), "hall");
    }

    const LocationInfo info(*Parse("<l scene_folder='hall' scene_file='s.xml' place='p' hints_file='h.xml' "
                                   "glints_file='g.xml'><subscreens><desk scene_folder='desk' scene_file='d.xml' "
                                   "hints_file='dh.xml'/><box scene_folder='box' scene_file='b.xml'/></subscreens></l>"),
                            "data\\scenes\\");
    EXPECT_EQ(info.GetHintsFile(), "data\\scenes\\\\hall\\h.xml");
    EXPECT_EQ(info.GetGlintsFile(), "data\\scenes\\\\hall\\g.xml");
    ASSERT_EQ(info.GetSubscreens().size(), 2u);
    EXPECT_EQ(info.GetSubscreens()[0]->GetName(), "desk");
    EXPECT_EQ(info.GetSubscreens()[0]->GetHintsFile(), "data\\scenes\\\\desk\\dh.xml");
    EXPECT_EQ(info.GetSubscreens()[1]->GetName(), "box");
    EXPECT_EQ(info.GetSubscreens()[1]->GetHintsFile(), "");
}

TEST_F(LocationInfoTest, BrokenElementsAreFatalWithAnEmptyMessage)
{
    for (const char* element : {"<l scene_file='s.xml' place='p'/>", "<l scene_folder='f' place='p'/>",
                                "<l scene_folder='f' scene_file='s.xml'/>",
                                "<l scene_folder='f' scene_file='s.xml' place='p'><subscreens><x scene_folder='y'/>"
                                "</subscreens></l>"}) {
        EXPECT_EQ(FatalOf([&] { LocationInfo(*Parse(element), "data\\scenes\\"); }), "") << element;
    }
    EXPECT_NE(FatalOf([&] {
                  LocationInfo(*Parse("<l scene_folder='f' scene_file='s' place='p' item_groups_file='none.xml'/>"),
                               "data\\scenes\\");
              }),
              "<no fatal>");
}

// The scene, glint and hint paths hold two backslashes in a row; the file layer finds them on disk
// and in a pack.
TEST_F(LocationInfoTest, DoubledBackslashPathsOpenOnDiskAndInPacks)
{
    Write("data/scenes/hall/h.xml", "<hints/>");
    Folder().WriteBytes("data/pack0.pak", BuildPackArchive({{"scenes/desk/dh.xml", {'<', 'h', '/', '>'}}}));
    FileManager::Instance(new FileManager(Folder().Wide(), L"", true));
    const LocationInfo info(*Parse("<l scene_folder='hall' scene_file='s.xml' place='p' hints_file='h.xml'>"
                                   "<subscreens><desk scene_folder='desk' scene_file='d.xml' hints_file='dh.xml'/>"
                                   "</subscreens></l>"),
                            "data\\scenes\\");
    for (const std::string& path : {info.GetHintsFile(), info.GetSubscreens()[0]->GetHintsFile()}) {
        Node* root = nullptr;
        EXPECT_NO_THROW(GameTools::XMLParser().LoadFile(path, root)) << path;
        delete root;
    }
    FileManager::Instance(new FileManager(Folder().Wide(), L"", false));
}

class CommentTest : public QuestTest::QuestFixture {};

TEST_F(CommentTest, PicksASeededCommentUnderThePath)
{
    Write("data/texts/texts.xml", "<texts><comments><misuse><a text='A'/><b text='B'/><c text='C'/></misuse>"
                                  "</comments></texts>");
    GUITools::GUITextTool texts;
    texts.LoadTextFile("data\\texts\\texts.xml");
    const CommentManager comments(texts);
    EXPECT_TRUE(comments.HasComments("comments/misuse"));
    EXPECT_FALSE(comments.HasComments("comments/none"));

    std::wstring expected;
    SetRandomSeed(7);
    for (int i = 0; i < 6; ++i) {
        expected += std::wstring(1, L"ABC"[RandomInt(3)]);
    }
    std::wstring got;
    SetRandomSeed(7);
    for (int i = 0; i < 6; ++i) {
        got += comments.GetRandomComment("comments/misuse");
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(FatalOf([&] { comments.GetRandomComment("comments/none"); }),
              "Can't find random texts at 'comments/none'!");
}

u32 g_clock = 0;

class RapidClickTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_clock = 1000;
        SetTickSource([](bool) { return g_clock; });
        TimerManager::Instance(new TimerManager());
    }
    void TearDown() override { SetTickSource(nullptr); }

    // Time passes in frames of at most 100 ms, each with its update; in the last one a click (when
    // asked) comes before the update.
    static void Frame(RapidClickManager& manager, u32 ms, bool click, bool paused = false)
    {
        for (; ms > 100; ms -= 100) {
            g_clock += 100;
            manager.Update(paused);
        }
        g_clock += ms;
        if (click) {
            manager.AddClick();
        }
        manager.Update(paused);
    }
};

TEST_F(RapidClickTest, RaisesTheFlagWhenTheLastCountClicksFitTheWindow)
{
    TheGame::DifficultySettings defaults; // 5 clicks within 1.2 s
    {
        // Four quick misses, a long pause, a fifth miss: the paused time does not count.
        RapidClickManager manager(defaults);
        for (int i = 0; i < 4; ++i) {
            Frame(manager, 100, true);
            EXPECT_FALSE(manager.IsRapid());
        }
        Frame(manager, 5000, false, true);
        Frame(manager, 100, true);
        EXPECT_TRUE(manager.IsRapid());
        Frame(manager, 16, false);
        EXPECT_FALSE(manager.IsRapid()) << "the flag lasts one update";
    }
    {
        // Five misses over more than the window; the sixth brings the last five within it.
        RapidClickManager manager(defaults);
        for (const u32 gap : {0u, 400u, 100u, 100u, 700u}) {
            Frame(manager, gap, true);
            EXPECT_FALSE(manager.IsRapid());
        }
        Frame(manager, 100, true);
        EXPECT_TRUE(manager.IsRapid());
    }
    {
        // A reset after the clicks of a frame clears them too.
        RapidClickManager manager(defaults);
        for (int i = 0; i < 4; ++i) {
            Frame(manager, 50, true);
        }
        manager.AddClick();
        manager.Reset();
        Frame(manager, 50, true);
        EXPECT_FALSE(manager.IsRapid());
        EXPECT_EQ(manager.GetClickCount(), 1u);
    }
}

TEST_F(RapidClickTest, TwoClicksInOneUpdateAndCountsBelowOne)
{
    RapidClickManager::Settings settings;
    settings.count = 3;
    settings.window = 1.0f;
    RapidClickManager manager(settings);
    Frame(manager, 10, true);
    g_clock += 10;
    manager.AddClick();
    manager.AddClick();
    manager.Update(false);
    EXPECT_TRUE(manager.IsRapid());
    EXPECT_EQ(manager.GetClickCount(), 2u) << "trimmed to count - 1";
    Frame(manager, 10, true);
    EXPECT_TRUE(manager.IsRapid());

    for (const int count : {0, -1}) {
        settings.count = count;
        RapidClickManager none(settings);
        for (int i = 0; i < 8; ++i) {
            Frame(none, 1, true);
            EXPECT_FALSE(none.IsRapid());
        }
        EXPECT_EQ(none.GetClickCount(), 0u);
    }
}

} // namespace
