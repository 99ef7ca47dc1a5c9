#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"

namespace SceneTools {

// The saved form of one sub-animation: its kind id and the four base flags, each in the field of
// its own name.
class SceneSubAnimationState {
public:
    explicit SceneSubAnimationState(LumoraEngine::i32 typeId = 16) : typeId(typeId) {}
    virtual ~SceneSubAnimationState() = default;
    SceneSubAnimationState(const SceneSubAnimationState&) = delete;
    SceneSubAnimationState& operator=(const SceneSubAnimationState&) = delete;

    LumoraEngine::i32 typeId = 16;
    bool neverStarted = true;
    bool playing = false;
    bool wasPlaying = false;
    bool justFinished = false;
};

// Fade: duration, from and to alpha, loop and the layer time at which it starts.
class SceneFadeSubAnimationState : public SceneSubAnimationState {
public:
    explicit SceneFadeSubAnimationState(LumoraEngine::i32 typeId) : SceneSubAnimationState(typeId) {}

    LumoraEngine::f32 time = 0.0f;
    LumoraEngine::Vector2 alpha{1.0f, 1.0f};
    bool loop = false;
    LumoraEngine::f32 startTime = 0.0f;
};

// Text label and edit box: whether the text is kept, the text, and the typing effect's progress.
class SceneTextLabelSubAnimationState : public SceneSubAnimationState {
public:
    explicit SceneTextLabelSubAnimationState(LumoraEngine::i32 typeId) : SceneSubAnimationState(typeId) {}

    bool storeText = false;
    std::wstring text;
    LumoraEngine::f32 typingTime = 0.0f;
    LumoraEngine::f32 typingProgress = 0.0f;
};

// The records of one layer's sub-animations by kind id; a slot holds a record exactly when the
// layer has a sub-animation of that kind.
class SceneAnimationState {
public:
    static constexpr int SlotCount = 16;

    SceneAnimationState() = default;
    virtual ~SceneAnimationState() = default;
    SceneAnimationState(const SceneAnimationState&) = delete;
    SceneAnimationState& operator=(const SceneAnimationState&) = delete;

    SceneSubAnimationState* Get(int typeId) const
    {
        return typeId >= 0 && typeId < SlotCount ? m_slots[static_cast<size_t>(typeId)].get() : nullptr;
    }
    void Set(int typeId, std::unique_ptr<SceneSubAnimationState> state)
    {
        if (typeId >= 0 && typeId < SlotCount) {
            m_slots[static_cast<size_t>(typeId)] = std::move(state);
        }
    }

private:
    std::array<std::unique_ptr<SceneSubAnimationState>, SlotCount> m_slots;
};

} // namespace SceneTools
