/*
 * Builds and feeds the GPU model behind a SpriteGroup. CreateModel resolves the camera, makes a
 * model sized for every slot, and writes the index pattern and texture coordinates once. Update
 * takes the camera axes from the model, lets BuildQuads fill m_quads, and WriteQuads copies
 * positions and colours into the first quads and sets the index count. Visibility, shader and
 * camera go to the model when there is one and fall back to the group's own fields otherwise.
 */
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/CameraManager.h"
#include "engine/render/IndexBuffer.h"
#include "engine/render/Model.h"
#include "engine/render/ModelManager.h"
#include "engine/render/Shader.h"
#include "engine/render/SpriteGroup.h"
#include "engine/render/VertexBuffer.h"
#include "engine/render/VertexFormats.h"

namespace LumoraEngine {

// The group's model: one quad per slot, indices and texture coordinates written once, the first n
// quads rewritten every frame.

void SpriteGroup::CreateModel(const ShaderDescriptor* descriptor, bool deferTextures)
{
    // The camera is resolved before the model manager check, so a group without a model still
    // reports the default camera through GetCamera.
    if (m_camera == nullptr) {
        if (const CameraManager* cameras = CameraManager::Instance()) {
            m_camera = cameras->GetDefaultCamera();
        }
    }
    ModelManager* models = ModelManager::Instance();
    // Without a model manager the group keeps no model and only its slot and quad logic works.
    if (models == nullptr) {
        return;
    }
    // Four vertices and six indices per slot, so a capacity of 100 reserves 400 vertices and 600
    // indices.
    m_model = models->CreateModel(ModelFlagWord, 4 * m_capacity, 6 * m_capacity, 1, descriptor, m_camera,
                                  deferTextures, false);
    IndexBuffer* indices = m_model->GetIndexBuffer();
    VertexBuffer* vertices = m_model->GetVertexBuffer();
    // Without both buffers the model is kept but gets no index pattern or texture coordinates.
    if (indices == nullptr || vertices == nullptr) {
        return;
    }

    // Quad i: triangles 4i, 4i + 1, 4i + 2 and 4i + 2, 4i + 1, 4i + 3.
    std::vector<u32> pattern(6 * static_cast<std::size_t>(m_capacity));
    // For slot 2, v is 8, giving the indices 8, 9, 10 and 10, 9, 11.
    for (u32 i = 0; i < m_capacity; ++i) {
        const u32 v = 4 * i;
        u32* q = &pattern[6 * static_cast<std::size_t>(i)];
        q[0] = v;
        q[1] = v + 1;
        q[2] = v + 2;
        q[3] = v + 2;
        q[4] = v + 1;
        q[5] = v + 3;
    }
    indices->SetIndices(0, 6 * m_capacity, pattern.data());
    // Nothing is drawn before the first rebuild.
    indices->SetIndexCount(0);

    // Texture coordinates are written only here; WriteQuads rewrites only positions and colours,
    // so each corner keeps this u and v.
    static const f32 uv[4][2] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}};
    ColouredVertex* v = vertices->LockVertices<ColouredVertex>(0, 4 * m_capacity);
    for (u32 i = 0; i < 4 * m_capacity; ++i) {
        v[i].position = Vector3();
        v[i].normal = Vector3(0.0f, 0.0f, -1.0f);
        v[i].color = 0;
        v[i].u = uv[i % 4][0];
        v[i].v = uv[i % 4][1];
    }
    vertices->Unlock();
}

void SpriteGroup::CloneModel(const SpriteGroup& other)
{
    ModelManager* models = ModelManager::Instance();
    if (models != nullptr && other.m_model != nullptr) {
        m_model = models->CloneModel(other.m_model, nullptr, 0);
    }
}

void SpriteGroup::DestroyModel()
{
    // A model whose manager has gone was deleted with it.
    if (ModelManager* models = ModelManager::Instance()) {
        models->DestroyModel(m_model);
    }
    m_model = nullptr;
}

void SpriteGroup::Update()
{
    // Groups without a model never rebuild here; their quads come only from direct BuildQuads
    // calls.
    if (!IsVisible() || m_model == nullptr) {
        return;
    }
    // The model's camera is used, not m_camera.
    const Camera* camera = m_model->GetCamera();
    if (camera == nullptr) {
        return;
    }
    const u32 n = BuildQuads(camera->GetPosition(), camera->GetRight(), camera->GetUp(), camera->GetDirection());
    WriteQuads(n);
}

void SpriteGroup::WriteQuads(u32 count)
{
    if (m_model == nullptr) {
        return;
    }
    VertexBuffer* vertices = m_model->GetVertexBuffer();
    IndexBuffer* indices = m_model->GetIndexBuffer();
    if (vertices == nullptr || indices == nullptr) {
        return;
    }
    // With no live sprites nothing is locked, but the index count is still set to 0 so the last
    // quads stop drawing.
    if (count > 0) {
        ColouredVertex* v = vertices->LockVertices<ColouredVertex>(0, 4 * count);
        for (u32 i = 0; i < count; ++i) {
            const SpriteQuad& quad = m_quads[i];
            // One packed colour per quad, shared by its four corners.
            const u32 packed = vertices->PackColor(quad.color);
            for (u32 j = 0; j < 4; ++j) {
                v[4 * i + j].position = quad.corners[j];
                v[4 * i + j].color = packed;
            }
        }
        vertices->Unlock();
    }
    // Only the first count quads are drawn; 3 live sprites give 18 indices.
    indices->SetIndexCount(6 * count);
    m_model->UpdateBoundingBox();
}

void SpriteGroup::SetVisible(bool visible)
{
    // With a model, visibility is held only by the model and m_visible is untouched.
    if (m_model != nullptr) {
        m_model->SetVisible(visible);
    } else {
        m_visible = visible;
    }
}

bool SpriteGroup::IsVisible() const { return m_model != nullptr ? m_model->IsVisible() : m_visible; }

void SpriteGroup::SetShaderDescriptor(const ShaderDescriptor& descriptor)
{
    if (m_model != nullptr) {
        m_model->SetShader(descriptor);
    }
}

ShaderDescriptor* SpriteGroup::GetShaderDescriptor() const
{
    return m_model != nullptr ? m_model->GetShaderDescriptor() : nullptr;
}

Camera* SpriteGroup::GetCamera() const { return m_model != nullptr ? m_model->GetCamera() : m_camera; }

} // namespace LumoraEngine
