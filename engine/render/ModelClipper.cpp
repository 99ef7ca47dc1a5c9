/*
 * Cuts a coloured-vertex mesh to a rectangle given in world space and builds draw buffers from the
 * result. Clip reads the model's buffers and transform, passes the raw data to ClipGeometry, then
 * copies m_clippedVertices and m_clippedIndices into new buffers made by the render system.
 * ClipGeometry maps the region's world corners into the model's local space and picks a path. A
 * mesh whose every x and y is 0 or 1 is clamped in place and keeps its indices; any other mesh is
 * cut triangle by triangle into a new triangle list. Meshes with plain vertices are not clipped.
 */
#include "engine/render/ModelClipper.h"

#include <algorithm>
#include <cstring>

#include "engine/render/Model.h"
#include "engine/render/RenderSystem.h"

namespace LumoraEngine {

namespace {

// Each half-plane pass can at most double a polygon (rounding can make a nearly straight
// outline cross a side more than twice), so four passes over a triangle stay within 48.
constexpr u32 kMaxPolygon = 48;

// Fixed storage lets each triangle be clipped without heap allocation; count is the number of
// valid entries in v.
struct Polygon {
    ColouredVertex v[kMaxPolygon];
    u32 count = 0;
};

f32 LerpF(f32 a, f32 b, f32 t)
{
    return a + (b - a) * t;
}

// The point at t on the edge from a to b; the colour stays a's.
ColouredVertex EdgePoint(const ColouredVertex& a, const ColouredVertex& b, f32 t)
{
    ColouredVertex out = a;
    out.position = Vector3(LerpF(a.position.x, b.position.x, t), LerpF(a.position.y, b.position.y, t),
                           LerpF(a.position.z, b.position.z, t));
    out.normal = Vector3(LerpF(a.normal.x, b.normal.x, t), LerpF(a.normal.y, b.normal.y, t),
                         LerpF(a.normal.z, b.normal.z, t));
    out.u = LerpF(a.u, b.u, t);
    out.v = LerpF(a.v, b.v, t);
    return out;
}

// Keeps the part of the polygon where sign * (coordinate - bound) >= 0. A vertex on the bound is
// kept as it is; a crossing is made only where an edge passes strictly from one side to the other.
void ClipAgainst(const Polygon& in, Polygon& out, int axis, f32 bound, f32 sign)
{
    out.count = 0;
    const auto coord = [axis](const ColouredVertex& v) { return axis == 0 ? v.position.x : v.position.y; };
    // One Sutherland–Hodgman style pass over each edge s to e, wrapping from the last vertex back
    // to the first.
    for (u32 i = 0; i < in.count; ++i) {
        const ColouredVertex& s = in.v[i];
        const ColouredVertex& e = in.v[(i + 1) % in.count];
        const f32 ds = sign * (coord(s) - bound);
        const f32 de = sign * (coord(e) - bound);
        // Once the 48-entry cap is reached, further points are dropped instead of being written
        // past the array.
        if (ds >= 0.0f && out.count < kMaxPolygon) {
            out.v[out.count++] = s;
        }
        if (((ds > 0.0f && de < 0.0f) || (ds < 0.0f && de > 0.0f)) && out.count < kMaxPolygon) {
            // t is the fraction from s to e where the signed distance reaches zero: ds 2 and de -2
            // give t 0.5. The clipped coordinate is then set to exactly bound, so rounding cannot
            // leave the new point just outside for later passes.
            ColouredVertex p = EdgePoint(s, e, ds / (ds - de));
            (axis == 0 ? p.position.x : p.position.y) = bound;
            out.v[out.count++] = p;
        }
    }
}

u32 ReadIndex(const u8* data, u32 indexSize, u32 k)
{
    // Any size other than 4 is read as 16-bit; memcpy reads from any byte offset without alignment
    // requirements.
    if (indexSize == 4) {
        u32 value;
        std::memcpy(&value, data + static_cast<size_t>(k) * 4, 4);
        return value;
    }
    u16 value;
    std::memcpy(&value, data + static_cast<size_t>(k) * 2, 2);
    return value;
}

} // namespace

// The region is kept by value; its world corners are mapped through the model's current transform
// on every ClipGeometry call.
ModelClipper::ModelClipper(const BoundingBox& region) : m_region(region) {}

ModelClipper::Method ModelClipper::Clip(const Model& model, VertexBuffer* vertexBuffer, IndexBuffer* indexBuffer)
{
    // Earlier buffers are dropped first, so after any early return the clipper holds none from a
    // previous clip.
    m_clippedVertexBuffer.reset();
    m_clippedIndexBuffer.reset();
    if (vertexBuffer == nullptr || indexBuffer == nullptr) {
        m_clippedVertices.clear();
        m_clippedIndices.clear();
        return Method::None;
    }
    // The start is clamped so capacity - start cannot wrap, and the count is limited to the room
    // after it: capacity 100, start 90 and count 20 give 10.
    const u32 start = std::min(indexBuffer->GetStartIndex(), indexBuffer->GetCapacity());
    const Method method =
        ClipGeometry(model.GetTransform(), model.GetPrimitiveKind(), vertexBuffer->IsColored() != 0,
                     vertexBuffer->GetVertexData(), vertexBuffer->GetVertexCount(), indexBuffer->GetIndexData(),
                     indexBuffer->GetIndexSize(), std::min(indexBuffer->GetIndexCount(), indexBuffer->GetCapacity() - start));
    RenderSystem* rs = RenderSystem::Instance();
    // Without a render system the clipped vectors are still filled; only the buffers stay null.
    if (method == Method::None || rs == nullptr) {
        return method;
    }

    const u32 vertexCount = static_cast<u32>(m_clippedVertices.size());
    const u32 indexCount = static_cast<u32>(m_clippedIndices.size());
    std::unique_ptr<VertexBuffer> vertices(rs->CreateVertexBuffer(1, 1, vertexCount));
    // Sized for the vertex count as well, so that index values never outgrow a 16-bit buffer.
    std::unique_ptr<IndexBuffer> indices(rs->CreateIndexBuffer(1, std::max(vertexCount, indexCount)));
    // A failed creation still returns the method; the vectors keep the clipped geometry.
    if (vertices == nullptr || indices == nullptr) {
        return method;
    }
    if (vertexCount != 0) {
        std::memcpy(vertices->Lock(0, vertexCount), m_clippedVertices.data(),
                    static_cast<size_t>(vertexCount) * sizeof(ColouredVertex));
        vertices->Unlock();
    }
    indices->SetIndexCount(indexCount);
    if (indexCount != 0) {
        indices->SetIndices(0, indexCount, m_clippedIndices.data());
    }
    m_clippedVertexBuffer = std::move(vertices);
    m_clippedIndexBuffer = std::move(indices);
    return method;
}

ModelClipper::Method ModelClipper::ClipGeometry(const Matrix4& modelTransform, i32 primitiveKind, bool coloured,
                                                const void* vertexData, u32 vertexCount, const void* indexData,
                                                u32 indexSize, u32 indexCount)
{
    m_clippedVertices.clear();
    m_clippedIndices.clear();
    // Only 36-byte coloured vertices are handled; other meshes return None with both vectors
    // empty.
    if (!coloured) {
        return Method::None;
    }

    // The region is moved into model space instead of every vertex into world space: with a
    // transform that only translates by (10,0,0), a world corner at x 12 becomes local x 2.
    Matrix4 inverse = modelTransform;
    inverse.Inverse();
    m_localMin = inverse.TransformPoint(m_region.GetWorldMin());
    m_localMax = inverse.TransformPoint(m_region.GetWorldMax());

    const auto* vertices = static_cast<const ColouredVertex*>(vertexData);
    if (!IsUnitQuad(vertices, vertexCount)) {
        ClipGeneral(primitiveKind, vertices, vertexCount, indexData, indexSize, indexCount);
        return Method::General;
    }

    // This path keeps the mesh's own topology, so its primitive kind and its indices pass through,
    // the indices widened to 32 bits.
    m_primitiveKind = primitiveKind;
    m_clippedVertices.assign(vertices, vertices + vertexCount);
    ClipUnitQuad(m_clippedVertices.data(), vertexCount, m_localMin, m_localMax);
    const auto* indices = static_cast<const u8*>(indexData);
    m_clippedIndices.reserve(indexCount);
    for (u32 k = 0; k < indexCount; ++k) {
        m_clippedIndices.push_back(ReadIndex(indices, indexSize, k));
    }
    return Method::UnitQuad;
}

bool ModelClipper::IsUnitQuad(const ColouredVertex* vertices, u32 count)
{
    for (u32 i = 0; i < count; ++i) {
        const Vector3& p = vertices[i].position;
        // The comparisons are exact, so a vertex off the 0/1 grid by any rounding sends the mesh
        // down the general path. An empty mesh passes.
        if ((p.x != 0.0f && p.x != 1.0f) || (p.y != 0.0f && p.y != 1.0f)) {
            return false;
        }
    }
    return true;
}

void ModelClipper::ClipUnitQuad(ColouredVertex* vertices, u32 count, const Vector3& localMin, const Vector3& localMax)
{
    // When the region lies wholly to one side of the quad on either axis, every vertex first goes
    // to the origin with texture coordinates 0. The clamps below then move all of them to one
    // point, leaving nothing with area.
    const bool besideX = (localMin.x < 0.0f && localMax.x < 0.0f) || (localMin.x > 1.0f && localMax.x > 1.0f);
    const bool besideY = (localMin.y < 0.0f && localMax.y < 0.0f) || (localMin.y > 1.0f && localMax.y > 1.0f);
    if (besideX || besideY) {
        for (u32 i = 0; i < count; ++i) {
            vertices[i].position.x = 0.0f;
            vertices[i].position.y = 0.0f;
            vertices[i].u = 0.0f;
            vertices[i].v = 0.0f;
        }
    }
    // Vertices on the 0 edge rise to the region's minimum and those on the 1 edge fall to its
    // maximum, texture coordinates alongside: with localMin.x 0.25 and localMax.x 0.75, a vertex
    // at x 1 with u 1 ends at x 0.75 and u 0.75.
    for (u32 i = 0; i < count; ++i) {
        ColouredVertex& v = vertices[i];
        if (v.position.x == 0.0f) {
            v.u = std::max(localMin.x, v.u);
            v.position.x = std::max(localMin.x, v.position.x);
        } else if (v.position.x == 1.0f) {
            v.u = std::min(localMax.x, v.u);
            v.position.x = std::min(localMax.x, v.position.x);
        }
        if (v.position.y == 0.0f) {
            v.v = std::max(localMin.y, v.v);
            v.position.y = std::max(localMin.y, v.position.y);
        } else if (v.position.y == 1.0f) {
            v.v = std::min(localMax.y, v.v);
            v.position.y = std::min(localMax.y, v.position.y);
        }
    }
}

void ModelClipper::ClipGeneral(i32 primitiveKind, const ColouredVertex* vertices, u32 vertexCount,
                               const void* indexData, u32 indexSize, u32 indexCount)
{
    // This path always outputs a triangle list, whatever the input kind.
    m_primitiveKind = 0;
    const auto* indices = static_cast<const u8*>(indexData);
    // Kind 0 advances three indices per list triangle; any other kind is read as a strip, with one
    // new triangle per index.
    const u32 step = primitiveKind == 0 ? 3 : 1;
    for (u32 k = 0; k + 2 < indexCount; k += step) {
        const u32 i0 = ReadIndex(indices, indexSize, k);
        const u32 i1 = ReadIndex(indices, indexSize, k + 1);
        const u32 i2 = ReadIndex(indices, indexSize, k + 2);
        // Triangles naming a vertex past the end are skipped.
        if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount) {
            continue;
        }
        ClipTriangle(vertices[i0], vertices[i1], vertices[i2], m_localMin, m_localMax, m_clippedVertices,
                     m_clippedIndices);
    }
}

void ModelClipper::ClipTriangle(const ColouredVertex& a, const ColouredVertex& b, const ColouredVertex& c,
                                const Vector3& localMin, const Vector3& localMax,
                                std::vector<ColouredVertex>& vertices, std::vector<u32>& indices)
{
    // Against the left, top, right and bottom sides in turn; what is left is the triangle's
    // overlap with the rectangle, corners of the rectangle inside the triangle included.
    Polygon p;
    Polygon q;
    p.v[0] = a;
    p.v[1] = b;
    p.v[2] = c;
    p.count = 3;
    // The passes alternate between p and q so that the final result lands in p.
    ClipAgainst(p, q, 0, localMin.x, 1.0f);
    ClipAgainst(q, p, 1, localMax.y, -1.0f);
    ClipAgainst(p, q, 0, localMax.x, -1.0f);
    ClipAgainst(q, p, 1, localMin.y, 1.0f);
    // Fewer than three points means the triangle and the rectangle share no area.
    if (p.count < 3) {
        return;
    }

    // The clipped polygon is convex, so it is emitted as a fan around its first point, whose
    // output index is r.
    const u32 r = static_cast<u32>(vertices.size());
    vertices.push_back(p.v[0]);
    vertices.push_back(p.v[1]);
    const f64 rx = p.v[0].position.x;
    const f64 ry = p.v[0].position.y;
    for (u32 s = 1; s + 1 < p.count; ++s) {
        vertices.push_back(p.v[s + 1]);
        const Vector3& pb = p.v[s].position;
        const Vector3& pc = p.v[s + 1].position;
        // The cross product, in double, of the fan triangle's edges in x-y picks the index order,
        // so every stored triangle with nonzero area has positive orientation and the source
        // winding is discarded.
        const f64 cross = (pb.x - rx) * (pc.y - ry) - (pc.x - rx) * (pb.y - ry);
        const u32 b = r + s;
        const u32 cc = r + s + 1;
        if (cross > 0.0) {
            indices.insert(indices.end(), {r, b, cc});
        } else {
            indices.insert(indices.end(), {r, cc, b});
        }
    }
}

} // namespace LumoraEngine
