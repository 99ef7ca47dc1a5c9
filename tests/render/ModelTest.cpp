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
    quad->Update(true);
    EXPECT_EQ(quad->GetDrawnPrimitiveCount(), 2u);
    const D3D8Test::Image frame = Draw({quad.get()});
    ASSERT_EQ(frame.width, kWidth);
    // World y grows upwards: rows 48 - 20 = 28 to 48 - 8 = 40 (exclusive).
    EXPECT_TRUE(Filled(frame, kRed, 10, 28, 30, 40));
    EXPECT_EQ(Count(frame, kRed), 20u * 12u);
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
    bone.pivot = Vector3(-5, -5, 0);
    bone.boxMin = Vector3(0, 0, -1);
    bone.boxMax = Vector3(10, 10, 1);
    c.bones = {bone};
    const f32 s = 0.7071068f;
    c.boneKeys = {25, 15, 0, 0, 0, 0, 1, 1, 1, 1, 35, 25, 0, 0, 0, s, s, 1, 1, 1};
    c.vertexCount = 4;
    const f32 corners[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (const auto& corner : corners) {
        ModelFileVertex v;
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
    EXPECT_NEAR(model->GetBoundingBox().GetCentre().x, 35.0f, 1e-4f);
}

TEST_F(ModelFixture, ClippedQuadDrawsOnlyInsideTheRegion)
{
    // A unit quad scaled to 40 x 20 at (10, 10): cut by the fast method.
    std::unique_ptr<Model> unit(MakeQuad(0, 0, 1, 1, Color(1, 0, 0, 1)));
    Matrix4 scale;
    Matrix4 move;
    MatrixScaling(&scale, Vector3(40, 20, 1));
    MatrixTranslation(&move, Vector3(10, 10, 0));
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
    EXPECT_TRUE(Filled(frame, kGreen, 20, 23, 40, 33));
    EXPECT_EQ(Count(frame, kGreen), 20u * 10u);

    // A copy takes the clipped geometry as its own and no clipper.
    std::unique_ptr<Model> copy(new Model(*general, nullptr, 0));
    EXPECT_EQ(copy->GetClipper(), nullptr);
    copy->Update(true);
    frame = Draw({copy.get()});
    EXPECT_EQ(Count(frame, kGreen), 20u * 10u);

    // Detached, the whole quad is drawn again.
    general->SetClipper(nullptr);
    general->Update(true);
    frame = Draw({general.get()});
    EXPECT_EQ(Count(frame, kGreen), 40u * 20u);
}

} // namespace
