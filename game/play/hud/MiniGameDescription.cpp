/*
 * Plays the mini-game description's own UI scene and slides its background by a quadratic of the
 * hidden progress. The constructor finds the panel, background and text-label layers and solves
 * the curve's coefficients once. Update then moves m_hidden toward 0 while shown or toward 1 while
 * hidden, and places the background from it.
 */
#include "game/play/hud/MiniGameDescription.h"

#include <algorithm>
#include <cmath>

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/core/TimerManager.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/gui/GUIWindow.h"
#include "scene/SceneLayer.h"
#include "scene/ScenePlayer.h"

namespace TheGame {

using namespace LumoraEngine;

namespace {

// Control type of a text label layer.
constexpr i32 kTextLabelControl = 5;

SceneTools::SceneLayer* RequireLayer(const SceneTools::ScenePlayer& scene, const char* path)
{
    // A layer counts only if it has a window, since every caller takes that window at once; a miss
    // is logged as fatal.
    SceneTools::SceneLayer* layer = scene.FindLayer(path);
    if (layer == nullptr || layer->GetWindow() == nullptr) {
        MessageManager::Instance()->LogFatal(L"ui_minigame_description: cant find layer " + StringToWide(path));
    }
    return layer;
}

} // namespace

MiniGameDescription::MiniGameDescription(GameTools::DataKeeper* keeper, GUITools::GUITextTool* texts,
                                         SceneTools::SceneVariableManager* variables, GUIWindow* parent,
                                         GameTools::GameSoundManager* sounds)
{
    m_scene = std::make_unique<SceneTools::ScenePlayer>(kScene, keeper, parent, texts, sounds, variables, nullptr,
                                                        nullptr, false, false);
    m_scene->Start();
    m_parent = RequireLayer(*m_scene, kParentLayer)->GetWindow();
    m_background = RequireLayer(*m_scene, kBackgroundLayer)->GetWindow();
    SceneTools::SceneLayer* text = RequireLayer(*m_scene, kTextLayer);
    // The cast to a text label further down relies on this control-type check.
    if (text->GetControlType() != kTextLabelControl) {
        MessageManager::Instance()->LogFatal(L"ui_minigame_description: cant find layer " + StringToWide(kTextLayer));
    }
    m_label = static_cast<GUITextLabel*>(text->GetWindow());
    // With b = e - a, the peak -b^2 / 4a equals the overshoot o for a = e - 2o - 2 sqrt(o (o - e)),
    // the root that keeps the peak inside 0..1 (e the hidden offset).
    m_a = kHiddenOffset - 2.0f * kOvershoot - 2.0f * std::sqrt(kOvershoot * (kOvershoot - kHiddenOffset));
    // With the constants, o (o - e) = 525, so a ≈ -155.83 and b ≈ 55.83. The peak sits at h = -b /
    // 2a ≈ 0.18 with offset +5, and Offset(1) = a + b = -100.
    m_b = kHiddenOffset - m_a;
}

MiniGameDescription::~MiniGameDescription() = default;

void MiniGameDescription::SetText(const std::wstring& text) { m_label->SetText(text); }

void MiniGameDescription::Update()
{
    m_scene->Update();
    const f32 step = kSpeed * TimerManager::Instance()->GetFrameTime();
    // At kSpeed 4 a full slide between 0 and 1 takes a quarter second, and the clamp stops it at
    // either end.
    m_hidden = std::clamp(m_hidden + (m_shown ? -step : step), 0.0f, 1.0f);
    m_background->SetPosition(Vector2(0.0f, Offset(m_hidden)));
    // The panel is hidden only at the fully-out end, so it stays drawn for the whole slide.
    m_parent->SetVisible(m_hidden <= 0.9999f);
}

} // namespace TheGame
