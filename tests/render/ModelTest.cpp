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
#include "engine/render/VertexBuffer.h"
#include "render/support/ModelFixture.h"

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

} // namespace
