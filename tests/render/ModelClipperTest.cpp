/*
 * Tests ModelClipper, which cuts a transformed mesh to a rectangular region in the xy plane and
 * gives back new vertices and indices. Helpers build coloured vertices, compare them within a
 * tolerance, and add up the area of the output triangles while checking that each one turns
 * counter-clockwise. ClipGeometry picks a method. A unit quad is clipped by moving its corners and
 * texture coordinates, other coloured meshes are cut triangle by triangle into a list, and plain
 * vertices are left alone. GetLocalMin and GetLocalMax give the region in the mesh's own space,
 * and each call replaces the previous results.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/ModelClipper.h"

using namespace LumoraEngine;

namespace {

// Builds a vertex facing +z; the colour defaults to 0xFFFFFFFF.
ColouredVertex V(f32 x, f32 y, f32 z = 0.0f, f32 u = 0.0f, f32 v = 0.0f, u32 color = 0xFFFFFFFFu)
{
    ColouredVertex out;
    out.position = Vector3(x, y, z);
    out.normal = Vector3(0, 0, 1);
    out.color = color;
    out.u = u;
    out.v = v;
    return out;
}

BoundingBox Region(f32 x0, f32 y0, f32 x1, f32 y1)
{
    return BoundingBox(Vector3(x0, y0, 0), Vector3(x1, y1, 0));
}

void ExpectVertex(const ColouredVertex& got, const ColouredVertex& want)
{
    // Position, normal and texture coordinates may differ by 1e-4, but the colour must match
    // exactly, because clipping copies it from one end of an edge instead of blending it.
    EXPECT_NEAR(got.position.x, want.position.x, 1e-4f);
    EXPECT_NEAR(got.position.y, want.position.y, 1e-4f);
    EXPECT_NEAR(got.position.z, want.position.z, 1e-4f);
    EXPECT_NEAR(got.normal.x, want.normal.x, 1e-4f);
    EXPECT_NEAR(got.normal.y, want.normal.y, 1e-4f);
    EXPECT_NEAR(got.normal.z, want.normal.z, 1e-4f);
    EXPECT_NEAR(got.u, want.u, 1e-4f);
    EXPECT_NEAR(got.v, want.v, 1e-4f);
    EXPECT_EQ(got.color, want.color);
}

f64 Cross(const ColouredVertex& a, const ColouredVertex& b, const ColouredVertex& c)
{
    // Gives twice the signed area of a-b-c in the xy plane, in double precision. It is positive
    // for counter-clockwise and zero when flat. For (1,1), (1,5), (5,1) it is 0*0 - 4*4 = -16, a
    // clockwise turn.
    return (f64(b.position.x) - a.position.x) * (f64(c.position.y) - a.position.y) -
           (f64(c.position.x) - a.position.x) * (f64(b.position.y) - a.position.y);
}

// Total area of the clipped triangles; every one must turn counter-clockwise (or be flat).
f64 ClippedArea(const ModelClipper& clipper)
{
    const auto& v = clipper.GetClippedVertices();
    const auto& ix = clipper.GetClippedIndices();
    EXPECT_EQ(ix.size() % 3, 0u);
    f64 area = 0.0;
    // Steps one whole triangle at a time; each must turn counter-clockwise within 1e-6, and adds
    // half its cross product to the total.
    for (size_t k = 0; k + 2 < ix.size(); k += 3) {
        EXPECT_LT(ix[k + 2], v.size());
        const f64 c = Cross(v[ix[k]], v[ix[k + 1]], v[ix[k + 2]]);
        EXPECT_GE(c, -1e-6);
        area += c / 2;
    }
    return area;
}

ModelClipper::Method ClipMesh(ModelClipper& clipper, const std::vector<ColouredVertex>& vertices,
                              const std::vector<u16>& indices, i32 kind = 0, const Matrix4& transform = Matrix4())
{
    // true declares the data to be ColouredVertex, and 2 is the index width in bytes for the u16
    // indices; the transform defaults to identity.
    return clipper.ClipGeometry(transform, kind, true, vertices.data(), static_cast<u32>(vertices.size()), indices.data(), 2,
                        static_cast<u32>(indices.size()));
}

} // namespace

TEST(ModelClipper, ContainsPointIncludesTheBorder)
{
    ModelClipper clipper(Region(0, 0, 10, 5));
    // Points on the border count as inside, on both the maximum and the minimum edges.
    EXPECT_TRUE(clipper.ContainsPoint(Vector2(10, 5)));
    EXPECT_TRUE(clipper.ContainsPoint(Vector2(0, 2.5f)));
    EXPECT_FALSE(clipper.ContainsPoint(Vector2(10.01f, 1)));
    EXPECT_FALSE(clipper.ContainsPoint(Vector2(5, -0.01f)));
    // SetClipRegion replaces the region, so points in the old one no longer count.
    clipper.SetClipRegion(Region(20, 20, 30, 30));
    EXPECT_FALSE(clipper.ContainsPoint(Vector2(5, 2)));
    EXPECT_TRUE(clipper.ContainsPoint(Vector2(20, 30)));
}

// The GUI quad: corners at 0 and 1 with texture coordinates equal to them, drawn as a strip.
TEST(ModelClipper, UnitQuadCases)
{
    Matrix4 move, scale;
    MatrixTranslation(&move, Vector3(100, 100, 0));
    MatrixScaling(&scale, Vector3(100, 100, 1));
    // With the quad scaled by 100 and moved by 100, a region edge at screen x becomes local (x -
    // 100) / 100, so the region 150..300 gives local x 0.5..2.
    const Matrix4 transform = move * scale; // the quad covers (100, 100) to (200, 200)

    struct Case {
        const char* what;
        BoundingBox region;
        Vector3 localMin, localMax;
        Vector2 corners[4]; // new x, y (= u, v) of corners (0,0), (1,0), (0,1), (1,1)
    } cases[] = {
        {"cut on the left", Region(150, 0, 300, 300), {0.5f, -1, 0}, {2, 2, 0},
         {{0.5f, 0}, {1, 0}, {0.5f, 1}, {1, 1}}},
        {"region inside the quad", Region(120, 130, 180, 170), {0.2f, 0.3f, 0}, {0.8f, 0.7f, 0},
         {{0.2f, 0.3f}, {0.8f, 0.3f}, {0.2f, 0.7f}, {0.8f, 0.7f}}},
        {"region covers the quad", Region(0, 0, 500, 500), {-1, -1, 0}, {4, 4, 0}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        // Beside the region: collapsed, then moved to one point (local min x, max(local min y, 0)).
        {"quad left of the region", Region(300, 110, 400, 200), {2, 0.1f, 0}, {3, 1, 0},
         {{2, 0.1f}, {2, 0.1f}, {2, 0.1f}, {2, 0.1f}}},
        {"quad above the region", Region(100, -300, 200, -200), {0, -4, 0}, {1, -3, 0},
         {{0, 0}, {0, 0}, {0, 0}, {0, 0}}},
    };
    const std::vector<ColouredVertex> quad = {V(0, 0, 0.5f, 0, 0, 0x11223344u), V(1, 0, 0.5f, 1, 0),
                                              V(0, 1, 0.5f, 0, 1), V(1, 1, 0.5f, 1, 1, 0x55667788u)};
    const std::vector<u16> strip = {0, 1, 2, 3};
    // Corner positions are clamped to the local region and the texture coordinates follow them,
    // while colour and z stay with each corner. In "region inside the quad", 120..180 by 130..170
    // becomes local 0.2..0.8 by 0.3..0.7.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModelClipper clipper(c.region);
        // Kind 1 is a strip; the unit quad keeps it, and the index list comes back unchanged.
        ASSERT_EQ(ClipMesh(clipper, quad, strip, 1, transform), ModelClipper::Method::UnitQuad);
        EXPECT_EQ(clipper.GetPrimitiveKind(), 1);
        EXPECT_NEAR(clipper.GetLocalMin().x, c.localMin.x, 1e-4f);
        EXPECT_NEAR(clipper.GetLocalMin().y, c.localMin.y, 1e-4f);
        EXPECT_NEAR(clipper.GetLocalMax().x, c.localMax.x, 1e-4f);
        EXPECT_NEAR(clipper.GetLocalMax().y, c.localMax.y, 1e-4f);
        EXPECT_EQ(clipper.GetClippedIndices(), std::vector<u32>({0, 1, 2, 3}));
        const auto& out = clipper.GetClippedVertices();
        ASSERT_EQ(out.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            ColouredVertex want = quad[i];
            want.position.x = want.u = c.corners[i].x;
            want.position.y = want.v = c.corners[i].y;
            ExpectVertex(out[i], want);
        }
    }

    // A list-drawn quad keeps its own kind too.
    ModelClipper clipper(Region(0, 0, 1000, 1000));
    // Two triangles over the same four corners, drawn as a list, are still seen as the unit quad.
    const std::vector<u16> list = {0, 1, 2, 2, 1, 3};
    ASSERT_EQ(ClipMesh(clipper, quad, list, 0, transform), ModelClipper::Method::UnitQuad);
    EXPECT_EQ(clipper.GetPrimitiveKind(), 0);
    EXPECT_EQ(clipper.GetClippedIndices().size(), 6u);
}

TEST(ModelClipper, PlainVerticesAreNotClipped)
{
    ModelClipper clipper(Region(0, 0, 10, 10));
    // A coloured triangle goes the General way and is kept whole when it lies inside the region.
    ASSERT_EQ(ClipMesh(clipper, {V(1, 1), V(5, 1), V(1, 5)}, {0, 1, 2}), ModelClipper::Method::General);
    EXPECT_EQ(clipper.GetClippedIndices().size(), 3u);

    const std::vector<PlainVertex> plain(3);
    const u16 indices[3] = {0, 1, 2};
    // false with PlainVertex data gives Method::None and no output.
    EXPECT_EQ(clipper.ClipGeometry(Matrix4(), 0, false, plain.data(), 3, indices, 2, 3), ModelClipper::Method::None);
    // Nothing left from the previous model either.
    EXPECT_TRUE(clipper.GetClippedVertices().empty());
    EXPECT_TRUE(clipper.GetClippedIndices().empty());
}

TEST(ModelClipper, TriangleInsideIsKeptAndTurnedCounterClockwise)
{
    ModelClipper clipper(Region(0, 0, 10, 10));
    // This triangle turns clockwise (cross -16), so the vertices are copied in order and the
    // indices swap the last two.
    const std::vector<ColouredVertex> cw = {V(1, 1, 3, 0.1f, 0.2f, 1), V(1, 5, 4, 0.3f, 0.4f, 2),
                                            V(5, 1, 5, 0.5f, 0.6f, 3)};
    ASSERT_EQ(ClipMesh(clipper, cw, {0, 1, 2}, 0), ModelClipper::Method::General);
    EXPECT_EQ(clipper.GetPrimitiveKind(), 0);
    ASSERT_EQ(clipper.GetClippedVertices().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        ExpectVertex(clipper.GetClippedVertices()[i], cw[i]);
    }
    EXPECT_EQ(clipper.GetClippedIndices(), std::vector<u32>({0, 2, 1}));

    // Counter-clockwise stays as it is; a corner on the border counts as inside.
    ASSERT_EQ(ClipMesh(clipper, {V(0, 0), V(10, 0), V(0, 10)}, {0, 1, 2}, 1), ModelClipper::Method::General);
    EXPECT_EQ(clipper.GetPrimitiveKind(), 0);
    EXPECT_EQ(clipper.GetClippedVertices().size(), 3u);
    EXPECT_EQ(clipper.GetClippedIndices(), std::vector<u32>({0, 1, 2}));
}

TEST(ModelClipper, CornerInsideWithTwoBeyondOneSide)
{
    ModelClipper clipper(Region(0, 0, 10, 10));
    // a is inside; b and c lie beyond the right side at x = 10.
    ColouredVertex a = V(5, 5, 0, 0, 0, 0xA);
    ColouredVertex b = V(15, 3, 2, 1, 1, 0xB);
    ColouredVertex c = V(15, 7, 4, 1, 0, 0xC);
    b.normal = Vector3(0, 1, 1);
    ClipMesh(clipper, {a, b, c}, {0, 1, 2});
    const auto& out = clipper.GetClippedVertices();
    ASSERT_EQ(out.size(), 3u);
    ExpectVertex(out[0], a);
    // Edge a-b meets x = 10 halfway, at y 4, z 1, u and v 0.5, with the normal halfway between
    // (0,0,1) and (0,1,1) and not normalized.
    ColouredVertex ab = V(10, 4, 1, 0.5f, 0.5f, 0xA); // colour of the edge's start
    ab.normal = Vector3(0, 0.5f, 1);
    ExpectVertex(out[1], ab);
    // Edge c-a also meets x = 10 halfway, at y 6, z 2, u 0.5 and v 0, and takes c's colour because
    // c is the start of that edge.
    ExpectVertex(out[2], V(10, 6, 2, 0.5f, 0, 0xC));
    EXPECT_EQ(clipper.GetClippedIndices(), std::vector<u32>({0, 1, 2}));
}

TEST(ModelClipper, TouchingEndsAddNoCrossing)
{
    ModelClipper clipper(Region(0, 0, 10, 10));
    // a on the right side, b beyond it: the edge a-b only touches the side at a.
    ClipMesh(clipper, {V(10, 5), V(15, 5), V(5, 8)}, {0, 1, 2});
    const auto& out = clipper.GetClippedVertices();
    ASSERT_EQ(out.size(), 3u);
    ExpectVertex(out[0], V(10, 5));
    // Edge b-c meets x = 10 halfway between (15,5) and (5,8), at y 6.5.
    ExpectVertex(out[1], V(10, 6.5f));
    ExpectVertex(out[2], V(5, 8));

    // Touching the rectangle from outside at one point leaves nothing.
    ClipMesh(clipper, {V(10, 10), V(15, 12), V(12, 15)}, {0, 1, 2});
    EXPECT_TRUE(clipper.GetClippedIndices().empty());
}

TEST(ModelClipper, StripsAndListsAreWalkedByTheirKind)
{
    ModelClipper clipper(Region(0, 0, 10, 10));
    const std::vector<ColouredVertex> v = {V(1, 1, 0, 0, 0, 0), V(2, 1, 0, 0, 0, 1), V(1, 2, 0, 0, 0, 2),
                                           V(2, 2, 0, 0, 0, 3)};
    // The strip's two triangles are copied with their own vertices, six in all. The first turns
    // counter-clockwise (cross +1) and keeps its order. The second, (2,1), (1,2), (2,2), has cross
    // -1 and is written as 3, 5, 4. Each covers 0.5.
    ClipMesh(clipper, v, {0, 1, 2, 3}, 1); // triangles (0, 1, 2) and (1, 2, 3)
    std::vector<u32> colours;
    for (const ColouredVertex& o : clipper.GetClippedVertices()) {
        colours.push_back(o.color);
    }
    EXPECT_EQ(colours, std::vector<u32>({0, 1, 2, 1, 2, 3}));
    EXPECT_EQ(clipper.GetClippedIndices(), std::vector<u32>({0, 1, 2, 3, 5, 4}));
    EXPECT_NEAR(ClippedArea(clipper), 1.0, 1e-6);

    // In list kind the four indices give one triangle, and the leftover index is ignored.
    ClipMesh(clipper, v, {0, 1, 2, 3}, 0); // a list: one whole triangle, the rest ignored
    EXPECT_EQ(clipper.GetClippedIndices().size(), 3u);
    // Two strip indices make no triangle.
    ClipMesh(clipper, v, {0, 1}, 1);
    EXPECT_TRUE(clipper.GetClippedVertices().empty());

    // 32-bit indices; a triangle naming a vertex that does not exist is skipped.
    const u32 wide[6] = {0, 1, 2, 1, 2, 70000};
    // With 4-byte indices the second triangle names vertex 70000 when there are only 4, so only
    // the first triangle is output.
    clipper.ClipGeometry(Matrix4(), 0, true, v.data(), 4, wide, 4, 6);
    EXPECT_EQ(clipper.GetClippedVertices().size(), 3u);
}

// The overlap of a triangle with the region, whatever its shape: corners of the region that lie
// inside the triangle belong to it, and attributes follow the triangle's plane there.
TEST(ModelClipper, OverlapIncludesRegionCorners)
{
    ModelClipper clipper(Region(0, 0, 10, 10));
    // z and u grow with x, v with y: linear attributes stay exact at every new vertex.
    const auto P = [](f32 x, f32 y) { return V(x, y, x, x / 20, y / 20); };

    struct Case {
        const char* what;
        ColouredVertex a, b, c;
        f64 area;
        u32 triangles;
    } cases[] = {
        {"over the top right corner", P(5, 12), P(12, 5), P(12, 12), 4.5, 1},
        {"around the whole region", P(-10, -10), P(30, -10), P(-10, 30), 100.0, 2},
        {"clockwise around the region", P(-10, -10), P(-10, 30), P(30, -10), 100.0, 2},
        {"across two opposite sides", P(-5, 2), P(15, 2), P(-5, 6), 20.0, 2},
        {"wholly outside", P(11, 0), P(20, 0), P(11, 9), 0.0, 0},
    };
    // For "over the top right corner" the overlap is the triangle (7,10), (10,7), (10,10) cut off
    // by x + y = 17, with area 4.5. For "across two opposite sides" the long edge runs from y 5 at
    // x 0 to y 3 at x 10. That leaves a trapezoid above y 2 of area 10 * (3 + 1) / 2 = 20. The
    // clockwise case still gives a positive area.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClipMesh(clipper, {c.a, c.b, c.c}, {0, 1, 2});
        EXPECT_NEAR(ClippedArea(clipper), c.area, 1e-4);
        EXPECT_EQ(clipper.GetClippedIndices().size(), c.triangles * 3);
        for (const ColouredVertex& o : clipper.GetClippedVertices()) {
            EXPECT_TRUE(clipper.ContainsPoint(Vector2(o.position.x, o.position.y)));
            EXPECT_NEAR(o.position.z, o.position.x, 1e-4f);
            EXPECT_NEAR(o.u, o.position.x / 20, 1e-5f);
            EXPECT_NEAR(o.v, o.position.y / 20, 1e-5f);
        }
    }

    // The region's corner itself is one of the vertices.
    ClipMesh(clipper, {P(5, 12), P(12, 5), P(12, 12)}, {0, 1, 2});
    bool corner = false;
    for (const ColouredVertex& o : clipper.GetClippedVertices()) {
        // Compared exactly, so the corner must carry the region's coordinates unchanged.
        corner = corner || (o.position.x == 10 && o.position.y == 10);
    }
    EXPECT_TRUE(corner);
}

TEST(ModelClipper, GeneralMethodWorksInModelSpace)
{
    Matrix4 move, scale;
    MatrixTranslation(&move, Vector3(100, 0, 0));
    MatrixScaling(&scale, Vector3(2, 2, 1));
    ModelClipper clipper(Region(100, 0, 110, 10));
    // Scaling by 2 and then moving by 100 turns the region 100..110 by 0..10 into local 0..5 by
    // 0..5.
    ClipMesh(clipper, {V(0, 0), V(20, 0), V(0, 20)}, {0, 1, 2}, 0, move * scale);
    EXPECT_NEAR(clipper.GetLocalMin().x, 0, 1e-4f);
    EXPECT_NEAR(clipper.GetLocalMax().x, 5, 1e-4f);
    EXPECT_NEAR(clipper.GetLocalMax().y, 5, 1e-4f);
    // The triangle x + y <= 20 covers the whole local square, and the area is 25 in model units,
    // so the output stays in model space and is not moved to the screen.
    EXPECT_NEAR(ClippedArea(clipper), 25.0, 1e-4);

    // A mesh wholly outside leaves empty results.
    clipper.SetClipRegion(Region(500, 500, 600, 600));
    ClipMesh(clipper, {V(0, 0), V(20, 0), V(0, 20)}, {0, 1, 2}, 0, move * scale);
    EXPECT_TRUE(clipper.GetClippedVertices().empty());
    EXPECT_TRUE(clipper.GetClippedIndices().empty());
}
