#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "engine/files/FileBinary.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/Image.h"
#include "engine/render/Model.h"
#include "engine/render/VertexBuffer.h"
#include "engine/render/VertexFormats.h"
#include "gametools/VideoFile.h"
#include "gametools/VideoPlayer.h"
#include "gametools/support/MediaFixture.h"
#include "gui/support/GUIFixture.h"
#include "tools/media/VideoWriter.h"

using namespace GameTools;
using namespace GameToolsTests;
using namespace LumoraEngine;

namespace {

struct Rgba {
    int r, g, b, a;
};

// The texture pixel (x, y), rows bottom-up, as 32-bit alpha << 24 | red << 16 | green << 8 | blue.
Rgba Pixel(const Image& image, u32 x, u32 y)
{
    const u8* p = image.GetData() + (static_cast<std::size_t>(y) * image.GetWidth() + x) * 4;
    if (image.GetFormat() == Image::FormatRGBA) {
        return {p[0], p[1], p[2], p[3]};
    }
    return {p[2], p[1], p[0], p[3]};
}

void ExpectColour(const Rgba& pixel, u8 r, u8 g, u8 b, const char* what)
{
    EXPECT_NEAR(r, pixel.r, 8) << what;
    EXPECT_NEAR(g, pixel.g, 8) << what;
    EXPECT_NEAR(b, pixel.b, 8) << what;
}

Rgba FrameColour(u32 frame)
{
    u8 r, g, b;
    LumoraTools::DefaultFrameColour(frame, r, g, b);
    return {r, g, b, 255};
}

} // namespace

TEST(VideoPlayerColour, ConversionOfSampleTriples)
{
    const struct {
        int y, u, v, r, g, b;
    } cases[] = {
        {16, 128, 128, 0, 0, 0},     {235, 128, 128, 254, 254, 254}, {81, 90, 240, 253, 0, 0},
        {255, 255, 255, 255, 124, 255}, {0, 0, 0, 0, 135, 0},       {126, 128, 128, 128, 128, 128},
        {0, 255, 0, 0, 35, 237},
    };
    for (const auto& c : cases) {
        int r, g, b;
        VideoPlayer::ConvertYUV(c.y, c.u, c.v, r, g, b);
        EXPECT_EQ(c.r, r) << c.y << " " << c.u << " " << c.v;
        EXPECT_EQ(c.g, g) << c.y << " " << c.u << " " << c.v;
        EXPECT_EQ(c.b, b) << c.y << " " << c.u << " " << c.v;
    }
}

class VideoPlayerTest : public GUITest::GUIFixture {
protected:
    void SetUp() override
    {
        GUIFixture::SetUp();
        tree = std::make_unique<MediaDataTree>("video_player");
    }
    void TearDown() override
    {
        tree.reset();
        GUIFixture::TearDown();
    }
    // "data\v.ogv" of 20 frames at 10 a second, key frames every 10, with its seek file.
    void WriteVideo(const std::string& name = "data\\v.ogv", bool seek = true,
                    const LumoraTools::VideoSpec& spec = LumoraTools::VideoSpec{64, 32, 10, 1, 20, 10, false, {}})
    {
        std::vector<LumoraTools::VideoSeekEntry> keys;
        tree->Write(name, LumoraTools::WriteVideo(spec, &keys));
        if (seek) {
            tree->Write(VideoFile::SeekFilePathFor(name), LumoraTools::WriteSeekFile(keys));
        }
    }
    // Frames of 10 ms with the player's update in each (the engine's timers take long gaps as one
    // short step).
    void Run(VideoPlayer& player, u32 ms)
    {
        for (u32 t = 0; t < ms; t += 10) {
            StepFrame(10);
            player.Update();
        }
    }
    std::unique_ptr<MediaDataTree> tree;
};

TEST_F(VideoPlayerTest, ShowsFramesAtTheirTimeAndFollowsPlayStates)
{
    WriteVideo();
    VideoPlayer player({"data\\v.ogv", "", "", ""}, nullptr, Vector2(10.0f, 10.0f), Vector2(), nullptr);
    EXPECT_FALSE(player.IsLoaded());
    player.Update();
    ASSERT_TRUE(player.IsLoaded());
    EXPECT_EQ(VideoPlayer::New, player.GetPlayState());
    // The window is the video's frame size; the texture its power-of-two size.
    EXPECT_EQ(64.0f, player.GetWindow()->GetSize().x);
    EXPECT_EQ(32.0f, player.GetWindow()->GetSize().y);
    Image& image = *player.GetTextureImage();
    EXPECT_EQ(64u, image.GetWidth());
    const Rgba first = FrameColour(0);
    ExpectColour(Pixel(image, 10, 10), first.r, first.g, first.b, "frame 0");
    EXPECT_EQ(255, Pixel(image, 10, 10).a);

    player.Play();
    EXPECT_TRUE(player.IsPlaying());
    Run(player, 350);
    EXPECT_NEAR(0.4, player.GetDiffuseTime(), 1e-5);
    const Rgba third = FrameColour(3);
    ExpectColour(Pixel(image, 10, 10), third.r, third.g, third.b, "frame 3");

    player.Pause();
    Run(player, 500);
    EXPECT_NEAR(0.4, player.GetDiffuseTime(), 1e-5); // the clock stood still
    player.Play();
    Run(player, 200);
    EXPECT_NEAR(0.7, player.GetDiffuseTime(), 1e-5); // resumed from the paused frame's time, 0.4

    // Stop, then play again: from the beginning.
    player.Stop();
    EXPECT_EQ(VideoPlayer::StoppedState, player.GetPlayState());
    player.Play();
    Run(player, 50);
    EXPECT_NEAR(0.2, player.GetDiffuseTime(), 1e-5); // from frame 0's time, 0.1

    // At the end without looping the player stops; with looping it goes on from 0.
    Run(player, 2500);
    EXPECT_EQ(VideoPlayer::StoppedState, player.GetPlayState());
    player.SetLooping(true);
    player.Play();
    Run(player, 2500);
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_LT(player.GetDiffuseTime(), 1.0); // went on from 0 at the end
}

TEST_F(VideoPlayerTest, HidingFreesTheTextureAndShowingReloadsIt)
{
    WriteVideo();
    VideoPlayer player({"data\\v.ogv", "", "", ""}, nullptr, Vector2(), Vector2(32.0f, 16.0f), nullptr);
    player.GetWindow()->SetAlpha(0.0f);
    player.Update();
    EXPECT_EQ(nullptr, player.GetDiffuseVideo()); // nothing opened while invisible
    player.GetWindow()->SetAlpha(1.0f);
    player.Update();
    ASSERT_TRUE(player.IsLoaded());
    EXPECT_EQ(32.0f, player.GetWindow()->GetSize().x); // the requested size
    // Texture coordinates cover the video inside its power-of-two texture.
    VertexBuffer* buffer = player.GetWindow()->GetModel()->GetVertexBuffer();
    const ColouredVertex* v = buffer->LockVertices<ColouredVertex>(0, 4);
    EXPECT_EQ(1.0f, v[0].u);
    EXPECT_EQ(1.0f, v[1].v);
    EXPECT_EQ(0.0f, v[2].u);
    buffer->Unlock();
    player.Play();
    Run(player, 500);
    player.GetWindow()->SetAlpha(0.0f);
    player.Update();
    EXPECT_EQ(nullptr, player.GetTexture());
    EXPECT_NE(nullptr, player.GetDiffuseVideo()); // videos stay open
    player.GetWindow()->SetAlpha(1.0f);
    player.Update();
    ASSERT_NE(nullptr, player.GetTexture());
    // Reloaded from time 0, then caught up with the clock in the same update.
    const Rgba now = FrameColour(static_cast<u32>(player.GetDiffuseTime() * 10.0 + 0.5) - 1);
    ExpectColour(Pixel(*player.GetTextureImage(), 5, 5), now.r, now.g, now.b, "reloaded");
}

TEST_F(VideoPlayerTest, AlphaModes)
{
    LumoraTools::VideoSpec colour{64, 32, 10, 1, 4, 2, false, {}};
    colour.paint = [](u32, LumoraTools::VideoPicture& p) { p.Fill(40, 200, 40); };
    LumoraTools::VideoSpec grey = colour;
    grey.paint = [](u32, LumoraTools::VideoPicture& p) {
        p.Fill(0, 0, 0);
        for (u32 y = 0; y < p.height; ++y) {
            for (u32 x = 32; x < 64; ++x) {
                p.Set(x, y, 180, 180, 180);
            }
        }
    };
    WriteVideo("data\\c.ogv", true, colour);
    WriteVideo("data\\a.ogv", true, grey);
    // A mask: left half 2, right half 255.
    Image mask;
    mask.Create(64, 32, 8, true);
    for (u32 y = 0; y < 32; ++y) {
        for (u32 x = 0; x < 64; ++x) {
            mask.GetData()[y * 64 + x] = x < 32 ? 2 : 255;
        }
    }
    ASSERT_TRUE(mask.Save((tree->Folder().Path() / "data" / "m.png").wstring()));

    {
        VideoPlayer withAlpha({"data\\c.ogv", "data\\a.ogv", "", ""}, nullptr, Vector2(), Vector2(), nullptr);
        withAlpha.Update();
        Image& image = *withAlpha.GetTextureImage();
        EXPECT_EQ(0, Pixel(image, 10, 10).a);
        EXPECT_EQ(0, Pixel(image, 10, 10).g); // transparent black
        EXPECT_NEAR(180, Pixel(image, 50, 10).a, 8);
        ExpectColour(Pixel(image, 50, 10), 40, 200, 40, "alpha video");
    }
    {
        VideoPlayer masked({"data\\c.ogv", "", "data\\m.png", ""}, nullptr, Vector2(), Vector2(), nullptr);
        masked.Update();
        Image& image = *masked.GetTextureImage();
        EXPECT_EQ(0, Pixel(image, 10, 10).a); // 2 gives a transparent pixel
        // 255 gives 254 (the picture reads back as 24 bits; its grey conversion may lose one step).
        EXPECT_NEAR(254, Pixel(image, 50, 10).a, 1);
    }
    {
        VideoPlayer same({"data\\a.ogv", "data\\a.ogv", "", ""}, nullptr, Vector2(), Vector2(), nullptr);
        same.Update();
        Image& image = *same.GetTextureImage();
        EXPECT_NEAR(180, Pixel(image, 10, 10).a, 8); // the right half's blue
        EXPECT_EQ(0, Pixel(image, 50, 10).a);        // the right half itself is cleared
    }
    {
        // A still image with its alpha video: colour from the picture, alpha from the video.
        Image still;
        still.Create(64, 32, 24, true);
        for (u32 i = 0; i < 64 * 32; ++i) {
            still.GetData()[i * 3] = 10;
            still.GetData()[i * 3 + 1] = 20;
            still.GetData()[i * 3 + 2] = 250;
        }
        ASSERT_TRUE(still.Save((tree->Folder().Path() / "data" / "s.png").wstring()));
        VideoPlayer cutout({"data\\s.png", "data\\a.ogv", "", ""}, nullptr, Vector2(), Vector2(), nullptr);
        cutout.Update();
        Image& image = *cutout.GetTextureImage();
        EXPECT_EQ(0, Pixel(image, 10, 10).a);
        const Rgba p = Pixel(image, 50, 10);
        EXPECT_EQ(10, p.r);
        EXPECT_EQ(250, p.b);
        EXPECT_NEAR(180, p.a, 8);
    }
    {
        // Without an alpha file a still image loads nothing; the warning comes once.
        ClearLog();
        VideoPlayer lonely({"data\\s.png", "", "", ""}, nullptr, Vector2(), Vector2(), nullptr);
        lonely.Update();
        lonely.Update();
        EXPECT_FALSE(lonely.IsLoaded());
        EXPECT_EQ(1, CountLogLines(L"VideoPlayer: video_alpha_file is not set for diffuse_file 'data\\s.png)'!"));
    }
}

TEST_F(VideoPlayerTest, StateRecordAndLoadStateOnANewPlayer)
{
    WriteVideo();
    VideoPlayerState state;
    state.looping = true;
    state.speed = 2.0f;
    state.diffuseTime = 1.5;
    state.alphaTime = 0.25;
    state.hasDiffuse = true;
    state.playState = 4;
    {
        auto file = std::make_unique<FileBinary>((tree->Folder().Path() / "state.bin").wstring(), 1, 0);
        state.Write(*file);
        file->Close();
    }
    const auto bytes = LumoraTest::ReadFileBytes(tree->Folder().Path() / "state.bin");
    ASSERT_EQ(VideoPlayerState::ByteSize, bytes.size());
    EXPECT_EQ(1, bytes[0]);
    EXPECT_EQ(0x40, bytes[13]); // 2.0f
    EXPECT_EQ(1, bytes[30]);
    EXPECT_EQ(0, bytes[31]);
    EXPECT_EQ(4, bytes[32]);
    VideoPlayerState back;
    FileBinary in((tree->Folder().Path() / "state.bin").wstring(), 0, 1024);
    back.Read(in);
    EXPECT_EQ(1.5, back.diffuseTime);
    EXPECT_EQ(0.25, back.alphaTime);
    EXPECT_TRUE(back.looping);

    VideoPlayer player({"data\\v.ogv", "", "", ""}, nullptr, Vector2(), Vector2(), nullptr);
    player.LoadState(back);
    EXPECT_EQ(VideoPlayer::New, player.GetPlayState()); // Pause does nothing on a new player
    EXPECT_TRUE(player.IsLooping());
    EXPECT_EQ(2.0f, player.GetSpeed());
    VideoPlayerState saved;
    player.SaveState(saved);
    EXPECT_EQ(0u, saved.playState);
}
