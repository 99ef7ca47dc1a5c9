/*
 * PrepareVertices runs once per draw: it resets the slot table and caches the world matrix, the
 * combined world-view-projection matrix and the normal matrix. Draw then walks list or strip
 * indices, and its slot lambda transforms a vertex into m_vertices the first time any triangle
 * uses it, so a shared vertex is lit once. TransformVertex writes the clip position to v[0..3],
 * the colour on a 0 to 255 scale to v[4..7], and one u, v pair per stage from v[8] on.
 * DrawTriangle receives each triangle, and these calls are bracketed by the sink's BeginDraw and
 * EndDraw when a sink is set.
 */
#include "compat/d3d8/Pipeline.h"

// Vertex processing: the world, view and projection transforms (row vectors, in double), fixed-function
// lighting per vertex in world space, texture matrices, and the walk over a draw's indices that
// transforms each vertex once and hands its triangles to clipping.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace D3D8Soft {

namespace {

// Copies the float matrix into the double Mat4 used for all transform arithmetic.
Mat4 ToMat4(const D3DMATRIX& d)
{
    Mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = d.m[i][j];
    return r;
}

// Row-vector convention: p * (a * b) applies a first.
Mat4 Mul(const Mat4& a, const Mat4& b)
{
    Mat4 r;
    // Each entry is the dot product of row i of a with column j of b.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

// A float, or NaN (the triangle is then dropped) when the value does not fit one.
float NarrowToFloat(double x)
{
    // The negated test also catches NaN and infinities, since any comparison with NaN is false.
    // 3.0e38 is below the float maximum (about 3.4e38), so the cast cannot overflow.
    if (!(std::fabs(x) <= 3.0e38))
        return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(x);
}

// ---- Vertex lighting -------------------------------------------------------------------------------

struct Vec3 {
    double x, y, z;
};

Vec3 Sub(Vec3 a, Vec3 b)
{
    return Vec3{a.x - b.x, a.y - b.y, a.z - b.z};
}

double Dot(Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vec3 Normalized(Vec3 v)
{
    const double len = std::sqrt(Dot(v, v));
    // A zero vector is returned as it is, so a zero normal gives a zero Lambert term instead of
    // dividing by zero.
    if (len <= 0.0)
        return v;
    return Vec3{v.x / len, v.y / len, v.z / len};
}

struct Rgba {
    double r, g, b, a;
};

Rgba FromValue(const D3DCOLORVALUE& c)
{
    return Rgba{c.r, c.g, c.b, c.a};
}

Rgba FromColor(D3DCOLOR c)
{
    const double k = 1.0 / 255.0;
    // Reads the bytes in A8R8G8B8 order and scales them to 0 to 1. For example, 0x80FF0000 gives r
    // = 1.0 and a of about 0.502.
    return Rgba{((c >> 16) & 255u) * k, ((c >> 8) & 255u) * k, (c & 255u) * k, (c >> 24) * k};
}

// Fixed-function lighting in world space (the view transform is rigid for the engine's cameras).
Rgba LightVertex(const DrawState& s, Vec3 position, Vec3 normal, bool hasDiffuse, D3DCOLOR vertexColor)
{
    auto source = [&](DWORD which, const D3DCOLORVALUE& materialColor) {
        // The vertex colour is used only when colorVertex is on, the source is D3DMCS_COLOR1 and
        // the vertex has a diffuse colour. Every other source value takes the material colour.
        if (s.colorVertex && which == D3DMCS_COLOR1 && hasDiffuse)
            return FromColor(vertexColor);
        return FromValue(materialColor);
    };
    const Rgba diffuse = source(s.diffuseSource, s.material.Diffuse);
    const Rgba ambient = source(s.ambientSource, s.material.Ambient);
    const Rgba emissive = source(s.emissiveSource, s.material.Emissive);
    const Rgba global = FromColor(s.ambient);

    if (s.normalizeNormals)
        normal = Normalized(normal);
    // The result starts as emissive plus material ambient times global ambient. Alpha is the
    // diffuse source's alpha, and lights never change it.
    Rgba out{emissive.r + ambient.r * global.r, emissive.g + ambient.g * global.g, emissive.b + ambient.b * global.b,
             diffuse.a};
    for (const LightState& ls : s.lights) {
        const D3DLIGHT8& l = ls.light;
        Vec3 toLight;
        double attenuation = 1.0;
        double spot = 1.0;
        // A directional light shines along Direction, so the vector towards it is the negated
        // direction. Light types other than directional, point and spot add nothing.
        if (l.Type == D3DLIGHT_DIRECTIONAL) {
            toLight = Normalized(Vec3{-l.Direction.x, -l.Direction.y, -l.Direction.z});
        } else if (l.Type == D3DLIGHT_POINT || l.Type == D3DLIGHT_SPOT) {
            const Vec3 d = Sub(Vec3{l.Position.x, l.Position.y, l.Position.z}, position);
            const double dist = std::sqrt(Dot(d, d));
            // Vertices beyond Range get nothing from this light. A vertex at the light's position
            // gets a zero toLight, so no diffuse term, but the light's ambient term is still
            // added.
            if (dist > l.Range)
                continue;
            toLight = dist > 0.0 ? Vec3{d.x / dist, d.y / dist, d.z / dist} : Vec3{0, 0, 0};
            // For example, Attenuation0 = 1, Attenuation1 = 0.5 and a distance of 2 give a
            // denominator of 2, so half the light. A non-positive denominator leaves the
            // attenuation at 1.
            const double denom = l.Attenuation0 + l.Attenuation1 * dist + l.Attenuation2 * dist * dist;
            attenuation = denom > 0.0 ? 1.0 / denom : 1.0;
            if (l.Type == D3DLIGHT_SPOT) {
                const Vec3 dir = Normalized(Vec3{l.Direction.x, l.Direction.y, l.Direction.z});
                // rho is the cosine between the spot's direction and the ray from light to vertex.
                // It is full strength inside the half angle Theta / 2, zero outside Phi / 2, and
                // raised to Falloff in between. For example, cosTheta 0.9, cosPhi 0.5 and rho 0.7
                // give (0.2 / 0.4)^1 = 0.5 with Falloff 1.
                const double rho = -Dot(toLight, dir);
                const double cosTheta = std::cos(l.Theta * 0.5);
                const double cosPhi = std::cos(l.Phi * 0.5);
                if (rho <= cosPhi)
                    spot = 0.0;
                else if (rho < cosTheta)
                    spot = std::pow((rho - cosPhi) / (cosTheta - cosPhi), static_cast<double>(l.Falloff));
            }
        } else {
            continue;
        }
        // Attenuation and spot scale both the light's ambient and its diffuse term; no specular
        // term is formed. Sums may exceed 1 and are clamped only in TransformVertex.
        const double k = attenuation * spot;
        const double lambert = std::max(0.0, Dot(normal, toLight));
        out.r += k * (ambient.r * l.Ambient.r + diffuse.r * l.Diffuse.r * lambert);
        out.g += k * (ambient.g * l.Ambient.g + diffuse.g * l.Diffuse.g * lambert);
        out.b += k * (ambient.b * l.Ambient.b + diffuse.b * l.Diffuse.b * lambert);
    }
    return out;
}

} // namespace

void Pipeline::PrepareVertices(const DrawState& s, const DrawCall& call)
{
    // -1 marks a vertex not yet transformed. The table has vertexCount entries, so every index
    // minus minVertex must be below vertexCount.
    m_slots.assign(call.vertexCount, -1);
    m_vertices.clear();
    // Four position values, four colour values and two coordinates per stage.
    m_attributeCount = 8 + 2 * s.stageCount;
    m_world = ToMat4(s.world);
    // With row vectors this applies the world matrix, then the view, then the projection.
    m_wvp = Mul(Mul(m_world, ToMat4(s.view)), ToMat4(s.projection));
    // Normals go through the inverse transpose, so that a scaled or sheared world keeps them
    // perpendicular to the surface (row vectors: n' = n * inverse(W)^T). A singular world uses W.
    const double (*w)[4] = m_world.m;
    // Cofactors of row 0 of the upper 3x3, with the determinant expanded along that row;
    // translation never affects normals.
    const double c00 = w[1][1] * w[2][2] - w[1][2] * w[2][1];
    const double c01 = w[1][2] * w[2][0] - w[1][0] * w[2][2];
    const double c02 = w[1][0] * w[2][1] - w[1][1] * w[2][0];
    const double det = w[0][0] * c00 + w[0][1] * c01 + w[0][2] * c02;
    // A determinant that is tiny, zero or not finite would make the inverse meaningless, so the
    // plain world 3x3 is used instead.
    if (std::fabs(det) > 1e-300 && std::isfinite(det)) {
        // inverse(W)^T = cofactor matrix / det.
        const double cof[3][3] = {{c00, c01, c02},
                                  {w[0][2] * w[2][1] - w[0][1] * w[2][2], w[0][0] * w[2][2] - w[0][2] * w[2][0],
                                   w[0][1] * w[2][0] - w[0][0] * w[2][1]},
                                  {w[0][1] * w[1][2] - w[0][2] * w[1][1], w[0][2] * w[1][0] - w[0][0] * w[1][2],
                                   w[0][0] * w[1][1] - w[0][1] * w[1][0]}};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                m_normal[i][j] = cof[i][j] / det;
    } else {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                m_normal[i][j] = w[i][j];
    }
}

// Transforms and lights vertex i of the range (only vertices that indices reach are read).
void Pipeline::TransformVertex(const DrawState& s, const DrawCall& call, UINT i, ClipVertex& out) const
{
    const Mat4& world = m_world;
    const Mat4& wvp = m_wvp;
    const bool hasDiffuse = (call.fvf & D3DFVF_DIFFUSE) != 0;
    // The layout read is a 12-byte position, a 12-byte normal, an optional 4-byte diffuse colour,
    // then u and v, which sit at 24 or 28. Only this one pair is read, and every stage starts from
    // it.
    const std::size_t uvOffset = hasDiffuse ? 28 : 24;
    {
        const std::uint8_t* p = call.vertices + static_cast<std::size_t>(call.minVertex + i) * call.stride;
        float pos[3];
        float normal[3];
        float uv[2];
        // A vertex without a diffuse colour counts as opaque white.
        D3DCOLOR vertexColor = 0xFFFFFFFFu;
        std::memcpy(pos, p, sizeof pos);
        std::memcpy(normal, p + 12, sizeof normal);
        if (hasDiffuse)
            std::memcpy(&vertexColor, p + 24, sizeof vertexColor);
        std::memcpy(uv, p + uvOffset, sizeof uv);

        // The position enters as (x, y, z, 1), so row 3 adds the translation. A NaN from
        // NarrowToFloat marks the triangle to be dropped.
        for (int j = 0; j < 4; ++j)
            out.v[j] = NarrowToFloat(pos[0] * wvp.m[0][j] + pos[1] * wvp.m[1][j] + pos[2] * wvp.m[2][j] +
                                     wvp.m[3][j]);

        if (s.lighting) {
            const Vec3 wp{pos[0] * world.m[0][0] + pos[1] * world.m[1][0] + pos[2] * world.m[2][0] + world.m[3][0],
                          pos[0] * world.m[0][1] + pos[1] * world.m[1][1] + pos[2] * world.m[2][1] + world.m[3][1],
                          pos[0] * world.m[0][2] + pos[1] * world.m[1][2] + pos[2] * world.m[2][2] + world.m[3][2]};
            const double (*nm)[3] = m_normal;
            const Vec3 wn{normal[0] * nm[0][0] + normal[1] * nm[1][0] + normal[2] * nm[2][0],
                          normal[0] * nm[0][1] + normal[1] * nm[1][1] + normal[2] * nm[2][1],
                          normal[0] * nm[0][2] + normal[1] * nm[1][2] + normal[2] * nm[2][2]};
            const Rgba c = LightVertex(s, wp, wn, hasDiffuse, vertexColor);
            // Each lit channel is clamped to 0 to 1 before scaling. For example, 1.3 becomes 255
            // and 0.5 becomes 127.5.
            out.v[4] = static_cast<float>(std::clamp(c.r, 0.0, 1.0) * 255.0);
            out.v[5] = static_cast<float>(std::clamp(c.g, 0.0, 1.0) * 255.0);
            out.v[6] = static_cast<float>(std::clamp(c.b, 0.0, 1.0) * 255.0);
            out.v[7] = static_cast<float>(std::clamp(c.a, 0.0, 1.0) * 255.0);
        } else {
            // Without lighting, the vertex colour's bytes go straight to the same red, green, blue
            // and alpha slots, already on the 0 to 255 scale.
            out.v[4] = static_cast<float>((vertexColor >> 16) & 255u);
            out.v[5] = static_cast<float>((vertexColor >> 8) & 255u);
            out.v[6] = static_cast<float>(vertexColor & 255u);
            out.v[7] = static_cast<float>(vertexColor >> 24);
        }

        for (int st = 0; st < s.stageCount; ++st) {
            const StageState& stage = s.stages[st];
            float u = uv[0];
            float v = uv[1];
            // Only rows 0 to 2 and columns 0 and 1 of the stage matrix are used, with row 2 acting
            // as a translation; no divide by a fourth coordinate is done.
            if (stage.transform) {
                // 2D coordinates enter the matrix as (u, v, 1, 0).
                u = uv[0] * stage.matrix[0][0] + uv[1] * stage.matrix[1][0] + stage.matrix[2][0];
                v = uv[0] * stage.matrix[0][1] + uv[1] * stage.matrix[1][1] + stage.matrix[2][1];
            }
            out.v[8 + 2 * st] = u;
            out.v[9 + 2 * st] = v;
        }
    }
}

void Pipeline::Draw(const DrawState& s, const DrawCall& call)
{
    // A draw with no primitives or no colour target returns before the sink is told anything.
    if (call.primitiveCount == 0 || s.target.color == nullptr)
        return;
    if (m_sink != nullptr)
        m_sink->BeginDraw(s);
    PrepareVertices(s, call);
    // Indices are read with memcpy, so the index buffer need not be aligned, and they are rebased
    // by minVertex to index the slot table.
    auto index = [&](std::size_t k) -> UINT {
        if (call.indices32) {
            std::uint32_t i;
            std::memcpy(&i, static_cast<const std::uint8_t*>(call.indices) + k * 4, 4);
            return i - call.minVertex;
        }
        std::uint16_t i;
        std::memcpy(&i, static_cast<const std::uint8_t*>(call.indices) + k * 2, 2);
        return i - call.minVertex;
    };
    // Each vertex is transformed once, when an index first reaches it.
    auto slot = [&](UINT i) {
        if (m_slots[i] < 0) {
            m_slots[i] = static_cast<std::int32_t>(m_vertices.size());
            m_vertices.emplace_back();
            TransformVertex(s, call, i, m_vertices.back());
        }
        return static_cast<std::size_t>(m_slots[i]);
    };
    auto triangle = [&](UINT i0, UINT i1, UINT i2) {
        // Slot numbers are taken before any vertex is referenced, because emplace_back in a later
        // slot call can reallocate m_vertices.
        const std::size_t a = slot(i0), b = slot(i1), c = slot(i2);
        DrawTriangle(s, m_vertices[a], m_vertices[b], m_vertices[c]);
    };
    // Any primitive type other than a triangle list is walked as a strip. In a strip, triangle p =
    // 1 uses indices 2, 1 and 3.
    if (call.type == D3DPT_TRIANGLELIST) {
        for (std::size_t p = 0; p < call.primitiveCount; ++p)
            triangle(index(3 * p), index(3 * p + 1), index(3 * p + 2));
    } else {
        // Strip: every second triangle is wound the other way; swapping its first two vertices keeps
        // the facing of the whole strip.
        for (std::size_t p = 0; p < call.primitiveCount; ++p) {
            if (p & 1)
                triangle(index(p + 1), index(p), index(p + 2));
            else
                triangle(index(p), index(p + 1), index(p + 2));
        }
    }
    if (m_sink != nullptr)
        m_sink->EndDraw();
}

} // namespace D3D8Soft
