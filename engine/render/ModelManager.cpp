/*
 * Keeps a registry of models and, each frame, updates every model, collects statistics and builds
 * two sorted draw lists that Render then walks. Update must run before Render, since Render draws
 * the lists the last Update made. Models flagged FirstList are drawn first in ascending depth; the
 * rest follow in descending depth, with near-equal depths ordered by address. The creation calls
 * come in pairs: the Unowned form only constructs the model, and the plain form also adds it to
 * the registry. DestroyModel deletes only models the registry held.
 */
#include "engine/render/ModelManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Error.h"
#include "engine/render/Model.h"
#include "engine/render/RenderSystem.h"

namespace LumoraEngine {

namespace {

// Depths closer than this are ordered by address.
constexpr f32 kDepthTie = 0.000001f;

// Ascending depth; depths within 0.000001 of each other fall back to address order, so 0.5 and
// 0.5000005 are ordered by where the models lie in memory.
bool FirstListBefore(const Model* a, const Model* b)
{
    const f32 da = a->GetDepth();
    const f32 db = b->GetDepth();
    if (std::fabs(da - db) < kDepthTie) {
        return a < b;
    }
    return da < db;
}

// The mirror of FirstListBefore: descending depth, with ties in descending address order.
bool SecondListBefore(const Model* a, const Model* b)
{
    const f32 da = a->GetDepth();
    const f32 db = b->GetDepth();
    if (std::fabs(da - db) < kDepthTie) {
        return a > b;
    }
    return da > db;
}

// Bottom-up merge sort with a kept scratch list. The orders are not transitive across chains of
// near-equal depths, and a sort that trusts transitivity to stop its loops may run past the list;
// merging only ever compares inside bounds.
void SortModels(std::vector<Model*>& list, std::vector<Model*>& scratch, bool (*before)(const Model*, const Model*))
{
    const size_t n = list.size();
    // Empty and single-model lists are already sorted and leave the scratch list untouched.
    if (n < 2) {
        return;
    }
    // The scratch list only grows, so it is reused across frames and across both lists.
    if (scratch.size() < n) {
        scratch.resize(n);
    }
    std::vector<Model*>* from = &list;
    std::vector<Model*>* to = &scratch;
    // Each pass merges pairs of runs of the given width from one list into the other, then swaps
    // their roles; 5 models take three passes (widths 1, 2, 4), leaving the result in the scratch
    // list.
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            const size_t mid = std::min(lo + width, n);
            const size_t hi = std::min(lo + 2 * width, n);
            size_t a = lo;
            size_t b = mid;
            size_t out = lo;
            // The right-hand model is taken only when it is strictly before the left one, so
            // models that compare equal keep their order.
            while (a < mid && b < hi) {
                (*to)[out++] = before((*from)[b], (*from)[a]) ? (*from)[b++] : (*from)[a++];
            }
            while (a < mid) {
                (*to)[out++] = (*from)[a++];
            }
            while (b < hi) {
                (*to)[out++] = (*from)[b++];
            }
        }
        std::swap(from, to);
    }
    // After an odd number of passes the sorted order is in the scratch list and is copied back.
    if (from != &list) {
        std::copy(from->begin(), from->begin() + static_cast<std::ptrdiff_t>(n), list.begin());
    }
}

// Both Update and Render do nothing unless a render system exists and its device is ready.
bool DeviceReady()
{
    const RenderSystem* rs = RenderSystem::Instance();
    return rs != nullptr && rs->IsDeviceReady();
}

} // namespace

ModelManager::ModelManager() : m_models(m_registry.m_objects) {}

ModelManager::~ModelManager() = default;

void ModelManager::Update()
{
    // The statistics are reset even when the device is not ready, but the draw lists are then left
    // as the previous Update built them.
    m_drawnPrimitiveTotal = 0;
    m_visibleModelCount = 0;
    m_drawnModelCount = 0;
    if (!DeviceReady()) {
        return;
    }

    m_firstList.clear();
    m_secondList.clear();
    if (m_firstList.capacity() < m_models.size()) {
        m_firstList.reserve(m_models.size());
    }
    if (m_secondList.capacity() < m_models.size()) {
        m_secondList.reserve(m_models.size());
    }
    for (size_t i = 0; i < m_models.size(); ++i) {
        Model* model = m_models[i];
        // Every model is updated, visible or not, before its visibility is checked.
        model->Update(true);
        if (!model->IsVisible()) {
            continue;
        }
        const u32 drawn = model->GetDrawnPrimitiveCount();
        m_drawnPrimitiveTotal += drawn;
        ++m_visibleModelCount;
        if (drawn != 0) {
            ++m_drawnModelCount;
        }
        // A model that draws nothing still joins a list when it has a render callback, so the
        // callback is still reached through Render.
        if (drawn > 0 || model->HasRenderCallback()) {
            if ((model->GetFlags() & ModelFlags::FirstList) != 0) {
                m_firstList.push_back(model);
            } else {
                m_secondList.push_back(model);
            }
        }
    }
    // Both sorts share one scratch list, which is safe because they run one after the other.
    SortModels(m_secondList, m_scratch, SecondListBefore);
    SortModels(m_firstList, m_scratch, FirstListBefore);
}

void ModelManager::Render()
{
    if (!DeviceReady()) {
        return;
    }
    RenderSystem* rs = RenderSystem::Instance();
    rs->BeginScene();
    // When the flag is set, one scene is begun and ended with nothing drawn, and the flag is
    // cleared.
    if (m_skipFirstFrame) {
        m_skipFirstFrame = false;
    } else {
        for (Model* model : m_firstList) {
            model->Render();
        }
        for (Model* model : m_secondList) {
            model->Render();
        }
    }
    rs->EndScene();
}

void ModelManager::Present()
{
    if (RenderSystem* rs = RenderSystem::Instance()) {
        rs->SwapBuffers();
    }
}

Model* ModelManager::AddModel(Model* model)
{
    m_registry.Add(model);
    return model;
}

Model* ModelManager::CloneModel(const Model* source, Camera* camera, u32 extraFlags)
{
    return AddModel(CloneModelUnowned(source, camera, extraFlags));
}

Model* ModelManager::LoadModel(const std::string& path, Camera* camera, u32 extraFlags, bool deferTextures,
                               bool unmanagedShader)
{
    return AddModel(LoadModelUnowned(path, camera, extraFlags, deferTextures, unmanagedShader));
}

Model* ModelManager::CreateModel(u32 flags, u32 vertexCount, u32 indexCount, u32 frameCount,
                                 const ShaderDescriptor* descriptor, Camera* camera, bool deferTextures,
                                 bool unmanagedShader)
{
    return AddModel(CreateModelUnowned(flags, vertexCount, indexCount, frameCount, descriptor, camera, deferTextures,
                                       unmanagedShader));
}

Model* ModelManager::CreateBoxModel(const Vector3& cornerA, const Vector3& cornerB, const ShaderDescriptor* descriptor,
                                    Camera* camera, u32 extraFlags)
{
    return AddModel(CreateBoxModelUnowned(cornerA, cornerB, descriptor, camera, extraFlags));
}

Model* ModelManager::CreateTorusModel(f32 majorRadius, f32 minorRadius, u32 rings, u32 sides,
                                      const ShaderDescriptor* descriptor, Camera* camera, u32 extraFlags)
{
    return AddModel(CreateTorusModelUnowned(majorRadius, minorRadius, rings, sides, descriptor, camera, extraFlags));
}

Model* ModelManager::CloneModelUnowned(const Model* source, Camera* camera, u32 extraFlags)
{
    // A null source gives a null model, which CloneModel still passes to the registry;
    // GetAllModels leaves out null entries.
    return source != nullptr ? new Model(*source, camera, extraFlags) : nullptr;
}

Model* ModelManager::LoadModelUnowned(const std::string& path, Camera* camera, u32 extraFlags, bool deferTextures,
                                      bool unmanagedShader)
{
    // The reader has already logged the failure; the caller then gets a box model from −1 to 1
    // with no descriptor instead, so a model is always returned.
    try {
        return new Model(path, camera, extraFlags, deferTextures, unmanagedShader);
    } catch (const Error&) {
        // Already logged by the reader.
        return new Model(Vector3(-1.0f), Vector3(1.0f), nullptr, camera, extraFlags);
    }
}

Model* ModelManager::CreateModelUnowned(u32 flags, u32 vertexCount, u32 indexCount, u32 frameCount,
                                        const ShaderDescriptor* descriptor, Camera* camera, bool deferTextures,
                                        bool unmanagedShader)
{
    return new Model(flags, vertexCount, indexCount, frameCount, descriptor, camera, deferTextures, unmanagedShader);
}

Model* ModelManager::CreateBoxModelUnowned(const Vector3& cornerA, const Vector3& cornerB,
                                           const ShaderDescriptor* descriptor, Camera* camera, u32 extraFlags)
{
    return new Model(cornerA, cornerB, descriptor, camera, extraFlags);
}

Model* ModelManager::CreateTorusModelUnowned(f32 majorRadius, f32 minorRadius, u32 rings, u32 sides,
                                             const ShaderDescriptor* descriptor, Camera* camera, u32 extraFlags)
{
    return new Model(majorRadius, minorRadius, rings, sides, descriptor, camera, extraFlags);
}

void ModelManager::DestroyModel(Model* model)
{
    // A model the registry did not hold, such as one made by an Unowned call and never added, is
    // not deleted here.
    if (m_registry.Remove(model)) {
        delete model;
    }
}

void ModelManager::GetAllModels(std::vector<Model*>& out) const
{
    // The output is cleared first, so it holds only the registered, non-null models after the
    // call.
    out.clear();
    out.reserve(m_models.size());
    for (Model* model : m_models) {
        if (model != nullptr) {
            out.push_back(model);
        }
    }
}

} // namespace LumoraEngine
