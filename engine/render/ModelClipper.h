#pragma once

#include <vector>

#include "engine/core/BoundingBox.h"
#include "engine/core/MathTypes.h"
#include "engine/render/VertexFormats.h"

namespace LumoraEngine {

// Cuts a model to a rectangular world region in the model's own x-y plane, once per update of a
// visible model that has a clipper attached.
//
// The model hands its own geometry over as arrays: its transform (pre-transform x world matrix),
// its primitive kind (0 triangle list, otherwise strip), whether its vertices use the coloured
// record, the vertex records and the 16- or 32-bit indices as its index buffer stores them.
// The clipped geometry is left in GetClippedVertices / GetClippedIndices, to be drawn with
// GetPrimitiveKind:
//  - Method::None: the vertices are not coloured; nothing is made and the model draws nothing.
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

    Method Clip(const Matrix4& modelTransform, i32 primitiveKind, bool coloured, const void* vertexData,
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
    Vector3 m_localMin;
    Vector3 m_localMax;
    i32 m_primitiveKind = 0;
};

} // namespace LumoraEngine
