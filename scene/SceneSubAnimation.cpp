/*
 * Turns attribute text into typed values and keeps the play flags shared by every sub-animation
 * kind. Each ReadAttributeValue overload goes through ReadWith, which rejects a null value.
 * Resolve then swaps a "%name%" value for the named scene variable, and one engine parser reads
 * the result. SceneSubAnimation keeps the container, layer, data keeper and variable manager from
 * its context. It moves its four flags through Start and Update, and copies them to and from a
 * state record in SaveState and LoadState.
 */
#include "scene/SceneSubAnimation.h"

#include <cstring>

#include "engine/core/ValueText.h"
#include "engine/files/FileBinary.h"
#include "scene/SceneAnimationState.h"
#include "scene/SceneLayer.h"
#include "scene/SceneLayerContainer.h"
#include "scene/SceneVariableManager.h"

using namespace LumoraEngine;

namespace SceneTools {

namespace {

// The text to parse: the value itself, or the value of the scene variable it names as "%name%"
// (names of any length).
const char* Resolve(const char* value, const SceneVariableManager* variables, std::string& scratch)
{
    const size_t length = std::strlen(value);
    // Example: "%speed%" has length 7, so the variable "speed" (the 5 characters between the
    // marks) is looked up. "%%" names the empty variable. "%" alone, or any value read with a null
    // manager, is parsed as written.
    if (variables == nullptr || length < 2 || value[0] != '%' || value[length - 1] != '%') {
        return value;
    }
    // scratch belongs to ReadWith, so the returned pointer stays valid until the parse call there
    // returns.
    scratch = variables->GetVariable(std::string(value + 1, length - 2));
    return scratch.c_str();
}

template <class T, class Parse>
bool ReadWith(const char* value, const SceneVariableManager* variables, T& out, Parse parse)
{
    if (value == nullptr) {
        return false;
    }
    std::string scratch;
    // The parser's outcome is not checked: true means only that a value was present.
    parse(Resolve(value, variables, scratch), out);
    return true;
}

} // namespace

bool ReadAttributeValue(const char* value, const SceneVariableManager* variables, std::string& out)
{
    return ReadWith(value, variables, out, [](const char* text, std::string& o) { o = text; });
}

bool ReadAttributeValue(const char* value, const SceneVariableManager* variables, f32& out)
{
    return ReadWith(value, variables, out, [](const char* text, f32& o) { o = StringToFloat(text); });
}

bool ReadAttributeValue(const char* value, const SceneVariableManager* variables, Color& out)
{
    return ReadWith(value, variables, out, [](const char* text, Color& o) { ParseColor(text, o); });
}

bool ReadAttributeValue(const char* value, const SceneVariableManager* variables, bool& out)
{
    return ReadWith(value, variables, out, [](const char* text, bool& o) { o = StringToBool(text); });
}

bool ReadAttributeValue(const char* value, const SceneVariableManager* variables, u32& out)
{
    return ReadWith(value, variables, out, [](const char* text, u32& o) { o = StringToUInt(text, 10); });
}

bool ReadAttributeValue(const char* value, const SceneVariableManager* variables, i32& out)
{
    return ReadWith(value, variables, out, [](const char* text, i32& o) { o = StringToInt(text, 10); });
}

bool ReadAttributeValue(const char* value, const SceneVariableManager* variables, Vector2& out)
{
    return ReadWith(value, variables, out, [](const char* text, Vector2& o) { ParseVector2(text, o); });
}

bool ReadAttributeValue(const char* value, const SceneVariableManager* variables, Point& out)
{
    return ReadWith(value, variables, out, [](const char* text, Point& o) { StringToIntPair(text, o); });
}

SceneSubAnimation::SceneSubAnimation(const SceneAnimationContext& context)
    : m_container(context.container), m_layer(context.layer), m_dataKeeper(context.dataKeeper),
      m_variableManager(context.variableManager)
{
}

bool SceneSubAnimation::ReadStoredName(const GameTools::XMLNode<char>* element, const char* name,
                                       std::string& out) const
{
    // False for a null element or a missing attribute; out is then left unchanged and no length
    // check runs.
    if (!ReadAttribute(element, name, out)) {
        return false;
    }
    // The layer path feeds only the message, and is empty when there is no layer.
    const std::string layer = m_layer != nullptr ? m_layer->GetFullPath() : std::string();
    RequireStorableName(out, "Layer '" + layer + "': \"" + name + "\"",
                        m_container != nullptr ? m_container->GetSceneFile() : std::string());
    return true;
}

SceneSubAnimation::~SceneSubAnimation() = default;

void SceneSubAnimation::Update(f32)
{
    // Example: an update where playing has gone off sees playing false and wasPlaying true, so
    // justFinished turns on. wasPlaying then becomes false, so the next update does not set it
    // again. It stays on until ClearJustFinished or LoadState changes it.
    if (!m_playing && m_wasPlaying) {
        m_justFinished = true;
    }
    m_wasPlaying = m_playing;
}

void SceneSubAnimation::SetPaused(bool) {}

bool SceneSubAnimation::IsPlaying() const { return m_playing; }

void SceneSubAnimation::SetVariableManager(SceneVariableManager* manager) { m_variableManager = manager; }

std::unique_ptr<SceneSubAnimationState> SceneSubAnimation::CreateState(i32 typeId) const
{
    auto state = std::make_unique<SceneSubAnimationState>(typeId);
    // The qualified call skips any kind's override, so the new record holds only the base flags.
    SceneSubAnimation::SaveState(*state);
    return state;
}

void SceneSubAnimation::SaveState(SceneSubAnimationState& state) const
{
    state.neverStarted = m_neverStarted;
    state.playing = m_playing;
    state.justFinished = m_justFinished;
    state.wasPlaying = m_wasPlaying;
}

void SceneSubAnimation::LoadState(const SceneSubAnimationState& state)
{
    m_neverStarted = state.neverStarted;
    m_playing = state.playing;
    m_justFinished = state.justFinished;
    m_wasPlaying = state.wasPlaying;
}

void SceneSubAnimation::Start()
{
    m_neverStarted = false;
    m_playing = true;
    // Clearing wasPlaying means a sub-animation that is started and stopped again before the next
    // Update is not reported as just finished.
    m_wasPlaying = false;
}

} // namespace SceneTools
