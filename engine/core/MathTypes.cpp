/*
 * Scalar helpers, 2D and 3D vectors, colours, integer points, rectangles, 4x4 matrices and
 * quaternions. Matrices hold 16 floats row by row with the translation in elements 3, 7 and 11,
 * and they transform a point as a column vector (row dotted with x, y, z, 1). So Multiply, the
 * Matrix* builders and Quaternion::ToMatrix all follow one convention. Float-to-integer
 * conversions go through TruncateToI32 and TruncateToU32, which give fixed results for NaN and
 * out-of-range input.
 */
#include "engine/core/MathTypes.h"

#include <cmath>
#include <cstdint>

namespace LumoraEngine {

namespace {

// Float to unsigned 32-bit: truncated through 64 bits and wrapped, as the 32-bit runtime did.
u32 TruncateToU32(f32 v)
{
    // The bounds are 2^63 with strict tests, so NaN and anything outside the i64 range give 0 and
    // the cast below stays defined. Inside the range, negatives wrap: -1.0f becomes 4294967295,
    // and 5e9f becomes 705032704.
    if (!(v > -9223372036854775808.0f && v < 9223372036854775808.0f)) {
        return 0;
    }
    return static_cast<u32>(static_cast<u64>(static_cast<i64>(v)));
}

} // namespace

i32 TruncateToI32(f64 v)
{
    // Truncation toward zero keeps anything strictly between these bounds inside i32, so
    // -2147483648.9 still gives INT32_MIN as a value, and 3e9 or NaN fail the test and also give
    // INT32_MIN.
    if (!(v > -2147483649.0 && v < 2147483648.0)) {
        return INT32_MIN;
    }
    return static_cast<i32>(v);
}

// Scalars ----------------------------------------------------------------------------------------

bool FloatEquals(f32 a, f32 b) { return std::fabs(a - b) < kEpsilon; }

// The bounds come first and the value last. Nothing checks that minValue <= maxValue: with min 5
// and max 1, a value of 3 gives 5 and a value of 7 gives 1. A NaN value passes both tests and
// comes back unchanged.
f32 Clamp(f32 minValue, f32 maxValue, f32 value)
{
    if (minValue > value) {
        return minValue;
    }
    if (maxValue < value) {
        return maxValue;
    }
    return value;
}

i32 Clamp(i32 minValue, i32 maxValue, i32 value)
{
    if (minValue > value) {
        return minValue;
    }
    if (maxValue < value) {
        return maxValue;
    }
    return value;
}

// A NaN value fails both tests and is returned as NaN.
f32 Clamp01(f32 value)
{
    if (value < 0.0f) {
        return 0.0f;
    }
    if (value > 1.0f) {
        return 1.0f;
    }
    return value;
}

// This form returns b exactly at t = 1 and a exactly at t = 0.
f32 Lerp(f32 a, f32 b, f32 t) { return (1.0f - t) * a + t * b; }

// Zero, negative zero and NaN all give 1.
f32 Sign(f32 value) { return value < 0.0f ? -1.0f : 1.0f; }

// Gives a when the two are equal or when b is NaN.
f32 Min(f32 a, f32 b) { return b < a ? b : a; }

i32 Max(i32 a, i32 b) { return a < b ? b : a; }

f32 Sqrt(f32 value) { return std::sqrt(value); }

// Vector2 ----------------------------------------------------------------------------------------

Vector2::Vector2(const UPoint& p) : x(static_cast<f32>(p.x)), y(static_cast<f32>(p.y)) {}

Vector2& Vector2::operator=(const Point& p)
{
    x = static_cast<f32>(p.x);
    y = static_cast<f32>(p.y);
    return *this;
}

void Vector2::AssignXY(const Vector3& v)
{
    x = v.x;
    y = v.y;
}

f32 Vector2::Length() const { return std::sqrt(x * x + y * y); }

bool Vector2::NotEqual(const Vector2& o) const
{
    return std::fabs(x - o.x) >= kEpsilon || std::fabs(y - o.y) >= kEpsilon;
}

Vector2 Lerp(const Vector2& a, const Vector2& b, f32 t) { return a * (1.0f - t) + b * t; }

// Bernstein weights (1-t)², 2t(1-t) and t². At t = 0.5 these are 0.25, 0.5 and 0.25.
Vector2 QuadraticBezier(const Vector2& p0, const Vector2& p1, const Vector2& p2, f32 t)
{
    const f32 u = 1.0f - t;
    return p0 * (u * u) + p1 * (2.0f * t * u) + p2 * (t * t);
}

// Vector3 ----------------------------------------------------------------------------------------

f32 Vector3::Length() const { return std::sqrt(LengthSquared()); }

void Vector3::SetLength(f32 length)
{
    // q is the factor by which the vector is too long. For (3,4,0) with length 10, q = 5 / 10 =
    // 0.5, so the result is (6,8,0). A zero vector gives q = 0 and stays unchanged.
    const f32 q = Length() / length;
    if (std::fabs(q) < kEpsilon) {
        return;
    }
    x /= q;
    y /= q;
    z /= q;
}

Vector3 Vector3::Normalized() const
{
    // Works on a copy, so *this is untouched.
    Vector3 v = *this;
    v.Normalize();
    return v;
}

f32 DotProduct(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vector3 CrossProduct(const Vector3& a, const Vector3& b)
{
    // Right-handed: (1,0,0) × (0,1,0) gives (0,0,1).
    return Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

Vector3 Lerp(const Vector3& a, const Vector3& b, f32 t) { return a * (1.0f - t) + b * t; }

// Colour and integer records ---------------------------------------------------------------------

bool Color::NotEqual(const Color& o) const
{
    return !FloatEquals(r, o.r) || !FloatEquals(g, o.g) || !FloatEquals(b, o.b) || !FloatEquals(a, o.a);
}

f32 Color::Dot(const Color& o) const
{
    f32 sum = r * o.r;
    sum += g * o.g;
    sum += b * o.b;
    sum += a * o.a;
    return sum;
}

// Each component is widened to f64 and truncated toward zero, so -0.7 becomes 0 and NaN becomes
// INT32_MIN.
Point::Point(const Vector2& v) : x(TruncateToI32(v.x)), y(TruncateToI32(v.y)) {}

// Negative components wrap, so -1 becomes 4294967295.
UPoint::UPoint(const Vector2& v) : x(TruncateToU32(v.x)), y(TruncateToU32(v.y)) {}

// Rect -------------------------------------------------------------------------------------------

namespace {

// These overloads let RectOf work out its float size and centre from either corner type.
Vector2 ToVector2(const Vector2& v) { return v; }
Vector2 ToVector2(const Point& p) { return Vector2(static_cast<f32>(p.x), static_cast<f32>(p.y)); }

template <class T>
T Larger(T a, T b)
{
    return a > b ? a : b;
}

template <class T>
T Smaller(T a, T b)
{
    return a < b ? a : b;
}

} // namespace

template <class Corner>
RectOf<Corner>::RectOf(const Corner& minCorner, const Corner& maxCorner) : min(minCorner), max(maxCorner)
{
    // The corners are not reordered, so max below min gives a negative size. For min (0,0) and max
    // (4,2), size is (4,2), halfSize is (1,1)… more precisely (2,1), and centre is (2,1).
    size = ToVector2(max) - ToVector2(min);
    halfSize = size * 0.5f;
    centre = ToVector2(min) + halfSize;
}

template <class Corner>
bool RectOf<Corner>::Overlaps(const RectOf& o) const
{
    // Compares the distance between centres with the summed half sizes on each axis. Touching
    // edges count as overlap: x spans 0..4 and 4..6 give centres 2 and 5, a distance of 3, and
    // half sizes 2 + 1 = 3.
    return std::fabs(centre.x - o.centre.x) <= halfSize.x + o.halfSize.x + kEpsilon &&
           std::fabs(centre.y - o.centre.y) <= halfSize.y + o.halfSize.y + kEpsilon;
}

template <class Corner>
RectOf<Corner> RectOf<Corner>::Intersection(const RectOf& o) const
{
    if (!Overlaps(o)) {
        // Separate rectangles give an empty rectangle at the origin.
        return RectOf(Corner(0, 0), Corner(0, 0));
    }
    // The larger of the minimums and the smaller of the maximums. Rectangles that only touch give
    // a zero-width result, such as x from 4 to 4.
    return RectOf(Corner(Larger(min.x, o.min.x), Larger(min.y, o.min.y)),
                  Corner(Smaller(max.x, o.max.x), Smaller(max.y, o.max.y)));
}

// The members are defined here, so only these two corner types are instantiated for other files.
template struct RectOf<Vector2>;
template struct RectOf<Point>;

// Matrix4 ----------------------------------------------------------------------------------------

void Matrix4::SetIdentity()
{
    for (f32& e : m) {
        e = 0.0f;
    }
    // Indices 0, 5, 10 and 15 are the diagonal of the row-by-row layout.
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

Matrix4 Matrix4::Identity() { return Matrix4(); }

Matrix4 Matrix4::Multiply(const Matrix4& o) const
{
    Matrix4 r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            f32 sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                // r = this × o in row-by-row order. Under the column-vector convention,
                // r.TransformPoint(p) applies o first and then this, and operator*= follows the
                // same rule.
                sum += m[i * 4 + k] * o.m[k * 4 + j];
            }
            r.m[i * 4 + j] = sum;
        }
    }
    return r;
}

Matrix4& Matrix4::operator*=(const Matrix4& o)
{
    *this = Multiply(o);
    return *this;
}

Vector3 Matrix4::TransformPoint(const Vector3& p) const
{
    Vector3 out;
    TransformPointTo(p, out);
    return out;
}

void Matrix4::TransformPointTo(const Vector3& p, Vector3& out) const
{
    // The fourth row is ignored and w is taken as 1, so there is no perspective divide. The
    // results go into locals before out is written, so out may be the same object as p.
    const f32 x = m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3];
    const f32 y = m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7];
    const f32 z = m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11];
    out = Vector3(x, y, z);
}

Matrix4& Matrix4::Inverse()
{
    // src is m transposed. Cofactors of the transpose are the adjugate of m, so dst ends up in m's
    // own layout and needs no second transpose.
    f32 src[16];
    f32 dst[16];
    f32 tmp[12];
    for (int i = 0; i < 4; ++i) {
        src[i] = m[i * 4];
        src[i + 4] = m[i * 4 + 1];
        src[i + 8] = m[i * 4 + 2];
        src[i + 12] = m[i * 4 + 3];
    }

    // Pairs of the lower two rows: cofactors of the upper two.
    tmp[0] = src[10] * src[15];
    tmp[1] = src[11] * src[14];
    tmp[2] = src[9] * src[15];
    tmp[3] = src[11] * src[13];
    tmp[4] = src[9] * src[14];
    tmp[5] = src[10] * src[13];
    tmp[6] = src[8] * src[15];
    tmp[7] = src[11] * src[12];
    tmp[8] = src[8] * src[14];
    tmp[9] = src[10] * src[12];
    tmp[10] = src[8] * src[13];
    tmp[11] = src[9] * src[12];

    dst[0] = tmp[0] * src[5] + tmp[3] * src[6] + tmp[4] * src[7];
    dst[0] -= tmp[1] * src[5] + tmp[2] * src[6] + tmp[5] * src[7];
    dst[1] = tmp[1] * src[4] + tmp[6] * src[6] + tmp[9] * src[7];
    dst[1] -= tmp[0] * src[4] + tmp[7] * src[6] + tmp[8] * src[7];
    dst[2] = tmp[2] * src[4] + tmp[7] * src[5] + tmp[10] * src[7];
    dst[2] -= tmp[3] * src[4] + tmp[6] * src[5] + tmp[11] * src[7];
    dst[3] = tmp[5] * src[4] + tmp[8] * src[5] + tmp[11] * src[6];
    dst[3] -= tmp[4] * src[4] + tmp[9] * src[5] + tmp[10] * src[6];
    dst[4] = tmp[1] * src[1] + tmp[2] * src[2] + tmp[5] * src[3];
    dst[4] -= tmp[0] * src[1] + tmp[3] * src[2] + tmp[4] * src[3];
    dst[5] = tmp[0] * src[0] + tmp[7] * src[2] + tmp[8] * src[3];
    dst[5] -= tmp[1] * src[0] + tmp[6] * src[2] + tmp[9] * src[3];
    dst[6] = tmp[3] * src[0] + tmp[6] * src[1] + tmp[11] * src[3];
    dst[6] -= tmp[2] * src[0] + tmp[7] * src[1] + tmp[10] * src[3];
    dst[7] = tmp[4] * src[0] + tmp[9] * src[1] + tmp[10] * src[2];
    dst[7] -= tmp[5] * src[0] + tmp[8] * src[1] + tmp[11] * src[2];

    // Pairs of the upper two rows: cofactors of the lower two.
    tmp[0] = src[2] * src[7];
    tmp[1] = src[3] * src[6];
    tmp[2] = src[1] * src[7];
    tmp[3] = src[3] * src[5];
    tmp[4] = src[1] * src[6];
    tmp[5] = src[2] * src[5];
    tmp[6] = src[0] * src[7];
    tmp[7] = src[3] * src[4];
    tmp[8] = src[0] * src[6];
    tmp[9] = src[2] * src[4];
    tmp[10] = src[0] * src[5];
    tmp[11] = src[1] * src[4];

    dst[8] = tmp[0] * src[13] + tmp[3] * src[14] + tmp[4] * src[15];
    dst[8] -= tmp[1] * src[13] + tmp[2] * src[14] + tmp[5] * src[15];
    dst[9] = tmp[1] * src[12] + tmp[6] * src[14] + tmp[9] * src[15];
    dst[9] -= tmp[0] * src[12] + tmp[7] * src[14] + tmp[8] * src[15];
    dst[10] = tmp[2] * src[12] + tmp[7] * src[13] + tmp[10] * src[15];
    dst[10] -= tmp[3] * src[12] + tmp[6] * src[13] + tmp[11] * src[15];
    dst[11] = tmp[5] * src[12] + tmp[8] * src[13] + tmp[11] * src[14];
    dst[11] -= tmp[4] * src[12] + tmp[9] * src[13] + tmp[10] * src[14];
    dst[12] = tmp[2] * src[10] + tmp[5] * src[11] + tmp[1] * src[9];
    dst[12] -= tmp[4] * src[11] + tmp[0] * src[9] + tmp[3] * src[10];
    dst[13] = tmp[8] * src[11] + tmp[0] * src[8] + tmp[7] * src[10];
    dst[13] -= tmp[6] * src[10] + tmp[9] * src[11] + tmp[1] * src[8];
    dst[14] = tmp[6] * src[9] + tmp[11] * src[11] + tmp[3] * src[8];
    dst[14] -= tmp[10] * src[11] + tmp[2] * src[8] + tmp[7] * src[9];
    dst[15] = tmp[10] * src[10] + tmp[4] * src[8] + tmp[9] * src[9];
    dst[15] -= tmp[8] * src[9] + tmp[11] * src[10] + tmp[5] * src[8];

    // Expands along src's first row, which is m's first column, using the cofactors already in
    // dst[0..3].
    const f32 det = src[0] * dst[0] + src[1] * dst[1] + src[2] * dst[2] + src[3] * dst[3];
    const f32 invDet = 1.0f / det;
    // m is overwritten in place; the same object is returned so calls can be chained.
    for (int j = 0; j < 16; ++j) {
        m[j] = dst[j] * invDet;
    }
    return *this;
}

void Matrix4::Transpose()
{
    for (int i = 0; i < 4; ++i) {
        // Starting j above i swaps each pair across the diagonal only once.
        for (int j = i + 1; j < 4; ++j) {
            const f32 t = m[i * 4 + j];
            m[i * 4 + j] = m[j * 4 + i];
            m[j * 4 + i] = t;
        }
    }
}

bool Matrix4::Equals(const Matrix4& o) const
{
    for (int i = 0; i < 16; ++i) {
        // Written as a negated <= so that a NaN element makes the matrices unequal.
        if (!(std::fabs(m[i] - o.m[i]) <= kEpsilon)) {
            return false;
        }
    }
    return true;
}

Matrix4* MatrixIdentity(Matrix4* out)
{
    out->SetIdentity();
    return out;
}

Matrix4* MatrixScaling(Matrix4* out, const Vector3& v)
{
    for (f32& e : out->m) {
        e = 0.0f;
    }
    out->m[0] = v.x;
    out->m[5] = v.y;
    out->m[10] = v.z;
    out->m[15] = 1.0f;
    return out;
}

Matrix4* MatrixTranslation(Matrix4* out, const Vector3& v)
{
    out->SetIdentity();
    // Uses the same translation slots that TransformPointTo adds.
    out->m[3] = v.x;
    out->m[7] = v.y;
    out->m[11] = v.z;
    return out;
}

Matrix4* MatrixRotationZ(Matrix4* out, f32 angle)
{
    for (f32& e : out->m) {
        e = 0.0f;
    }
    const f32 c = std::cos(angle);
    const f32 s = std::sin(angle);
    // The angle is in radians and the rotation runs counter-clockwise about z: an angle of pi/2
    // takes (1,0,0) to (0,1,0).
    out->m[0] = c;
    out->m[1] = -s;
    out->m[4] = s;
    out->m[5] = c;
    out->m[10] = 1.0f;
    out->m[15] = 1.0f;
    return out;
}

// Quaternion -------------------------------------------------------------------------------------

Matrix4 Quaternion::ToMatrix() const
{
    Matrix4 out;
    ToMatrix(out);
    return out;
}

void Quaternion::ToMatrix(Matrix4& out) const
{
    out.SetIdentity();
    // Scaling by 2 over the squared length lets a quaternion that is not of unit length still give
    // a pure rotation. For (0, 0, sin 45°, cos 45°), m[0] = 0, m[1] = -1 and m[4] = 1, which is
    // the same as MatrixRotationZ at pi/2.
    const f32 s = 2.0f / LengthSquared();
    out.m[0] = 1.0f - s * (y * y + z * z);
    out.m[1] = s * (x * y - z * w);
    out.m[2] = s * (x * z + y * w);
    out.m[4] = s * (x * y + z * w);
    out.m[5] = 1.0f - s * (z * z + x * x);
    out.m[6] = s * (y * z - x * w);
    out.m[8] = s * (x * z - y * w);
    out.m[9] = s * (y * z + x * w);
    out.m[10] = 1.0f - s * (y * y + x * x);
}

Quaternion Quaternion::Multiply(const Quaternion& p, const Quaternion& q)
{
    // Hamilton product p·q with the components in x, y, z, w order and w as the scalar part.
    return Quaternion(p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y,
                      p.w * q.y - p.x * q.z + p.y * q.w + p.z * q.x,
                      p.w * q.z + p.x * q.y - p.y * q.x + p.z * q.w,
                      p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z);
}

Quaternion& Quaternion::Multiply(const Quaternion& r)
{
    *this = Multiply(r, *this);
    return *this;
}

Quaternion* QuaternionIdentity(Quaternion* out)
{
    *out = Quaternion(0.0f, 0.0f, 0.0f, 1.0f);
    return out;
}

Quaternion Lerp(const Quaternion& a, const Quaternion& b, f32 t)
{
    Quaternion e = b;
    // q and -q give the same rotation, so b is flipped when the dot product is negative. This
    // keeps the blend on the shorter arc.
    if (a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0.0f) {
        e = Quaternion(-b.x, -b.y, -b.z, -b.w);
    }
    const f32 u = 1.0f - t;
    // Blends component by component and does not renormalise, so the result is shorter than unit
    // length between the two ends. ToMatrix still turns it into a rotation.
    return Quaternion(a.x * u + e.x * t, a.y * u + e.y * t, a.z * u + e.z * t, a.w * u + e.w * t);
}

} // namespace LumoraEngine
