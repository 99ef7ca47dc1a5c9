/*
 * Runs the demo scene and GUI in a real Engine, moves and clicks an injected mouse over the demo
 * button, and compares presented pixels with the demo's panel and button colours. The button must
 * show its normal, hovered and pressed frames in turn. The fixture writes the demo data into a
 * per-process temp folder that tear-down removes. The last part steps one frame by hand to show
 * that WasClicked is set after the Update that follows the release and cleared after the next one.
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
#include "demo/DemoScene.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/engine/Engine.h"
#include "engine/files/FileManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/platform/Window.h"
#include "engine/render/d3d8/RenderSystem_D3D8.h"
#include "host/support/EngineFrames.h"

using namespace LumoraEngine;

namespace {

namespace fs = std::filesystem;

// Packs a colour into opaque 0xAARRGGBB, the form the frame read-back is compared in, rounding
// each channel: 0.5 gives 0.5 * 255 + 0.5 = 128.
std::uint32_t Argb(const Color& c)
{
    auto byte = [](f32 v) { return static_cast<std::uint32_t>(v * 255.0f + 0.5f); };
    return 0xFF000000u | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

class GUIHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("lm_gui_host_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "user");
        Demo::WriteDemoData(root / "base");
        settings = LumoraTest::SmallWindowSettings(L"GUI Host", root / "user");
        settings.baseFolder = (root / "base").wstring();
    }

    void TearDown() override
    {
        fs::remove_all(root);
    }

    // Goes through the render system's instance, so it is usable only while an Engine exists.
    static IDirect3DDevice8* Device() { return static_cast<RenderSystem_D3D8*>(RenderSystem::Instance())->GetDevice(); }

    fs::path root;
    EngineSettings settings;
};

// The 640 x 480 window shows the 320 x 240 GUI scaled by two: GUI (x, y) is client pixel (2x, 479 - 2y).
int PixelX(f32 x) { return static_cast<int>(x * 2.0f); }
// Example: GUI y 0.5 gives row 479 - 1 = 478.
int PixelRow(f32 y) { return 479 - static_cast<int>(y * 2.0f); }

TEST_F(GUIHost, PanelAndButtonFramesFollowTheInjectedMouse)
{
    Engine engine(settings);
    // As the program shows them: the GUI over the demo crate.
    Demo::DemoScene scene;
    scene.SetTurning(false);
    Demo::DemoGUI demo;
    // Runs one demo frame over the non-turning scene and returns the image just presented.
    auto runFrame = [&] {
        Demo::RunFrame(engine, scene, false);
        return D3D8Test::ReadPresentedFrame(Device());
    };
    HWND window = Window::Instance()->GetHandle();
    using G = Demo::DemoGUI;
    const f32 buttonX = G::kPanelX + G::kButtonX;
    const f32 buttonY = G::kPanelY + G::kButtonY;
    // The button's centre in client pixels, used as the injected mouse position for hover, press
    // and release.
    const int overX = PixelX(buttonX + G::kButtonW / 2);
    const int overRow = PixelRow(buttonY + G::kButtonH / 2);

    struct Probe {
        const char* what;
        f32 x, y;
        std::uint32_t colour;
    };
    auto check = [&](const D3D8Test::Image& frame, std::initializer_list<Probe> probes) {
        ASSERT_EQ(frame.width, 640u);
        for (const Probe& p : probes) {
            // Colours must match exactly; the probe's label names the failing point.
            EXPECT_EQ(frame.At(PixelX(p.x), PixelRow(p.y)), p.colour) << p.what;
        }
    };
    const std::uint32_t body = Argb(Demo::kGuiPanelColor);
    const std::uint32_t band = Argb(Demo::kGuiPanelBandColor);
    const std::uint32_t black = Argb(Demo::kBackgroundColor);
    const f32 midX = buttonX + G::kButtonW / 2;
    const f32 midY = buttonY + G::kButtonH / 2;

    // The mouse away from the button: normal frame.
    win32compat::InjectMouseMotion(window, 10, 10);
    D3D8Test::Image frame;
    // Three frames run after each injected event, and only the last image is checked.
    for (int i = 0; i < 3; ++i) {
        frame = runFrame();
    }
    // A point 4 units left of the panel must show the background colour, and the title band is
    // sampled 4 units below the panel's top edge.
    check(frame, {{"outside the panel", G::kPanelX - 4, G::kPanelY + 10, black},
                  {"panel body", G::kPanelX + 6, G::kPanelY + 6, body},
                  {"panel title band", G::kPanelX + 6, G::kPanelY + G::kPanelH - 4, band},
                  {"button, normal", midX, midY, Argb(Demo::kGuiButtonColors[0])}});

    // Over the button: hovered frame.
    win32compat::InjectMouseMotion(window, overX, overRow);
    for (int i = 0; i < 3; ++i) {
        frame = runFrame();
    }
    EXPECT_TRUE(demo.GetButton()->IsHovered());
    check(frame, {{"button, hovered", midX, midY, Argb(Demo::kGuiButtonColors[1])},
                  {"panel body", G::kPanelX + 6, G::kPanelY + 6, body}});
    if (const char* dump = std::getenv("LM_GUI_FRAME_PNG")) {
        LumoraTest::SaveFrame(frame, dump);
    }

    // Pressed, then released over it: one click.
    win32compat::InjectMouseButton(window, SDL_BUTTON_LEFT, true, overX, overRow);
    for (int i = 0; i < 3; ++i) {
        frame = runFrame();
    }
    EXPECT_TRUE(demo.GetButton()->IsPressed());
    check(frame, {{"button, pressed", midX, midY, Argb(Demo::kGuiButtonColors[2])}});
    win32compat::InjectMouseButton(window, SDL_BUTTON_LEFT, false, overX, overRow);
    // The frame is split into its steps so WasClicked can be read right after the Update that
    // handles the release, and again after the following Update.
    engine.Update();
    EXPECT_TRUE(demo.GetButton()->WasClicked());
    engine.UpdateSystems();
    engine.Render();
    engine.EndFrame();
    engine.Update();
    EXPECT_FALSE(demo.GetButton()->WasClicked());
}

} // namespace
