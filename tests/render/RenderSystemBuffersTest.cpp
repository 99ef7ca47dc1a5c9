/*
 * Tests the index and vertex buffers that the fixture's render system `rs` creates: how an index
 * buffer picks its width, how it tracks the range of vertices it touches, how buffers are copied
 * and converted between vertex layouts, and how draws that would read past their buffers are
 * refused. Each test calls Make() first so that `rs` exists. Device effects are read from the
 * D3D8Test call log, counting only the records made after a mark taken before the step under test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "compat/d3d8/D3D8Test.h"
#include "engine/render/IndexBuffer.h"
#include "engine/render/VertexBuffer.h"
#include "render/support/RenderFixture.h"

using namespace LumoraEngine;
using RenderTest::RenderFixture;

namespace {

TEST_F(RenderFixture, IndexBuffersPickTheirWidthAndTrackTheVertexRange)
{
    Make();
    // The counts 65535 and 65536 sit on either side of the point where an index grows from 2 to 4
    // bytes, as the assertions below check.
    std::unique_ptr<IndexBuffer> small(rs->CreateIndexBuffer(0, 65535));
    std::unique_ptr<IndexBuffer> large(rs->CreateIndexBuffer(1, 65536));
    EXPECT_FALSE(small->Is32Bit());
    EXPECT_EQ(small->GetIndexSize(), 2u);
    EXPECT_TRUE(large->Is32Bit());
    EXPECT_EQ(large->GetIndexSize(), 4u);

    std::unique_ptr<IndexBuffer> b(rs->CreateIndexBuffer(0, 3));
    // This buffer holds 3 indices, so it is 16-bit and 70000 cannot fit: 70000 - 65536 = 4464 is
    // what is stored.
    const u32 wide[3] = {70000, 1, 2};
    b->SetIndices(0, 3, wide);
    EXPECT_EQ(b->GetIndex(0), 4464u); // low 16 bits
    const u32 values[3] = {5, 9, 7};
    b->SetIndices(0, 3, values);
    // For {5, 9, 7} the smallest index is 5 and the span is 9 - 5 + 1 = 5. With a count of 1 only
    // the index 5 counts, so the span is 1. With a count of 0 both the minimum and the span are 0.
    EXPECT_EQ(b->GetMinIndex(), 5u);
    EXPECT_EQ(b->GetVertexSpan(), 5u);
    b->SetIndexCount(1);
    EXPECT_EQ(b->GetVertexSpan(), 1u);
    b->SetIndexCount(0);
    EXPECT_EQ(b->GetMinIndex(), 0u);
    EXPECT_EQ(b->GetVertexSpan(), 0u);

    // Copies take every field and the data; the copy's dynamic flag comes from the argument.
    b->SetIndexCount(3);
    // The start index is 1, yet the copy's span below is still 5, the span of all three indices 5,
    // 9 and 7.
    b->SetStartIndex(1);
    std::unique_ptr<IndexBuffer> copy(rs->CreateIndexBufferCopy(1, b.get()));
    std::unique_ptr<IndexBuffer> clone(rs->CloneIndexBuffer(b.get()));
    EXPECT_EQ(copy->IsDynamic(), 1);
    EXPECT_EQ(clone->IsDynamic(), 0);
    EXPECT_EQ(clone->GetStartIndex(), 1u);
    // GetIndex counts from the start of the buffer, not from the start index, so index 2 is the 7
    // written above.
    EXPECT_EQ(clone->GetIndex(2), 7u);
    // Four bytes are the first two 16-bit indices.
    EXPECT_EQ(std::memcmp(clone->GetIndexData(), b->GetIndexData(), 4), 0);
    EXPECT_EQ(copy->GetVertexSpan(), 5u);
}

TEST_F(RenderFixture, VertexColoursPackRoundAndConvertBetweenLayouts)
{
    Make();
    // A second argument of 1 gives the coloured layout and 0 gives the plain one. The plain layout
    // is a position, a normal and u, v, which is 12 + 12 + 8 = 32 bytes. The coloured layout adds
    // a 4-byte colour, so it is 36.
    std::unique_ptr<VertexBuffer> coloured(rs->CreateVertexBuffer(0, 1, 3));
    EXPECT_EQ(coloured->GetStride(), 36);
    // The packed order is alpha, red, green, blue. Each channel is clamped to 0..1 and rounded, so
    // 0.5 becomes 0x80 (127.5 rounds up), 1.2 becomes 0xFF and -0.1 becomes 0.
    EXPECT_EQ(coloured->PackColor(Color(0.5f, 1.2f, -0.1f, 1.0f)), 0xFF80FF00u);
    // Only the top (alpha) byte is replaced, with 0.5 packed as 0x80. The low 24 bits are kept.
    EXPECT_EQ(coloured->SetPackedAlpha(0x12345678u, 0.5f), 0x80345678u);
    EXPECT_EQ(coloured->GetVertexColor(2).r, 1.0f); // white at creation
    coloured->SetAlpha(0.0f);
    EXPECT_EQ(coloured->GetVertexAlpha(1), 0.0f);

    std::unique_ptr<VertexBuffer> plain(rs->CreateVertexBuffer(0, 0, 3));
    EXPECT_EQ(plain->GetStride(), 32);
    auto* p = plain->LockVertices<PlainVertex>(0, 3);
    for (u32 i = 0; i < 3; ++i) {
        p[i] = PlainVertex{Vector3(f32(i), 1, 2), Vector3(0, 0, 1), 0.25f * f32(i), 0.5f};
    }
    plain->Unlock();
    // The plain layout stores no colour, so reading a colour or alpha gives opaque white.
    EXPECT_EQ(plain->GetVertexColor(0).g, 1.0f);
    EXPECT_EQ(plain->GetVertexAlpha(0), 1.0f);

    // Converting to the coloured layout keeps the position, normal and texture coordinates, and
    // fills the colour that the source lacks with 0xFFFFFFFF. Vertex 2 was written with x = 2 and
    // u = 0.25 * 2 = 0.5.
    std::unique_ptr<VertexBuffer> toColoured(rs->CreateVertexBufferCopy(1, 1, plain.get()));
    const auto* c = reinterpret_cast<const ColouredVertex*>(toColoured->GetVertexData());
    EXPECT_EQ(c[2].position.x, 2.0f);
    EXPECT_EQ(c[2].normal.z, 1.0f);
    EXPECT_EQ(c[2].u, 0.5f);
    EXPECT_EQ(c[2].v, 0.5f);
    EXPECT_EQ(c[2].color, 0xFFFFFFFFu);

    // Converting back drops the colour, which restores the plain bytes exactly.
    std::unique_ptr<VertexBuffer> back(rs->CreateVertexBufferCopy(0, 0, toColoured.get()));
    EXPECT_EQ(std::memcmp(back->GetVertexData(), plain->GetVertexData(), 3 * 32), 0);
    std::unique_ptr<VertexBuffer> clone(rs->CloneVertexBuffer(toColoured.get()));
    // A clone keeps the dynamic flag of its source, and toColoured was made with flag 1.
    EXPECT_EQ(clone->IsDynamic(), 1);
    EXPECT_EQ(std::memcmp(clone->GetVertexData(), toColoured->GetVertexData(), 3 * 36), 0);

    // Use sets the layout's vertex format on the device.
    const std::size_t mark = D3D8Test::CallLog().size();
    plain->Use();
    coloured->Use();
    const auto& log = D3D8Test::CallLog();
    ASSERT_EQ(log.size(), mark + 2);
    // These are the Direct3D 8 FVF codes: XYZ | NORMAL | TEX1 = 0x112, and the coloured layout
    // adds DIFFUSE (0x40) to give 0x152.
    EXPECT_EQ(log[mark].args[0], 0x112u);
    EXPECT_EQ(log[mark + 1].args[0], 0x152u);
}

TEST_F(RenderFixture, DrawsThatWouldReadPastTheirBuffersAreRefused)
{
    Make();
    std::unique_ptr<VertexBuffer> vertices(rs->CreateVertexBuffer(0, 1, 4));
    std::unique_ptr<IndexBuffer> indices(rs->CreateIndexBuffer(0, 6));
    const u32 quad[6] = {0, 1, 2, 0, 2, 3};
    indices->SetIndices(0, 6, quad);
    const u32 tooMany[4] = {1, 1, 1, 1};
    // The writes are clipped to the buffer's 6 slots, so only indices 4 and 5 become 1.
    indices->SetIndices(4, 4, tooMany); // only two fit
    EXPECT_EQ(indices->GetIndex(5), 1u);

    const std::size_t mark = D3D8Test::CallLog().size();
    rs->BeginScene();
    // A triangle list uses 3 indices per triangle, so 2 triangles need 6 and 3 need 9. A strip
    // uses the triangle count plus 2 indices, so 4 triangles need 6 and 5 need 7.
    rs->DrawIndexedPrimitive(PrimitiveTriangleList, indices.get(), vertices.get(), 2);  // fits
    rs->DrawIndexedPrimitive(PrimitiveTriangleList, indices.get(), vertices.get(), 3);  // 9 indices of 6
    rs->DrawIndexedPrimitive(PrimitiveTriangleStrip, indices.get(), vertices.get(), 4); // 6 indices: fits
    rs->DrawIndexedPrimitive(PrimitiveTriangleStrip, indices.get(), vertices.get(), 5); // 7 indices of 6
    indices->SetStartIndex(3);
    // From start index 3, two triangles would read indices 3..8, past the 6 that exist.
    rs->DrawIndexedPrimitive(PrimitiveTriangleList, indices.get(), vertices.get(), 2); // from 3: 9 of 6
    indices->SetStartIndex(0);
    const u32 beyond[1] = {4};
    // With 4 vertices the valid indices are 0..3, so index 4 makes the draw refused.
    indices->SetIndices(0, 1, beyond); // vertex 4 of 4
    rs->DrawIndexedPrimitive(PrimitiveTriangleList, indices.get(), vertices.get(), 2);
    rs->DrawIndexedPrimitive(PrimitiveTriangleList, indices.get(), vertices.get(), 0); // nothing, silently
    rs->EndScene();
    // Only the draws at 159 and 161 reach the device. The four refused draws each log an error.
    // The zero-triangle draw logs nothing. None of the refusals takes the device out of its ready
    // state.
    EXPECT_EQ(CallsSince(mark, D3D8Test::Call::DrawIndexedPrimitiveUP).size(), 2u);
    EXPECT_EQ(Errors().size(), 4u);
    EXPECT_TRUE(rs->IsDeviceReady());
}

} // namespace
