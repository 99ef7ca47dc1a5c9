/*
 * Checks the engine's bounding box, plane, ray and point-in-triangle geometry with GoogleTest.
 * Small helpers build rotation and translation matrices and compare vectors per component within a
 * tolerance. The box tests keep local corners (GetMin, GetMax) apart from world corners derived
 * through the box's transform. They also follow the saved-transform slot through SetTransform,
 * ApplyTransform, Set, Merge and RestoreTransform. The other cases pin edge behaviour: touching
 * boxes, zero-length segments, degenerate planes, rays parallel to a plane and points on triangle
 * edges.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/BoundingBox.h"

using namespace LumoraEngine;

namespace {

const f32 kPi = 3.14159265358979f;

// The default tolerance suits unit-scale values; far coordinates need a looser one, because a
// float near 300000 has a spacing of about 0.03.
void ExpectVec(const Vector3& v, f32 x, f32 y, f32 z, f32 tol = 1e-4f)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

// Wraps the out-parameter builder so a matrix can be passed inline.
Matrix4 RotationZ(f32 angle)
{
    Matrix4 m;
    MatrixRotationZ(&m, angle);
    return m;
}

Matrix4 Translation(const Vector3& v)
{
    Matrix4 m;
    MatrixTranslation(&m, v);
    return m;
}

} // namespace

TEST(BoundingBox, DerivedFieldsAndTransform)
{
    // Centre and half size are both (1,2,3), and the radius is the length of the half size: sqrt(1
    // + 4 + 9) = sqrt(14).
    BoundingBox box(Vector3(0, 0, 0), Vector3(2, 4, 6));
    ExpectVec(box.GetCentre(), 1, 2, 3);
    ExpectVec(box.GetHalfSize(), 1, 2, 3);
    EXPECT_FLOAT_EQ(box.GetRadius(), std::sqrt(14.0f));
    EXPECT_TRUE(box.GetTransform().Equals(Matrix4::Identity()));

    // A quarter turn about z maps (x,y) to (-y,x), so x in [0,2] and y in [0,4] become x in [-4,0]
    // and y in [0,2]; z keeps [0,6].
    box.SetTransform(RotationZ(kPi / 2));
    ExpectVec(box.GetWorldMin(), -4, 0, 0);
    ExpectVec(box.GetWorldMax(), 0, 2, 6);
    ExpectVec(box.GetMin(), 0, 0, 0); // local corners stay

    // ApplyTransform pre-multiplies; Save/Restore bring a transform back.
    box.SaveTransform();
    box.ApplyTransform(Translation(Vector3(10, 0, 0)));
    // -4 + 10 = 6, so the translation acts after the stored rotation.
    ExpectVec(box.GetWorldMin(), 6, 0, 0);
    box.RestoreTransform();
    ExpectVec(box.GetWorldMin(), -4, 0, 0);

    // Set without transform resets both transforms.
    box.Set(Vector3(1, 1, 1), Vector3(2, 2, 2));
    EXPECT_TRUE(box.GetTransform().Equals(Matrix4::Identity()));
    box.RestoreTransform();
    // After Set, the restored transform is the identity, so the world min equals the new local
    // min.
    ExpectVec(box.GetWorldMin(), 1, 1, 1);
}

// Coordinates beyond 100000 are enclosed, not cut at the start values of the fold.
TEST(BoundingBox, FarCoordinatesAreEnclosed)
{
    BoundingBox box(Vector3(0, 0, 0), Vector3(1, 1, 1));
    box.SetTransform(Translation(Vector3(200000, -300000, 0)));
    // At this magnitude a float's spacing is about 0.03, hence the 0.05 tolerance.
    ExpectVec(box.GetWorldMin(), 200000, -300000, 0, 0.05f);
    ExpectVec(box.GetWorldMax(), 200001, -299999, 1, 0.05f);

    const Vector3 points[] = {Vector3(150000, 5, 5), Vector3(160000, 6, 7)};
    const BoundingBox fromPoints(2, points);
    ExpectVec(fromPoints.GetWorldMin(), 150000, 5, 5);
    ExpectVec(fromPoints.GetWorldMax(), 160000, 6, 7);

    const BoundingBox boxes[] = {BoundingBox(Vector3(120000, 0, 0), Vector3(130000, 1, 1)),
                                 BoundingBox(Vector3(110000, -1, 0), Vector3(125000, 0, 2))};
    const BoundingBox fromBoxes(2, boxes);
    ExpectVec(fromBoxes.GetWorldMin(), 110000, -1, 0);
    ExpectVec(fromBoxes.GetWorldMax(), 130000, 1, 2);

    // No input at all leaves an empty (inverted) box that contains nothing.
    const BoundingBox empty(0, static_cast<const Vector3*>(nullptr));
    EXPECT_FALSE(empty.Contains(Vector3(0, 0, 0)));
}

TEST(BoundingBox, BuildersMergeScaleLerp)
{
    // Read as x,y,z triples (1,2,3), (-1,5,0) and (0,0,9), giving min (-1,0,0) and max (1,5,9).
    const f32 packed[] = {1, 2, 3, -1, 5, 0, 0, 0, 9};
    const BoundingBox fromFloats(3, packed);
    ExpectVec(fromFloats.GetMin(), -1, 0, 0);
    ExpectVec(fromFloats.GetMax(), 1, 5, 9);

    BoundingBox a(Vector3(0, 0, 0), Vector3(1, 1, 1));
    a.SetTransform(Translation(Vector3(5, 0, 0)));
    const BoundingBox b(Vector3(-1, -1, -1), Vector3(0, 0, 0));
    // Merge joins a's world extent, x from 5 to 6, with b's, x from -1 to 0. It folds the
    // transform into the local corners and leaves the identity.
    a.Merge(b);
    ExpectVec(a.GetMin(), -1, -1, -1);
    ExpectVec(a.GetMax(), 6, 1, 1);
    EXPECT_TRUE(a.GetTransform().Equals(Matrix4::Identity()));
    a.RestoreTransform(); // the saved transform is the identity as well
    ExpectVec(a.GetWorldMax(), 6, 1, 1);

    // Scaling is about the centre: centre 1 with half size 1 becomes half size 2, so the box spans
    // -1 to 3.
    const BoundingBox s = BoundingBox(Vector3(0, 0, 0), Vector3(2, 2, 2)).Scaled(2.0f);
    ExpectVec(s.GetWorldMin(), -1, -1, -1);
    ExpectVec(s.GetWorldMax(), 3, 3, 3);

    // Centres 1 and 12 and half sizes 1 and 2 meet halfway at 6.5 and 1.5, so the max is 6.5 + 1.5
    // = 8, as the copy checks.
    const BoundingBox l = Lerp(BoundingBox(Vector3(0, 0, 0), Vector3(2, 2, 2)),
                               BoundingBox(Vector3(10, 10, 10), Vector3(14, 14, 14)), 0.5f);
    ExpectVec(l.GetCentre(), 6.5f, 6.5f, 6.5f);
    ExpectVec(l.GetHalfSize(), 1.5f, 1.5f, 1.5f);

    BoundingBox copy;
    copy.Assign(l);
    ExpectVec(copy.GetWorldMax(), 8, 8, 8);
}

TEST(BoundingBox, CornersAndFacePlanes)
{
    const BoundingBox box(Vector3(0, 0, 0), Vector3(2, 4, 6));
    // The cases show that index bit 4 picks max x, bit 1 picks max y and bit 2 picks max z.
    // Indices outside 0 to 7, such as 8 and -1, give the centre.
    struct Case {
        i32 index;
        Vector3 corner;
    } cases[] = {{0, Vector3(0, 0, 0)}, {1, Vector3(0, 4, 0)}, {2, Vector3(0, 0, 6)}, {4, Vector3(2, 0, 0)},
                 {7, Vector3(2, 4, 6)}, {8, Vector3(1, 2, 3)}, {-1, Vector3(1, 2, 3)}};
    for (const Case& c : cases) {
        ExpectVec(box.GetCorner(c.index), c.corner.x, c.corner.y, c.corner.z);
    }
    // Face planes pass through the face centre and point into the box.
    for (i32 k = 0; k < 6; ++k) {
        const Plane p = box.GetFacePlane(k);
        EXPECT_GT(p.DistanceTo(box.GetCentre()), 0.0f) << k;
    }
    // Face 0 is the min-x face with normal +x; face 5 is the max-z face with normal -z.
    const Plane minusX = box.GetFacePlane(0);
    ExpectVec(minusX.GetNormal(), 1, 0, 0);
    EXPECT_NEAR(minusX.DistanceTo(Vector3(0, 3, 3)), 0.0f, 1e-6f);
    const Plane plusZ = box.GetFacePlane(5);
    ExpectVec(plusZ.GetNormal(), 0, 0, -1);
    EXPECT_NEAR(plusZ.DistanceTo(Vector3(1, 1, 6)), 0.0f, 1e-6f);
}

TEST(BoundingBox, ContainmentAndIntersections)
{
    const BoundingBox box(Vector3(0, 0, 0), Vector3(2, 2, 2));
    // Bounds are inclusive: a point on the surface counts as inside.
    EXPECT_TRUE(box.Contains(Vector3(2, 1, 0)));     // on the surface
    EXPECT_FALSE(box.Contains(Vector3(2.01f, 1, 1)));
    // ContainsXY ignores z, so (2,2) sits on the box's corner edge and counts.
    EXPECT_TRUE(box.ContainsXY(Vector2(2, 2)));
    EXPECT_FALSE(box.ContainsXY(Vector2(-0.1f, 1)));

    EXPECT_TRUE(box.Intersects(BoundingBox(Vector3(2, 0, 0), Vector3(3, 1, 1)))); // touching
    EXPECT_FALSE(box.Intersects(BoundingBox(Vector3(2.1f, 0, 0), Vector3(3, 1, 1))));

    // Centre (3,1,1) is exactly 1 from the face x = 2, and touching counts. (3,3,1) is sqrt(2)
    // from the edge point (2,2,1), which is more than the radius.
    EXPECT_TRUE(box.IntersectsSphere(Vector3(3, 1, 1), 1.0f));
    EXPECT_FALSE(box.IntersectsSphere(Vector3(3, 3, 1), 1.0f)); // corner distance sqrt 2
    EXPECT_TRUE(box.IntersectsSphere(Vector3(1, 1, 1), 0.0f));

    // The sphere test uses the local corners, not the transformed ones.
    BoundingBox moved = box;
    moved.SetTransform(Translation(Vector3(100, 0, 0)));
    // The sphere at (1,1,1) is 100 units from the moved box, yet it still hits.
    EXPECT_TRUE(moved.IntersectsSphere(Vector3(1, 1, 1), 0.1f));

    // direction is the whole offset to the end point: (-3,1,1) + (2,0,0) ends at x = -1, short of
    // the box, while (-2,1,1) + (2,0,0) ends on the face x = 0.
    struct Segment {
        Vector3 origin, direction;
        bool hit;
    } segments[] = {
        {Vector3(-1, 1, 1), Vector3(4, 0, 0), true},     // through
        {Vector3(-3, 1, 1), Vector3(2, 0, 0), false},    // stops short
        {Vector3(-2, 1, 1), Vector3(2, 0, 0), true},     // ends on the face
        {Vector3(-1, -1, 1), Vector3(4, 4, 0), true},    // diagonal through
        {Vector3(-1, 3.5f, 1), Vector3(4, -1, 0), false},// passes above
        {Vector3(1, 1, 1), Vector3(0, 0, 0), true},      // zero length inside
        {Vector3(5, 1, 1), Vector3(0, 0, 0), false},     // zero length outside
    };
    for (const Segment& s : segments) {
        EXPECT_EQ(box.IntersectsSegment(Ray(s.origin, s.direction)), s.hit)
            << s.origin.x << "," << s.origin.y << " + " << s.direction.x << "," << s.direction.y;
    }
}

TEST(Plane, ConstructionAndDistances)
{
    // Three points on z = 1 give normal (0,0,1) and d = -1. The point at z = 3 is then 2 away, and
    // its projection drops to z = 1.
    const Plane p(Vector3(0, 0, 1), Vector3(1, 0, 1), Vector3(0, 1, 1));
    ExpectVec(p.GetNormal(), 0, 0, 1);
    EXPECT_FLOAT_EQ(p.GetD(), -1.0f);
    EXPECT_FLOAT_EQ(p.DistanceTo(Vector3(5, 5, 3)), 2.0f);
    ExpectVec(p.ProjectPoint(Vector3(5, 5, 3)), 5, 5, 1);

    // The coefficients are divided by the normal length 2: (0,0,2,-4) becomes c = 1, d = -2.
    const Plane q(0, 0, 2, -4);
    EXPECT_FLOAT_EQ(q.GetC(), 1.0f);
    EXPECT_FLOAT_EQ(q.GetD(), -2.0f);
    // The first argument is the normal, (0,3,0) normalised to b = 1, and the second is a point on
    // y = 2, so d = -2 and y = -1 lies at -1 - 2 = -3.
    const Plane r(Vector3(0, 3, 0), Vector3(0, 2, 0));
    EXPECT_FLOAT_EQ(r.GetB(), 1.0f);
    EXPECT_FLOAT_EQ(r.DistanceTo(Vector3(0, -1, 0)), -3.0f);

    // Collinear points: zero normal and distance; every distance is 0.
    const Plane degenerate(Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(2, 2, 2));
    ExpectVec(degenerate.GetNormal(), 0, 0, 0);
    EXPECT_EQ(degenerate.GetD(), 0.0f);
    EXPECT_EQ(degenerate.DistanceTo(Vector3(3, -7, 9)), 0.0f);
}

TEST(Plane, RayIntersection)
{
    const Plane ground(0, 1, 0, 0);
    // t is measured in direction lengths, so direction -2 gives 2.5. written tells whether
    // Intersect stores t on a miss: a start on the plane stores 0, a ray pointing away stores a
    // negative t, and a parallel ray leaves t untouched.
    struct Case {
        Vector3 origin, direction;
        bool hit;
        bool written;
        f32 t;
    } cases[] = {
        {Vector3(0, 5, 0), Vector3(0, -1, 0), true, true, 5.0f},
        {Vector3(0, 5, 0), Vector3(0, -2, 0), true, true, 2.5f},
        {Vector3(0, 0, 0), Vector3(0, -1, 0), false, true, 0.0f},  // starts on the plane
        {Vector3(0, 5, 0), Vector3(0, 1, 0), false, true, -5.0f},  // points away
        {Vector3(0, 5, 0), Vector3(1, 0, 0), false, false, 0.0f},  // parallel
    };
    for (const Case& c : cases) {
        // The sentinel 123 shows whether t was written.
        f32 t = 123.0f;
        EXPECT_EQ(ground.Intersect(Ray(c.origin, c.direction), t), c.hit);
        EXPECT_FLOAT_EQ(t, c.written ? c.t : 123.0f);
    }
}

TEST(Ray, PointsAndTransform)
{
    Ray ray(Vector3(1, 0, 0), Vector3(0, 3, 4));
    // (1,0,0) + 2 * (0,3,4) = (1,6,8); the direction length is 5, so it normalises to (0,0.6,0.8).
    ExpectVec(ray.GetPoint(2.0f), 1, 6, 8);
    ray.NormalizeDirection();
    ExpectVec(ray.GetDirection(), 0, 0.6f, 0.8f);

    Matrix4 s;
    MatrixScaling(&s, Vector3(2, 2, 2));
    // In translation * scale, the origin is scaled to (2,0,0) and then moved to (2,0,10). The
    // direction takes only the scale part.
    const Ray moved = (Translation(Vector3(0, 0, 10)) * s).TransformRay(Ray(Vector3(1, 0, 0), Vector3(0, 1, 0)));
    ExpectVec(moved.GetOrigin(), 2, 0, 10);
    ExpectVec(moved.GetDirection(), 0, 2, 0); // length follows the scale, not the translation
}

TEST(PointInTriangle, CornersEdgesAndPlanes)
{
    struct Tri {
        Vector3 a, b, c;
    } tris[] = {
        {Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(0, 4, 0)}, // xy plane
        {Vector3(0, 0, 0), Vector3(0, 4, 0), Vector3(0, 0, 4)}, // yz plane
        {Vector3(0, 0, 0), Vector3(0, 0, 4), Vector3(4, 0, 0)}, // xz plane
    };
    // Each triangle lies in a different axis plane, so the test is checked whichever axis its
    // normal lies on. Vertices, an edge midpoint and the centroid count as inside. b + c lies past
    // the far edge, and a - b lies on edge ab's line beyond a.
    for (const Tri& t : tris) {
        const Plane plane(t.a, t.b, t.c);
        const Vector3 mid = (t.a + t.b) * 0.5f;
        EXPECT_TRUE(PointInTriangle(plane, t.a, t.b, t.c, t.a));
        EXPECT_TRUE(PointInTriangle(plane, t.a, t.b, t.c, t.b));
        EXPECT_TRUE(PointInTriangle(plane, t.a, t.b, t.c, t.c));
        EXPECT_TRUE(PointInTriangle(plane, t.a, t.b, t.c, mid));
        EXPECT_TRUE(PointInTriangle(plane, t.a, t.b, t.c, (t.a + t.b + t.c) / 3.0f));
        EXPECT_FALSE(PointInTriangle(plane, t.a, t.b, t.c, t.b + t.c));
        EXPECT_FALSE(PointInTriangle(plane, t.a, t.b, t.c, t.a - t.b));
    }
}
