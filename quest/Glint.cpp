/*
 * Places and times the quest glints of one scene. Each Glint owns a square sprite in its scene's
 * overlay window, and every frame Update centres that sprite on the parent layer's picture. The
 * sprite shows only while its frame animation runs. GlintSet holds raw pointers to glints owned
 * elsewhere. On its timer it calls Play on the next glint that is wanted and whose layer is shown,
 * and that glint reads its set's active flag to decide whether it may be seen.
 */
#include "quest/Glint.h"

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/Shader.h"
#include "gametools/Sprite2D.h"
#include "gametools/xml/XMLNode.h"
#include "quest/QuestGraph.h"
#include "scene/SceneLayer.h"
#include "scene/ScenePlayer.h"

namespace QuestEngine {

using namespace LumoraEngine;

Glint::Glint(const std::string& name, GlintSet* set, const GameTools::XMLNode<char>* element,
             SceneTools::ScenePlayer* player, const Shader* material)
    : m_name(name), m_set(set), m_player(player)
{
    std::string layer;
    element->GetAttribute("layer", layer);
    element->GetAttribute("offset", m_offset);
    m_parentLayer = player->FindLayer(layer);
    const std::string where = "Glints of scene '" + player->GetName() + "': ";
    if (m_parentLayer == nullptr) {
        LogFatalText(StringToWide(where + "Cannot find parent layer '" + layer + "'"));
    }
    // Placement reads the layer's picture every frame.
    if (m_parentLayer->GetSprite() == nullptr) {
        LogFatalText(StringToWide(where + "Parent layer '" + layer + "' has no picture"));
    }

    // The sprite is kSize by kSize (64 by 64), the same size that Update subtracts when centring.
    m_sprite = std::make_unique<GameTools::Sprite2D>(material, Vector2(), Vector2(kSize, kSize), Vector2(1.0f, 1.0f));
    // A private copy of the material: every glint runs its own frame animation.
    if (material != nullptr) {
        m_sprite->SetShaderCopy(*material);
    }
    m_sprite->SetParentWindow(player->GetOverlayWindow());
    m_sprite->SetDepth(kOverlayLayer);
    m_sprite->SetVisible(false);
    // The animation starts stopped and is not looped, so the glint stays hidden until its set
    // calls Play, and each run ends on its own.
    if (AnimationControl* frames = m_sprite->GetTextureAnimationControl()) {
        frames->SetSpeed(kAnimationSpeed);
        frames->SetLooped(false);
        frames->Stop();
    }
}

Glint::~Glint() = default;

void Glint::Update(bool /*paused*/)
{
    const GameTools::Sprite2D* parent = m_parentLayer->GetSprite();
    // Centres the glint on the parent picture, then adds the offset. For example, a parent at
    // (100, 200) sized (200, 100) with offset (10, -5) gives (100, 200) + (136, 36) / 2 + (10, -5)
    // = (178, 213).
    Vector2 position = parent->GetAbsolutePosition() + (parent->GetSize() - Vector2(kSize, kSize)) / 2.0f + m_offset;
    if (const GUIWindow* scene = m_player->GetWindow()) {
        // The absolute position becomes relative to the scene window's origin.
        position = position - scene->GetAbsolutePosition();
    }
    m_sprite->SetPosition(position);
    // The scene's camera; a scene without one is drawn with the GUI's.
    Camera* camera = m_player->GetCamera();
    if (camera == nullptr && GUIManager::Instance() != nullptr) {
        camera = GUIManager::Instance()->GetCamera();
    }
    if (GUIWindow* window = m_sprite->GetWindow(); window != nullptr && camera != nullptr) {
        window->SetCamera(camera);
    }
    m_sprite->SetVisible(m_enabled && m_set->IsActive() && IsWanted() && m_parentLayer->IsEnabled() && IsPlaying());
}

void Glint::Play()
{
    if (AnimationControl* frames = m_sprite->GetTextureAnimationControl()) {
        frames->SetFrame(0u);
        frames->Play();
    }
}

bool Glint::IsPlaying() const
{
    const AnimationControl* frames = m_sprite->GetTextureAnimationControl();
    return frames != nullptr && frames->IsPlaying();
}

bool Glint::IsWanted() const
{
    if (m_quests.empty()) {
        return true;
    }
    for (const QuestItem* quest : m_quests) {
        if (!quest->IsSolved()) {
            return true;
        }
    }
    return false;
}

bool Glint::IsLayerShown() const { return m_parentLayer->IsEnabled() && m_parentLayer->IsVisible(); }

GlintSet::GlintSet(const std::string& name, f32 firstWait, f32 betweenWait, f32 cycleWait)
    : m_name(name), m_currentWait(firstWait), m_betweenWait(betweenWait), m_cycleWait(cycleWait)
{
}

GlintSet::~GlintSet() = default;

void GlintSet::Update(f32 frameTime)
{
    if (m_glints.empty()) {
        return;
    }
    m_timer += frameTime;
    if (m_timer < m_currentWait) {
        return;
    }
    // The timer restarts at zero, so any time beyond the wait is dropped.
    m_timer = 0.0f;
    const i32 count = static_cast<i32>(m_glints.size());
    f32 wait = m_betweenWait;
    Glint* chosen = nullptr;
    // At most count + 1 tries, so every glint is checked even when the search wraps. The index
    // moves before each check, so a fresh set first tries glint 1. With 3 glints and index 2, the
    // tries visit 0, 1, 2, 0.
    for (i32 tries = 0; tries <= count && chosen == nullptr; ++tries) {
        ++m_index;
        // The next wait comes from the step that ended the search: the cycle wait only when the
        // chosen glint was reached by wrapping, else the between wait. When no glint is chosen,
        // the wait comes from the last try.
        wait = m_betweenWait;
        if (m_index >= count) {
            m_index = 0;
            wait = m_cycleWait;
        }
        Glint* glint = m_glints[m_index];
        if (glint->IsWanted() && glint->IsLayerShown()) {
            chosen = glint;
        }
    }
    if (chosen != nullptr) {
        chosen->Play();
    }
    m_currentWait = wait;
}

} // namespace QuestEngine
