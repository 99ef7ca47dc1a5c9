#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/Error.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/render/Texture2D.h"
#include "gametools/Sprite2D.h"
#include "gametools/SpriteManager.h"
#include "gametools/TexturePack.h"
#include "gametools/VideoPlayer.h"
#include "gametools/support/SpriteFixture.h"
#include "tools/media/MovementWriter.h"
#include "tools/media/VideoWriter.h"

using namespace GameTools;
using namespace GameToolsTests;
using namespace LumoraEngine;
using LumoraTools::MovementFrame;

namespace {

void ExpectVector(const Vector2& expected, const Vector2& actual, const std::string& what)
{
    EXPECT_NEAR(expected.x, actual.x, 0.001f) << what;
    EXPECT_NEAR(expected.y, actual.y, 0.001f) << what;
}

void PutU32(std::vector<u8>& out, u32 v)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<u8>(v >> (8 * i)));
    }
}

void PutF32(std::vector<u8>& out, f32 f)
{
    u32 bits;
    std::memcpy(&bits, &f, 4);
    PutU32(out, bits);
}

struct RawFrame {
    i32 page;
    f32 u1, v1;
    u32 maskWidth, maskHeight;
    std::vector<u8> mask;
};

// A version 102 pack of one layer "m" whose frames are as given (corner uv0 at (0, 0), offset 0).
std::vector<u8> RawPack(const std::vector<RawFrame>& frames)
{
    std::vector<u8> body;
    PutU32(body, 1);
    body.insert(body.end(), {2, 'm', 0});
    PutF32(body, 1.0f);
    PutU32(body, static_cast<u32>(frames.size()));
    for (const RawFrame& f : frames) {
        PutU32(body, static_cast<u32>(f.page));
        PutF32(body, 0.0f);
        PutF32(body, 0.0f);
        PutF32(body, f.u1);
        PutF32(body, f.v1);
        PutF32(body, 0.0f);
        PutF32(body, 0.0f);
        PutU32(body, f.maskWidth);
        PutU32(body, f.maskHeight);
        PutU32(body, static_cast<u32>(f.mask.size()));
        body.insert(body.end(), f.mask.begin(), f.mask.end());
    }
    std::vector<u8> out;
    PutU32(out, static_cast<u32>(13 + body.size()));
    out.insert(out.end(), {'G', 'F', 'T', 'P', 'F'});
    PutU32(out, 102);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

} // namespace

class SpriteAnimationTest : public SpriteFixture {
protected:
    TexturePack* Pack() const { return keeper->GetTexturePack("pack"); }
    // One frame of the game: the manager's two passes around a step of the clock.
    void Frame(u32 ms)
    {
        StepFrame(ms);
        SpriteManager::Instance()->UpdateAnimations();
        SpriteManager::Instance()->UpdateSprites();
    }
    u32 PageCount() const { return keeper->GetShader("pages")->GetStage(0)->frameCount; }
    std::unique_ptr<Sprite2D> Track(const std::string& file, const std::string& shader = "pages")
    {
        SpriteDescription d;
        d.material = keeper->GetShader(shader);
        d.movementFile = file;
        d.positionGiven = true;
        d.position = Vector2(10.0f, 20.0f);
        d.size = Vector2(-1.0f, -1.0f);
        return std::make_unique<Sprite2D>(d);
    }
};

TEST_F(SpriteAnimationTest, TexturePackFramesFollowTheAnimation)
{
    Sprite2D walk(Pack(), "walk");
    Sprite2D big(Pack(), "walk", Vector2(10.0f, 10.0f));
    big.SetScale(Vector2(2.0f, 2.0f));
    GUIWindow& window = *walk.GetWindow();
    // Without a position the sprite sits at its first frame's offset.
    ExpectVector(Vector2(100.0f, 50.0f), walk.GetPosition(), "pack base");
    ExpectVector(Vector2(100.0f, 50.0f), window.GetPosition(), "control");
    ExpectVector(Vector2(30.0f, 20.0f), walk.GetSize(), "frame 0 size");
    ExpectVector(Vector2(60.0f, 40.0f), big.GetSize(), "scaled");
    ExpectVector(Vector2(10.0f, 10.0f), big.GetWindow()->GetPosition(), "first frame at the position");
    const auto& p0 = places[0];
    ExpectVector(Vector2(p0.u0, p0.v0), CornerUV(window, 0, 0), "plain (0, 0)");
    ExpectVector(Vector2(p0.u1, p0.v0), CornerUV(window, 1, 0), "plain (1, 0)");
    ExpectVector(Vector2(p0.u0, p0.v1), CornerUV(window, 0, 1), "plain (0, 1)");
    ExpectVector(Vector2(p0.u1, p0.v1), CornerUV(window, 1, 1), "plain (1, 1)");
    EXPECT_TRUE(walk.GetWindow()->IsHoverSetByOwner());

    // 10 frames a second: 100 ms later frame 1, stored turned, 20 x 30 as shown.
    Frame(100);
    EXPECT_EQ(1, walk.GetTextureAnimationControl()->GetFrameIndex());
    ExpectVector(Vector2(104.0f, 53.0f), window.GetPosition(), "frame 1 offset");
    ExpectVector(Vector2(100.0f, 50.0f), walk.GetPosition(), "pack base stays");
    ExpectVector(Vector2(20.0f, 30.0f), walk.GetSize(), "frame 1 size");
    ExpectVector(Vector2(40.0f, 60.0f), big.GetSize(), "frame 1 scaled");
    ExpectVector(Vector2(14.0f, 13.0f), big.GetWindow()->GetPosition(), "scaled sprite's offset");
    const auto& p1 = places[1];
    ExpectVector(Vector2(p1.u0, p1.v1), CornerUV(window, 0, 0), "rotated (0, 0)");
    ExpectVector(Vector2(p1.u0, p1.v0), CornerUV(window, 1, 0), "rotated (1, 0)");
    ExpectVector(Vector2(p1.u1, p1.v1), CornerUV(window, 0, 1), "rotated (0, 1)");
    ExpectVector(Vector2(p1.u1, p1.v0), CornerUV(window, 1, 1), "rotated (1, 1)");
    // The stage shows the frame's page.
    EXPECT_EQ(p1.page, window.GetShaderDescriptor()->GetStageAnimation(0)->GetFrameIndex());

    // A move places the current frame relative to the new base.
    walk.SetPosition(Vector2(0.0f, 0.0f));
    ExpectVector(Vector2(4.0f, 3.0f), window.GetPosition(), "moved");
    ExpectVector(Vector2(0.0f, 0.0f), walk.GetPosition(), "moved base");
    Frame(100);
    ExpectVector(Vector2(-10.0f, -10.0f), window.GetPosition(), "frame 2");
    ExpectVector(Vector2(30.0f, 30.0f), walk.GetSize(), "frame 2 size");
    Frame(100);
    EXPECT_EQ(0, walk.GetTextureAnimationControl()->GetFrameIndex()); // looped

    // A mirrored sprite stays mirrored on later frames.
    walk.FlipU();
    ExpectVector(Vector2(p0.u1, p0.v0), CornerUV(window, 0, 0), "mirrored frame 0");
    walk.GetTextureAnimationControl()->SetFrame(1u);
    walk.Update();
    ExpectVector(Vector2(p1.u0, p1.v1), CornerUV(window, 0, 0), "mirrored frame 1");

    // A one-frame layer does not play; it follows later moves only.
    Sprite2D still(Pack(), "still");
    EXPECT_FALSE(still.GetTextureAnimationControl()->IsPlaying());
    Frame(500);
    ExpectVector(Vector2(7.0f, 9.0f), still.GetWindow()->GetPosition(), "still");
    still.SetPosition(Vector2(1.0f, 2.0f));
    ExpectVector(Vector2(1.0f, 2.0f), still.GetWindow()->GetPosition(), "still moved");
}

TEST_F(SpriteAnimationTest, MissingLayersAndPagesOutsideTheStage)
{
    // A layer the pack does not hold: logged, frame 0 of the first layer in name order, one frame.
    Sprite2D missing(Pack(), "run");
    EXPECT_EQ(1, CountLogLines(L"Texture pack 'data\\packs\\ui.tpf' is not contain 'run' layer"));
    EXPECT_EQ(&Pack()->GetLayer("ghost"), missing.GetLayer());
    EXPECT_EQ(1, missing.GetTextureAnimationControl()->GetFrameCount());
    ExpectVector(Vector2(4.0f, 4.0f), missing.GetSize(), "ghost frame 0");

    // Page -1 on a later frame: no texture, size factor 1 (the frame's corners are both 0).
    Sprite2D ghost(Pack(), "ghost");
    ghost.GetTextureAnimationControl()->SetFrame(1u);
    ghost.Update();
    ExpectVector(Vector2(0.0f, 0.0f), ghost.GetSize(), "page -1");

    // Page 99 of a three-page stage, and a first frame without texture: no material at all.
    LumoraTools::WriteTexturePack(tree->Folder().Path() / "data" / "packs", "data\\packs", "raw", PackSpec());
    tree->Write("data\\packs\\raw.tpf", RawPack({{99, 0.5f, 0.25f, 0, 0, {}}}));
    TexturePack far("data\\packs\\raw.tpf", true);
    Sprite2D outside(&far, "m");
    ExpectVector(Vector2(0.5f, 0.25f), outside.GetSize(), "page 99");
    tree->Write("data\\packs\\raw.tpf", RawPack({{-1, 0.5f, 0.25f, 0, 0, {}}}));
    TexturePack bare("data\\packs\\raw.tpf", true);
    Sprite2D none(&bare, "m");
    EXPECT_EQ(nullptr, none.GetWindow()->GetModel());
    ExpectVector(Vector2(0.5f, 0.25f), none.GetSize(), "page -1 first");
}

TEST_F(SpriteAnimationTest, MasksDecideHitsAndHover)
{
    Sprite2D walk(Pack(), "walk"); // frame 0: 30 x 20 at (100, 50), columns 0 to 14 opaque
    const struct {
        Vector2 point;
        bool hit;
    } plain[] = {{{105.0f, 55.0f}, true}, {{114.5f, 69.0f}, true}, {{115.0f, 55.0f}, false},
                 {{129.0f, 55.0f}, false}, {{99.0f, 55.0f}, false}, {{105.0f, 71.0f}, false}};
    for (const auto& c : plain) {
        EXPECT_EQ(c.hit, walk.HitTest(c.point)) << c.point.x << "," << c.point.y;
    }
    // Outside the rectangle the mask clamps to its edge; the rectangle test is HitTest's.
    EXPECT_TRUE(walk.IsPixelOpaque(Vector2(90.0f, 55.0f)));

    // Mirrored: a point x pixels from the corner tests column width - x.
    walk.FlipU();
    EXPECT_FALSE(walk.HitTest(Vector2(105.0f, 55.0f)));
    EXPECT_TRUE(walk.HitTest(Vector2(125.0f, 55.0f)));
    EXPECT_FALSE(walk.HitTest(Vector2(100.0f, 55.0f))); // column 30, clamped to 29
    walk.FlipU();

    // Turned half a turn about its centre: the opaque half is on the right.
    walk.SetRotation(180.0f);
    EXPECT_FALSE(walk.HitTest(Vector2(105.0f, 55.0f)));
    EXPECT_TRUE(walk.HitTest(Vector2(125.0f, 65.0f)));
    walk.SetRotation(0.0f);

    // Scaled: the mask is read at the unscaled pixel; scaled to 0: no pixel anywhere, no crash.
    walk.SetScale(Vector2(2.0f, 2.0f));
    EXPECT_TRUE(walk.HitTest(Vector2(128.0f, 55.0f)));
    EXPECT_FALSE(walk.HitTest(Vector2(132.0f, 55.0f)));
    walk.SetScale(Vector2(0.0f, 0.0f));
    EXPECT_FALSE(walk.HitTest(Vector2(100.0f, 50.0f)));
    EXPECT_FALSE(walk.IsPixelOpaque(Vector2(100.0f, 50.0f)));
    walk.SetScale(Vector2(1.0f, 1.0f));
    ExpectVector(Vector2(30.0f, 20.0f), walk.GetSize(), "back from 0");

    // The hover flag: hit by the GUI's test and on an opaque pixel of the last cursor, decided by the
    // GUI's own update (the sprite's test through its window) and kept by the sprite's pass.
    GUIWindow& window = *walk.GetWindow();
    window.Update(Vector2(105.0f, 55.0f), false, false);
    EXPECT_TRUE(window.IsHovered());
    walk.UpdateAnimationFrame();
    EXPECT_TRUE(walk.IsHovered());
    window.Update(Vector2(120.0f, 55.0f), false, false);
    EXPECT_TRUE(window.IsHit());
    EXPECT_FALSE(window.IsHovered());
    walk.UpdateAnimationFrame();
    EXPECT_FALSE(walk.IsHovered());

    // A mask shorter than its size answers false past its bytes; a mask of size 0 counts as none.
    LumoraTools::WriteTexturePack(tree->Folder().Path() / "data" / "packs", "data\\packs", "raw", PackSpec());
    tree->Write("data\\packs\\raw.tpf",
                RawPack({{0, 0.5f, 0.125f, 16, 4, {0xFF, 0x0F}}, {0, 0.5f, 0.125f, 0, 4, {0x00}}}));
    TexturePack raw("data\\packs\\raw.tpf", true);
    Sprite2D shortMask(&raw, "m"); // 16 x 4 at (0, 0)
    EXPECT_TRUE(shortMask.HitTest(Vector2(3.0f, 0.5f)));
    EXPECT_FALSE(shortMask.HitTest(Vector2(13.0f, 0.5f)));
    EXPECT_FALSE(shortMask.HitTest(Vector2(3.0f, 2.5f))); // row 2 lies past the two bytes
    shortMask.GetTextureAnimationControl()->SetFrame(1u);
    EXPECT_TRUE(shortMask.HitTest(Vector2(3.0f, 2.5f)));
}

TEST_F(SpriteAnimationTest, MovementTracksPlaceAndSizeEachFrame)
{
    const u32 frames = PageCount();
    ASSERT_GE(frames, 3u);
    std::vector<MovementFrame> track;
    for (u32 i = 0; i < frames; ++i) {
        track.push_back({static_cast<f32>(i) * 5.0f, 1.0f, 10.0f + static_cast<f32>(i), 8.0f});
    }
    tree->Write("data\\packs\\walk.mvf", LumoraTools::EncodeMovementFile(track));
    tree->Write("data\\tracks\\root.mvf", LumoraTools::EncodeMovementFile(track));
    auto sprite = Track("walk.mvf");
    ASSERT_EQ(frames, sprite->GetTrackPositions().size());
    ExpectVector(Vector2(10.0f, 20.0f), sprite->GetTrackBase(), "base");
    EXPECT_EQ(frames, Track("\\data\\tracks\\root.mvf")->GetTrackSizes().size());

    sprite->GetTextureAnimationControl()->SetFrame(2u);
    sprite->Update();
    GUIWindow& window = *sprite->GetWindow();
    ExpectVector(Vector2(20.0f, 21.0f), window.GetPosition(), "frame 2 place");
    ExpectVector(Vector2(12.0f, 8.0f), sprite->GetSize(), "frame 2 size");
    ExpectVector(Vector2(1.0f / 32.0f, 1.0f / 32.0f), CornerUV(window, 0, 0), "one texel in");
    ExpectVector(Vector2(13.0f / 32.0f, 9.0f / 32.0f), CornerUV(window, 1, 1), "far corner");
    sprite->SetPosition(Vector2(0.0f, 0.0f));
    ExpectVector(Vector2(10.0f, 1.0f), window.GetPosition(), "moved");
    ExpectVector(Vector2(0.0f, 0.0f), sprite->GetPosition(), "track base");

    // Bad files: logged, thrown on as Error, the sprite not built.
    keeper->DeclareShader("bare", ShaderDescriptor(), true, false, -1, false, true);
    const std::vector<MovementFrame> shorter(track.begin(), track.end() - 1);
    const struct {
        const char* name;
        std::vector<u8> bytes;
        std::string shader;
        std::wstring message;
    } bad[] = {
        {"a.mvf", LumoraTools::EncodeMovementFile(track, 100, 1), "pages", L"Incorrect 'data\\packs\\a.mvf' file format"},
        {"b.mvf", LumoraTools::EncodeMovementFile(track, 100, -1), "pages", L"Incorrect 'data\\packs\\b.mvf' file format"},
        {"c.mvf", LumoraTools::EncodeMovementFile(track, 101), "pages",
         L"Incorrect 'data\\packs\\c.mvf' format version, current is 100"},
        {"d.mvf", LumoraTools::EncodeMovementFile(shorter), "pages",
         L"Incorrect 'data\\packs\\d.mvf' file. (incorrect frames count)"},
        {"e.mvf", LumoraTools::EncodeMovementFile(track, 100, 0, 1), "pages",
         L"Incorrect 'data\\packs\\e.mvf' file. (incorrect frames count)"},
        // A material without stages has no texture folder and no frame count.
        {"f.mvf", LumoraTools::EncodeMovementFile({}), "bare", L"Incorrect '\\f.mvf' file. (incorrect frames count)"},
    };
    const size_t windows = gui->GetWindows().size();
    const size_t sprites = SpriteManager::Instance()->GetSprites().size();
    for (const auto& b : bad) {
        tree->Write(b.shader == "bare" ? std::string(b.name) : std::string("data\\packs\\") + b.name, b.bytes);
        ClearLog();
        std::wstring message = L"<built>";
        try {
            Track(b.name, b.shader);
        } catch (const FileError&) {
            message = L"<FileError>";
        } catch (const Error& e) {
            message = e.GetMessage();
        }
        EXPECT_EQ(b.message, message) << b.name;
        EXPECT_EQ(1, CountLogLines(b.message)) << b.name;
    }
    std::wstring missing;
    try {
        Track("none.mvf");
    } catch (const Error& e) {
        missing = e.GetMessage();
    }
    EXPECT_NE(std::wstring::npos, missing.find(L"none.mvf"));
    EXPECT_EQ(windows, gui->GetWindows().size());
    EXPECT_EQ(sprites, SpriteManager::Instance()->GetSprites().size());
}

TEST_F(SpriteAnimationTest, VideoSpritesShowThePlayersWindow)
{
    LumoraTools::VideoSpec spec;
    tree->Write("data\\v.ogv", LumoraTools::WriteVideo(spec));
    const size_t windows = gui->GetWindows().size();
    {
        auto sprite = Make("<s type='button' video_file='data\\v.ogv' position='3 4' size='0 0'/>");
        ASSERT_NE(nullptr, sprite->GetVideoPlayer());
        EXPECT_EQ(sprite->GetVideoPlayer()->GetWindow(), sprite->GetWindow());
        EXPECT_EQ(SpriteWindow, sprite->GetType());
        EXPECT_TRUE(gui->GetButtons().empty());
        EXPECT_TRUE(sprite->IsVisible());
        sprite->Update();
        EXPECT_TRUE(sprite->GetVideoPlayer()->IsLoaded());
        ExpectVector(Vector2(64.0f, 32.0f), sprite->GetSize(), "the video's size");
        ExpectVector(Vector2(3.0f, 4.0f), sprite->GetPosition(), "position");
    }
    EXPECT_EQ(windows, gui->GetWindows().size());
}
