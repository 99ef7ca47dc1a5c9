// The demo's animated texture-pack sprite in a whole engine: built from its description over the
// resource list's data keeper, its frames appear on screen in turn, and the mouse over a transparent
// corner of a frame leaves it unhovered while the mouse over its disc hovers it.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "compat/d3d8/D3D8Test.h"
#include "compat/win32/win32_ext.h"
#include "demo/DemoData.h"
#include "demo/DemoGUI.h"
#include "demo/DemoScene.h"
#include "demo/DemoSprite.h"
#include "engine/core/MessageManager.h"
#include "engine/core/Timer.h"
#include "engine/engine/Engine.h"
#include "engine/files/FileManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/platform/Window.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/d3d8/RenderSystem_D3D8.h"
#include "gametools/Sprite2D.h"
#include "gametools/SpriteManager.h"
#include "host/support/EngineFrames.h"

using namespace LumoraEngine;

namespace {

namespace fs = std::filesystem;

u32 g_ticks = 1000;
u32 FakeTicks(bool) { return g_ticks; }

std::uint32_t Argb(const Color& c)
{
    auto byte = [](f32 v) { return static_cast<std::uint32_t>(v * 255.0f + 0.5f); };
    return 0xFF000000u | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

// The 640 x 480 window shows the 320 x 240 GUI scaled by two: GUI (x, y) is client pixel (2x, 479 - 2y).
int PixelX(f32 x) { return static_cast<int>(x * 2.0f); }
int PixelRow(f32 y) { return 479 - static_cast<int>(y * 2.0f); }

} // namespace

TEST(SpriteHost, FramesShowInTurnAndTransparentPixelsAreNotHovered)
{
    const fs::path root = fs::temp_directory_path() / ("lm_sprite_host_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "user");
    Demo::WriteDemoData(root / "base");
    EngineSettings settings = LumoraTest::SmallWindowSettings(L"Sprite Host", root / "user");
    settings.baseFolder = (root / "base").wstring();
    SetTickSource(FakeTicks);
    {
        Engine engine(settings);
        Demo::DemoScene scene;
        scene.SetTurning(false);
        Demo::DemoGUI gui;
        Demo::DemoSprite demo;
        GameTools::Sprite2D& sprite = *demo.GetSprite();
        ASSERT_NE(nullptr, GameTools::SpriteManager::Instance());
        ASSERT_EQ(Demo::kSpriteFrameCount,
                  static_cast<u32>(sprite.GetTextureAnimationControl()->GetFrameCount()));
        IDirect3DDevice8* device = static_cast<RenderSystem_D3D8*>(RenderSystem::Instance())->GetDevice();
        HWND window = Window::Instance()->GetHandle();
        const f32 half = static_cast<f32>(Demo::kSpriteFrameSize) / 2.0f;
        const f32 centreX = Demo::DemoSprite::kX + half;
        const f32 centreY = Demo::DemoSprite::kY + half;
        // Every frame takes 33 ms of the fake clock (a frame needs time to pass, and the frame time is
        // capped at a thirtieth of a second): six frames are 0.99 of a picture at 5 pictures a second.
        auto frame = [&] {
            g_ticks += 33;
            Demo::RunFrame(engine, scene, false);
            return D3D8Test::ReadPresentedFrame(device);
        };
        const int framesPerPicture = 6;
        static_assert(Demo::kSpriteSpeed == 5.0f, "six frames a picture");

        // The mouse away; each picture is looked at in the middle of its time.
        win32compat::InjectMouseMotion(window, 10, 10);
        D3D8Test::Image shown;
        for (int f = 0; f < framesPerPicture / 2; ++f) {
            shown = frame();
        }
        for (u32 i = 0; i <= Demo::kSpriteFrameCount; ++i) {
            const u32 expected = i % Demo::kSpriteFrameCount;
            SCOPED_TRACE(i);
            ASSERT_EQ(640u, shown.width);
            EXPECT_EQ(expected, static_cast<u32>(sprite.GetTextureAnimationControl()->GetFrameIndex()));
            EXPECT_EQ(Argb(Demo::kSpriteColors[expected]), shown.At(PixelX(centreX), PixelRow(centreY)));
            // The frame's transparent corner shows what lies behind it.
            EXPECT_EQ(Argb(Demo::kBackgroundColor),
                      shown.At(PixelX(Demo::DemoSprite::kX + 1.0f), PixelRow(Demo::DemoSprite::kY + 1.0f)));
            if (i == 1) {
                if (const char* dump = std::getenv("LM_SPRITE_FRAME_PNG")) {
                    LumoraTest::SaveFrame(shown, dump);
                }
            }
            for (int f = 0; f < framesPerPicture; ++f) {
                shown = frame();
            }
        }

        // Over the transparent corner: inside the control, not hovered; over the disc: hovered.
        sprite.GetTextureAnimationControl()->Pause();
        win32compat::InjectMouseMotion(window, PixelX(Demo::DemoSprite::kX + 2.0f), PixelRow(Demo::DemoSprite::kY + 2.0f));
        frame();
        frame();
        EXPECT_TRUE(sprite.GetWindow()->IsHit());
        EXPECT_FALSE(sprite.IsHovered());
        win32compat::InjectMouseMotion(window, PixelX(centreX), PixelRow(centreY));
        frame();
        frame();
        EXPECT_TRUE(sprite.IsHovered());
    }
    SetTickSource(nullptr);
    fs::remove_all(root);
}
