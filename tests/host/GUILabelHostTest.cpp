/*
 * Checks that the demo button's label is drawn from the baked font atlas. It renders the demo at
 * 320 x 240, renders again with the label hidden, and takes the per-pixel green-channel rise
 * between the two as the drawn coverage. For each button pixel, the expected coverage is the atlas
 * alpha under the glyph quads at the pixel centre. The test requires no ink outside the text
 * bounds, the two totals within 2 percent, and the summed per-pixel error under 5 percent.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "compat/d3d8/D3D8Test.h"
#include "demo/DemoData.h"
#include "demo/DemoGUI.h"
#include "guitools/GUITextTool.h"
#include "demo/DemoScene.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/engine/Engine.h"
#include "engine/files/FileManager.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUIFont.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/render/Image.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/d3d8/RenderSystem_D3D8.h"
#include "host/support/EngineFrames.h"

using namespace LumoraEngine;

namespace {

namespace fs = std::filesystem;

// The demo's button label in the baked DejaVu font, drawn by a 320 x 240 window at GUI scale 1:
// GUI (x, y) is client pixel (x, 239 - y).
class GUILabelHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("lm_gui_label_host_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "user");
        Demo::WriteDemoData(root / "base");
        LumoraTest::CopyBakedFonts(root / "base");
        settings = LumoraTest::SmallWindowSettings(L"GUI Label Host", root / "user");
        settings.baseFolder = (root / "base").wstring();
        // The mode is narrowed to 320 x 240, so the 320 x 240 GUI maps one unit to one pixel.
        settings.displayMode = "320x240x32";
    }

    void TearDown() override
    {
        fs::remove_all(root);
    }

    fs::path root;
    EngineSettings settings;
};

std::uint32_t Argb(const Color& c)
{
    auto byte = [](f32 v) { return static_cast<std::uint32_t>(v * 255.0f + 0.5f); };
    return 0xFF000000u | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

// Copies each frame pixel's red, green and blue into a 24-bit image. Frame row y goes to image row
// height - 1 - y, so the rows are written in reverse order.
void SavePng(const D3D8Test::Image& frame, const std::string& path)
{
    Image png;
    png.Create(frame.width, frame.height, 24, true);
    for (UINT y = 0; y < frame.height; ++y) {
        for (UINT x = 0; x < frame.width; ++x) {
            u8* p = png.GetData() + ((frame.height - 1 - y) * frame.width + x) * 3;
            const std::uint32_t v = frame.At(x, y);
            p[0] = (v >> 16) & 0xFF;
            p[1] = (v >> 8) & 0xFF;
            p[2] = v & 0xFF;
        }
    }
    png.Save(StringToWide(path));
}

// How far a pixel lies from the same pixel without text towards white: the text's coverage, 0 to 1.
f32 Ink(std::uint32_t pixel, std::uint32_t without)
{
    // Only green is compared; e.g. a plain value of 100 that rises to 177.5 gives 77.5 / 155 =
    // 0.5. A plain pixel already at 255 returns 0 instead of dividing by zero.
    const f32 channel = static_cast<f32>((pixel >> 8) & 0xFF);
    const f32 base = static_cast<f32>((without >> 8) & 0xFF);
    return base >= 255.0f ? 0.0f : std::clamp((channel - base) / (255.0f - base), 0.0f, 1.0f);
}

TEST_F(GUILabelHost, ButtonLabelIsDrawnInTheBakedFont)
{
    Engine engine(settings);
    Demo::DemoScene scene;
    scene.SetTurning(false);
    Demo::DemoGUI demo;
    D3D8Test::Image frame;
    auto* rs = static_cast<RenderSystem_D3D8*>(RenderSystem::Instance());
    // Three frames run and only the last presented image is kept.
    for (int i = 0; i < 3; ++i) {
        Demo::RunFrame(engine, scene, false);
        frame = D3D8Test::ReadPresentedFrame(rs->GetDevice());
    }
    ASSERT_EQ(frame.width, 320u);
    ASSERT_EQ(frame.height, 240u);
    if (const char* dump = std::getenv("LM_GUI_LABEL_PNG")) {
        SavePng(frame, dump);
    }
    GUITextLabel* label = demo.GetLabel();
    // The label's text comes from the demo's text table.
    ASSERT_TRUE(demo.GetTexts()->HasText(Demo::DemoGUI::kButtonTextId));
    EXPECT_EQ(label->GetText(), demo.GetTexts()->GetText(Demo::DemoGUI::kButtonTextId));
    // The label must hold four characters, each with a glyph, and draw from one page model.
    ASSERT_EQ(label->GetCharacters().size(), 4u);
    for (const GUITextCharacter& c : label->GetCharacters()) {
        ASSERT_NE(c.glyph, nullptr);
    }
    ASSERT_EQ(label->GetPageModels().size(), 1u);
    // The same frame without the text.
    label->SetVisible(false);
    Demo::RunFrame(engine, scene, false);
    const D3D8Test::Image plain = D3D8Test::ReadPresentedFrame(rs->GetDevice());
    label->SetVisible(true);

    // The atlas the font draws from, as the baker wrote it.
    Image atlas;
    ASSERT_TRUE(atlas.LoadWide((root / "base" / "data" / "fonts" / "demo" / "font.png").wstring()));
    auto atlasAlpha = [&](f32 u, f32 v) {
        // u and v are scaled to texels and clamped to 0..size-1; e.g. u 1.0 on a 256-wide atlas
        // gives 256, clamped to 255.
        const u32 x = std::min(atlas.GetWidth() - 1, static_cast<u32>(std::max(0.0f, u * atlas.GetWidth())));
        const u32 y = std::min(atlas.GetHeight() - 1, static_cast<u32>(std::max(0.0f, v * atlas.GetHeight())));
        u8 r = 0, g = 0, b = 0, a = 0;
        atlas.GetPixelRGBA(x, y, r, g, b, a);
        return static_cast<f32>(a) / 255.0f;
    };

    using G = Demo::DemoGUI;
    const Vector2 origin = label->GetAbsolutePosition();
    const BoundingBox& bounds = label->GetTextBounds();
    // The text sits inside the button, centred.
    EXPECT_GT(bounds.GetMin().x, 0.0f);
    EXPECT_LT(bounds.GetMax().x, G::kButtonW);
    // The bounds are relative to the label's origin, so their centre must sit within one unit of
    // the button's centre.
    EXPECT_NEAR((bounds.GetMin().x + bounds.GetMax().x) * 0.5f, G::kButtonW * 0.5f, 1.0f);
    EXPECT_NEAR((bounds.GetMin().y + bounds.GetMax().y) * 0.5f, G::kButtonH * 0.5f, 1.0f);

    // Every pixel of the button: ink only inside the text bounds, and there the atlas's coverage.
    f32 expectedInk = 0.0f;
    f32 drawnInk = 0.0f;
    f32 difference = 0.0f;
    u32 inkOutside = 0;
    const f32 left = origin.x;
    const f32 bottom = origin.y;
    for (int gy = 0; gy < static_cast<int>(G::kButtonH); ++gy) {
        for (int gx = 0; gx < static_cast<int>(G::kButtonW); ++gx) {
            const UINT x = static_cast<UINT>(left) + static_cast<UINT>(gx);
            // Row flip for the 240-high window: GUI y 0 is row 239.
            const UINT row = 239 - (static_cast<UINT>(bottom) + static_cast<UINT>(gy));
            const f32 ink = Ink(frame.At(x, row), plain.At(x, row));
            // The bounds are widened by one unit on each side to admit edge pixels.
            const bool inside = gx >= bounds.GetMin().x - 1 && gx <= bounds.GetMax().x + 1 &&
                                gy >= bounds.GetMin().y - 1 && gy <= bounds.GetMax().y + 1;
            if (!inside) {
                inkOutside += ink > 0.05f ? 1 : 0;
                continue;
            }
            // The coverage the glyph quads put at this pixel's centre.
            f32 want = 0.0f;
            for (const GUITextCharacter& c : label->GetCharacters()) {
                // Quad edges are truncated to whole units and each sample is taken at the pixel
                // centre, mapped linearly into the glyph's u and v span. Where quads overlap, the
                // larger alpha wins.
                const f32 x0 = std::trunc(c.x), x1 = std::trunc(c.x + c.width);
                const f32 y0 = std::trunc(c.y), y1 = std::trunc(c.y + c.height);
                const f32 px = static_cast<f32>(gx) + 0.5f, py = static_cast<f32>(gy) + 0.5f;
                if (px >= x0 && px < x1 && py >= y0 && py < y1) {
                    const f32 u = c.glyph->u + (px - x0) / (x1 - x0) * c.glyph->du;
                    const f32 v = c.glyph->v + (py - y0) / (y1 - y0) * c.glyph->dv;
                    want = std::max(want, atlasAlpha(u, v));
                }
            }
            expectedInk += want;
            drawnInk += ink;
            difference += std::fabs(ink - want);
        }
    }
    EXPECT_EQ(inkOutside, 0u);
    // Background pixel counts must match between the two frames, so the text changed nothing
    // beyond the button.
    EXPECT_EQ(LumoraTest::CountPixels(frame, Argb(Demo::kBackgroundColor)),
              LumoraTest::CountPixels(plain, Argb(Demo::kBackgroundColor))); // nothing beyond the button
    // This lower bound makes sure the comparison covers real text rather than an empty area.
    EXPECT_GT(expectedInk, 40.0f);
    EXPECT_NEAR(drawnInk, expectedInk, expectedInk * 0.02f);
    EXPECT_LT(difference, expectedInk * 0.05f);
}

} // namespace
