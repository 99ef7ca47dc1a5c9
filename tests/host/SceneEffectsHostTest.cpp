/*
 * Checks two screen effects over real frames. Four coloured GUI windows fill the 320 x 240 view in
 * quarters, and layers parsed from a small scene string carry a Gaussian blur and a flashlight in
 * hole mode. The blur is driven only through scene variables: "_blur_capture" asks for one capture
 * of the frame into a texture picture, "_blur_radius" sets the radius, and "_blur_active" reports
 * whether a picture is held. Probes at fixed fractions of the view compare the presented frame and
 * the captured picture, and the layer window's alpha hides and shows the blur. Last, the hole
 * effect, placed by "_flashlight_position", is checked at the quarters and around the centre.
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
#include "engine/render/Image.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/render/d3d8/RenderSystem_D3D8.h"
#include "gametools/xml/XMLParser.h"
#include "host/support/EngineFrames.h"
#include "scene/Flashlight.h"
#include "scene/GaussianBlur.h"
#include "scene/SceneEffectTexture.h"
#include "scene/SceneLayer.h"
#include "scene/SceneLayerContainer.h"
#include "scene/SceneVariableManager.h"

using namespace LumoraEngine;

namespace {

// Opaque colours as 0xAARRGGBB, the layout frame.At and PictureAt return.
constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kGreen = 0xFF00FF00u;
constexpr std::uint32_t kBlue = 0xFF0000FFu;
constexpr std::uint32_t kYellow = 0xFFFFFF00u;

// The 640 x 480 window shows the 320 x 240 GUI scaled by two: GUI (x, y) is client pixel (2x, 479 - 2y).
int PixelX(f32 x) { return static_cast<int>(x * 2.0f); }
// Example: y 120.5 doubles to 241, so the row is 479 - 241 = 238.
int PixelRow(f32 y) { return 479 - static_cast<int>(y * 2.0f); }

// The texture picture's pixel at a fraction of its width and height from its top left, as 0xAARRGGBB.
std::uint32_t PictureAt(const Image& picture, f32 fx, f32 fy)
{
    // The fraction is truncated to a column.
    const u32 x = static_cast<u32>(fx * static_cast<f32>(picture.GetWidth()));
    // Picture rows are stored bottom first: with height 256, fy 0.25 gives row 255 - 64 = 191.
    const u32 row = picture.GetHeight() - 1 - static_cast<u32>(fy * static_cast<f32>(picture.GetHeight()));
    // Four bytes a pixel, rows packed with no padding.
    const u8* p = picture.GetData() + (static_cast<size_t>(row) * picture.GetWidth() + x) * 4;
    // The bytes are blue, green, red, alpha in memory; they are repacked as 0xAARRGGBB.
    return static_cast<std::uint32_t>(p[3]) << 24 | static_cast<std::uint32_t>(p[2]) << 16 |
           static_cast<std::uint32_t>(p[1]) << 8 | p[0];
}

// Four coloured quarters, a blur layer in front of them: the blur takes the frame, shows it over the
// view and keeps it while the quarters are gone; then a hole effect covers them but for a round hole.
TEST(SceneEffectsHost, BlurAndHoleOverTheFrame)
{
    const LumoraTest::HostFolders folders("lm_effects_host", L"Effects Host");
    const EngineSettings& settings = folders.settings;
    {
        Engine engine(settings);
        GUIManager* gui = GUIManager::Instance();
        // The window stays 640 x 480, so each GUI unit is two client pixels.
        gui->SetResolution(320.0f, 240.0f);
        // A default descriptor, so each quarter is drawn in its plain colour.
        const ShaderDescriptor plain;
        struct Quarter {
            Vector2 position;
            std::uint32_t colour;
        };
        // GUI y runs upward, so the y 120 windows are the top half: red top left, green top right,
        // blue bottom left, yellow bottom right, each 160 x 120.
        const Quarter quarters[] = {{{0.0f, 120.0f}, kRed},
                                    {{160.0f, 120.0f}, kGreen},
                                    {{0.0f, 0.0f}, kBlue},
                                    {{160.0f, 0.0f}, kYellow}};
        std::vector<GUIWindow*> quads;
        for (const Quarter& q : quarters) {
            GUIWindow* quad = gui->CreateWindow(q.position, Vector2(160.0f, 120.0f), nullptr, &plain,
                                                nullptr);
            // The packed colour is split into 0..1 floats.
            quad->SetColor(Color(((q.colour >> 16) & 0xFF) / 255.0f, ((q.colour >> 8) & 0xFF) / 255.0f,
                                 (q.colour & 0xFF) / 255.0f, 1.0f));
            quads.push_back(quad);
        }
        // ParseString allocates the root node into raw, which tree then owns.
        GameTools::XMLNode<char>* raw = nullptr;
        // The blur layer starts at radius 0; the hole layer has radius 40.
        GameTools::XMLParser().ParseString("<scene><layers><blur effect='blur' radius='0'/>"
                                           "<hole effect='hole' radius='40'/></layers></scene>",
                                           raw);
        std::unique_ptr<GameTools::XMLNode<char>> tree(raw);
        // No keeper is given; each layer gets its own full-view window from the test below.
        SceneTools::SceneLayerContainer layers(tree.get(), nullptr, nullptr, nullptr, gui->GetFrontLayerWindow());
        SceneTools::SceneLayer* layer = layers.FindLayer("blur", "");
        ASSERT_NE(layer, nullptr);
        layer->SetWindow(gui->CreateWindow(Vector2(0.0f, 0.0f), Vector2(320.0f, 240.0f), nullptr, nullptr,
                                           gui->GetFrontLayerWindow()));
        SceneTools::SceneVariableManager variables;
        // The blur works on the layer's window and reads and writes its state through variables.
        SceneTools::GaussianBlur blur(layer, nullptr, &variables);
        IDirect3DDevice8* device = static_cast<RenderSystem_D3D8*>(RenderSystem::Instance())->GetDevice();
        // Each frame runs the blur's update first, then renders and reads back.
        auto frame = [&] {
            blur.Update(false);
            return LumoraTest::RunFrame(engine, device);
        };
        auto showQuarters = [&](bool on) {
            for (GUIWindow* quad : quads) {
                quad->SetVisible(on);
            }
        };
        struct Probe {
            const char* what;
            f32 fx, fy; // fraction of the view from its top left
            std::uint32_t colour;
        };
        // Each probe sits at a quarter's centre, named by where it appears on screen.
        const Probe probes[] = {{"top left", 0.25f, 0.25f, kRed},
                                {"top right", 0.75f, 0.25f, kGreen},
                                {"bottom left", 0.25f, 0.75f, kBlue},
                                {"bottom right", 0.75f, 0.75f, kYellow}};
        // fy from the top becomes GUI y (1 - fy) * 240: fy 0.25 gives y 180 and row 479 - 360 =
        // 119.
        auto frameAt = [](const D3D8Test::Image& image, f32 fx, f32 fy) {
            return image.At(PixelX(fx * 320.0f), PixelRow((1.0f - fy) * 240.0f));
        };

        // The first frame only sets the GUI up.
        frame();
        // The second frame is the first one with the quarters in place.
        D3D8Test::Image shown = frame();
        ASSERT_EQ(shown.width, 640u);
        for (const Probe& p : probes) {
            ASSERT_EQ(frameAt(shown, p.fx, p.fy), p.colour) << p.what;
        }
        // Two updated frames are enough for the blur to be ready.
        ASSERT_TRUE(blur.IsReady());
        // Hides the quarters for one frame to read whatever lies behind them, then shows them
        // again and steps a frame before returning the colour at the centre.
        const std::uint32_t background = [&] {
            showQuarters(false);
            const D3D8Test::Image empty = frame();
            showQuarters(true);
            frame();
            return frameAt(empty, 0.5f, 0.5f);
        }();
        // Nothing has been captured yet, so the blur is not active.
        EXPECT_EQ(variables.GetVariable("_blur_active"), "");

        // One capture of what the window shows, radius 0: the picture, in its colours and the right way up.
        variables.SetVariable("_blur_capture", "1");
        // One frame consumes the request: the capture variable is cleared and active becomes "1".
        frame();
        EXPECT_EQ(variables.GetVariable("_blur_capture"), "");
        EXPECT_EQ(variables.GetVariable("_blur_active"), "1");
        const Image* picture = SceneTools::GetEffectPicture(blur.GetWindow());
        ASSERT_NE(picture, nullptr);
        // The picture is 512 x 256 while the frame is 640 x 480; PictureAt works in fractions, so
        // the same probes apply to both.
        EXPECT_EQ(picture->GetWidth(), 512u);
        EXPECT_EQ(picture->GetHeight(), 256u);
        for (const Probe& p : probes) {
            EXPECT_EQ(PictureAt(*picture, p.fx, p.fy), p.colour) << p.what;
        }
        // With the quarters hidden, what still shows them can only be the blur's window.
        showQuarters(false);
        shown = frame();
        for (const Probe& p : probes) {
            EXPECT_EQ(frameAt(shown, p.fx, p.fy), p.colour) << "shown by the blur: " << p.what;
        }
        // The window covers the view to its corners.
        EXPECT_EQ(shown.At(1, 1), kRed);
        EXPECT_EQ(shown.At(638, 478), kYellow);

        // Radius 4: the edge between red and green blends; the radius stays for the next capture.
        showQuarters(true);
        // The quarters come back for a frame, so the next capture sees them.
        frame();
        // Radius and capture are set together; after the frame the radius is 4 and its variable is
        // cleared.
        variables.SetVariable("_blur_radius", "4");
        variables.SetVariable("_blur_capture", "1");
        frame();
        EXPECT_EQ(blur.GetRadius(), 4);
        EXPECT_EQ(variables.GetVariable("_blur_radius"), "");
        // The point (0.5, 0.25) lies on the border between red and green, so red and green both
        // above 0x20 show the blend; alpha stays 0xFF.
        const std::uint32_t edge = PictureAt(*SceneTools::GetEffectPicture(blur.GetWindow()), 0.5f, 0.25f);
        EXPECT_GT((edge >> 16) & 0xFF, 0x20u) << std::hex << edge;
        EXPECT_GT((edge >> 8) & 0xFF, 0x20u) << std::hex << edge;
        EXPECT_EQ(edge >> 24, 0xFFu);
        // A quarter's centre is far from any border, so radius 4 leaves it pure red.
        EXPECT_EQ(PictureAt(*SceneTools::GetEffectPicture(blur.GetWindow()), 0.25f, 0.25f), kRed);
        // A capture without a new radius keeps 4.
        variables.SetVariable("_blur_capture", "1");
        frame();
        EXPECT_EQ(blur.GetRadius(), 4);
        showQuarters(false);
        shown = frame();
        // Setting LM_EFFECTS_FRAME_PNG to a path saves the blurred frame.
        if (const char* dump = std::getenv("LM_EFFECTS_FRAME_PNG")) {
            LumoraTest::SaveFrame(shown, dump);
        }
        const std::uint32_t shownEdge = frameAt(shown, 0.5f, 0.25f);
        EXPECT_NE(shownEdge, kRed);
        EXPECT_NE(shownEdge, kGreen);
        EXPECT_EQ(frameAt(shown, 0.25f, 0.25f), kRed);
        showQuarters(true);

        // Hidden: released; shown again: a transparent picture until the next capture.
        layer->GetWindow()->SetAlpha(0.0f);
        // One frame at alpha 0 releases the blur's window and clears active.
        frame();
        EXPECT_EQ(blur.GetWindow(), nullptr);
        EXPECT_EQ(variables.GetVariable("_blur_active"), "");
        layer->GetWindow()->SetAlpha(1.0f);
        // With the quarters hidden, the frame shows the blur's fresh window over the background
        // alone.
        showQuarters(false);
        shown = frame();
        ASSERT_NE(blur.GetWindow(), nullptr);
        // The new picture is all zero, fully transparent, until the next capture, so the view
        // shows the background read earlier.
        EXPECT_EQ(PictureAt(*SceneTools::GetEffectPicture(blur.GetWindow()), 0.25f, 0.25f), 0u);
        EXPECT_EQ(frameAt(shown, 0.25f, 0.25f), background);

        // A round hole in a black cover over the quarters, where the scene puts it.
        layer->GetWindow()->SetAlpha(0.0f);
        // An update at alpha 0 without a frame, so the blur lets go again before the hole test.
        blur.Update(false);
        showQuarters(true);
        SceneTools::SceneLayer* holeLayer = layers.FindLayer("hole", "");
        holeLayer->SetWindow(gui->CreateWindow(Vector2(0.0f, 0.0f), Vector2(320.0f, 240.0f), nullptr, nullptr,
                                               gui->GetFrontLayerWindow()));
        // The hole effect works on its own full-view layer window.
        SceneTools::Flashlight hole(SceneTools::Flashlight::ModeHole, holeLayer, nullptr, &variables);
        // (160, 120) is the view's centre in GUI units.
        variables.SetVariable("_flashlight_position", "160 120");
        // As with the blur, the first update and frame set the effect up; the second frame is
        // checked.
        hole.Update(false);
        LumoraTest::RunFrame(engine, device);
        hole.Update(false);
        shown = LumoraTest::RunFrame(engine, device);
        if (const char* dump = std::getenv("LM_EFFECTS_HOLE_PNG")) {
            LumoraTest::SaveFrame(shown, dump);
        }
        const std::uint32_t black = 0xFF000000u;
        // The quarters' centres are 100 GUI units from the hole's centre, beyond radius 40, so the
        // cover is solid black there.
        EXPECT_EQ(frameAt(shown, 0.25f, 0.25f), black);
        EXPECT_EQ(frameAt(shown, 0.75f, 0.75f), black);
        // Next to the centre the cover is all but clear.
        auto near = [](std::uint32_t a, std::uint32_t b) {
            for (int shift = 0; shift < 24; shift += 8) {
                const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
                if (d > 4 || d < -4) {
                    return false;
                }
            }
            return true;
        };
        // Just off the centre each quarter's colour comes through all but undarkened.
        EXPECT_PRED2(near, frameAt(shown, 0.49f, 0.49f), kRed);
        EXPECT_PRED2(near, frameAt(shown, 0.51f, 0.49f), kGreen);
        EXPECT_PRED2(near, frameAt(shown, 0.49f, 0.51f), kBlue);
        EXPECT_PRED2(near, frameAt(shown, 0.51f, 0.51f), kYellow);
        // Halfway out the cover darkens the picture by a quarter.
        const std::uint32_t halfway = shown.At(PixelX(140.0f), PixelRow(120.5f));
        EXPECT_GT((halfway >> 16) & 0xFF, 0xA0u) << std::hex << halfway;
        EXPECT_LT((halfway >> 16) & 0xFF, 0xF0u) << std::hex << halfway;
    }
}

} // namespace
