/*
 * Renders one mesh held as a vertex/index pair, with optional morph or skeletal animation, a
 * shader, a camera and a world matrix. When a clipper is attached, the own pair moves to the
 * stored slots, and the main slots hold the clipped pair that is drawn. GetVertexBuffer and
 * GetIndexBuffer return the own pair in both cases. Update advances the animation, refits the
 * bounding box, culls against the camera frustum, and reblends morph frames or reskins only when
 * the frames changed. It then clips. Render sets the device state and draws, using whatever Update
 * last left.
 */
#include "engine/render/Model.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/AnimationControl.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraManager.h"
#include "engine/render/IndexBuffer.h"
#include "engine/render/LightManager.h"
#include "engine/render/ModelClipper.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/render/ShaderManager.h"
#include "engine/render/VertexBuffer.h"
#include "engine/render/VertexFormats.h"

namespace LumoraEngine {

namespace {

// Box and torus constructors start from these flags, then call AddFlags, so an extra cull or list
// flag clears the conflicting default.
constexpr u32 kBoxFlags = ModelFlags::Visible | ModelFlags::CullClockwise | ModelFlags::FirstList |
                          ModelFlags::DepthTest | ModelFlags::Lighting | ModelFlags::TriangleList |
                          ModelFlags::Static; // 0x422C9

// Floats per morph record: u, v, normal, position.
constexpr u32 kMorphFloats = 8;

// A model whose flags lack TriangleList is drawn as a strip.
i32 KindOf(u32 flags) { return (flags & ModelFlags::TriangleList) != 0 ? PrimitiveTriangleList : PrimitiveTriangleStrip; }

// 36 indices make 12 list triangles or 34 strip triangles. Two indices or fewer make none.
u32 PrimitivesOf(i32 kind, u32 indexCount)
{
    if (indexCount <= 2) {
        return 0;
    }
    return kind == PrimitiveTriangleList ? indexCount / 3 : indexCount - 2;
}

// Position, normal and texture coordinates of vertex i of a plain or coloured record array.
struct VertexView {
    // Records put the position at float 0 and the normal at float 3. Texture coordinates sit at
    // float 6, or float 7 in coloured records.
    u8* data = nullptr;
    u32 stride = 0;
    bool coloured = false;

    // A null buffer leaves data null and stride 0, so callers check the buffer before reading
    // through the view.
    explicit VertexView(VertexBuffer* buffer)
    {
        if (buffer != nullptr) {
            data = buffer->GetVertexData();
            stride = buffer->GetStride();
            coloured = buffer->IsColored() != 0;
        }
    }
    f32* Position(u32 i) const { return reinterpret_cast<f32*>(data + static_cast<size_t>(i) * stride); }
    f32* Normal(u32 i) const { return Position(i) + 3; }
    f32* UV(u32 i) const { return Position(i) + (coloured ? 7 : 6); }
};

// The caller must have locked the buffer; nothing here locks it.
void WriteVertex(const VertexView& view, u32 i, const Vector3& position, const Vector3& normal, f32 u, f32 v)
{
    position.CopyTo(view.Position(i));
    normal.CopyTo(view.Normal(i));
    f32* uv = view.UV(i);
    uv[0] = u;
    uv[1] = v;
}

// Indices that lie inside the array (a count set beyond the capacity does not reach past it).
u32 UsableIndexCount(const IndexBuffer* indices)
{
    // A count of 50 on a capacity of 36 yields 36. A null buffer yields 0.
    return indices != nullptr ? std::min(indices->GetIndexCount(), indices->GetCapacity()) : 0;
}

// Null when there is no camera manager.
Camera* DefaultCamera()
{
    CameraManager* cameras = CameraManager::Instance();
    return cameras != nullptr ? cameras->GetDefaultCamera() : nullptr;
}

} // namespace

// ---- Construction ----------------------------------------------------------------------------------

Model::Model() : m_animation(std::make_unique<AnimationControl>(AnimationControl::Keyframe, 1)) {}

Model::Model(const Model& source, Camera* camera, u32 extraFlags)
{
    // Without Static, the copy's vertices are marked dynamic, so the flags used for the new
    // buffers include it.
    m_flags = source.m_flags | extraFlags;
    if ((m_flags & ModelFlags::Static) == 0) {
        m_flags |= ModelFlags::DynamicVertices;
    }
    m_animation = std::make_unique<AnimationControl>(*source.m_animation);
    // The skeleton and bone keys come across only when the merged flags ask for Skeletal and the
    // source has a skeleton.
    if ((m_flags & ModelFlags::Skeletal) != 0 && source.m_skeleton != nullptr) {
        m_skeleton = std::make_unique<Skeleton>(*source.m_skeleton);
        m_boneKeys = source.m_boneKeys;
    }

    // The drawn pair: the clipped geometry of a clipped source. A source whose clipper was attached
    // after its last update has no drawn pair; its own geometry is copied then.
    VertexBuffer* vertices = source.m_vertexBuffer != nullptr ? source.m_vertexBuffer.get() : source.GetVertexBuffer();
    IndexBuffer* indices = source.m_indexBuffer != nullptr ? source.m_indexBuffer.get() : source.GetIndexBuffer();
    m_primitiveKind = source.m_primitiveKind;
    // Only a source whose clipper produced a drawn pair switches to the clipped layout.
    if (source.m_clipper != nullptr && source.m_vertexBuffer != nullptr) {
        // Clipped geometry is laid out by the clipper's kind; the flag follows it.
        m_primitiveKind = source.m_clippedPrimitiveKind;
        if (m_primitiveKind == PrimitiveTriangleList) {
            m_flags |= ModelFlags::TriangleList;
        } else {
            m_flags &= ~static_cast<u32>(ModelFlags::TriangleList);
        }
    }

    // Without a render system the copy has no buffers and draws nothing.
    if (RenderSystem* rs = RenderSystem::Instance()) {
        if (vertices != nullptr) {
            m_vertexBuffer.reset(rs->CreateVertexBufferCopy((m_flags & ModelFlags::DynamicVertices) != 0 ? 1 : 0,
                                                            (m_flags & ModelFlags::ColouredVertices) != 0 ? 1 : 0,
                                                            vertices));
        }
        if (indices != nullptr) {
            m_indexBuffer.reset(
                rs->CreateIndexBufferCopy((m_flags & ModelFlags::DynamicIndices) != 0 ? 1 : 0, indices));
        }
    }
    // Morph data wins; a model with both Morph and Skeletal copies no skin data.
    if ((m_flags & ModelFlags::Morph) != 0) {
        m_morph = source.m_morph;
    } else if ((m_flags & ModelFlags::Skeletal) != 0) {
        m_skin = source.m_skin;
    }

    m_box = source.m_box;
    m_frameBoxes = source.m_frameBoxes;
    if (ShaderManager* shaders = ShaderManager::Instance()) {
        m_shader = shaders->CreateShaderCopy(source.m_shader);
        NoteShaderOwner();
    }
    m_camera = camera != nullptr ? camera : source.m_camera;
    // The box was copied first, so this rebinds it to the copied world matrix.
    SetWorldMatrix(source.m_worldMatrix);
    m_preTransform = source.m_preTransform;
    m_restMatrix = source.m_restMatrix;
    m_depth = source.m_depth;
    m_lastFramesValid = source.m_lastFramesValid;
    m_lastFrameA = source.m_lastFrameA;
    m_lastFrameB = source.m_lastFrameB;
    m_lastFraction = source.m_lastFraction;
    // The count comes from the copied index buffer. The drawn count stays 0 until the first
    // Update, so Render skips the copy until then.
    ComputePrimitiveCount();
    m_drawnPrimitiveCount = 0;
}

Model::Model(u32 flags, u32 vertexCount, u32 indexCount, u32 frameCount, const ShaderDescriptor* descriptor,
             Camera* camera, bool deferTextures, bool unmanagedShader)
{
    m_flags = flags;
    if ((m_flags & ModelFlags::Static) == 0) {
        m_flags |= ModelFlags::DynamicVertices;
    }
    // The frame count is capped at the largest i32.
    m_animation = std::make_unique<AnimationControl>(AnimationControl::Keyframe,
                                                     static_cast<i32>(std::min<u32>(frameCount, 0x7FFFFFFF)));
    if (RenderSystem* rs = RenderSystem::Instance()) {
        // The buffers stay null when there is no render system; later code checks for null.
        m_indexBuffer.reset(rs->CreateIndexBuffer((m_flags & ModelFlags::DynamicIndices) != 0 ? 1 : 0, indexCount));
        m_vertexBuffer.reset(rs->CreateVertexBuffer((m_flags & ModelFlags::DynamicVertices) != 0 ? 1 : 0,
                                                    (m_flags & ModelFlags::ColouredVertices) != 0 ? 1 : 0,
                                                    vertexCount));
    }
    MakeShader(descriptor, deferTextures, unmanagedShader);
    SetCamera(camera);
    m_primitiveKind = KindOf(m_flags);
    ComputePrimitiveCount();
    // The box starts as a 0.0002-wide cube about the origin; nothing here fits it to the vertices.
    m_box.Set(Vector3(-0.0001f), Vector3(0.0001f));
}

Model::Model(const Vector3& a, const Vector3& b, const ShaderDescriptor* descriptor, Camera* camera, u32 extraFlags)
{
    m_flags = kBoxFlags;
    // AddFlags rather than a plain OR, so extra list or cull flags displace the defaults.
    AddFlags(extraFlags);
    m_animation = std::make_unique<AnimationControl>(AnimationControl::Keyframe, 1);

    struct Corner {
        f32 x, y, z, u, v;
    };
    // Face order: -z, +z, -y, +x, +y, -x; faces[f] lists the four corners of face f with their
    // UVs.
    const Vector3 normals[6] = {Vector3(0, 0, -1), Vector3(0, 0, 1), Vector3(0, -1, 0),
                                Vector3(1, 0, 0),  Vector3(0, 1, 0), Vector3(-1, 0, 0)};
    const Corner faces[6][4] = {
        {{a.x, a.y, a.z, 1, 0}, {a.x, b.y, a.z, 1, 1}, {b.x, b.y, a.z, 0, 1}, {b.x, a.y, a.z, 0, 0}},
        {{a.x, a.y, b.z, 0, 0}, {b.x, a.y, b.z, 1, 0}, {b.x, b.y, b.z, 1, 1}, {a.x, b.y, b.z, 0, 1}},
        {{a.x, a.y, a.z, 0, 0}, {b.x, a.y, a.z, 1, 0}, {b.x, a.y, b.z, 1, 1}, {a.x, a.y, b.z, 0, 1}},
        {{b.x, a.y, a.z, 0, 0}, {b.x, b.y, a.z, 1, 0}, {b.x, b.y, b.z, 1, 1}, {b.x, a.y, b.z, 0, 1}},
        {{b.x, b.y, a.z, 0, 0}, {a.x, b.y, a.z, 1, 0}, {a.x, b.y, b.z, 1, 1}, {b.x, b.y, b.z, 0, 1}},
        {{a.x, b.y, a.z, 0, 0}, {a.x, a.y, a.z, 1, 0}, {a.x, a.y, b.z, 1, 1}, {a.x, b.y, b.z, 0, 1}},
    };

    if (RenderSystem* rs = RenderSystem::Instance()) {
        m_vertexBuffer.reset(rs->CreateVertexBuffer((m_flags & ModelFlags::DynamicVertices) != 0 ? 1 : 0,
                                                    (m_flags & ModelFlags::ColouredVertices) != 0 ? 1 : 0, 24));
        m_indexBuffer.reset(rs->CreateIndexBuffer((m_flags & ModelFlags::DynamicIndices) != 0 ? 1 : 0, 36));
    }
    // 24 vertices, 4 per face, so each face carries its own normal and UVs instead of sharing
    // corners.
    if (m_vertexBuffer != nullptr && m_indexBuffer != nullptr) {
        m_vertexBuffer->Lock(0, 24);
        const VertexView view(m_vertexBuffer.get());
        u32 indices[36];
        for (u32 f = 0; f < 6; ++f) {
            for (u32 k = 0; k < 4; ++k) {
                const Corner& c = faces[f][k];
                WriteVertex(view, 4 * f + k, Vector3(c.x, c.y, c.z), normals[f], c.u, c.v);
            }
            const u32 first = 4 * f;
            // Two triangles per quad; face 1 gives 4, 5, 6, 6, 7, 4.
            const u32 face[6] = {first, first + 1, first + 2, first + 2, first + 3, first};
            std::memcpy(indices + 6 * f, face, sizeof(face));
        }
        m_vertexBuffer->Unlock();
        // 36 indices fit in 16 bits.
        m_indexBuffer->SetIndices(0, 36, indices);
    }
    MakeShader(descriptor, false, false);
    // The bounds are computed from the corners just written.
    FinishShape(camera);
}

Model::Model(f32 majorRadius, f32 minorRadius, u32 rings, u32 sides, const ShaderDescriptor* descriptor,
             Camera* camera, u32 extraFlags)
{
    m_flags = kBoxFlags;
    AddFlags(extraFlags);
    m_animation = std::make_unique<AnimationControl>(AnimationControl::Keyframe, 1);

    // The seam row and column are repeated so UVs can run to their end values. For example, 4
    // rings and 3 sides give 20 vertices and 72 indices.
    const u64 vertexCount = (static_cast<u64>(rings) + 1) * (static_cast<u64>(sides) + 1);
    const u64 indexCount = static_cast<u64>(rings) * sides * 6;
    RenderSystem* rs = RenderSystem::Instance();
    // Counts past 32 bits skip buffer creation, leaving the torus without geometry.
    if (rs != nullptr && vertexCount <= 0xFFFFFFFFu && indexCount <= 0xFFFFFFFFu) {
        m_vertexBuffer.reset(rs->CreateVertexBuffer((m_flags & ModelFlags::DynamicVertices) != 0 ? 1 : 0,
                                                    (m_flags & ModelFlags::ColouredVertices) != 0 ? 1 : 0,
                                                    static_cast<u32>(vertexCount)));
        m_indexBuffer.reset(rs->CreateIndexBuffer((m_flags & ModelFlags::DynamicIndices) != 0 ? 1 : 0,
                                                  static_cast<u32>(indexCount)));
    }
    if (m_vertexBuffer != nullptr && m_indexBuffer != nullptr) {
        constexpr f32 kTwoPi = 6.2831855f;
        m_vertexBuffer->Lock(0, static_cast<u32>(vertexCount));
        const VertexView view(m_vertexBuffer.get());
        // A torus without rings or sides has no triangles; its single ring of vertices stays finite.
        const f32 c = rings != 0 ? static_cast<f32>(rings) : 1.0f;
        const f32 d = sides != 0 ? static_cast<f32>(sides) : 1.0f;
        for (u32 i = 0; i <= rings; ++i) {
            for (u32 j = 0; j <= sides; ++j) {
                // Every angle is shifted by 0.1 radians. The UVs run from 0 to 10 around the rings
                // and 0 to 4 around the sides.
                const f32 u = kTwoPi * static_cast<f32>(i) / c + 0.1f;
                const f32 v = kTwoPi * static_cast<f32>(j) / d + 0.1f;
                const f32 r = majorRadius + minorRadius * std::cos(v);
                // Vertex (i, j) sits at row i of sides + 1 vertices.
                WriteVertex(view, (sides + 1) * i + j,
                            Vector3(r * std::cos(u), r * std::sin(u), minorRadius * std::sin(v)),
                            Vector3(std::cos(u) * std::cos(v), std::sin(u) * std::cos(v), std::sin(v)),
                            static_cast<f32>(i) / c * 10.0f, static_cast<f32>(j) / d * 4.0f);
            }
        }
        m_vertexBuffer->Unlock();
        std::vector<u32> indices;
        indices.reserve(static_cast<size_t>(indexCount));
        // g is the row stride; each quad (l, m) becomes two triangles across rows l and l + 1.
        const u32 g = sides + 1;
        for (u32 l = 0; l < rings; ++l) {
            for (u32 m = 0; m < sides; ++m) {
                indices.insert(indices.end(), {g * l + m, g * (l + 1) + m, g * l + m + 1, g * l + m + 1,
                                               g * (l + 1) + m, g * (l + 1) + m + 1});
            }
        }
        m_indexBuffer->SetIndices(0, static_cast<u32>(indices.size()), indices.data());
    }
    MakeShader(descriptor, false, false);
    FinishShape(camera);
}

// The shader goes back by the same rule as when it is replaced.
Model::~Model() { ReleaseShader(); }

// The caller owns the returned model.
Model* Model::Load(const std::string& path, Camera* camera, u32 extraFlags, bool deferTextures, bool unmanagedShader)
{
    return new Model(path, camera, extraFlags, deferTextures, unmanagedShader);
}

// Order matters: the primitive count needs the kind, and the bounds are read from the filled
// buffers.
void Model::FinishShape(Camera* camera)
{
    SetCamera(camera);
    m_primitiveKind = KindOf(m_flags);
    ComputePrimitiveCount();
    ComputeBounds(m_box, false);
}

// A null descriptor gets a default descriptor, managed sharing and true for the third argument.
// Otherwise the sharing mode follows unmanagedShader, and the third argument is !deferTextures.
void Model::MakeShader(const ShaderDescriptor* descriptor, bool deferTextures, bool unmanagedShader)
{
    ShaderManager* shaders = ShaderManager::Instance();
    if (shaders == nullptr) {
        return;
    }
    if (descriptor != nullptr) {
        m_shader = shaders->CreateShader(*descriptor,
                                         unmanagedShader ? ShaderManager::ShareUnmanaged : ShaderManager::ShareManaged,
                                         !deferTextures, false, -1);
    } else {
        m_shader = shaders->CreateShader(ShaderDescriptor(), ShaderManager::ShareManaged, true, false, -1);
    }
    NoteShaderOwner();
}

// Records the shader manager generation that made the shader, and whether the shader has any
// stages.
void Model::NoteShaderOwner()
{
    m_shaderOwner = ShaderManager::Generation();
    m_shaderRegistered = m_shader != nullptr && m_shader->GetStageCount() != 0;
}

// A shader from the current manager generation goes back to the manager. One from an older
// generation is deleted here only if it was not registered; a registered one is left alone.
void Model::GiveShaderBack(Shader* shader, std::uint64_t owner, bool registered)
{
    if (shader == nullptr) {
        return;
    }
    if (ShaderManager::IsCurrent(owner)) {
        ShaderManager::Instance()->DestroyShader(shader);
    } else if (!registered) {
        delete shader;
    }
}

void Model::ReleaseShader()
{
    GiveShaderBack(m_shader, m_shaderOwner, m_shaderRegistered);
    m_shader = nullptr;
    m_shaderOwner = 0;
}

// ---- Per-frame update ----------------------------------------------------------------------------

void Model::Update(bool cullToFrustum)
{
    // Zeroed first, so every early return leaves the model undrawn.
    m_drawnPrimitiveCount = 0;

    i32 frameA = 0;
    i32 frameB = 0;
    f32 t = 0.0f;
    // Animation advances even for invisible models, so they stay in step.
    if ((m_flags & (ModelFlags::Morph | ModelFlags::Skeletal)) != 0) {
        m_animation->Update();
        frameA = m_animation->GetFrameA();
        frameB = m_animation->GetFrameB();
        t = m_animation->GetFraction();
    }
    if ((m_flags & ModelFlags::Visible) == 0) {
        return;
    }

    if ((m_flags & ModelFlags::Morph) != 0) {
        if (!m_frameBoxes.empty()) {
            const i32 last = static_cast<i32>(m_frameBoxes.size()) - 1;
            // Frames are clamped to the saved boxes: with 3 boxes, frame 5 reads box 2.
            m_box = Lerp(m_frameBoxes[std::clamp(frameA, 0, last)], m_frameBoxes[std::clamp(frameB, 0, last)], t);
            m_box.SetTransform(GetTransform());
        }
    } else if ((m_flags & ModelFlags::Skeletal) != 0 && m_skeleton != nullptr) {
        m_skeleton->Interpolate(m_boneKeys, frameA, frameB, t);
        m_box = m_skeleton->GetBox();
        m_box.SetTransform(GetTransform());
    }

    // The count comes from the own indices; a later Clip replaces it with the clipped count.
    ComputePrimitiveCount();
    m_drawnPrimitiveCount = m_primitiveCount;
    // A model with no camera is never frustum-culled.
    if (m_drawnPrimitiveCount != 0 && cullToFrustum && m_camera != nullptr &&
        !m_camera->GetFrustum().IsBoxVisible(m_box)) {
        m_drawnPrimitiveCount = 0;
    }
    if (m_drawnPrimitiveCount == 0) {
        return;
    }

    if ((m_flags & ModelFlags::FixedDepth) == 0 && m_camera != nullptr) {
        // Depth is the distance from the box centre to the camera, measured along the camera's
        // normalised view direction.
        m_depth = DotProduct(m_camera->GetPosition() - m_box.GetCentre(), m_camera->GetDirection().Normalized());
    }

    // The first update always blends. After that, the same frames and a fraction within kEpsilon
    // skip the costly morph or skin pass.
    const bool unchanged = m_lastFramesValid && frameA == m_lastFrameA && frameB == m_lastFrameB &&
                           std::fabs(m_lastFraction - t) < kEpsilon;
    m_lastFrameA = frameA;
    m_lastFrameB = frameB;
    m_lastFraction = t;
    m_lastFramesValid = true;
    if (!unchanged) {
        if ((m_flags & ModelFlags::Morph) != 0) {
            MorphBlend(frameA, frameB, t);
        } else if ((m_flags & ModelFlags::Skeletal) != 0) {
            Skin();
        }
    }

    // Clipping reruns on every drawn update, even when the frames did not change.
    if (m_clipper != nullptr) {
        Clip();
    }
}

void Model::MorphBlend(i32 frameA, i32 frameB, f32 t)
{
    VertexBuffer* vertices = GetVertexBuffer();
    if (vertices == nullptr || vertices->GetVertexCount() == 0) {
        return;
    }
    const u32 n = vertices->GetVertexCount();
    const size_t frameFloats = static_cast<size_t>(n) * kMorphFloats;
    // Frames are n records of 8 floats (u, v, normal, position); a trailing partial frame is
    // ignored. For example, 100 vertices and 2400 floats make 3 frames.
    const size_t frames = m_morph.size() / frameFloats;
    if (frames == 0) {
        return;
    }
    const i32 last = static_cast<i32>(std::min<size_t>(frames - 1, 0x7FFFFFFF));
    const f32* p0 = m_morph.data() + static_cast<size_t>(std::clamp(frameA, 0, last)) * frameFloats;
    const f32* p1 = m_morph.data() + static_cast<size_t>(std::clamp(frameB, 0, last)) * frameFloats;
    // Linear blend: t = 0 gives frame A, and t = 1 gives frame B.
    const f32 w = 1.0f - t;

    vertices->Lock(0, n);
    const VertexView view(vertices);
    for (u32 i = 0; i < n; ++i, p0 += kMorphFloats, p1 += kMorphFloats) {
        f32 blend[kMorphFloats];
        for (u32 k = 0; k < kMorphFloats; ++k) {
            blend[k] = p0[k] * w + p1[k] * t;
        }
        f32* uv = view.UV(i);
        uv[0] = blend[0];
        uv[1] = blend[1];
        std::memcpy(view.Normal(i), blend + 2, 3 * sizeof(f32));
        std::memcpy(view.Position(i), blend + 5, 3 * sizeof(f32));
    }
    vertices->Unlock();
}

void Model::Skin()
{
    VertexBuffer* vertices = GetVertexBuffer();
    if (vertices == nullptr || m_skeleton == nullptr) {
        return;
    }
    // Only vertices that have a skin entry are processed.
    const u32 n = std::min<u32>(vertices->GetVertexCount(), static_cast<u32>(m_skin.size()));
    if (n == 0) {
        return;
    }
    u8* data = vertices->Lock(0, n);
    m_skeleton->SkinVertices(m_skin.data(), n, data, vertices->GetStride());
    vertices->Unlock();
}

void Model::Clip()
{
    // The clipped pair becomes the drawn pair; the previous drawn pair goes. Plain vertices give
    // nothing to draw; a pair the render system could not make keeps the last one.
    const ModelClipper::Method method = m_clipper->Clip(*this, GetVertexBuffer(), GetIndexBuffer());
    // Both buffers are taken before the method is checked.
    std::unique_ptr<VertexBuffer> vertices = m_clipper->TakeClippedVertexBuffer();
    std::unique_ptr<IndexBuffer> indices = m_clipper->TakeClippedIndexBuffer();
    // Plain vertices give nothing to draw, so the drawn pair and count are dropped.
    if (method == ModelClipper::Method::None) {
        m_vertexBuffer.reset();
        m_indexBuffer.reset();
        m_primitiveCount = 0;
        return;
    }
    // Keeps the previous drawn pair and count.
    if (vertices == nullptr || indices == nullptr) {
        return;
    }
    m_vertexBuffer = std::move(vertices);
    m_indexBuffer = std::move(indices);
    m_clippedPrimitiveKind = m_clipper->GetPrimitiveKind();
    // The clipped pair's count and kind replace the ones from the own buffers.
    m_primitiveCount = PrimitivesOf(m_clippedPrimitiveKind, m_indexBuffer->GetIndexCount());
}

// ---- Drawing -------------------------------------------------------------------------------------

void Model::Render()
{
    // The callback path draws even with no primitives.
    if ((m_flags & ModelFlags::Visible) == 0 || (m_drawnPrimitiveCount == 0 && m_renderCallback == nullptr)) {
        return;
    }
    RenderSystem* rs = RenderSystem::Instance();
    if (rs == nullptr) {
        return;
    }
    // A shader needing more stages than the device has texture units makes the model skip drawing.
    if (m_shader != nullptr && m_shader->GetStageCount() > rs->GetTextureUnitCount()) {
        return;
    }
    if ((m_flags & ModelFlags::Stencil) != 0 && !rs->HasStencil()) {
        return;
    }

    if (CameraManager* cameras = CameraManager::Instance()) {
        cameras->ApplyCamera(m_camera, (m_flags & ModelFlags::ZBiasedCamera) != 0);
    }
    const bool lighting = (m_flags & ModelFlags::Lighting) != 0;
    // Lighting and normal normalisation follow this model's Lighting flag, since device state
    // carries over between models.
    if (LightManager* lights = LightManager::Instance()) {
        lights->EnableLights(lighting);
    }
    rs->SetNormalizeNormals(lighting);
    rs->SetWorldMatrix(GetTransform());
    rs->SetZ((m_flags & ModelFlags::DepthTest) != 0);
    rs->SetZWrite((m_flags & ModelFlags::NoDepthWrite) == 0);
    rs->SetStencil((m_flags & ModelFlags::Stencil) != 0);

    // TwoPassCull draws counter-clockwise culling first, then clockwise. Otherwise the cull flags
    // pick one mode, or none.
    const bool twoPass = (m_flags & ModelFlags::TwoPassCull) != 0;
    for (int pass = 0; pass < (twoPass ? 2 : 1); ++pass) {
        i32 cull = CullNone;
        if (twoPass) {
            cull = pass == 0 ? CullCounterClockwise : CullClockwise;
        } else if ((m_flags & ModelFlags::CullClockwise) != 0) {
            cull = CullClockwise;
        } else if ((m_flags & ModelFlags::CullCounterClockwise) != 0) {
            cull = CullCounterClockwise;
        }
        rs->SetCullMode(cull);
        if (m_shader != nullptr) {
            m_shader->Apply(Shader::HalfTexelSignsOf(GetVertexBuffer()));
        }
        // A callback replaces the indexed draw entirely.
        if (m_renderCallback != nullptr) {
            m_renderCallback(this, m_callbackData);
        } else if (m_indexBuffer != nullptr && m_vertexBuffer != nullptr && m_primitiveCount != 0) {
            // A clipped pair is laid out by the clipper's kind, not the model's.
            rs->DrawIndexedPrimitive(m_clipper != nullptr ? m_clippedPrimitiveKind : m_primitiveKind,
                                     m_indexBuffer.get(), m_vertexBuffer.get(), m_primitiveCount);
        }
    }
}

// ---- Settings ------------------------------------------------------------------------------------

void Model::SetCamera(Camera* camera) { m_camera = camera != nullptr ? camera : DefaultCamera(); }

// List flags exclude each other, FirstList winning when both are given. Cull flags rank clockwise,
// then counter-clockwise, then two-pass; adding CullClockwise with TwoPassCull keeps only
// CullClockwise.
void Model::AddFlags(u32 flags)
{
    m_flags |= flags;
    if ((flags & ModelFlags::FirstList) != 0) {
        m_flags &= ~static_cast<u32>(ModelFlags::SecondList);
    } else if ((flags & ModelFlags::SecondList) != 0) {
        m_flags &= ~static_cast<u32>(ModelFlags::FirstList);
    }
    if ((flags & ModelFlags::CullClockwise) != 0) {
        m_flags &= ~static_cast<u32>(ModelFlags::TwoPassCull | ModelFlags::CullCounterClockwise);
    } else if ((flags & ModelFlags::CullCounterClockwise) != 0) {
        m_flags &= ~static_cast<u32>(ModelFlags::TwoPassCull | ModelFlags::CullClockwise);
    } else if ((flags & ModelFlags::TwoPassCull) != 0) {
        m_flags &= ~static_cast<u32>(ModelFlags::CullClockwise | ModelFlags::CullCounterClockwise);
    }
}

// Removing one list flag first sets both, so removing FirstList leaves SecondList set.
void Model::RemoveFlags(u32 flags)
{
    if ((flags & (ModelFlags::FirstList | ModelFlags::SecondList)) != 0) {
        m_flags |= ModelFlags::FirstList | ModelFlags::SecondList;
    }
    m_flags &= ~flags;
}

void Model::SetVisible(bool visible)
{
    if (visible) {
        AddFlags(ModelFlags::Visible);
    } else {
        RemoveFlags(ModelFlags::Visible);
    }
}

// Colours and texture coordinates change the own vertices, which every update clips afresh, and
// the clipped copy drawn until then.
void Model::SetColor(const Color& color)
{
    if (VertexBuffer* own = GetVertexBuffer()) {
        own->SetColor(color);
    }
    // The clipped copy is updated only when a clipper is attached.
    if (m_clipper != nullptr && m_vertexBuffer != nullptr) {
        m_vertexBuffer->SetColor(color);
    }
}

// Read from vertex 0 of the own buffer; white when there are no vertices.
Color Model::GetColor() const
{
    VertexBuffer* own = GetVertexBuffer();
    if (own == nullptr || own->GetVertexCount() == 0) {
        return Color(1.0f, 1.0f, 1.0f, 1.0f);
    }
    return own->GetVertexColor(0);
}

void Model::SetAlpha(f32 alpha)
{
    if (VertexBuffer* own = GetVertexBuffer()) {
        own->SetAlpha(alpha);
    }
    if (m_clipper != nullptr && m_vertexBuffer != nullptr) {
        m_vertexBuffer->SetAlpha(alpha);
    }
}

// Alpha of vertex 0 of the own buffer, or 1 with no vertices.
f32 Model::GetAlpha() const
{
    VertexBuffer* own = GetVertexBuffer();
    if (own == nullptr || own->GetVertexCount() == 0) {
        return 1.0f;
    }
    return own->GetVertexAlpha(0);
}

void Model::SetShader(const ShaderDescriptor& descriptor)
{
    ShaderManager* shaders = ShaderManager::Instance();
    if (shaders == nullptr) {
        return;
    }
    // The old shader is released only after the new one exists. Without a shader manager, the old
    // shader stays.
    Shader* previous = m_shader;
    const std::uint64_t previousOwner = m_shaderOwner;
    const bool previousRegistered = m_shaderRegistered;
    m_shader = shaders->CreateShader(descriptor, ShaderManager::ShareManaged, true, false, -1);
    NoteShaderOwner();
    GiveShaderBack(previous, previousOwner, previousRegistered);
}

void Model::SetShaderCopy(const ShaderDescriptor* shader)
{
    ShaderManager* shaders = ShaderManager::Instance();
    if (shaders == nullptr) {
        return;
    }
    // Same order as SetShader, for a copied shader.
    Shader* previous = m_shader;
    const std::uint64_t previousOwner = m_shaderOwner;
    const bool previousRegistered = m_shaderRegistered;
    m_shader = shaders->CreateShaderCopy(shader);
    NoteShaderOwner();
    GiveShaderBack(previous, previousOwner, previousRegistered);
}

void Model::OffsetUV(const Vector2& offset)
{
    // The own buffer, plus the drawn clipped copy when a clipper is attached.
    for (VertexBuffer* buffer : {GetVertexBuffer(), m_clipper != nullptr ? m_vertexBuffer.get() : nullptr}) {
        if (buffer == nullptr) {
            continue;
        }
        const u32 n = buffer->GetVertexCount();
        buffer->Lock(0, n);
        const VertexView view(buffer);
        for (u32 i = 0; i < n; ++i) {
            f32* uv = view.UV(i);
            uv[0] += offset.x;
            uv[1] += offset.y;
        }
        buffer->Unlock();
    }
}

void Model::ScaleUV(const Vector2& scale)
{
    for (VertexBuffer* buffer : {GetVertexBuffer(), m_clipper != nullptr ? m_vertexBuffer.get() : nullptr}) {
        if (buffer == nullptr) {
            continue;
        }
        const u32 n = buffer->GetVertexCount();
        buffer->Lock(0, n);
        const VertexView view(buffer);
        for (u32 i = 0; i < n; ++i) {
            f32* uv = view.UV(i);
            uv[0] *= scale.x;
            uv[1] *= scale.y;
        }
        buffer->Unlock();
    }
    // Morph records are scaled too, so later blends keep the new scale.
    for (size_t k = 0; k + kMorphFloats <= m_morph.size(); k += kMorphFloats) {
        m_morph[k] *= scale.x;
        m_morph[k + 1] *= scale.y;
    }
}

// ---- Bounds and placement ------------------------------------------------------------------------

void Model::ComputeBounds(BoundingBox& out, bool transformed)
{
    IndexBuffer* indices = GetIndexBuffer();
    VertexBuffer* vertices = GetVertexBuffer();
    // No usable indices, or no vertices, gives a zero-size box at the origin.
    if (UsableIndexCount(indices) == 0 || vertices == nullptr) {
        out.Set(Vector3(), Vector3());
        return;
    }
    // Starts at ±100000 and grows toward the referenced vertices. Indices past the vertex count
    // are skipped.
    Vector3 min(100000.0f);
    Vector3 max(-100000.0f);
    const VertexView view(vertices);
    const u32 vertexCount = vertices->GetVertexCount();
    const u32 count = UsableIndexCount(indices);
    for (u32 k = 0; k < count; ++k) {
        const u32 index = indices->GetIndex(k);
        if (index >= vertexCount) {
            continue;
        }
        const f32* p = view.Position(index);
        min = Vector3(std::min(min.x, p[0]), std::min(min.y, p[1]), std::min(min.z, p[2]));
        max = Vector3(std::max(max.x, p[0]), std::max(max.y, p[1]), std::max(max.z, p[2]));
    }
    // Only the two corners are transformed, not the eight.
    if (transformed) {
        const Matrix4 transform = GetTransform();
        min = transform.TransformPoint(min);
        max = transform.TransformPoint(max);
    }
    out.Set(min, max);
}

void Model::UpdateBoundingBox()
{
    ComputeBounds(m_box, false);
    // The box stays untransformed and carries the world matrix (without the pre-transform) as its
    // transform.
    m_box.SetTransform(m_worldMatrix);
}

void Model::SetWorldMatrix(const Matrix4& matrix)
{
    m_worldMatrix = matrix;
    m_box.SetTransform(matrix);
}

// new world = m * old world.
void Model::ApplyTransform(const Matrix4& m) { SetWorldMatrix(m * m_worldMatrix); }

// The pre-transform is combined with the world matrix as m_preTransform * m_worldMatrix.
Matrix4 Model::GetTransform() const { return m_preTransform * m_worldMatrix; }

void Model::ComputePrimitiveCount()
{
    IndexBuffer* indices = GetIndexBuffer();
    m_primitiveCount = PrimitivesOf(m_primitiveKind, UsableIndexCount(indices));
}

bool Model::Pick(const Ray& ray, f32* distance)
{
    const Matrix4 transform = GetTransform();
    BoundingBox box = m_box;
    box.SetTransform(transform);
    // A cheap box test with the full transform runs before any triangle is tested.
    if (!box.IntersectsSegment(ray)) {
        return false;
    }
    Matrix4 inverse = transform;
    inverse.Inverse();
    // Triangles are tested in model space, so the ray is brought in by the inverse transform.
    Ray local = inverse.TransformRay(ray);
    local.NormalizeDirection();

    // Corners are read through the own buffers; triangles beyond them (a clipped count above the own
    // count) are not there to hit.
    IndexBuffer* indices = GetIndexBuffer();
    VertexBuffer* vertices = GetVertexBuffer();
    f32 best = 100000.0f;
    bool hit = false;
    if (indices != nullptr && vertices != nullptr) {
        const VertexView view(vertices);
        const u32 indexCount = UsableIndexCount(indices);
        const u32 vertexCount = vertices->GetVertexCount();
        const bool list = (m_flags & ModelFlags::TriangleList) != 0;
        for (u32 k = 0; k < m_primitiveCount; ++k) {
            // A list steps 3 indices per triangle; a strip steps 1.
            const u64 first = list ? 3ull * k : k;
            // Stops once a triangle would need indices past the usable count.
            if (first + 2 >= indexCount) {
                break;
            }
            u32 corner[3];
            for (u32 c = 0; c < 3; ++c) {
                corner[c] = indices->GetIndex(static_cast<u32>(first) + c);
            }
            if (corner[0] >= vertexCount || corner[1] >= vertexCount || corner[2] >= vertexCount) {
                continue;
            }
            const Vector3 a(view.Position(corner[0]));
            const Vector3 b(view.Position(corner[1]));
            const Vector3 c(view.Position(corner[2]));
            const Plane plane(a, b, c);
            f32 s = 0.0f;
            if (plane.Intersect(local, s) && PointInTriangle(plane, a, b, c, local.GetPoint(s))) {
                hit = true;
                best = std::min(best, s);
                // Without an out distance, any hit is enough.
                if (distance == nullptr) {
                    break;
                }
            }
        }
    }
    // With no hit, the distance reported is 100000.
    if (distance != nullptr) {
        *distance = best;
    }
    return hit;
}

// ---- Clipper -------------------------------------------------------------------------------------

void Model::SetClipper(ModelClipper* clipper)
{
    // Only the first attach moves the own pair aside; swapping clippers keeps it. Detaching
    // restores it and drops the clipped pair.
    if (clipper != nullptr) {
        if (m_clipper == nullptr) {
            m_storedVertexBuffer = std::move(m_vertexBuffer);
            m_storedIndexBuffer = std::move(m_indexBuffer);
        }
        m_clipper = clipper;
    } else if (m_clipper != nullptr) {
        m_vertexBuffer = std::move(m_storedVertexBuffer);
        m_indexBuffer = std::move(m_storedIndexBuffer);
        m_clipper = nullptr;
    }
}

VertexBuffer* Model::GetVertexBuffer() const
{
    // The own vertices, whether or not a clipper is attached.
    return m_clipper != nullptr ? m_storedVertexBuffer.get() : m_vertexBuffer.get();
}

IndexBuffer* Model::GetIndexBuffer() const
{
    // The own indices, whether or not a clipper is attached.
    return m_clipper != nullptr ? m_storedIndexBuffer.get() : m_indexBuffer.get();
}

} // namespace LumoraEngine
