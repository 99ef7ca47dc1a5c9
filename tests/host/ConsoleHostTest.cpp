/*
 * Runs a full engine over a temporary copy of the demo data with baked fonts, and drives its
 * console through injected keys and text, one engine frame at a time. A fake tick source moves 20
 * ms per Frame, so slide timings come out in exact frame counts. Start builds the engine, sets the
 * GUI resolution, registers the fonts through GUIFontTool and creates the console, in that order.
 * Tests read the console's output lines, labels and state; one also reads back the presented frame
 * from the D3D8 device to check panel and text pixels.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <SDL.h>

#include "compat/d3d8/D3D8Test.h"
#include "compat/win32/win32_ext.h"
#include "demo/DemoData.h"
#include "demo/DemoGUI.h"
#include "demo/DemoScene.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/d3d8/RenderSystem_D3D8.h"
#include "engine/core/Config.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/core/TimerManager.h"
#include "engine/core/Timer.h"
#include "engine/engine/Console.h"
#include "engine/engine/Engine.h"
#include "engine/files/FileManager.h"
#include "engine/gui/GUIEditBox.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/platform/Window.h"
#include "host/support/EngineFrames.h"
#include "guitools/GUIFontTool.h"

using namespace LumoraEngine;

namespace {

namespace fs = std::filesystem;

// The fake clock in milliseconds; each Frame adds 20 before the engine updates.
u32 g_now = 1000000;
// Ignores its flag and answers the fake clock.
u32 FakeTick(bool) { return g_now; }

// An engine over the demo data tree with the baked fonts, a 320 x 240 GUI, the fonts registered as
// the framework does and a clock that moves 20 ms a frame.
class ConsoleHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder is named by process id so that concurrent runs do not share it, and it is
        // cleared first in case an earlier run left it behind.
        root = fs::temp_directory_path() / ("lm_console_host_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "user");
        Demo::WriteDemoData(root / "base");
        LumoraTest::CopyBakedFonts(root / "base");
        settings = LumoraTest::SmallWindowSettings(L"Console Host", root / "user");
        settings.baseFolder = (root / "base").wstring();
        settings.displayMode = "320x240x32";
        // Reset for each test so that every test starts from the same time.
        g_now = 1000000;
        SetTickSource(FakeTick);
    }

    void TearDown() override
    {
        // The console is not deleted here, only forgotten. The font tool is released before the
        // engine, and the fake clock and clipboard are cleared after it.
        console = nullptr;
        fonts.reset();
        engine.reset();
        SetTickSource(nullptr);
        win32compat::SetClipboardText(nullptr);
        fs::remove_all(root);
    }

    void Start(const std::string& font = "console", f32 size = 120.0f, f32 speed = 1000.0f)
    {
        engine = std::make_unique<Engine>(settings);
        // The GUI is set to 320 x 240 before the fonts and the console are made.
        GUIManager::Instance()->SetResolution(320.0f, 240.0f);
        fonts = std::make_unique<GUITools::GUIFontTool>();
        // The ']' is the character that echoed lines start with, as in "]\v_gamma" below. The 0.95
        // alpha and the size show up as the config defaults checked in the first test.
        console = engine->CreateConsole(L"Console Host v1.00", "data\\console\\console", font, L']', L'^', "~", 0.95f,
                                        size, speed);
        console->SetEnabled(true);
    }

    void Frame()
    {
        // Time moves before Update, so every frame sees exactly 20 ms pass.
        g_now += 20;
        engine->Update();
        engine->UpdateSystems();
        engine->Render();
        engine->EndFrame();
    }

    HWND Window() const { return LumoraEngine::Window::Instance()->GetHandle(); }

    // A key pressed in one frame and released in the next.
    void Press(SDL_Scancode key)
    {
        // Down and up are sent in separate frames, so the key is seen held for one whole frame.
        win32compat::InjectKey(Window(), key, true);
        Frame();
        win32compat::InjectKey(Window(), key, false);
        Frame();
    }

    // One typed character a frame, as the edit box takes them.
    void Type(const std::string& text)
    {
        for (char c : text) {
            // A null-terminated string of one character, the form InjectText takes.
            const char one[2] = {c, 0};
            win32compat::InjectText(Window(), one);
            Frame();
        }
    }

    // Returns the number of frames run. It stops at the limit even if the state never arrives, so
    // callers check the state afterwards when it matters.
    int FramesUntil(i32 state, int limit = 1000)
    {
        int frames = 0;
        while (console->GetState() != state && frames < limit) {
            Frame();
            ++frames;
        }
        return frames;
    }

    void OpenConsole()
    {
        // The grave scancode is the physical key for the "~" console key given to Start.
        Press(SDL_SCANCODE_GRAVE);
        FramesUntil(Console::StateOpen);
        ASSERT_EQ(console->GetState(), Console::StateOpen);
    }

    // The output lines from the end, newest first.
    std::wstring Line(size_t fromNewest) const
    {
        const auto& lines = console->GetOutputLines();
        return fromNewest < lines.size() ? lines[lines.size() - 1 - fromNewest].text : L"<none>";
    }
    Color LineColor(size_t fromNewest) const
    {
        const auto& lines = console->GetOutputLines();
        // Unlike Line, this has no range check: callers must ask only for lines that exist.
        return lines[lines.size() - 1 - fromNewest].color;
    }

    fs::path root;
    EngineSettings settings;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<GUITools::GUIFontTool> fonts;
    Console* console = nullptr;
};

TEST_F(ConsoleHost, ExecutedLinesAreEchoedAndAnswered)
{
    Start();
    // The alpha and size given to Start become the console variables' defaults, written with four
    // decimals.
    EXPECT_EQ(Config::Instance()->GetDefaultText("ui_console_alpha"), "0.9500");
    EXPECT_EQ(Config::Instance()->GetDefaultText("ui_console_size"), "120.0000");
    EXPECT_EQ(Config::Instance()->GetValueText("ui_console_key"), "~");

    console->ExecuteLine(L"v_gamma");
    // The echo is the prompt, a backslash and the line, in blue; the answer follows in white.
    EXPECT_EQ(Line(1), L"]\\v_gamma");
    EXPECT_FALSE(LineColor(1).NotEqual(Color(0.0f, 0.0f, 1.0f, 1.0f)));
    EXPECT_EQ(Line(0), L"'v_gamma' is '1.000000', default is '1.0'\n");
    EXPECT_FALSE(LineColor(0).NotEqual(Color(1.0f, 1.0f, 1.0f, 1.0f)));

    console->ExecuteLine(L"No_Such_Name 1");
    // The unknown command's name is reported in lower case.
    EXPECT_EQ(Line(0), L"Unknown command 'no_such_name'\n");
    const size_t count = console->GetOutputLines().size();
    // A lone backslash and an empty line add no output.
    console->ExecuteLine(L"\\");
    console->ExecuteLine(L"");
    EXPECT_EQ(console->GetOutputLines().size(), count);

    // "exit" ends the run after the frame; the echo stays.
    console->ExecuteLine(L"exit");
    EXPECT_EQ(Line(0), L"]\\exit");
    EXPECT_TRUE(engine->IsQuitting());
}

TEST_F(ConsoleHost, TabCompletesNames)
{
    Start();
    // A prefix shared by several variables makes the console echo the prefix, list every match,
    // add a single-space line, and return the common part.
    const std::wstring shared = console->Complete(L"V_");
    std::vector<std::string> names;
    Config::Instance()->ListVariables(names);
    std::vector<std::wstring> listed;
    for (const std::string& name : names) {
        // rfind at position 0 works as a starts-with test.
        if (name.rfind("v_", 0) == 0) {
            listed.push_back(L"    \\" + StringToWide(name));
        }
    }
    ASSERT_GT(listed.size(), 1u);
    const auto& lines = console->GetOutputLines();
    ASSERT_GE(lines.size(), listed.size() + 2);
    // The echo sits just above the listed names, and the " " line comes after them.
    EXPECT_EQ(lines[lines.size() - listed.size() - 2].text, L"\\v_");
    for (size_t i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(lines[lines.size() - listed.size() - 1 + i].text, listed[i]);
    }
    EXPECT_EQ(Line(0), L" ");
    EXPECT_EQ(shared.rfind(L"\\v_", 0), 0u);
    // A single match completes in full with a trailing space. No match returns the input with the
    // backslash added.
    EXPECT_EQ(console->Complete(L"ui_console_k"), L"\\ui_console_key ");
    EXPECT_EQ(console->Complete(L"zzz"), L"\\zzz");
}

TEST_F(ConsoleHost, KeysOpenTypeWalkTheHistoryAndScroll)
{
    Start();
    // Logged before the console opens, and expected among its output once it does.
    LogText(L"logged while closed");
    Frame();
    OpenConsole();
    EXPECT_TRUE(console->GetEditBox()->IsEnabled());
    bool found = false;
    for (const ConsoleLine& line : console->GetOutputLines()) {
        found = found || line.text.find(L"logged while closed") != std::wstring::npos;
    }
    EXPECT_TRUE(found);

    console->ExecuteLine(L"v_gamma 1.1");
    console->ExecuteLine(L"v_gamma 1.2");
    struct Step {
        SDL_Scancode key;
        const wchar_t* text;
    };
    // Up walks back through the history and stays at the oldest entry. Down walks forward, and
    // going past the newest gives an empty line.
    for (const Step& step : {Step{SDL_SCANCODE_UP, L"\\v_gamma 1.2"}, Step{SDL_SCANCODE_UP, L"\\v_gamma 1.1"},
                             Step{SDL_SCANCODE_UP, L"\\v_gamma 1.1"}, Step{SDL_SCANCODE_DOWN, L"\\v_gamma 1.2"},
                             Step{SDL_SCANCODE_DOWN, L""}, Step{SDL_SCANCODE_DOWN, L""}}) {
        Press(step.key);
        EXPECT_EQ(console->GetEditBox()->GetText(), step.text);
    }

    // Typed text and Enter run the line.
    Type("v_gamma");
    EXPECT_EQ(console->GetEditBox()->GetText(), L"v_gamma");
    Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(console->GetEditBox()->GetText(), L"");
    EXPECT_EQ(Line(1), L"]\\v_gamma");

    // Page Up: first the marker row, then one line further back per press.
    for (int i = 0; i < 30; ++i) {
        console->AddLine(Color(1.0f, 1.0f, 1.0f, 1.0f), L"line " + std::to_wstring(i));
    }
    Frame();
    ASSERT_FALSE(console->GetOutputLabels().empty());
    EXPECT_EQ(console->GetOutputLabels()[0]->GetText(), L"line 29");
    // The newest line's label is placed at the margin plus three line heights.
    EXPECT_EQ(console->GetOutputLabels()[0]->GetPosition().y, console->GetMargin() + 3 * console->GetLineHeight());
    EXPECT_FALSE(console->GetMarkerLabel()->IsVisible());
    Press(SDL_SCANCODE_PAGEUP);
    EXPECT_TRUE(console->GetMarkerLabel()->IsVisible());
    EXPECT_EQ(console->GetOutputLabels()[0]->GetText(), L"line 29");
    Press(SDL_SCANCODE_PAGEUP);
    EXPECT_EQ(console->GetOutputLabels()[0]->GetText(), L"line 28");
    Press(SDL_SCANCODE_PAGEDOWN);
    Press(SDL_SCANCODE_PAGEDOWN);
    EXPECT_FALSE(console->GetMarkerLabel()->IsVisible());
    EXPECT_EQ(console->GetOutputLabels()[0]->GetText(), L"line 29");

    // Escape empties the input; paste appends the clipboard's text.
    Type("abc");
    Press(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(console->GetEditBox()->GetText(), L"");
    // The clipboard's UTF-8 text is pasted as the matching wide text.
    win32compat::SetClipboardText("v_\xc3\xa9");
    win32compat::InjectKey(Window(), SDL_SCANCODE_LCTRL, true);
    Press(SDL_SCANCODE_V);
    win32compat::InjectKey(Window(), SDL_SCANCODE_LCTRL, false);
    Frame();
    EXPECT_EQ(console->GetEditBox()->GetText(), L"v_\u00e9");
    // With an empty clipboard, the paste leaves the text unchanged.
    win32compat::SetClipboardText(nullptr);
    win32compat::InjectKey(Window(), SDL_SCANCODE_LCTRL, true);
    Press(SDL_SCANCODE_V);
    win32compat::InjectKey(Window(), SDL_SCANCODE_LCTRL, false);
    Frame();
    EXPECT_EQ(console->GetEditBox()->GetText(), L"v_\u00e9");

    // Disabling closes it and the key does nothing.
    console->SetEnabled(false);
    // Disabling starts closing at once and disables the edit box before the slide has ended.
    EXPECT_EQ(console->GetState(), Console::StateClosing);
    EXPECT_FALSE(console->GetEditBox()->IsEnabled());
    FramesUntil(Console::StateClosed);
    Press(SDL_SCANCODE_GRAVE);
    EXPECT_EQ(console->GetState(), Console::StateClosed);
    EXPECT_FALSE(console->GetBackground()->IsVisible());
}

TEST_F(ConsoleHost, SlidesByFrameTimeAndSpeed)
{
    Start("console", 120.0f, 1000.0f);
    // 20 ms frames at 1000 units a second: 20 units a frame, past 120 in the seventh frame.
    Press(SDL_SCANCODE_GRAVE);
    // The two frames spent in Press count toward the slide.
    const int normal = 2 + FramesUntil(Console::StateOpen);
    EXPECT_EQ(console->GetBackground()->GetPosition().y, 240.0f - 120.0f);
    Press(SDL_SCANCODE_GRAVE);
    FramesUntil(Console::StateClosed);
    EXPECT_FALSE(console->GetBackground()->IsVisible());

    // At a tenth of the timer speed, the slide takes about ten times as many frames, within ten.
    TimerManager::Instance()->SetSpeed(0.1f);
    Press(SDL_SCANCODE_GRAVE);
    const int slow = 2 + FramesUntil(Console::StateOpen);
    EXPECT_NEAR(slow, 10 * normal, 10);
    TimerManager::Instance()->SetSpeed(1.0f);

    // A stored speed of 0 slides at the given speed and is kept.
    Press(SDL_SCANCODE_GRAVE);
    FramesUntil(Console::StateClosed);
    // With a stored speed of 0, the speed given to Start is used, and the stored 0 is left
    // unchanged, as the last check shows.
    Config::Instance()->SetValueText("ui_console_speed", "0");
    Press(SDL_SCANCODE_GRAVE);
    EXPECT_EQ(2 + FramesUntil(Console::StateOpen), normal);
    EXPECT_EQ(Config::Instance()->GetValueText("ui_console_speed"), "0.000000");
}

TEST_F(ConsoleHost, MissingFontUsesTheDefaultSizeAndOutputIsCapped)
{
    Start("no_such_font");
    // With no such font, the line height falls back to 12 and the margin to 2.
    EXPECT_FLOAT_EQ(console->GetLineHeight(), 12.0f);
    EXPECT_FLOAT_EQ(console->GetMargin(), 2.0f);
    // Five lines past the cap: the oldest five are dropped, and the last one added stays newest.
    for (size_t i = 0; i < Console::MaxOutputLines + 5; ++i) {
        console->AddLine(Color(1.0f, 1.0f, 1.0f, 1.0f), L"x" + std::to_wstring(i));
    }
    EXPECT_EQ(console->GetOutputLines().size(), Console::MaxOutputLines);
    EXPECT_EQ(Line(0), L"x" + std::to_wstring(Console::MaxOutputLines + 4));
}

// The demo host's console over the demo: "~" opens it, its panel covers the top "ui_console_size"
// units, the title and the prompt are drawn in the console font, and "exit" ends the run.
TEST_F(ConsoleHost, DemoHostConsoleOpensDrawsAndExits)
{
    // Built the way the demo host builds it, with a scene, the demo GUI and its console, and
    // without Start.
    engine = std::make_unique<Engine>(settings);
    Demo::DemoScene scene;
    scene.SetTurning(false);
    auto demo = std::make_unique<Demo::DemoGUI>();
    console = Demo::CreateDemoConsole(*engine);
    // 120 units, so the panel covers the top half of the 240-high GUI.
    Config::Instance()->SetValueText("ui_console_size", "120");
    Press(SDL_SCANCODE_GRAVE);
    FramesUntil(Console::StateOpen);
    ASSERT_EQ(console->GetState(), Console::StateOpen);
    // One more frame, so that the presented image shows the open console.
    Frame();
    auto* rs = static_cast<RenderSystem_D3D8*>(RenderSystem::Instance());
    const D3D8Test::Image frame = D3D8Test::ReadPresentedFrame(rs->GetDevice());
    ASSERT_EQ(frame.width, 320u);
    // Setting LM_CONSOLE_PNG to a path saves the frame there for inspection.
    if (const char* dump = std::getenv("LM_CONSOLE_PNG")) {
        LumoraTest::SaveFrame(frame, dump);
    }

    // GUI (x, y) is pixel (x, 239 - y). The panel's colour at 0.95 over black down to y = 120.
    const std::uint32_t expected = 0xFF000000u | static_cast<u32>(Demo::kConsoleColor.r * 0.95f * 255.0f + 0.5f) << 16 |
                                   static_cast<u32>(Demo::kConsoleColor.g * 0.95f * 255.0f + 0.5f) << 8 |
                                   static_cast<u32>(Demo::kConsoleColor.b * 0.95f * 255.0f + 0.5f);
    // Each colour channel may differ by up to 2; the alpha byte is not compared.
    auto near = [](std::uint32_t a, std::uint32_t b) {
        for (int shift : {0, 8, 16}) {
            if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 2) {
                return false;
            }
        }
        return true;
    };
    // y = 200 and y = 121 lie inside the panel, and y = 118 lies just below it.
    EXPECT_TRUE(near(frame.At(3, 239 - 200), expected));
    EXPECT_TRUE(near(frame.At(3, 239 - 121), expected));
    EXPECT_EQ(frame.At(3, 239 - 118), 0xFF000000u); // below the panel: the black background
    EXPECT_FLOAT_EQ(console->GetBackground()->GetPosition().y, 120.0f);

    // Title (right-aligned) and prompt: bright ink inside their text bounds.
    for (GUITextLabel* label : {console->GetTitleLabel(), console->GetPromptLabel()}) {
        const BoundingBox& box = label->GetTextBounds();
        const Vector2 origin = label->GetAbsolutePosition();
        u32 ink = 0;
        // Counts the pixels in the label's text box whose green channel passes the threshold,
        // flipping GUI y into pixel rows.
        for (int y = static_cast<int>(origin.y + box.GetMin().y); y < static_cast<int>(origin.y + box.GetMax().y); ++y) {
            for (int x = static_cast<int>(origin.x + box.GetMin().x); x < static_cast<int>(origin.x + box.GetMax().x);
                 ++x) {
                ink += ((frame.At(static_cast<UINT>(x), static_cast<UINT>(239 - y)) >> 8) & 0xFF) > 0xA0 ? 1 : 0;
            }
        }
        EXPECT_GT(ink, 3u) << WideToString(label->GetText());
    }
    // The title is right-aligned, so its text reaches past x = 300 of the 320-wide GUI.
    EXPECT_GT(console->GetTitleLabel()->GetTextBounds().GetMax().x, 300.0f);

    // "exit" and Enter end the host's loop.
    Type("exit");
    Press(SDL_SCANCODE_RETURN);
    EXPECT_TRUE(engine->IsQuitting());
    // The console pointer is cleared before the demo GUI is released.
    console = nullptr;
    demo.reset();
}

} // namespace
