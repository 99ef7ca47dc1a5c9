/*
 * Tests single Model behaviour on the D3D8 test device, checking draws by counting coloured pixels
 * in captured frames and by reading the logged call sequence. Flag editing is checked against the
 * exclusive list and cull groups. Morph and skeletal models are loaded from files that
 * BuildModelFile writes into a temporary data tree, and their vertices are read straight from the
 * vertex buffer after each Update. Further tests cover picking against boxes and triangles, the
 * built-in box and torus shapes, and clipping through ModelClipper, including how the clipper
 * hands over its clipped buffers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "compat/d3d8/D3D8Test.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/IndexBuffer.h"
#include "engine/render/Model.h"
#include "engine/render/ModelClipper.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ModelFileWriter.h"
#include "engine/render/VertexBuffer.h"
#include "render/support/ModelFixture.h"
#include "render/support/TempDataTree.h"

using namespace LumoraEngine;
using RenderTest::ModelFixture;

namespace {

TEST_F(ModelFixture, QuadLandsOnItsPixels)
{
    std::unique_ptr<Model> quad(MakeQuad(10, 8, 30, 20, Color(1, 0, 0, 1)));
    // Update(true) culls against the bounding box, as the unbounded model in ModelsThatAreNotDrawn
    // shows.
    quad->Update(true);
    EXPECT_EQ(quad->GetDrawnPrimitiveCount(), 2u);
    const D3D8Test::Image frame = Draw({quad.get()});
    ASSERT_EQ(frame.width, kWidth);
    // World y grows upwards: rows 48 - 20 = 28 to 48 - 8 = 40 (exclusive).
    EXPECT_TRUE(Filled(frame, kRed, 10, 28, 30, 40));
    EXPECT_EQ(Count(frame, kRed), 20u * 12u);
}

TEST(ModelFlagsEditing, GivenFlagsWinOverExclusiveOnes)
{
    struct Case {
        u32 start;
        bool add;
        u32 flags;
        u32 expected;
    };
    const u32 first = ModelFlags::FirstList;
    const u32 second = ModelFlags::SecondList;
    const u32 cw = ModelFlags::CullClockwise;
    const u32 twoPass = ModelFlags::TwoPassCull;
    const u32 ccw = ModelFlags::CullCounterClockwise;
    const Case cases[] = {
        {second, true, first, first},
        {first, true, second, second},
        {first | second, true, first, first},
        {first, false, first, second},       // removing one of the pair leaves the other
        {second, false, first | second, 0},  // removing both clears both
        {ccw | twoPass, true, cw, cw},
        {cw, true, ccw, ccw},
        {cw | ccw, true, twoPass, twoPass},
        {0, true, cw | twoPass, cw},         // clockwise is looked at first
        {0x10 | first, true, 0x40000, 0x10 | first | 0x40000},
        {0x10 | 0x40000, false, 0x40000, 0x10},
    };
    for (const Case& c : cases) {
        Model model;
        model.AddFlags(c.start);
        // Clears whichever exclusive flags are not in start, so every case begins from exactly
        // c.start whatever a default Model holds.
        model.RemoveFlags(~c.start & (first | second | cw | twoPass | ccw));
        if (c.add) {
            model.AddFlags(c.flags);
        } else {
            model.RemoveFlags(c.flags);
        }
        EXPECT_EQ(model.GetFlags(), c.expected) << std::hex << c.start << " " << c.add << " " << c.flags;
    }
    Model model;
    model.SetVisible(true);
    EXPECT_TRUE(model.IsVisible());
    model.SetVisible(false);
    // Clearing visibility on a fresh model leaves no flag set, so visibility is held in a flag of
    // its own.
    EXPECT_EQ(model.GetFlags(), 0u);
}

TEST_F(ModelFixture, TwoPassModelIsDrawnTwiceWithBothCullModes)
{
    std::unique_ptr<Model> quad(MakeQuad(10, 8, 30, 20, Color(1, 0, 0, 1), kQuadFlags | ModelFlags::TwoPassCull));
    quad->Update(true);
    const std::size_t mark = D3D8Test::CallLog().size();
    const D3D8Test::Image frame = Draw({quad.get()});
    std::vector<std::string> sequence;
    for (const std::string& line : CallsSince(mark)) {
        // Keeps only the cull-mode state changes and the draw calls, in the order they were made.
        if (line.find("CULLMODE") != std::string::npos || line.find("DrawIndexed") == 0) {
            // Cuts each call at its opening parenthesis; for a render-state line, the text from
            // the last comma is added back, so a CULLMODE call with value 3 becomes
            // "SetRenderState, 3)".
            sequence.push_back(line.substr(0, line.find('(')) + (line.find("CULLMODE") != std::string::npos
                                                                      ? line.substr(line.rfind(','))
                                                                      : ""));
        }
    }
    // Counter-clockwise triangles removed first (D3DCULL_CCW 3), then clockwise ones (D3DCULL_CW 2).
    const std::vector<std::string> expected{"SetRenderState, 3)", "DrawIndexedPrimitiveUP", "SetRenderState, 2)",
                                            "DrawIndexedPrimitiveUP"};
    EXPECT_EQ(sequence, expected);
    EXPECT_EQ(Count(frame, kRed), 20u * 12u); // one of the passes keeps the quad
}

TEST_F(ModelFixture, ModelsThatAreNotDrawn)
{
    std::unique_ptr<Model> hidden(MakeQuad(10, 8, 30, 20, Color(1, 0, 0, 1)));
    hidden->SetVisible(false);
    hidden->Update(true);
    EXPECT_EQ(hidden->GetDrawnPrimitiveCount(), 0u);

    // Made by the create constructor without bounds: culled until its owner computes them.
    std::unique_ptr<Model> unbounded(new Model(kQuadFlags, 4, 6, 1, nullptr, camera, false, false));
    // A model built without bounds gets a tiny box with 0.0001 on its max corner, which the
    // culling in Update(true) rejects.
    EXPECT_EQ(unbounded->GetBoundingBox().GetMax().x, 0.0001f);
    unbounded->Update(true);
    // Four vertices and six indices make two triangles.
    EXPECT_EQ(unbounded->GetPrimitiveCount(), 2u);
    EXPECT_EQ(unbounded->GetDrawnPrimitiveCount(), 0u);
    // Update(false) skips the culling, so both triangles are drawn despite the tiny box.
    unbounded->Update(false);
    EXPECT_EQ(unbounded->GetDrawnPrimitiveCount(), 2u);

    // A stencil model needs a stencil buffer.
    std::unique_ptr<Model> stencil(MakeQuad(10, 8, 30, 20, Color(1, 0, 0, 1), kQuadFlags | ModelFlags::Stencil));
    stencil->Update(true);
    const D3D8Test::Image frame = Draw({hidden.get(), stencil.get()});
    // The hidden model adds nothing, so red appears only if the stencil model could be drawn.
    EXPECT_EQ(Count(frame, kRed), rs->HasStencil() ? 20u * 12u : 0u);
}

TEST_F(ModelFixture, MorphBlendRunsOnlyWhenTheFramesMove)
{
    // Two vertices, two frames: position x 0 -> 10, u 0 -> 1.
    const u32 flags = ModelFlags::Morph | ModelFlags::TriangleList | ModelFlags::Visible;
    ModelFileContents c;
    c.flags = flags;
    c.frameCount = 2;
    c.vertexCount = 3;
    c.indices = {0, 1, 2};
    for (u32 f = 0; f < 2; ++f) {
        for (u32 v = 0; v < 3; ++v) {
            // Each record holds eight floats. The first is u, which goes from 0 to 1. The sixth is
            // x, which for vertex 1 goes from 20 to 30, so frame 0.5 gives 25.
            const f32 r[8] = {f32(f), 0.5f, 0, 0, 1, 10.0f * f32(f) + f32(v) * 20.0f, f32(v % 2) * 20.0f, 0};
            c.morph.insert(c.morph.end(), r, r + 8);
        }
    }
    // These are the per-frame boxes. The min x blends from 0 to 10, which gives the 5.0 checked at
    // frame 0.5.
    c.boxes = {Vector3(0, 0, 0), Vector3(40, 20, 0), Vector3(10, 0, 0), Vector3(50, 20, 0)};
    RenderTests::TempDataTree tree("model_morph");
    tree.WriteFile("data\\morph.mlf", BuildModelFile(c));
    std::unique_ptr<Model> model(Model::Load("data\\morph.mlf", camera, 0, false, false));
    // Points straight into the vertex buffer, so writes made here and blends made by Update meet
    // in the same memory.
    auto* v = reinterpret_cast<PlainVertex*>(model->GetVertexBuffer()->GetVertexData());

    model->GetAnimationControl()->SetFrame(0.5f);
    model->Update(true);
    EXPECT_FLOAT_EQ(v[1].position.x, 25.0f);
    EXPECT_FLOAT_EQ(v[1].u, 0.5f);
    EXPECT_FLOAT_EQ(model->GetBoundingBox().GetMin().x, 5.0f);

    // The same frames within 0.0001: the vertices are not rebuilt.
    v[1].position.x = -1.0f;
    // 0.50005 lies within 0.0001 of 0.5, so the blend is skipped and the poked -1 survives.
    model->GetAnimationControl()->SetFrame(0.50005f);
    model->Update(true);
    EXPECT_EQ(v[1].position.x, -1.0f);

    // Offsets are undone by the next blend, scales are not.
    model->OffsetUV(Vector2(0.25f, 0.0f));
    EXPECT_FLOAT_EQ(v[1].u, 0.75f);
    model->ScaleUV(Vector2(2.0f, 1.0f));
    model->GetAnimationControl()->SetFrame(1.0f);
    model->Update(true);
    // At frame 1, u blends to 1 and the earlier offset is gone, but the scale of 2 still applies,
    // giving 2.
    EXPECT_FLOAT_EQ(v[1].u, 2.0f);
    EXPECT_FLOAT_EQ(v[1].position.x, 30.0f);

    // Hidden, the animation still advances; nothing else happens.
    model->SetVisible(false);
    model->GetAnimationControl()->SetFrame(0.0f);
    model->Update(true);
    EXPECT_EQ(model->GetAnimationControl()->GetFrameB(), 1);
    // Vertex 1 keeps its frame-1 position of 30 although the frame is now 0, so no blend ran while
    // hidden.
    EXPECT_FLOAT_EQ(v[1].position.x, 30.0f);
}

TEST_F(ModelFixture, PickingAndBounds)
{
    std::unique_ptr<Model> quad(MakeQuad(0, 0, 10, 10, Color(1, 0, 0, 1)));
    Matrix4 move;
    MatrixTranslation(&move, Vector3(0, 0, 5));
    quad->SetWorldMatrix(move);
    f32 distance = -1.0f;
    // The box test takes the ray as a segment: origin to origin + direction.
    EXPECT_TRUE(quad->Pick(Ray(Vector3(5, 5, 0), Vector3(0, 0, 10)), &distance));
    // The hit is at z 5, half of the direction's length of 10, yet the distance comes back as 5,
    // so it is given in world units.
    EXPECT_NEAR(distance, 5.0f, 1e-4f);
    EXPECT_TRUE(quad->Pick(Ray(Vector3(5, 5, 0), Vector3(0, 0, 10)), nullptr));
    distance = -1.0f;
    EXPECT_FALSE(quad->Pick(Ray(Vector3(50, 5, 0), Vector3(0, 0, 10)), &distance));
    EXPECT_EQ(distance, -1.0f); // missed the box: nothing written

    // A box hit without a triangle hit: an L-shaped model whose box holds an empty corner.
    std::unique_ptr<Model> corner(new Model(kQuadFlags, 3, 3, 1, nullptr, camera, false, false));
    auto* v = corner->GetVertexBuffer()->LockVertices<ColouredVertex>(0, 3);
    v[0].position = Vector3(0, 0, 0);
    v[1].position = Vector3(10, 0, 0);
    v[2].position = Vector3(0, 10, 0);
    corner->GetVertexBuffer()->Unlock();
    const u32 indices[3] = {0, 1, 2};
    corner->GetIndexBuffer()->SetIndices(0, 3, indices);
    corner->UpdateBoundingBox();
    // At (9, 9) the ray passes through the box but not the triangle, since 9 + 9 lies beyond its
    // edge x + y = 10. The distance then comes back as 100000.
    EXPECT_FALSE(corner->Pick(Ray(Vector3(9, 9, -1), Vector3(0, 0, 2)), &distance));
    EXPECT_EQ(distance, 100000.0f);

    // Bounds of the named vertices only; transformed bounds move the two corners.
    BoundingBox box;
    Matrix4 scale;
    MatrixScaling(&scale, Vector3(2, 3, 1));
    corner->SetWorldMatrix(scale);
    // The transformed bounds of corner (10, 10) scaled by (2, 3) give max x 20 and max y 30.
    corner->ComputeBounds(box, true);
    EXPECT_EQ(box.GetMax().x, 20.0f);
    EXPECT_EQ(box.GetMax().y, 30.0f);
    // With no indices no vertex is named, and both ends of the box come out as 0.
    corner->GetIndexBuffer()->SetIndexCount(0);
    corner->ComputeBounds(box, false);
    EXPECT_EQ(box.GetMin().x, 0.0f);
    EXPECT_EQ(box.GetMax().x, 0.0f);
}

TEST_F(ModelFixture, BoxAndTorusShapes)
{
    std::unique_ptr<Model> box(new Model(Vector3(-1, -2, -3), Vector3(1, 2, 3), nullptr, camera, 0x400u));
    EXPECT_EQ(box->GetFlags(), (0x422C9u & ~0x200u) | 0x400u);
    EXPECT_EQ(box->GetPrimitiveCount(), 12u);
    EXPECT_EQ(box->GetBoundingBox().GetMin().y, -2.0f);
    EXPECT_EQ(box->GetBoundingBox().GetMax().z, 3.0f);
    const auto* v = reinterpret_cast<const PlainVertex*>(box->GetVertexBuffer()->GetVertexData());
    // Face 3 starts at vertex 12, so this is vertex 13, at (1, 2, -3) with its normal along +x.
    EXPECT_EQ(v[4 * 3 + 1].position.x, 1.0f); // face 3, vertex 1: (b.x, b.y, a.z)
    EXPECT_EQ(v[4 * 3 + 1].position.y, 2.0f);
    EXPECT_EQ(v[4 * 3 + 1].normal.x, 1.0f);
    EXPECT_EQ(box->GetIndexBuffer()->GetIndex(4), 3u);

    std::unique_ptr<Model> torus(new Model(2.0f, 0.5f, 8, 6, nullptr, camera, 0));
    // Eight segments and six sides give (8 + 1) by (6 + 1) vertices and 8 * 6 quads of six indices
    // each.
    EXPECT_EQ(torus->GetVertexBuffer()->GetVertexCount(), 9u * 7u);
    EXPECT_EQ(torus->GetIndexBuffer()->GetIndexCount(), 8u * 6u * 6u);
    // The expected max z is the tube radius times the sine of the ring angle 2π/6 + 0.1, the one
    // of the six nearest a quarter turn.
    EXPECT_NEAR(torus->GetBoundingBox().GetMax().z, 0.5f * std::sin(6.2831855f / 6 + 0.1f), 1e-5f);
    // With zero segments and sides the torus has no primitives.
    std::unique_ptr<Model> empty(new Model(2.0f, 0.5f, 0, 0, nullptr, camera, 0));
    EXPECT_EQ(empty->GetPrimitiveCount(), 0u);
}

TEST_F(ModelFixture, PickingAClippedModelStaysInsideItsOwnBuffers)
{
    // One triangle cut to a five-cornered piece: three clipped triangles against one of its own.
    std::unique_ptr<Model> triangle(new Model(kQuadFlags, 3, 3, 1, nullptr, camera, false, false));
    auto* v = triangle->GetVertexBuffer()->LockVertices<ColouredVertex>(0, 3);
    v[0].position = Vector3(0, 0, 0);
    v[1].position = Vector3(40, 0, 0);
    v[2].position = Vector3(0, 40, 0);
    triangle->GetVertexBuffer()->Unlock();
    const u32 indices[3] = {0, 1, 2};
    triangle->GetIndexBuffer()->SetIndices(0, 3, indices);
    triangle->UpdateBoundingBox();
    // The box x 5..30, y 5..30 cuts the corner beyond x + y = 40 off the triangle, which leaves
    // the five-cornered piece.
    ModelClipper clipper(BoundingBox(Vector3(5, 5, -1), Vector3(30, 30, 1)));
    triangle->SetClipper(&clipper);
    triangle->Update(true);
    ASSERT_EQ(triangle->GetPrimitiveCount(), 3u);
    f32 distance = 0.0f;
    // (2, 2) lies outside the clipped piece but inside the model's own triangle, so the hit shows
    // that picking tests its own buffers; the hit is 1 from z -1 to the plane z 0.
    EXPECT_TRUE(triangle->Pick(Ray(Vector3(2, 2, -1), Vector3(0, 0, 2)), &distance));
    EXPECT_NEAR(distance, 1.0f, 1e-4f);
}

// One bone carries a 10 x 10 square; key frame 0 moves it to (20, 10), key frame 1 to (30, 20)
// turned a quarter about its centre.
ModelFileContents SkinnedSquare()
{
    ModelFileContents c;
    c.flags = ModelFlags::Skeletal | ModelFlags::TriangleList | ModelFlags::Visible;
    c.frameCount = 2;
    ModelFileBone bone;
    bone.name = "square";
    // The pivot of (-5, -5) centres the 10 by 10 square on the bone, so the translation (25, 15)
    // puts it at x 20..30, y 10..20.
    bone.pivot = Vector3(-5, -5, 0);
    bone.boxMin = Vector3(0, 0, -1);
    bone.boxMax = Vector3(10, 10, 1);
    c.bones = {bone};
    const f32 s = 0.7071068f;
    // Each key is ten floats: a translation, a quaternion with w last, and a scale. Key 1's
    // quaternion (0, 0, s, s) is a quarter turn about z.
    c.boneKeys = {25, 15, 0, 0, 0, 0, 1, 1, 1, 1, 35, 25, 0, 0, 0, s, s, 1, 1, 1};
    c.vertexCount = 4;
    const f32 corners[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (const auto& corner : corners) {
        ModelFileVertex v;
        // Each vertex has one full-weight influence from bone 0, with its corner as the offset.
        v.influences = {{0, 1.0f, Vector3(0, 0, 1), Vector3(corner[0], corner[1], 0)}};
        c.vertices.push_back(v);
    }
    c.indices = {0, 1, 2, 0, 2, 3};
    c.boxes = {Vector3(0, 0, -1), Vector3(10, 10, 1)};
    return c;
}

TEST_F(ModelFixture, SkinnedModelDrawsWhereItsBonePutsIt)
{
    RenderTests::TempDataTree tree("model_skinned");
    tree.WriteFile("data\\square.mlf", BuildModelFile(SkinnedSquare()));
    std::unique_ptr<Model> model(Model::Load("data\\square.mlf", camera, ModelFlags::ColouredVertices, false, false));
    model->SetColor(Color(1, 0, 0, 1));

    model->Update(true);
    ASSERT_EQ(model->GetDrawnPrimitiveCount(), 2u);
    D3D8Test::Image frame = Draw({model.get()});
    // x 20..30, y 10..20: rows 28..38.
    EXPECT_TRUE(Filled(frame, kRed, 20, 28, 30, 38));
    // A 10 by 10 square covers exactly 100 pixels.
    EXPECT_EQ(Count(frame, kRed), 100u);
    const auto* v = reinterpret_cast<const ColouredVertex*>(model->GetVertexBuffer()->GetVertexData());
    EXPECT_NEAR(v[2].position.x, 30.0f, 1e-4f);
    EXPECT_NEAR(v[2].normal.z, 1.0f, 1e-5f);

    // Key frame 1: turned about its centre and moved to x 30..40, y 20..30 (rows 18..28).
    model->GetAnimationControl()->SetFrame(1.0f);
    model->Update(true);
    frame = Draw({model.get()});
    EXPECT_TRUE(Filled(frame, kRed, 30, 18, 40, 28));
    EXPECT_EQ(Count(frame, kRed), 100u);
    EXPECT_NEAR(v[0].position.x, 40.0f, 1e-4f); // the corner that was bottom-left is now bottom-right
    EXPECT_NEAR(v[0].position.y, 20.0f, 1e-4f);
    // The rotation is about the centre, so the centre stays at the translation, x 35.
    EXPECT_NEAR(model->GetBoundingBox().GetCentre().x, 35.0f, 1e-4f);
}

// The clipper's pair goes to whoever takes it, once; plain vertices make nothing to take.
TEST_F(ModelFixture, ClipperHandsItsBuffersOverOnce)
{
    std::unique_ptr<Model> quad(MakeQuad(10, 10, 50, 30, Color(0, 1, 0, 1)));
    ModelClipper clipper(BoundingBox(Vector3(20, 15, -1), Vector3(40, 25, 1)));
    // The quad is in world units, so the clipper cuts it by the general method; the clipped
    // buffers are then taken from it.
    EXPECT_EQ(clipper.Clip(*quad, quad->GetVertexBuffer(), quad->GetIndexBuffer()), ModelClipper::Method::General);
    EXPECT_EQ(clipper.GetPrimitiveKind(), 0);
    // Taking hands ownership over through unique_ptr, and the second take of each buffer returns
    // null.
    std::unique_ptr<VertexBuffer> vertices = clipper.TakeClippedVertexBuffer();
    std::unique_ptr<IndexBuffer> indices = clipper.TakeClippedIndexBuffer();
    ASSERT_NE(vertices, nullptr);
    ASSERT_NE(indices, nullptr);
    EXPECT_EQ(vertices->GetVertexCount(), clipper.GetClippedVertices().size());
    EXPECT_EQ(indices->GetIndexCount(), clipper.GetClippedIndices().size());
    EXPECT_EQ(clipper.TakeClippedVertexBuffer(), nullptr);
    EXPECT_EQ(clipper.TakeClippedIndexBuffer(), nullptr);

    std::unique_ptr<Model> plain(new Model(kQuadFlags & ~ModelFlags::ColouredVertices, 3, 3, 1, nullptr, camera, false, false));
    const u32 triangle[3] = {0, 1, 2};
    plain->GetIndexBuffer()->SetIndices(0, 3, triangle);
    EXPECT_EQ(clipper.Clip(*plain, plain->GetVertexBuffer(), plain->GetIndexBuffer()), ModelClipper::Method::None);
    EXPECT_EQ(clipper.TakeClippedVertexBuffer(), nullptr);
    EXPECT_EQ(clipper.TakeClippedIndexBuffer(), nullptr);
}

TEST_F(ModelFixture, ClippedQuadDrawsOnlyInsideTheRegion)
{
    // A unit quad scaled to 40 x 20 at (10, 10): cut by the fast method.
    std::unique_ptr<Model> unit(MakeQuad(0, 0, 1, 1, Color(1, 0, 0, 1)));
    Matrix4 scale;
    Matrix4 move;
    MatrixScaling(&scale, Vector3(40, 20, 1));
    MatrixTranslation(&move, Vector3(10, 10, 0));
    // Together these place the unit quad at x 10..50 and y 10..30. The clip to x 20..40 then
    // leaves 20 by 20 pixels on rows 48 - 30 = 18 to 48 - 10 = 38.
    unit->SetWorldMatrix(move * scale);
    ModelClipper clipper(BoundingBox(Vector3(20, 0, -1), Vector3(40, 48, 1)));
    unit->SetClipper(&clipper);
    EXPECT_EQ(unit->GetVertexBuffer()->GetVertexCount(), 4u); // the own buffers stay reachable
    unit->Update(true);
    D3D8Test::Image frame = Draw({unit.get()});
    EXPECT_TRUE(Filled(frame, kRed, 20, 18, 40, 38));
    EXPECT_EQ(Count(frame, kRed), 20u * 20u);

    // A quad in world units: cut triangle by triangle.
    std::unique_ptr<Model> general(MakeQuad(10, 10, 50, 30, Color(0, 1, 0, 1)));
    ModelClipper window(BoundingBox(Vector3(20, 15, -1), Vector3(40, 25, 1)));
    general->SetClipper(&window);
    general->Update(true);
    EXPECT_EQ(general->GetPrimitiveCount(), 2u); // the quad's diagonal runs through two window corners
    frame = Draw({general.get()});
    // The window y 15..25 maps to rows 23..33, and with x 20..40 that is 200 pixels.
    EXPECT_TRUE(Filled(frame, kGreen, 20, 23, 40, 33));
    EXPECT_EQ(Count(frame, kGreen), 20u * 10u);

    // A copy takes the clipped geometry as its own and no clipper.
    std::unique_ptr<Model> copy(new Model(*general, nullptr, 0));
    EXPECT_EQ(copy->GetClipper(), nullptr);
    copy->Update(true);
    frame = Draw({copy.get()});
    EXPECT_EQ(Count(frame, kGreen), 20u * 10u);

    // Colour changes reach the clipped copy and the own vertices it is cut from each update.
    general->SetColor(Color(1, 0, 0, 1));
    // The clipped copy shows red before any Update; the Update then cuts again from the own
    // vertices, which were recoloured as well.
    EXPECT_EQ(Count(Draw({general.get()}), kRed), 20u * 10u);
    general->Update(true);
    EXPECT_EQ(Count(Draw({general.get()}), kRed), 20u * 10u);

    // Detached, the whole quad is drawn again.
    general->SetClipper(nullptr);
    general->Update(true);
    frame = Draw({general.get()});
    // Without a clipper the whole 40 by 20 quad is drawn again.
    EXPECT_EQ(Count(frame, kRed), 40u * 20u);
}

} // namespace
