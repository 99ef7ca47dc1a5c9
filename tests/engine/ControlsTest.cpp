/*
 * Drives the Controls_DI8 input layer through whole simulated frames: a fixture sets up the
 * process-wide Config, a fresh Window_WinOS and a Controls_DI8, then injects SDL-scancode key,
 * mouse-button, motion and window events through the win32compat and dinput8compat shims. Every
 * frame is Frame (window pump, then Controls_DI8::Update), then the test's queries, then End
 * (EndFrame); pressed flags and per-frame results are only meaningful between those two calls. The
 * shims keep global state, so SetUp and TearDown reset it and each test starts with nothing held.
 * The tests cover the key-name table, held versus pressed keys, Block, the Alt+Enter toggle,
 * client-area filtering, swapped buttons, buffer overflow, focus loss, typed keys and the cursor.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "compat/dinput8/dinput8_ext.h"
#include "compat/win32/win32_ext.h"
#include "engine/core/Config.h"
#include "engine/platform/Controls_DI8.h"
#include "engine/platform/KeyNameTable.h"
#include "engine/platform/Window_WinOS.h"

using namespace LumoraEngine;

namespace {

// The client size serves both for the window and as the first coordinates outside it in the
// client-area test: x = 640 or y = 480 already misses.
constexpr i32 kWidth = 640;
constexpr i32 kHeight = 480;

class ControlsTest : public ::testing::Test {
protected:
    // Config is a process-wide singleton, so it is made only when no other suite in the binary has
    // made one; it is rooted in a temporary folder so the test writes nothing elsewhere.
    static void SetUpTestSuite()
    {
        if (Config::Instance() == nullptr) {
            auto folder = std::filesystem::temp_directory_path() / "lm_controls_test";
            std::filesystem::create_directories(folder);
            Config::Instance(new Config(folder.wstring(), L"controlstest", false, false));
        }
    }

    void SetUp() override
    {
        // The Alt+Enter test flips the full-screen variable and leaves a command state behind;
        // both are put back here so every test starts windowed and with no toggle pending.
        config = Config::Instance();
        *config->GetVideoVariables()->fullScreen = false;
        config->SetCommandState("v_window_change_mode", CommandIdle);
        // These shim switches and the simulated device state are global and outlive a test, so a
        // test that failed part-way would otherwise leak swapped buttons, a failing buffer or held
        // keys into the next one.
        win32compat::SetSwapMouseButtons(false);
        dinput8compat::SetBufferSizeFailure(false);
        dinput8compat::ResetPhysicalState();
        // Each test gets a new window singleton; the display-mode change and one Update let the
        // window settle before any input is injected.
        window = Window::Instance(
            new Window_WinOS(L"Controls", kWidth, kHeight, false, true, 0, 0, nullptr, 0, 0));
        window->ChangeDisplayMode(kWidth, kHeight, false, true);
        window->Update();
    }

    // Only the two switches a test sets by hand need undoing; the physical key state is cleared
    // again by the next SetUp.
    void TearDown() override
    {
        dinput8compat::SetBufferSizeFailure(false);
        win32compat::SetSwapMouseButtons(false);
    }

    // Replaces the Controls singleton with a new Controls_DI8, then runs one empty frame so
    // whatever the first Update does is over before the test's own events arrive. Passing false
    // selects immediate reading instead of buffered reading.
    void Install(bool buffered = true)
    {
        controls = static_cast<Controls_DI8*>(Controls::Instance(new Controls_DI8(buffered)));
        Frame();
        End();
    }

    // The engine's order: message pump, then the input's update; the queries of the frame follow.
    void Frame()
    {
        window->Update();
        controls->Update();
    }
    // Ends the frame; a key reported as pressed stays pressed only until this call, as the
    // held-key test shows.
    void End() { controls->EndFrame(); }

    HWND Handle() const { return window->GetHandle(); }
    void Key(int scancode, bool down) { win32compat::InjectKey(Handle(), scancode, down); }
    // Both edges arrive before the next Frame, so the key is physically up again by the time the
    // input is read; only buffered reading, or the immediate mode's own handling, can still show
    // it.
    void Tap(int scancode)
    {
        Key(scancode, true);
        Key(scancode, false);
    }
    // The default point (100, 100) lies inside the 640x480 client area, so presses made without
    // coordinates always count.
    void Button(int button, bool down, int x = 100, int y = 100)
    {
        win32compat::InjectMouseButton(Handle(), button, down, x, y);
    }
    // A burst of fast motion inside the client area.
    void Motion(int steps)
    {
        // Step i moves to x = 50 + (i*37) % 500 and y = 60 + (i*53) % 400, that is 50..549 by
        // 60..459, always inside the client area; each step adds one motion event to the mouse's
        // stream.
        for (int i = 0; i < steps; ++i) {
            win32compat::InjectMouseMotion(Handle(), 50 + (i * 37) % 500, 60 + (i * 53) % 400);
        }
    }
    // Reads and clears the pending toggle in one go, so each request is counted once; tests call
    // it once up front to throw away anything left from earlier frames.
    bool ToggleRequested()
    {
        bool pending = config->GetCommandState("v_window_change_mode") == CommandPending;
        config->SetCommandState("v_window_change_mode", CommandIdle);
        return pending;
    }

    Config* config = nullptr;
    Window* window = nullptr;
    Controls_DI8* controls = nullptr;
};

// The key names with their codes, as the bindings of settings and scripts know them.
TEST(KeyNameTable, HoldsTheNamesAndCodesInTableOrder)
{
    // The mouse names come first, MOUSE1 to MOUSE11 with codes 0 to 10, then the keyboard names;
    // the order matters because the check below compares entry by entry.
    const std::pair<const char*, i32> expected[] = {
        {"MOUSE1", 0}, {"MOUSE2", 1}, {"MOUSE3", 2}, {"MOUSE4", 3}, {"MOUSE5", 4}, {"MOUSE6", 5},
        {"MOUSE7", 6}, {"MOUSE8", 7}, {"MOUSE9", 8}, {"MOUSE10", 9}, {"MOUSE11", 10},
        {"CAPS_LOCK", 58}, {"NUM_LOCK", 69}, {"SCROLL_LOCK", 70},
        {"0", 11}, {"1", 2}, {"2", 3}, {"3", 4}, {"4", 5}, {"5", 6}, {"6", 7}, {"7", 8}, {"8", 9}, {"9", 10},
        {"A", 30}, {"B", 48}, {"C", 46}, {"D", 32}, {"E", 18}, {"F", 33}, {"G", 34}, {"H", 35}, {"I", 23},
        {"J", 36}, {"K", 37}, {"L", 38}, {"M", 50}, {"N", 49}, {"O", 24}, {"P", 25}, {"Q", 16}, {"R", 19},
        {"S", 31}, {"T", 20}, {"U", 22}, {"V", 47}, {"W", 17}, {"X", 45}, {"Y", 21}, {"Z", 44},
        {"BACKSPACE", 14}, {"TAB", 15}, {"SPACE", 57}, {"ENTER", 28}, {"ESCAPE", 1}, {"RSHIFT", 54},
        {"LSHIFT", 42}, {"RCTRL", 157}, {"LCTRL", 29}, {"RALT", 184}, {"LALT", 56},
        {"PAGEUP", 201}, {"PAGEDOWN", 209}, {"END", 207}, {"HOME", 199}, {"PRINTSCRN", 183}, {"INSERT", 210},
        {"DELETE", 211}, {"PAUSE", 197}, {"LEFTARROW", 203}, {"UPARROW", 200}, {"RIGHTARROW", 205},
        {"DOWNARROW", 208},
        {"NUMPAD_0", 82}, {"NUMPAD_1", 79}, {"NUMPAD_2", 80}, {"NUMPAD_3", 81}, {"NUMPAD_4", 75},
        {"NUMPAD_5", 76}, {"NUMPAD_6", 77}, {"NUMPAD_7", 71}, {"NUMPAD_8", 72}, {"NUMPAD_9", 73},
        {"NUMPAD_MULTIPLY", 55}, {"NUMPAD_PLUS", 78}, {"NUMPAD_MINUS", 74}, {"NUMPAD_DELETE", 83},
        {"NUMPAD_DIVIDE", 181},
        {"F1", 59}, {"F2", 60}, {"F3", 61}, {"F4", 62}, {"F5", 63}, {"F6", 64}, {"F7", 65}, {"F8", 66},
        {"F9", 67}, {"F10", 68}, {"F11", 87}, {"F12", 88},
        {"~", 41}, {";", 39}, {"=", 13}, {",", 51}, {"-", 12}, {".", 52}, {"/", 53}, {"[", 26}, {"\\", 43},
        {"]", 27}, {"'", 40},
    };
    // The static_assert catches an edit of the expected list at compile time; the ASSERT_EQ stops
    // the loop from indexing past either table.
    static_assert(std::size(expected) == 111);
    ASSERT_EQ(KeyNameCount, std::size(expected));
    std::set<std::string> names;
    std::set<i32> keyboardCodes;
    for (std::size_t i = 0; i < KeyNameCount; ++i) {
        EXPECT_STREQ(KeyNameTable[i].name, expected[i].first) << i;
        EXPECT_EQ(KeyNameTable[i].code, expected[i].second) << expected[i].first;
        names.insert(KeyNameTable[i].name);
        // Keyboard codes reuse the numbers of mouse codes (ESCAPE and MOUSE2 are both 1, "1" and
        // MOUSE3 both 2), so only the entries after the mouse names go into the uniqueness set.
        if (i >= MouseNameCount) {
            keyboardCodes.insert(KeyNameTable[i].code);
        }
    }
    EXPECT_EQ(names.size(), 111u);
    // 111 names minus the 11 mouse names leaves 100 keyboard names, all with distinct codes.
    EXPECT_EQ(keyboardCodes.size(), 100u); // no two keyboard names share a key
}

// Each keyboard name reacts to the key that bears it on a US keyboard, and to nothing else.
TEST_F(ControlsTest, EveryKeyboardNameFollowsItsKey)
{
    struct Case {
        const char* name;
        int scancode;
    };
    // Each name is paired with the SDL scancode the shim injects for the key at that place on a US
    // layout.
    const Case cases[] = {
        {"CAPS_LOCK", SDL_SCANCODE_CAPSLOCK}, {"NUM_LOCK", SDL_SCANCODE_NUMLOCKCLEAR},
        {"SCROLL_LOCK", SDL_SCANCODE_SCROLLLOCK}, {"0", SDL_SCANCODE_0}, {"1", SDL_SCANCODE_1},
        {"2", SDL_SCANCODE_2}, {"3", SDL_SCANCODE_3}, {"4", SDL_SCANCODE_4}, {"5", SDL_SCANCODE_5},
        {"6", SDL_SCANCODE_6}, {"7", SDL_SCANCODE_7}, {"8", SDL_SCANCODE_8}, {"9", SDL_SCANCODE_9},
        {"A", SDL_SCANCODE_A}, {"B", SDL_SCANCODE_B}, {"C", SDL_SCANCODE_C}, {"D", SDL_SCANCODE_D},
        {"E", SDL_SCANCODE_E}, {"F", SDL_SCANCODE_F}, {"G", SDL_SCANCODE_G}, {"H", SDL_SCANCODE_H},
        {"I", SDL_SCANCODE_I}, {"J", SDL_SCANCODE_J}, {"K", SDL_SCANCODE_K}, {"L", SDL_SCANCODE_L},
        {"M", SDL_SCANCODE_M}, {"N", SDL_SCANCODE_N}, {"O", SDL_SCANCODE_O}, {"P", SDL_SCANCODE_P},
        {"Q", SDL_SCANCODE_Q}, {"R", SDL_SCANCODE_R}, {"S", SDL_SCANCODE_S}, {"T", SDL_SCANCODE_T},
        {"U", SDL_SCANCODE_U}, {"V", SDL_SCANCODE_V}, {"W", SDL_SCANCODE_W}, {"X", SDL_SCANCODE_X},
        {"Y", SDL_SCANCODE_Y}, {"Z", SDL_SCANCODE_Z}, {"BACKSPACE", SDL_SCANCODE_BACKSPACE},
        {"TAB", SDL_SCANCODE_TAB}, {"SPACE", SDL_SCANCODE_SPACE}, {"ENTER", SDL_SCANCODE_RETURN},
        {"ESCAPE", SDL_SCANCODE_ESCAPE}, {"RSHIFT", SDL_SCANCODE_RSHIFT}, {"LSHIFT", SDL_SCANCODE_LSHIFT},
        {"RCTRL", SDL_SCANCODE_RCTRL}, {"LCTRL", SDL_SCANCODE_LCTRL}, {"RALT", SDL_SCANCODE_RALT},
        {"LALT", SDL_SCANCODE_LALT}, {"PAGEUP", SDL_SCANCODE_PAGEUP}, {"PAGEDOWN", SDL_SCANCODE_PAGEDOWN},
        {"END", SDL_SCANCODE_END}, {"HOME", SDL_SCANCODE_HOME}, {"PRINTSCRN", SDL_SCANCODE_PRINTSCREEN},
        {"INSERT", SDL_SCANCODE_INSERT}, {"DELETE", SDL_SCANCODE_DELETE}, {"PAUSE", SDL_SCANCODE_PAUSE},
        {"LEFTARROW", SDL_SCANCODE_LEFT}, {"UPARROW", SDL_SCANCODE_UP}, {"RIGHTARROW", SDL_SCANCODE_RIGHT},
        {"DOWNARROW", SDL_SCANCODE_DOWN}, {"NUMPAD_0", SDL_SCANCODE_KP_0}, {"NUMPAD_1", SDL_SCANCODE_KP_1},
        {"NUMPAD_2", SDL_SCANCODE_KP_2}, {"NUMPAD_3", SDL_SCANCODE_KP_3}, {"NUMPAD_4", SDL_SCANCODE_KP_4},
        {"NUMPAD_5", SDL_SCANCODE_KP_5}, {"NUMPAD_6", SDL_SCANCODE_KP_6}, {"NUMPAD_7", SDL_SCANCODE_KP_7},
        {"NUMPAD_8", SDL_SCANCODE_KP_8}, {"NUMPAD_9", SDL_SCANCODE_KP_9},
        {"NUMPAD_MULTIPLY", SDL_SCANCODE_KP_MULTIPLY}, {"NUMPAD_PLUS", SDL_SCANCODE_KP_PLUS},
        {"NUMPAD_MINUS", SDL_SCANCODE_KP_MINUS}, {"NUMPAD_DELETE", SDL_SCANCODE_KP_PERIOD},
        {"NUMPAD_DIVIDE", SDL_SCANCODE_KP_DIVIDE}, {"F1", SDL_SCANCODE_F1}, {"F2", SDL_SCANCODE_F2},
        {"F3", SDL_SCANCODE_F3}, {"F4", SDL_SCANCODE_F4}, {"F5", SDL_SCANCODE_F5}, {"F6", SDL_SCANCODE_F6},
        {"F7", SDL_SCANCODE_F7}, {"F8", SDL_SCANCODE_F8}, {"F9", SDL_SCANCODE_F9}, {"F10", SDL_SCANCODE_F10},
        {"F11", SDL_SCANCODE_F11}, {"F12", SDL_SCANCODE_F12}, {"~", SDL_SCANCODE_GRAVE},
        {";", SDL_SCANCODE_SEMICOLON}, {"=", SDL_SCANCODE_EQUALS}, {",", SDL_SCANCODE_COMMA},
        {"-", SDL_SCANCODE_MINUS}, {".", SDL_SCANCODE_PERIOD}, {"/", SDL_SCANCODE_SLASH},
        {"[", SDL_SCANCODE_LEFTBRACKET}, {"\\", SDL_SCANCODE_BACKSLASH}, {"]", SDL_SCANCODE_RIGHTBRACKET},
        {"'", SDL_SCANCODE_APOSTROPHE},
    };
    // Guarantees that every keyboard name in the table has exactly one case here.
    ASSERT_EQ(std::size(cases), KeyNameCount - MouseNameCount);
    Install();
    for (const Case& c : cases) {
        Key(c.scancode, true);
        Frame();
        EXPECT_TRUE(controls->IsKeyDown(c.name)) << c.name;
        EXPECT_TRUE(controls->IsKeyPressed(c.name)) << c.name;
        // Exactly one key down proves the scancode lit only this name; a scancode that also mapped
        // to another entry would count two.
        EXPECT_EQ(controls->CountKeysDown(), 1u) << c.name;
        End();
        Key(c.scancode, false);
        Frame();
        // Checked after the release so a name that stayed stuck would also fail the next case's
        // count.
        EXPECT_FALSE(controls->IsAnyKeyDown()) << c.name;
        End();
    }
}

// Name lookup ignores case; names that are not in the table, including the empty string, a
// trailing space and a twelfth mouse button, read as false and are ignored by ClearKey and
// SetKeyState.
TEST_F(ControlsTest, NamesInAnyCaseAndUnknownNames)
{
    Install();
    Key(SDL_SCANCODE_ESCAPE, true);
    Frame();
    for (const char* name : {"ESCAPE", "escape", "Escape"}) {
        EXPECT_TRUE(controls->IsKeyDown(name)) << name;
        EXPECT_TRUE(controls->IsKeyPressed(name)) << name;
    }
    for (const char* name : {"F13", "", "MOUSE12", "ESCAPE "}) {
        EXPECT_FALSE(controls->IsKeyDown(name)) << name;
        EXPECT_FALSE(controls->IsKeyPressed(name)) << name;
        controls->ClearKey(name);
        controls->SetKeyState(name, true);
    }
    // Still one key: SetKeyState(name, true) on the unknown names made nothing down.
    EXPECT_EQ(controls->CountKeysDown(), 1u);
    controls->ClearKey("escape"); // the pressed flag goes, the key stays down
    EXPECT_FALSE(controls->IsKeyPressed("ESCAPE"));
    EXPECT_TRUE(controls->IsKeyDown("ESCAPE"));
    End();
}

// Held over frames: pressed in the first frame only. Tapped between two frames: down and pressed for
// that one frame, in buffered and in immediate mode alike.
TEST_F(ControlsTest, HeldKeysAndTapsWithinOneFrame)
{
    // The same script runs in both reading modes; Install builds a new Controls_DI8 on each pass.
    for (bool buffered : {true, false}) {
        Install(buffered);
        Key(SDL_SCANCODE_W, true);
        for (int frame = 0; frame < 4; ++frame) {
            Frame();
            EXPECT_TRUE(controls->IsKeyDown("W")) << buffered << frame;
            // Pressed only in frame 0; frames 1 to 3 see the key held but not newly pressed.
            EXPECT_EQ(controls->IsKeyPressed("W"), frame == 0) << buffered << frame;
            End();
        }
        // W goes up, Space and the left button are each tapped, all before one Frame.
        Key(SDL_SCANCODE_W, false);
        Tap(SDL_SCANCODE_SPACE);
        Button(SDL_BUTTON_LEFT, true);
        Button(SDL_BUTTON_LEFT, false);
        Frame();
        EXPECT_FALSE(controls->IsKeyDown("W")) << buffered;
        for (const char* name : {"SPACE", "MOUSE1"}) {
            EXPECT_TRUE(controls->IsKeyPressed(name)) << buffered << name;
            EXPECT_TRUE(controls->IsKeyDown(name)) << buffered << name;
        }
        // Two keys down, SPACE and MOUSE1, although both are physically up already; W no longer
        // counts.
        EXPECT_EQ(controls->CountKeysDown(), 2u);
        End();
        // One frame later the taps have been released.
        Frame();
        EXPECT_FALSE(controls->IsAnyKeyDown()) << buffered;
        End();
    }
}

TEST_F(ControlsTest, BlockSequenceOverFrames)
{
    Install();
    Key(SDL_SCANCODE_A, true);
    Frame();
    EXPECT_TRUE(controls->IsKeyPressed("A"));
    End();

    // The framework blocks right after a device reset, before the frame's input update.
    Key(SDL_SCANCODE_F, true);
    // Block hides the state at once: before the next Update no key is down, none is counted and no
    // typed key is given.
    controls->Block();
    u16 typed = 0;
    EXPECT_FALSE(controls->IsKeyDown("A"));
    EXPECT_FALSE(controls->IsAnyKeyDown());
    EXPECT_EQ(controls->CountKeysDown(), 0u);
    EXPECT_FALSE(controls->GetTypedKey(typed));
    Frame(); // releases the devices and reads nothing
    // The frame right after the block shows the state from before it again: A held but not pressed
    // anew, and the F that went down in between is not read.
    EXPECT_TRUE(controls->IsKeyDown("A"));
    EXPECT_FALSE(controls->IsKeyPressed("A"));
    EXPECT_FALSE(controls->IsKeyDown("F"));
    EXPECT_FALSE(controls->IsAnyKeyPressed());
    End();

    // Then the whole current state: A still held (not pressed again), F newly down, A released meanwhile.
    Key(SDL_SCANCODE_A, false);
    Key(SDL_SCANCODE_B, true);
    // This frame reads the current state in full, so F and B both show as down and A as up.
    Frame();
    EXPECT_FALSE(controls->IsKeyDown("A"));
    EXPECT_TRUE(controls->IsKeyDown("F"));
    EXPECT_TRUE(controls->IsKeyDown("B"));
    EXPECT_EQ(controls->CountKeysDown(), 2u);
    End();
    // And buffered reading again.
    Tap(SDL_SCANCODE_C);
    Frame();
    EXPECT_TRUE(controls->IsKeyPressed("C"));
    EXPECT_TRUE(controls->IsKeyDown("F"));
    EXPECT_FALSE(controls->IsKeyPressed("F"));
    End();
}

// Alt+Enter must raise the full-screen toggle once per chord, whether left or right Alt, and must
// keep Enter from reading as pressed.
TEST_F(ControlsTest, AltEnterTogglesFullScreenOnce)
{
    Install();
    // Throws away any request left by Install's frame.
    ToggleRequested();
    Key(SDL_SCANCODE_LALT, true);
    Frame();
    End();
    // Alt alone requests nothing.
    EXPECT_FALSE(ToggleRequested());

    Key(SDL_SCANCODE_RETURN, true);
    Frame();
    EXPECT_FALSE(controls->IsKeyDown("ENTER")); // blocked for the rest of the frame
    End();
    // Alt and Enter stay held for six more frames; across all of them exactly one request arrives,
    // Enter is down but never pressed, and the full-screen variable ends up true.
    int toggles = 0;
    for (int frame = 0; frame < 6; ++frame) {
        Frame();
        toggles += ToggleRequested() ? 1 : 0;
        EXPECT_TRUE(controls->IsKeyDown("ENTER")) << frame;
        EXPECT_FALSE(controls->IsKeyPressed("ENTER")) << frame;
        End();
    }
    EXPECT_EQ(toggles, 1);
    EXPECT_TRUE(*config->GetVideoVariables()->fullScreen);

    // Both pressed in one frame with the right Alt: once more.
    Key(SDL_SCANCODE_LALT, false);
    Key(SDL_SCANCODE_RETURN, false);
    Frame();
    End();
    // Right Alt and Enter both go down before a single frame.
    Key(SDL_SCANCODE_RALT, true);
    Key(SDL_SCANCODE_RETURN, true);
    toggles = 0;
    for (int frame = 0; frame < 4; ++frame) {
        Frame();
        End();
        toggles += ToggleRequested() ? 1 : 0;
    }
    // One frame beyond the loop catches a request that came late; the total is still one, and the
    // variable is back to false.
    Frame();
    End();
    toggles += ToggleRequested() ? 1 : 0;
    EXPECT_EQ(toggles, 1);
    EXPECT_FALSE(*config->GetVideoVariables()->fullScreen);
}

// Quick chords as a player's fingers send them, split over two frames at any point: the toggle
// follows the order in which the keys went down, not the flags left at the frame's end.
TEST_F(ControlsTest, AltEnterChordsSplitOverFrames)
{
    // frames lists, for each frame, the events injected before it is run; toggles is the number of
    // requests the chord must raise.
    struct Event {
        int scancode;
        bool down;
    };
    struct Case {
        const char* name;
        std::vector<std::vector<Event>> frames;
        int toggles;
    };
    const int alt = SDL_SCANCODE_LALT;
    const int ralt = SDL_SCANCODE_RALT;
    const int enter = SDL_SCANCODE_RETURN;
    // The last two cases touch the same keys in the same frames as toggling cases, but one key is
    // released before the other goes down, so both are never held together and no request may
    // follow.
    const Case cases[] = {
        {"Alt, then Enter down and Alt up", {{{alt, true}}, {{enter, true}, {alt, false}}, {{enter, false}}}, 1},
        {"Alt, then the whole Enter tap and Alt up",
         {{{ralt, true}}, {{enter, true}, {enter, false}, {ralt, false}}}, 1},
        {"Enter, then Alt down and Enter up", {{{enter, true}}, {{alt, true}, {enter, false}}, {{alt, false}}}, 1},
        {"the whole chord inside one frame", {{{alt, true}, {enter, true}, {enter, false}, {alt, false}}}, 1},
        {"Alt let go before Enter", {{{alt, true}}, {{alt, false}, {enter, true}}, {{enter, false}}}, 0},
        {"Enter let go before Alt", {{{enter, true}}, {{enter, false}, {alt, true}}, {{alt, false}}}, 0},
    };
    Install();
    for (const Case& c : cases) {
        ToggleRequested();
        int toggles = 0;
        for (const auto& frame : c.frames) {
            for (const Event& e : frame) {
                Key(e.scancode, e.down);
            }
            Frame();
            End();
            toggles += ToggleRequested() ? 1 : 0;
        }
        for (int frame = 0; frame < 3; ++frame) { // the block's frames, then the keys all up
            Frame();
            End();
            toggles += ToggleRequested() ? 1 : 0;
        }
        EXPECT_EQ(c.toggles, toggles) << c.name;
        // Every case ends with all keys up, so the next one starts from a clean state.
        EXPECT_FALSE(controls->IsAnyKeyDown()) << c.name;
    }
}

TEST_F(ControlsTest, PressesCountOnlyInsideTheClientArea)
{
    struct Case {
        int x, y;
        bool inside;
    };
    // Inside means 0..639 by 0..479; 640, 480 and -1 on either axis are just outside.
    const Case cases[] = {
        {0, 0, true}, {kWidth - 1, kHeight - 1, true}, {kWidth, 10, false}, {10, kHeight, false},
        {-1, 10, false}, {10, -1, false},
    };
    Install();
    for (const Case& c : cases) {
        Button(SDL_BUTTON_RIGHT, true, c.x, c.y);
        Frame();
        EXPECT_EQ(controls->IsKeyPressed("MOUSE2"), c.inside) << c.x << "," << c.y;
        EXPECT_EQ(controls->IsKeyDown("MOUSE2"), c.inside) << c.x << "," << c.y;
        End();
        // The release comes at the same point; the button must read as up either way.
        Button(SDL_BUTTON_RIGHT, false, c.x, c.y);
        Frame();
        EXPECT_FALSE(controls->IsKeyDown("MOUSE2"));
        End();
    }
    // A press inside, then the release outside: the release still counts.
    Button(SDL_BUTTON_LEFT, true, 20, 20);
    Frame();
    EXPECT_TRUE(controls->IsKeyDown("MOUSE1"));
    End();
    Button(SDL_BUTTON_LEFT, false, -30, 20);
    Frame();
    EXPECT_FALSE(controls->IsKeyDown("MOUSE1"));
    End();
}

TEST_F(ControlsTest, SwappedButtonsNameThePrimaryButtonMouse1)
{
    Install();
    // The swap here is the system setting the Controls_DI8 reads, not a change in what the shim
    // injects.
    win32compat::SetSwapMouseButtons(true);
    Frame(); // the swap takes effect from the next read
    End();
    // With the buttons swapped the physical left button reads as MOUSE2 and the right as MOUSE1.
    Button(SDL_BUTTON_LEFT, true);
    Frame();
    EXPECT_TRUE(controls->IsKeyDown("MOUSE2"));
    EXPECT_FALSE(controls->IsKeyDown("MOUSE1"));
    End();
    Button(SDL_BUTTON_LEFT, false);
    Button(SDL_BUTTON_RIGHT, true);
    Frame();
    EXPECT_TRUE(controls->IsKeyDown("MOUSE1"));
    EXPECT_FALSE(controls->IsKeyDown("MOUSE2"));
    End();
    Button(SDL_BUTTON_RIGHT, false);
    // Middle and the two extra buttons are untouched by the swap and read as MOUSE3, MOUSE4 and
    // MOUSE5.
    Button(SDL_BUTTON_MIDDLE, true);
    Button(SDL_BUTTON_X1, true);
    Button(SDL_BUTTON_X2, true);
    Frame();
    EXPECT_TRUE(controls->IsKeyDown("MOUSE3"));
    EXPECT_TRUE(controls->IsKeyDown("MOUSE4"));
    EXPECT_TRUE(controls->IsKeyDown("MOUSE5"));
    EXPECT_EQ(controls->CountKeysDown(), 3u);
    End();
}

// Fast motion around clicks: every click of the frame is seen and released in that same frame.
TEST_F(ControlsTest, MotionBurstsNeverLoseOrDelayClicks)
{
    Install();
    // Pass 0 has no motion before the press, pass 1 a long burst between press and release, pass 2
    // no motion after the release; in each the click is pressed in the frame and up in the next.
    for (int where = 0; where < 3; ++where) {
        Motion(where == 0 ? 0 : 120);
        Button(SDL_BUTTON_LEFT, true);
        Motion(where == 1 ? 200 : 3);
        Button(SDL_BUTTON_LEFT, false);
        Motion(where == 2 ? 0 : 150);
        Frame();
        EXPECT_TRUE(controls->IsKeyPressed("MOUSE1")) << where;
        End();
        Frame();
        EXPECT_FALSE(controls->IsKeyDown("MOUSE1")) << where;
        End();
    }
    // More events than half the buffer: two buttons, motion between every change.
    Motion(40);
    Button(SDL_BUTTON_LEFT, true);
    Motion(40);
    Button(SDL_BUTTON_RIGHT, true);
    Motion(40);
    Button(SDL_BUTTON_LEFT, false);
    Motion(40);
    Button(SDL_BUTTON_RIGHT, false);
    Motion(40);
    Frame();
    EXPECT_TRUE(controls->IsKeyPressed("MOUSE1"));
    EXPECT_TRUE(controls->IsKeyPressed("MOUSE2"));
    End();
    Frame();
    EXPECT_FALSE(controls->IsAnyKeyDown()); // released in the frame they were read, not one later
    End();
    // Clicks beyond the buffer's size: the ones read count, the final state is right.
    for (int i = 0; i < 12; ++i) {
        Button(SDL_BUTTON_MIDDLE, true);
        Button(SDL_BUTTON_MIDDLE, false);
    }
    Button(SDL_BUTTON_LEFT, true);
    Frame();
    EXPECT_TRUE(controls->IsKeyPressed("MOUSE3"));
    EXPECT_TRUE(controls->IsKeyDown("MOUSE1"));
    End();
    // Next frame the middle button is up and the left one is still held, so neither the lost
    // events nor the read ones leave the wrong state.
    Frame();
    EXPECT_FALSE(controls->IsKeyDown("MOUSE3"));
    EXPECT_TRUE(controls->IsKeyDown("MOUSE1"));
    End();
}

TEST_F(ControlsTest, KeyboardOverflowKeepsTheEventsRead)
{
    Install();
    // Seven taps are fourteen key events before H goes down; the first four taps must still read
    // as pressed.
    const int taps[] = {SDL_SCANCODE_1, SDL_SCANCODE_2, SDL_SCANCODE_3, SDL_SCANCODE_4, SDL_SCANCODE_5,
                        SDL_SCANCODE_6, SDL_SCANCODE_7};
    for (int key : taps) {
        Tap(key);
    }
    Key(SDL_SCANCODE_H, true); // lost from the buffer, found in the current state
    Frame();
    for (const char* name : {"1", "2", "3", "4"}) {
        EXPECT_TRUE(controls->IsKeyPressed(name)) << name;
    }
    EXPECT_TRUE(controls->IsKeyPressed("H"));
    End();
    Frame();
    // The taps that did not fit leave nothing stuck down; only H, which is really held, counts.
    EXPECT_EQ(controls->CountKeysDown(), 1u); // only H: nothing stuck
    EXPECT_TRUE(controls->IsKeyDown("H"));
    End();
}

TEST_F(ControlsTest, WithoutABufferTheDevicesAreReadImmediately)
{
    // A failure to set the buffer size makes both devices fall back to immediate reading even
    // though buffered reading was asked for.
    dinput8compat::SetBufferSizeFailure(true);
    Install(true);
    EXPECT_FALSE(controls->IsKeyboardBuffered());
    EXPECT_FALSE(controls->IsMouseBuffered());
    // Tapped before the frame and still reported as pressed, as in immediate mode in the held-key
    // test.
    Tap(SDL_SCANCODE_K);
    Button(SDL_BUTTON_LEFT, true, kWidth + 50, 10); // no client-area test in immediate mode
    Frame();
    EXPECT_TRUE(controls->IsKeyPressed("K"));
    EXPECT_TRUE(controls->IsKeyDown("MOUSE1"));
    End();
    Button(SDL_BUTTON_LEFT, false);
    Frame();
    EXPECT_FALSE(controls->IsAnyKeyDown());
    End();
}

TEST_F(ControlsTest, FocusLossReleasesEverything)
{
    Install();
    Key(SDL_SCANCODE_D, true);
    Frame();
    EXPECT_TRUE(controls->IsKeyDown("D"));
    End();
    // While focus is lost, no key reads as down, and an E pressed in frame 1 and released in frame
    // 2 is never seen.
    win32compat::InjectWindowEvent(Handle(), SDL_WINDOWEVENT_FOCUS_LOST);
    for (int frame = 0; frame < 3; ++frame) {
        Key(SDL_SCANCODE_E, frame == 1);
        Frame(); // every read fails and nothing loops
        EXPECT_FALSE(controls->IsAnyKeyDown()) << frame;
        End();
    }
    // After focus returns, D, which was held throughout, is not reported; only a new down event
    // makes it read as down, and then as a fresh press.
    win32compat::InjectWindowEvent(Handle(), SDL_WINDOWEVENT_FOCUS_GAINED);
    Frame();
    EXPECT_FALSE(controls->IsAnyKeyDown());
    End();
    Key(SDL_SCANCODE_D, true);
    Frame();
    EXPECT_TRUE(controls->IsKeyPressed("D"));
    End();
}

TEST_F(ControlsTest, TypedKeyAndCharacterOfTheFrame)
{
    Install();
    // character starts at 1 so the test can see GetTypedChar write the 0 it gives for a key with
    // no character.
    u16 key = 0;
    u16 character = 1;
    Tap(SDL_SCANCODE_LEFT);
    Frame();
    EXPECT_TRUE(controls->GetTypedKey(key));
    // The left-arrow scancode comes back as the Win32 virtual-key code VK_LEFT.
    EXPECT_EQ(key, VK_LEFT);
    EXPECT_TRUE(controls->GetTypedChar(character));
    EXPECT_EQ(character, 0);
    End();
    // Typed key and character last only for the frame they were typed in.
    Frame();
    EXPECT_FALSE(controls->GetTypedKey(key));
    EXPECT_FALSE(controls->GetTypedChar(character));
    End();
}

TEST_F(ControlsTest, CursorServicesAndQueuedClick)
{
    Install();
    controls->SetCursorVisible(false);
    EXPECT_FALSE(controls->IsCursorVisible());
    // Hiding drives the ShowCursor display counter below zero, but no further than -10, so
    // repeated hides do not pile up.
    EXPECT_LT(win32compat::GetCursorCounter(), 0);
    EXPECT_GE(win32compat::GetCursorCounter(), -10);
    // Thirty outside ShowCursor(TRUE) calls push the counter well above zero; the next Update
    // brings it back into -10..-1.
    for (int i = 0; i < 30; ++i) {
        ShowCursor(TRUE); // somebody else shows it
    }
    Frame(); // every update hides it again
    End();
    EXPECT_GE(win32compat::GetCursorCounter(), -10);
    EXPECT_LT(win32compat::GetCursorCounter(), 0);
    // The reverse: thirty hides from outside, then SetCursorVisible(true) lifts the counter back
    // into 0..10.
    for (int i = 0; i < 30; ++i) {
        ShowCursor(FALSE);
    }
    controls->SetCursorVisible(true);
    EXPECT_GE(win32compat::GetCursorCounter(), 0);
    EXPECT_LE(win32compat::GetCursorCounter(), 10);

    // The fractions are dropped: 12.7 and 30.2 come back as 12 and 30.
    controls->SetCursorPosition(Vector2(12.7f, 30.2f));
    Vector2 p = controls->GetCursorPosition(0);
    EXPECT_EQ(p.x, 12.0f);
    EXPECT_EQ(p.y, 30.0f);
    EXPECT_EQ(controls->GetPointerCount(), 1u);

    // A queued click is not seen in the next frame; it reads as pressed and down in the frame
    // after, and as up in the third.
    controls->QueueClick();
    Frame();
    EXPECT_FALSE(controls->IsKeyPressed("MOUSE1"));
    End();
    Frame();
    EXPECT_TRUE(controls->IsKeyPressed("MOUSE1"));
    EXPECT_TRUE(controls->IsKeyDown("MOUSE1"));
    End();
    Frame();
    EXPECT_FALSE(controls->IsKeyDown("MOUSE1"));
    End();
}

} // namespace
