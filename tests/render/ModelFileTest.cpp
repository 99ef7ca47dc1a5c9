/*
 * Tests reading and writing model files through Model::Load and Model::Save. BuildModelFile turns
 * contents for a static quad, a morphing triangle and a two-bone skeletal triangle into bytes. The
 * tests write those bytes into a temporary data tree, load them, and, where a model is saved,
 * compare the result byte for byte with the source. The fixture owns the tree and passes the
 * camera on to loading. Other cases cover flags given at load time, index widths, the material
 * file beside a model, and the Error thrown and logged for each kind of broken file.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/IndexBuffer.h"
#include "engine/render/Model.h"
#include "engine/render/ModelFileWriter.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/render/VertexBuffer.h"
#include "render/support/ModelFixture.h"
#include "render/support/TempDataTree.h"

using namespace LumoraEngine;
using RenderTest::ModelFixture;

namespace {

constexpr u32 kDynamic = ModelFlags::DynamicVertices;

// Three vertices morphing over two frames.
ModelFileContents MorphContents()
{
    ModelFileContents c;
    c.flags = ModelFlags::Morph | ModelFlags::TriangleList | ModelFlags::Visible | kDynamic;
    c.frameCount = 2;
    c.speed = 12.5f;
    c.vertexCount = 3;
    c.indices = {0, 1, 2};
    for (u32 f = 0; f < 2; ++f) {
        for (u32 v = 0; v < 3; ++v) {
            const f32 x = static_cast<f32>(v) + 10.0f * static_cast<f32>(f);
            // Each vertex has eight floats per frame; the sixth, x, grows by 10 from frame 0 to
            // frame 1.
            const f32 record[8] = {0.5f * f32(v), 0.25f, 0, 0, 1, x, f32(v % 2), 0};
            c.morph.insert(c.morph.end(), record, record + 8);
        }
    }
    // One min-max pair per frame. FieldsReadIntoTheModel reads frame 1's minimum x of 10 and uses
    // frame 0's maximum x of 2 as the model's box.
    c.boxes = {Vector3(0, 0, 0), Vector3(2, 1, 0), Vector3(10, 0, 0), Vector3(12, 1, 0)};
    return c;
}

// Two bones over two key frames; bone 1 is excluded from the box. Key frame 0 undoes the root's
// pivot, so the rest pose leaves every bone box where the file puts it.
ModelFileContents SkeletalContents(i32 version = 203)
{
    ModelFileContents c;
    c.version = version;
    c.flags = ModelFlags::Skeletal | ModelFlags::TriangleList | ModelFlags::Visible | ModelFlags::PreScale | kDynamic;
    c.frameCount = 2;
    c.speed = 4.0f;
    c.preScale = Vector2(2.0f, 3.0f);
    ModelFileBone root;
    root.name = "root";
    // Version 201 and older carry no pivot, so a zero pivot is used for them.
    root.pivot = version > 201 ? Vector3(0.5f, 0, 0) : Vector3();
    root.boxMin = Vector3(-1.0f);
    root.boxMax = Vector3(1.0f);
    root.link = 7;
    root.lastDescendant = 1;
    ModelFileBone arm;
    arm.excluded = true;
    arm.name = "arm";
    arm.boxMin = Vector3(0.0f);
    arm.boxMax = Vector3(3.0f);
    arm.lastDescendant = 1;
    c.bones = {root, arm};
    const Vector3 rootStart = -root.pivot;
    // Ten floats per bone per key frame, for two bones over two frames: 40 floats, as GetBoneKeys
    // holds them.
    const f32 keys[2][2][10] = {
        {{rootStart.x, rootStart.y, rootStart.z, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0, 1, 1, 1, 1}},
        {{4, 0, 0, 0, 0, 0.7071068f, 0.7071068f, 1, 1, 1}, {0, 2, 0, 0, 0, 0, 1, 2, 2, 2}},
    };
    c.boneKeys.assign(&keys[0][0][0], &keys[0][0][0] + 40);
    c.vertexCount = 3;
    c.indices = {0, 1, 2};
    for (u32 v = 0; v < 3; ++v) {
        ModelFileVertex vertex;
        vertex.u = 0.1f * f32(v);
        vertex.v = 0.2f;
        // Each vertex's weights add up to 1; bone 1's bind position has y equal to the vertex
        // number, so vertex 2 has 2.
        ModelFileInfluence a{0, 0.75f, Vector3(0, 0, 1), Vector3(f32(v), 0, 0)};
        ModelFileInfluence b{1, 0.25f, Vector3(0, 1, 0), Vector3(0, f32(v), 0)};
        vertex.influences = {a, b};
        c.vertices.push_back(vertex);
    }
    c.boxes = {Vector3(-1.0f), Vector3(1.0f)};
    return c;
}

ModelFileContents StaticContents()
{
    return QuadModelContents(ModelFlags::Visible | ModelFlags::FirstList | ModelFlags::DepthTest, Vector2(1, 2),
                             Vector2(5, 7), -3.0f);
}

class ModelFileTest : public ModelFixture {
protected:
    ModelFileTest() : tree("model_files") {}

    // Writes the bytes as data\<name>.mlf and loads them.
    std::unique_ptr<Model> Load(const std::string& name, const std::vector<u8>& bytes, u32 extraFlags = 0)
    {
        tree.WriteFile("data\\" + name + ".mlf", bytes);
        // The returned pointer owns the Model; extraFlags are passed on to the loader.
        return std::unique_ptr<Model>(Model::Load("data\\" + name + ".mlf", camera, extraFlags, false, false));
    }

    std::vector<u8> Save(Model& model, const std::string& name)
    {
        const std::string path = "data\\saved\\" + name + ".mlf";
        // false saves the model alone; MaterialFileBesideTheModel passes true to write its
        // material file as well.
        EXPECT_TRUE(model.Save(StringToWide(tree.PathOf(path).string()), false));
        return tree.ReadFile(path);
    }

    // The message of the Error that loading the bytes throws (empty when it loads).
    std::wstring LoadError(const std::vector<u8>& bytes)
    {
        try {
            Load("broken", bytes);
        } catch (const Error& error) {
            return error.GetMessage();
        }
        return L"";
    }

    RenderTests::TempDataTree tree;
};

TEST_F(ModelFileTest, LoadThenSaveGivesTheSameBytes)
{
    const struct {
        const char* name;
        ModelFileContents contents;
    } cases[] = {{"static", StaticContents()}, {"morph", MorphContents()}, {"skeletal", SkeletalContents()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<u8> bytes = BuildModelFile(c.contents);
        std::unique_ptr<Model> model = Load(c.name, bytes);
        // Frames advanced, bones posed and turned: none of it reaches the file.
        model->GetAnimationControl()->SetFrame(0.5f);
        model->Update(false);
        if (Skeleton* skeleton = model->GetSkeleton()) {
            skeleton->RotateBone(0u, Quaternion(0, 0, 0.7071068f, 0.7071068f));
            skeleton->OffsetBone(1u, Vector3(3, 3, 3));
            model->GetAnimationControl()->SetFrame(1.0f);
            model->Update(false);
        }
        EXPECT_EQ(Save(*model, c.name), bytes);
    }
}

TEST_F(ModelFileTest, FieldsReadIntoTheModel)
{
    std::unique_ptr<Model> morph = Load("morph", BuildModelFile(MorphContents()));
    EXPECT_EQ(morph->GetAnimationControl()->GetFrameCount(), 2);
    EXPECT_EQ(morph->GetAnimationControl()->GetSpeed(), 12.5f);
    // Two frames of three vertices of eight floats make 48 values.
    EXPECT_EQ(morph->GetMorphData().size(), 2u * 3u * 8u);
    ASSERT_EQ(morph->GetFrameBoxes().size(), 2u);
    EXPECT_EQ(morph->GetFrameBoxes()[1].GetMin().x, 10.0f);
    // The model's box is frame box 0, whose maximum x is 2.
    EXPECT_EQ(morph->GetBoundingBox().GetMax().x, 2.0f); // frame box 0
    EXPECT_EQ(morph->GetPrimitiveKind(), 0);
    // Three list indices make one triangle.
    EXPECT_EQ(morph->GetPrimitiveCount(), 1u);

    std::unique_ptr<Model> skeletal = Load("skeletal", BuildModelFile(SkeletalContents()));
    Skeleton* skeleton = skeletal->GetSkeleton();
    ASSERT_NE(skeleton, nullptr);
    ASSERT_EQ(skeleton->GetBoneCount(), 2);
    EXPECT_EQ(skeleton->GetBone(0).name, "root");
    EXPECT_EQ(skeleton->GetBone(0).pivot.x, 0.5f);
    EXPECT_EQ(skeleton->GetBone(0).link, 7);
    EXPECT_TRUE(skeleton->GetBone(1).excluded);
    EXPECT_EQ(skeletal->GetBoneKeys().size(), 40u);
    ASSERT_EQ(skeletal->GetSkinRecords().size(), 3u);
    EXPECT_EQ(skeletal->GetSkinRecords()[2].influenceCount, 2);
    EXPECT_EQ(skeletal->GetSkinRecords()[2].influences[1].bindPosition.y, 2.0f);
    // The pre-scale (2, 3) lands on the pre-transform's diagonal.
    EXPECT_EQ(skeletal->GetPreTransform()(0, 0), 2.0f);
    EXPECT_EQ(skeletal->GetPreTransform()(1, 1), 3.0f);

    std::unique_ptr<Model> quad = Load("static", BuildModelFile(StaticContents()));
    const auto* v = reinterpret_cast<const PlainVertex*>(quad->GetVertexBuffer()->GetVertexData());
    EXPECT_EQ(v[2].position.x, 5.0f);
    EXPECT_EQ(v[2].position.z, -3.0f);
    EXPECT_EQ(v[2].u, 1.0f);
    EXPECT_EQ(v[2].normal.z, 1.0f);
    // The quad's flags carry no dynamic bit, so it loads as static.
    EXPECT_EQ(quad->GetFlags() & kDynamic, 0u); // static
}

TEST_F(ModelFileTest, Version201SkeletonSavesAsVersion203WithZeroPivots)
{
    // A version 201 file has no pivot, so the root's pivot reads as zero.
    std::unique_ptr<Model> model = Load("old", BuildModelFile(SkeletalContents(201)));
    EXPECT_EQ(model->GetSkeleton()->GetBone(0).pivot.x, 0.0f);
    // Version 203 of the same model, pivots zero.
    ModelFileContents expected = SkeletalContents(201);
    expected.version = 203;
    // Saving writes version 203 with zero pivots, the same bytes as building these contents as
    // version 203.
    EXPECT_EQ(Save(*model, "old"), BuildModelFile(expected));
}

TEST_F(ModelFileTest, ExtraFlagsDoNotChangeHowAFileIsRead)
{
    const u32 layoutBits = ModelFlags::Static | ModelFlags::Morph | ModelFlags::Skeletal | ModelFlags::PreScale;
    // The layout bits given at load are ignored while Lighting is added, so the quad still reads
    // two triangles and no pre-scale.
    std::unique_ptr<Model> quad = Load("static", BuildModelFile(StaticContents()), layoutBits | ModelFlags::Lighting);
    EXPECT_EQ(quad->GetFlags(), StaticContents().flags | ModelFlags::Lighting);
    EXPECT_EQ(quad->GetPrimitiveCount(), 2u);
    EXPECT_EQ(quad->GetPreTransform()(0, 0), 1.0f);

    // Static given at load does not stop a morph model from loading its frames or from saving the
    // same bytes.
    std::unique_ptr<Model> morph = Load("morph", BuildModelFile(MorphContents()), ModelFlags::Static);
    EXPECT_EQ(morph->GetFlags(), MorphContents().flags);
    EXPECT_EQ(morph->GetFrameBoxes().size(), 2u);
    EXPECT_EQ(Save(*morph, "morph"), BuildModelFile(MorphContents()));

    // The flags that do not describe the file's fields are taken: a coloured-vertex model.
    std::unique_ptr<Model> coloured = Load("static", BuildModelFile(StaticContents()), ModelFlags::ColouredVertices);
    // ColouredVertices does take effect: the buffer holds ColouredVertex with positions and
    // texture coordinates from the file and colour 0xFFFFFFFF.
    EXPECT_TRUE(coloured->GetVertexBuffer()->IsColored());
    const auto* v = reinterpret_cast<const ColouredVertex*>(coloured->GetVertexBuffer()->GetVertexData());
    EXPECT_EQ(v[2].position.x, 5.0f);
    EXPECT_EQ(v[2].u, 1.0f);
    EXPECT_EQ(v[2].color, 0xFFFFFFFFu);
}

TEST_F(ModelFileTest, SavedFlagsAndIndexWidths)
{
    // Run-time flags are written; a model read without Static comes back dynamic.
    ModelFileContents morphless = StaticContents();
    morphless.flags &= ~static_cast<u32>(ModelFlags::Static);
    morphless.vertices.clear(); // no layout: no vertex data in the file
    std::unique_ptr<Model> model = Load("bare", BuildModelFile(morphless));
    // Flags set at run time are written by Save.
    model->AddFlags(ModelFlags::SecondList);
    std::unique_ptr<Model> again = Load("bare2", Save(*model, "bare"));
    // After reloading, the model has the dynamic bit and SecondList, and FirstList is gone.
    EXPECT_EQ(again->GetFlags(), (morphless.flags | kDynamic | ModelFlags::SecondList) & ~u32(ModelFlags::FirstList));
    const auto* v = reinterpret_cast<const PlainVertex*>(again->GetVertexBuffer()->GetVertexData());
    // With no vertex data in the file, vertex 3's x reads back as 0.
    EXPECT_EQ(v[3].position.x, 0.0f);

    // 65535 indices are stored in 2 bytes each, 65536 in 4.
    for (u32 count : {65535u, 65536u}) {
        ModelFileContents big;
        big.flags = ModelFlags::TriangleList;
        big.vertexCount = 3;
        for (u32 i = 0; i < count; ++i) {
            big.indices.push_back(i % 3);
        }
        big.boxes = {Vector3(), Vector3()};
        const std::vector<u8> bytes = BuildModelFile(big);
        // For 65535 indices the index block is 131070 bytes, and for 65536 it is 262144; the rest
        // of the file keeps the same size.
        EXPECT_EQ(bytes.size(), 13u + 4 + 8 + count * (count > 65535 ? 4u : 2u) + 24);
        std::unique_ptr<Model> read = Load("big", bytes);
        EXPECT_EQ(read->GetIndexBuffer()->GetIndexSize(), count > 65535 ? 4u : 2u);
        // Index values survive the change of width; the last one is (count - 1) % 3.
        EXPECT_EQ(read->GetIndexBuffer()->GetIndex(count - 1), (count - 1) % 3);
        // Loaded without Static, the model saves with the dynamic bit, so the expected bytes must
        // include it.
        big.flags |= kDynamic;
        EXPECT_EQ(Save(*read, "big"), BuildModelFile(big));
    }
}

TEST_F(ModelFileTest, MaterialFileBesideTheModel)
{
    // Without a material file the model gets the default material.
    std::unique_ptr<Model> plain = Load("plain", BuildModelFile(StaticContents()));
    ASSERT_NE(plain->GetShaderDescriptor(), nullptr);
    // The default material has no stages.
    EXPECT_EQ(plain->GetShaderDescriptor()->GetStageCount(), 0u);

    ShaderDescriptor material;
    material.AddTexture("data\\wood", false, true);
    material.SetAlphaBlend();
    // crate.srf sits beside crate.mlf in data, so loading the model picks it up.
    ASSERT_TRUE(material.Save(StringToWide(tree.PathOf("data\\crate.srf").string())));
    std::unique_ptr<Model> crate = Load("crate", BuildModelFile(StaticContents()));
    const Shader* shader = crate->GetShaderDescriptor();
    ASSERT_EQ(shader->GetStageCount(), 1u);
    EXPECT_EQ(shader->GetStage(0)->fileName, "data\\wood");
    EXPECT_TRUE(shader->blending);

    // Saving with the material writes it beside the model.
    ASSERT_TRUE(crate->Save(StringToWide(tree.PathOf("data\\copy\\crate.mlf").string()), true));
    const ShaderDescriptor copy("data\\copy\\crate.srf");
    ASSERT_EQ(copy.GetStageCount(), 1u);
    // The texture name reads back as data\wood from either folder.
    EXPECT_EQ(copy.GetStage(0)->fileName, "data\\wood");
}

TEST_F(ModelFileTest, BrokenFilesAreRefused)
{
    const std::wstring format = L"Incorrect 'data\\broken.mlf' file format";
    const std::wstring version = L"Incorrect 'data\\broken.mlf' format version, current is 203";
    // Overwrites four bytes at the given offset; the cases use it to rewrite the size word at
    // offset 0.
    const auto patch32 = [](std::vector<u8>& b, size_t at, u32 value) { std::memcpy(b.data() + at, &value, 4); };
    const struct {
        const char* name;
        std::function<std::vector<u8>()> make;
        std::wstring message;
    } cases[] = {
        {"size field one above", [&] { auto b = BuildModelFile(StaticContents()); patch32(b, 0, u32(b.size() + 1)); return b; }, format},
        {"size field one below", [&] { auto b = BuildModelFile(StaticContents()); patch32(b, 0, u32(b.size() - 1)); return b; }, format},
        {"magic", [&] { auto b = BuildModelFile(StaticContents()); b[8] = 'G'; return b; }, format},
        {"version 200", [&] { ModelFileContents c = StaticContents(); c.version = 200; return BuildModelFile(c); }, version},
        {"version 204", [&] { ModelFileContents c = StaticContents(); c.version = 204; return BuildModelFile(c); }, version},
        {"index beyond the vertices", [&] { ModelFileContents c = StaticContents(); c.indices[4] = 4; return BuildModelFile(c); }, format},
        {"influence of a missing bone", [&] { ModelFileContents c = SkeletalContents(); c.vertices[1].influences[1].bone = 2; return BuildModelFile(c); }, format},
        {"five influences", [&] { ModelFileContents c = SkeletalContents(); c.vertices[0].influences.resize(5); return BuildModelFile(c); }, format},
        {"morph without frames", [&] { ModelFileContents c = MorphContents(); c.frameCount = 0; c.morph.clear(); c.boxes.clear(); return BuildModelFile(c); }, format},
        {"morph frames beyond the data", [&] { ModelFileContents c = MorphContents(); c.frameCount = 0x7FFFFFFF; return BuildModelFile(c); }, format},
        {"bone keys beyond the data", [&] { ModelFileContents c = SkeletalContents(); c.frameCount = 1000000; return BuildModelFile(c); }, format},
        {"vertex count beyond the data", [&] { ModelFileContents c = StaticContents(); c.vertexCount = 0x10000000; return BuildModelFile(c); }, format},
        {"bare vertex count too large", [&] { ModelFileContents c = StaticContents(); c.flags = 0; c.vertices.clear(); c.vertexCount = 0xFFFFFFFF; return BuildModelFile(c); }, format},
        {"truncated", [&] { auto b = BuildModelFile(SkeletalContents()); b.resize(b.size() - 30); patch32(b, 0, u32(b.size())); return b; }, L"Failed to read"},
        {"header only", [&] { auto b = BuildModelFile(StaticContents()); b.resize(10); patch32(b, 0, 10); return b; }, L"Failed to read"},
    };
    // Each case builds new bytes through its lambda. Versions 200 and 204 lie just outside 201 and
    // 203, which load elsewhere in this file. Bone 2 is named when only bones 0 and 1 exist.
    // Counts that would reach past the end of the data are refused as format errors, while running
    // out of bytes under a matching size word gives "Failed to read".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the log first means Errors() holds only this load's messages.
        MessageManager::Instance()->ClearMessages();
        const std::wstring message = LoadError(c.make());
        EXPECT_NE(message.find(c.message), std::wstring::npos) << WideToString(message);
        // Logged once as an error with the same text.
        ASSERT_EQ(Errors().size(), 1u);
        EXPECT_NE(Errors()[0].find(message), std::wstring::npos);
    }
}

} // namespace
