/*
 * Tests the inventory subscreen manager against close-up scenes written into a scratch folder,
 * with the key's scene nested under the box's in the data file. Make builds the manager over a
 * parent window and starts every scene player. Frame advances time and then updates the player
 * group before the manager, so scripts and the close variable are handled in game order. The tests
 * cover layer stacking, one request waiting behind the open subscreen, the close button, saved
 * state, and how unknown names or broken data are logged or end the program.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/MessageManager.h"
#include "engine/files/FileManager.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/platform/Controls.h"
#include "game/play/inventory/InventorySubscreenManager.h"
#include "gui/support/GUIFixture.h"
#include "quest/LogicFrameState.h"
#include "quest/Subscreen.h"
#include "quest/SubscreenManagerState.h"
#include "quest/support/QuestFixture.h"
#include "scene/HoveredLayerRegistry.h"
#include "scene/ScenePlayer.h"
#include "scene/ScenePlayersGroup.h"
#include "scene/SceneVariableManager.h"
#include "support/TestFiles.h"

using namespace LumoraEngine;
using QuestEngine::LogicFrameState;
using QuestEngine::Subscreen;
using QuestEngine::SubscreenManagerState;
using QuestTest::FatalOf;
using QuestTest::LoggedLines;
using QuestTest::PressingControls;
using TheGame::InventorySubscreenManager;

namespace {

// A close-up scene with its veil, close button and a picture; its script traces "ON_OPEN" and
// "ON_CLOSE" with the opening point.
std::string CloseUpScene(const std::string& name)
{
    return "<" + name +
           "><layers><nightveil position='0 0' size='800 600'/>"
           "<close_button type='button' position='700 20' size='60 60'/>"
           "<picture position='200 150' size='400 300'/></layers><maps/>"
           "<scripts><s file_name='" + name + ".lua'/></scripts></" + name + ">";
}

// Each handler writes the scene's name, the event and the point it receives, so a trace such as
// "iss_lamp-open 12.5 30" shows which subscreen fired and with which opening point.
std::string TraceScript(const std::string& name)
{
    return "function ON_OPEN(s, x, y) Write('@" + name + "-open ' .. x .. ' ' .. y) end\n"
           "function ON_CLOSE(s, x, y) Write('@" + name + "-close ' .. x .. ' ' .. y) end\n";
}

// Clearing the messages after reading means each Trace call compares only what happened since the
// previous call or since SetUp.
std::string Trace()
{
    const std::string trace = QuestTest::ScriptTrace();
    MessageManager::Instance()->ClearMessages();
    return trace;
}

class InventorySubscreenTest : public GUITest::GUIFixture {
protected:
    // The file manager is pointed at the scratch folder before any file is written.
    // PressingControls replaces the global controls, and the hovered-layer registry is emptied so
    // no earlier test's hover carries over.
    void SetUp() override
    {
        GUIFixture::SetUp();
        folder = std::make_unique<LumoraTest::ScratchFolder>("inventory_subscreens");
        FileManager::Instance(new FileManager(folder->Wide(), L"", false));
        controls = new PressingControls();
        Controls::Instance(controls);
        SceneTools::HoveredLayerRegistry::Instance().Clear();
        for (const char* name : {"iss_box", "iss_key", "iss_lamp", "iss_map"}) {
            folder->Write(std::string("data/inventory_scenes/close/") + name + ".xml", CloseUpScene(name));
            folder->Write(std::string("data/inventory_scenes/close/") + name + ".lua", TraceScript(name));
        }
        // iss_box (iss_key), iss_lamp, iss_map.
        WriteData("<inventory_subscreens>"
                  "<iss_box scene_folder='close' scene_file='iss_box.xml'>"
                  "<iss_key scene_folder='close' scene_file='iss_key.xml'/></iss_box>"
                  "<iss_lamp scene_folder='close' scene_file='iss_lamp.xml'/>"
                  "<iss_map scene_folder='close' scene_file='iss_map.xml'/>"
                  "</inventory_subscreens>");
        // Setup messages are cleared last, so the first Trace in a test sees only the test's own
        // script lines.
        parent = GUIManager::Instance()->CreateChildWindow(nullptr);
        MessageManager::Instance()->ClearMessages();
    }
    void TearDown() override
    {
        // The manager goes before the window it was built over; the plain Controls instance is
        // restored for the tests that follow.
        manager.reset();
        GUIManager::Instance()->DestroyWindow(parent);
        SceneTools::HoveredLayerRegistry::Instance().Clear();
        Controls::Instance(new Controls());
        folder.reset();
        GUIFixture::TearDown();
    }

    void WriteData(const std::string& text) const
    {
        folder->Write("data/inventory_scenes/inventory_subscreens.xml", text);
    }

    void Make()
    {
        // The three null arguments and the backslash path with its trailing separator are passed
        // as they stand. The scenes are started here because the constructor alone leaves the
        // players unstarted.
        manager = std::make_unique<InventorySubscreenManager>("data\\inventory_scenes\\", nullptr, nullptr, nullptr,
                                                              &variables, parent);
        for (size_t i = 0; i < manager->GetGroup()->GetCount(); ++i) {
            manager->GetGroup()->GetScenePlayer(i)->Start();
        }
    }

    void Frame(u32 milliseconds, LogicFrameState frame = LogicFrameState())
    {
        // The time is split into steps of at most 100 ms. For example, 250 becomes 100, 100, 50
        // and 10 stays a single step; every step passes the same frame state to the manager.
        for (u32 left = milliseconds; left > 0;) {
            const u32 step = left > 100 ? 100 : left;
            left -= step;
            StepFrame(step);
            manager->GetGroup()->Update();
            manager->Update(frame);
        }
    }

    Subscreen* Get(const std::string& name) const { return manager->Find(name); }
    // Get is dereferenced without a check, so the name must exist in the data.
    bool IsOpen(const std::string& name) const { return Get(name)->IsOpened(); }

    std::unique_ptr<LumoraTest::ScratchFolder> folder;
    PressingControls* controls = nullptr;
    SceneTools::SceneVariableManager variables;
    GUIWindow* parent = nullptr;
    std::unique_ptr<InventorySubscreenManager> manager;
};

} // namespace

TEST_F(InventorySubscreenTest, EverySubscreenLiesAboveTheOnesBefore)
{
    // A child of the parent window already at layer 700: the first subscreen starts there.
    GUIWindow* above = GUIManager::Instance()->CreateChildWindow(parent);
    // A child of the parent at layer 700 sets the floor that the first subscreen's window must
    // match.
    above->SetLayer(700);
    Make();
    ASSERT_EQ(manager->GetCount(), 4u);
    i32 expected = above->GetAbsoluteLayer();
    const char* order[] = {"iss_box", "iss_key", "iss_lamp", "iss_map"};
    for (size_t i = 0; i < 4; ++i) {
        Subscreen* subscreen = manager->GetSubscreen(i);
        EXPECT_EQ(subscreen->GetName(), order[i]);
        const SceneTools::ScenePlayer* scene = subscreen->GetScenePlayer();
        EXPECT_EQ(scene->GetWindow()->GetLayer(), expected) << order[i];
        EXPECT_EQ(manager->GetNameOfScene(scene), order[i]);
        // The next subscreen starts 10 above the span from this scene's window to its overlay. For
        // example, a window at 700 with its overlay at 720 moves the floor to 730.
        expected += scene->GetOverlayWindow()->GetAbsoluteLayer() - scene->GetWindow()->GetAbsoluteLayer() + 10;
    }
    // The key is nested inside the box in the data, so the box is its parent; top-level entries
    // have none.
    EXPECT_EQ(Get("iss_key")->GetParent(), Get("iss_box"));
    EXPECT_EQ(Get("iss_lamp")->GetParent(), nullptr);
    EXPECT_EQ(manager->GetNameOfScene(nullptr), "");

    // Without such a child the floor is 500.
    manager.reset();
    GUIManager::Instance()->DestroyWindow(above);
    Make();
    EXPECT_EQ(manager->GetSubscreen(0)->GetScenePlayer()->GetWindow()->GetLayer(), 500);
}

TEST_F(InventorySubscreenTest, SecondRequestWaitsUntilTheFirstCloses)
{
    Make();
    // No current one: the close request stays.
    variables.SetVariable("close_inventory_sub", "1");
    Frame(10);
    EXPECT_EQ(variables.GetVariable("close_inventory_sub"), "1");
    variables.SetVariable("close_inventory_sub", "");

    manager->Open("iss_lamp", 12.5f, 30.0f, false);
    EXPECT_EQ(Trace(), "iss_lamp-open 12.5 30");
    EXPECT_TRUE(IsOpen("iss_lamp"));
    // While iss_lamp is current this only becomes pending: no script runs and iss_map stays
    // closed.
    manager->Open("iss_map", 1.0f, 2.0f, true);
    EXPECT_EQ(Trace(), "");
    EXPECT_EQ(manager->GetCurrent(), Get("iss_lamp"));
    EXPECT_EQ(manager->GetPending(), Get("iss_map"));
    EXPECT_FALSE(IsOpen("iss_map"));
    Frame(300);

    // Closed through the variable: the pending one opens at the stored point.
    variables.SetVariable("close_inventory_sub", "1");
    Frame(10);
    EXPECT_FALSE(IsOpen("iss_lamp"));
    EXPECT_TRUE(IsOpen("iss_map"));
    EXPECT_EQ(manager->GetCurrent(), Get("iss_map"));
    EXPECT_EQ(manager->GetPending(), nullptr);
    EXPECT_EQ(variables.GetVariable("close_inventory_sub"), "");
    // The pending subscreen opens at the point stored by the first Open (12.5, 30), not at the (1,
    // 2) given with its own request. The close variable is emptied once it has been handled.
    EXPECT_EQ(Trace(), "iss_map-open 12.5 30");

    // The current one's close event; nothing closes.
    manager->FireCloseEventOfCurrent();
    EXPECT_EQ(Trace(), "iss_map-close 12.5 30");
    EXPECT_TRUE(IsOpen("iss_map"));
}

TEST_F(InventorySubscreenTest, CloseButtonOnlyFiresTheCloseEvent)
{
    Make();
    manager->Open("iss_lamp", 4.0f, 5.0f, false);
    manager->SetInputActive(true);
    Frame(300);
    EXPECT_EQ(Trace(), "iss_lamp-open 4 5");
    GUIButton* button = Get("iss_lamp")->GetCloseButton();
    // A press and then a release inside the button, 5 pixels past its corner, count as one click.
    const Vector2 inside = button->GetAbsolutePosition() + Vector2(5, 5);
    button->Update(inside, true, true);
    button->Update(inside, false, false);
    ASSERT_TRUE(button->WasClicked());

    // Paused or with the diary open the request waits.
    LogicFrameState paused;
    paused.paused = true;
    // A paused frame and a frame with the diary open both hold the click back; the close event
    // fires on the first plain frame.
    manager->Update(paused);
    LogicFrameState diary;
    diary.diaryOpen = true;
    manager->Update(diary);
    EXPECT_EQ(Trace(), "");
    manager->Update(LogicFrameState());
    EXPECT_EQ(Trace(), "iss_lamp-close 4 5");
    // The button only runs ON_CLOSE; the subscreen stays open and current.
    EXPECT_TRUE(IsOpen("iss_lamp"));
    EXPECT_EQ(manager->GetCurrent(), Get("iss_lamp"));
}

TEST_F(InventorySubscreenTest, SavedStateReopensChildAndParentAndClosesBackToIt)
{
    Make();
    SubscreenManagerState state;
    // With nothing open, both saved names are empty.
    manager->SaveState(state);
    EXPECT_EQ(state.currentName, "");
    EXPECT_EQ(state.parentName, "");

    state.currentName = "iss_key";
    state.parentName = "iss_box";
    state.point = Vector2(7.0f, 8.0f);
    Trace();
    // Loading opens both the key and its parent box without running either ON_OPEN, and restores
    // the opening point.
    manager->LoadState(state);
    EXPECT_EQ(Trace(), "");
    EXPECT_EQ(manager->GetCurrent(), Get("iss_key"));
    EXPECT_TRUE(IsOpen("iss_key"));
    EXPECT_TRUE(IsOpen("iss_box"));
    EXPECT_EQ(manager->GetOpeningPoint().x, 7.0f);

    SubscreenManagerState saved;
    manager->SaveState(saved);
    EXPECT_EQ(saved.currentName, "iss_key");
    EXPECT_EQ(saved.parentName, "iss_box");
    EXPECT_EQ(saved.point.y, 8.0f);

    // Closing the key hands "current" to the box.
    Frame(300);
    variables.SetVariable("close_inventory_sub", "1");
    Frame(10);
    EXPECT_EQ(manager->GetCurrent(), Get("iss_box"));
    EXPECT_TRUE(IsOpen("iss_box"));
}

TEST_F(InventorySubscreenTest, UnknownNamesAndBrokenData)
{
    Make();
    // A state naming a subscreen the data no longer has: logged, nothing opens.
    SubscreenManagerState state;
    state.currentName = "iss_gone";
    // An unknown current name logs one error and opens nothing. A known current name with an
    // unknown parent is also rejected, logging a second error about the parent.
    manager->LoadState(state);
    state.currentName = "iss_key";
    state.parentName = "iss_old";
    manager->LoadState(state);
    EXPECT_EQ(manager->GetCurrent(), nullptr);
    EXPECT_FALSE(IsOpen("iss_key"));
    const auto errors = LoggedLines(MessageManager::LevelError);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "SubscreenManager::LoadState: Current scene does not contain subscreen 'iss_gone'!");
    EXPECT_EQ(errors[1], "SubscreenManager::LoadState: Current scene does not contain subscreen (parent) 'iss_old'!");

    // Opening an unknown name is fatal, and the message quotes the name.
    EXPECT_NE(FatalOf([&] { manager->Open("iss_gone", 0, 0, false); }).find("'iss_gone'"), std::string::npos);
    // The manager is dropped before the data is rewritten, so the next Make reads the new file.
    manager.reset();

    WriteData("<inventory_subscreens><iss_box scene_folder='close'/></inventory_subscreens>");
    // An entry without a scene file is fatal, naming that entry.
    EXPECT_NE(FatalOf([&] { Make(); }).find("'iss_box'"), std::string::npos);
    std::filesystem::remove(folder->Path() / "data/inventory_scenes/inventory_subscreens.xml");
    // A missing data file must end the program with any fatal message.
    EXPECT_NE(FatalOf([&] { Make(); }), "<no fatal>");
}
