#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "compat/bass/bass.h"
#include "compat/d3d8/D3D8Test.h"
#include "demo/DemoData.h"
#include "demo/DemoGUI.h"
#include "demo/DemoMedia.h"
#include "demo/DemoScene.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/core/Timer.h"
#include "engine/engine/Engine.h"
#include "engine/files/FileManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/platform/Sound.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/d3d8/RenderSystem_D3D8.h"
#include "gametools/DataKeeper.h"
#include "gametools/GameSoundManager.h"
#include "gametools/MusicBox.h"
#include "gametools/TexturePack.h"
#include "gametools/VideoFile.h"
#include "gametools/VideoPlayer.h"
#include "host/support/EngineFrames.h"
#include "support/TestFiles.h"
#include "tools/media/VideoWriter.h"

using namespace LumoraEngine;

namespace {

namespace fs = std::filesystem;

std::uint32_t g_fakeMs = 0;
std::uint32_t FakeTick(bool) { return g_fakeMs; }

constexpr std::uint32_t kMixRate = 44100;

// The demo host over its data tree with the build's video and fonts, at 320 x 240 (GUI (x, y) is client
// pixel (x, 239 - y)), on a fake millisecond clock, with the sound stand-in mixing offline: each frame's
// sound is mixed after the frame, for as long as the frame lasted.
class DemoMediaHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("lm_demo_media_host_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "user");
        Demo::WriteDemoData(root / "base");
        LumoraTest::CopyBakedFonts(root / "base");
        LumoraTest::CopyBuiltDemoVideo(root / "base");
        settings = LumoraTest::SmallWindowSettings(L"Demo Media Host", root / "user");
        settings.baseFolder = (root / "base").wstring();
        settings.displayMode = "320x240x32";
        g_fakeMs = 1000;
        SetTickSource(&FakeTick);
        BASS_CompatSetOffline(1);
    }

    void TearDown() override
    {
        BASS_CompatSetOffline(0);
        SetTickSource(nullptr);
        D3D8Test::ClearScripts();
        fs::remove_all(root);
    }

    static IDirect3DDevice8* Device()
    {
        return static_cast<RenderSystem_D3D8*>(RenderSystem::Instance())->GetDevice();
    }

    // One demo frame of the milliseconds, then its sound (interleaved stereo).
    std::vector<float> Frame(Engine& engine, Demo::DemoScene& scene, Demo::DemoMedia& media, std::uint32_t ms)
    {
        g_fakeMs += ms;
        Demo::RunFrame(engine, scene, false, &media);
        std::vector<float> mix(static_cast<std::size_t>(ms) * kMixRate / 1000 * 2, 0.0f);
        BASS_CompatRender(mix.data(), static_cast<std::uint32_t>(mix.size() / 2));
        return mix;
    }

    static void ExpectNoWarnings()
    {
        for (u32 i = 0; i < MessageManager::Instance()->GetMessageCount(); ++i) {
            const LogMessage& m = MessageManager::Instance()->GetMessage(i);
            EXPECT_LT(m.level, MessageManager::LevelWarning) << WideToString(m.text);
        }
    }

    fs::path root;
    EngineSettings settings;
};

// The amplitude of one frequency in the left channel (Goertzel; the span holds whole periods).
double Amplitude(const std::vector<float>& stereo, double hz)
{
    const std::size_t n = stereo.size() / 2;
    const double coeff = 2.0 * std::cos(2.0 * 3.14159265358979323846 * hz / kMixRate);
    double s1 = 0.0, s2 = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double s = stereo[2 * i] + coeff * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    return 2.0 * std::sqrt(std::max(0.0, power)) / static_cast<double>(n);
}

int Channel(std::uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

bool Near(std::uint32_t a, std::uint32_t b, int tolerance)
{
    for (int shift : {16, 8, 0}) {
        if (std::abs(Channel(a, shift) - Channel(b, shift)) > tolerance) {
            return false;
        }
    }
    return true;
}

} // namespace

// The playlist plays the low tone, and when it has ended the high tone fades in over the cross-fade
// (3 s) to the low tone's level; then the low tone comes again.
TEST_F(DemoMediaHost, MusicPlaysTheFirstToneThenTheSecondAfterTheCrossFade)
{
    Engine engine(settings);
    Demo::DemoScene scene;
    Demo::DemoGUI gui;
    Demo::DemoMedia media;
    ASSERT_TRUE(media.GetMusic()->IsPlaying());
    const double fade = media.GetMusic()->GetCurrentPlaylist()->GetCrossFadeTime();

    constexpr std::uint32_t kStep = 100; // 44 and 88 whole periods of the tones
    std::vector<double> low, high;
    for (int i = 0; i < 100; ++i) {
        const std::vector<float> mix = Frame(engine, scene, media, kStep);
        low.push_back(Amplitude(mix, Demo::kLowToneHz));
        high.push_back(Amplitude(mix, Demo::kHighToneHz));
    }
    ExpectNoWarnings();
    const auto seconds = [](std::size_t frame) { return 0.1 * static_cast<double>(frame + 1); };

    // The low tone alone, at one level, until it ends.
    const double level = low[10];
    ASSERT_GT(level, 0.05);
    for (std::size_t f = 1; seconds(f) < Demo::kToneSeconds - 0.1; ++f) {
        EXPECT_NEAR(low[f], level, 0.02 * level) << seconds(f);
        EXPECT_LT(high[f], 0.01 * level) << seconds(f);
    }
    // The high tone starts when the music update has seen the low one end (a frame after its last
    // samples), at a fade value of 0; it is heard from the frame after.
    std::size_t start = 0;
    while (start < high.size() && high[start] < 0.01 * level) {
        ++start;
    }
    ASSERT_LT(start, high.size());
    EXPECT_NEAR(seconds(start), Demo::kToneSeconds + 0.3, 0.05);
    EXPECT_LT(low[start], 0.01 * level);
    // It rises over the cross-fade, about halfway at its middle, then holds the low tone's level.
    const std::size_t fadeFrames = static_cast<std::size_t>(fade / 0.1 + 0.5);
    for (std::size_t f = start + 1; f < start + fadeFrames; ++f) {
        EXPECT_GT(high[f], high[f - 1]) << seconds(f);
        EXPECT_LT(low[f], 0.01 * level) << seconds(f);
    }
    EXPECT_NEAR(high[start + fadeFrames / 2], 0.5 * level, 0.15 * level);
    for (std::size_t f = start + fadeFrames + 1; seconds(f) < seconds(start) + Demo::kToneSeconds - 0.2; ++f) {
        EXPECT_NEAR(high[f], level, 0.05 * level) << seconds(f);
    }
    // The loop goes on with the low tone.
    EXPECT_GT(low.back(), 0.05 * level);
    EXPECT_LT(high.back(), 0.01 * level);
}

// The resource list in "data\pack0.pak" is loaded one step a frame; when it is done the tile pack's
// frames stand upright on screen, pixel for pixel as written (frame 1 was stored turned). Meanwhile
// the looping video shows its marker and goes on past its end.
TEST_F(DemoMediaHost, KeeperLoadsTheListStepByStepAndTheTileFramesShowAsWritten)
{
    Engine engine(settings);
    Demo::DemoScene scene;
    scene.SetTurning(false);
    Demo::DemoGUI gui;
    Demo::DemoMedia media;
    EXPECT_FALSE(fs::exists(root / "base" / "data" / "demo" / "media.xml"));
    const GameTools::DataKeeper& keeper = *media.GetKeeper();
    EXPECT_EQ(keeper.GetQueueLength(), 4u);

    std::vector<f32> progress;
    int frames = 0;
    while (!keeper.IsLoadComplete() && frames < 200) {
        EXPECT_TRUE(media.GetTileWindows().empty());
        Frame(engine, scene, media, 33);
        ++frames;
        progress.push_back(keeper.GetProgress());
    }
    ASSERT_TRUE(keeper.IsLoadComplete());
    EXPECT_EQ(frames, 102); // the temporary-texture pass, 100 shares, the extra step
    for (std::size_t i = 1; i < progress.size(); ++i) {
        EXPECT_GT(progress[i], progress[i - 1]) << i;
    }
    EXPECT_EQ(progress.back(), 1.0f);
    EXPECT_TRUE(keeper.HasShader("demo/panel"));
    EXPECT_TRUE(keeper.HasModel("crate"));
    EXPECT_TRUE(keeper.HasParticleSystem("glow"));
    ASSERT_TRUE(keeper.HasTexturePack(Demo::kTilePack));
    EXPECT_EQ(keeper.GetTexturePack(Demo::kTilePack)->GetFrameCount(Demo::kTilePack), Demo::kTileFrameCount);
    ExpectNoWarnings();

    Frame(engine, scene, media, 33);
    const D3D8Test::Image frame = D3D8Test::ReadPresentedFrame(Device());
    if (const char* dump = std::getenv("LM_MEDIA_FRAME_PNG")) {
        LumoraTest::SaveFrame(frame, dump);
    }
    ASSERT_EQ(media.GetTileWindows().size(), Demo::kTileFrameCount);
    for (u32 f = 0; f < Demo::kTileFrameCount; ++f) {
        const GUIWindow* window = media.GetTileWindows()[f];
        EXPECT_EQ(window->GetSize().x, static_cast<f32>(Demo::kTileWidth)) << f;
        EXPECT_EQ(window->GetSize().y, static_cast<f32>(Demo::kTileHeight)) << f;
        const int left = static_cast<int>(Demo::DemoMedia::kTileX + Demo::DemoMedia::kTileStep * static_cast<f32>(f));
        const int top = 240 - static_cast<int>(Demo::DemoMedia::kTileY) - static_cast<int>(Demo::kTileHeight);
        // Every frame, the one stored turned too, shows pixel for pixel: the half-texel offset follows
        // the picture's turn on its quad.
        int wrong = 0;
        for (u32 y = 0; y < Demo::kTileHeight; ++y) {
            for (u32 x = 0; x < Demo::kTileWidth; ++x) {
                const std::uint32_t seen = frame.At(static_cast<UINT>(left) + x, static_cast<UINT>(top) + y);
                if (!Near(seen, Demo::TilePixel(f, x, y), 2)) {
                    if (++wrong <= 3) {
                        ADD_FAILURE() << "frame " << f << " pixel (" << x << ", " << y << "): " << std::hex << seen
                                      << " instead of " << Demo::TilePixel(f, x, y);
                    }
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "frame " << f;
        // Nothing of the frame spills outside its window.
        EXPECT_FALSE(Near(frame.At(static_cast<UINT>(left) - 1, static_cast<UINT>(top)), Demo::TilePixel(f, 0, 0), 2));
        EXPECT_FALSE(Near(frame.At(static_cast<UINT>(left), static_cast<UINT>(top) - 1), Demo::TilePixel(f, 0, 0), 2));
    }

    // The video: 3 s long, looping; after 3.4 s it still plays, from its beginning again, and its
    // window shows the white marker on the dark ground.
    const GameTools::VideoPlayer& video = *media.GetVideo();
    EXPECT_TRUE(video.IsPlaying());
    EXPECT_LT(video.GetDiffuseTime(), 1.0);
    const int left = static_cast<int>(Demo::DemoMedia::kVideoX);
    const int top = 240 - static_cast<int>(Demo::DemoMedia::kVideoY) - video.GetVideoHeight();
    int white = 0, dark = 0;
    for (int y = top; y < top + video.GetVideoHeight(); ++y) {
        for (int x = left; x < left + video.GetVideoWidth(); ++x) {
            const std::uint32_t c = frame.At(static_cast<UINT>(x), static_cast<UINT>(y));
            white += Channel(c, 16) > 200 && Channel(c, 8) > 200 && Channel(c, 0) > 200 ? 1 : 0;
            dark += Channel(c, 16) < 60 && Channel(c, 8) < 60 && Channel(c, 0) < 80 ? 1 : 0;
        }
    }
    EXPECT_GT(white, 150); // a 16 x 16 square, less its soft edges
    EXPECT_GT(dark, 1000);
}

// A generated video of one colour a frame, shown in a window: at every frame of the host the window
// holds the colour of the video frame of that moment.
TEST_F(DemoMediaHost, VideoWindowShowsEachFrameColourAtItsTime)
{
    constexpr u32 kFps = 10, kFrames = 12;
    LumoraTools::VideoSpec spec;
    spec.width = 64;
    spec.height = 32;
    spec.fpsNumerator = kFps;
    spec.frameCount = kFrames;
    spec.keyInterval = 6;
    std::vector<LumoraTools::VideoSeekEntry> keys;
    LumoraTest::WriteFileBytes(root / "base" / "data" / "colours.ogv", LumoraTools::WriteVideo(spec, &keys));
    LumoraTest::WriteFileBytes(root / "base" / "data" / "colours.vkf", LumoraTools::WriteSeekFile(keys));

    Engine engine(settings);
    GUIManager::Instance()->SetResolution(320.0f, 240.0f);
    GameTools::VideoPlayer player({"data\\colours.ogv", "", "", ""}, nullptr, Vector2(100.0f, 60.0f), Vector2(),
                                  GUIManager::Instance()->GetMiddleLayerWindow());
    player.SetVisible(true);
    auto frame = [&](std::uint32_t ms) {
        g_fakeMs += ms;
        engine.Update();
        player.Update();
        engine.UpdateSystems();
        engine.Render();
        engine.EndFrame();
        return D3D8Test::ReadPresentedFrame(Device());
    };
    frame(20);
    ASSERT_TRUE(player.IsLoaded());
    player.Play();

    // Frames of 25 ms: the video's frame k is on screen from k / 10 s to (k + 1) / 10 s of playing.
    constexpr std::uint32_t kStep = 25;
    std::vector<bool> seen(kFrames, false);
    for (u32 i = 1; i * kStep < kFrames * 1000 / kFps; ++i) {
        const D3D8Test::Image image = frame(kStep);
        const u32 elapsed = i * kStep;
        if (elapsed % (1000 / kFps) == 0) {
            continue; // a frame's first moment: either frame may be up
        }
        const u32 k = elapsed * kFps / 1000;
        u8 r, g, b;
        LumoraTools::DefaultFrameColour(k, r, g, b);
        const std::uint32_t expected = 0xFF000000u | r << 16 | g << 8 | b;
        // The window: GUI (100, 60) to (164, 92), client rows 148 to 179.
        int off = 0;
        for (UINT y = 149; y < 179; y += 3) {
            for (UINT x = 101; x < 163; x += 3) {
                off += Near(image.At(x, y), expected, 10) ? 0 : 1;
            }
        }
        EXPECT_EQ(off, 0) << "at " << elapsed << " ms, video frame " << k << ": " << std::hex << image.At(132, 164)
                          << " instead of " << expected;
        seen[k] = off == 0;
        EXPECT_NE(image.At(99, 164), image.At(132, 164)); // the window's edge
    }
    for (u32 k = 0; k < kFrames; ++k) {
        EXPECT_TRUE(seen[k]) << k;
    }
}
