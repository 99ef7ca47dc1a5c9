#pragma once

#include <string>
#include <vector>

#include "engine/core/GlobalPointerHolder.h"
#include "engine/core/MathTypes.h"
#include "engine/core/ObjectManager.h"
#include "engine/core/Types.h"

namespace LumoraEngine {

class Camera;
class Model;
class ShaderDescriptor;

// Owns the registered models and turns them into the frame's draw calls: Update runs every model's
// update and sorts the visible ones into two lists (flag FirstList by ascending depth, all others by
// descending depth, near-equal depths by address), Render draws both between begin-scene and
// end-scene, Present shows the back buffer. The first frame with a ready device draws nothing.
class ModelManager : public GlobalPointerHolder<ModelManager> {
public:
    ModelManager();
    ModelManager(const ModelManager&) = delete;
    ModelManager& operator=(const ModelManager&) = delete;
    // Deletes every model still registered.
    virtual ~ModelManager();

    void Update();
    void Render();
    void Present();

    // Registers a model (null is ignored) and returns it.
    Model* AddModel(Model* model);
    Model* CloneModel(const Model* source, Camera* camera, u32 extraFlags);
    // A model file that cannot be read gives a box from (-1, -1, -1) to (1, 1, 1) with the default
    // material; the error is in the log.
    Model* LoadModel(const std::string& path, Camera* camera, u32 extraFlags, bool deferTextures,
                     bool unmanagedShader);
    Model* CreateModel(u32 flags, u32 vertexCount, u32 indexCount, u32 frameCount, const ShaderDescriptor* descriptor,
                       Camera* camera, bool deferTextures, bool unmanagedShader);
    Model* CreateBoxModel(const Vector3& cornerA, const Vector3& cornerB, const ShaderDescriptor* descriptor,
                          Camera* camera, u32 extraFlags);
    Model* CreateTorusModel(f32 majorRadius, f32 minorRadius, u32 rings, u32 sides, const ShaderDescriptor* descriptor,
                            Camera* camera, u32 extraFlags);

    // The same models, not registered: the caller owns, updates and deletes them.
    Model* CloneModelUnowned(const Model* source, Camera* camera, u32 extraFlags);
    Model* LoadModelUnowned(const std::string& path, Camera* camera, u32 extraFlags, bool deferTextures,
                            bool unmanagedShader);
    Model* CreateModelUnowned(u32 flags, u32 vertexCount, u32 indexCount, u32 frameCount,
                              const ShaderDescriptor* descriptor, Camera* camera, bool deferTextures,
                              bool unmanagedShader);
    Model* CreateBoxModelUnowned(const Vector3& cornerA, const Vector3& cornerB, const ShaderDescriptor* descriptor,
                                 Camera* camera, u32 extraFlags);
    Model* CreateTorusModelUnowned(f32 majorRadius, f32 minorRadius, u32 rings, u32 sides,
                                   const ShaderDescriptor* descriptor, Camera* camera, u32 extraFlags);

    // Deletes a registered model; null and unregistered models are left alone. Not for a model in
    // the current lists between Update and Render.
    void DestroyModel(Model* model);
    void GetAllModels(std::vector<Model*>& out) const;

    // Of the last update.
    u32 GetVisibleModelCount() const { return m_visibleModelCount; }
    u32 GetRenderedModelCount() const { return m_drawnModelCount; }
    u32 GetRenderedPrimitiveCount() const { return m_drawnPrimitiveTotal; }
    u32 GetRenderedTriangleCount() const { return m_drawnPrimitiveTotal; }

    // This frame's draw lists, in drawing order.
    const std::vector<Model*>& GetFirstList() const { return m_firstList; }
    const std::vector<Model*>& GetSecondList() const { return m_secondList; }

private:
    ObjectManager<Model> m_registry;
    std::vector<Model*>& m_models;
    std::vector<Model*> m_firstList;
    std::vector<Model*> m_secondList;
    std::vector<Model*> m_scratch; // sorting room, kept from frame to frame
    u32 m_drawnPrimitiveTotal = 0;
    u32 m_visibleModelCount = 0;
    u32 m_drawnModelCount = 0;
    bool m_skipFirstFrame = true;
};

} // namespace LumoraEngine
