// The credits in a whole engine over the demo data tree: lines in the baked demo font rise through
// the band, drawn by the software device and read back.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "compat/d3d8/D3D8Test.h"
#include "demo/DemoData.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/core/Timer.h"
#include "engine/engine/Engine.h"
#include "engine/files/FileManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/render/Image.h"
#include "engine/render/d3d8/RenderSystem_D3D8.h"
#include "gametools/CreditsScroller.h"
#include "guitools/GUIFontTool.h"
#include "guitools/GUITextTool.h"
#include "host/support/EngineFrames.h"
#include "support/TestFiles.h"
#include "tools/fontbaker/DemoFonts.h"

using namespace LumoraEngine;
namespace fs = std::filesystem;

namespace {

// The fake clock the engine reads once SetTickSource(FakeTicks) is installed; starting at 1000,
// the 30-frame loop moves it by 100 each frame, ending at 4000.
u32 g_ticks = 1000;
u32 FakeTicks(bool) { return g_ticks; }

// Copies a read-back frame into a 24-bit Image and saves it; only used when the
// LM_CREDITS_FRAME_PNG variable names an output file.
void SavePng(const D3D8Test::Image& frame, const char* path)
{
    Image png;
    png.Create(frame.width, frame.height, 24, true);
    for (UINT y = 0; y < frame.height; ++y) {
        for (UINT x = 0; x < frame.width; ++x) {
            // Frame row y goes to image row height - 1 - y, so rows are stored in reverse; with
            // 480 rows, frame row 0 lands in image row 479.
            u8* p = png.GetData() + ((frame.height - 1 - y) * frame.width + x) * 3;
            const std::uint32_t v = frame.At(x, y);
            // Takes red, green and blue from bits 16-23, 8-15 and 0-7 of the pixel; the top byte
            // is dropped since the image has 3 bytes a pixel.
            p[0] = (v >> 16) & 0xFF;
            p[1] = (v >> 8) & 0xFF;
            p[2] = v & 0xFF;
        }
    }
    png.Save(StringToWide(path));
}

} // namespace

TEST(CreditsHost, LinesRiseThroughTheBand)
{
    // The process id keeps concurrent runs in separate folders; remove_all clears anything left by
    // an earlier run with the same id.
    const fs::path root = fs::temp_directory_path() / ("lm_credits_host_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "user");
    Demo::WriteDemoData(root / "base");
    FontBaker::WriteDemoFonts(root / "base");
    fs::create_directories(root / "base" / "data" / "texts");
    // One credits block with a title and two text lines, which is why exactly three scroller lines
    // are asserted later.
    LumoraTest::WriteFileBytes(root / "base" / "data" / "texts" / "texts.xml", [] {
        const std::string xml = "<texts language='english'><input_letters letters='a'/><credits><block_00>"
                                "<title text='Lumora'/><text_00 text='Programming'/><text_01 text='Art and sound'/>"
                                "</block_00></credits></texts>";
        return std::vector<u8>(xml.begin(), xml.end());
    }());
    EngineSettings settings = LumoraTest::SmallWindowSettings(L"Credits Host", root / "user");
    settings.baseFolder = (root / "base").wstring();
    // Installed before the Engine is built so its timers read the fake clock from the start;
    // cleared only after the engine's scope has closed.
    SetTickSource(FakeTicks);
    {
        // The inner scope destroys the engine before the tick source is reset and the temporary
        // tree is removed.
        Engine engine(settings);
        GUIManager* gui = GUIManager::Instance();
        gui->SetResolution(640.0f, 480.0f);
        GUITools::GUIFontTool fonts;
        GUITools::GUITextTool texts;

        GameTools::CreditsScrollerSettings look;
        look.speed = 100.0f;
        look.fadeInHeight = 60.0f;
        look.fullHeight = 300.0f;
        look.fadeOutHeight = 60.0f;
        look.lineSpacing = 4.0f;
        look.titleSpacing = 10.0f;
        look.blockGap = 20.0f;
        look.titleFont = "demo";
        look.textFont = "demo";
        // The 250-unit lines centred on x 320; the band from y 20.
        GameTools::CreditsScroller credits(look, &texts, Vector2(195.0f, 20.0f), gui->GetMiddleLayerWindow());
        auto* device = static_cast<RenderSystem_D3D8*>(RenderSystem::Instance())->GetDevice();
        D3D8Test::Image frame;
        // Each frame lasts 100 ms of the fake clock (the timers wait for the clock to move).
        for (int i = 0; i < 30; ++i) {
            g_ticks += 100;
            credits.Update();
            frame = LumoraTest::RunFrame(engine, device);
        }
        if (const char* dump = std::getenv("LM_CREDITS_FRAME_PNG")) {
            SavePng(frame, dump);
        }
        ASSERT_EQ(credits.GetLines().size(), 3u);
        // Ink of the three lines, each in its row band: nothing outside the container's columns.
        ASSERT_EQ(frame.width, 640u);
        // The corner pixel is taken as the background; any pixel of another colour counts as ink.
        const std::uint32_t background = frame.At(5, 5);
        unsigned inkPerLine[3] = {0, 0, 0};
        for (UINT y = 0; y < frame.height; ++y) {
            for (UINT x = 0; x < frame.width; ++x) {
                if (frame.At(x, y) == background) {
                    continue;
                }
                // The container spans x 195 to 444, so ink outside these columns fails.
                EXPECT_GE(x, 195u) << x << "," << y;
                EXPECT_LT(x, 195u + 250u) << x << "," << y;
                // Turns a screen row into GUI y above the band's base at 20; on 480 rows, screen
                // row 400 gives 479 - 400 - 20 = 59.
                const f32 guiY = static_cast<f32>(frame.height - 1 - y) - 20.0f;
                for (int l = 0; l < 3; ++l) {
                    const f32 bottom = credits.GetLines()[l]->GetPosition().y;
                    // A pixel counts for each line whose span from its bottom up to bottom plus
                    // height holds it, so overlapping spans count it more than once.
                    if (guiY >= bottom && guiY < bottom + credits.GetLines()[l]->GetSize().y) {
                        ++inkPerLine[l];
                    }
                }
            }
        }
        for (int l = 0; l < 3; ++l) {
            // Over 20 ink pixels in a line's span shows that line has risen into the visible band.
            EXPECT_GT(inkPerLine[l], 20u) << l;
        }
    }
    SetTickSource(nullptr);
    fs::remove_all(root);
}
