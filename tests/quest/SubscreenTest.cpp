/*
 * Exercises the subscreen manager on scenes written into a scratch folder. SetUp writes four
 * subscreen scenes, each with a script that traces its open and close. MakeManager builds a
 * manager from a nested subscreens element and starts every scene player it added to the group.
 * Frame then moves time in steps of at most 100 ms, updating the group before the manager in each
 * step, as the game loop would. Tests read the outcome from script traces (log lines starting with
 * '@'), the other log lines, each root window's alpha and enabled state, and the fatal texts
 * FatalOf catches.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileManager.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUIWindow.h"
#include "engine/platform/Controls.h"
#include "gametools/ScriptInitialiserBase.h"
#include "gametools/xml/XMLNode.h"
#include "gametools/xml/XMLParser.h"
#include "gui/support/GUIFixture.h"
#include "quest/LogicFrameState.h"
#include "quest/Subscreen.h"
#include "quest/SubscreenManager.h"
#include "quest/SubscreenManagerState.h"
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
using QuestEngine::LogicFrameState;
using QuestEngine::Subscreen;
using QuestEngine::SubscreenManager;
using QuestEngine::SubscreenManagerState;
using QuestTest::FatalOf;
using QuestTest::ParseText;
using QuestTest::PressingControls;
using QuestTest::LoggedLines;

namespace {

// A subscreen scene: a full-screen veil, a close button and one picture; its script traces
// "ON_OPEN" and "ON_CLOSE" as "@<name>-open" / "@<name>-close".
std::string SubscreenScene(const std::string& name, const std::string& closeType = "button",
                           bool veil = true, bool button = true)
{
    // The veil and the button can each be left out while the rest of the scene stays the same;
    // FatalTexts uses this to drop one of them.
    std::string layers;
    if (veil) {
        layers += "<nightveil position='0 0' size='800 600'/>";
    }
    if (button) {
        // Any type but "button" makes a layer that is not a GUIButton, which FatalTexts expects
        // the manager to reject.
        layers += "<close_button type='" + closeType + "' position='700 20' size='60 60'/>";
    }
    layers += "<picture position='200 150' size='400 300'/>";
    // The root element carries the subscreen's name and points to a script <name>.lua, which SetUp
    // writes in the same folder; SubscreenScene("box") gives
    // <box><layers>…</layers><maps/><scripts><s file_name='box.lua'/></scripts></box>.
    return "<" + name + "><layers>" + layers + "</layers><maps/><scripts><s file_name='" + name +
           ".lua'/></scripts></" + name + ">";
}

std::string TraceScript(const std::string& name)
{
    // The leading '@' is what separates these lines from the manager's own messages in Trace and
    // InfoLines.
    return "function ON_OPEN(s) Write('@" + name + "-open') end\n"
           "function ON_CLOSE(s) Write('@" + name + "-close') end\n";
}

// The "@..." lines since the log was last cleared, joined by blanks.
constexpr auto Trace = &QuestTest::ScriptTrace;

// The log's plain lines, without the scripts' traces.
std::vector<std::string> InfoLines()
{
    std::vector<std::string> lines;
    for (const std::string& line : LoggedLines(MessageManager::LevelMessage)) {
        // Testing for empty first keeps line[0] from reading an empty string; empty lines count as
        // plain lines.
        if (line.empty() || line[0] != '@') {
            lines.push_back(line);
        }
    }
    return lines;
}

class SubscreenTest : public GUITest::GUIFixture {
protected:
    void SetUp() override
    {
        GUIFixture::SetUp();
        // FileManager is rooted at this folder, so the relative data/scenes/close paths below and
        // the manager's "data\\scenes\\" prefix resolve inside it.
        folder = std::make_unique<LumoraTest::ScratchFolder>("subscreen");
        FileManager::Instance(new FileManager(folder->Wide(), L"", false));
        // Kept as its own pointer so tests can press keys on the same object the engine reads
        // through Controls::Instance.
        controls = new PressingControls();
        Controls::Instance(controls);
        // Hover state is global; clearing it keeps a hovered veil from one test from closing a
        // subscreen in the next.
        SceneTools::HoveredLayerRegistry::Instance().Clear();
        creator = std::make_unique<SceneTools::ScenePlayerCreatorBase>(nullptr, nullptr, nullptr, &variables, nullptr,
                                                                        &initialiser);
        group = std::make_unique<SceneTools::ScenePlayersGroup>(creator.get(), &events);
        // One scene and one trace script for each name that MakeManager's element refers to.
        for (const char* name : {"drawer", "box", "lid", "painting"}) {
            Write(std::string("data/scenes/close/") + name + ".xml", SubscreenScene(name));
            Write(std::string("data/scenes/close/") + name + ".lua", TraceScript(name));
        }
        // Setup's messages are dropped so the first Trace or InfoLines of a test sees only what
        // the test did.
        MessageManager::Instance()->ClearMessages();
    }
    void TearDown() override
    {
        // Reverse of construction: the manager was built on the group and the group on the
        // creator, so each goes before what it points to.
        manager.reset();
        group.reset();
        creator.reset();
        SceneTools::HoveredLayerRegistry::Instance().Clear();
        // A plain Controls replaces the pressing one before the next test installs its own.
        Controls::Instance(new Controls());
        folder.reset();
        GUIFixture::TearDown();
    }

    void Write(const std::string& path, const std::string& text) const { folder->Write(path, text); }

    // drawer (box (lid)), painting.
    void MakeManager()
    {
        // Document order gives the manager's order drawer, box, lid, painting. Nesting gives the
        // parents: box under drawer, lid under box, and painting with none.
        subscreens = ParseText(
            "<subscreens>"
            "<drawer scene_folder='close' scene_file='drawer.xml'>"
            "<box scene_folder='close' scene_file='box.xml'><lid scene_folder='close' scene_file='lid.xml'/></box>"
            "</drawer>"
            "<painting scene_folder='close' scene_file='painting.xml'/>"
            "</subscreens>");
        manager = std::make_unique<SubscreenManager>("data\\scenes\\", subscreens.get(), group.get(), nullptr);
        // Every scene player in the group is started here, before any frame runs; the group holds
        // just the four the manager created.
        for (size_t i = 0; i < group->GetCount(); ++i) {
            group->GetScenePlayer(i)->Start();
        }
    }

    // Frames of at most 100 ms (the timer counts a longer step as a thirtieth of a second).
    void Frame(u32 milliseconds, bool paused = false)
    {
        // Frame(250) runs three steps of 100, 100 and 50 ms.
        for (u32 left = milliseconds; left > 0;) {
            const u32 step = left > 100 ? 100 : left;
            left -= step;
            StepFrame(step);
            // The group is updated first, so a click or hover a scene sees in this step reaches
            // the manager in the same step.
            group->Update();
            LogicFrameState frame;
            // A paused frame lets a close request be recorded but not carried out, as
            // VeilAndCloseButtonCloseOnlyWhenNotPaused shows.
            frame.paused = paused;
            manager->Update(frame);
        }
    }

    // These helpers dereference the result, so they are only used with names from the subscreens
    // element.
    Subscreen* Get(const std::string& name) const { return manager->FindSubscreen(name); }
    f32 AlphaOf(const std::string& name) const { return Get(name)->GetScenePlayer()->GetWindow()->GetAlpha(); }
    bool EnabledOf(const std::string& name) const { return Get(name)->GetScenePlayer()->GetWindow()->IsEnabled(); }
    void Clear() { MessageManager::Instance()->ClearMessages(); }

    std::unique_ptr<LumoraTest::ScratchFolder> folder;
    PressingControls* controls = nullptr;
    SceneTools::SceneVariableManager variables;
    GameTools::ScriptInitialiserBase initialiser;
    SceneTools::SceneEventManager events;
    std::unique_ptr<SceneTools::ScenePlayerCreatorBase> creator;
    std::unique_ptr<SceneTools::ScenePlayersGroup> group;
    std::unique_ptr<GameTools::XMLNode<char>> subscreens;
    std::unique_ptr<SubscreenManager> manager;
};

} // namespace

TEST_F(SubscreenTest, LayersFromSpansAndHiddenAtStart)
{
    MakeManager();
    ASSERT_EQ(manager->GetCount(), 4u);
    EXPECT_EQ(group->GetCount(), 4u);
    const char* order[] = {"drawer", "box", "lid", "painting"};
    // The first root sits on layer 500, and each next one starts 10 above the end of the one
    // before; if drawer's span were 3, box would sit on 513.
    i32 expected = 500;
    for (size_t i = 0; i < 4; ++i) {
        Subscreen* subscreen = manager->GetSubscreen(i);
        EXPECT_EQ(subscreen->GetName(), order[i]);
        EXPECT_EQ(group->FindScenePlayer(order[i]), subscreen->GetScenePlayer());
        GUIWindow* root = subscreen->GetScenePlayer()->GetWindow();
        EXPECT_EQ(root->GetLayer(), expected) << order[i];
        EXPECT_EQ(root->GetAlpha(), 0.0f);
        EXPECT_FALSE(root->IsEnabled());
        EXPECT_GT(subscreen->GetLayerSpan(), 0);
        expected += subscreen->GetLayerSpan() + 10;
    }
    EXPECT_EQ(Get("box")->GetParent(), Get("drawer"));
    EXPECT_EQ(Get("lid")->GetParent(), Get("box"));
    EXPECT_EQ(Get("painting")->GetParent(), nullptr);
    // An index equal to the count gives null rather than a subscreen.
    EXPECT_EQ(manager->GetSubscreen(4), nullptr);
    EXPECT_EQ(manager->GetSubscreenNameOfPlayer(Get("box")->GetScenePlayer()), "box");
    EXPECT_EQ(manager->GetSubscreenNameOfPlayer(nullptr), "");
    // With four subscreens, LoadNext reports false on the first three calls and true from the
    // fourth on, and it stays true after that.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(manager->LoadNext());
    }
    EXPECT_TRUE(manager->LoadNext());
    EXPECT_TRUE(manager->LoadNext());

    // A location without subscreens loads at once and saves empty names.
    SubscreenManager none("data\\scenes\\", nullptr, group.get(), nullptr);
    // With a null element there is nothing to load, so the first call already reports true.
    EXPECT_TRUE(none.LoadNext());
    SubscreenManagerState state;
    state.currentName = "x";
    state.parentName = "y";
    // SaveState overwrites both names even when nothing is open, so the values set above do not
    // survive.
    none.SaveState(state);
    EXPECT_EQ(state.currentName, "");
    EXPECT_EQ(state.parentName, "");
}

TEST_F(SubscreenTest, OpenFadeNestAndClose)
{
    MakeManager();
    manager->OpenSubscreen("drawer", true);
    EXPECT_EQ(Trace(), "drawer-open");
    EXPECT_EQ(InfoLines(), std::vector<std::string>{"Opening 'drawer' subscreen..."});
    EXPECT_EQ(manager->GetCurrent(), Get("drawer"));
    EXPECT_TRUE(manager->IsAnyOpen());

    // Fades at 4 per second; enabled once above 0.0001.
    Frame(100);
    // 100 ms at 4 per second gives 0.4, well above the enabling threshold.
    EXPECT_NEAR(AlphaOf("drawer"), 0.4f, 1e-5f);
    EXPECT_TRUE(EnabledOf("drawer"));
    // Another 200 ms would reach 1.2, but alpha is held at 1.
    Frame(200);
    EXPECT_EQ(AlphaOf("drawer"), 1.0f);

    // A child open: the parent's controls and scene are off, and stay off while it shows.
    Clear();
    // Opening a child turns off the parent's close button and veil at once, before any frame.
    manager->OpenSubscreen("box", false);
    EXPECT_EQ(Trace(), "box-open");
    EXPECT_FALSE(Get("drawer")->GetCloseButton()->IsEnabled());
    EXPECT_FALSE(Get("drawer")->GetVeilLayer()->IsEnabled());
    Frame(300);
    EXPECT_EQ(AlphaOf("box"), 1.0f);
    // The parent window itself is off while the child shows, yet keeps full alpha behind it.
    EXPECT_FALSE(EnabledOf("drawer"));
    EXPECT_EQ(AlphaOf("drawer"), 1.0f);

    // Closed: "ON_CLOSE", the parent current and restored; the child fades out in a quarter second.
    Clear();
    manager->CloseCurrent();
    EXPECT_EQ(Trace(), "box-close");
    EXPECT_EQ(InfoLines(), std::vector<std::string>{"Closing 'box' subscreen..."});
    EXPECT_EQ(manager->GetCurrent(), Get("drawer"));
    // The parent's close button is back on as soon as the child closes, before any frame.
    EXPECT_TRUE(Get("drawer")->GetCloseButton()->IsEnabled());
    // After 100 ms the closing box still has alpha left and stays enabled; after 250 ms in all it
    // reaches 0 and is disabled.
    Frame(100);
    EXPECT_TRUE(EnabledOf("drawer"));
    EXPECT_TRUE(EnabledOf("box"));
    Frame(150);
    EXPECT_EQ(AlphaOf("box"), 0.0f);
    EXPECT_FALSE(EnabledOf("box"));

    // A second close calls nothing and keeps the current one.
    Clear();
    // box is already closed, so this close runs no script and leaves drawer current.
    manager->CloseSubscreen("box");
    EXPECT_EQ(Trace(), "");
    EXPECT_EQ(manager->GetCurrent(), Get("drawer"));

    // The close-enabled byte drives the current subscreen's controls.
    manager->SetCloseEnabled(false);
    Frame(10);
    EXPECT_FALSE(Get("drawer")->GetCloseButton()->IsEnabled());
    manager->SetCloseEnabled(true);
    Frame(10);
    EXPECT_TRUE(Get("drawer")->GetCloseButton()->IsEnabled());

    // Every subscreen scene that defines the function.
    Clear();
    // Called on every subscreen in manager order, open or closed, as long as its scene defines the
    // function.
    manager->CallScriptFunction("ON_OPEN");
    EXPECT_EQ(Trace(), "drawer-open box-open lid-open painting-open");
}

TEST_F(SubscreenTest, VeilAndCloseButtonCloseOnlyWhenNotPaused)
{
    MakeManager();
    manager->OpenSubscreen("painting", false);
    Frame(300);
    Subscreen* painting = Get("painting");
    // The veil hovered and MOUSE1 down.
    painting->GetVeilLayer()->GetWindow()->SetHovered(true);
    controls->Press("MOUSE1", true);
    // Paused: the request is seen but the subscreen stays open; the unpaused frame after it closes
    // the subscreen.
    Frame(10, true);
    EXPECT_TRUE(painting->IsCloseRequested());
    EXPECT_TRUE(painting->IsOpened());
    Clear();
    Frame(10);
    EXPECT_FALSE(painting->IsOpened());
    EXPECT_EQ(Trace(), "painting-close");
    EXPECT_FALSE(manager->IsAnyOpen());
    // Releasing the mouse button and the hover keeps the next open from closing at once.
    controls->Press("MOUSE1", false);
    painting->GetVeilLayer()->GetWindow()->SetHovered(false);

    // The close button's click.
    manager->OpenSubscreen("painting", false);
    Frame(300);
    GUIButton* button = painting->GetCloseButton();
    const Vector2 inside = button->GetAbsolutePosition() + Vector2(5, 5);
    // A press and then a release inside the button make one click.
    button->Update(inside, true, true);
    button->Update(inside, false, false);
    ASSERT_TRUE(button->WasClicked());
    EXPECT_TRUE(painting->IsCloseRequested());
    // With the scene's input off, a clicked button no longer counts as a close request; turning
    // input back on restores it.
    painting->GetScenePlayer()->SetInputEnabled(false);
    EXPECT_FALSE(painting->IsCloseRequested());
    painting->GetScenePlayer()->SetInputEnabled(true);
    LogicFrameState paused;
    paused.paused = true;
    // Only the manager is updated here; a paused update keeps the subscreen open and a normal one
    // closes it.
    manager->Update(paused);
    EXPECT_TRUE(painting->IsOpened());
    manager->Update(LogicFrameState());
    EXPECT_FALSE(painting->IsOpened());
}

TEST_F(SubscreenTest, CloseAllAndSavedState)
{
    MakeManager();
    manager->OpenSubscreen("drawer", false);
    manager->OpenSubscreen("box", false);
    manager->OpenSubscreen("lid", false);
    SubscreenManagerState state;
    // The saved names are the current subscreen and its parent only, not the whole chain.
    manager->SaveState(state);
    EXPECT_EQ(state.currentName, "lid");
    EXPECT_EQ(state.parentName, "box");
    Clear();
    // Closes from the current one up through its parents, running each ON_CLOSE in that order.
    manager->CloseAll();
    EXPECT_EQ(Trace(), "lid-close box-close drawer-close");
    EXPECT_FALSE(manager->IsAnyOpen());
    // Closed and fading: nothing to save.
    manager->SaveState(state);
    EXPECT_EQ(state.currentName, "");
    EXPECT_EQ(state.parentName, "");

    // A script closed the parent first: the closed current one hands on to its parent and the loop
    // ends.
    manager->OpenSubscreen("drawer", false);
    manager->OpenSubscreen("box", false);
    manager->OpenSubscreen("lid", false);
    // Closing the parents by name leaves lid current; CloseAll then closes only lid and stops,
    // because its parents are already closed.
    manager->CloseSubscreen("box");
    manager->CloseSubscreen("drawer");
    EXPECT_EQ(manager->GetCurrent(), Get("lid"));
    Clear();
    manager->CloseAll();
    EXPECT_EQ(Trace(), "lid-close");
    EXPECT_FALSE(manager->IsAnyOpen());
    for (size_t i = 0; i < manager->GetCount(); ++i) {
        EXPECT_FALSE(manager->GetSubscreen(i)->IsOpened());
    }

    // Restoring opens the current one and its parent, without scripts.
    state.currentName = "lid";
    state.parentName = "box";
    Clear();
    manager->LoadState(state);
    EXPECT_EQ(Trace(), "");
    EXPECT_EQ(manager->GetCurrent(), Get("lid"));
    EXPECT_TRUE(Get("lid")->IsOpened());
    EXPECT_TRUE(Get("box")->IsOpened());
    EXPECT_FALSE(Get("drawer")->IsOpened());
    // After 300 ms lid shows on top, and box, as its parent, is disabled under it.
    Frame(300);
    EXPECT_FALSE(EnabledOf("box"));
    EXPECT_TRUE(EnabledOf("lid"));
}

TEST_F(SubscreenTest, FatalTexts)
{
    MakeManager();
    SubscreenManagerState state;
    // "cellar" is not in the subscreens element, so each call that looks it up ends in a fatal
    // with its own text.
    state.currentName = "cellar";
    EXPECT_EQ(FatalOf([&] { manager->OpenSubscreen("cellar", false); }),
              "Cannot open subscreen 'cellar'. Subscreen does not exist in levels.xml!");
    EXPECT_EQ(FatalOf([&] { manager->CloseSubscreen("cellar"); }), "CloseSubscreen: Cannot find subscreen 'cellar'!");
    EXPECT_EQ(FatalOf([&] { manager->LoadState(state); }),
              "SubscreenManager::LoadState: Current scene does not contain subscreen 'cellar'!");
    // An empty current name with an unknown parent still fails, so the parent name is checked on
    // its own.
    state.currentName = "";
    state.parentName = "attic";
    EXPECT_EQ(FatalOf([&] { manager->LoadState(state); }),
              "SubscreenManager::LoadState: Current scene does not contain subscreen (parent) 'attic'!");

    struct Case {
        std::string scene;
        std::string fatal;
    };
    // Each scene leaves out or changes one part, and the manager's constructor raises the fatal
    // while loading it.
    const Case cases[] = {
        {SubscreenScene("bad", "button", true, false), "Subscreen 'bad' does not contain close button"},
        {SubscreenScene("bad", "window"), "Close button layer 'close_button' in subscreen 'bad' is not a GUIButton"},
        {SubscreenScene("bad", "button", false, true), "Subscreen 'bad' does not contain 'nightveil' layer"},
    };
    for (const Case& c : cases) {
        // The same files are rewritten for each case with an empty script, so only the scene
        // differs between cases.
        Write("data/scenes/close/bad.xml", c.scene);
        Write("data/scenes/close/bad.lua", "");
        auto element = ParseText("<subscreens><bad scene_folder='close' scene_file='bad.xml'/></subscreens>");
        EXPECT_EQ(FatalOf([&] { SubscreenManager bad("data\\scenes\\", element.get(), group.get(), nullptr); }), c.fatal);
    }
}
