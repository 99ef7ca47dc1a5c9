#pragma once

#include "engine/core/MathTypes.h"

namespace LumoraEngine {

class Plane;

// Half-line (plane test) or segment from origin to origin + direction (box test).
class Ray {
public:
    Ray() = default;
    Ray(const Vector3& origin, const Vector3& direction) : m_origin(origin), m_direction(direction) {}

    Vector3 GetPoint(f32 t) const { return m_origin + m_direction * t; }
    void NormalizeDirection() { m_direction.Normalize(); }

    const Vector3& GetOrigin() const { return m_origin; }
    const Vector3& GetDirection() const { return m_direction; }

private:
    Vector3 m_origin;
    Vector3 m_direction;
};

// Axis-aligned box that follows a transform. The world bounds, centre, half size and radius are
// derived from the local corners and the transform by every setter.
class BoundingBox {
public:
    BoundingBox() = default;
    BoundingBox(const Vector3& min, const Vector3& max);
    // Encloses the world bounds of the boxes.
    BoundingBox(u32 count, const BoundingBox* boxes);
    // Encloses the points.
    BoundingBox(u32 count, const Vector3* points);
    // Encloses the points given as packed x, y, z triples.
    BoundingBox(u32 count, const f32* xyz);

    void Assign(const BoundingBox& other) { *this = other; }
    void Set(const Vector3& min, const Vector3& max);

    // With applyTransform, the world bounds enclose the eight transformed corners; without, the
    // transform and the saved transform become the identity and the world bounds are the corners.
    void Recompute(bool applyTransform);
    void SetTransform(const Matrix4& transform);
    // transform = m * transform.
    void ApplyTransform(const Matrix4& m);
    void SaveTransform() { m_savedTransform = m_transform; }
    void RestoreTransform() { SetTransform(m_savedTransform); }
    const Matrix4& GetTransform() const { return m_transform; }

    // Encloses both world bounds, without transform.
    void Merge(const BoundingBox& other);
    BoundingBox Scaled(f32 factor) const;

    // Bit 4 selects max x, bit 2 max z, bit 1 max y; any other index gives the centre.
    Vector3 GetCorner(i32 index) const;
    // Plane through the centre of face -x, +x, -y, +y, -z, +z (0 to 5), normal pointing inwards.
    Plane GetFacePlane(i32 index) const;

    // Inclusive tests against the world bounds.
    bool Contains(const Vector3& point) const;
    bool ContainsXY(const Vector2& point) const;
    // Touching boxes intersect.
    bool Intersects(const BoundingBox& other) const;
    // Against the local corners; the transform is not applied.
    bool IntersectsSphere(const Vector3& centre, f32 radius) const;
    // The segment from the ray's origin to origin + direction; boundaries count.
    bool IntersectsSegment(const Ray& ray) const;

    const Vector3& GetMin() const { return m_min; }
    const Vector3& GetMax() const { return m_max; }
    const Vector3& GetWorldMin() const { return m_worldMin; }
    const Vector3& GetWorldMax() const { return m_worldMax; }
    const Vector3& GetCentre() const { return m_centre; }
    const Vector3& GetHalfSize() const { return m_halfSize; }
    f32 GetRadius() const { return m_radius; }

private:
    void Derive();

    Vector3 m_min;
    Vector3 m_max;
    Matrix4 m_transform;
    Matrix4 m_savedTransform;
    Vector3 m_worldMin;
    Vector3 m_worldMax;
    Vector3 m_centre;
    Vector3 m_halfSize;
    f32 m_radius = 0.0f;
};

// Box whose centre and half size interpolate a's and b's, without transform.
BoundingBox Lerp(const BoundingBox& a, const BoundingBox& b, f32 t);

// Plane normal . p + distance = 0. The constructors with arguments normalise it.
class Plane {
public:
    Plane() = default;
    Plane(const Vector3& p0, const Vector3& p1, const Vector3& p2);
    Plane(const Vector3& normal, const Vector3& point);
    Plane(f32 a, f32 b, f32 c, f32 d);
    Plane(const Plane&) = default;
    Plane& operator=(const Plane&) = default;
    virtual ~Plane() = default;

    // Divides normal and distance by the normal's length, unless it is below 0.0001.
    void Normalize();
    const Vector3& GetNormal() const { return m_normal; }
    f32 GetA() const { return m_normal.x; }
    f32 GetB() const { return m_normal.y; }
    f32 GetC() const { return m_normal.z; }
    f32 GetD() const { return m_distance; }

    // Signed: positive on the side the normal points to.
    f32 DistanceTo(const Vector3& point) const;
    Vector3 ProjectPoint(const Vector3& point) const;
    // True for a hit strictly in front of the origin; t is written unless the ray is parallel.
    bool Intersect(const Ray& ray, f32& t) const;

private:
    Vector3 m_normal;
    f32 m_distance = 0.0f;
};

// True when p, taken to lie in the triangle's plane, is inside triangle a, b, c or on its border.
bool PointInTriangle(const Plane& plane, const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& p);

} // namespace LumoraEngine
