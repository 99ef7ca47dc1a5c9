/*
 * One comment strip made of a background sprite with a child text label. Show sizes and places
 * both for the number of lines and starts the timer. Update runs each frame and moves through the
 * fade-in, hold and fade-out phases from the remaining time, applying one alpha to both parts.
 */
#include "game/play/hud/CommentBox.h"

#include <algorithm>

#include "engine/core/TimerManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/gui/GUIWindow.h"
#include "engine/platform/Controls.h"
#include "engine/render/Shader.h"
#include "gametools/DataKeeper.h"
#include "gametools/Sprite2D.h"

namespace TheGame {

using namespace LumoraEngine;

namespace {

// True only when MOUSE1 is pressed this frame, and false when there are no controls.
bool ClickedThisFrame()
{
    const Controls* controls = Controls::Instance();
    return controls != nullptr && controls->IsKeyPressed("MOUSE1");
}

} // namespace

CommentBox::CommentBox(GameTools::DataKeeper* keeper, GUIWindow* window)
{
    const Shader* material = keeper != nullptr ? keeper->GetShader(kShader) : nullptr;
    m_background = std::make_unique<GameTools::Sprite2D>(material, Vector2(0.0f, 704.0f), Vector2(1024.0f, 128.0f),
                                                         Vector2(1.0f, 1.0f));
    m_background->SetScale(Vector2(1.334f, 1.0f));
    m_background->FlipV();
    m_background->SetParentWindow(window);
    // Starts invisible until Show and Update fade it in.
    m_background->SetAlpha(0.0f);

    m_label.reset(GUIManager::Instance()->CreateTextLabel(Vector2(0.0f, 0.0f), Vector2(1024.0f, 55.0f), nullptr,
                                                          nullptr, m_background->GetWindow()));
    m_label->SetFont(kFont);
    m_label->SetAutoFit(true);
    m_label->SetAlignment(3);
}

CommentBox::~CommentBox()
{
    m_label.reset();
    m_background.reset();
}

void CommentBox::Show(const std::wstring& text, f32 seconds, bool dismissible)
{
    // The line count is the number of line feeds plus one. For example, two lines move the parent
    // up 40, make the label 110 high and place it at y 16.
    const f32 lines = static_cast<f32>(std::count(text.begin(), text.end(), L'\n') + 1);
    const GUIManager* gui = GUIManager::Instance();
    const f32 left = gui->GetViewLeft();
    const f32 width = gui->GetViewRight() - left;
    if (GUIWindow* parent = m_background->GetParentWindow()) {
        parent->SetPosition(Vector2(0.0f, lines <= 1.0f ? 0.0f : -20.0f * lines));
    }
    m_label->SetSize(Vector2(width - 40.0f, 55.0f * lines));
    m_label->SetPosition(Vector2(left + 20.0f, 24.0f - 8.0f * (lines - 1.0f)));
    m_alpha = 0.0f;
    m_background->SetAlpha(0.0f);
    m_label->SetText(text);
    m_label->SetAlpha(0.0f);
    m_dismissible = dismissible;
    // For example, "Hello" with 2 seconds gives 2 + 0.05 × 5 = 2.25 seconds.
    m_remaining = seconds + kTimePerCharacter * static_cast<f32>(text.size());
}

void CommentBox::Update()
{
    // With no time left, the box stays hidden and its text is cleared every frame.
    if (m_remaining < 0.0001f) {
        m_background->SetAlpha(0.0f);
        m_label->SetText(L"");
        m_label->SetAlpha(0.0f);
        return;
    }
    const f32 dt = TimerManager::Instance()->GetFrameTime();
    m_remaining -= dt;
    // In the last 0.3 s alpha falls by 3 per second. From 1 it reaches about 0.1 before the time
    // runs out and the box is cleared.
    if (m_remaining <= kFadeOutTime) {
        m_alpha = std::clamp(m_alpha - 3.0f * dt, 0.0f, 1.0f);
    } else if (m_remaining > 1.0f) {
        m_alpha = std::clamp(m_alpha + 3.0f * dt, 0.0f, 1.0f);
        // A click counts only once the box is more than half visible. It jumps the timer to the
        // fade-out.
        if (m_dismissible && m_alpha > 0.5f && ClickedThisFrame()) {
            m_remaining = kFadeOutTime;
        }
    } else {
        // Between 0.3 s and 1 s the box is held fully opaque.
        m_alpha = 1.0f;
    }
    ApplyAlpha();
}

void CommentBox::ApplyAlpha()
{
    m_background->SetAlpha(m_alpha);
    m_label->SetAlpha(m_alpha);
}

} // namespace TheGame
