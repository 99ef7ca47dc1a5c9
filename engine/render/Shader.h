#pragma once

#include <memory>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"
#include "engine/render/ShaderDescriptor.h"

namespace LumoraEngine {

class VertexBuffer;

class AnimationControl;
class ShaderTextures;
class ShaderTexturesManager;
class Texture2D;

// Runtime state of one material stage.
struct ShaderStageState {
    ShaderStageState();
    ~ShaderStageState();

    std::unique_ptr<AnimationControl> animation;
    i32 frame = 0;                      // the texture slot the next draw uses
    ShaderTextures* textures = nullptr; // one reference held
    Vector2 scale;                      // texture-matrix scale (u, v)
    Vector2 offset;                     // texture-matrix offset (u, v)
};

// A runtime material: its own description plus, per stage, a frame animation, the slot to draw with,
// a shared texture set and a texture matrix. Made and destroyed only by the ShaderManager.
class Shader : public ShaderDescriptor {
public:
    // A fresh shader: every stage gets a new texture set.
    Shader(const ShaderDescriptor& description, ShaderTexturesManager* texturesManager, bool lazy, bool load,
           i32 idleLimit);
    // A sharing shader: its own description and animations over the existing shader's texture sets.
    Shader(const Shader& existing, const ShaderDescriptor& description);
    // A copy: description, animations, frames and matrices copied; the texture sets shared.
    Shader(const Shader& other);
    Shader& operator=(const Shader&) = delete;
    // Gives every stage's texture set back.
    ~Shader() override;

    // Advances every stage's animation and chooses its slot or its frame-sheet cell.
    void Update();
    // The directions of the half-texel offset that puts texel centres on pixel centres: +1 or -1 for
    // u and v. Upright pictures take +u and -v.
    struct HalfTexelSigns {
        i32 u = 1;
        i32 v = -1;
    };
    // The signs for a quad of four vertices drawn with the picture turned or mirrored on it, from its
    // texture coordinates along its own x and y; upright for any other vertex count or a degenerate
    // quad.
    static HalfTexelSigns HalfTexelSignsOf(const VertexBuffer* vertices);

    // Blend state and every stage's texture, addressing, filter and matrix, through the render
    // system's cached setters; the units beyond the stages are cleared.
    void Apply();
    void Apply(const HalfTexelSigns& signs);

    // Null for a stage index out of range.
    AnimationControl* GetStageAnimation(u32 stageIndex);
    // Puts a texture into a slot of the stage's set, handing over one cache reference the caller holds;
    // the texture previously in the slot is given back to the cache.
    void SetStageTexture(Texture2D* texture, i32 slot, u32 stageIndex);
    // The slot's texture, loaded now when the set is lazy; may be null.
    Texture2D* GetStageTexture(i32 slot, u32 stageIndex);

    bool IsUnmanaged() const { return m_unmanaged; }
    void SetUnmanaged(bool unmanaged) { m_unmanaged = unmanaged; }

    // Read access for owners and tests.
    const ShaderStageState* GetStageState(u32 stageIndex) const;
    ShaderTexturesManager* GetTexturesManager() const { return m_texturesManager; }

private:
    friend class TextureStage;

    void InitStage(u32 stageIndex, ShaderStageState& state) const;
    // The stage's slot or frame-sheet cell for its animation's current frame.
    void ShowAnimationFrame(u32 stageIndex);

    ShaderTexturesManager* m_texturesManager;
    std::vector<std::unique_ptr<ShaderStageState>> m_stageStates;
    bool m_unmanaged = false;
};

// One stage of a runtime material, for the parts that choose its frame themselves.
class TextureStage {
public:
    // A stage index out of range gives a stage that does nothing.
    TextureStage(Shader& shader, u32 stageIndex) : m_shader(shader), m_stageIndex(stageIndex) {}

    // The stage shows frame index (negative: 0) from now on: its animation's current frame becomes
    // index and the stage's slot or frame-sheet cell follows at once.
    void SetCurrentFrame(i32 index);

private:
    Shader& m_shader;
    u32 m_stageIndex;
};

} // namespace LumoraEngine
