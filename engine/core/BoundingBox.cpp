/*
 * Builds axis-aligned boxes that follow a transform, along with the ray and plane geometry used
 * with them. Constructors and Merge gather bounds through Extent. Set and SetTransform both go
 * through Recompute, which fills the world bounds either from the eight transformed local corners
 * or directly from them. Derive then refreshes centre, half size and radius from those world
 * bounds. Most tests read the derived centre and half size, but IntersectsSphere reads the local
 * corners. Plane keeps a normalised equation, and PointInTriangle tests a point in 2D after
 * dropping one axis.
 */
#include "engine/core/BoundingBox.h"

#include <cmath>

namespace LumoraEngine {

namespace {

// Bounds of an empty set of points: an inverted box that contains nothing.
constexpr f32 kEmptyStart = 100000.0f;

f32 Component(const Vector3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

// Component-wise minimum and maximum accumulated over points. The first point starts the bounds,
// so coordinates beyond the empty start values are enclosed too.
struct Extent {
    // These start values survive only when nothing is added. With count 0, Set gets min 100000 and
    // max -100000, so the half size is -100000 on every axis and Contains is false for every
    // point.
    Vector3 min{kEmptyStart};
    Vector3 max{-kEmptyStart};
    bool any = false;

    // Takes a box's lower and upper corners. The first call replaces the start values rather than
    // comparing with them, so a lone point at x = 200000 still becomes the minimum.
    void Add(const Vector3& lo, const Vector3& hi)
    {
        if (!any) {
            min = lo;
            max = hi;
            any = true;
            return;
        }
        min = Vector3(std::fmin(min.x, lo.x), std::fmin(min.y, lo.y), std::fmin(min.z, lo.z));
        max = Vector3(std::fmax(max.x, hi.x), std::fmax(max.y, hi.y), std::fmax(max.z, hi.z));
    }
    void Add(const Vector3& p) { Add(p, p); }
};

} // namespace

// BoundingBox ------------------------------------------------------------------------------------

BoundingBox::BoundingBox(const Vector3& min, const Vector3& max) { Set(min, max); }

// Reads each box's world bounds, so their transforms are baked in; the result has the identity
// transform.
BoundingBox::BoundingBox(u32 count, const BoundingBox* boxes)
{
    Extent e;
    for (u32 i = 0; i < count; ++i) {
        e.Add(boxes[i].m_worldMin, boxes[i].m_worldMax);
    }
    Set(e.min, e.max);
}

BoundingBox::BoundingBox(u32 count, const Vector3* points)
{
    Extent e;
    for (u32 i = 0; i < count; ++i) {
        e.Add(points[i]);
    }
    Set(e.min, e.max);
}

BoundingBox::BoundingBox(u32 count, const f32* xyz)
{
    Extent e;
    for (u32 i = 0; i < count; ++i) {
        // Point i starts at float 3 * i. The multiply is done in size_t, so it cannot wrap at 32
        // bits for large counts.
        e.Add(Vector3(xyz + 3 * static_cast<size_t>(i)));
    }
    Set(e.min, e.max);
}

void BoundingBox::Set(const Vector3& min, const Vector3& max)
{
    m_min = min;
    m_max = max;
    // Any earlier transform and saved transform are dropped here and replaced by the identity.
    Recompute(false);
}

void BoundingBox::Recompute(bool applyTransform)
{
    if (applyTransform) {
        Extent e;
        // The corner bits follow GetCorner: 4 picks max x, 1 max y, 2 max z. All eight corners are
        // needed because a rotation can carry any of them to an extreme.
        for (int i = 0; i < 8; ++i) {
            const Vector3 corner((i & 4) ? m_max.x : m_min.x, (i & 1) ? m_max.y : m_min.y,
                                 (i & 2) ? m_max.z : m_min.z);
            Vector3 world;
            m_transform.TransformPointTo(corner, world);
            e.Add(world);
        }
        // The local corners stay as they are. World bounds are always rebuilt from them, so
        // repeated transforms do not make the box grow.
        m_worldMin = e.min;
        m_worldMax = e.max;
    } else {
        m_transform.SetIdentity();
        m_savedTransform.SetIdentity();
        m_worldMin = m_min;
        m_worldMax = m_max;
    }
    Derive();
}

void BoundingBox::Derive()
{
    // World min (0,0,0) and max (2,4,4) give half size (1,2,2), centre (1,2,2) and radius 3.
    m_halfSize = (m_worldMax - m_worldMin) * 0.5f;
    m_centre = m_worldMin + m_halfSize;
    m_radius = m_halfSize.Length();
}

void BoundingBox::SetTransform(const Matrix4& transform)
{
    m_transform = transform;
    Recompute(true);
}

void BoundingBox::ApplyTransform(const Matrix4& m) { SetTransform(m * m_transform); }

void BoundingBox::Merge(const BoundingBox& other)
{
    Extent e;
    // The merged world bounds become the new local corners, and the box loses both transforms.
    e.Add(m_worldMin, m_worldMax);
    e.Add(other.m_worldMin, other.m_worldMax);
    m_min = e.min;
    m_max = e.max;
    SetTransform(Matrix4::Identity());
    // This also sets the saved transform to the identity, so a later RestoreTransform leaves the
    // merged bounds unchanged.
    Recompute(false);
}

BoundingBox BoundingBox::Scaled(f32 factor) const
{
    // Scales about the world centre; the result has no transform. Centre (1,2,2), half (1,2,2) and
    // factor 2 give (-1,-2,-2) to (3,6,6).
    return BoundingBox(m_centre - m_halfSize * factor, m_centre + m_halfSize * factor);
}

BoundingBox Lerp(const BoundingBox& a, const BoundingBox& b, f32 t)
{
    // t 0 gives a's world bounds and t 1 gives b's; values outside 0 to 1 extrapolate.
    const Vector3 centre = a.GetCentre() * (1.0f - t) + b.GetCentre() * t;
    const Vector3 half = a.GetHalfSize() * (1.0f - t) + b.GetHalfSize() * t;
    return BoundingBox(centre - half, centre + half);
}

Vector3 BoundingBox::GetCorner(i32 index) const
{
    if (index < 0 || index > 7) {
        return m_centre;
    }
    return Vector3((index & 4) ? m_worldMax.x : m_worldMin.x, (index & 1) ? m_worldMax.y : m_worldMin.y,
                   (index & 2) ? m_worldMax.z : m_worldMin.z);
}

Plane BoundingBox::GetFacePlane(i32 index) const
{
    static const Vector3 kOutward[6] = {Vector3(-1, 0, 0), Vector3(1, 0, 0), Vector3(0, -1, 0),
                                        Vector3(0, 1, 0),  Vector3(0, 0, -1), Vector3(0, 0, 1)};
    if (index < 0 || index > 5) {
        // An index out of range gives a default Plane.
        return Plane();
    }
    const Vector3& n = kOutward[index];
    // Index 1 gives a point on the +x face with normal (-1,0,0), so DistanceTo is positive on the
    // box side of that face.
    return Plane(-n, m_centre + m_halfSize * n);
}

bool BoundingBox::Contains(const Vector3& point) const
{
    return m_worldMin.AllLessOrEqual(point) && point.AllLessOrEqual(m_worldMax);
}

bool BoundingBox::ContainsXY(const Vector2& point) const
{
    return m_worldMin.x <= point.x && m_worldMin.y <= point.y && point.x <= m_worldMax.x && point.y <= m_worldMax.y;
}

bool BoundingBox::Intersects(const BoundingBox& other) const
{
    // Separating axis test on x, y and z. Centres 3 apart on x with half sizes 1 and 2 sum to 3,
    // so the boxes touch and count as intersecting.
    return std::fabs(m_centre.x - other.m_centre.x) <= m_halfSize.x + other.m_halfSize.x &&
           std::fabs(m_centre.y - other.m_centre.y) <= m_halfSize.y + other.m_halfSize.y &&
           std::fabs(m_centre.z - other.m_centre.z) <= m_halfSize.z + other.m_halfSize.z;
}

bool BoundingBox::IntersectsSphere(const Vector3& centre, f32 radius) const
{
    // d sums the squared gaps between the sphere centre and the local box; an axis where the
    // centre lies inside the box adds nothing. Box 0 to 1 with centre (3,0.5,0.5) gives d 4, which
    // a radius of 2 still reaches.
    f32 d = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const f32 c = Component(centre, i);
        const f32 lo = Component(m_min, i);
        const f32 hi = Component(m_max, i);
        if (lo > c) {
            d += (c - lo) * (c - lo);
        }
        if (c > hi) {
            d += (c - hi) * (c - hi);
        }
    }
    return d <= radius * radius;
}

bool BoundingBox::IntersectsSegment(const Ray& ray) const
{
    const Vector3& e = ray.GetDirection();
    // mid is the segment's midpoint, u its unit direction and h its half length. The box axes are
    // tested first, then the cross products of u with each box axis.
    const Vector3 mid = ray.GetOrigin() + e * 0.5f;
    const Vector3 u = e.Normalized();
    const f32 h = e.Length() * 0.5f;
    const Vector3 t = m_centre - mid;
    const Vector3& hs = m_halfSize;

    if (std::fabs(t.x) > std::fabs(u.x) * h + hs.x || std::fabs(t.y) > std::fabs(u.y) * h + hs.y ||
        std::fabs(t.z) > std::fabs(u.z) * h + hs.z) {
        return false;
    }
    if (std::fabs(t.y * u.z - t.z * u.y) > hs.y * std::fabs(u.z) + hs.z * std::fabs(u.y)) {
        return false;
    }
    if (std::fabs(t.z * u.x - t.x * u.z) > hs.x * std::fabs(u.z) + hs.z * std::fabs(u.x)) {
        return false;
    }
    if (std::fabs(t.x * u.y - t.y * u.x) > hs.x * std::fabs(u.y) + hs.y * std::fabs(u.x)) {
        return false;
    }
    return true;
}

// Ray ------------------------------------------------------------------------------------------

Ray Matrix4::TransformRay(const Ray& ray) const
{
    const Vector3 origin = TransformPoint(ray.GetOrigin());
    // Transforming the end point instead of the direction cancels translation out of the new
    // direction, while rotation and scale still act on it.
    const Vector3 end = TransformPoint(ray.GetOrigin() + ray.GetDirection());
    return Ray(origin, end - origin);
}

// Plane ------------------------------------------------------------------------------------------

Plane::Plane(const Vector3& p0, const Vector3& p1, const Vector3& p2)
    : m_normal(CrossProduct(p1 - p0, p2 - p0))
{
    // The distance is taken with the unnormalised cross product, and Normalize then scales both
    // together, so the equation holds. Collinear points give a zero normal, which Normalize leaves
    // as it is.
    m_distance = -DotProduct(m_normal, p0);
    Normalize();
}

Plane::Plane(const Vector3& normal, const Vector3& point) : m_normal(normal), m_distance(-DotProduct(normal, point))
{
    Normalize();
}

Plane::Plane(f32 a, f32 b, f32 c, f32 d) : m_normal(a, b, c), m_distance(d) { Normalize(); }

void Plane::Normalize()
{
    const f32 l = m_normal.Length();
    // A near-zero normal leaves the plane unnormalised, so DistanceTo is not then a true distance.
    if (std::fabs(l) < kEpsilon) {
        return;
    }
    m_normal /= l;
    m_distance /= l;
}

f32 Plane::DistanceTo(const Vector3& point) const { return DotProduct(m_normal, point) + m_distance; }

Vector3 Plane::ProjectPoint(const Vector3& point) const { return point - m_normal * DistanceTo(point); }

bool Plane::Intersect(const Ray& ray, f32& t) const
{
    const f32 a = DotProduct(m_normal, ray.GetDirection());
    // A ray parallel to the plane leaves t unwritten.
    if (std::fabs(a) < kEpsilon) {
        return false;
    }
    // t is in units of the direction's length. With plane z = 0, origin (0,0,5) and direction
    // (0,0,-2), t is 2.5. An origin on the plane gives t 0 and returns false.
    t = -(DotProduct(m_normal, ray.GetOrigin()) + m_distance) / a;
    return t > 0.0f;
}

bool PointInTriangle(const Plane& plane, const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& p)
{
    const Vector3& n = plane.GetNormal();
    const f32 nx = std::fabs(n.x);
    const f32 ny = std::fabs(n.y);
    const f32 nz = std::fabs(n.z);
    const f32 largest = std::fmax(nx, std::fmax(ny, nz));

    // Drop the axis the normal points along most.
    int i0 = 0;
    int i1 = 1;
    // Ties prefer dropping x, then y. When z is the largest, the default keeps x and y.
    if (std::fabs(largest - nx) < kEpsilon) {
        i0 = 1;
        i1 = 2;
    } else if (std::fabs(largest - ny) < kEpsilon) {
        i0 = 0;
        i1 = 2;
    }
    const Vector3 ab = b - a;
    const Vector3 ac = c - a;
    const Vector3 ap = p - a;
    const f32 x1 = Component(ab, i0), y1 = Component(ab, i1);
    const f32 x2 = Component(ac, i0), y2 = Component(ac, i1);
    const f32 x0 = Component(ap, i0), y0 = Component(ap, i1);

    f32 alpha = 0.0f;
    f32 beta = 0.0f;
    // Solves ap = alpha * ab + beta * ac in 2D. When ab has no first component, the first axis
    // gives beta directly and the second gives alpha.
    if (std::fabs(x1) < kEpsilon) {
        beta = x0 / x2;
        if (!(beta >= 0.0f && beta <= 1.0f)) {
            return false;
        }
        alpha = (y0 - beta * y2) / y1;
    } else {
        // Cramer's rule. With ab (1,0), ac (0,1) and ap (0.25,0.25), beta is 0.25 and alpha is
        // 0.25, so the point is inside.
        beta = (x1 * y0 - x0 * y1) / (x1 * y2 - y1 * x2);
        if (!(beta >= 0.0f && beta <= 1.0f)) {
            return false;
        }
        alpha = (x0 - beta * x2) / x1;
    }
    // Nonnegative barycentric weights summing to at most 1 mean inside or on the border.
    return alpha >= 0.0f && alpha + beta <= 1.0f;
}

} // namespace LumoraEngine
