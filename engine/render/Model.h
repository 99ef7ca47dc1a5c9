#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/BoundingBox.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"
#include "engine/render/Skeleton.h"

namespace LumoraEngine {

class AnimationControl;
class Camera;
class FileBinary;
class IndexBuffer;
class ModelClipper;
class Shader;
class ShaderDescriptor;
class ShaderManager;
class VertexBuffer;

// The model flag word. The values are stored in model files and set by the GUI, sprite groups and
// scenes, so they never change. Bits not named here are carried along untouched.
struct ModelFlags {
    enum : u32 {
        Static = 0x1,                  // vertices filled once; without it DynamicVertices is added
        Morph = 0x2,                   // vertex animation by blending per-frame vertex copies
        Skeletal = 0x4,                // vertex animation by a skeleton
        TriangleList = 0x8,            // indices form a list; without it a strip
        ColouredVertices = 0x20,       // 36-byte vertices with a packed colour
        Lighting = 0x40,               // lights on and normals normalised while drawn
        DepthTest = 0x80,              // depth test on while drawn
        FirstList = 0x200,             // first draw list (ascending depth); exclusive with SecondList
        SecondList = 0x400,            // second draw list (descending depth)
        FixedDepth = 0x800,            // the owner sets the depth
        ZBiasedCamera = 0x1000,        // camera applied in its z-biased form
        CullClockwise = 0x2000,        // cull mode 1
        TwoPassCull = 0x4000,          // drawn with cull mode 2, then cull mode 1
        Visible = 0x40000,             // animated, culled, listed and drawn
        NoDepthWrite = 0x80000,        // depth writes off while drawn
        DynamicIndices = 0x100000,     // index buffer created dynamic
        DynamicVertices = 0x200000,    // vertex buffer created dynamic
        CullCounterClockwise = 0x400000, // cull mode 2
        Stencil = 0x800000,            // stencil on while drawn; not drawn without a stencil buffer
        PreScale = 0x1000000,          // the model file carries a 2D pre-scale
    };
};

// The one drawable thing of the engine: a mesh in a vertex and an index buffer drawn with one
// shader, one camera and one world matrix, under a flag word that picks its render states, its draw
// list and its vertex animation (morph frames or a skeleton). A clipper, when attached, cuts the mesh
// to a rectangle each update and the clipped copy is drawn instead of the model's own buffers.
//
// Models are made and destroyed through the ModelManager (which updates and draws the registered
// ones); scenes also keep unregistered ones and update them themselves.
class Model {
public:
    using RenderCallback = void (*)(Model* model, void* userData);

    // Magic, version and write threshold of the "LMMLF" model file.
    static constexpr u32 FileVersion = 203;
    static constexpr u32 ReadThreshold = 8388608;
    static constexpr u32 WriteThreshold = 2097152;

    // An empty model: no buffers, no shader, no camera.
    Model();
    // Reads a model file (data-tree name); the material is the "srf" file of the same name when it
    // exists. Throws Error (after logging) when the file cannot be read.
    Model(const std::string& path, Camera* camera, u32 extraFlags, bool deferTextures, bool unmanagedShader);
    // A copy of the source's drawn geometry, animation, skeleton and an unshared copy of its shader.
    Model(const Model& source, Camera* camera, u32 extraFlags);
    // Empty buffers for the caller to fill.
    Model(u32 flags, u32 vertexCount, u32 indexCount, u32 frameCount, const ShaderDescriptor* descriptor,
          Camera* camera, bool deferTextures, bool unmanagedShader);
    // A 24-vertex box between two corners.
    Model(const Vector3& cornerA, const Vector3& cornerB, const ShaderDescriptor* descriptor, Camera* camera,
          u32 extraFlags);
    // A ring-shaped mesh.
    Model(f32 majorRadius, f32 minorRadius, u32 rings, u32 sides, const ShaderDescriptor* descriptor, Camera* camera,
          u32 extraFlags);
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;
    // Gives the shader back to the shader manager; the clipper and the callback's data are not owned.
    virtual ~Model();

    // The file constructor under its own name.
    static Model* Load(const std::string& path, Camera* camera, u32 extraFlags, bool deferTextures,
                       bool unmanagedShader);
    // Writes the model as an "LMMLF" version 203 file (and its material beside it when asked); false
    // after a logged failure.
    bool Save(const std::wstring& path, bool alsoMaterial);

    // Animation, bounds, frustum test, depth, vertex animation and clipping for this frame.
    void Update(bool cullToFrustum);
    // Draws the model; call between begin-scene and end-scene.
    void Render();

    void SetRenderCallback(RenderCallback callback, void* userData)
    {
        m_renderCallback = callback;
        m_callbackData = userData;
    }
    void ClearRenderCallback() { SetRenderCallback(nullptr, nullptr); }
    bool HasRenderCallback() const { return m_renderCallback != nullptr; }

    // Null selects the camera manager's default camera.
    void SetCamera(Camera* camera);
    Camera* GetCamera() const { return m_camera; }

    // The flags given win over the exclusive ones present (list pair, cull modes).
    void AddFlags(u32 flags);
    // Removing one member of the list pair leaves the other one set.
    void RemoveFlags(u32 flags);
    u32 GetFlags() const { return m_flags; }
    void SetVisible(bool visible);
    bool IsVisible() const { return (m_flags & ModelFlags::Visible) != 0; }

    // Vertex colours of the drawn buffer (coloured vertices only); white and 1 for plain vertices.
    void SetColor(const Color& color);
    Color GetColor() const;
    void SetAlpha(f32 alpha);
    f32 GetAlpha() const;

    // The new shader is made before the previous one is given back.
    void SetShader(const ShaderDescriptor& descriptor);
    void SetShaderCopy(const ShaderDescriptor* shader);
    Shader* GetShaderDescriptor() const { return m_shader; }

    // Texture coordinates of the drawn vertices (OffsetUV leaves the morph frames alone, ScaleUV
    // scales them too).
    void OffsetUV(const Vector2& offset);
    void ScaleUV(const Vector2& scale);

    // Bounds of the vertices named by the own indices; with transformed, min and max are each put
    // through the model's transform.
    void ComputeBounds(BoundingBox& out, bool transformed);
    void UpdateBoundingBox();
    const BoundingBox& GetBoundingBox() const { return m_box; }

    void SetWorldMatrix(const Matrix4& matrix);
    // World matrix = m x world matrix.
    void ApplyTransform(const Matrix4& m);
    void ResetWorldMatrix() { SetWorldMatrix(m_restMatrix); }
    const Matrix4& GetWorldMatrix() const { return m_worldMatrix; }
    // Pre-transform x world matrix.
    Matrix4 GetTransform() const;
    const Matrix4& GetPreTransform() const { return m_preTransform; }

    void SetDepth(f32 depth) { m_depth = depth; }
    f32 GetDepth() const { return m_depth; }

    // Whether the ray hits one of the model's triangles; the nearest distance (100000 when only the
    // box was hit) goes to distance when given.
    bool Pick(const Ray& ray, f32* distance);

    // Attaching moves the own buffers aside until the next update clips; detaching brings them back.
    void SetClipper(ModelClipper* clipper);
    ModelClipper* GetClipper() const { return m_clipper; }

    // The model's own buffers (the stored pair while a clipper is attached).
    VertexBuffer* GetVertexBuffer() const;
    IndexBuffer* GetIndexBuffer() const;
    AnimationControl* GetAnimationControl() const { return m_animation.get(); }
    Skeleton* GetSkeleton() const { return m_skeleton.get(); }
    const std::vector<SkinRecord>& GetSkinRecords() const { return m_skin; }
    const std::vector<f32>& GetMorphData() const { return m_morph; }
    const std::vector<f32>& GetBoneKeys() const { return m_boneKeys; }
    const std::vector<BoundingBox>& GetFrameBoxes() const { return m_frameBoxes; }
    i32 GetPrimitiveKind() const { return m_primitiveKind; }

    u32 GetPrimitiveCount() const { return m_primitiveCount; }
    u32 GetDrawnPrimitiveCount() const { return m_drawnPrimitiveCount; }
    void ComputePrimitiveCount();

private:
    void MakeShader(const ShaderDescriptor* descriptor, bool deferTextures, bool unmanagedShader);
    void ReleaseShader();
    // Remembers which shader manager made the current shader and whether it registered it.
    void NoteShaderOwner();
    // Gives a shader back to the manager that made it (by its holder's generation). When that manager
    // has been replaced or taken down, it deleted its registered shaders itself, and an unregistered
    // one (no stages) holds nothing of it and is deleted here.
    static void GiveShaderBack(Shader* shader, std::uint64_t owner, bool registered);
    void FinishShape(Camera* camera);
    void ReadFile(const std::string& path, Camera* camera, u32 extraFlags, bool deferTextures, bool unmanagedShader);
    void WriteFile(FileBinary& file);
    void MorphBlend(i32 frameA, i32 frameB, f32 t);
    void Skin();
    void Clip();
    // The box of the skeleton's rest pose (key frame 0, no pose changes).
    BoundingBox RestPoseBox() const;

    RenderCallback m_renderCallback = nullptr;
    void* m_callbackData = nullptr;
    u32 m_flags = 0;
    i32 m_primitiveKind = 1;
    std::unique_ptr<IndexBuffer> m_indexBuffer;
    std::unique_ptr<VertexBuffer> m_vertexBuffer;
    std::unique_ptr<AnimationControl> m_animation;
    std::unique_ptr<IndexBuffer> m_storedIndexBuffer;
    std::unique_ptr<VertexBuffer> m_storedVertexBuffer;
    Shader* m_shader = nullptr;
    std::uint64_t m_shaderOwner = 0; // the shader manager's generation when the shader was made
    bool m_shaderRegistered = false;
    std::vector<SkinRecord> m_skin;
    std::vector<f32> m_morph;
    std::unique_ptr<Skeleton> m_skeleton;
    std::vector<f32> m_boneKeys;
    Camera* m_camera = nullptr;
    ModelClipper* m_clipper = nullptr;
    i32 m_clippedPrimitiveKind = 0;
    Matrix4 m_worldMatrix;
    Matrix4 m_preTransform;
    Matrix4 m_restMatrix;
    std::vector<BoundingBox> m_frameBoxes;
    BoundingBox m_box;
    u32 m_primitiveCount = 0;
    u32 m_drawnPrimitiveCount = 0;
    f32 m_depth = 0.0f;
    bool m_lastFramesValid = false;
    i32 m_lastFrameA = 0;
    i32 m_lastFrameB = 0;
    f32 m_lastFraction = 0.0f;
};

} // namespace LumoraEngine
