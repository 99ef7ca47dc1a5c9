/*
 * Tests loading texture pack files that TexturePackWriter writes into a temporary media tree. Each
 * format version is checked: layer speed from 102, rotated frames from 103, one-bit opacity masks
 * from 102. Bad files must throw an exact message and leave the shader count unchanged. Unknown
 * layer names fall back to a layer and are logged, and a default pack is built from a bare
 * material. Frame windows take their size and texture coordinates from the frame places that Write
 * returns.
 */
#include <gtest/gtest.h>

#include "engine/core/Error.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/Model.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/render/ShaderManager.h"
#include "engine/render/VertexBuffer.h"
#include "engine/render/VertexFormats.h"
#include "gametools/TexturePack.h"
#include "gametools/support/MediaFixture.h"
#include "gui/support/GUIFixture.h"
#include "tools/media/TexturePackWriter.h"

using namespace GameTools;
using namespace GameToolsTests;
using namespace LumoraEngine;
using LumoraTools::PackFrame;
using LumoraTools::PackLayer;
using LumoraTools::PackSpec;

namespace {

// A frame whose left half is opaque red and right half clear.
PackFrame HalfFrame(u32 width, u32 height)
{
    // Alpha is byte 3 of each 4-byte pixel; clearing columns from width/2 up leaves, for width 20,
    // pixels 0 to 9 of each row opaque and 10 to 19 clear.
    PackFrame f = LumoraTools::SolidFrame(width, height, 255, 0, 0, 255);
    for (u32 y = 0; y < height; ++y) {
        for (u32 x = width / 2; x < width; ++x) {
            f.rgba[(y * width + x) * 4 + 3] = 0;
        }
    }
    return f;
}

PackSpec TwoLayers(u32 version)
{
    PackSpec spec;
    spec.version = version;
    // Walk has speed 12, a 20 x 10 frame offset by (5, 7) and a 10 x 20 frame marked rotated only
    // from version 103; idle has speed 0 and one solid 8 x 8 frame.
    PackLayer walk{"walk", 12.0f, {}};
    walk.frames.push_back(HalfFrame(20, 10));
    walk.frames.back().offsetX = 5.0f;
    walk.frames.back().offsetY = 7.0f;
    PackFrame turned = HalfFrame(10, 20);
    turned.rotated = version >= 103;
    walk.frames.push_back(turned);
    PackLayer idle{"idle", 0.0f, {LumoraTools::SolidFrame(8, 8, 0, 255, 0)}};
    spec.layers = {walk, idle};
    return spec;
}

Vector2 TexCoord(const GUIWindow& window, u32 vertex)
{
    VertexBuffer* buffer = window.GetModel()->GetVertexBuffer();
    // Locks the first four vertices of the window's model only to read one texture coordinate; the
    // window must have a model, and the buffer is unlocked before returning.
    const ColouredVertex* v = buffer->LockVertices<ColouredVertex>(0, 4);
    const Vector2 uv(v[vertex].u, v[vertex].v);
    buffer->Unlock();
    return uv;
}

} // namespace

class TexturePackTest : public GUITest::GUIFixture {
protected:
    void SetUp() override
    {
        GUIFixture::SetUp();
        tree = std::make_unique<MediaDataTree>("texture_pack");
    }
    void TearDown() override
    {
        tree.reset();
        GUIFixture::TearDown();
    }
    std::vector<LumoraTools::PackFramePlace> Write(const PackSpec& spec, const std::string& base = "ui")
    {
        // Files go into the tree's data/packs folder while the pack names them by the backslash
        // path; the returned places are what loaded UVs are checked against.
        return LumoraTools::WriteTexturePack(tree->Folder().Path() / "data" / "packs", "data\\packs", base, spec);
    }
    // Overwrites only raw.tpf, so every raw case finds the material and pages that Write(...,
    // "raw") left beside it.
    void WriteRaw(const std::vector<u8>& bytes) { tree->Write("data\\packs\\raw.tpf", bytes); }
    std::wstring LoadError(const std::string& path)
    {
        try {
            // The pack lives only inside the try, so a pack that loads is destroyed at once and
            // the marker string is returned.
            TexturePack pack(path, true);
        } catch (const Error& e) {
            return e.GetMessage();
        }
        return L"<loaded>";
    }

    std::unique_ptr<MediaDataTree> tree;
};

TEST_F(TexturePackTest, VersionsGiveSpeedsRotationAndMasks)
{
    for (u32 version : {101u, 102u, 103u, 104u}) {
        SCOPED_TRACE(version);
        const auto places = Write(TwoLayers(version));
        TexturePack pack("data\\packs\\ui.tpf", true);
        ASSERT_EQ(2u, pack.GetLayerCount());
        const TexturePackLayer& walk = pack.GetLayer("walk");
        // Speed is read from version 102 on; a 101 file gives 0 though 12 was written.
        EXPECT_EQ(version >= 102 ? 12.0f : 0.0f, walk.speed);
        ASSERT_EQ(2u, walk.frames.size());
        const TexturePackFrame& plain = walk.frames[0];
        EXPECT_EQ(0, plain.texturePage);
        EXPECT_FLOAT_EQ(places[0].u0, plain.uv0.x);
        EXPECT_FLOAT_EQ(places[0].v1, plain.uv1.y);
        EXPECT_EQ(Vector2(5.0f, 7.0f).x, plain.offset.x);
        EXPECT_EQ(7.0f, plain.offset.y);
        const TexturePackFrame& turned = walk.frames[1];
        EXPECT_EQ(version >= 103, turned.rotated);
        if (version == 101) {
            EXPECT_TRUE(plain.mask.empty());
            EXPECT_EQ(0u, plain.maskWidth);
        } else {
            EXPECT_EQ(20u, plain.maskWidth);
            EXPECT_EQ(10u, plain.maskHeight);
            // 20 x 10 = 200 pixels at one bit each take 25 bytes; row 0's opaque pixels 0 to 9 set
            // all of byte 0 and the two low bits of byte 1.
            EXPECT_EQ(25u, plain.mask.size());
            EXPECT_EQ(0xFFu, plain.mask[0]);               // pixels 0..7 opaque
            EXPECT_EQ(0x03u, plain.mask[1]);               // 8, 9 opaque, 10.. clear
            EXPECT_EQ(10u, turned.maskWidth);              // as shown, also when stored turned
            EXPECT_EQ(20u, turned.maskHeight);
        }
        EXPECT_EQ(1u, pack.GetFrameCount("idle"));
        EXPECT_TRUE(pack.HasLayer("idle"));
    }
}

TEST_F(TexturePackTest, BadFilesThrowAndKeepNothing)
{
    PackSpec twice = TwoLayers(103);
    twice.layers[1].name = "walk";
    PackSpec empty = TwoLayers(102);
    empty.layers[1].frames.clear();
    std::vector<u8> cut = LumoraTools::EncodeTexturePack(TwoLayers(102), {});
    cut.resize(cut.size() - 3);
    // Dropping three bytes and then rewriting the two low bytes of the size keeps the header
    // consistent, so the load fails on the short body; this case accepts any message.
    cut[0] = static_cast<u8>(cut.size()); // the header's size still right
    cut[1] = static_cast<u8>(cut.size() >> 8);
    std::vector<u8> manyFrames = LumoraTools::EncodeTexturePack(PackSpec{102, 256, {{"a", 0.0f, {}}}}, {});
    manyFrames.back() = 0xFF; // frame count 0xFF000000 in 0 bytes
    const struct {
        const char* what;
        std::vector<u8> bytes;
        std::wstring message;
    } cases[] = {
        {"two layers of one name", LumoraTools::EncodeTexturePack(twice, {}),
         L"TexturePack ('data\\packs\\raw.tpf '): Layer 'walk' is dublicated"},
        {"no layers", LumoraTools::EncodeTexturePack(PackSpec{101, 256, {}}, {}),
         L"TexturePack ('data\\packs\\raw.tpf'): No textures in pack"},
        {"empty layer", LumoraTools::EncodeTexturePack(empty, {}),
         L"TexturePack ('data\\packs\\raw.tpf'): Layer 'idle' has no frames"},
        {"frame count past the end", manyFrames,
         L"TexturePack ('data\\packs\\raw.tpf'): Layer 'a' has more frames than the file holds"},
        {"cut short", cut, L""},
    };
    Write(TwoLayers(103), "raw"); // the material and pages beside the raw pack
    ShaderManager& shaders = *ShaderManager::Instance();
    // A failed load must not keep a shader, so the count is compared with this value after each
    // case.
    const u32 before = shaders.GetShaderCount();
    for (const auto& c : cases) {
        WriteRaw(c.bytes);
        const std::wstring message = LoadError("data\\packs\\raw.tpf");
        if (c.message.empty()) {
            EXPECT_NE(L"<loaded>", message) << c.what;
        } else {
            EXPECT_EQ(c.message, message) << c.what;
        }
        EXPECT_EQ(before, shaders.GetShaderCount()) << c.what; // the material was given back
    }
    EXPECT_NE(std::wstring::npos, LoadError("data\\packs\\none.tpf").find(L"none.tpf"));
}

TEST_F(TexturePackTest, UnknownLayersAreLoggedAndFallBack)
{
    Write(TwoLayers(103));
    TexturePack pack("data\\packs\\ui.tpf", true);
    MediaDataTree* keep = tree.get();
    (void)keep;
    ClearLog();
    EXPECT_FALSE(pack.HasLayer("run"));
    EXPECT_EQ(1u, pack.GetFrameCount("run"));
    // Unknown names fall back to the first layer by name, idle rather than walk, so the frame
    // count 1 and the 8 x 8 window come from idle; the four lookups of 'run' give three log lines.
    EXPECT_EQ(&pack.GetLayer("idle"), &pack.GetLayer("run")); // the first in name order
    GUIWindow* window = pack.CreateFrameWindow("run", 0, nullptr);
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(3, CountLogLines(L"Texture pack 'data\\packs\\ui.tpf' is not contain 'run' layer"));
    EXPECT_EQ(Vector2(8.0f, 8.0f).x, window->GetSize().x);
}

TEST_F(TexturePackTest, DefaultPackIsOneFrameOverTheWholeTexture)
{
    ShaderDescriptor material;
    // A pack built from a bare material has path 'default' and one layer of that name whose frame
    // spans the whole texture, uv 0 to 1, unrotated and without a mask.
    TexturePack pack(material);
    EXPECT_EQ("default", pack.GetPath());
    ASSERT_TRUE(pack.HasLayer("default"));
    const TexturePackFrame& frame = pack.GetLayer("default").frames.at(0);
    EXPECT_EQ(0, frame.texturePage);
    EXPECT_EQ(0.0f, frame.uv0.x);
    EXPECT_EQ(1.0f, frame.uv1.y);
    EXPECT_FALSE(frame.rotated);
    EXPECT_TRUE(frame.mask.empty());
    EXPECT_NE(nullptr, pack.GetShader());
}

TEST_F(TexturePackTest, FrameWindowsTakeSizeAndTextureCoordinates)
{
    PackSpec spec = TwoLayers(103);
    spec.layers[1].frames.push_back(LumoraTools::SolidFrame(4, 4, 0, 0, 255));
    spec.layers[1].frames.back().noTexture = true;
    const auto places = Write(spec);
    TexturePack pack("data\\packs\\ui.tpf", true);
    GUIWindow* plain = pack.CreateFrameWindow("walk", 0, nullptr);
    ASSERT_NE(nullptr, plain);
    EXPECT_FLOAT_EQ(20.0f, plain->GetSize().x);
    EXPECT_FLOAT_EQ(10.0f, plain->GetSize().y);
    EXPECT_EQ(5.0f, plain->GetPosition().x);
    // Vertices stand at the corners (1, 0), (1, 1), (0, 0), (0, 1).
    const auto& p = places[0];
    EXPECT_EQ(Vector2(p.u1, p.v0).x, TexCoord(*plain, 0).x);
    EXPECT_EQ(p.v0, TexCoord(*plain, 0).y);
    EXPECT_EQ(p.u0, TexCoord(*plain, 2).x);
    EXPECT_EQ(p.v1, TexCoord(*plain, 3).y);

    GUIWindow* turned = pack.CreateFrameWindow("walk", 1, nullptr);
    EXPECT_FLOAT_EQ(10.0f, turned->GetSize().x); // stored 20 x 10, shown 10 x 20
    EXPECT_FLOAT_EQ(20.0f, turned->GetSize().y);
    const auto& r = places[1];
    // A stored-rotated frame is shown turned: corner (0, 0) takes (u0, v1) where the plain frame
    // takes (u0, v0), and corner (1, 0) takes (u0, v0), so shown x runs along stored v from v1 to
    // v0.
    const Vector2 corner00 = TexCoord(*turned, 2), corner10 = TexCoord(*turned, 0);
    EXPECT_EQ(r.u0, corner00.x);
    EXPECT_EQ(r.v1, corner00.y);
    EXPECT_EQ(r.u0, corner10.x);
    EXPECT_EQ(r.v0, corner10.y);

    // A frame past the layer is logged and shows frame 0; a frame without texture has no quad.
    ClearLog();
    // Walk has two frames, so index 9 is logged once and the window is sized from frame 0, 20
    // wide.
    GUIWindow* past = pack.CreateFrameWindow("walk", 9, nullptr);
    EXPECT_EQ(1, CountLogLines(L"has no frame 9"));
    EXPECT_FLOAT_EQ(20.0f, past->GetSize().x);
    // Idle's frame 1 is the added noTexture frame, so its window gets no model.
    GUIWindow* bare = pack.CreateFrameWindow("idle", 1, nullptr);
    EXPECT_EQ(nullptr, bare->GetModel());
}
