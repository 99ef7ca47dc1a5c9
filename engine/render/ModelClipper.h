#pragma once

#include <memory>
#include <vector>

#include "engine/core/BoundingBox.h"
#include "engine/core/MathTypes.h"
#include "engine/render/IndexBuffer.h"
#include "engine/render/VertexBuffer.h"
#include "engine/render/VertexFormats.h"

namespace LumoraEngine {

class Model;

// Cuts a model to a rectangular world region in the model's own x-y plane, once per update of a
// visible model that has a clipper attached.
//
// The model calls Clip with its own buffers, then takes the drawn pair over with the two take
// operations and draws it with GetPrimitiveKind:
//  - Method::None: the vertices are not coloured; no buffers are made and the model draws nothing.
//  - Method::UnitQuad: every vertex of the quad with its corners and texture coordinates cut;
//    the indices are the model's own, and the primitive kind is the model's.
//  - Method::General: a triangle list of what lies inside the region, counter-clockwise in x-y.
// Each Clip starts the results afresh, so one clipper can serve many models in turn.
class ModelClipper {
public:
    enum class Method { None, UnitQuad, General };

    explicit ModelClipper(const BoundingBox& region);

    void SetClipRegion(const BoundingBox& region) { m_region.Assign(region); }
    const BoundingBox& GetClipRegion() const { return m_region; }
    // Inclusive on the border.
    bool ContainsPoint(const Vector2& point) const { return m_region.ContainsXY(point); }

    // Clips the model's own vertex and index buffers (in the model's transform and primitive kind) and
    // makes a new pair of drawn buffers through the render system. A pair that was never taken goes.
    Method Clip(const Model& model, VertexBuffer* vertexBuffer, IndexBuffer* indexBuffer);
    // The buffers of the last Clip, each handed over once: a second take, or a take after a Clip that
    // made nothing, answers null.
    std::unique_ptr<VertexBuffer> TakeClippedVertexBuffer() { return std::move(m_clippedVertexBuffer); }
    std::unique_ptr<IndexBuffer> TakeClippedIndexBuffer() { return std::move(m_clippedIndexBuffer); }

    // The geometry side of Clip, over arrays: the model's transform and primitive kind (0 triangle
    // list, otherwise strip), whether the vertices are coloured records, the vertex records and the
    // 16- or 32-bit indices. Leaves the result in GetClippedVertices / GetClippedIndices.
    Method ClipGeometry(const Matrix4& modelTransform, i32 primitiveKind, bool coloured, const void* vertexData,
                        u32 vertexCount, const void* indexData, u32 indexSize, u32 indexCount);

    const std::vector<ColouredVertex>& GetClippedVertices() const { return m_clippedVertices; }
    const std::vector<u32>& GetClippedIndices() const { return m_clippedIndices; }
    i32 GetPrimitiveKind() const { return m_primitiveKind; }
    // The region's world corners in the model's space, from the last Clip.
    const Vector3& GetLocalMin() const { return m_localMin; }
    const Vector3& GetLocalMax() const { return m_localMax; }

    // Every vertex at x = 0 or 1 and y = 0 or 1, exactly.
    static bool IsUnitQuad(const ColouredVertex* vertices, u32 count);
    // Moves the quad's corners (and their texture coordinates with them) onto the local rectangle.
    static void ClipUnitQuad(ColouredVertex* vertices, u32 count, const Vector3& localMin, const Vector3& localMax);
    // Appends the part of triangle a, b, c inside the local rectangle (border included) as a fan.
    static void ClipTriangle(const ColouredVertex& a, const ColouredVertex& b, const ColouredVertex& c,
                             const Vector3& localMin, const Vector3& localMax,
                             std::vector<ColouredVertex>& vertices, std::vector<u32>& indices);

private:
    void ClipGeneral(i32 primitiveKind, const ColouredVertex* vertices, u32 vertexCount, const void* indexData,
                     u32 indexSize, u32 indexCount);

    BoundingBox m_region;
    std::vector<ColouredVertex> m_clippedVertices;
    std::vector<u32> m_clippedIndices;
    std::unique_ptr<VertexBuffer> m_clippedVertexBuffer;
    std::unique_ptr<IndexBuffer> m_clippedIndexBuffer;
    Vector3 m_localMin;
    Vector3 m_localMax;
    i32 m_primitiveKind = 0;
};

} // namespace LumoraEngine
