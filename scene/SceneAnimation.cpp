/*
 * Turns the scene's "animations" XML section into named animation descriptions, each a list of
 * typed sub-animation descriptions, and plays them on a layer. A SceneAnimation holds one slot per
 * sub-animation type id. Types below SubAnimationButton get a slot on every layer; from
 * SubAnimationButton on, a slot is made only when the type's table control type matches the
 * layer's. Change sends each sub-description to the slot of its type, and Update, SetPaused and
 * the state methods loop over the slots. States are stored by type id, so CreateState, SaveState
 * and LoadState pair up slot by slot.
 */
#include "scene/SceneAnimation.h"

#include <cstring>

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/core/ValueText.h"
#include "engine/files/FileBinary.h"
#include "scene/SceneAnimationState.h"
#include "scene/SceneControlSubAnimations.h"
#include "scene/SceneFadeSubAnimation.h"
#include "scene/SceneFollowMouseSubAnimation.h"
#include "scene/SceneLayer.h"
#include "scene/SceneLookSubAnimations.h"
#include "scene/SceneMotionSubAnimations.h"
#include "scene/ScenePlayerSubAnimation.h"
#include "scene/SceneTextLabelSubAnimation.h"

using namespace LumoraEngine;
using GameTools::XMLNode;

namespace SceneTools {

// ---------------------------------------------------------------------------------------------
// Descriptions

SceneSubAnimationDescription::SceneSubAnimationDescription(XMLNode<char>* element) : m_element(element)
{
    // A null element gives an empty name, which matches no table entry and so is fatal, like any
    // unknown element name.
    const std::string name = element != nullptr ? element->GetName() : std::string();
    m_typeId = FindTypeId(name);
    if (m_typeId == SubAnimationNone) {
        LogFatalText(StringToWide("SceneSubAnimationDescription: Unknown '" + name + "' animation type"));
    }
    // A name the snapshot keeps, given as it is (not a "%variable%"), is checked at load; a value read
    // from a variable is checked when it is applied.
    const char* stored = m_typeId == SubAnimationWindow        ? "cursor"
                         : m_typeId == SubAnimationScenePlayer ? "scene_player_state"
                         : m_typeId == SubAnimationModel       ? "model"
                         : m_typeId == SubAnimationShader      ? "shader"
                                                               : nullptr;
    // Only the window, scene player, model and shader types have an attribute checked here; every
    // other type skips the check.
    const char* value = stored != nullptr ? element->GetAttribute(stored) : nullptr;
    const size_t length = value != nullptr ? std::strlen(value) : 0;
    // A value counts as a variable only when it is longer than one character and both starts and
    // ends with '%': "%skin%" is deferred, but a lone "%" is checked as a name.
    const bool variable = length > 1 && value[0] == '%' && value[length - 1] == '%';
    if (value != nullptr && !variable) {
        const XMLNode<char>* animation = element->GetParent();
        // The error context names the parent animation element, the sub-animation type and the
        // attribute being checked.
        RequireStorableName(value, "Animation '" + (animation != nullptr ? animation->GetName() : std::string()) +
                                       "': " + name + " \"" + stored + "\"");
    }
}

SceneSubAnimationDescription::~SceneSubAnimationDescription() = default;

i32 SceneSubAnimationDescription::FindTypeId(const std::string& name)
{
    // A linear search of the type table where the first match wins; no match gives
    // SubAnimationNone.
    for (const SubAnimationTypeEntry& entry : SubAnimationTypeTable) {
        if (name == entry.name) {
            return entry.typeId;
        }
    }
    return SubAnimationNone;
}

SceneAnimationDescription::SceneAnimationDescription(XMLNode<char>* element)
{
    if (element == nullptr) {
        return;
    }
    m_name = element->GetName();
    // Every child becomes a sub-animation description in document order, so any child with an
    // unknown name is fatal.
    for (int i = 0; i < element->GetChildCount(); ++i) {
        m_subAnimations.push_back(std::make_unique<SceneSubAnimationDescription>(element->GetChild(i)));
    }
}

SceneAnimationDescription::~SceneAnimationDescription() = default;

SceneSubAnimationDescription* SceneAnimationDescription::GetSubAnimation(i32 index) const
{
    // An index out of range returns null rather than failing.
    return index >= 0 && index < GetSubAnimationCount() ? m_subAnimations[static_cast<size_t>(index)].get() : nullptr;
}

SceneAnimationContainer::SceneAnimationContainer(XMLNode<char>* root)
{
    // A null root or a missing "animations" section leaves the container empty, and every lookup
    // then returns null.
    XMLNode<char>* section = root != nullptr ? root->GetChildByName("animations") : nullptr;
    if (section == nullptr) {
        return;
    }
    for (int i = 0; i < section->GetChildCount(); ++i) {
        XMLNode<char>* child = section->GetChild(i);
        const std::string& name = child->GetName();
        // Animations are keyed by element name, so two children with the same name are fatal.
        if (m_animations.count(name) != 0) {
            LogFatalText(StringToWide("Animation with name '" + name + "' already exist in scene!"));
        }
        m_animations[name] = std::make_unique<SceneAnimationDescription>(child);
    }
}

SceneAnimationContainer::~SceneAnimationContainer() = default;

SceneAnimationDescription* SceneAnimationContainer::FindAnimation(const std::string& name) const
{
    const auto found = m_animations.find(name);
    return found != m_animations.end() ? found->second.get() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// SceneAnimation

SceneAnimation::SceneAnimation(const SceneAnimationContext& context)
    : m_container(context.container),
      m_layerContext(context.layerContext),
      m_layer(context.layer)
{
    // Without a layer the control type is -1, so only table entries with that control type get a
    // control slot.
    const i32 controlType = m_layer != nullptr ? m_layer->GetControlType() : -1;
    for (i32 id = 0; id < SubAnimationTypeCount; ++id) {
        // Ids below SubAnimationButton are made for every layer; from it on, a slot is made only
        // when the table's control type matches this layer's.
        if (id >= SubAnimationButton && SubAnimationTypeTable[id].controlType != controlType) {
            continue;
        }
        m_slots[static_cast<size_t>(id)] = CreateSubAnimation(id, context);
    }
    XMLNode<char>* element = m_layer != nullptr ? m_layer->GetElement() : nullptr;
    // Slots with ids below SubAnimationWindow are skipped; the rest take their first values from
    // the layer's own element, at time zero and not instantly.
    for (i32 id = SubAnimationWindow; id < SubAnimationTypeCount; ++id) {
        if (SceneSubAnimation* slot = m_slots[static_cast<size_t>(id)].get()) {
            slot->Change(element, 0.0f, 0.0f, 0.0f, false);
        }
    }
}

SceneAnimation::~SceneAnimation() = default;

std::unique_ptr<SceneSubAnimation> SceneAnimation::CreateSubAnimation(i32 typeId, const SceneAnimationContext& context)
{
    switch (typeId) {
    case SubAnimationFade:
        return std::make_unique<SceneFadeSubAnimation>(context);
    case SubAnimationWindow:
        return std::make_unique<SceneWindowSubAnimation>(context);
    case SubAnimationButton:
        return std::make_unique<SceneButtonSubAnimation>(context);
    case SubAnimationCheckBox:
        return std::make_unique<SceneCheckBoxSubAnimation>(context);
    case SubAnimationSlider:
        return std::make_unique<SceneSliderSubAnimation>(context);
    case SubAnimationScrollArea:
        return std::make_unique<SceneScrollAreaSubAnimation>(context);
    case SubAnimationTextLabel:
        return std::make_unique<SceneTextLabelSubAnimation>(context);
    case SubAnimationEditBox:
        return std::make_unique<SceneEditBoxSubAnimation>(context);
    case SubAnimationMovement:
        return std::make_unique<SceneMovementSubAnimation>(context);
    case SubAnimationRotate:
        return std::make_unique<SceneRotateSubAnimation>(context);
    case SubAnimationScale:
        return std::make_unique<SceneScaleSubAnimation>(context);
    case SubAnimationModel:
        return std::make_unique<SceneModelSubAnimation>(context);
    case SubAnimationShader:
        return std::make_unique<SceneShaderSubAnimation>(context);
    case SubAnimationVideo:
        return std::make_unique<SceneVideoSubAnimation>(context);
    case SubAnimationFollowMouse:
        return std::make_unique<SceneFollowMouseSubAnimation>(context);
    case SubAnimationScenePlayer:
        return std::make_unique<ScenePlayerSubAnimation>(context);
    default:
        // Any type id without a case here is fatal.
        LogFatalText(StringToWide("Unknown subanimation type " + IntToString(typeId)));
    }
}

void SceneAnimation::Update(f32 layerTime)
{
    for (auto& slot : m_slots) {
        // Slots that have never started are skipped. The just-finished flag is cleared before each
        // update, so IsSubAnimationComplete reports only a finish that happened in the latest
        // Update.
        if (slot != nullptr && !slot->IsNeverStarted()) {
            slot->ClearJustFinished();
            slot->Update(layerTime);
        }
    }
}

void SceneAnimation::SetPaused(bool paused)
{
    for (auto& slot : m_slots) {
        if (slot != nullptr && !slot->IsNeverStarted()) {
            slot->SetPaused(paused);
        }
    }
}

void SceneAnimation::SetVariableManager(SceneVariableManager* manager)
{
    // Every existing slot gets the manager, including slots that have never started, so it is in
    // place before their first Change.
    for (auto& slot : m_slots) {
        if (slot != nullptr) {
            slot->SetVariableManager(manager);
        }
    }
}

void SceneAnimation::Change(const SceneAnimationDescription& description, f32 layerTime, f32 timeValue,
                            f32 startDelay, bool instant)
{
    for (i32 i = 0; i < description.GetSubAnimationCount(); ++i) {
        const SceneSubAnimationDescription* sub = description.GetSubAnimation(i);
        // The sub-description's type must have a slot on this layer; if it does not, an error is
        // logged, that entry is skipped and the others are still applied.
        SceneSubAnimation* slot = GetSubAnimation(sub->GetTypeId());
        if (slot == nullptr) {
            LogErrorText(L"(SceneAnimation::Change): it's not suitable animation");
            continue;
        }
        slot->Change(sub->GetElement(), layerTime, timeValue, startDelay, instant);
    }
}

SceneSubAnimation* SceneAnimation::GetSubAnimation(i32 typeId) const
{
    // An id outside the table returns null, the same as a type with no slot on this layer.
    return typeId >= 0 && typeId < SubAnimationTypeCount ? m_slots[static_cast<size_t>(typeId)].get() : nullptr;
}

bool SceneAnimation::IsPlayingSubAnimation(i32 typeId) const
{
    const SceneSubAnimation* slot = GetSubAnimation(typeId);
    // A missing slot is fatal here rather than being answered as "not playing".
    if (slot == nullptr) {
        LogFatalText(StringToWide("IsPlayingSubAnimation: Cannot find sub animation with type " + IntToString(typeId)));
    }
    return slot->IsPlaying();
}

bool SceneAnimation::IsSubAnimationComplete(i32 typeId) const
{
    const SceneSubAnimation* slot = GetSubAnimation(typeId);
    if (slot == nullptr) {
        LogFatalText(
            StringToWide("IsSubAnimationComplete: Cannot find sub animation with type " + IntToString(typeId)));
    }
    // True only for a finish during the latest Update, because Update clears the flag before each
    // step.
    return slot->IsJustFinished();
}

std::unique_ptr<SceneAnimationState> SceneAnimation::CreateState() const
{
    auto state = std::make_unique<SceneAnimationState>();
    for (i32 id = 0; id < SubAnimationTypeCount; ++id) {
        // Each existing slot stores its state under its own type id, and ids with no slot stay
        // empty.
        if (const SceneSubAnimation* slot = m_slots[static_cast<size_t>(id)].get()) {
            state->Set(id, slot->CreateState(id));
        }
    }
    return state;
}

void SceneAnimation::SaveState(SceneAnimationState& state) const
{
    for (i32 id = 0; id < SubAnimationTypeCount; ++id) {
        const SceneSubAnimation* slot = m_slots[static_cast<size_t>(id)].get();
        // Ids that have no slot or no stored state are skipped, so only the states present for
        // both are saved.
        if (slot != nullptr && state.Get(id) != nullptr) {
            slot->SaveState(*state.Get(id));
        }
    }
}

void SceneAnimation::LoadState(const SceneAnimationState& state)
{
    for (i32 id = 0; id < SubAnimationTypeCount; ++id) {
        SceneSubAnimation* slot = m_slots[static_cast<size_t>(id)].get();
        // As in saving, only ids present both in this animation and in the state are restored, and
        // every other slot keeps its current values.
        if (slot != nullptr && state.Get(id) != nullptr) {
            slot->LoadState(*state.Get(id));
        }
    }
}

} // namespace SceneTools
