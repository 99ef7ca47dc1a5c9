/*
 * Drives a real Engine with injected SDL key, text and mouse events, and checks that a GUI edit
 * box and a slider react to them. It then reads the presented D3D8 frame to see the typed text and
 * the caret drawn. The fixture writes the demo data tree and the baked fonts into a per-process
 * temp folder and installs a fake tick source. Each Frame call advances that clock by 10 ms before
 * running one engine frame. Tear-down removes the tick source and then the folder.
 */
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
#include "engine/core/MessageManager.h"
#include "engine/core/Timer.h"
#include "engine/engine/Engine.h"
#include "engine/files/FileManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/platform/Window.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/render/d3d8/RenderSystem_D3D8.h"
#include "host/support/EngineFrames.h"

using namespace LumoraEngine;

namespace {

namespace fs = std::filesystem;

// Millisecond clock read by the fake tick source; SetUp starts it at 1000 and each Frame call adds
// 10.
u32 g_clockMs = 0;

// A 640 x 480 window over the demo data tree, the GUI at 320 x 240 (the demo's), a clock that moves
// 10 ms a frame.
class GUIEditHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps concurrent test processes out of each other's folders, and the
        // folder is wiped first in case an earlier run left it behind.
        root = fs::temp_directory_path() / ("lm_gui_edit_host_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "user");
        Demo::WriteDemoData(root / "base");
        // The fonts the build baked with FreeType.
        fs::copy(fs::path(LM_BINARY_DIR) / "game" / "data" / "fonts", root / "base" / "data" / "fonts",
                 fs::copy_options::recursive);
        settings = LumoraTest::SmallWindowSettings(L"GUI Edit Host", root / "user");
        settings.baseFolder = (root / "base").wstring();
        g_clockMs = 1000;
        // Installed before any frame runs, so timers only ever see the fixed 10 ms steps.
        SetTickSource([](bool) { return g_clockMs; });
    }

    void TearDown() override
    {
        // Cleared before the folder goes, so no later test reads g_clockMs through this lambda.
        SetTickSource(nullptr);
        fs::remove_all(root);
    }

    D3D8Test::Image Frame(Engine& engine)
    {
        g_clockMs += 10;
        // The clock moves before the frame runs, so every frame sees a nonzero step; the device is
        // reached through the render system and so needs a live Engine.
        return LumoraTest::RunFrame(engine, static_cast<RenderSystem_D3D8*>(RenderSystem::Instance())->GetDevice());
    }

    fs::path root;
    EngineSettings settings;
};

// GUI (x, y) to client pixels of the 640 x 480 window.
int PixelX(f32 x) { return static_cast<int>(x * 2.0f); }
// Rows count down from the top of the client area, e.g. GUI y 120 gives row 479 - 240 = 239.
int PixelRow(f32 y) { return 479 - static_cast<int>(y * 2.0f); }

TEST_F(GUIEditHost, TypedKeysEditTheBoxAndAnInjectedDragMovesTheSlider)
{
    Engine engine(settings);
    Demo::DemoGUI demo; // registers the font "demo"
    GUIManager* gui = GUIManager::Instance();
    HWND window = Window::Instance()->GetHandle();

    GUIEditBox* box = gui->CreateEditBox(Vector2(20, 150), Vector2(200, 24), nullptr, nullptr,
                                         gui->GetFrontLayerWindow());
    box->SetFont("demo");
    box->SetAlignment(GUITextLabel::AlignLeft | GUITextLabel::AlignVCenter);
    box->SetColor(Color(1.0f, 1.0f, 1.0f, 1.0f));

    ShaderDescriptor track;
    track.AddTexture(Demo::kGuiPanelTexture, false, true);
    GUISlider* slider = gui->CreateSlider(Vector2(20, 110), Vector2(200, 20), nullptr, &track, gui->GetFrontLayerWindow());
    ShaderDescriptor frames;
    frames.AddNumberedFrames(Demo::kGuiButtonFrames, 3, 0.0f, false, true);
    // The thumb is parented to the slider, so its (0, 0) and later positions are relative to the
    // slider's corner.
    GUIButton* thumb = gui->CreateButton(Vector2(0, 0), Vector2(20, 20), nullptr, &frames, slider);
    slider->SetThumbButton(thumb);
    // The thumb travels 180 units along x; with 10 ticks (0..9) each tick is 180 / 9 = 20 units.
    slider->SetThumbMaxPosition(Vector2(180, 0));
    slider->SetTickCount(10);
    Frame(engine);

    // "abc", Backspace, "d": one key-down (with its character) and one key-up per frame.
    struct Key {
        SDL_Scancode code;
        const char* text;
    } keys[] = {{SDL_SCANCODE_A, "a"}, {SDL_SCANCODE_B, "b"}, {SDL_SCANCODE_C, "c"},
                {SDL_SCANCODE_BACKSPACE, nullptr}, {SDL_SCANCODE_D, "d"}};
    // Each key gets its own frame for the key-down and another for the key-up, so the box sees one
    // press and one character at a time.
    for (const Key& key : keys) {
        win32compat::InjectKey(window, key.code, true);
        if (key.text != nullptr) {
            win32compat::InjectText(window, key.text);
        }
        Frame(engine);
        win32compat::InjectKey(window, key.code, false);
        Frame(engine);
    }
    EXPECT_EQ(box->GetText(), L"abd");
    EXPECT_EQ(box->GetCaret(), 3);
    // GetText holds only the characters typed, while the displayed text carries markup after them
    // for the caret.
    EXPECT_EQ(box->GetDisplayedText(), L"abd{rule}{|}");

    // The thumb pressed at tick 0 and dragged right by half the track: tick 5 of 0..9 (4.5 rounds up).
    const f32 thumbY = 110 + 10;
    // x 30 is the thumb's centre at tick 0: slider x 20 plus half the 20-wide thumb; thumbY is the
    // slider's y 110 plus half its height 20.
    win32compat::InjectMouseMotion(window, PixelX(30), PixelRow(thumbY));
    Frame(engine);
    win32compat::InjectMouseButton(window, SDL_BUTTON_LEFT, true, PixelX(30), PixelRow(thumbY));
    Frame(engine);
    EXPECT_TRUE(slider->IsDragging());
    // Motion goes from 30 to 120 in steps of 15, seven frames ending 90 units right; 90 / 20 = 4.5
    // ticks, which lands on tick 5.
    for (f32 x = 30; x <= 120; x += 15) {
        win32compat::InjectMouseMotion(window, PixelX(x), PixelRow(thumbY));
        Frame(engine);
    }
    win32compat::InjectMouseButton(window, SDL_BUTTON_LEFT, false, PixelX(120), PixelRow(thumbY));
    Frame(engine);
    EXPECT_EQ(slider->GetTick(), 5u);
    const D3D8Test::Image frame = Frame(engine);
    // Tick 5 at 20 units per tick puts the thumb at x 100, relative to the slider.
    EXPECT_FLOAT_EQ(thumb->GetPosition().x, 100.0f);

    // The text and the caret show in the box: bright ink in its left part, the caret right of it,
    // nothing beyond.
    auto inkIn = [&](f32 x0, f32 x1) {
        int ink = 0;
        // PixelRow(174) is the box's top row and PixelRow(150) its bottom row, so rows run top to
        // bottom.
        for (int row = PixelRow(150 + 24); row <= PixelRow(150); ++row) {
            for (int x = PixelX(x0); x < PixelX(x1); ++x) {
                const std::uint32_t p = frame.At(x, row);
                // A pixel counts as ink only when its red, green and blue channels are all above
                // 128.
                ink += ((p >> 16) & 0xFF) > 128 && ((p >> 8) & 0xFF) > 128 && (p & 0xFF) > 128 ? 1 : 0;
            }
        }
        return ink;
    };
    const BoundingBox text = box->MeasureText(L"abd");
    const f32 textRight = 20 + text.GetMax().x;
    EXPECT_GT(inkIn(20, textRight), 20);
    // A narrow strip just right of the text must hold a few bright pixels for the caret; from 4
    // units past that strip to the box's right edge at 220 there must be none.
    EXPECT_GT(inkIn(textRight, textRight + 8), 2); // the caret
    EXPECT_EQ(inkIn(textRight + 12, 220), 0);
    if (const char* dump = std::getenv("LM_GUI_EDIT_FRAME_PNG")) {
        LumoraTest::SaveFrame(frame, dump);
    }
    // The widgets are destroyed while the engine and its GUI manager are still alive.
    gui->DestroyEditBox(box);
    gui->DestroySlider(slider);
    gui->DestroyButton(thumb);
}

} // namespace
