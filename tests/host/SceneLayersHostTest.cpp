/*
 * Checks layout and drawing order of scene layers. A scene string is parsed, a plain shader is
 * registered under "plain" in a DataKeeper, and SceneLayerContainer creates the layers in the
 * middle GUI window. An animation fades the ghost out, two frames are updated and rendered, and
 * probe points in GUI units are compared with expected colours.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "compat/d3d8/D3D8Test.h"
#include "engine/engine/Engine.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/render/ShaderManager.h"
#include "engine/render/d3d8/RenderSystem_D3D8.h"
#include "gametools/DataKeeper.h"
#include "gametools/xml/XMLParser.h"
#include "host/support/EngineFrames.h"
#include "scene/SceneAnimation.h"
#include "scene/SceneLayer.h"
#include "scene/SceneLayerContainer.h"

using namespace LumoraEngine;

namespace {

// A panel with a snapped corner and a centred row, a later top-level layer over the corner, and a
// layer faded out by an animation. Every layer is a sprite of the plain material "plain".
const char* const Scene = "<scene><layers offset='20,20'>"
                          "<panel position='0,0' size='200,120' shader='plain' color='1,0,0,1'>"
                          "<corner size='20,20' hsnap='right' vsnap='top' shader='plain' color='0,1,0,1'/>"
                          "<row position='0,10' size='120,40' children_hsnap='center' shader='plain' color='0,0,1,1'>"
                          "<a size='10,20' shader='plain' color='1,1,0,1'/><b size='20,20' shader='plain' color='0,1,1,1'/>"
                          "<c size='30,20' shader='plain' color='1,0,1,1'/>"
                          "</row>"
                          "<ghost position='150,60' size='20,20' shader='plain' color='1,1,1,1'/></panel>"
                          "<over position='190,110' size='40,30' shader='plain' color='1,1,1,1'/>"
                          "</layers>"
                          "<animations><vanish><fade time='0' alpha='1 0'/></vanish></animations></scene>";

// Rounds each channel to a byte, 1.0 to 255, and packs an opaque 0xAARRGGBB.
std::uint32_t Argb(f32 r, f32 g, f32 b)
{
    auto byte = [](f32 v) { return static_cast<std::uint32_t>(v * 255.0f + 0.5f); };
    return 0xFF000000u | byte(r) << 16 | byte(g) << 8 | byte(b);
}

// The 640 x 480 window shows the 320 x 240 GUI scaled by two: GUI (x, y) is client pixel (2x, 479 - 2y).
int PixelX(f32 x) { return static_cast<int>(x * 2.0f); }
// Example: y 45 doubles to 90, so the row is 479 - 90 = 389.
int PixelRow(f32 y) { return 479 - static_cast<int>(y * 2.0f); }

TEST(SceneLayersHost, LayersDrawInOrderSnappedAndInARow)
{
    const LumoraTest::HostFolders folders("lm_scene_host", L"Scene Host");
    const EngineSettings& settings = folders.settings;
    {
        Engine engine(settings);
        GUIManager* gui = GUIManager::Instance();
        gui->SetResolution(320.0f, 240.0f);
        GameTools::XMLNode<char>* raw = nullptr;
        GameTools::XMLParser().ParseString(Scene, raw);
        std::unique_ptr<GameTools::XMLNode<char>> tree(raw);
        GameTools::DataKeeper keeper;
        // The one material every layer of the scene names.
        keeper.AddShader("plain", ShaderManager::Instance()->CreateShader(ShaderDescriptor(), ShaderManager::ShareManaged,
                                                                          true, false, -1));
        SceneTools::SceneLayerContainer layers(tree.get(), &keeper, nullptr, nullptr, gui->GetMiddleLayerWindow());
        // CreateLayers must succeed before any layer can be looked up.
        ASSERT_TRUE(layers.CreateLayers(false));
        SceneTools::SceneAnimationContainer animations(tree.get());
        // The ghost is found by its path under the panel; "vanish" fades it from alpha 1 to 0 in
        // time 0.
        layers.FindLayer("panel/ghost", "")->PlayAnimation(animations.FindAnimation("vanish"), 0.0f, 0.0f, false);
        IDirect3DDevice8* device = static_cast<RenderSystem_D3D8*>(RenderSystem::Instance())->GetDevice();
        D3D8Test::Image frame;
        // Each of the two frames updates the layers, then renders and reads back.
        for (int i = 0; i < 2; ++i) {
            layers.Update();
            frame = LumoraTest::RunFrame(engine, device);
        }
        // Setting LM_SCENE_FRAME_PNG to a path saves the frame.
        if (const char* dump = std::getenv("LM_SCENE_FRAME_PNG")) {
            LumoraTest::SaveFrame(frame, dump);
        }
        ASSERT_EQ(frame.width, 640u);
        struct Probe {
            const char* what;
            f32 x, y; // GUI units
            std::uint32_t colour;
        };
        // With the offset 20, the panel spans 20..220 x 20..140. The corner snaps to 200..220 x
        // 120..140, and "over" at 210..250 x 130..160 covers its right part. The row spans 20..140
        // x 30..70; a, b and c, 60 wide together, leave 60 for four gaps of 15, putting them at
        // 35, 60 and 95 and vertically at 40..60.
        const Probe probes[] = {
            {"panel", 25.0f, 25.0f, Argb(1, 0, 0)},
            {"corner, snapped to the panel's top right", 205.0f, 135.0f, Argb(0, 1, 0)},
            {"over draws above the panel's corner", 212.0f, 135.0f, Argb(1, 1, 1)},
            {"row", 22.0f, 45.0f, Argb(0, 0, 1)},
            {"a at 15", 40.0f, 45.0f, Argb(1, 1, 0)},
            {"gap between a and b", 50.0f, 45.0f, Argb(0, 0, 1)},
            {"b at 40", 65.0f, 45.0f, Argb(0, 1, 1)},
            {"c at 75", 110.0f, 45.0f, Argb(1, 0, 1)},
            {"c is centred vertically", 110.0f, 36.0f, Argb(0, 0, 1)},
            {"the faded ghost shows the panel", 180.0f, 90.0f, Argb(1, 0, 0)},
            {"outside", 5.0f, 5.0f, frame.At(0, 479)},
        };
        for (const Probe& p : probes) {
            EXPECT_EQ(frame.At(PixelX(p.x), PixelRow(p.y)), p.colour) << p.what;
        }
        // The bottom left corner is not the panel's red, so the "outside" probe cannot pass by
        // matching the panel.
        EXPECT_NE(frame.At(0, 479), Argb(1, 0, 0));
    }
}

} // namespace
