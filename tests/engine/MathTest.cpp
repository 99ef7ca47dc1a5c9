/*
 * Pins down the behaviour of the MathTypes helpers by example: tolerance edges of the float
 * comparisons, clamping and sign, conversions between float and integer points, vector
 * normalization, colour, rectangle overlap, the layout and multiplication order of Matrix4, its
 * in-place inverse, and quaternion conversion and blending. ExpectVec allows a small tolerance for
 * rounding in rotations, and FromRows fills a matrix element by element.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/MathTypes.h"

using namespace LumoraEngine;

namespace {

const f32 kPi = 3.14159265358979f;

// Compares each component within tol (default 1e-5), so that sin and cos rounding in rotated
// results passes.
void ExpectVec(const Vector3& v, f32 x, f32 y, f32 z, f32 tol = 1e-5f)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

// Copies the values into m[0], m[1], ... in the order given; callers pass exactly 16.
Matrix4 FromRows(std::initializer_list<f32> values)
{
    Matrix4 m;
    int i = 0;
    for (f32 v : values) {
        m.m[i++] = v;
    }
    return m;
}

} // namespace

TEST(MathScalars, TolerancesClampSign)
{
    // The difference must be below 0.0001: exactly 0.0001 is unequal and 0.00009 is equal, for
    // negative values too.
    EXPECT_FALSE(FloatEquals(0.0001f, 0.0f)); // strict
    EXPECT_TRUE(FloatEquals(0.00009f, 0.0f));
    EXPECT_TRUE(FloatEquals(-3.5f, -3.50005f));

    struct Case {
        f32 value, expected;
    } cases[] = {{1.5f, 1.0f}, {-2.0f, 0.0f}, {0.3f, 0.3f}, {0.0f, 0.0f}, {1.0f, 1.0f}};
    for (const Case& c : cases) {
        EXPECT_EQ(Clamp(0.0f, 1.0f, c.value), c.expected) << c.value;
        EXPECT_EQ(Clamp01(c.value), c.expected) << c.value;
    }
    EXPECT_EQ(Clamp(-3, 7, 9), 7);
    EXPECT_EQ(Clamp(-3, 7, -9), -3);
    EXPECT_EQ(Clamp(-3, 7, 2), 2);

    // Zero counts as positive, so Sign never returns 0.
    EXPECT_EQ(Sign(0.0f), 1.0f);
    EXPECT_EQ(Sign(-0.5f), -1.0f);
    EXPECT_EQ(Sign(2.0f), 1.0f);
    // 2 + (6 - 2) × 0.25 = 3.
    EXPECT_FLOAT_EQ(Lerp(2.0f, 6.0f, 0.25f), 3.0f);
}

TEST(MathVector2, ComparisonsAndConversions)
{
    // AllLess needs every component strictly smaller, and x is 1 against 1; AllLessOrEqual accepts
    // that.
    EXPECT_FALSE(Vector2(1, 1).AllLess(Vector2(1, 2)));
    EXPECT_TRUE(Vector2(1, 1).AllLessOrEqual(Vector2(1, 2)));
    EXPECT_TRUE(Vector2(0, 1).AllLess(Vector2(1, 2)));
    EXPECT_FALSE(Vector2(0, 0).NotEqual(Vector2(0.00009f, -0.00009f)));
    EXPECT_TRUE(Vector2(0, 0).NotEqual(Vector2(0, 0.0001f))); // "0.0001 or more"

    // Unsigned conversion: all bits set is a large positive float, not -1.
    const Vector2 big(UPoint(4294967295u, 0));
    // 4294967295 has no exact float; the nearest is 4294967296.
    EXPECT_EQ(big.x, 4294967296.0f);
    EXPECT_EQ(big.y, 0.0f);

    Vector2 fromPoint;
    fromPoint = Point(-3, 4);
    EXPECT_EQ(fromPoint.x, -3.0f);
    EXPECT_EQ(fromPoint.y, 4.0f);

    // Conversion truncates toward zero: 1.9 gives 1 and -1.9 gives -1.
    const Point p(Vector2(1.9f, -1.9f));
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.y, -1);
    const UPoint up(Vector2(3.99f, 0.5f));
    EXPECT_EQ(up.x, 3u);
    EXPECT_EQ(up.y, 0u);
    // Out-of-range and NaN input is defined (the x86 truncation's "indefinite" value).
    EXPECT_EQ(Point(Vector2(1e20f, std::nanf(""))).x, INT32_MIN);
    EXPECT_EQ(Point(Vector2(1e20f, std::nanf(""))).y, INT32_MIN);

    // (2, 4) × 3 = (6, 12), then / 2 = (3, 6).
    const Vector2 v = Vector2(2, 4) * 3 / 2;
    EXPECT_EQ(v.x, 3.0f);
    EXPECT_EQ(v.y, 6.0f);
    EXPECT_FLOAT_EQ(Vector2(3, 4).Length(), 5.0f);

    // At t = 0.5 the weights are 0.25, 0.5 and 0.25: x = 0 + 0.5 + 0.5 = 1 and y = 0 + 1 + 0 = 1.
    const Vector2 mid = QuadraticBezier(Vector2(0, 0), Vector2(1, 2), Vector2(2, 0), 0.5f);
    EXPECT_FLOAT_EQ(mid.x, 1.0f);
    EXPECT_FLOAT_EQ(mid.y, 1.0f);
    // x = 0 + 4 × 0.25 = 1 and y = 10 + 10 × 0.25 = 12.5.
    const Vector2 l = Lerp(Vector2(0, 10), Vector2(4, 20), 0.25f);
    EXPECT_FLOAT_EQ(l.x, 1.0f);
    EXPECT_FLOAT_EQ(l.y, 12.5f);
}

TEST(MathVector3, NormalizeAndProducts)
{
    struct Case {
        Vector3 in, out;
    } cases[] = {
        {Vector3(0, 0, 0), Vector3(0, 0, 0)},
        {Vector3(0.00001f, 0, 0), Vector3(0.00001f, 0, 0)}, // too short: left alone
        {Vector3(3, 4, 0), Vector3(0.6f, 0.8f, 0)},
        {Vector3(0, -2, 0), Vector3(0, -1, 0)},
    };
    for (const Case& c : cases) {
        Vector3 v = c.in;
        v.Normalize();
        ExpectVec(v, c.out.x, c.out.y, c.out.z);
        // Normalized returns a new vector, so it is checked on the unchanged const input.
        ExpectVec(c.in.Normalized(), c.out.x, c.out.y, c.out.z);
    }
    Vector3 s(0, 3, 4);
    // (0, 3, 4) has length 5, so scaling it to length 10 doubles it to (0, 6, 8).
    s.SetLength(10.0f);
    ExpectVec(s, 0, 6, 8);

    ExpectVec(CrossProduct(Vector3(1, 0, 0), Vector3(0, 1, 0)), 0, 0, 1);
    // 4 - 10 + 18 = 12.
    EXPECT_FLOAT_EQ(DotProduct(Vector3(1, 2, 3), Vector3(4, -5, 6)), 12.0f);
    ExpectVec(Lerp(Vector3(0, 0, 0), Vector3(2, 4, 8), 0.5f), 1, 2, 4);
    ExpectVec(Vector3(Vector2(1, 2)), 1, 2, 0);
    // Only the first three floats are read; the last two are ignored.
    const f32 vertex[5] = {7, 8, 9, 1, 1};
    ExpectVec(Vector3(vertex), 7, 8, 9);
}

TEST(MathColor, ConstructorsAndComparison)
{
    // With two arguments the first fills the colour channels checked here and the second is alpha.
    const Color grey(0.5f, 0.25f);
    EXPECT_EQ(grey.r, 0.5f);
    EXPECT_EQ(grey.b, 0.5f);
    EXPECT_EQ(grey.a, 0.25f);
    const Color zero;
    EXPECT_EQ(zero.a, 0.0f);
    // One argument fills all four channels; 0.00005 off is still equal, while 0.01 in alpha is
    // not.
    EXPECT_FALSE(Color(0.2f).NotEqual(Color(0.20005f, 0.2f, 0.2f, 0.2f)));
    EXPECT_TRUE(Color(0.2f).NotEqual(Color(0.2f, 0.2f, 0.2f, 0.21f)));
    const Color c = Vector4(1, 2, 3, 4);
    EXPECT_EQ(c.r, 1.0f);
    EXPECT_EQ(c.a, 4.0f);
}

TEST(MathColor, DotSumsInChannelOrder)
{
    // 1 + 1 + 0.5 + 0.5 = 3.
    EXPECT_EQ(Color(0.5f, 0.25f, 1.0f, 2.0f).Dot(Color(2.0f, 4.0f, 0.5f, 0.25f)), 3.0f);
    // In single precision 1e8 + 1 is 1e8: summed r, g, b, a the middle 1 is lost, the last one is kept.
    EXPECT_EQ(Color(1e8f, 1.0f, -1e8f, 1.0f).Dot(Color(1.0f)), 1.0f);
}

TEST(MathRect, OverlapAndIntersection)
{
    // Sharing only an edge overlaps; the intersection is the degenerate rectangle on that edge.
    const Rect a(Vector2(0, 0), Vector2(2, 2));
    // b begins at x = 2, exactly where a ends.
    const Rect b(Vector2(2, 0), Vector2(4, 1));
    EXPECT_TRUE(a.Overlaps(b));
    const Rect edge = a.Intersection(b);
    EXPECT_EQ(edge.min.x, 2.0f);
    EXPECT_EQ(edge.max.x, 2.0f);
    EXPECT_EQ(edge.max.y, 1.0f);
    EXPECT_EQ(edge.size.x, 0.0f);

    const Rect far(Vector2(5, 5), Vector2(6, 6));
    EXPECT_FALSE(a.Overlaps(far));
    const Rect none = a.Intersection(far);
    // With no overlap, the checked fields of the intersection come back as 0.
    EXPECT_EQ(none.min.x, 0.0f);
    EXPECT_EQ(none.max.y, 0.0f);

    // Integer corners keep float centre and half size.
    const IntRect r(Point(1, 2), Point(4, 4));
    // Centre ((1 + 4) / 2, (2 + 4) / 2) = (2.5, 3) and half width (4 - 1) / 2 = 1.5, with no
    // integer rounding.
    EXPECT_EQ(r.centre.x, 2.5f);
    EXPECT_EQ(r.centre.y, 3.0f);
    EXPECT_EQ(r.halfSize.x, 1.5f);
    // Larger of the minimums (3, 2), smaller of the maximums (4, 3).
    const IntRect i = r.Intersection(IntRect(Point(3, 0), Point(10, 3)));
    EXPECT_EQ(i.min.x, 3);
    EXPECT_EQ(i.min.y, 2);
    EXPECT_EQ(i.max.x, 4);
    EXPECT_EQ(i.max.y, 3);
}

TEST(MathMatrix, ConstructorsAndOrder)
{
    Matrix4 t;
    MatrixTranslation(&t, Vector3(1, 2, 3));
    ExpectVec(t.TransformPoint(Vector3(0, 0, 0)), 1, 2, 3);
    // The translation sits at the end of each of the first three rows, so points are transformed
    // as column vectors.
    EXPECT_EQ(t.m[3], 1.0f);
    EXPECT_EQ(t.m[7], 2.0f);
    EXPECT_EQ(t.m[11], 3.0f);

    // Translation * rotation rotates first, then translates.
    Matrix4 r;
    MatrixRotationZ(&r, kPi / 2);
    // Rotating (1, 0, 0) by 90° about z gives (0, 1, 0), and translating gives (1, 3, 3);
    // translating first gives (2, 2, 3), and rotating gives (-2, 2, 3).
    ExpectVec((t * r).TransformPoint(Vector3(1, 0, 0)), 1, 3, 3);
    ExpectVec((r * t).TransformPoint(Vector3(1, 0, 0)), -2, 2, 3);
    Matrix4 acc = t;
    // "*=" multiplies on the right, just as t * r does.
    acc *= r;
    EXPECT_TRUE(acc.Equals(t * r));

    Matrix4 s;
    MatrixScaling(&s, Vector3(2, 3, 4));
    ExpectVec(s.TransformPoint(Vector3(1, 1, 1)), 2, 3, 4);
    EXPECT_EQ(s.m[15], 1.0f);

    // Row 3 is not used: no perspective division.
    Matrix4 p = Matrix4::Identity();
    p.m[12] = 5.0f;
    p.m[15] = 2.0f;
    ExpectVec(p.TransformPoint(Vector3(1, 2, 3)), 1, 2, 3);

    Matrix4 tr = FromRows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    tr.Transpose();
    // Element [i][j] trades places with [j][i]; the diagonal 1, 6, 11, 16 stays.
    EXPECT_TRUE(tr.Equals(FromRows({1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16})));
}

TEST(MathMatrix, EqualsIsInclusive)
{
    Matrix4 a = Matrix4::Identity();
    Matrix4 b = a;
    // A difference of exactly 0.0001 counts as equal here, unlike the strict FloatEquals; 0.0002
    // does not.
    b.m[6] = 0.0001f;
    EXPECT_TRUE(a.Equals(b));
    EXPECT_FALSE(a.NotEqual(b));
    b.m[6] = 0.0002f;
    EXPECT_FALSE(a.Equals(b));
    EXPECT_TRUE(a.NotEqual(b));
}

TEST(MathMatrix, InverseTable)
{
    Matrix4 t;
    Matrix4 r;
    Matrix4 s;
    MatrixTranslation(&t, Vector3(3, -2, 7));
    MatrixRotationZ(&r, 0.7f);
    MatrixScaling(&s, Vector3(2, 0.5f, 4));
    const Matrix4 cases[] = {
        Matrix4::Identity(), t, r, s, t * r * s,
        FromRows({2, 1, 0, 1, 0, 3, 1, 0, 1, 0, 4, 2, 0, 1, 1, 5}),
    };
    for (const Matrix4& m : cases) {
        Matrix4 inv = m;
        // Inverse changes the matrix in place and returns a reference to it.
        const Matrix4& same = inv.Inverse();
        EXPECT_EQ(&same, &inv);
        EXPECT_TRUE((m * inv).Equals(Matrix4::Identity()));
        EXPECT_TRUE((inv * m).Equals(Matrix4::Identity()));
    }
    // A translation's inverse translates back.
    Matrix4 back = t;
    // The inverse of a translation by (3, -2, 7) takes that point back to the origin.
    back.Inverse();
    ExpectVec(back.TransformPoint(Vector3(3, -2, 7)), 0, 0, 0);

    // A singular matrix gives non-finite elements that fail every comparison.
    Matrix4 zero;
    MatrixScaling(&zero, Vector3(0, 0, 0));
    zero.Inverse();
    EXPECT_FALSE(zero.Equals(zero));
}

TEST(MathQuaternion, ToMatrixAndLerp)
{
    EXPECT_TRUE(Quaternion(0, 0, 0, 1).ToMatrix().Equals(Matrix4::Identity()));
    // With w = 2 the quaternion is not unit length, yet the result is still the identity: its
    // length is divided out.
    EXPECT_TRUE(Quaternion(0, 0, 0, 2).ToMatrix().Equals(Matrix4::Identity()));
    Matrix4 rz;
    MatrixRotationZ(&rz, kPi / 2);
    const f32 h = std::sin(kPi / 4);
    // A turn of θ about z is (0, 0, sin(θ/2), cos(θ/2)); for θ = π/2 that is sin and cos of π/4.
    EXPECT_TRUE(Quaternion(0, 0, h, std::cos(kPi / 4)).ToMatrix().Equals(rz));
    // Not unit length: still the pure rotation.
    Matrix4 out;
    Quaternion(0, 0, 3 * h, 3 * std::cos(kPi / 4)).ToMatrix(out);
    EXPECT_TRUE(out.Equals(rz));

    Quaternion id(5, 5, 5, 5);
    // Resets the quaternion in place and returns the pointer it was given.
    EXPECT_EQ(QuaternionIdentity(&id), &id);
    EXPECT_EQ(id.w, 1.0f);
    EXPECT_EQ(id.x, 0.0f);

    const Quaternion l = Lerp(Quaternion(0, 0, 0, 1), Quaternion(0, 0, 0, -1), 0.5f);
    // A plain average would give w = 0; getting 1 means the second quaternion, the same rotation
    // with its sign flipped, was negated first.
    EXPECT_EQ(l.w, 1.0f);
    const Quaternion m = Lerp(Quaternion(0, 0, 0, 1), Quaternion(0, 0, 1, 0), 0.5f);
    // Halfway gives (0, 0, 0.5, 0.5), whose length is about 0.707: the result is not normalized.
    EXPECT_FLOAT_EQ(m.z, 0.5f);
    EXPECT_FLOAT_EQ(m.w, 0.5f);
}
