#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"

namespace SceneTools {

class SceneLayer;
class SceneAnimationDescription;

// One layer's subscription to an event: the animation it plays and the range of its start delay
// (minimum, maximum seconds).
struct SceneEventSubscription {
    SceneLayer* layer = nullptr;
    SceneAnimationDescription* animation = nullptr;
    LumoraEngine::Vector2 startTime;
};

// A named trigger that plays animations on the layers subscribed to it. The name is lower case.
class SceneEvent {
public:
    explicit SceneEvent(const std::string& name);
    virtual ~SceneEvent();
    SceneEvent(const SceneEvent&) = delete;
    SceneEvent& operator=(const SceneEvent&) = delete;

    const std::string& GetName() const { return m_name; }
    void Subscribe(SceneLayer* layer, SceneAnimationDescription* animation, const LumoraEngine::Vector2& startTime);
    // One entry per subscription (a layer subscribed twice is listed twice); returns the count.
    size_t GetSubscriptions(std::vector<SceneLayer*>& layers) const;
    // Plays the animation of every subscription whose layer's full path contains the filter (all
    // for an empty filter). A start delay is drawn for every subscription, admitted or not.
    void Fire(LumoraEngine::f32 timeValue, const std::string& filter, bool instant);
    // Whether an admitted subscription's animation still plays; clears the fired flag when none does.
    bool IsRunning();
    bool IsFired() const { return m_fired; }
    const std::string& GetFilter() const { return m_filter; }
    LumoraEngine::f32 GetTimeValue() const { return m_timeValue; }

    // The range's minimum when its maximum is below 0.0001, else a random value in the range.
    static LumoraEngine::f32 DrawStartDelay(const LumoraEngine::Vector2& startTime);

private:
    bool Admits(const SceneEventSubscription& subscription) const;

    std::string m_name;
    std::string m_filter;
    std::vector<std::unique_ptr<SceneEventSubscription>> m_subscriptions;
    bool m_fired = false;
    LumoraEngine::f32 m_timeValue = 0.0f;
};

// The events of one scene, or of the scenes of a group that share it. Names ignore case.
class SceneEventManager {
public:
    SceneEventManager();
    virtual ~SceneEventManager();
    SceneEventManager(const SceneEventManager&) = delete;
    SceneEventManager& operator=(const SceneEventManager&) = delete;

    // A new event named in lower case, added with AddEvent.
    SceneEvent* CreateEvent(const std::string& name);
    // Takes the event; a name already held is fatal.
    void AddEvent(SceneEvent* event);
    SceneEvent* FindEvent(const std::string& name) const;
    size_t GetEventCount() const { return m_events.size(); }
    // In the order they were added; null outside the range.
    SceneEvent* GetEvent(size_t index) const { return index < m_events.size() ? m_events[index].get() : nullptr; }

private:
    std::vector<std::unique_ptr<SceneEvent>> m_events;
    std::map<std::string, SceneEvent*> m_index;
};

} // namespace SceneTools
