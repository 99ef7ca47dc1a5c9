/*
 * Animates a layer's alpha between two values over time. Change reads the XML attributes and works
 * out the start time. Update interpolates the alpha and writes it to the layer. SaveState and
 * LoadState copy the fade parameters to and from a record, unless the animation never started.
 */
#include "scene/SceneFadeSubAnimation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/gui/GUIWindow.h"
#include "scene/SceneAnimationState.h"
#include "scene/SceneLayer.h"

using namespace LumoraEngine;
using GameTools::XMLNode;

namespace SceneTools {

SceneFadeSubAnimation::SceneFadeSubAnimation(const SceneAnimationContext& context) : SceneSubAnimation(context)
{
    // Until a change arrives, both ends equal the layer's current alpha, so an Update leaves the
    // alpha as it is.
    const f32 alpha = m_layer != nullptr ? m_layer->GetAlpha() : 1.0f;
    m_alpha = Vector2(alpha, alpha);
}

SceneFadeSubAnimation::~SceneFadeSubAnimation() = default;

void SceneFadeSubAnimation::Change(XMLNode<char>* element, f32 layerTime, f32 timeValue, f32 startDelay, bool instant)
{
    Start();
    Color color;
    if (ReadAttribute(element, "color", color) && m_layer != nullptr) {
        m_layer->SetColor(color);
    }
    ReadAttribute(element, "time", m_time);
    ReadAttribute(element, "alpha", m_alpha);
    ReadAttribute(element, "loop", m_loop);
    // The start is moved back by timeValue: layerTime 10, timeValue 2 and delay 0.5 give a start
    // of 8.5, so the fade is already 1.5 seconds in.
    m_startTime = layerTime - timeValue + startDelay;
    if (startDelay < -0.0001f) {
        m_startTime = layerTime - timeValue + RandomRange(0.0f, m_time);
    }
    m_playing = true;
    // An instant change zeroes the time, so the following Update takes the no-duration branch,
    // writes the target alpha at once and stops playing.
    if (instant) {
        m_time = 0.0f;
        Update(m_startTime);
    }
}

void SceneFadeSubAnimation::Update(f32 layerTime)
{
    SceneSubAnimation::Update(layerTime);
    if (!m_playing || m_paused) {
        return;
    }
    f32 alpha = m_alpha.y;
    if (m_time > 0.0001f) {
        // Before the start, d is negative and the clamp below holds the from alpha.
        f32 d = layerTime - m_startTime;
        if (d > m_time) {
            if (m_loop) {
                // The remainder of whole fades, in (0, time]: a whole multiple shows the to alpha.
                d = std::fmod(d, m_time);
                // With time 2, d 5 gives 1, which is halfway, while d 4 gives 0, which becomes 2
                // and shows the to alpha.
                if (d <= 0.0f) {
                    d = m_time;
                }
            } else {
                d = m_time;
                m_playing = false;
            }
        }
        alpha = m_alpha.x + (m_alpha.y - m_alpha.x) * std::clamp(d / m_time, 0.0f, 1.0f);
    } else {
        m_playing = false;
    }
    // The layer is written only when the alpha moved by more than 0.0001, which avoids setting an
    // unchanged value again and again.
    if (m_layer != nullptr && std::fabs(m_layer->GetAlpha() - alpha) > 0.0001f) {
        m_layer->SetAlpha(alpha);
    }
}

void SceneFadeSubAnimation::SetPaused(bool paused) { m_paused = paused; }

std::unique_ptr<SceneSubAnimationState> SceneFadeSubAnimation::CreateState(i32 typeId) const
{
    auto state = std::make_unique<SceneFadeSubAnimationState>(typeId);
    SceneSubAnimation::SaveState(*state);
    return state;
}

// A fade that never started keeps the record's defaults, as every kind does: its alpha pair is only
// the layer's alpha at creation, not a fade of its own.
void SceneFadeSubAnimation::SaveState(SceneSubAnimationState& state) const
{
    SceneSubAnimation::SaveState(state);
    if (auto* record = dynamic_cast<SceneFadeSubAnimationState*>(&state)) {
        if (m_neverStarted) {
            const SceneFadeSubAnimationState defaults(record->typeId);
            record->time = defaults.time;
            record->alpha = defaults.alpha;
            record->loop = defaults.loop;
            record->startTime = defaults.startTime;
            return;
        }
        record->time = m_time;
        record->alpha = m_alpha;
        record->loop = m_loop;
        record->startTime = m_startTime;
    }
}

void SceneFadeSubAnimation::LoadState(const SceneSubAnimationState& state)
{
    SceneSubAnimation::LoadState(state);
    if (m_neverStarted) {
        return;
    }
    if (const auto* record = dynamic_cast<const SceneFadeSubAnimationState*>(&state)) {
        m_time = record->time;
        m_alpha = record->alpha;
        m_loop = record->loop;
        m_startTime = record->startTime;
    }
}

} // namespace SceneTools
