#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"

namespace LumoraEngine {
class FileBinary;
}

namespace SceneTools {

// A named one-shot timer of a scene script; finished once elapsed reaches the duration.
class SceneTimer {
public:
    explicit SceneTimer(LumoraEngine::f32 duration, LumoraEngine::f32 elapsed = 0.0f);
    virtual ~SceneTimer();

    void Advance(LumoraEngine::f32 seconds) { m_elapsed += seconds; }
    bool IsFinished() const { return m_elapsed >= m_duration; }
    LumoraEngine::f32 GetElapsed() const { return m_elapsed; }
    LumoraEngine::f32 GetDuration() const { return m_duration; }

private:
    LumoraEngine::f32 m_elapsed = 0.0f;
    LumoraEngine::f32 m_duration = 0.0f;
};

class SceneTimerState {
public:
    SceneTimerState();
    SceneTimerState(const std::string& name, LumoraEngine::f32 elapsed, LumoraEngine::f32 duration);
    virtual ~SceneTimerState();

    std::string name;
    LumoraEngine::f32 elapsed = 0.0f;
    LumoraEngine::f32 duration = 0.0f;
};

// The saved timers of a scene: u32 count, then per timer its name (short string), elapsed and
// duration (f32).
class SceneTimerManagerState {
public:
    SceneTimerManagerState();
    SceneTimerManagerState(const SceneTimerManagerState&) = delete;
    SceneTimerManagerState& operator=(const SceneTimerManagerState&) = delete;
    virtual ~SceneTimerManagerState();

    void Write(LumoraEngine::FileBinary& file) const;
    // Replaces the records; on a FileError the state is left as it was.
    void Read(LumoraEngine::FileBinary& file);
    void Clear();

    std::vector<SceneTimerState*>& GetRecords() { return m_records; }
    const std::vector<SceneTimerState*>& GetRecords() const { return m_records; }

private:
    std::vector<SceneTimerState*> m_records;
};

// The timers of one scene player, by name in byte order.
class SceneTimerManager {
public:
    SceneTimerManager();
    SceneTimerManager(const SceneTimerManager&) = delete;
    SceneTimerManager& operator=(const SceneTimerManager&) = delete;
    virtual ~SceneTimerManager();

    // Replaces a timer of that name. Duration: RandomRange (x, y) when y > 0.0001 and x and y differ
    // by more than 0.0001, else x.
    void CreateTimer(const std::string& name, const LumoraEngine::Vector2& bounds);
    bool IsTimerFinished(const std::string& name) const;
    // Every timer advances by the engine's frame time.
    void UpdateAll();
    void RemoveFinished();

    SceneTimerManagerState* CreateState() const;
    // Every timer; the scene player refuses names a saved state cannot hold when they are made.
    void SaveState(SceneTimerManagerState& state) const;
    void LoadState(const SceneTimerManagerState& state);

    const SceneTimer* GetTimer(const std::string& name) const;
    size_t GetTimerCount() const { return m_timers.size(); }

private:
    void DeleteAll();

    std::map<std::string, SceneTimer*> m_timers;
};

} // namespace SceneTools
