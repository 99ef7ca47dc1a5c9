#pragma once

#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"

namespace LumoraEngine {

class Camera;
class Model;
class ShaderDescriptor;

// One sprite slot of a group.
struct Sprite {
    bool free = true;
    f32 depthKey = 0.0f; // written by the rebuild
    Vector3 position;
    f32 size = 0.0f;  // half the quad's width and height
    f32 angle = 0.0f; // radians about the camera's view axis
    Color color;
};

// The four corners of one built quad (texture u grows from corner 0 to 2, v from 0 to 1) and its
// colour before packing.
struct SpriteQuad {
    Vector3 corners[4];
    Color color;
};

// The rotation by angle radians about axis (normalised here), turning points by the right-hand rule
// with Matrix4's column-vector convention.
Matrix4* MatrixRotationAxis(Matrix4* out, const Vector3& axis, f32 angle);

// A fixed number of sprite slots drawn as camera-facing quads through one model: four vertices and
// six indices reserved per slot, the live sprites rebuilt every frame into the first quads, sorted
// by depth. Made and destroyed through the SpriteGroupManager. Without a model manager (tools,
// tests of the slot logic) the group has no model: it keeps its slots and builds its quads, and its
// visibility is its own.
class SpriteGroup {
public:
    // The model flags: visible, triangle list, coloured vertices, depth test, no depth writes,
    // dynamic vertex buffer, second draw list, static.
    static constexpr u32 ModelFlagWord = 0x2C04A9;
    // What AddSprite gives when every slot is taken.
    static constexpr i32 NoSprite = -1;
    // Larger requests are cut to this many slots (4 vertices and 6 indices each).
    static constexpr u32 MaxCapacity = 16384;

    // A null camera means the camera manager's default camera. The capacity is kept within 1 and
    // MaxCapacity.
    SpriteGroup(u32 capacity, const ShaderDescriptor* descriptor, Camera* camera, bool deferTextures);
    // The slots as they are (in use or not), the free stack, depth sort and colour; the model cloned.
    SpriteGroup(const SpriteGroup& other);
    SpriteGroup& operator=(const SpriteGroup&) = delete;
    // Destroys the model through the model manager.
    virtual ~SpriteGroup();

    // Takes the slot on top of the free stack; NoSprite when the group is full (nothing changes).
    i32 AddSprite(const Vector3& position, f32 size, const Color& color);
    // Frees a slot in use; an index out of range or a slot already free is left alone, so an index
    // never lands on the free stack twice.
    void RemoveSprite(i32 index);
    // The slot for direct changes, or null for an index out of range.
    Sprite* GetSprite(i32 index);
    const Sprite* GetSprite(i32 index) const;
    // Frees every slot in use; the model draws no quad from then on.
    void Clear();

    // The per-frame rebuild from the camera; a hidden group keeps its last quads.
    void Update();
    // Fills the draw list and the quads for a camera at eye with the axes right, up and view;
    // returns the number of live sprites (the first n quads).
    u32 BuildQuads(const Vector3& eye, const Vector3& right, const Vector3& up, const Vector3& view);
    // The quads of the last rebuild in drawing order, and the slot each was built from.
    const SpriteQuad& GetQuad(u32 drawPosition) const { return m_quads[drawPosition]; }
    i32 GetDrawnSlot(u32 drawPosition) const;
    u32 GetDrawnCount() const { return m_drawnCount; }

    void SetVisible(bool visible);
    bool IsVisible() const;
    void SetShaderDescriptor(const ShaderDescriptor& descriptor);
    // The model's material, null without a model.
    ShaderDescriptor* GetShaderDescriptor() const;
    Model* GetModel() const { return m_model; }
    Camera* GetCamera() const;

    void SetDepthSort(bool on) { m_depthSort = on; }
    bool GetDepthSort() const { return m_depthSort; }
    void SetColor(const Color& color) { m_color = color; }
    const Color& GetColor() const { return m_color; }

    u32 GetCapacity() const { return m_capacity; }
    u32 GetFreeCount() const { return static_cast<u32>(m_freeSlots.size()); }

private:
    // The model side (SpriteGroupModel.cpp).
    void CreateModel(const ShaderDescriptor* descriptor, bool deferTextures);
    void CloneModel(const SpriteGroup& other);
    void DestroyModel();
    void WriteQuads(u32 count);

    std::vector<i32> m_freeSlots; // top at the back
    u32 m_capacity = 0;
    std::vector<Sprite> m_sprites;
    std::vector<Sprite*> m_drawList;
    std::vector<SpriteQuad> m_quads;
    u32 m_drawnCount = 0;
    Camera* m_camera = nullptr;
    Model* m_model = nullptr;
    bool m_depthSort = true;
    Color m_color = Color(1.0f, 1.0f, 1.0f, 1.0f);
    bool m_visible = true; // used only without a model
};

} // namespace LumoraEngine
