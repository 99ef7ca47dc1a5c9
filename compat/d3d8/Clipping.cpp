#include "compat/d3d8/Raster.h"

// Clipping, projection and triangle set-up: clipping against w > 0, near, far and a 4096-pixel guard
// band; snapping to 4 sub-pixel bits with pixel centres at integer coordinates; facing and culling;
// the integer attribute planes of each triangle; and the edge walk by the top-left fill rule that
// hands each covered row to the triangle's span routine.

#include <cstring>

namespace D3D8Soft {

namespace {

std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    if (b < 0) {
        a = -a;
        b = -b;
    }
    std::int64_t q = a / b;
    if ((a % b) != 0 && a < 0)
        --q;
    return q;
}

std::int64_t CeilDiv(std::int64_t a, std::int64_t b)
{
    return -FloorDiv(-a, b);
}

Plane MakePlane(double a0, double dadx, double dady, double x0, double y0, double scale)
{
    constexpr double kGradientBound = 17592186044416.0; // 2^44: a x + b y stays far within 64 bits
    Plane p;
    p.a = RoundBounded(dadx * scale, kGradientBound);
    p.b = RoundBounded(dady * scale, kGradientBound);
    p.c = RoundBounded((a0 - dadx * x0 - dady * y0) * scale, 1e18);
    return p;
}

constexpr int kPlanes = 7;
constexpr double kMinW = 1e-6;

struct ClipContext {
    double guardX;
    double guardY;
};

double PlaneDistance(const ClipVertex& v, int plane, const ClipContext& c)
{
    const double x = v.v[0], y = v.v[1], z = v.v[2], w = v.v[3];
    switch (plane) {
    case 0: return w - kMinW;
    case 1: return z;            // near: z >= 0
    case 2: return w - z;        // far: z <= w
    case 3: return x + c.guardX * w;
    case 4: return c.guardX * w - x;
    case 5: return y + c.guardY * w;
    default: return c.guardY * w - y;
    }
}

unsigned OutCode(const ClipVertex& v, const ClipContext& c)
{
    unsigned code = 0;
    for (int p = 0; p < kPlanes; ++p)
        if (!(PlaneDistance(v, p, c) >= 0.0))
            code |= 1u << p;
    return code;
}

// The point where the edge from an inside vertex to an outside one meets the plane. Always computed
// from the inside vertex, so that both triangles sharing the edge get the very same point.
ClipVertex Intersect(const ClipVertex& in, double dIn, const ClipVertex& out, double dOut, int count)
{
    const double t = dIn / (dIn - dOut);
    ClipVertex r;
    for (int k = 0; k < count; ++k)
        r.v[k] = static_cast<float>(in.v[k] + t * (static_cast<double>(out.v[k]) - in.v[k]));
    return r;
}

// The attribute planes of a triangle and its samplers, from the attributes' gradients over the snapped
// positions.
void SetUpTriangle(const DrawState& s, const ScreenVertex* const* v, int attributeCount, bool perspective,
                   TriSetup& t)
{
    const ScreenVertex& v0 = *v[0];
    const ScreenVertex& v1 = *v[1];
    const ScreenVertex& v2 = *v[2];

    // Attribute gradients from the snapped positions.
    const double x0 = static_cast<double>(v0.X) / kSub, y0 = static_cast<double>(v0.Y) / kSub;
    const double x1 = static_cast<double>(v1.X) / kSub, y1 = static_cast<double>(v1.Y) / kSub;
    const double x2 = static_cast<double>(v2.X) / kSub, y2 = static_cast<double>(v2.Y) / kSub;
    const double det = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
    double gx[kMaxAttributes];
    double gy[kMaxAttributes];
    for (int k = 0; k < attributeCount; ++k) {
        const double d1 = v1.a[k] - v0.a[k];
        const double d2 = v2.a[k] - v0.a[k];
        if (d1 == 0.0 && d2 == 0.0) {
            gx[k] = gy[k] = 0.0; // constant attributes stay exact
        } else {
            gx[k] = (d1 * (y2 - y0) - d2 * (y1 - y0)) / det;
            gy[k] = (d2 * (x1 - x0) - d1 * (x2 - x0)) / det;
        }
    }

    t.perspective = perspective;
    t.stages = s.stageCount;
    ChooseSamplers(s, v, gx, gy, perspective, t);
    t.z = MakePlane(v0.a[0], gx[0], gy[0], x0, y0, 65535.0 * kOne);
    if (!perspective) {
        bool flat = true;
        for (int c = 0; c < 4; ++c) {
            t.color[c] = MakePlane(v0.a[2 + c], gx[2 + c], gy[2 + c], x0, y0, kOne);
            flat = flat && t.color[c].a == 0 && t.color[c].b == 0;
        }
        t.flat = flat;
        if (flat)
            t.flatColor = Px{Channel(t.color[0].c), Channel(t.color[1].c), Channel(t.color[2].c), Channel(t.color[3].c)};
        for (int i = 0; i < s.stageCount; ++i)
            for (int k = 0; k < 2; ++k) {
                const double sw = t.sampler[i].level[k].width * kOne;
                const double sh = t.sampler[i].level[k].height * kOne;
                t.tex[i][k][0] = MakePlane(v0.a[6 + 2 * i], gx[6 + 2 * i], gy[6 + 2 * i], x0, y0, sw);
                t.tex[i][k][1] = MakePlane(v0.a[7 + 2 * i], gx[7 + 2 * i], gy[7 + 2 * i], x0, y0, sh);
            }
    } else {
        for (int k = 1; k < attributeCount; ++k) {
            t.base[k - 1] = v0.a[k] - gx[k] * x0 - gy[k] * y0;
            t.dx[k - 1] = gx[k];
            t.dy[k - 1] = gy[k];
        }
        for (int i = 0; i < s.stageCount; ++i)
            for (int k = 0; k < 2; ++k) {
                t.texScale[i][k][0] = t.sampler[i].level[k].width * kOne;
                t.texScale[i][k][1] = t.sampler[i].level[k].height * kOne;
            }
    }
}

} // namespace

std::int64_t TriangleFirstRow(const ScreenVertex& v0, const ScreenVertex& v1, const ScreenVertex& v2)
{
    return CeilDiv(std::min({v0.Y, v1.Y, v2.Y}), kSub);
}

std::int64_t TriangleLastRow(const ScreenVertex& v0, const ScreenVertex& v1, const ScreenVertex& v2)
{
    return FloorDiv(std::max({v0.Y, v1.Y, v2.Y}), kSub);
}

// Fills a triangle whose fixed-point area is positive (clockwise on screen, y down). A pixel is
// covered when its centre (integer coordinates) lies inside, or on a top or left edge. Whatever rows
// are asked for, a pixel gets the same value: the set-up depends on the triangle alone.
void RasterTriangle(const DrawState& s, const ScreenVertex& v0, const ScreenVertex& v1, const ScreenVertex& v2,
                    int attributeCount, bool perspective, int firstRow, int lastRow)
{
    const std::int64_t rowFirst = std::max<std::int64_t>({TriangleFirstRow(v0, v1, v2), 0, firstRow});
    const std::int64_t rowLast =
        std::min<std::int64_t>({TriangleLastRow(v0, v1, v2), s.target.height - 1, lastRow});
    if (rowFirst > rowLast)
        return;
    const ScreenVertex* v[3] = {&v0, &v1, &v2};
    TriSetup t;
    SetUpTriangle(s, v, attributeCount, perspective, t);
    const SpanRoutine span = SelectSpanRoutine(s, t);

    struct Edge {
        std::int64_t xa, ya, dx, dy;
        std::int64_t threshold; // 0 for top and left edges, 1 otherwise
    } edges[3];
    for (int i = 0; i < 3; ++i) {
        const ScreenVertex& a = *v[i];
        const ScreenVertex& b = *v[(i + 1) % 3];
        Edge& e = edges[i];
        e.xa = a.X;
        e.ya = a.Y;
        e.dx = b.X - a.X;
        e.dy = b.Y - a.Y;
        const bool topLeft = e.dy < 0 || (e.dy == 0 && e.dx > 0);
        e.threshold = topLeft ? 0 : 1;
    }

    for (std::int64_t py = rowFirst; py <= rowLast; ++py) {
        const std::int64_t Py = py * kSub;
        std::int64_t left = 0;
        std::int64_t right = s.target.width - 1;
        for (const Edge& e : edges) {
            // Inside: (Py - ya) * dx - (16 px - xa) * dy >= threshold.
            const std::int64_t k = (Py - e.ya) * e.dx - e.threshold;
            if (e.dy == 0) {
                if (k < 0)
                    right = -1;
            } else if (e.dy > 0) {
                right = std::min(right, FloorDiv(e.xa + FloorDiv(k, e.dy), kSub));
            } else {
                left = std::max(left, CeilDiv(e.xa + CeilDiv(k, e.dy), kSub));
            }
        }
        if (left <= right)
            span(s, t, static_cast<int>(py), static_cast<int>(left), static_cast<int>(right));
    }
}

void Pipeline::DrawTriangle(const DrawState& s, const ClipVertex& a, const ClipVertex& b, const ClipVertex& c)
{
    for (const ClipVertex* v : {&a, &b, &c})
        for (int k = 0; k < 4; ++k)
            if (!std::isfinite(v->v[k]))
                return;

    const double halfW = s.target.width * 0.5;
    const double halfH = s.target.height * 0.5;
    ClipContext ctx{1.0 + kGuardPixels / halfW, 1.0 + kGuardPixels / halfH};
    const int count = m_attributeCount;

    constexpr int kMaxPoly = 3 + kPlanes + 2;
    ClipVertex bufferA[kMaxPoly];
    ClipVertex bufferB[kMaxPoly];
    ClipVertex* poly = bufferA;
    int n = 3;
    const unsigned ca = OutCode(a, ctx), cb = OutCode(b, ctx), cc = OutCode(c, ctx);
    if ((ca & cb & cc) != 0)
        return;
    poly[0] = a;
    poly[1] = b;
    poly[2] = c;
    const unsigned any = ca | cb | cc;
    if (any != 0) {
        ClipVertex* other = bufferB;
        for (int plane = 0; plane < kPlanes; ++plane) {
            if ((any & (1u << plane)) == 0)
                continue;
            int m = 0;
            for (int i = 0; i < n; ++i) {
                const ClipVertex& p = poly[i];
                const ClipVertex& q = poly[(i + 1) % n];
                const double dp = PlaneDistance(p, plane, ctx);
                const double dq = PlaneDistance(q, plane, ctx);
                const bool pIn = dp >= 0.0;
                const bool qIn = dq >= 0.0;
                if (pIn)
                    other[m++] = p;
                if (pIn != qIn)
                    other[m++] = pIn ? Intersect(p, dp, q, dq, count) : Intersect(q, dq, p, dp, count);
            }
            std::swap(poly, other);
            n = m;
            if (n < 3)
                return;
        }
    }

    // Projection to the screen: pixel centres at integer coordinates, y down.
    bool perspective = false;
    for (int i = 1; i < n; ++i)
        if (poly[i].v[3] != poly[0].v[3])
            perspective = true;
    ScreenVertex screen[kMaxPoly];
    const double bound = 1e12;
    for (int i = 0; i < n; ++i) {
        const ClipVertex& v = poly[i];
        const double q = 1.0 / v.v[3];
        const double sx = (v.v[0] * q + 1.0) * halfW;
        const double sy = (1.0 - v.v[1] * q) * halfH;
        ScreenVertex& o = screen[i];
        o.X = RoundBounded(sx * kSub, bound);
        o.Y = RoundBounded(sy * kSub, bound);
        o.a[0] = v.v[2] * q;
        o.a[1] = q;
        const double k = perspective ? q : 1.0;
        for (int j = 4; j < m_attributeCount; ++j)
            o.a[j - 2] = v.v[j] * k;
    }
    const int attributes = 2 + (m_attributeCount - 4);

    // Facing from the whole polygon: positive area is clockwise on the screen.
    std::int64_t area = 0;
    for (int i = 0; i < n; ++i) {
        const ScreenVertex& p = screen[i];
        const ScreenVertex& q = screen[(i + 1) % n];
        area += p.X * q.Y - q.X * p.Y;
    }
    if (area == 0)
        return;
    if ((s.cull == D3DCULL_CW && area > 0) || (s.cull == D3DCULL_CCW && area < 0))
        return;

    for (int i = 1; i + 1 < n; ++i) {
        const ScreenVertex& p0 = screen[0];
        const ScreenVertex& p1 = area > 0 ? screen[i] : screen[i + 1];
        const ScreenVertex& p2 = area > 0 ? screen[i + 1] : screen[i];
        const std::int64_t fanArea = (p1.X - p0.X) * (p2.Y - p0.Y) - (p2.X - p0.X) * (p1.Y - p0.Y);
        if (fanArea <= 0)
            continue;
        if (m_sink != nullptr)
            m_sink->Triangle(p0, p1, p2, attributes, perspective);
        else
            RasterTriangle(s, p0, p1, p2, attributes, perspective);
    }
}

} // namespace D3D8Soft
