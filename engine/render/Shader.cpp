#include "engine/render/Shader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/AnimationControl.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ShaderTextures.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureManager.h"
#include "engine/render/VertexBuffer.h"

namespace LumoraEngine {

namespace {

// Each frame-sheet cell is sampled inside a window inset by 0.0005 of a cell on every side.
constexpr f32 CellShrink = 1.0f - 0.001f;
constexpr f32 CellInset = 0.0005f;

} // namespace

ShaderStageState::ShaderStageState() = default;
ShaderStageState::~ShaderStageState() = default;

void Shader::InitStage(u32 stageIndex, ShaderStageState& state) const
{
    const ShaderTextureStage* stage = GetStage(stageIndex);
    state.scale = Vector2(1.0f, 1.0f);
    state.offset = Vector2(0.0f, 0.0f);
    state.frame = 0;
    state.animation = std::make_unique<AnimationControl>(AnimationControl::TextureFrames,
                                                         std::max<i32>(1, stage->frameCount));
    state.animation->SetLooped(true);
    state.animation->SetSpeed(stage->frameRate);
    state.animation->SetFrame(0.0f);
    state.animation->Play();
}

Shader::Shader(const ShaderDescriptor& description, ShaderTexturesManager* texturesManager, bool lazy, bool load,
               i32 idleLimit)
    : ShaderDescriptor(description), m_texturesManager(texturesManager)
{
    m_stageStates.reserve(GetStageCount());
    for (u32 i = 0; i < GetStageCount(); ++i) {
        auto state = std::make_unique<ShaderStageState>();
        InitStage(i, *state);
        if (m_texturesManager != nullptr) {
            state->textures = m_texturesManager->Create(*this, static_cast<i32>(i), lazy, idleLimit, load);
        }
        m_stageStates.push_back(std::move(state));
    }
}

Shader::Shader(const Shader& existing, const ShaderDescriptor& description)
    : ShaderDescriptor(description), m_texturesManager(existing.m_texturesManager)
{
    m_stageStates.reserve(GetStageCount());
    for (u32 i = 0; i < GetStageCount(); ++i) {
        auto state = std::make_unique<ShaderStageState>();
        InitStage(i, *state);
        if (m_texturesManager != nullptr && i < existing.m_stageStates.size()) {
            state->textures = m_texturesManager->AddRef(existing.m_stageStates[i]->textures);
        }
        m_stageStates.push_back(std::move(state));
    }
}

Shader::Shader(const Shader& other) : ShaderDescriptor(other), m_texturesManager(other.m_texturesManager)
{
    m_stageStates.reserve(other.m_stageStates.size());
    for (const auto& source : other.m_stageStates) {
        auto state = std::make_unique<ShaderStageState>();
        state->scale = source->scale;
        state->offset = source->offset;
        state->frame = source->frame;
        state->animation = std::make_unique<AnimationControl>(*source->animation);
        if (m_texturesManager != nullptr) {
            state->textures = m_texturesManager->AddRef(source->textures);
        }
        m_stageStates.push_back(std::move(state));
    }
}

Shader::~Shader()
{
    for (auto& state : m_stageStates) {
        if (m_texturesManager != nullptr) {
            m_texturesManager->Release(state->textures);
        }
        state->textures = nullptr;
    }
    m_stageStates.clear();
}

void Shader::Update()
{
    for (u32 i = 0; i < m_stageStates.size(); ++i) {
        m_stageStates[i]->animation->Update();
        ShowAnimationFrame(i);
    }
}

void Shader::ShowAnimationFrame(u32 stageIndex)
{
    ShaderStageState& state = *m_stageStates[stageIndex];
    const AnimationControl& animation = *state.animation;
    state.frame = 0;

    const ShaderTextureStage* stage = GetStage(stageIndex);
    const i32 frame = std::max<i32>(0, animation.GetFrameA());
    const i64 cells = stage->columns > 0 && stage->rows > 0 ? static_cast<i64>(stage->columns) * stage->rows : 0;
    if (stage->kind != ShaderTextureStage::KindNumberedFrames && cells > 1 && animation.GetFrameCount() > 1) {
        // A frame sheet, a single row or column included: frame 0 is the picture's top-left cell
        // (texture row 0 is the picture's bottom line). The slot stays 0.
        const i32 column = frame % stage->columns;
        const i32 row = stage->rows - 1 - frame / stage->columns;
        state.scale =
            Vector2(CellShrink / static_cast<f32>(stage->columns), CellShrink / static_cast<f32>(stage->rows));
        state.offset = Vector2((static_cast<f32>(column) + CellInset) * state.scale.x / CellShrink,
                               (static_cast<f32>(row) + CellInset) * state.scale.y / CellShrink);
        return;
    }
    // One file per frame: the frame picks the slot. Every other stage has a single slot; the texture
    // matrix is left as it is.
    const i32 slots = state.textures != nullptr ? static_cast<i32>(state.textures->GetSlotCount()) : 1;
    state.frame = std::min(frame, std::max(0, slots - 1));
}

void TextureStage::SetCurrentFrame(i32 index)
{
    if (m_stageIndex >= m_shader.m_stageStates.size()) {
        return;
    }
    AnimationControl& animation = *m_shader.m_stageStates[m_stageIndex]->animation;
    animation.SetFrame(static_cast<u32>(std::max(0, index)));
    // A step of no time derives the frames to draw without moving the animation.
    animation.UpdateBy(0.0f);
    m_shader.ShowAnimationFrame(m_stageIndex);
}

namespace {

i32 SignOf(f32 value) { return value > 0.0f ? 1 : (value < 0.0f ? -1 : 0); }

} // namespace

Shader::HalfTexelSigns Shader::HalfTexelSignsOf(const VertexBuffer* vertices)
{
    HalfTexelSigns signs;
    if (vertices == nullptr || vertices->GetVertexCount() != 4 || vertices->GetVertexData() == nullptr) {
        return signs;
    }
    // Position and texture coordinates of the first three corners (plain and coloured records).
    const u8* data = vertices->GetVertexData();
    const std::size_t stride = vertices->GetStride();
    const std::size_t uvOffset = vertices->IsColored() != 0 ? 28 : 24;
    f32 x[3];
    f32 y[3];
    f32 u[3];
    f32 v[3];
    for (int i = 0; i < 3; ++i) {
        const u8* record = data + stride * static_cast<std::size_t>(i);
        std::memcpy(&x[i], record, 4);
        std::memcpy(&y[i], record + 4, 4);
        std::memcpy(&u[i], record + uvOffset, 4);
        std::memcpy(&v[i], record + uvOffset + 4, 4);
    }
    // u = a x + b y + c and v = d x + e y + f over the quad's plane.
    const f32 x1 = x[1] - x[0];
    const f32 y1 = y[1] - y[0];
    const f32 x2 = x[2] - x[0];
    const f32 y2 = y[2] - y[0];
    const f32 det = x1 * y2 - x2 * y1;
    if (std::fabs(det) < 1e-12f) {
        return signs;
    }
    const f32 u1 = u[1] - u[0];
    const f32 u2 = u[2] - u[0];
    const f32 v1 = v[1] - v[0];
    const f32 v2 = v[2] - v[0];
    const f32 a = (u1 * y2 - u2 * y1) / det;
    const f32 b = (x1 * u2 - x2 * u1) / det;
    const f32 d = (v1 * y2 - v2 * y1) / det;
    const f32 e = (x1 * v2 - x2 * v1) / det;
    // The upright offset is half a pixel along +x and -y of the quad; each axis of the texture takes
    // the sign of its step that way.
    const i32 su = SignOf(a - b);
    const i32 sv = SignOf(d - e);
    if (su != 0 && sv != 0) {
        signs.u = su;
        signs.v = sv;
    }
    return signs;
}

void Shader::Apply() { Apply(HalfTexelSigns()); }

void Shader::Apply(const HalfTexelSigns& signs)
{
    RenderSystem* renderer = RenderSystem::Instance();
    if (renderer == nullptr) {
        return;
    }
    if (blending) {
        renderer->SetAlphaBlend(true);
        renderer->SetBlend(static_cast<u32>(sourceFactor), static_cast<u32>(destinationFactor));
    } else {
        renderer->SetAlphaBlend(false);
    }

    const u32 units = renderer->GetTextureUnitCount();
    const u32 stages = static_cast<u32>(m_stageStates.size());
    // Units exist only below the device's count; a model never draws a shader with more stages.
    for (u32 i = 0; i < stages && i < units; ++i) {
        ShaderStageState& state = *m_stageStates[i];
        if (state.textures == nullptr || !state.textures->Bind(i, state.frame, filtering)) {
            if (state.textures == nullptr) {
                renderer->SetTexture(i, nullptr);
            }
            continue;
        }
        const i32 wrap = GetStage(i)->wrap;
        renderer->SetTextureAdressU(i, wrap);
        renderer->SetTextureAdressV(i, wrap);
        f32 u = state.offset.x;
        f32 v = state.offset.y;
        if (const Texture2D* texture = state.textures->GetTexture(state.frame)) {
            // Half a texel, so that texel centres fall on pixel centres; its direction follows the
            // picture's turn on the quad.
            if (texture->GetWidth() != 0) {
                u += static_cast<f32>(signs.u) * 0.5f / static_cast<f32>(texture->GetWidth());
            }
            if (texture->GetHeight() != 0) {
                v += static_cast<f32>(signs.v) * 0.5f / static_cast<f32>(texture->GetHeight());
            }
        }
        renderer->SetTextureMatrix(i, state.scale.x, state.scale.y, u, v);
    }
    for (u32 unit = stages; unit < units; ++unit) {
        renderer->SetTexture(unit, nullptr);
    }
}

AnimationControl* Shader::GetStageAnimation(u32 stageIndex)
{
    return stageIndex < m_stageStates.size() ? m_stageStates[stageIndex]->animation.get() : nullptr;
}

const ShaderStageState* Shader::GetStageState(u32 stageIndex) const
{
    return stageIndex < m_stageStates.size() ? m_stageStates[stageIndex].get() : nullptr;
}

void Shader::SetStageTexture(Texture2D* texture, i32 slot, u32 stageIndex)
{
    ShaderTextures* textures = stageIndex < m_stageStates.size() ? m_stageStates[stageIndex]->textures : nullptr;
    if (textures != nullptr) {
        textures->SetTexture(texture, slot);
        return;
    }
    // No such stage: the handed reference goes back to the cache.
    if (texture != nullptr && m_texturesManager != nullptr && m_texturesManager->GetTextureManager() != nullptr) {
        m_texturesManager->GetTextureManager()->ReleaseTexture(texture);
    }
}

Texture2D* Shader::GetStageTexture(i32 slot, u32 stageIndex)
{
    ShaderTextures* textures = stageIndex < m_stageStates.size() ? m_stageStates[stageIndex]->textures : nullptr;
    return textures != nullptr ? textures->GetTexture(slot) : nullptr;
}

} // namespace LumoraEngine
