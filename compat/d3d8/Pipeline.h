#pragma once

// The software pipeline: vertex processing, clipping, triangle set-up and span filling (Raster.h
// lists the parts). The device turns its states into a DrawState once per draw; the pipeline chooses
// its span routine per triangle from that state, so specialised routines serve common combinations.

#include "compat/d3d8/Texture8.h"

#include <cstdint>
#include <vector>

namespace D3D8Soft {

constexpr int kMaxStages = 8;
constexpr int kMaxLevels = 16; // 4096 x 4096 down to 1 x 1 takes 13

struct RenderTarget {
    std::uint32_t* color = nullptr; // X8R8G8B8, row by row from the top
    std::uint16_t* depth = nullptr; // null without a depth buffer
    int width = 0;
    int height = 0;
};

struct StageState {
    DWORD colorOp = D3DTOP_DISABLE;
    DWORD colorArg1 = D3DTA_TEXTURE;
    DWORD colorArg2 = D3DTA_CURRENT;
    DWORD alphaOp = D3DTOP_DISABLE;
    DWORD alphaArg1 = D3DTA_TEXTURE;
    DWORD alphaArg2 = D3DTA_CURRENT;
    DWORD addressU = D3DTADDRESS_WRAP;
    DWORD addressV = D3DTADDRESS_WRAP;
    DWORD magFilter = D3DTEXF_POINT;
    DWORD minFilter = D3DTEXF_POINT;
    DWORD mipFilter = D3DTEXF_NONE;
    bool hasTexture = false;            // false: the stage reads opaque white
    const Texture8* texture = nullptr;  // the bound texture
    SampleLevel levels[kMaxLevels];     // its levels, level 0 first
    int levelCount = 0;
    bool transform = false;    // apply the 2D texture matrix (third row as translation)
    float matrix[3][2] = {{1, 0}, {0, 1}, {0, 0}};
};

struct LightState {
    D3DLIGHT8 light;
};

struct DrawState {
    RenderTarget target;
    // Vertex stage.
    D3DMATRIX world;
    D3DMATRIX view;
    D3DMATRIX projection;
    bool lighting = false;
    bool normalizeNormals = false;
    bool colorVertex = true;
    DWORD diffuseSource = D3DMCS_COLOR1;
    DWORD ambientSource = D3DMCS_MATERIAL;
    DWORD specularSource = D3DMCS_COLOR2;
    DWORD emissiveSource = D3DMCS_MATERIAL;
    D3DCOLOR ambient = 0;
    D3DMATERIAL8 material{};
    std::vector<LightState> lights; // the enabled ones
    // Pixel stage.
    int stageCount = 0; // stages before the first disabled colour operation
    StageState stages[kMaxStages];
    D3DCOLOR textureFactor = 0xFFFFFFFFu;
    DWORD cull = D3DCULL_CCW;
    bool zTest = false;
    bool zWrite = false;
    DWORD zFunc = D3DCMP_LESSEQUAL;
    bool blend = false;
    DWORD srcBlend = D3DBLEND_ONE;
    DWORD destBlend = D3DBLEND_ZERO;
    // Specialised span routines on (default) or off; they give exactly the general routine's pixels.
    bool fastPaths = true;
    // The fast routines' AVX2 copies instead of the SSE2 ones (where the processor has AVX2).
    bool wideSpans = false;
};

// True where the AVX2 copies of the span routines are built and the processor runs them.
bool WideSpansAvailable();

struct DrawCall {
    D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
    UINT minVertex = 0;
    UINT vertexCount = 0;
    UINT primitiveCount = 0;
    const void* indices = nullptr;
    bool indices32 = false;
    const std::uint8_t* vertices = nullptr; // vertex 0 of the stream
    UINT stride = 0;
    DWORD fvf = 0;
};

// Transformed vertex in clip space with its attributes; clipping interpolates all of them linearly.
struct ClipVertex {
    static constexpr int kAttributes = 4 + 4 + 2 * kMaxStages; // position, diffuse 0..255, uv per stage
    float v[kAttributes];
};

struct Mat4 {
    double m[4][4];
};

struct ScreenVertex;

// Takes a draw's triangles once they are on the screen, in place of drawing them at once (the frame
// drawn later in bands, Bands.h).
class TriangleSink {
public:
    // A draw begins; its triangles follow, all drawn with this state.
    virtual void BeginDraw(const DrawState& state) = 0;
    // One triangle of positive fixed-point area, as RasterTriangle takes it.
    virtual void Triangle(const ScreenVertex& v0, const ScreenVertex& v1, const ScreenVertex& v2, int attributeCount,
                          bool perspective) = 0;
    // The draw's last triangle was handed over.
    virtual void EndDraw() = 0;

protected:
    ~TriangleSink() = default;
};

class Pipeline {
public:
    // Draws the call's triangles into the state's target, or hands them to the sink when one is set.
    // The indices are already checked against the vertex range.
    void Draw(const DrawState& state, const DrawCall& call);
    void SetSink(TriangleSink* sink) { m_sink = sink; }

private:
    void PrepareVertices(const DrawState& state, const DrawCall& call);
    void TransformVertex(const DrawState& state, const DrawCall& call, UINT index, ClipVertex& out) const;
    void DrawTriangle(const DrawState& state, const ClipVertex& a, const ClipVertex& b, const ClipVertex& c);

    std::vector<std::int32_t> m_slots;  // per vertex of the range: its place in m_vertices, or -1
    std::vector<ClipVertex> m_vertices; // the transformed vertices
    Mat4 m_world{};
    double m_normal[3][3]{}; // transforms normals: the inverse transpose of the world's 3 x 3 part
    Mat4 m_wvp{};
    int m_attributeCount = 8;
    TriangleSink* m_sink = nullptr;
};

} // namespace D3D8Soft
