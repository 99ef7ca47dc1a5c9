/*
 * Runs one subscreen's scene. The constructor adds the scene to the group hidden and looks up its
 * close button and veil layer. UpdateFade moves the root window's alpha each frame toward the open
 * flag. SetOpen records that flag and disables or re-enables the parent's scene and controls. The
 * parent's m_covered flag, written here by the child, keeps the parent's root window disabled in
 * UpdateFade even when it is fully shown.
 */
#include "quest/Subscreen.h"

#include <algorithm>

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/core/TimerManager.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUIWindow.h"
#include "scene/SceneLayer.h"
#include "scene/ScenePlayer.h"
#include "scene/ScenePlayersGroup.h"

namespace QuestEngine {

using namespace LumoraEngine;

namespace {

constexpr const char* kCloseButtonLayer = "close_button";
constexpr const char* kVeilLayer = "nightveil";
// Alpha above this counts as shown, so a window that is fading out stays enabled until it drops to
// this value.
constexpr f32 kShownAlpha = 0.0001f;

f32 FrameTime()
{
    TimerManager* timers = TimerManager::Instance();
    // Without a timer manager the step is zero, so fades stand still.
    return timers != nullptr ? timers->GetFrameTime() : 0.0f;
}

} // namespace

Subscreen::Subscreen(const std::string& name, const std::string& sceneFile, SceneTools::ScenePlayersGroup* group,
                     Subscreen* parent, GUIWindow* parentWindow, i32 layer,
                     SceneTools::SceneEffectsFactoryBase* effectsFactory)
    : m_name(name), m_parent(parent)
{
    m_player = group->AddScene(name, sceneFile, parentWindow, effectsFactory);
    GUIWindow* root = m_player->GetWindow();
    root->SetLayer(layer);
    root->SetAlpha(0.0f);
    root->SetEnabled(false);

    SceneTools::SceneLayer* button = m_player->FindLayer(kCloseButtonLayer);
    if (button == nullptr) {
        LogFatalText(L"Subscreen '" + StringToWide(name) + L"' does not contain close button");
    }
    m_closeButton = dynamic_cast<GUIButton*>(button->GetWindow());
    if (m_closeButton == nullptr) {
        LogFatalText(L"Close button layer '" + StringToWide(button->GetName()) + L"' in subscreen '" +
                     StringToWide(name) + L"' is not a GUIButton");
    }
    m_veil = m_player->FindLayer(kVeilLayer);
    if (m_veil == nullptr) {
        LogFatalText(L"Subscreen '" + StringToWide(name) + L"' does not contain 'nightveil' layer");
    }
}

Subscreen::~Subscreen() = default;

void Subscreen::UpdateFade()
{
    GUIWindow* root = m_player->GetWindow();
    const f32 step = FrameTime() * kFadeRate;
    // With rate 4 and a 1/60 s frame, the step is about 0.067, so a full fade takes a quarter of a
    // second. The clamp keeps alpha within 0 to 1.
    root->SetAlpha(std::clamp(root->GetAlpha() + (m_open ? step : -step), 0.0f, 1.0f));
    root->SetEnabled(root->GetAlpha() > kShownAlpha && !m_covered);
}

bool Subscreen::IsCloseRequested() const
{
    if (!m_player->IsInputEnabled()) {
        return false;
    }
    // Clicks are ignored while the scene's input is disabled.
    return m_player->IsClickedOnLayer(m_veil->GetFullPath()) || m_closeButton->WasClicked();
}

void Subscreen::SetOpen(bool open)
{
    // Only a change of state touches the parent and writes the log. Opening a subscreen that is
    // already open just rewrites the flag.
    if (open && !m_open) {
        MessageManager::Instance()->Log(L"Opening '" + StringToWide(m_name) + L"' subscreen...");
        if (m_parent != nullptr) {
            m_parent->SetActive(false);
            m_parent->m_covered = true;
            m_parent->m_player->SetEnabled(false);
        }
    } else if (!open && m_open) {
        MessageManager::Instance()->Log(L"Closing '" + StringToWide(m_name) + L"' subscreen...");
        if (m_parent != nullptr) {
            m_parent->SetActive(true);
            m_parent->m_covered = false;
            m_parent->m_player->SetEnabled(true);
        }
    }
    m_open = open;
}

void Subscreen::SetActive(bool on)
{
    m_closeButton->SetEnabled(on);
    m_veil->SetEnabled(on);
}

i32 Subscreen::GetLayerSpan() const
{
    // Gives the number of layers the scene's windows take from its root to its overlay window. The
    // manager uses it to place the next subscreen above this one.
    return m_player->GetOverlayWindow()->GetAbsoluteLayer() - m_player->GetWindow()->GetAbsoluteLayer();
}

} // namespace QuestEngine
