/*
 * These tests cover the ScenePlayer lifecycle and the parts built around it. They check run states
 * and the order of script callbacks in each frame, saving and restoring through SceneState,
 * loading scripts and calling them through the script manager, and fatal load errors, including a
 * load done in steps. They also check length limits on names a snapshot keeps, embedded scenes
 * opened and closed by host layers, groups of players that share an event manager, and the
 * hovered-layer registry that decides clicks across scenes. TracingScript makes each callback
 * write a tag that Trace reads back, so a test can compare callback order as one text.
 * RecordingKeeper keeps snapshots in memory and records the order of store and restore calls.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Config.h"
#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/gui/GUIWindow.h"
#include "engine/platform/Controls.h"
#include "engine/support/ErrorMessage.h"
#include "framework/ProfileBase.h"
#include "gametools/LuaScript.h"
#include "gametools/ScriptInitialiserBase.h"
#include "gui/support/GUIFixture.h"
#include "scene/HoveredLayerRegistry.h"
#include "scene/SceneEffectsManager.h"
#include "scene/SceneEvent.h"
#include "scene/SceneLayer.h"
#include "scene/ScenePlayer.h"
#include "scene/ScenePlayerCreatorBase.h"
#include "scene/ScenePlayersGroup.h"
#include "scene/SceneScriptManager.h"
#include "scene/SceneState.h"
#include "scene/SceneTimerManager.h"
#include "scene/SceneVariableManager.h"
#include "scene/support/PlayerFixture.h"
#include "scene/support/SceneFiles.h"

using namespace LumoraEngine;
using LumoraTest::MessageOf;
using SceneTests::LoggedErrors;
using SceneTests::PressingControls;
using SceneTests::Scene;
using SceneTests::SceneFiles;
using SceneTests::ScriptsOf;
using SceneTests::Trace;
using SceneTools::EmbeddedSceneRecord;
using SceneTools::HoveredLayerRegistry;
using SceneTools::SceneEvent;
using SceneTools::SceneEventManager;
using SceneTools::SceneLayer;
using SceneTools::ScenePlayer;
using SceneTools::ScenePlayerCreatorBase;
using SceneTools::ScenePlayersGroup;

namespace {

// A script that writes "@<tag>-<function>" for init, startup and update, and "@<tag>-load" when run.
std::string TracingScript(const std::string& tag)
{
    // "init" adds "!" to its tag unless its argument is the global "scene" userdata, so a plain
    // "s-init" in a trace also shows that the player was bound as "scene".
    return "Write('@" + tag + "-load')\n"
           "function init(s) Write('@" + tag + "-init' .. (s == scene and type(s) == 'userdata' and '' or '!')) end\n"
           "function startup(s) Write('@" + tag + "-startup') end\n"
           "function update(s) Write('@" + tag + "-update') end\n";
}

// A profile that keeps scene snapshots in memory by name and lists the names it was asked for.
class RecordingKeeper : public GameFramework::ProfileBase {
public:
    explicit RecordingKeeper(const std::wstring& folder) : ProfileBase(ModeNew, L"keeper", folder, false, "TESTP", 1) {}

    // A snapshot is created once for each name from the player's own CreateState, and every later
    // store saves over it.
    void StoreSceneStateInMemory(ScenePlayer* player, const std::wstring& name) override
    {
        calls.push_back("store " + WideToString(name));
        auto& state = states[name];
        if (state == nullptr) {
            state.reset(player->CreateState());
        }
        player->SaveState(*state);
    }
    // Every restore is recorded, but one is loaded only if a store with that name came first; the
    // first opening of an embedded scene therefore finds nothing and keeps its fresh state.
    void RestoreSceneState(ScenePlayer* player, const std::wstring& name) override
    {
        calls.push_back("restore " + WideToString(name));
        if (states.count(name) != 0) {
            player->LoadState(*states[name]);
        }
    }
    // The file-based methods do nothing, so only the in-memory path is exercised.
    void SaveSceneState(ScenePlayer*, const std::wstring&) override {}
    void LoadSceneState(ScenePlayer*, const std::wstring&) override {}
    void FlushSceneStates() override {}

    std::vector<std::string> calls;
    // Keyed by the name the player is asked to store under, for example "s.a.b" for an embedded
    // scene.
    std::map<std::wstring, std::unique_ptr<SceneTools::SceneState>> states;
};

class ScenePlayerTest : public SceneTests::PlayerFixture {
protected:
    ScenePlayerTest() : PlayerFixture("scene_player") {}
};

} // namespace

TEST_F(ScenePlayerTest, FrameOrderAndRunStates)
{
    Write("data/scenes/s.lua", TracingScript("s"));
    Write("data/scenes/s.xml", Scene("s", "<a/>", ScriptsOf("s.lua")));
    auto player = Make("data\\scenes\\s.xml");
    EXPECT_EQ(player->GetName(), "s");
    EXPECT_EQ(player->GetRunState(), ScenePlayer::Stopped);
    // The "_init" event exists as soon as the player is made, but it is fired only in the first
    // running frame.
    SceneEvent* init = player->GetEventManager()->FindEvent("_init");
    ASSERT_NE(init, nullptr);

    // Never started: nothing runs, the scripts are not read yet.
    Frame(*player);
    EXPECT_EQ(Trace(), "");
    EXPECT_FALSE(player->AreScriptsLoaded());

    // Start runs the script file, so its top-level Write appears, but "init" and "_init" wait for
    // the first frame.
    player->Start();
    EXPECT_EQ(Trace(), "s-load");
    EXPECT_FALSE(init->IsFired());
    Frame(*player);
    EXPECT_EQ(Trace(), "s-init s-startup s-update");
    EXPECT_TRUE(init->IsFired());
    // Each Frame advances scene time by 0.1, so after one frame it is 0.1.
    EXPECT_NEAR(player->GetSceneTime(), 0.1f, 1e-4f);
    Frame(*player);
    EXPECT_EQ(Trace(), "s-update");

    // Start on a running scene: "startup" again, the time goes on.
    player->Start();
    Frame(*player);
    EXPECT_EQ(Trace(), "s-startup s-update");
    EXPECT_NEAR(player->GetSceneTime(), 0.3f, 1e-4f);

    // Start on a paused scene keeps it paused; nothing runs until it resumes.
    player->SetPaused(true);
    player->Start();
    EXPECT_EQ(player->GetRunState(), ScenePlayer::Paused);
    Frame(*player);
    EXPECT_EQ(Trace(), "");
    EXPECT_NEAR(player->GetSceneTime(), 0.3f, 1e-4f);
    // The "startup" that Start asked for while paused runs in the first frame after resuming.
    player->SetPaused(false);
    Frame(*player);
    EXPECT_EQ(Trace(), "s-startup s-update");

    // Stop, then Start: a fresh start with "init" and the time from 0.
    player->Stop();
    player->Start();
    Frame(*player);
    EXPECT_EQ(Trace(), "s-init s-startup s-update");
    EXPECT_NEAR(player->GetSceneTime(), 0.1f, 1e-4f);
    EXPECT_EQ(LoggedErrors(), "");
}

TEST_F(ScenePlayerTest, RestoredRunningSceneNeitherInitialisesNorFiresInitAgain)
{
    Write("data/scenes/s.lua", TracingScript("s"));
    Write("data/scenes/s.xml", Scene("s", "<a/>", ScriptsOf("s.lua")));
    auto first = Make("data\\scenes\\s.xml");
    // After two frames the saved state holds scene time 0.2, together with a variable, a timer and
    // a hidden layer.
    first->Start();
    Frame(*first);
    Frame(*first);
    first->SetVariable("v", "kept");
    first->CreateTimer("t", 5.0f);
    first->FindLayer("a")->SetVisible(false);
    std::unique_ptr<SceneTools::SceneState> state(first->CreateState());
    ASSERT_NE(state->GetVariables(), nullptr);
    first->SaveState(*state);
    EXPECT_EQ(state->GetRunState(), ScenePlayer::Running);
    // The first player is gone before the second reads the file, so nothing can pass between them
    // except the saved state.
    first.reset();
    const std::wstring file = (files->Folder().Path() / "s.scf").wstring();
    ASSERT_TRUE(state->Save(file));
    // Calling Trace here empties the trace of everything the first player wrote.
    Trace();

    auto second = Make("data\\scenes\\s.xml");
    std::unique_ptr<SceneTools::SceneState> read(second->CreateState());
    ASSERT_TRUE(read->Load(file));
    // Loading the state alone sets the run state and contents without Start, so the time is back
    // to 0.2.
    second->LoadState(*read);
    EXPECT_EQ(second->GetRunState(), ScenePlayer::Running);
    EXPECT_NEAR(second->GetSceneTime(), 0.2f, 1e-4f);
    EXPECT_EQ(second->GetVariable("v"), "kept");
    EXPECT_EQ(second->GetTimerManager()->GetTimerCount(), 1u);
    EXPECT_FALSE(second->FindLayer("a")->IsVisible());
    // Started as the game does after restoring: "startup" again, no "init" and no "_init".
    second->Start();
    Frame(*second);
    EXPECT_EQ(Trace(), "s-load s-startup s-update");
    EXPECT_FALSE(second->GetEventManager()->FindEvent("_init")->IsFired());
    EXPECT_EQ(second->GetRunState(), ScenePlayer::Running);

    // A shared store is not the scene's to save.
    SceneTools::SceneVariableManager shared;
    // With a variable manager handed in, the snapshot has no variables part, while the scene name
    // is still kept.
    auto sharing = Make("data\\scenes\\s.xml", &shared);
    std::unique_ptr<SceneTools::SceneState> none(sharing->CreateState());
    EXPECT_EQ(none->GetVariables(), nullptr);
    EXPECT_EQ(none->GetSceneName(), "s");
}

TEST_F(ScenePlayerTest, ScriptsMemoryLineWhileTheVariableIsSet)
{
    // The global "big" keeps a 300000-byte string alive, which puts the reported use at about 0.3
    // MB.
    Write("data/scenes/s.lua", "big = string.rep('x', 300000)\n");
    Write("data/scenes/s.xml", Scene("s", "", ScriptsOf("s.lua")));
    auto player = Make("data\\scenes\\s.xml");
    player->Start();
    // The log is cleared on each read, so a later read sees only lines written since the last one.
    const auto memoryLines = [] {
        std::vector<std::string> lines;
        MessageManager* log = MessageManager::Instance();
        for (u32 i = 0; i < log->GetMessageCount(); ++i) {
            const std::string text = WideToString(log->GetMessage(i).text);
            if (text.find("Scripts Memory Used") != std::string::npos) {
                lines.push_back(text);
            }
        }
        log->ClearMessages();
        return lines;
    };
    // Not registered: reads as false.
    Frame(*player);
    EXPECT_TRUE(memoryLines().empty());
    bool* flag = nullptr;
    // The registration hands back a pointer to the flag's storage, and setting it through that
    // pointer turns the printing on.
    Config::Instance()->RegisterBool("d_print_frame_scripts_memory", VariableBool, false, false, &flag, "0", false);
    *flag = true;
    // In every run state.
    player->Stop();
    Frame(*player);
    const std::vector<std::string> lines = memoryLines();
    *flag = false;
    Config::Instance()->Unregister("d_print_frame_scripts_memory");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(0, 30), "Scene 's' Scripts Memory Used:");
    EXPECT_EQ(lines[0].substr(lines[0].size() - 3), " Mb");
    // The prefix takes 30 characters and a space follows it, so the number starts at index 31, and
    // stof stops at " Mb".
    const float megabytes = std::stof(lines[0].substr(31));
    EXPECT_GE(megabytes, 0.28f);
    EXPECT_LT(megabytes, 1.0f);
}

TEST_F(ScenePlayerTest, ScriptsElementReadAtEveryStartUntilThere)
{
    Write("data/scenes/late.lua", TracingScript("late"));
    Write("data/scenes/s.xml", Scene("s", "<a/>"));
    auto player = Make("data\\scenes\\s.xml");
    // Without a scripts element, Start loads nothing and raises no error, however often it runs.
    player->Start();
    player->Start();
    EXPECT_FALSE(player->AreScriptsLoaded());
    Frame(*player);
    EXPECT_EQ(Trace(), "");

    // The element appears: the next Start reads it.
    GameTools::XMLNode<char>* scripts = player->GetRootNode()->AddChild("scripts", nullptr);
    scripts->AddChild("one", nullptr)->SetAttribute("file_name", "late.lua");
    player->Start();
    EXPECT_TRUE(player->AreScriptsLoaded());
    Frame(*player);
    EXPECT_EQ(Trace(), "late-load late-startup late-update");
}

TEST_F(ScenePlayerTest, ScriptManagerCallsEveryScriptInKeyOrder)
{
    Write("data/scenes/b.lua", "function hit(s, t, n) Write('@b-hit' .. (t or '') .. (n or '')) end\n");
    Write("data/scenes/a.lua",
          "function hit(s) Write('@a-hit ' .. helper()) end\nfunction boom(s) error('boom') end\n"
          "function startup(s) Write('@a-startup') end\nWrite('@a-load')\n");
    Write("data/scenes/lib/extra.lua", "function helper() return 'extra' end\n");
    Write("data/scenes/x/same.lua", "function hit(s) Write('@x-hit') end\n");
    Write("data/scenes/y/same.lua", "function hit(s) Write('@y-hit') end\nfunction boom(s) Write('@y-boom') end\n");
    Write("data/scenes/s.xml",
          Scene("s", "<a/>",
                "<scripts><first file_name='b.lua'/><second file_name='a.lua'><x file_name='lib/extra.lua'/></second>"
                "<third file_name='x/same.lua'/><fourth file_name='y/same.lua'/>"
                "<nameless><x file_name='x/same.lua'/></nameless></scripts>"));
    auto player = Make("data\\scenes\\s.xml");
    player->Start();
    SceneTools::SceneScriptManager& scripts = *player->GetScriptManager();
    // Scripts are keyed by file name without folder, so the two "same.lua" files take one slot,
    // giving a.lua, b.lua and same.lua. The file nested under a.lua's entry is loaded into a.lua's
    // script, which is why "helper" is found there.
    EXPECT_EQ(scripts.GetScriptCount(), 3u);
    EXPECT_EQ(Trace(), "a-load");

    player->CallScriptFunction("hit");
    // Calls go in key order a.lua, b.lua, same.lua, not in element order, and the "same.lua" that
    // answers is y/same.lua.
    EXPECT_EQ(Trace(), "a-hit extra b-hit y-hit");
    // The extra arguments reach each script's function; only b.lua uses them and writes "t" and
    // 2.5 after its tag.
    scripts.CallFunction("hit", "t", 2.5f);
    EXPECT_EQ(Trace(), "a-hit extra b-hitt2.5 y-hit");
    // A function no script defines is skipped without a message when called this way.
    player->CallScriptFunction("nothing");
    EXPECT_EQ(Trace(), "");
    EXPECT_TRUE(player->HasScriptFunction("helper"));
    EXPECT_FALSE(player->HasScriptFunction("nothing"));
    EXPECT_NE(player->GetScript("same.lua"), nullptr);
    // Lookup uses the bare file name, so a path with a folder finds nothing.
    EXPECT_EQ(player->GetScript("x/same.lua"), nullptr);
    EXPECT_GT(scripts.GetMemoryUsage(), 0u);

    // A Lua error is reported and the next script still runs.
    player->CallScriptFunction("boom");
    EXPECT_NE(LoggedErrors().find("Lua script: Error in file \"data\\scenes\\a.lua\""), std::string::npos);
    EXPECT_EQ(Trace(), "y-boom");

    // With the second argument true, a function that no script holds is fatal.
    EXPECT_EQ(WideToString(MessageOf([&] { scripts.CallFunction("nothing", true); })),
              "Scene 's': cannot find any script containing function 'nothing'");

    // Reloading runs the files again, binds "scene" again and brings "startup" back.
    Frame(*player);
    EXPECT_EQ(Trace(), "a-startup");
    Frame(*player);
    EXPECT_EQ(Trace(), "");
    // Reloading runs every file again at once, and the following frame calls "startup" again.
    player->ReloadScripts();
    EXPECT_EQ(Trace(), "a-load");
    Frame(*player);
    EXPECT_EQ(Trace(), "a-startup");
    GameTools::LuaScript* a = player->GetScript("a.lua");
    ASSERT_TRUE(a->RunString("if type(scene) == 'userdata' then Write('@bound') end"));
    EXPECT_EQ(Trace(), "bound");
}

TEST_F(ScenePlayerTest, BadScenesAreFatal)
{
    struct Case {
        const char* what;
        std::string scene;
        bool start;
        std::string message;
    };
    // Every load failure names the scene file, also those raised below the scene player.
    const std::string loading = "Scene 'data\\scenes\\bad.xml': Error loading: ";
    // 255 characters is one more than a snapshot keeps, and each message shows the first 40
    // followed by "...".
    const std::string longName(255, 'n');
    const std::string kept = "' has 255 characters (a saved state keeps at most 254)";
    const Case cases[] = {
        {"no maps", "<s><layers/></s>", false, "Scene 'data\\scenes\\bad.xml': Does not contain 'maps' node!"},
        {"a map twice", "<s><layers/><maps><m/><n/><m/></maps></s>", false,
         "Scene 'data\\scenes\\bad.xml': Map 'm' is duplicated!"},
        {"a layer path twice", Scene("s", "<a/><a/>"), false, loading + "Duplicate layer found 'a'!"},
        // Text between layers is read as layers without a name, as the scene format has it.
        {"text between layers", Scene("s", "<a/>text<b/>more"), false, loading + "Duplicate layer found ''!"},
        {"no layers", "<s><maps/></s>", false,
         loading + "(SceneLayerContainer::LoadLayers): node 'sdoesn't have child 'layers'"},
        {"an unknown sub-animation", Scene("s", "<a/>", "<animations><go><Fade/></go></animations>"), false,
         loading + "SceneSubAnimationDescription: Unknown 'Fade' animation type"},
        {"a script that cannot be read", Scene("s", "", ScriptsOf("missing.lua")), true,
         "ScenePlayer::Start() - Can't load script for scene: data\\scenes\\bad.xml"},
        // Names a snapshot keeps are refused at load when it could not hold them.
        {"a long scene name", Scene(longName, "<a/>"), false,
         loading + "Scene name '" + longName.substr(0, 40) + "..." + kept},
        {"a long layer name", Scene("s", "<" + longName + "/>"), false,
         loading + "Layer name '" + longName.substr(0, 40) + "..." + kept},
        {"a long cursor", Scene("s", "<a cursor='" + longName + "'/>"), false,
         loading + "Layer 'a': \"cursor\" '" + longName.substr(0, 40) + "..." + kept},
        {"a long embedded-scene word",
         Scene("s", "<a/>", "<animations><open><scene_player scene_player_state='" + longName + "'/></open></animations>"),
         false, loading + "Animation 'open': scene_player \"scene_player_state\" '" + longName.substr(0, 40) + "..." + kept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("data/scenes/bad.xml", c.scene);
        // Windows are counted before each case so the check after it can confirm that the failed
        // constructor left none behind.
        const size_t windows = gui->GetWindows().size();
        const std::wstring message = MessageOf([&] {
            // The player is made and dropped inside the captured action, so a fatal error in the
            // constructor or in Start ends up as the message.
            auto player = Make("data\\scenes\\bad.xml");
            if (c.start) {
                player->Start();
            }
        });
        EXPECT_EQ(WideToString(message), c.message);
        // A fatal constructor leaves no window behind.
        EXPECT_EQ(gui->GetWindows().size(), windows);
    }

    // Update before the load has finished, and every operation on the layers: each fails the same way,
    // naming itself, also half-way through the load.
    Write("data/scenes/late.xml", Scene("late", "<a/>"));
    auto finished = Make("data\\scenes\\late.xml");
    // A fully loaded player supplies the state used by the SaveState and LoadState calls below.
    const std::unique_ptr<SceneTools::SceneState> state(finished->CreateState());
    // This player is made to load in steps, each taken by a ContinueLoading call, as the loop
    // below drives it.
    auto player = Make("data\\scenes\\late.xml", nullptr, true);
    const std::pair<const char*, std::function<void()>> operations[] = {
        {"Update", [&] { player->Update(); }},
        {"CreateState", [&] { delete player->CreateState(); }},
        {"SaveState", [&] { player->SaveState(*state); }},
        {"LoadState", [&] { player->LoadState(*state); }},
        {"FindLayer", [&] { player->FindLayer("a"); }},
    };
    for (int step = 0; step < 3; ++step) { // nothing read yet, the file read, the layer container made
        for (const auto& [operation, call] : operations) {
            // Before the file is read the scene has no name yet, so step 0 names it as ''; later
            // steps name it "late".
            EXPECT_EQ(WideToString(MessageOf(call)), std::string("Scene '") + (step == 0 ? "" : "late") +
                                                         "': Trying to call " + operation +
                                                         "() but the scene is not completely loaded yet!")
                << step;
        }
        // ContinueLoading answers false while the load is unfinished, and each call takes one
        // step.
        EXPECT_FALSE(player->ContinueLoading());
    }
    // The three calls in the loop, the last one that answers true, and those of the while loop add
    // up to at least five steps.
    int steps = 4; // the three calls above and the last one
    while (!player->ContinueLoading()) {
        ++steps;
    }
    EXPECT_GE(steps, 5);
    // Once finished, ContinueLoading keeps answering true, and Update no longer fails; "<no
    // error>" is what MessageOf gives when nothing fatal was raised.
    EXPECT_TRUE(player->ContinueLoading());
    EXPECT_EQ(WideToString(MessageOf([&] { player->Update(); })), "<no error>");
    EXPECT_EQ(player->GetName(), "late");
}

// Names that reach a snapshot while the scene runs (a script's timer, a scene variable read into a
// stored attribute, the name a creator gives) are refused as they arrive, naming the scene file, so
// no later save of the scene fails.
TEST_F(ScenePlayerTest, NamesASnapshotCannotKeepAreRefusedWhenTheyArrive)
{
    // Within the animations, "%c%" and "%w%" are replaced by scene variables c and w when played,
    // so a long name can arrive through a variable after the scene has loaded.
    Write("data/scenes/s.xml",
          Scene("s", "<a/>", "<animations><point><window cursor='%c%'/></point><open><scene_player "
                             "scene_player_state='%w%'/></open></animations>"));
    auto player = Make("data\\scenes\\s.xml");
    const std::string longName(255, 'n');
    player->SetVariable("c", longName);
    player->SetVariable("w", longName);
    // Unlike the load errors, these messages name the scene file after the shortened name.
    const std::string kept = longName.substr(0, 40) + "...' in 'data\\scenes\\s.xml' has 255 characters (a saved state "
                                                      "keeps at most 254)";
    struct Case {
        const char* what;
        std::function<void()> act;
        std::string message;
    } cases[] = {
        {"timer", [&] { player->CreateTimer(longName, 1.0f); }, "Scene 's': timer '" + kept},
        {"random timer", [&] { player->CreateTimer(longName, 1.0f, 2.0f); }, "Scene 's': timer '" + kept},
        {"cursor", [&] { player->PlayAnimationOnLayer("point", "a"); }, "Layer 'a': \"cursor\" '" + kept},
        {"embedded-scene word", [&] { player->PlayAnimationOnLayer("open", "a"); },
         "Layer 'a': \"scene_player_state\" '" + kept},
        {"scene name", [&] { player->SetName(longName); }, "Scene name '" + kept},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WideToString(MessageOf(c.act)), c.message) << c.what;
    }
    // A name of 254 characters is kept and saved.
    player->CreateTimer(std::string(254, 't'), 1.0f);
    std::unique_ptr<SceneTools::SceneState> state(player->CreateState());
    player->SaveState(*state);
    EXPECT_TRUE(state->Save((files->Folder().Path() / "s.scf").wstring()));
}

TEST_F(ScenePlayerTest, EmbeddedScenesOpenAndCloseByTheHostLayersWord)
{
    Write("data/scenes/list.xml", "<list><e file_name='e.xml'/></list>");
    Write("data/scenes/e.lua", TracingScript("e"));
    Write("data/scenes/e.xml", Scene("e", "<el/>", ScriptsOf("e.lua")));
    // The host reads list.xml through "include", and the word 'e' on layer "b" is matched there to
    // e.xml.
    Write("data/scenes/h.xml", Scene("h", "<a><b scene_player='e'/></a>", "", " include='list.xml'"));
    SceneTools::SceneVariableManager variables;
    auto host = Make("data\\scenes\\h.xml", &variables);
    // There is one record for each layer that names an embedded scene, and each record holds the
    // host layer's path and the file it resolves to.
    ASSERT_EQ(host->GetEmbeddedSceneCount(), 1u);
    const EmbeddedSceneRecord& record = *host->GetEmbeddedScene(0);
    EXPECT_EQ(record.hostPath, "a/b");
    EXPECT_EQ(record.sceneFile, "data\\scenes\\e.xml");
    host->Start();
    // After the first frame the record is linked to its host layer, but no player exists until the
    // layer's state says "open".
    Frame(*host);
    EXPECT_EQ(record.player, nullptr);
    EXPECT_EQ(record.hostLayer, host->FindLayer("a/b"));

    // "open": made, started and updated in that frame; its scripts run in the host's next script
    // pass (its first running frame has passed by then, so it gets no "init").
    host->FindLayer("a/b")->SetEmbeddedSceneState("open");
    Trace();
    Frame(*host);
    ScenePlayer* embedded = record.player;
    ASSERT_NE(embedded, nullptr);
    EXPECT_TRUE(embedded->IsRunning());
    EXPECT_TRUE(embedded->IsDriven());
    EXPECT_EQ(embedded->GetHost(), host.get());
    EXPECT_TRUE(embedded->GetEventManager()->FindEvent("_init")->IsFired());
    EXPECT_NE(embedded->GetEventManager(), host->GetEventManager());
    EXPECT_EQ(Trace(), "e-load");
    // In the next host frame the embedded scripts run with "startup" and "update", but "init" is
    // left out.
    Frame(*host);
    EXPECT_EQ(Trace(), "e-startup e-update");

    // It shares the host's variables and timers run through the host's passes.
    embedded->SetVariable("v", "from embedded");
    EXPECT_EQ(host->GetVariable("v"), "from embedded");
    // After one 0.1 frame the 0.15 timer has not run out; the next frame reaches 0.2, and the
    // timer is removed before that frame ends.
    embedded->CreateTimer("t", 0.15f);
    Frame(*host);
    EXPECT_EQ(embedded->GetTimerManager()->GetTimerCount(), 1u);
    EXPECT_FALSE(embedded->IsTimer("t"));
    // Run out and removed at the end of the host's frame.
    Frame(*host);
    EXPECT_EQ(embedded->GetTimerManager()->GetTimerCount(), 0u);

    // A paused host neither closes nor updates its embedded scene.
    host->FindLayer("a/b")->SetEmbeddedSceneState("close");
    host->SetPaused(true);
    Frame(*host);
    EXPECT_EQ(record.player, embedded);
    host->SetPaused(false);
    Frame(*host);
    EXPECT_EQ(record.player, nullptr);

    // Opened again: a fresh player.
    host->FindLayer("a/b")->SetEmbeddedSceneState("open");
    Trace();
    Frame(*host);
    ASSERT_NE(record.player, nullptr);
    EXPECT_NEAR(record.player->GetSceneTime(), 0.1f, 1e-4f);
    EXPECT_EQ(Trace(), "e-load");
    // Deleted with its host.
    host.reset();
    EXPECT_EQ(LoggedErrors(), "");
}

TEST_F(ScenePlayerTest, HostDeletedWithAnOpenEmbeddedSceneAndItsEffects)
{
    // The embedded scene's blur writes "_blur_active" into the host's own store when it goes, and the
    // host's own blur does the same: the store outlives both.
    Write("data/scenes/list.xml", "<list><e file_name='e.xml'/></list>");
    Write("data/scenes/e.xml", Scene("e", "<el effect='blur'/>"));
    Write("data/scenes/h.xml", Scene("h", "<own effect='blur'/><slot scene_player='e'/>", "", " include='list.xml'"));
    auto host = Make("data\\scenes\\h.xml");
    // Made without a store, the host creates and owns its own.
    EXPECT_TRUE(host->OwnsVariableManager());
    EXPECT_EQ(host->GetEffectsManager()->GetEffectCount(), 1u);
    host->Start();
    host->FindLayer("slot")->SetEmbeddedSceneState("open");
    Frame(*host);
    ScenePlayer* embedded = host->GetEmbeddedScene(0)->player;
    ASSERT_NE(embedded, nullptr);
    // The embedded scene has its own effects manager holding its blur, but it uses the host's
    // effects factory.
    EXPECT_EQ(embedded->GetEffectsManager()->GetEffectCount(), 1u);
    EXPECT_EQ(embedded->GetEffectsFactory(), host->GetEffectsFactory());
    Frame(*host);
    // The host is destroyed while the embedded scene and both blurs are live.
    host.reset();

    // A store handed in later: the effects and the open embedded scene keep writing into the first
    // one, which lives on.
    auto replaced = Make("data\\scenes\\h.xml");
    replaced->Start();
    replaced->FindLayer("slot")->SetEmbeddedSceneState("open");
    Frame(*replaced);
    ASSERT_NE(replaced->GetEmbeddedScene(0)->player, nullptr);
    SceneTools::SceneVariableManager* first = replaced->GetVariableManager();
    SceneTools::SceneVariableManager later;
    // After the swap the host writes to "later" and no longer owns a store, yet the open embedded
    // scene goes on writing into the host's first store.
    replaced->SetVariableManager(&later);
    EXPECT_FALSE(replaced->OwnsVariableManager());
    replaced->SetVariable("v", "1");
    EXPECT_EQ(later.GetVariable("v"), "1");
    replaced->GetEmbeddedScene(0)->player->SetVariable("w", "2");
    EXPECT_EQ(first->GetVariable("w"), "2");
    Frame(*replaced);
    // Closing after the swap, and destroying the host afterwards, must still work with the first
    // store in place.
    replaced->FindLayer("slot")->SetEmbeddedSceneState("close");
    Frame(*replaced);
    EXPECT_EQ(replaced->GetEmbeddedScene(0)->player, nullptr);
    replaced.reset();
}

TEST_F(ScenePlayerTest, EventsOpenAndCloseAnEmbeddedSceneThroughItsSubAnimation)
{
    Write("data/scenes/list.xml", "<list><e file_name='e.xml'/></list>");
    Write("data/scenes/e.xml", Scene("e", "<el/>"));
    Write("data/scenes/h.xml",
          "<h include='list.xml'><layers><slot scene_player='e' maps='m'/></layers>"
          "<maps><m><x event='show' animation='opening'/><y event='hide' animation='closing'/></m></maps>"
          "<animations><opening><scene_player scene_player_state='open'/></opening>"
          "<closing><scene_player scene_player_state='close'/></closing></animations></h>");
    auto host = Make("data\\scenes\\h.xml");
    host->Start();
    Frame(*host);
    EXPECT_EQ(host->GetEmbeddedScene(0)->player, nullptr);
    // The event plays "opening", whose sub-animation sets the layer's state to "open" at once; the
    // player itself is made in the next frame.
    host->FireEvent("show");
    EXPECT_EQ(host->FindLayer("slot")->GetEmbeddedSceneState(), "open");
    Frame(*host);
    ASSERT_NE(host->GetEmbeddedScene(0)->player, nullptr);
    host->FireEvent("hide");
    Frame(*host);
    EXPECT_EQ(host->GetEmbeddedScene(0)->player, nullptr);
    EXPECT_EQ(LoggedErrors(), "");
}

TEST_F(ScenePlayerTest, CreatorSeesEmbeddedScenesByDottedName)
{
    Write("data/scenes/list.xml", "<list><e file_name='e.xml'/></list>");
    Write("data/scenes/e.xml", Scene("e", "<el/>"));
    Write("data/scenes/h.xml", Scene("h", "<a><b scene_player='e'/></a>", "", " include='list.xml'"));
    SceneTools::SceneVariableManager variables;
    RecordingKeeper keeper(files->Folder().Wide());
    // Embedded scenes made through this creator take the variables and the keeper given here.
    ScenePlayerCreatorBase creator(nullptr, nullptr, nullptr, &variables, &keeper, nullptr);
    std::unique_ptr<ScenePlayer> host(creator.CreateScene("s", "data\\scenes\\h.xml", nullptr, nullptr, nullptr, false));
    EXPECT_EQ(host->GetName(), "s");
    // Setting the creator on the host is what lets its embedded scenes come from the creator and
    // carry the creator on.
    host->SetCreator(&creator);
    host->Start();
    host->FindLayer("a/b")->SetEmbeddedSceneState("open");
    Frame(*host);
    ScenePlayer* embedded = host->GetEmbeddedScene(0)->player;
    ASSERT_NE(embedded, nullptr);
    // The embedded name joins the host's name and the layer path with "/", while the keeper
    // receives the same path joined with ".", as "s.a.b".
    EXPECT_EQ(embedded->GetName(), "s/a/b");
    EXPECT_EQ(embedded->GetCreator(), &creator);
    EXPECT_EQ(embedded->GetVariableManager(), &variables);
    // Opening asks the keeper to restore first, and because nothing was stored yet, the scene
    // starts fresh.
    EXPECT_EQ(keeper.calls, std::vector<std::string>({"restore s.a.b"}));
    embedded->CreateTimer("left", 10.0f);
    Frame(*host);
    // Closing stores the scene under the same name before its player goes.
    host->FindLayer("a/b")->SetEmbeddedSceneState("close");
    Frame(*host);
    // Opened again, it comes back in the state it was left in.
    host->FindLayer("a/b")->SetEmbeddedSceneState("open");
    Frame(*host);
    embedded = host->GetEmbeddedScene(0)->player;
    ASSERT_NE(embedded, nullptr);
    // The restored scene has its 10 s timer back, and its time continues from the earlier run
    // instead of starting again at 0.1.
    EXPECT_EQ(embedded->GetTimerManager()->GetTimerCount(), 1u);
    EXPECT_NEAR(embedded->GetSceneTime(), 0.3f, 1e-4f);
    // The host goes with its embedded scene open: the creator is told first.
    host.reset();
    // Destroying the host with the scene open stores it once more, which gives two store and
    // restore pairs in all.
    EXPECT_EQ(keeper.calls, std::vector<std::string>({"restore s.a.b", "store s.a.b", "restore s.a.b", "store s.a.b"}));
}

TEST_F(ScenePlayerTest, SceneEmbeddingItselfIsRefused)
{
    Write("data/scenes/list.xml", "<list><self file_name='self.xml'/><a file_name='a.xml'/><b file_name='b.xml'/></list>");
    Write("data/scenes/self.xml", Scene("self", "<x scene_player='self'/>", "", " include='list.xml'"));
    Write("data/scenes/a.xml", Scene("a", "<x scene_player='b'/>", "", " include='list.xml'"));
    Write("data/scenes/b.xml", Scene("b", "<y scene_player='a'/>", "", " include='list.xml'"));

    auto self = Make("data\\scenes\\self.xml");
    self->Start();
    self->FindLayer("x")->SetEmbeddedSceneState("open");
    Frame(*self);
    // Although a second frame runs with the state still "open", the refusal is logged only once.
    Frame(*self);
    EXPECT_EQ(self->GetEmbeddedScene(0)->player, nullptr);
    const std::string refused = "Scene 'self': layer 'x' embeds 'data\\scenes\\self.xml', which is already open among its hosts!\n";
    EXPECT_EQ(LoggedErrors(), refused);
    MessageManager::Instance()->ClearMessages();

    // Through another scene: a opens b, and b may not open a again.
    auto a = Make("data\\scenes\\a.xml");
    a->Start();
    a->FindLayer("x")->SetEmbeddedSceneState("open");
    Frame(*a);
    ScenePlayer* b = a->GetEmbeddedScene(0)->player;
    ASSERT_NE(b, nullptr);
    // b is embedded in a, so opening a again from b would put a inside itself, and it is refused
    // as well.
    b->FindLayer("y")->SetEmbeddedSceneState("open");
    Frame(*a);
    EXPECT_EQ(b->GetEmbeddedScene(0)->player, nullptr);
    EXPECT_EQ(LoggedErrors(), "Scene 'b': layer 'y' embeds 'data\\scenes\\a.xml', which is already open among its hosts!\n");
}

TEST_F(ScenePlayerTest, GroupRunsItsPlayersInPasses)
{
    Write("data/scenes/one.lua", TracingScript("1"));
    Write("data/scenes/two.lua", TracingScript("2"));
    Write("data/scenes/one.xml", Scene("one", "<l/>", ScriptsOf("one.lua")));
    Write("data/scenes/two.xml", Scene("two", "<l/>", ScriptsOf("two.lua")));
    SceneTools::SceneVariableManager variables;
    GameTools::ScriptInitialiserBase initialiser;
    ScenePlayerCreatorBase creator(nullptr, nullptr, nullptr, &variables, nullptr, &initialiser);
    SceneEventManager events;
    ScenePlayersGroup group(&creator, &events);
    // Adding a scene loads its scripts at once, so both files write their load tags before any
    // update.
    ScenePlayer* one = group.AddScene("first", "data\\scenes\\one.xml", nullptr, nullptr);
    ScenePlayer* two = group.AddScene("second", "data\\scenes\\two.xml", nullptr, nullptr);
    EXPECT_EQ(Trace(), "1-load 2-load");
    EXPECT_EQ(group.GetCount(), 2u);
    EXPECT_EQ(group.GetScenePlayer(1), two);
    // An index past the last player gives null, and lookup by name uses the name given to
    // AddScene, not the scene's own name.
    EXPECT_EQ(group.GetScenePlayer(2), nullptr);
    EXPECT_EQ(group.FindScenePlayer("second"), two);
    EXPECT_EQ(group.FindScenePlayer("two"), nullptr);
    EXPECT_EQ(one->GetCreator(), &creator);
    EXPECT_EQ(one->GetEventManager(), &events);

    // Never started: "init" in every update, "startup" once.
    StepFrame(100);
    group.Update();
    EXPECT_EQ(Trace(), "1-init 1-startup 1-update 2-init 2-startup 2-update");
    StepFrame(100);
    group.Update();
    EXPECT_EQ(Trace(), "1-init 1-update 2-init 2-update");
    // Start on player one brings "init" and "startup" in the next update, and after that only
    // "update" runs.
    one->Start();
    StepFrame(100);
    group.Update();
    EXPECT_EQ(Trace(), "1-init 1-startup 1-update 2-init 2-update");
    StepFrame(100);
    group.Update();
    EXPECT_EQ(Trace(), "1-update 2-init 2-update");

    // Paused: "update" goes on, the timers stand.
    one->CreateTimer("t", 0.15f);
    one->SetPaused(true);
    for (int i = 0; i < 3; ++i) {
        StepFrame(100);
        group.Update();
    }
    EXPECT_EQ(Trace(), "1-update 2-init 2-update 1-update 2-init 2-update 1-update 2-init 2-update");
    EXPECT_FALSE(one->IsTimer("t"));
    one->SetPaused(false);
    StepFrame(100);
    group.Update();
    StepFrame(100);
    group.Update();
    // Finished in this update, seen by its scripts until the next update removes it.
    EXPECT_TRUE(one->IsTimer("t"));
    StepFrame(100);
    group.Update();
    EXPECT_EQ(one->GetTimerManager()->GetTimerCount(), 0u);

    // An event fired in one member plays in all.
    two->Start();
    // The event lives in the group's shared manager, so a layer of each member can subscribe to
    // it.
    SceneEvent* go = events.CreateEvent("go");
    for (ScenePlayer* player : {one, two}) {
        player->FindLayer("l")->SetVisible(false);
        go->Subscribe(player->FindLayer("l"), nullptr, Vector2(0, 0));
    }
    // Event names match without case, and firing from one member plays the event for both layers,
    // which had been hidden.
    EXPECT_EQ(one->FireEvent("GO"), go);
    EXPECT_TRUE(one->FindLayer("l")->IsVisible());
    EXPECT_TRUE(two->FindLayer("l")->IsVisible());
    EXPECT_EQ(two->FireEvent("nobody"), nullptr);
    // The warning for an event with no subscribers names the member by its group name.
    EXPECT_NE(WideToString(MessageManager::Instance()->GetMessage(MessageManager::Instance()->GetMessageCount() - 1).text)
                  .find("Scene 'second': Trying to fire event 'nobody', but there are no layers subscribed"),
              std::string::npos);
}

TEST_F(ScenePlayerTest, HoveredLayerAndClicks)
{
    auto* controls = new PressingControls();
    Controls::Instance(controls);
    Write("data/scenes/back.xml", Scene("back", "<a><b/></a>"));
    Write("data/scenes/front.xml", Scene("front", "<a><b/></a>"));
    auto back = Make("data\\scenes\\back.xml");
    auto front = Make("data\\scenes\\front.xml");
    for (ScenePlayer* player : {back.get(), front.get()}) {
        ASSERT_NE(player->FindLayer("a/b")->GetWindow(), nullptr);
        player->Start();
    }
    // The front scene's window is raised above the back one, and its hovered layer wins when both
    // have one.
    front->GetWindow()->SetLayer(10);
    back->FindLayer("a/b")->GetWindow()->SetHovered(true);
    // Each scene registers its hovered layer when it runs a frame.
    Frame(*back);
    Frame(*front);
    EXPECT_EQ(back->GetLayerUnderCursor(), back->FindLayer("a/b"));
    EXPECT_TRUE(back->IsMouseOnLayer("a/b"));
    // Hover counts only for the exact path of the hovered layer, so the parent "a" is not under
    // the mouse.
    EXPECT_FALSE(back->IsMouseOnLayer("a"));
    EXPECT_FALSE(back->IsClickedOnLayer("a/b"));
    // A click needs MOUSE1 pressed over the hovered layer, and it does not count while input is
    // disabled.
    controls->Press("MOUSE1", true);
    EXPECT_TRUE(back->IsClickedOnLayer("a/b"));
    back->SetInputEnabled(false);
    EXPECT_FALSE(back->IsClickedOnLayer("a/b"));
    back->SetInputEnabled(true);

    // The front scene's hovered layer wins, whatever the back scene has at the same path.
    front->FindLayer("a")->GetWindow()->SetHovered(true);
    Frame(*front);
    // Both scenes have a layer at "a/b", but only the front scene's hovered "a" counts now.
    EXPECT_EQ(back->GetLayerUnderCursor(), nullptr);
    EXPECT_FALSE(back->IsClickedOnLayer("a/b"));
    EXPECT_FALSE(front->IsClickedOnLayer("a/b"));
    EXPECT_TRUE(front->IsClickedOnLayer("a"));
    EXPECT_TRUE(front->IsMouseOverLayers());
    // Deleting the front scene takes its entries away.
    front.reset();
    EXPECT_EQ(back->GetLayerUnderCursor(), back->FindLayer("a/b"));
    Controls::Instance(new Controls());
}

// The pointer of this frame decides: the scenes that ran register again from this frame's hovered
// flags before anything reads them, so a click that arrives with the pointer's move in one frame
// finds the layer under the pointer now. A scene that did not run since keeps its entries; a scene
// that went is not asked.
TEST_F(ScenePlayerTest, RefreshTakesThisFramesHoverBeforeTheScenesRun)
{
    Write("data/scenes/back.xml", Scene("back", "<a><b/></a>"));
    Write("data/scenes/front.xml", Scene("front", "<a/>"));
    auto back = Make("data\\scenes\\back.xml");
    auto front = Make("data\\scenes\\front.xml");
    for (ScenePlayer* player : {back.get(), front.get()}) {
        player->Start();
    }
    front->GetWindow()->SetLayer(10);
    HoveredLayerRegistry& registry = HoveredLayerRegistry::Instance();
    back->FindLayer("a/b")->GetWindow()->SetHovered(true);
    Frame(*back);
    Frame(*front);
    ASSERT_EQ(back->GetLayerUnderCursor(), back->FindLayer("a/b"));

    // The pointer moved onto the front scene's layer in this frame's GUI update.
    back->FindLayer("a/b")->GetWindow()->SetHovered(false);
    front->FindLayer("a")->GetWindow()->SetHovered(true);
    registry.Refresh();
    EXPECT_EQ(front->GetLayerUnderCursor(), front->FindLayer("a"));
    EXPECT_EQ(back->GetLayerUnderCursor(), nullptr);

    // Neither ran since: their entries stay as they were.
    front->FindLayer("a")->GetWindow()->SetHovered(false);
    registry.Refresh();
    EXPECT_EQ(front->GetLayerUnderCursor(), front->FindLayer("a"));
    // The front scene goes; the back one runs and is refreshed alone.
    front.reset();
    Frame(*back);
    back->FindLayer("a/b")->GetWindow()->SetHovered(true);
    registry.Refresh();
    EXPECT_EQ(back->GetLayerUnderCursor(), back->FindLayer("a/b"));
}
