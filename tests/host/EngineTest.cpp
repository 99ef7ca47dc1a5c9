#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <sys/wait.h>

#include "engine/core/Config.h"
#include "engine/core/MessageManager.h"
#include "engine/core/Random.h"
#include "engine/core/TextTools.h"
#include "engine/engine/Engine.h"

#include "support/TestFiles.h"

using namespace LumoraEngine;
using LumoraTest::ReadFileText;
using LumoraTest::ScratchFolder;

TEST(EngineSettings, Defaults)
{
    const EngineSettings s;
    EXPECT_TRUE(s.gameName.empty());
    EXPECT_EQ(s.version, 0);
    EXPECT_FALSE(s.saveSettingsAtExit);
    EXPECT_FALSE(s.logEnabled);
    EXPECT_FALSE(s.logReopenPerMessage);
    EXPECT_TRUE(s.mountPacks);
    EXPECT_EQ(s.displayMode, "800x600x32");
    EXPECT_FALSE(s.fullScreenDefault);
    EXPECT_FALSE(s.centreWindow);
    EXPECT_EQ(s.windowPosition.x, 0);
    EXPECT_EQ(s.windowPosition.y, 0);
    EXPECT_EQ(s.restoreMessage, 0);
}

TEST(Engine, TitleFromNameAndVersion)
{
    struct Case {
        const wchar_t* name;
        i32 version;
        const wchar_t* title;
    } cases[] = {
        {L"Game", 74, L"Game v0.74"},
        {L"Game", 1, L"Game v0.01"},
        {L"Game", 123, L"Game v1.23"},
        {L"Game", 1000, L"Game v10.00"},
        {L"", 5, L"Lumora Engine v0.74"}, // a nameless engine gets the engine's own name and version
    };
    for (const Case& c : cases) {
        EngineSettings s;
        s.gameName = c.name;
        s.version = c.version;
        const Engine engine(s);
        EXPECT_EQ(engine.GetTitle(), c.title);
        EXPECT_EQ(engine.GetName(), c.name[0] ? c.name : L"Lumora Engine");
    }
}

TEST(Engine, InstallsLogFirstAndSeedsRandom)
{
    SetRandomSeed(99);
    EngineSettings s;
    const Engine engine(s);
    // The log is the engine's, titled by the game name.
    ASSERT_NE(MessageManager::Instance(), nullptr);
    const u32 startUpLines = MessageManager::Instance()->GetMessageCount(); // managers that log their start
    MessageManager::Instance()->Log(L"x");
    EXPECT_EQ(MessageManager::Instance()->GetMessageCount(), startUpLines + 1);
    // Construction ends by seeding with 1234.
    EXPECT_EQ(Random(), 14070u);
}

TEST(Engine, QuitLogsExitingAndClearsMessagesEachFrame)
{
    const ScratchFolder dir("engine");
    EngineSettings s;
    s.gameName = L"Host";
    s.logEnabled = true;
    s.logFolder = dir.Path().wstring();
    {
        Engine engine(s);
        MessageManager* log = MessageManager::Instance();
        EXPECT_FALSE(engine.IsQuitting());
        log->Log(L"frame one");
        engine.Update(); // the frame's messages are dropped
        EXPECT_EQ(log->GetMessageCount(), 0u);
        engine.UpdateSystems();
        engine.Render();
        engine.EndFrame();
        EXPECT_EQ(log->GetMessageCount(), 0u); // nothing logged without "exit"

        engine.Quit();
        EXPECT_TRUE(engine.IsQuitting());
        EXPECT_EQ(Config::Instance()->GetCommandState("exit"), CommandPending);
        engine.Update();
        engine.UpdateSystems();
        engine.Render();
        engine.EndFrame();
        ASSERT_EQ(log->GetMessageCount(), 1u);
        EXPECT_EQ(log->GetMessage(0).text, L"\nExiting...\n");
        EXPECT_EQ(log->GetMessage(0).level, 0);
    }
    // The engine's log closed its file when the engine went: the line, then the closing lines.
    const std::string html = ReadFileText(dir.Path() / "Host.html");
    const size_t exiting = html.find("<BR>Exiting...<BR><BR>");
    EXPECT_NE(exiting, std::string::npos);
    EXPECT_NE(html.find("Host Log end: ", exiting), std::string::npos);
}

TEST(Engine, ExitCommandAndConfigurationPhases)
{
    EngineSettings s;
    Engine engine(s);
    Config* config = Config::Instance();
    ASSERT_NE(config, nullptr);
    // A nameless engine's settings file is named after the engine.
    const std::wstring ini = config->GetIniPath();
    EXPECT_TRUE(ini.ends_with(L"Lumora Engine.ini")) << WideToString(ini);

    // "exit" set pending from elsewhere (console, window) ends the loop the same way.
    EXPECT_FALSE(engine.IsQuitting());
    config->SetCommandState("exit", CommandPending);
    EXPECT_TRUE(engine.IsQuitting());
    config->SetCommandState("exit", CommandIdle);
    EXPECT_FALSE(engine.IsQuitting());

    // Update marks tracked variables that changed; EndFrame clears the marks.
    i32* value = nullptr;
    config->RegisterNumber("t_engine_phase", VariableInt, false, false, &value, "1", true);
    *value = 2;
    engine.Update();
    EXPECT_TRUE(config->HasChanged("t_engine_phase"));
    engine.UpdateSystems();
    engine.Render();
    engine.EndFrame();
    EXPECT_FALSE(config->HasChanged("t_engine_phase"));
}

// The host program builds the engine on the demo data tree beside it and runs frames until "exit" is
// pending; here the settings file in its user folder limits the run. With no sound device it runs
// silent. At exit the log and the settings file are in the user folder under the application-data
// folder; the frame limit, not a saved variable, is gone from the file.
TEST(Engine, HostRunsHeadlessAndQuits)
{
    const std::filesystem::path program = std::filesystem::path(LM_BINARY_DIR) / "game" / "thegame";
    if (!std::filesystem::exists(program)) {
        GTEST_SKIP() << "host program not built";
    }
    for (const char* audio : {"dummy", "no-such-driver"}) {
        const ScratchFolder dir("engine");
        // The game's user folder: application data + company + title + distributor.
        const std::filesystem::path user = dir.Path() / "Tavrin Games" / "Larkmoor 8 Survey" / "default";
        std::filesystem::create_directories(user);
        std::ofstream(user / "Larkmoor 8 Survey.ini", std::ios::binary) << "d_demo_frames 5\r\nv_vsync 0\r\n";
        const std::string command = "env XDG_DATA_HOME='" + dir.Path().string() + "' XDG_RUNTIME_DIR='" +
                                    dir.Path().string() + "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=" + audio + " '" +
                                    program.string() + "' >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << audio;
        EXPECT_EQ(WEXITSTATUS(status), 0) << audio;
        const std::string log = ReadFileText(user / "Larkmoor 8 Survey.html");
        EXPECT_NE(log.find("<TITLE>Larkmoor 8 Survey Log</TITLE>"), std::string::npos) << audio;
        EXPECT_NE(log.find("<BR>Exiting...<BR><BR>"), std::string::npos) << audio;
        EXPECT_NE(log.find("Larkmoor 8 Survey Log end: "), std::string::npos) << audio;
        // Nothing of the demo data failed to load.
        EXPECT_EQ(log.find(WideToString(MessageManager::ColorToHtml(Color(1.0f, 0.0f, 0.0f)))), std::string::npos)
            << audio << "\n" << log;
        const std::string ini = ReadFileText(user / "Larkmoor 8 Survey.ini");
        EXPECT_NE(ini.find("v_vsync 0\r\n"), std::string::npos) << ini;
        // The game starts full screen by default.
        EXPECT_NE(ini.find("v_fullscreen 1\r\n"), std::string::npos) << ini;
        EXPECT_TRUE(std::filesystem::exists(user / "profiles.pmf")) << audio;
        EXPECT_EQ(ini.find("d_demo_frames"), std::string::npos) << ini;
    }
}
