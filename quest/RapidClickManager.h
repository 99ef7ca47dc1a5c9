#pragma once

#include <cstddef>
#include <deque>

#include "engine/core/Types.h"

namespace LumoraEngine {
class Timer;
}

namespace TheGame {
struct DifficultySettings;
}

namespace QuestEngine {

// Detects frantic clicking: the flag rises in the update that sees the last "count" clicks within
// the time window. Click times come from a timer of its own, so a pause does not count.
class RapidClickManager {
public:
    // The rapid-click part of the player's difficulty settings: penalty switch, window, count.
    struct Settings {
        LumoraEngine::i32 penalty = 0;
        LumoraEngine::f32 window = 1.2f;
        LumoraEngine::i32 count = 5;
    };

    explicit RapidClickManager(const Settings& settings);
    explicit RapidClickManager(const TheGame::DifficultySettings& difficulty);
    RapidClickManager(const RapidClickManager&) = delete;
    RapidClickManager& operator=(const RapidClickManager&) = delete;
    virtual ~RapidClickManager();

    // Appends the timer's current time; a count below 1 keeps no clicks.
    void AddClick();
    // Pauses or resumes the timer and clears the flag; then, when the queue holds at least the
    // count, raises the flag when its newest count clicks lie within the window and keeps only the
    // newest count - 1.
    void Update(bool paused);
    bool IsRapid() const { return m_rapid; }
    // Clears the flag and the clicks.
    void Reset();

    const Settings& GetSettings() const { return m_settings; }
    std::size_t GetClickCount() const { return m_clicks.size(); }

private:
    LumoraEngine::Timer* m_timer = nullptr;
    std::deque<LumoraEngine::f32> m_clicks;
    bool m_rapid = false;
    Settings m_settings;
};

} // namespace QuestEngine
