#include "engine/render/SpriteGroup.h"

namespace LumoraEngine {

// Until the model manager exists the group draws nothing: it keeps its slots and builds its quads.

void SpriteGroup::CreateModel(const ShaderDescriptor*, bool) {}

void SpriteGroup::CloneModel(const SpriteGroup&) {}

void SpriteGroup::DestroyModel() {}

void SpriteGroup::WriteQuads(u32) {}

void SpriteGroup::Update()
{
    if (!IsVisible()) {
        return;
    }
    // Without a camera there is nothing to face.
}

void SpriteGroup::SetVisible(bool visible) { m_visible = visible; }

bool SpriteGroup::IsVisible() const { return m_visible; }

void SpriteGroup::SetShaderDescriptor(const ShaderDescriptor&) {}

ShaderDescriptor* SpriteGroup::GetShaderDescriptor() const { return nullptr; }

Camera* SpriteGroup::GetCamera() const { return m_camera; }

} // namespace LumoraEngine
