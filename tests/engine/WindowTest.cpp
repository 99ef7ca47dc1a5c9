/*
 * Tests the Win32 window class as it runs on SDL, with the display, keys, window events and
 * wallpaper calls supplied by the win32compat layer. Each test builds a window through Create,
 * feeds it events or posted messages, and calls Update to pump them. It then checks the results in
 * two places: the window's own getters and the command states or video variables it writes into
 * the shared Config singleton. SetUp fixes a 1920x1080 desktop and resets the commands each test
 * reads, because Config lives for the whole process and would otherwise carry states between
 * tests.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <memory>

#include "compat/win32/win32_ext.h"
#include "engine/core/Config.h"
#include "engine/core/MessageManager.h"
#include "engine/platform/Window_WinOS.h"

using namespace LumoraEngine;

namespace {

class WindowTest : public ::testing::Test {
protected:
    // The Config is created only once for the whole process. It is given its own folder under the
    // temp directory, and it is kept if another suite already installed one.
    static void SetUpTestSuite()
    {
        if (Config::Instance() == nullptr) {
            auto folder = std::filesystem::temp_directory_path() / "lm_window_test";
            std::filesystem::create_directories(folder);
            Config::Instance(new Config(folder.wstring(), L"windowtest", false, false));
        }
    }

    void SetUp() override
    {
        // The primary mode is 1920x1080, with a 1366x768 mode also listed. The work area is 40
        // pixels shorter than the screen, so centring is done against 1920x1040.
        win32compat::SetDisplayOverride({1920, 1080, 32, 60}, {{1920, 1080, 32, 60}, {1366, 768, 32, 60}},
                                        RECT{0, 0, 1920, 1040});
        config = Config::Instance();
        *config->GetVideoVariables()->fullScreen = false;
        for (const char* name : {"exit", "focus_lost", "v_window_change_mode"}) {
            config->SetCommandState(name, CommandIdle);
        }
    }

    void TearDown() override
    {
        // The window is destroyed before the override is cleared, so that its teardown still sees
        // the same fake display.
        window.reset();
        win32compat::ClearDisplayOverride();
    }

    // The full-screen variable is written before the constructor runs, so the window starts out
    // agreeing with the config it reads.
    void Create(bool fullScreen = false, i32 width = 1366, i32 height = 768, bool centre = true, i32 x = 0,
                i32 y = 0, u32 restoreMessage = 0)
    {
        *config->GetVideoVariables()->fullScreen = fullScreen;
        window = std::make_unique<Window_WinOS>(L"Test v0.74", width, height, fullScreen, centre, x, y, nullptr,
                                                101, restoreMessage);
        window->ChangeDisplayMode(width, height, fullScreen, true); // as the render system's first change does
        window->Update();
    }

    // A command counts as raised only while it is CommandPending. Tests set it back to CommandIdle
    // between actions so that each check sees a fresh request.
    bool Pending(const char* name) const { return config->GetCommandState(name) == CommandPending; }
    bool FullScreenVariable() const { return *config->GetVideoVariables()->fullScreen; }
    HWND Handle() const { return window->GetHandle(); }

    // Maps the client area's top-left corner to screen coordinates. This checks where the drawable
    // area sits, not the frame.
    POINT ClientOrigin() const
    {
        POINT p{0, 0};
        ClientToScreen(Handle(), &p);
        return p;
    }

    Config* config = nullptr;
    std::unique_ptr<Window_WinOS> window;
};

TEST_F(WindowTest, PlacementInTheWorkArea)
{
    struct Case {
        i32 width, height;
        bool centre;
        i32 x, y;
        LONG originX, originY;
    };
    // The client area is centred in the work area. For 1366x768 the origin is ((1920-1366)/2,
    // (1040-768)/2) = (277, 136), and for 800x600 it is (560, 220). A 2560x1440 window gives
    // (-320, -200), so it overhangs every edge equally. Without centring, the given x and y are
    // used as the client origin exactly.
    const Case cases[] = {
        {1366, 768, true, 0, 0, 277, 136},
        {800, 600, true, 0, 0, 560, 220},
        {2560, 1440, true, 0, 0, -320, -200}, // larger than the work area: negative origin
        {800, 600, false, 40, 30, 40, 30},
    };
    for (const Case& c : cases) {
        Create(false, c.width, c.height, c.centre, c.x, c.y);
        POINT origin = ClientOrigin();
        EXPECT_EQ(origin.x, c.originX) << c.width;
        EXPECT_EQ(origin.y, c.originY) << c.width;
        RECT client;
        GetClientRect(Handle(), &client);
        EXPECT_EQ(client.right, c.width);
        EXPECT_EQ(client.bottom, c.height);
        EXPECT_EQ(window->GetWidth(), c.width);
        EXPECT_EQ(window->GetModeWidth(), c.width);
        window.reset();
    }
}

TEST_F(WindowTest, TitleDesktopAndAspect)
{
    Create();
    wchar_t text[64];
    GetWindowTextW(Handle(), text, 64);
    EXPECT_EQ(std::wstring(text), L"Test v0.74");
    window->SetTitle(L"Hidden Things v1.05");
    GetWindowTextW(Handle(), text, 64);
    EXPECT_EQ(std::wstring(text), L"Hidden Things v1.05");
    EXPECT_EQ(window->GetTitle(), L"Hidden Things v1.05");

    u32 w = 0;
    u32 h = 0;
    window->GetDesktopSize(w, h);
    EXPECT_EQ(w, 1920u);
    EXPECT_EQ(h, 1080u);
    // The desktop is 16:9 (about 1.778) and 1366/768 is about 1.779, so the two count as the same
    // shape. A 4:3 1024x768 window is narrower, so the desktop is wider.
    EXPECT_FALSE(window->IsDesktopWider()); // 16:9 against 1366x768
    EXPECT_FALSE(window->IsDesktopNarrower());
    window.reset();
    Create(false, 1024, 768);
    EXPECT_TRUE(window->IsDesktopWider());
    window.reset();
    // A 1280x1024 (5:4) desktop against a 1366x768 window makes the desktop the narrower one.
    win32compat::SetDisplayOverride({1280, 1024, 32, 60}, {}, RECT{0, 0, 1280, 1000});
    Create(false, 1366, 768);
    EXPECT_TRUE(window->IsDesktopNarrower());
}

TEST_F(WindowTest, EveryWayOfClosingMakesExitPending)
{
    struct Case {
        const char* what;
        void (*act)(HWND);
    };
    // Each route is run on a new window, with exit cleared first. Alt+F4 is made of two key-downs,
    // both carrying the Alt modifier.
    const Case cases[] = {
        {"close box", [](HWND h) { win32compat::InjectWindowEvent(h, SDL_WINDOWEVENT_CLOSE); }},
        {"Alt+F4",
         [](HWND h) {
             win32compat::InjectKey(h, SDL_SCANCODE_LALT, true, KMOD_LALT);
             win32compat::InjectKey(h, SDL_SCANCODE_F4, true, KMOD_LALT);
         }},
        {"system menu close", [](HWND h) { PostMessageW(h, WM_SYSCOMMAND, SC_CLOSE, 0); }},
        {"WM_CLOSE", [](HWND h) { PostMessageW(h, WM_CLOSE, 0, 0); }},
        {"desktop quit", [](HWND) { win32compat::InjectQuit(); }},
    };
    for (const Case& c : cases) {
        Create();
        config->SetCommandState("exit", CommandIdle);
        c.act(Handle());
        window->Update();
        EXPECT_TRUE(Pending("exit")) << c.what;
        // Closing only raises the exit command. The handle must still be valid after Update.
        EXPECT_TRUE(IsWindow(Handle())) << c.what; // the engine decides when to go
        window.reset();
    }

    // Alt with any other key does nothing.
    Create();
    config->SetCommandState("exit", CommandIdle);
    // A full Alt+X press and release must not exit. It also must not leave a typed key behind.
    win32compat::InjectKey(Handle(), SDL_SCANCODE_LALT, true, KMOD_LALT);
    win32compat::InjectKey(Handle(), SDL_SCANCODE_X, true, KMOD_LALT);
    win32compat::InjectKey(Handle(), SDL_SCANCODE_X, false, KMOD_LALT);
    win32compat::InjectKey(Handle(), SDL_SCANCODE_LALT, false);
    window->Update();
    EXPECT_FALSE(Pending("exit"));
    u16 key = 0;
    EXPECT_FALSE(window->GetLastKey(key));
}

TEST_F(WindowTest, FocusLossIsReportedAndMinimisesFullScreen)
{
    Create();
    EXPECT_TRUE(window->HasFocus());
    win32compat::InjectWindowEvent(Handle(), SDL_WINDOWEVENT_FOCUS_LOST);
    window->Update();
    EXPECT_TRUE(Pending("focus_lost"));
    EXPECT_FALSE(window->HasFocus());
    // A windowed game that loses focus keeps its window on the desktop.
    EXPECT_FALSE(window->IsMinimized()); // windowed: stays

    window.reset();
    Create(true, 1920, 1080);
    config->SetCommandState("focus_lost", CommandIdle);
    win32compat::InjectWindowEvent(Handle(), SDL_WINDOWEVENT_FOCUS_LOST);
    window->Update();
    EXPECT_TRUE(Pending("focus_lost"));
    // In full screen, IsMinimized turns true at once, but the real minimise is posted. Only the
    // second Update makes the window iconic.
    EXPECT_TRUE(window->IsMinimized()); // another window came to the front
    window->Update();                   // the posted minimise command
    EXPECT_TRUE(IsIconic(Handle()));
    EXPECT_TRUE(window->IsMinimized());

    // Back from the taskbar.
    win32compat::InjectWindowEvent(Handle(), SDL_WINDOWEVENT_RESTORED);
    win32compat::InjectWindowEvent(Handle(), SDL_WINDOWEVENT_FOCUS_GAINED);
    window->Update();
    EXPECT_FALSE(window->IsMinimized());
    EXPECT_TRUE(window->HasFocus());
}

TEST_F(WindowTest, MaximisingSwitchesToFullScreen)
{
    struct Case {
        const char* what;
        bool startFullScreen;
        void (*act)(HWND);
        bool switches;
    };
    // Only an exact SC_MAXIMIZE command or a maximised event switches to full screen. A value two
    // above SC_MAXIMIZE, a maximise while already full screen, and SC_SIZE all leave the mode
    // alone. When a switch happens, the video variable is set to full screen and
    // v_window_change_mode is raised.
    const Case cases[] = {
        {"maximise command", false, [](HWND h) { PostMessageW(h, WM_SYSCOMMAND, SC_MAXIMIZE, 0); }, true},
        {"maximised size", false, [](HWND h) { win32compat::InjectWindowEvent(h, SDL_WINDOWEVENT_MAXIMIZED); }, true},
        {"caption double click", false, [](HWND h) { PostMessageW(h, WM_SYSCOMMAND, SC_MAXIMIZE + 2, 0); }, false},
        {"already full screen", true, [](HWND h) { PostMessageW(h, WM_SYSCOMMAND, SC_MAXIMIZE, 0); }, false},
        {"sizing", false, [](HWND h) { PostMessageW(h, WM_SYSCOMMAND, SC_SIZE, 0); }, false},
    };
    for (const Case& c : cases) {
        Create(c.startFullScreen);
        config->SetCommandState("v_window_change_mode", CommandIdle);
        c.act(Handle());
        window->Update();
        EXPECT_EQ(Pending("v_window_change_mode"), c.switches) << c.what;
        // The variable stays true if the window started full screen, and becomes true if the
        // action switches.
        EXPECT_EQ(FullScreenVariable(), c.startFullScreen || c.switches) << c.what;
        window.reset();
    }
}

TEST_F(WindowTest, FullScreenToggleRequestAndDisplayModeChange)
{
    Create();
    // The toggle request only writes the variable and raises the command during Update. The mode
    // itself changes when ChangeDisplayMode is called.
    window->RequestFullScreenToggle();
    window->Update();
    EXPECT_TRUE(FullScreenVariable());
    EXPECT_TRUE(Pending("v_window_change_mode"));

    // What the framework then does: the display mode changes to a desktop-sized borderless window.
    window->ChangeDisplayMode(1920, 1080, true, true);
    EXPECT_TRUE(window->IsFullScreen());
    EXPECT_EQ(window->GetWidth(), 1920);
    // GetWidth follows the current 1920-wide window, while GetModeWidth keeps the 1366 windowed
    // size for going back.
    EXPECT_EQ(window->GetModeWidth(), 1366);
    RECT outer;
    GetWindowRect(Handle(), &outer);
    EXPECT_EQ(outer.left, 0);
    EXPECT_EQ(outer.top, 0);
    EXPECT_EQ(outer.right, 1920);
    EXPECT_EQ(outer.bottom, 1080);
    // Full screen is a borderless popup that covers the whole screen, including the taskbar strip.
    // It is topmost and in the foreground.
    EXPECT_NE(GetWindowLongW(Handle(), GWL_STYLE) & static_cast<LONG>(WS_POPUP), 0);
    EXPECT_NE(GetWindowLongW(Handle(), GWL_EXSTYLE) & static_cast<LONG>(WS_EX_TOPMOST), 0);
    EXPECT_EQ(GetForegroundWindow(), Handle());

    window->ChangeDisplayMode(1366, 768, false, false);
    EXPECT_FALSE(window->IsFullScreen());
    POINT origin = ClientOrigin();
    // Going back to windowed centres again at (277, 136) and drops the topmost style, so other
    // windows can cover it.
    EXPECT_EQ(origin.x, 277);
    EXPECT_EQ(origin.y, 136);
    EXPECT_EQ(GetWindowLongW(Handle(), GWL_EXSTYLE) & static_cast<LONG>(WS_EX_TOPMOST), 0);

    // Sizing from outside is refused: the window keeps its rectangle.
    win32compat::InjectWindowEvent(Handle(), SDL_WINDOWEVENT_SIZE_CHANGED, 300, 200);
    window->Update();
    RECT client;
    GetClientRect(Handle(), &client);
    EXPECT_EQ(client.right, 1366);
    EXPECT_EQ(client.bottom, 768);
}

TEST_F(WindowTest, WindowsTabLeavesFullScreenAndTheSecondFocusReturns)
{
    Create(true, 1920, 1080);
    // Windows+Tab in full screen clears the full-screen variable and raises a mode change, so the
    // task view is not hidden behind a topmost window.
    win32compat::InjectKey(Handle(), SDL_SCANCODE_LGUI, true, KMOD_LGUI);
    win32compat::InjectKey(Handle(), SDL_SCANCODE_TAB, true, KMOD_LGUI);
    window->Update();
    EXPECT_FALSE(FullScreenVariable());
    EXPECT_TRUE(Pending("v_window_change_mode"));
    config->SetCommandState("v_window_change_mode", CommandIdle);

    // The first focus that arrives after leaving full screen does not switch back. The second one
    // restores full screen and raises the mode change again.
    PostMessageW(Handle(), WM_SETFOCUS, 0, 0);
    window->Update();
    EXPECT_FALSE(FullScreenVariable());
    PostMessageW(Handle(), WM_SETFOCUS, 0, 0);
    window->Update();
    EXPECT_TRUE(FullScreenVariable());
    EXPECT_TRUE(Pending("v_window_change_mode"));
}

TEST_F(WindowTest, TypedKeysAndCharactersArriveOnePerFrameWithoutLoss)
{
    Create();
    u16 key = 0;
    u16 ch = 0;
    EXPECT_FALSE(window->GetLastKey(key));
    EXPECT_FALSE(window->GetLastChar(ch));

    // A key with a character gives both; a key without one gives the key and character 0.
    win32compat::InjectKey(Handle(), SDL_SCANCODE_A, true);
    win32compat::InjectText(Handle(), "a");
    win32compat::InjectKey(Handle(), SDL_SCANCODE_A, false);
    window->Update();
    ASSERT_TRUE(window->GetLastKey(key));
    ASSERT_TRUE(window->GetLastChar(ch));
    EXPECT_EQ(key, 'A');
    EXPECT_EQ(ch, u'a');
    window->ClearTypedKey();
    EXPECT_FALSE(window->GetLastKey(key));
    EXPECT_FALSE(window->GetLastChar(ch));

    // LEFT has no text, so the character is reported as present but 0, and the key is VK_LEFT.
    win32compat::InjectKey(Handle(), SDL_SCANCODE_LEFT, true);
    window->Update();
    ASSERT_TRUE(window->GetLastChar(ch));
    EXPECT_EQ(ch, 0);
    window->GetLastKey(key);
    EXPECT_EQ(key, VK_LEFT);
    window->ClearTypedKey();

    // Three keys typed within one frame reach three frames, in order.
    for (auto [scancode, text] : {std::pair{SDL_SCANCODE_X, "x"}, std::pair{SDL_SCANCODE_Y, "y"}}) {
        win32compat::InjectKey(Handle(), scancode, true);
        win32compat::InjectText(Handle(), text);
    }
    win32compat::InjectKey(Handle(), SDL_SCANCODE_RETURN, true);
    window->Update();
    // Keys typed in one frame are queued. Each ClearTypedKey moves on to the next pair in typing
    // order. RETURN has no text event, yet it yields character 13.
    const std::pair<u16, u16> expected[] = {{'X', u'x'}, {'Y', u'y'}, {VK_RETURN, 13}};
    for (auto [k, c] : expected) {
        ASSERT_TRUE(window->GetLastKey(key));
        window->GetLastChar(ch);
        EXPECT_EQ(key, k);
        EXPECT_EQ(ch, c);
        window->ClearTypedKey();
    }
    // After the three pairs are drained, the queue is empty.
    EXPECT_FALSE(window->GetLastKey(key));

    // A character without a key-down (an input method's text) does not report a stale key.
    win32compat::InjectKey(Handle(), SDL_SCANCODE_Q, true);
    win32compat::InjectKey(Handle(), SDL_SCANCODE_Q, false);
    // Text with no key-down of its own arrives after Q's press. It becomes a separate entry whose
    // key is 0, so Q is not reported a second time.
    win32compat::InjectText(Handle(), "\xC3\xA9");
    window->Update();
    window->GetLastKey(key);
    EXPECT_EQ(key, 'Q');
    window->ClearTypedKey();
    ASSERT_TRUE(window->GetLastChar(ch));
    EXPECT_EQ(ch, 0xE9);
    window->GetLastKey(key);
    EXPECT_EQ(key, 0);
}

TEST_F(WindowTest, PowerSuspendUntilResume)
{
    Create();
    struct Step {
        WPARAM event;
        bool suspended;
    };
    // Any resume event (automatic, critical or suspend) ends a suspension. A power status change
    // in between leaves it suspended.
    const Step steps[] = {{PBT_APMSUSPEND, true},         {PBT_APMPOWERSTATUSCHANGE, true},
                          {PBT_APMRESUMEAUTOMATIC, false}, {PBT_APMSUSPEND, true},
                          {PBT_APMRESUMECRITICAL, false},  {PBT_APMSUSPEND, true},
                          {PBT_APMRESUMESUSPEND, false}};
    for (const Step& s : steps) {
        PostMessageW(Handle(), WM_POWERBROADCAST, s.event, 0);
        window->Update();
        EXPECT_EQ(window->IsSuspended(), s.suspended) << s.event;
    }
}

TEST_F(WindowTest, RestoreMessageOfASecondCopyBringsTheWindowBack)
{
    // The registered id is used as a window message that a second copy of the program broadcasts
    // to every top-level window.
    UINT restore = RegisterClipboardFormatW(L"windowtestRestore");
    Create(false, 800, 600, true, 0, 0, restore);
    window->Minimize();
    window->Update();
    ASSERT_TRUE(IsIconic(Handle()));
    ASSERT_TRUE(window->IsMinimized());

    // Broadcasting the restore message un-minimises the window and brings it to the front with
    // focus.
    PostMessageW(HWND_BROADCAST, restore, 0, 0);
    window->Update();
    EXPECT_FALSE(window->IsMinimized());
    EXPECT_FALSE(IsIconic(Handle()));
    EXPECT_EQ(GetForegroundWindow(), Handle());
    EXPECT_TRUE(window->HasFocus());
}

TEST_F(WindowTest, ANewWindowMayBeBuiltBeforeTheOldOneGoes)
{
    // An engine built again in one process makes its window before the holder deletes the old one.
    Create();
    // The second window is built while the first still exists. Deleting the first must leave the
    // second receiving close and power messages.
    auto second = std::make_unique<Window_WinOS>(L"Second", 640, 480, false, true, 0, 0, nullptr, 0, 0);
    window.reset();
    config->SetCommandState("exit", CommandIdle);
    PostMessageW(second->GetHandle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    PostMessageW(second->GetHandle(), WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
    second->Update();
    EXPECT_TRUE(Pending("exit"));
    EXPECT_TRUE(second->IsSuspended());
    second.reset();
    // Once the last window is gone, a new window can still be created and gets a valid handle.
    Create(); // the class was released with the last window and registers again
    EXPECT_NE(Handle(), nullptr);
}

TEST_F(WindowTest, CursorsFromResourcesAndWallpaper)
{
    Create();
    // -1 means no cursor resource has been asked for yet.
    EXPECT_EQ(window->GetCursorResource(), -1);
    // No such resource (the program carries none here): the arrow, never a null cursor, which would
    // leave no pointer; the requested id is still recorded.
    window->SetCursorById(200);
    EXPECT_EQ(window->GetCursorResource(), 200);
    EXPECT_EQ(window->GetCurrentCursor(), LoadCursorW(nullptr, IDC_ARROW));
    // SetCursor returns the cursor it replaces, so this shows that the arrow is the cursor
    // actually set.
    EXPECT_EQ(SetCursor(nullptr), LoadCursorW(nullptr, IDC_ARROW));
    // The desktop keeps its wallpaper: the system call fails and the failure is logged.
    MessageManager* log = MessageManager::Instance();
    // The wallpaper request fails and is logged as an error with the path in the text.
    window->SetWallpaper(L"/tmp/wall.bmp");
    ASSERT_GT(log->GetMessageCount(), 0u);
    EXPECT_EQ(log->GetMessage(log->GetMessageCount() - 1).text,
              L"\nSetting the desktop wallpaper '/tmp/wall.bmp' is not supported on this platform!");
    EXPECT_EQ(log->GetMessage(log->GetMessageCount() - 1).level, MessageManager::LevelError);
    // Said once; the stand-in still records each path asked for.
    const u32 lines = log->GetMessageCount();
    // A second request adds no new log line, but the requested path is still recorded.
    window->SetWallpaper(L"/tmp/wall2.bmp");
    EXPECT_EQ(log->GetMessageCount(), lines);
    EXPECT_EQ(win32compat::GetRequestedWallpaper(), L"/tmp/wall2.bmp");
}

} // namespace
