/*
 * An event owns its subscriptions and fires them by playing each subscribed layer's animation with
 * a drawn start delay. An optional path filter limits which subscriptions play, and IsRunning
 * later checks those same subscriptions. The manager owns its events in a vector for ordered
 * access and indexes them by lower-case name in a map, so lookups ignore case.
 */
#include "scene/SceneEvent.h"

#include "engine/core/Random.h"
#include "engine/core/TextTools.h"
#include "scene/SceneLayer.h"
#include "scene/SceneLoader.h"

using namespace LumoraEngine;

namespace SceneTools {

SceneEvent::SceneEvent(const std::string& name) : m_name(ToLowerCopy(name)) {}

SceneEvent::~SceneEvent() = default;

void SceneEvent::Subscribe(SceneLayer* layer, SceneAnimationDescription* animation, const Vector2& startTime)
{
    auto subscription = std::make_unique<SceneEventSubscription>();
    subscription->layer = layer;
    subscription->animation = animation;
    subscription->startTime = startTime;
    m_subscriptions.push_back(std::move(subscription));
}

size_t SceneEvent::GetSubscriptions(std::vector<SceneLayer*>& layers) const
{
    layers.clear();
    for (const auto& subscription : m_subscriptions) {
        layers.push_back(subscription->layer);
    }
    return layers.size();
}

f32 SceneEvent::DrawStartDelay(const Vector2& startTime)
{
    // A maximum near zero means a fixed delay: (0.5, 0) gives 0.5, while (0.5, 2) gives a random
    // value between 0.5 and 2.
    if (startTime.y < 0.0001f) {
        return startTime.x;
    }
    return RandomRange(startTime.x, startTime.y);
}

bool SceneEvent::Admits(const SceneEventSubscription& subscription) const
{
    // The filter is a substring test, so any path containing the filter text anywhere is admitted.
    return m_filter.empty() || subscription.layer->GetFullPath().find(m_filter) != std::string::npos;
}

void SceneEvent::Fire(f32 timeValue, const std::string& filter, bool instant)
{
    m_fired = true;
    // The filter is stored so that IsRunning considers the same subscriptions.
    m_filter = filter;
    for (const auto& subscription : m_subscriptions) {
        // The delay is drawn before the filter test, so the number of random draws per Fire does
        // not depend on the filter.
        const f32 delay = DrawStartDelay(subscription->startTime);
        if (Admits(*subscription)) {
            subscription->layer->PlayAnimation(subscription->animation, timeValue, delay, instant);
        }
    }
    m_timeValue = timeValue;
}

bool SceneEvent::IsRunning()
{
    if (!m_fired) {
        return false;
    }
    for (const auto& subscription : m_subscriptions) {
        if (!Admits(*subscription)) {
            continue;
        }
        // m_fired becomes false only once every admitted subscription reports its animation
        // stopped; later calls then return false at once.
        m_fired = subscription->layer->IsAnimationPlaying(subscription->animation);
        if (m_fired) {
            return true;
        }
    }
    return m_fired;
}

SceneEventManager::SceneEventManager() = default;

SceneEventManager::~SceneEventManager() = default;

SceneEvent* SceneEventManager::CreateEvent(const std::string& name)
{
    SceneEvent* event = new SceneEvent(name);
    AddEvent(event);
    return event;
}

void SceneEventManager::AddEvent(SceneEvent* event)
{
    std::unique_ptr<SceneEvent> owned(event);
    // Both names are lower case, because the SceneEvent constructor lowers them, so this duplicate
    // test ignores case.
    if (m_index.count(event->GetName()) != 0) {
        SceneFatal(StringToWide("Duplicate event name error! Event with name '" + event->GetName() +
                                "is already exist in scene!"));
    }
    m_index[event->GetName()] = event;
    m_events.push_back(std::move(owned));
}

SceneEvent* SceneEventManager::FindEvent(const std::string& name) const
{
    const auto found = m_index.find(ToLowerCopy(name));
    return found != m_index.end() ? found->second : nullptr;
}

} // namespace SceneTools
