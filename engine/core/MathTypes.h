#pragma once

#include "engine/core/Types.h"

namespace LumoraEngine {

// The one tolerance of every approximate comparison.
constexpr f32 kEpsilon = 0.0001f;

struct Vector3;
struct Point;
struct UPoint;
class Ray;

// Scalar routines.
bool FloatEquals(f32 a, f32 b); // |a - b| < 0.0001, strict
f32 Clamp(f32 minValue, f32 maxValue, f32 value);
i32 Clamp(i32 minValue, i32 maxValue, i32 value);
f32 Clamp01(f32 value);
f32 Lerp(f32 a, f32 b, f32 t);
f32 Sign(f32 value); // -1 below 0, else 1
f32 Min(f32 a, f32 b);
i32 Max(i32 a, i32 b);
f32 Sqrt(f32 value); // single precision
// To a 32-bit integer as the x86 truncating conversion does it: toward zero, and the "integer
// indefinite" value INT32_MIN for NaN and out-of-range input instead of undefined behaviour.
i32 TruncateToI32(f64 v);

struct Vector2 {
    f32 x = 0.0f;
    f32 y = 0.0f;

    Vector2() = default;
    explicit Vector2(f32 s) : x(s), y(s) {}
    Vector2(f32 x_, f32 y_) : x(x_), y(y_) {}
    // Unsigned conversion of both components.
    explicit Vector2(const UPoint& p);
    // Signed conversion of both components.
    Vector2& operator=(const Point& p);

    void AssignXY(const Vector3& v);

    Vector2 operator+(const Vector2& o) const { return Vector2(x + o.x, y + o.y); }
    Vector2 operator-(const Vector2& o) const { return Vector2(x - o.x, y - o.y); }
    Vector2& operator+=(const Vector2& o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vector2 operator-() const { return Vector2(-x, -y); }
    Vector2 operator*(f32 s) const { return Vector2(x * s, y * s); }
    Vector2 operator*(i32 s) const { return *this * static_cast<f32>(s); }
    Vector2 operator/(f32 s) const { return Vector2(x / s, y / s); }
    Vector2 operator/(i32 s) const { return *this / static_cast<f32>(s); }
    Vector2 operator*(const Vector2& o) const { return Vector2(x * o.x, y * o.y); }
    Vector2 operator/(const Vector2& o) const { return Vector2(x / o.x, y / o.y); }

    f32 Length() const;
    // True when some component differs by 0.0001 or more.
    bool NotEqual(const Vector2& o) const;
    bool AllLess(const Vector2& o) const { return x < o.x && y < o.y; }
    bool AllLessOrEqual(const Vector2& o) const { return x <= o.x && y <= o.y; }
    bool AllGreaterOrEqual(const Vector2& o) const { return x >= o.x && y >= o.y; }
    void CopyTo(f32* out) const
    {
        out[0] = x;
        out[1] = y;
    }
};

Vector2 Lerp(const Vector2& a, const Vector2& b, f32 t);
Vector2 QuadraticBezier(const Vector2& p0, const Vector2& p1, const Vector2& p2, f32 t);

struct Vector3 {
    f32 x = 0.0f;
    f32 y = 0.0f;
    f32 z = 0.0f;

    Vector3() = default;
    explicit Vector3(f32 s) : x(s), y(s), z(s) {}
    Vector3(f32 x_, f32 y_, f32 z_) : x(x_), y(y_), z(z_) {}
    explicit Vector3(const Vector2& v) : x(v.x), y(v.y), z(0.0f) {}
    // From a record that begins with three floats (a vertex position).
    explicit Vector3(const f32* xyz) : x(xyz[0]), y(xyz[1]), z(xyz[2]) {}

    Vector3 operator+(const Vector3& o) const { return Vector3(x + o.x, y + o.y, z + o.z); }
    Vector3 operator-(const Vector3& o) const { return Vector3(x - o.x, y - o.y, z - o.z); }
    Vector3& operator+=(const Vector3& o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vector3& operator-=(const Vector3& o)
    {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vector3 operator-() const { return Vector3(-x, -y, -z); }
    Vector3 operator*(f32 s) const { return Vector3(x * s, y * s, z * s); }
    Vector3 operator/(f32 s) const { return Vector3(x / s, y / s, z / s); }
    Vector3& operator/=(f32 s)
    {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    Vector3 operator*(const Vector3& o) const { return Vector3(x * o.x, y * o.y, z * o.z); }

    f32 LengthSquared() const { return x * x + y * y + z * z; }
    f32 Length() const;
    // Scales to the given length; a vector whose length / target is below 0.0001 is left alone.
    void SetLength(f32 length);
    void Normalize() { SetLength(1.0f); }
    Vector3 Normalized() const;
    bool AllLessOrEqual(const Vector3& o) const { return x <= o.x && y <= o.y && z <= o.z; }
    void CopyTo(f32* out) const
    {
        out[0] = x;
        out[1] = y;
        out[2] = z;
    }
};

f32 DotProduct(const Vector3& a, const Vector3& b);
Vector3 CrossProduct(const Vector3& a, const Vector3& b);
Vector3 Lerp(const Vector3& a, const Vector3& b, f32 t);

// RGBA float colour; 1 is full intensity or opaque.
struct Color {
    f32 r = 0.0f;
    f32 g = 0.0f;
    f32 b = 0.0f;
    f32 a = 0.0f;

    Color() = default;
    explicit Color(f32 s) : r(s), g(s), b(s), a(s) {}
    Color(f32 grey, f32 alpha) : r(grey), g(grey), b(grey), a(alpha) {}
    Color(f32 r_, f32 g_, f32 b_, f32 a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    // True when any component fails FloatEquals.
    bool NotEqual(const Color& o) const;
    // Four-component dot product, summed in single precision in the order r, g, b, a.
    f32 Dot(const Color& o) const;
};

// Same layout as Color; converts to it component for component.
struct Vector4 {
    f32 x = 0.0f;
    f32 y = 0.0f;
    f32 z = 0.0f;
    f32 w = 0.0f;

    Vector4() = default;
    explicit Vector4(f32 s) : x(s), y(s), z(s), w(s) {}
    Vector4(f32 x_, f32 y_, f32 z_, f32 w_) : x(x_), y(y_), z(z_), w(w_) {}

    operator Color() const { return Color(x, y, z, w); }
};

struct Point {
    i32 x = 0;
    i32 y = 0;

    Point() = default;
    explicit Point(i32 s) : x(s), y(s) {}
    Point(i32 x_, i32 y_) : x(x_), y(y_) {}
    // Each component truncated toward zero.
    explicit Point(const Vector2& v);
};

struct UPoint {
    u32 x = 0;
    u32 y = 0;

    UPoint() = default;
    explicit UPoint(u32 s) : x(s), y(s) {}
    UPoint(u32 x_, u32 y_) : x(x_), y(y_) {}
    // Each component truncated toward zero.
    explicit UPoint(const Vector2& v);
};

// Integer triple; also stores unsigned values bit for bit.
struct IntVector3 {
    i32 x = 0;
    i32 y = 0;
    i32 z = 0;

    IntVector3() = default;
    explicit IntVector3(i32 s) : x(s), y(s), z(s) {}
};

struct IntVector4 {
    i32 x = 0;
    i32 y = 0;
    i32 z = 0;
    i32 w = 0;

    IntVector4() = default;
    explicit IntVector4(i32 s) : x(s), y(s), z(s), w(s) {}
};

// Rectangle with its float centre, half size and size. Corner is Point or Vector2.
template <class Corner>
struct RectOf {
    Corner min;
    Corner max;
    Vector2 centre;
    Vector2 halfSize;
    Vector2 size;

    RectOf() = default;
    RectOf(const Corner& minCorner, const Corner& maxCorner);

    // On both axes the centres are at most the sum of the half sizes + 0.0001 apart.
    bool Overlaps(const RectOf& o) const;
    // The overlapping rectangle, or both corners (0, 0) when they do not overlap.
    RectOf Intersection(const RectOf& o) const;
};

extern template struct RectOf<Vector2>;
extern template struct RectOf<Point>;
using Rect = RectOf<Vector2>;
using IntRect = RectOf<Point>;

// 4x4 float matrix stored row by row; multiplies column vectors (p' = M * p), translation in
// elements 3, 7 and 11, A * B applies B first. Default-constructed as the identity.
struct Matrix4 {
    f32 m[16];

    Matrix4() { SetIdentity(); }

    f32& operator()(int row, int column) { return m[row * 4 + column]; }
    f32 operator()(int row, int column) const { return m[row * 4 + column]; }

    void SetIdentity();
    static Matrix4 Identity();

    Matrix4 Multiply(const Matrix4& o) const;
    Matrix4 operator*(const Matrix4& o) const { return Multiply(o); }
    Matrix4& operator*=(const Matrix4& o);

    // Rows 0 to 2 of M * (x, y, z, 1); no perspective division.
    Vector3 TransformPoint(const Vector3& p) const;
    void TransformPointTo(const Vector3& p, Vector3& out) const;
    // Origin M * o, direction M * (o + d) - M * o.
    Ray TransformRay(const Ray& ray) const;

    // Cramer's rule in place; no test for a singular matrix.
    Matrix4& Inverse();
    void Transpose();

    // Every element within 0.0001, inclusive.
    bool Equals(const Matrix4& o) const;
    bool NotEqual(const Matrix4& o) const { return !Equals(o); }
};

Matrix4* MatrixIdentity(Matrix4* out);
Matrix4* MatrixScaling(Matrix4* out, const Vector3& v);
Matrix4* MatrixTranslation(Matrix4* out, const Vector3& v);
Matrix4* MatrixRotationZ(Matrix4* out, f32 angle);

// Rotation quaternion; w is the scalar part. Default-constructed as the identity.
struct Quaternion {
    f32 x = 0.0f;
    f32 y = 0.0f;
    f32 z = 0.0f;
    f32 w = 1.0f;

    Quaternion() = default;
    Quaternion(f32 x_, f32 y_, f32 z_, f32 w_) : x(x_), y(y_), z(z_), w(w_) {}

    f32 LengthSquared() const { return x * x + y * y + z * z + w * w; }
    // Hamilton product p (x) q: rotates by q first, then by p.
    static Quaternion Multiply(const Quaternion& p, const Quaternion& q);
    // In place: this = r (x) this.
    Quaternion& Multiply(const Quaternion& r);
    // Pure rotation even for a quaternion that is not of unit length.
    Matrix4 ToMatrix() const;
    void ToMatrix(Matrix4& out) const;
};

Quaternion* QuaternionIdentity(Quaternion* out);
// Takes the shorter way (b negated when the dot product is negative); not normalised.
Quaternion Lerp(const Quaternion& a, const Quaternion& b, f32 t);

} // namespace LumoraEngine
