/*
 * Flags frantic clicking, with its settings taken as given or from the difficulty settings.
 * AddClick stamps each click with the time of a timer the manager owns, and Update, called once
 * per frame, pauses that timer with the game and sets the flag from the stamps. The timer is
 * created in the constructor and deleted in the destructor only while the timer manager still
 * exists.
 */
#include "quest/RapidClickManager.h"

#include "engine/core/Timer.h"
#include "engine/core/TimerManager.h"
#include "quest/DifficultySettings.h"

namespace QuestEngine {

namespace {

RapidClickManager::Settings FromDifficulty(const TheGame::DifficultySettings& difficulty)
{
    RapidClickManager::Settings settings;
    settings.penalty = difficulty.hiddenObjectPenalty;
    settings.window = difficulty.penaltyWindow;
    settings.count = difficulty.penaltyClicks;
    return settings;
}

} // namespace

RapidClickManager::RapidClickManager(const Settings& settings) : m_settings(settings)
{
    m_timer = LumoraEngine::TimerManager::Instance()->CreateTimer(0.0f, true);
}

RapidClickManager::RapidClickManager(const TheGame::DifficultySettings& difficulty)
    : RapidClickManager(FromDifficulty(difficulty))
{
}

RapidClickManager::~RapidClickManager()
{
    if (LumoraEngine::TimerManager* timers = LumoraEngine::TimerManager::Instance()) {
        timers->DeleteTimer(m_timer);
    }
}

void RapidClickManager::AddClick()
{
    if (m_settings.count >= 1) {
        m_clicks.push_back(m_timer->GetTime());
    }
}

void RapidClickManager::Update(bool paused)
{
    m_timer->SetPaused(paused);
    // Read every frame: a timer left unread longer than a frame would count the gap as one frame.
    m_timer->Update();
    m_rapid = false;
    if (paused || m_settings.count < 1) {
        return;
    }
    const std::size_t count = static_cast<size_t>(m_settings.count);
    if (m_clicks.size() >= count) {
        // The oldest of the newest count clicks.
        const LumoraEngine::f32 oldest = m_clicks[m_clicks.size() - count];
        // With count 5 and window 1.2, clicks at 0.0, 0.3, 0.6, 0.9 and 1.1 give 1.1 - 0.0 = 1.1
        // <= 1.2, so the flag rises. The loop below then drops the oldest clicks until 4 remain.
        m_rapid = m_clicks.back() - oldest <= m_settings.window;
        while (m_clicks.size() >= count) {
            m_clicks.pop_front();
        }
    }
}

void RapidClickManager::Reset()
{
    m_rapid = false;
    m_clicks.clear();
}

} // namespace QuestEngine
