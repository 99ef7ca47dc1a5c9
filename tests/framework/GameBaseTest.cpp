// The game object on a whole engine: start-up, the framework's variables, the frame, the debug
// commands, cheat mode and teardown.

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "compat/d3d8/D3D8Test.h"
#include "compat/win32/win32.h"
#include "compat/win32/win32_ext.h"
#include "engine/core/Config.h"
#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/core/Timer.h"
#include "engine/core/TimerManager.h"
#include "engine/engine/Console.h"
#include "engine/engine/Engine.h"
#include "engine/files/FileSystem.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/platform/Window.h"
#include "engine/render/ShaderManager.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureManager.h"
#include "engine/render/d3d8/RenderSystem_D3D8.h"
#include "framework/GameLogicBase.h"
#include "framework/ProfileBase.h"
#include "framework/ProfileManagerBase.h"
#include "framework/support/FrameworkGame.h"
#include "framework/support/FrameworkLog.h"
#include "support/TestFiles.h"

using namespace LumoraEngine;
using LumoraTest::FrameworkGameTest;
using LumoraTest::ScriptedControls;
using LumoraTest::TestGame;
namespace fs = std::filesystem;

namespace {

// The fake clock in milliseconds, read by the tick source installed in SetUp. It is a global
// because that lambda captures nothing. Tick adds 20 per frame, so three frames from 1000 give
// 1060.
u32 g_ms = 1000;

Config& Vars()
{
    return *Config::Instance();
}

// True while a command has been issued and not yet run by a frame. The tests use it to see in
// which frame a command is taken.
bool Pending(const char* command)
{
    return Vars().GetCommandState(command) == CommandPending;
}

// A game of its own title on the shared data tree, with a fake clock that moves 20 ms a frame.
class GameBaseTest : public ::testing::Test {
protected:
    // Each test gets an environment named after itself and a title built from that name, so its
    // user folder and settings file are its own.
    void SetUp() override
    {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        env = std::make_unique<FrameworkGameTest>(name);
        title = L"Game Base " + StringToWide(name);
        // The clock is reset here because an earlier test leaves g_ms wherever its last frame put
        // it.
        g_ms = 1000;
        SetTickSource([](bool) { return g_ms; });
    }
    void TearDown() override
    {
        // The game goes before the environment it was started on.
        game.reset();
        env.reset();
    }
    // Kept out of SetUp so a test can write files, such as a settings file, before the game reads
    // them.
    void Start()
    {
        game = std::make_unique<TestGame>(FrameworkGameTest::BaseFolder().wstring(), title);
    }
    void Tick(int frames = 1)
    {
        for (int i = 0; i < frames; ++i) {
            // The clock moves before the frame runs, so every frame sees a 20 ms step.
            g_ms += 20;
            game->Tick();
        }
    }
    // The game's input from here on comes from the test.
    ScriptedControls* Script()
    {
        // From here on the game reads keys from this object; the test drives them through the
        // returned pointer.
        auto* controls = new ScriptedControls();
        Controls::Instance(controls);
        return controls;
    }
    HWND Handle() const { return Window::Instance()->GetHandle(); }
    // The cast holds only while the render system in use is the D3D8 one.
    IDirect3DDevice8* Device() const { return static_cast<RenderSystem_D3D8*>(RenderSystem::Instance())->GetDevice(); }

    std::unique_ptr<FrameworkGameTest> env;
    std::wstring title;
    // Empty until Start, or until a test builds the game itself on another base.
    std::unique_ptr<TestGame> game;
};

} // namespace

TEST_F(GameBaseTest, StartUpRecordVariablesAndStatistics)
{
    // Statistics saved as on stay off at start.
    const fs::path user = env->UserFolder(title);
    fs::create_directories(user);
    // The saved settings turn statistics on. The check further down shows the variable still
    // starts at "0".
    LumoraTest::WriteFileBytes(user / (WideToString(title) + ".ini"), {'d', '_', 's', 'h', 'o', 'w', '_', 's', 't', 'a', 't',
                                                                       'i', 's', 't', 'i', 'c', 's', ' ', '1', '\n'});
    Start();
    const EngineSettings& s = game->filled;
    // The user folder is the app-data folder, then "Lumora Tests", the title and "tester".
    const std::wstring userFolder = GetAppDataFolder() + L"\\Lumora Tests\\" + title + L"\\tester";
    EXPECT_EQ(userFolder, game->GetUserFolder());
    EXPECT_EQ(title, s.gameName);
    EXPECT_EQ(101, s.version);
    EXPECT_EQ(FrameworkGameTest::BaseFolder().wstring(), s.baseFolder);
    EXPECT_TRUE(s.saveSettingsAtExit);
    EXPECT_EQ(title, s.settingsFileName);
    EXPECT_TRUE(s.logEnabled);
    EXPECT_FALSE(s.logReopenPerMessage);
    EXPECT_EQ(userFolder, s.logFolder);
    EXPECT_EQ(title, s.logName);
    EXPECT_EQ(userFolder, s.userFolder);
    EXPECT_EQ(userFolder, s.settingsFolder);
    EXPECT_TRUE(s.mountPacks);
    EXPECT_EQ(0, s.parentWindow);
    EXPECT_EQ(0, s.iconResource);
    EXPECT_FALSE(s.reservedFlag);
    EXPECT_EQ("1024x768x32", s.displayMode);
    EXPECT_FALSE(s.resetFullScreenAfterLoading);
    EXPECT_TRUE(s.fullScreenDefault);
    EXPECT_FALSE(s.firstRenderFlag);
    EXPECT_FALSE(s.secondRenderFlag);
    EXPECT_TRUE(s.centreWindow);
    EXPECT_EQ(0, s.windowPosition.x);
    EXPECT_EQ(0, s.windowPosition.y);
    EXPECT_EQ(77, s.restoreMessage);
    EXPECT_EQ(0, s.reservedNumber);

    // The framework's variables and commands.
    const u32 budgetMiB = ShaderManager::Instance()->GetTextureManager()->GetMemoryBudget() >> 20;
    const struct {
        const char* name;
        // Table of names to check: a null default marks a command, which must be idle at start
        // rather than have a default text.
        const char* defaultText; // null: a command, idle
    } variables[] = {
        {"d_get_used_video_memory_size", nullptr}, {"d_get_manages_occupation", nullptr},
        {"d_get_loaded_textures", nullptr},        {"d_show_statistics", "0"},
        {"d_show_layers", "0"},                    {"d_pause_on_no_focus", "1"},
        {"g_update_video_mode", nullptr},          {"g_open_map", nullptr},
        {"g_reset_map", nullptr},                  {"g_disable_cheats", nullptr},
        {"d_print_frame_scripts_memory", "0"},
    };
    for (const auto& v : variables) {
        if (v.defaultText == nullptr) {
            EXPECT_EQ(CommandIdle, Vars().GetCommandState(v.name)) << v.name;
        } else {
            EXPECT_EQ(v.defaultText, Vars().GetDefaultText(v.name)) << v.name;
        }
    }
    // The cache variable defaults to the texture budget in MiB, so its text follows whatever
    // budget the manager chose.
    EXPECT_EQ(std::to_string(budgetMiB), Vars().GetDefaultText("d_set_textures_cache"));
    // The sound manager got music, sound, voice and environment in that order.
    const struct {
        const char* name;
        double value;
    } volumes[] = {{"g_music_volume", 0.1}, {"g_environment_volume", 0.2}, {"g_sound_volume", 0.3}, {"g_voice_volume", 0.4}};
    for (const auto& v : volumes) {
        // Defaults are stored as text, so each is parsed before comparing, with a small tolerance
        // for the float-to-text round trip.
        EXPECT_NEAR(v.value, std::atof(Vars().GetDefaultText(v.name).c_str()), 1e-6) << v.name;
    }

    // The window title comes from the game's texts, not from the test's title.
    EXPECT_EQ(L"Framework Test Title", Window::Instance()->GetTitle());
    EXPECT_EQ(1, game->GetLevelManager()->GetStageCount());
    EXPECT_TRUE(Console::Instance()->IsEnabled()); // until the first frame's cheat rule

    EXPECT_EQ("0", Vars().GetValueText("d_show_statistics"));
    GUITextLabel* label = game->GetStatisticsLabel();
    ASSERT_NE(nullptr, label);
    // The first frame applies the variable's "0", so the label is hidden, and the cheat rule turns
    // the console off.
    Tick();
    EXPECT_FALSE(label->IsVisible());
    EXPECT_FALSE(Console::Instance()->IsEnabled()); // no profile: no cheat mode
    EXPECT_EQ(1, game->counter->updates);
    Vars().Execute("d_show_statistics 1");
    Tick();
    EXPECT_TRUE(label->IsVisible());
    const std::wstring text = label->GetText();
    // Position 0 means the text starts with the FPS line; the other lines follow it, each after a
    // newline.
    EXPECT_EQ(0u, text.find(L"FPS: ")) << WideToString(text);
    EXPECT_NE(std::wstring::npos, text.find(L"\nModel count: "));
    EXPECT_NE(std::wstring::npos, text.find(L"\nTriangle count: "));
    EXPECT_EQ(GUIManager::Instance()->GetViewLeft(), label->GetPosition().x);
}

TEST_F(GameBaseTest, MissingTitleTextGivesStars)
{
    // A base of its own without "game_title".
    const fs::path base = env->DataHome() / "base";
    // A private copy of the shared base, so the changed texts file touches no other test.
    fs::copy(FrameworkGameTest::BaseFolder(), base, fs::copy_options::recursive);
    // An immediately invoked lambda turns the XML text into the byte vector WriteFileBytes takes.
    LumoraTest::WriteFileBytes(base / "data" / "texts" / "texts.xml", [] {
        const std::string xml = "<texts language='english'><input_letters letters='abc'/></texts>";
        return std::vector<u8>(xml.begin(), xml.end());
    }());
    // Built directly rather than through Start, since Start always uses the shared base.
    game = std::make_unique<TestGame>(base.wstring(), title);
    EXPECT_EQ(L"***", Window::Instance()->GetTitle());
}

TEST_F(GameBaseTest, AwaySuspendedVideoModeAndDeviceLoss)
{
    Start();
    Tick();
    int updates = game->counter->updates;
    // True when one Tick raises the update count by exactly one, that is, the frame ran in full
    // and did not just wait.
    auto full = [&] {
        const int before = game->counter->updates;
        Tick();
        return game->counter->updates == before + 1;
    };
    // A level logic is installed as the current one, so the pause on minimising can be seen in its
    // state.
    GameFramework::GameLogicBase logic(game.get(), game->GetLevelManager()->GetLevel(0, 0));
    *game->GetCurrentLogicSlot() = &logic;

    // Minimised with the option on: one full frame (the level pauses), then waiting frames; the frame
    // that comes back runs in full.
    win32compat::InjectWindowEvent(Handle(), SDL_WINDOWEVENT_MINIMIZED);
    // An injected event is only seen by the next frame's message pump.
    Tick(); // the pump sees it
    ASSERT_TRUE(Window::Instance()->IsMinimized());
    EXPECT_TRUE(full()); // the first away frame
    EXPECT_EQ(GameFramework::GameLogicBase::StatePaused, logic.GetState());
    EXPECT_FALSE(full());
    EXPECT_FALSE(full());
    win32compat::InjectWindowEvent(Handle(), SDL_WINDOWEVENT_RESTORED);
    // The restore can take a few frames to be seen. Each frame must run in full exactly when the
    // window stops being minimised in it, and the loop stops once it has.
    for (int i = 0; i < 3 && Window::Instance()->IsMinimized(); ++i) {
        const bool wasMinimized = Window::Instance()->IsMinimized();
        const bool ranInFull = full();
        EXPECT_EQ(wasMinimized && !Window::Instance()->IsMinimized(), ranInFull) << i;
    }
    EXPECT_FALSE(Window::Instance()->IsMinimized());
    EXPECT_TRUE(full());

    // Option off: minimised changes nothing.
    logic.SetState(GameFramework::GameLogicBase::StateRunning);
    // With the option off, minimising leaves every frame full and the logic running.
    Vars().Execute("d_pause_on_no_focus 0");
    win32compat::InjectWindowEvent(Handle(), SDL_WINDOWEVENT_MINIMIZED);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(full());
    }
    EXPECT_EQ(GameFramework::GameLogicBase::StateRunning, logic.GetState());
    win32compat::InjectWindowEvent(Handle(), SDL_WINDOWEVENT_RESTORED);
    // Lets the pump take the restore before the suspend part starts.
    Tick();

    // Suspended (option off): one full frame, then waiting; resumed: full again.
    PostMessageW(Handle(), WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
    // The posted suspend message is also taken by the next frame's pump.
    Tick();
    ASSERT_TRUE(Window::Instance()->IsSuspended());
    EXPECT_TRUE(full());
    EXPECT_FALSE(full());
    PostMessageW(Handle(), WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0);
    // The waiting frame still pumps, so it takes the resume message but does not update.
    EXPECT_FALSE(full()); // this waiting frame's pump takes the message
    EXPECT_TRUE(full());

    // A full-screen toggle: "g_update_video_mode" pending after two frames, applied in the third,
    // whose device reset (the mode changed) blocks the input until the keys are released.
    ScriptedControls* controls = Script();
    // A held key shows whether the reset after the mode change blocks input.
    controls->Hold("A", true);
    Window::Instance()->RequestFullScreenToggle();
    // The toggle request becomes "v_window_change_mode" in the first frame.
    Tick();
    ASSERT_TRUE(Pending("v_window_change_mode"));
    EXPECT_FALSE(Pending("g_update_video_mode"));
    // The second frame takes that command and issues "g_update_video_mode".
    Tick();
    EXPECT_TRUE(Pending("g_update_video_mode"));
    EXPECT_FALSE(Pending("v_window_change_mode"));
    // The key still reads as down until the mode is applied.
    EXPECT_TRUE(Controls::Instance()->IsKeyDown("A"));
    // The third frame applies the mode; its device reset blocks the held key and leaves no reset
    // pending.
    Tick();
    EXPECT_FALSE(Pending("g_update_video_mode"));
    EXPECT_FALSE(Controls::Instance()->IsKeyDown("A"));
    EXPECT_FALSE(RenderSystem::Instance()->NeedsReset());
    (void)updates;

    // "exit" issued while away ends the loop.
    Vars().Execute("d_pause_on_no_focus 1");
    // Minimised with the option on, so the frames are waiting frames when "exit" is issued.
    win32compat::InjectWindowEvent(Handle(), SDL_WINDOWEVENT_MINIMIZED);
    Tick(3);
    Vars().Execute("exit");
    EXPECT_TRUE(game->IsQuitRequested());
    *game->GetCurrentLogicSlot() = nullptr;
}

TEST_F(GameBaseTest, DebugCommandsAndTextureCache)
{
    Start();
    Tick();
    TextureManager* textures = ShaderManager::Instance()->GetTextureManager();
    // Clears the log so only the debug commands' output is searched.
    LumoraTest::ClearLog();
    Vars().Execute("d_get_used_video_memory_size");
    Vars().Execute("d_get_manages_occupation");
    Vars().Execute("d_get_loaded_textures");
    // Commands issued between frames run in the next frame, which writes their lines to the log.
    Tick();
    std::vector<std::wstring> lines = LumoraTest::LogLines();
    // rfind with position 0 is a starts-with test.
    auto find = [&](const std::wstring& prefix) {
        return std::find_if(lines.begin(), lines.end(),
                            [&](const std::wstring& l) { return l.rfind(prefix, 0) == 0; });
    };
    char memory[64];
    // Bytes to megabytes with two decimals: 3145728 bytes give "3.00".
    std::snprintf(memory, sizeof memory, "%.2f", static_cast<double>(textures->GetMemoryUsed()) / 1048576.0);
    ASSERT_NE(lines.end(), find(L"Video Memory Used: "));
    EXPECT_EQ(L"Video Memory Used: " + StringToWide(memory) + L" Mb", *find(L"Video Memory Used: "));
    auto occupation = find(L"Shader count: ");
    ASSERT_NE(lines.end(), occupation);
    // The occupation report is four lines in a row: shaders, textures, models and sounds.
    ASSERT_LT(occupation + 3, lines.end());
    EXPECT_EQ(0u, occupation[1].rfind(L"Textures count: " + std::to_wstring(textures->GetTextureCount()), 0));
    EXPECT_EQ(0u, occupation[2].rfind(L"Models count: ", 0));
    EXPECT_EQ(0u, occupation[3].rfind(L"Sounds count: ", 0));
    std::vector<Texture2D*> list;
    textures->GetTextures(list);
    // The listing is expected in ascending memory order. The stable sort keeps the manager's order
    // among textures of equal size.
    std::stable_sort(list.begin(), list.end(),
                     [](const Texture2D* a, const Texture2D* b) { return a->GetMemorySize() < b->GetMemorySize(); });
    ASSERT_FALSE(list.empty());
    auto first = find(L"Texture 00000: ");
    ASSERT_NE(lines.end(), first);
    for (size_t i = 0; i < list.size(); ++i) {
        char index[16];
        // Five-digit, zero-padded index: texture 7 is "00007".
        std::snprintf(index, sizeof index, "%05u", static_cast<unsigned>(i));
        ASSERT_LT(first + static_cast<long>(i), lines.end());
        EXPECT_EQ(L"Texture " + StringToWide(index) + L": " + StringToWide(list[i]->GetName()) + L" (used memory: " +
                      std::to_wstring(list[i]->GetMemorySize()) + L")",
                  first[static_cast<long>(i)]);
    }
    for (const char* command : {"d_get_used_video_memory_size", "d_get_manages_occupation", "d_get_loaded_textures"}) {
        EXPECT_FALSE(Pending(command)) << command;
    }

    // The cache size in MiB: values that give no 32-bit budget leave it.
    const u32 budget = textures->GetMemoryBudget();
    // 0 and negative values are refused. 4096 MiB is 4294967296 bytes, one past the u32 range, so
    // it and 4097 are refused too.
    for (const char* value : {"0", "-1", "4096", "4097"}) {
        Vars().Execute(std::string("d_set_textures_cache ") + value);
        Tick();
        EXPECT_EQ(budget, textures->GetMemoryBudget()) << value;
    }
    Vars().Execute("d_set_textures_cache 64");
    Tick();
    // 64 MiB is 67108864 bytes.
    EXPECT_EQ(64u * 1048576u, textures->GetMemoryBudget());
}

TEST_F(GameBaseTest, CheatModeByPhraseOrProfileName)
{
    Start();
    ScriptedControls* controls = Script();
    Console* console = Console::Instance();
    Tick();
    EXPECT_FALSE(console->IsEnabled());
    // One key per frame. A lowercase letter maps to its uppercase key name by offset, so 'c'
    // becomes "C", and a space becomes "SPACE". Only lowercase letters and spaces map correctly.
    auto type = [&](const std::string& text) {
        for (char c : text) {
            controls->Press(c == ' ' ? "SPACE" : std::string(1, static_cast<char>(c - 'a' + 'A')));
            Tick();
        }
    };
    const std::string phrase = GameFramework::GameBase::CheatPhrase;
    // The phrase and the access code lengths are fixed here, so a change to either shows up in
    // this test.
    ASSERT_EQ(12u, phrase.size());
    ASSERT_EQ(11u, std::string(GameFramework::GameBase::CheatAccessCode).size());

    // A profile, no cheat: typing half, a wrong letter, then the phrase from its start.
    GameFramework::ProfileManagerBase* profiles = game->GetProfileManager();
    profiles->CreateProfile(L"Player");
    profiles->SelectProfile(L"Player");
    type(phrase.substr(0, 5));
    EXPECT_EQ(phrase.substr(0, 5), game->GetTypedLetters());
    // A letter outside the phrase is ignored and leaves the typed letters as they were.
    type("x"); // not a key of the phrase: nothing
    EXPECT_EQ(phrase.substr(0, 5), game->GetTypedLetters());
    type("s"); // a wrong letter of the phrase
    EXPECT_EQ("", game->GetTypedLetters());
    type(phrase.substr(0, 1));
    EXPECT_EQ(phrase.substr(0, 1), game->GetTypedLetters());
    // Typing the phrase's start again in the middle of a try restarts the match, so the typed
    // letters are just those three.
    type(phrase.substr(0, 3)); // a restart in the middle of a try
    EXPECT_EQ(phrase.substr(0, 3), game->GetTypedLetters());
    LumoraTest::ClearLog();
    type(phrase.substr(3));
    EXPECT_TRUE(console->IsEnabled());
    EXPECT_TRUE(game->IsCheatPhraseTyped());
    EXPECT_EQ("", game->GetTypedLetters());
    // The banner was logged exactly once for the completed phrase.
    EXPECT_EQ(1, game->banners);
    const std::vector<std::wstring> expected = {L"",
                                                std::wstring(39, L'-'),
                                                L"- CHEAT MODE ON",
                                                std::wstring(39, L'-'),
                                                L"- Key \"~\" - toggle console",
                                                L"- Console command \"g_disable_cheats\" - cheat mode off"};
    std::vector<std::wstring> lines = LumoraTest::LogLines();
    // A line matches when it contains the wanted text. An empty wanted text matches any line, so
    // the blank line before the dashes must also lack "CHEAT".
    const auto banner = std::search(lines.begin(), lines.end(), expected.begin(), expected.end(),
                                    [](const std::wstring& line, const std::wstring& want) {
                                        return line.find(want) != std::wstring::npos &&
                                               (want.empty() ? line.find(L"CHEAT") == std::wstring::npos : true);
                                    });
    EXPECT_NE(lines.end(), banner);

    // Once typed, on for every profile; without a profile, off.
    profiles->CreateProfile(L"Other");
    profiles->SelectProfile(L"Other");
    Tick();
    EXPECT_TRUE(console->IsEnabled());
    // With no current profile the console goes off, and the phrase flag does not survive.
    profiles->SetCurrentProfile(nullptr, false);
    Tick();
    EXPECT_FALSE(console->IsEnabled());
    profiles->SelectProfile(L"Other");
    Tick();
    EXPECT_FALSE(console->IsEnabled()); // disabled stays disabled until the code or the phrase
    type(phrase);
    EXPECT_TRUE(console->IsEnabled());

    // The debug keys while on: the speeds, and a single step while paused.
    TimerManager* timers = TimerManager::Instance();
    // Shift and Alt held together make the arrow keys and X set the game speed.
    controls->Hold("LSHIFT", true);
    controls->Hold("LALT", true);
    // The speeds expected after each key in turn. Up arrow pauses at 0, which the single-step
    // check below relies on.
    const struct {
        const char* key;
        f32 speed;
    } keys[] = {{"LEFTARROW", 0.1f}, {"RIGHTARROW", 5.0f}, {"X", 50.0f}, {"DOWNARROW", 1.0f}, {"UPARROW", 0.0f}};
    for (const auto& k : keys) {
        controls->Press(k.key);
        Tick();
        EXPECT_FLOAT_EQ(k.speed, timers->GetSpeed()) << k.key;
    }
    // While paused, Up runs exactly one frame at normal speed, then the speed is back to 0.
    controls->Press("UPARROW"); // paused: exactly one frame at normal speed
    Tick();
    EXPECT_FLOAT_EQ(1.0f, timers->GetSpeed());
    Tick();
    EXPECT_FLOAT_EQ(0.0f, timers->GetSpeed());
    Tick();
    EXPECT_FLOAT_EQ(0.0f, timers->GetSpeed());
    // Down sets the normal speed again, before the modifiers are released.
    controls->Press("DOWNARROW");
    Tick();
    controls->Hold("LSHIFT", false);
    controls->Hold("LALT", false);

    // "g_disable_cheats": off, unless the profile bears the code.
    Vars().Execute("g_disable_cheats");
    Tick();
    EXPECT_FALSE(console->IsEnabled());
    EXPECT_FALSE(game->IsCheatPhraseTyped());
    // A profile named with the access code turns cheat mode on without typing.
    profiles->CreateProfile(StringToWide(GameFramework::GameBase::CheatAccessCode));
    profiles->SelectProfile(StringToWide(GameFramework::GameBase::CheatAccessCode));
    Tick();
    EXPECT_TRUE(console->IsEnabled());
    // While that profile is selected, "g_disable_cheats" changes nothing, and the speed keys still
    // work.
    Vars().Execute("g_disable_cheats");
    Tick();
    EXPECT_TRUE(console->IsEnabled());
    controls->Hold("LSHIFT", true);
    controls->Hold("LALT", true);
    controls->Press("RIGHTARROW");
    Tick();
    EXPECT_FLOAT_EQ(5.0f, timers->GetSpeed());
    // Leaves the timer at normal speed.
    timers->SetSpeed(1.0f);
}

TEST_F(GameBaseTest, TeardownSelectsTheProfileAgainAndSurvivesAHalfStart)
{
    Start();
    game->GetProfileManager()->CreateProfile(L"Anna");
    game->GetProfileManager()->SelectProfile(L"Anna");
    Tick();
    const fs::path list = env->UserFolder(title) / "profiles.pmf";
    // Removing the list shows that teardown writes it again for the selected profile.
    fs::remove(list);
    game.reset();
    EXPECT_TRUE(fs::exists(list));

    // A broken levels file: Init throws halfway, and the half-built object goes cleanly.
    const fs::path base = env->DataHome() / "broken";
    fs::copy(FrameworkGameTest::BaseFolder(), base, fs::copy_options::recursive);
    // A levels file the level manager cannot use, so the game's start-up throws partway through.
    LumoraTest::WriteFileBytes(base / "data" / "levels" / "levels.xml", {'<', '!', '-', '-', '-', '-', '>'});
    // The temporary is built and destroyed inside the check. The title differs from the first
    // part's, so the two parts use different user folders.
    EXPECT_THROW(TestGame(base.wstring(), title + L" broken"), Error);
}
