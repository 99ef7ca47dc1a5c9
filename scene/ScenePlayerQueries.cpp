// The scene player's queries and commands: layer lookups, input and controls, animations, events,
// timers, sounds and variables.
#include <map>

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/core/ValueText.h"
#include "engine/files/FileBinary.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUIEditBox.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/platform/Controls.h"
#include "scene/SceneAnimation.h"
#include "scene/SceneEvent.h"
#include "scene/SceneLayer.h"
#include "scene/SceneLayerContainer.h"
#include "scene/SceneLoader.h"
#include "scene/ScenePlayer.h"
#include "scene/SceneSoundManager.h"
#include "scene/SceneTimerManager.h"
#include "scene/SceneVariableManager.h"

using namespace LumoraEngine;

namespace SceneTools {

namespace {

// The sub-animation kinds a scene may ask about by name.
const char* const QueryKinds[] = {"fade", "model", "shader", "video", "movement", "scale", "rotate", "text_label"};

// Only the names listed in QueryKinds are passed to FindTypeId. Any other name gives
// SubAnimationNone even if FindTypeId knows it, so "fade" is looked up while "sound" is refused.
i32 QueryKindId(const std::string& kind)
{
    for (const char* name : QueryKinds) {
        if (kind == name) {
            return SceneSubAnimationDescription::FindTypeId(kind);
        }
    }
    return SubAnimationNone;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Layers and the hovered layer

SceneLayer* ScenePlayer::FindLayer(const std::string& path) const
{
    // Each layer accessor calls CheckLoaded with its own name before it uses m_layers.
    CheckLoaded("FindLayer");
    // The second argument is always empty here; lookups go by the given path alone.
    return m_layers->FindLayer(path, "");
}

SceneLayer* ScenePlayer::GetLayer(i32 index) const
{
    CheckLoaded("GetLayer");
    return m_layers->GetLayer(index);
}

i32 ScenePlayer::GetLayerCount() const
{
    CheckLoaded("GetLayerCount");
    return m_layers->GetLayerCount();
}

size_t ScenePlayer::FindLayersByName(const std::string& name, std::vector<SceneLayer*>& out) const
{
    // The output is cleared first, so it never keeps results from an earlier call.
    out.clear();
    CheckLoaded("FindLayersByName");
    return m_layers->FindLayersByName(name, out);
}

size_t ScenePlayer::FindLayersByPathPart(const std::string& part, std::vector<SceneLayer*>& out) const
{
    out.clear();
    CheckLoaded("FindLayersByPathPart");
    return m_layers->FindLayersByPathPart(part, out);
}

SceneLayer* ScenePlayer::HitTestTopmost(const Vector2& point) const
{
    CheckLoaded("HitTestTopmost");
    return m_layers->HitTestTopmost(point);
}

size_t ScenePlayer::HitTestLayers(const Vector2& point, std::vector<SceneLayer*>& out, bool tolerant) const
{
    out.clear();
    CheckLoaded("HitTestLayers");
    return m_layers->HitTestLayers(point, out, tolerant);
}

GUIWindow* ScenePlayer::GetOverlayWindow() const
{
    CheckLoaded("GetOverlayWindow");
    return m_layers->GetOverlayWindow();
}

void ScenePlayer::SetCamera(Camera* camera)
{
    CheckLoaded("SetCamera");
    m_layers->SetCamera(camera);
}

Camera* ScenePlayer::GetCamera() const
{
    CheckLoaded("GetCamera");
    return m_layers->GetCamera();
}

f32 ScenePlayer::GetMobileZoom() const
{
    CheckLoaded("GetMobileZoom");
    return m_layers->GetMobileZoom();
}

void ScenePlayer::RegisterHoveredLayers()
{
    CheckLoaded("RegisterHoveredLayers");
    // The hovered layers are recorded against this player, and GetLayerUnderCursor reads them back
    // for the same player.
    m_layers->RegisterHoveredLayers(this);
}

SceneLayer* ScenePlayer::GetLayerUnderCursor() const
{
    CheckLoaded("GetLayerUnderCursor");
    // A const_cast is used because the container's lookup takes a non-const player, while this
    // query is const.
    return m_layers->GetHoveredLayer(const_cast<ScenePlayer*>(this));
}

bool ScenePlayer::IsMouseOverLayers() const
{
    CheckLoaded("IsMouseOverLayers");
    return m_layers->IsAnyLayerHovered();
}

std::string ScenePlayer::GetCursorName() const
{
    CheckLoaded("GetCursorName");
    return m_layers->GetCursorName();
}

void ScenePlayer::SetInputEnabled(bool enabled)
{
    CheckLoaded("SetInputEnabled");
    m_layers->SetInputEnabled(enabled);
}

bool ScenePlayer::IsInputEnabled() const
{
    CheckLoaded("IsInputEnabled");
    return m_layers->IsInputEnabled();
}

bool ScenePlayer::IsMouseOnLayer(const std::string& path) const
{
    // With input disabled no layer counts as hovered, whatever the cursor is over.
    if (!IsInputEnabled()) {
        return false;
    }
    const SceneLayer* layer = GetLayerUnderCursor();
    // Only the layer under the cursor is compared, by its full path and exact text; a layer hidden
    // below it gives false.
    return layer != nullptr && layer->GetFullPath() == path;
}

bool ScenePlayer::IsClickedOnLayer(const std::string& path) const
{
    const Controls* controls = Controls::Instance();
    // Uses the controls' IsKeyPressed, the same test that IsKeyPressedOnce uses, so only a fresh
    // press counts. The input-enabled check comes through IsMouseOnLayer.
    return controls != nullptr && controls->IsKeyPressed("MOUSE1") && IsMouseOnLayer(path);
}

f32 ScenePlayer::GetLayerPosX(const std::string& part) const
{
    std::vector<SceneLayer*> layers;
    FindLayersByPathPart(part, layers);
    // Takes the first layer whose path contains the part; no match, or a layer without a window,
    // gives 0 instead of an error.
    return layers.empty() || layers[0]->GetWindow() == nullptr ? 0.0f : layers[0]->GetWindow()->GetAbsolutePosition().x;
}

f32 ScenePlayer::GetLayerPosY(const std::string& part) const
{
    std::vector<SceneLayer*> layers;
    FindLayersByPathPart(part, layers);
    return layers.empty() || layers[0]->GetWindow() == nullptr ? 0.0f : layers[0]->GetWindow()->GetAbsolutePosition().y;
}

bool ScenePlayer::IsKeyPressed(const std::string& key) const
{
    const Controls* controls = Controls::Instance();
    // The held test (IsKeyDown); IsKeyPressedOnce below uses the controls' IsKeyPressed.
    return IsInputEnabled() && controls != nullptr && controls->IsKeyDown(key);
}

bool ScenePlayer::IsKeyPressedOnce(const std::string& key) const
{
    const Controls* controls = Controls::Instance();
    return IsInputEnabled() && controls != nullptr && controls->IsKeyPressed(key);
}

bool ScenePlayer::IsAnyKeyPressed() const
{
    const Controls* controls = Controls::Instance();
    return IsInputEnabled() && controls != nullptr && controls->IsAnyKeyDown();
}

bool ScenePlayer::IsAnyKeyPressedOnce() const
{
    const Controls* controls = Controls::Instance();
    return IsInputEnabled() && controls != nullptr && controls->IsAnyKeyPressed();
}

SceneLayer* ScenePlayer::RequireLayer(const std::string& path, const std::string& message) const
{
    // Calls SceneFatal with the caller's message when no layer has this path.
    SceneLayer* layer = FindLayer(path);
    if (layer == nullptr) {
        SceneFatal(StringToWide(message));
    }
    return layer;
}

namespace {

// The control of the layer at a full path, of the type the function needs; fatal otherwise.
template <typename Control>
const Control& RequireControl(const ScenePlayer& player, const std::string& path, const char* function,
                              const char* missing, const char* wrongType)
{
    // Example message: "Scene 'intro'. Function IsButtonPushed(): Can't find button 'menu/ok' in
    // scene!"
    const std::string prefix = "Scene '" + player.GetName() + "'. Function " + function + "(): ";
    const SceneLayer* layer = player.FindLayer(path);
    if (layer == nullptr) {
        SceneFatal(StringToWide(prefix + missing + " '" + path + "' in scene!"));
    }
    // A layer with no window also fails the cast and gets the wrong-type message.
    const auto* control = dynamic_cast<const Control*>(layer->GetWindow());
    if (control == nullptr) {
        SceneFatal(StringToWide(prefix + "Layer '" + layer->GetName() + "' is not " + wrongType + "!"));
    }
    return *control;
}

} // namespace

bool ScenePlayer::IsButtonPushed(const std::string& path) const
{
    // With input disabled the && stops early, so the layer is not looked up and a missing button
    // causes no fatal error.
    return IsInputEnabled() &&
           RequireControl<GUIButton>(*this, path, "IsButtonPushed", "Can't find button", "a button").WasClicked();
}

bool ScenePlayer::GetCheckBoxState(const std::string& path) const
{
    return IsInputEnabled() &&
           RequireControl<GUICheckBox>(*this, path, "GetCheckBoxState", "Can't find layer", "a checkbox").IsChecked();
}

std::string ScenePlayer::GetEditBoxValue(const std::string& path) const
{
    // With input disabled the result is an empty text without any lookup; otherwise the edit box's
    // wide text is converted to a narrow one.
    if (!IsInputEnabled()) {
        return std::string();
    }
    return WideToString(
        RequireControl<GUIEditBox>(*this, path, "GetEditBoxValue", "Can't find layer", "an editbox").GetText());
}

f32 ScenePlayer::GetCursorPosX() const
{
    const GUIManager* gui = GUIManager::Instance();
    // Reads cursor 0; without a GUI manager the position is 0.
    return gui != nullptr ? gui->GetCursorPosition(0).x : 0.0f;
}

f32 ScenePlayer::GetCursorPosY() const
{
    const GUIManager* gui = GUIManager::Instance();
    return gui != nullptr ? gui->GetCursorPosition(0).y : 0.0f;
}

u32 ScenePlayer::GetSliderTickValue(const std::string& path) const
{
    // Checks under the Lua function's name "GetSliderTick", which is the caller the script sees.
    CheckLoaded("GetSliderTick");
    return m_layers->GetSliderTick(path);
}

u32 ScenePlayer::GetSliderTickCountValue(const std::string& path) const
{
    CheckLoaded("GetSliderTickCount");
    return m_layers->GetSliderTickCount(path);
}

std::string ScenePlayer::GetSliderTick(const std::string& path) const
{
    // A text for Lua: a tick of 3 becomes "3".
    return std::to_string(GetSliderTickValue(path));
}

std::string ScenePlayer::GetSliderTickCount(const std::string& path) const
{
    return std::to_string(GetSliderTickCountValue(path));
}

// ---------------------------------------------------------------------------------------------
// Animations

void ScenePlayer::PlayAnimationOnLayer(const std::string& animation, const std::string& path)
{
    // The layer is checked before the animation, so with both missing the layer's error is
    // reported.
    SceneLayer* layer = RequireLayer(path, "Scene '" + m_name + "'. Function PlayAnimationOnLayer(): Can't find layer with name '" +
                                               path + "'!");
    SceneAnimationDescription* description = m_animations->FindAnimation(animation);
    if (description == nullptr) {
        SceneFatal(StringToWide("Scene '" + m_name + "' . Function PlayAnimationOnLayer(): Can't find animation with name '" +
                                animation + "'!"));
    }
    // Starts from the beginning with zero for both times and false for the last flag.
    layer->PlayAnimation(description, 0.0f, 0.0f, false);
}

void ScenePlayer::PlayAnimationOnLayer(GameTools::XMLNode<char>* element, const std::string& path)
{
    SceneLayer* layer = RequireLayer(path, "Scene '" + m_name + "'. Function PlayAnimationOnLayer(): Can't find layer with name '" +
                                               path + "'!");
    // A null element does nothing, but only after the layer has been checked.
    if (element != nullptr) {
        // The sub-animations read the element when they change; the description is not kept.
        SceneAnimationDescription description(element);
        layer->PlayAnimation(&description, 0.0f, 0.0f, false);
    }
}

bool ScenePlayer::QuerySubAnimation(const std::string& kind, const std::string& path, const char* function,
                                    bool complete) const
{
    const std::string prefix = "Scene '" + m_name + "'. Function " + function + "(): ";
    // The layer is checked before the kind, so a missing layer is reported even if the kind is
    // also unknown.
    const SceneLayer* layer = RequireLayer(path, prefix + "Cannot find layer '" + path + "'!");
    const i32 typeId = QueryKindId(kind);
    if (typeId == SubAnimationNone) {
        SceneFatal(StringToWide(prefix + "Unknown sub animation type '" + kind + "'!"));
    }
    // The same lookup serves both queries; the flag chooses completion or playing.
    return complete ? layer->IsSubAnimationComplete(typeId) : layer->IsSubAnimationPlaying(typeId);
}

bool ScenePlayer::IsAnimationComplete(const std::string& kind, const std::string& path) const
{
    // A silent player reports every animation as complete without any lookup, so scripts that wait
    // on one go on at once.
    return m_silent || QuerySubAnimation(kind, path, "IsAnimationComplete", true);
}

bool ScenePlayer::IsPlayingAnimation(const std::string& kind, const std::string& path) const
{
    // A silent player reports nothing as playing, and no missing layer or kind is reported.
    return !m_silent && QuerySubAnimation(kind, path, "IsPlayingAnimation", false);
}

// ---------------------------------------------------------------------------------------------
// Events, timers, sounds and variables

SceneEvent* ScenePlayer::FireEvent(const std::string& name, f32 timeValue)
{
    // An empty filter passes no layer restriction to FireEventOnLayers.
    return FireEventOnLayers(name, "", timeValue);
}

SceneEvent* ScenePlayer::FireEventOnLayers(const std::string& name, const std::string& filter, f32 timeValue)
{
    SceneEvent* event = m_events->FindEvent(name);
    // An event that no layer subscribes to is only a warning: the call returns null and the script
    // goes on.
    if (event == nullptr) {
        MessageManager::Instance()->LogWarning(StringToWide("Scene '" + m_name + "': Trying to fire event '" + name +
                                                            "', but there are no layers subscribed to this event!"));
        return nullptr;
    }
    // The silent flag is passed on, so the event decides what a silent fire skips.
    event->Fire(timeValue, filter, m_silent);
    return event;
}

size_t ScenePlayer::GetLayersSubscribedToEvent(const std::string& name, std::vector<SceneLayer*>& out) const
{
    out.clear();
    const SceneEvent* event = m_events->FindEvent(name);
    // Unlike FireEvent, a missing event is fatal here.
    if (event == nullptr) {
        SceneFatal(StringToWide("GetLayersSubscribedToEvent(): Cannot find event '" + name + "'!"));
    }
    return event->GetSubscriptions(out);
}

// Returns every (layer name, event name) pair whose layer name subscribes two or more times, in
// event order. Example: "door" on "open" and "close" and "lamp" on "open" give [("door","open"),
// ("door","close")]. Counts go by name, so two layers with the same name count together.
std::vector<std::pair<std::string, std::string>> ScenePlayer::FindMultiplySubscribedLayers() const
{
    std::vector<std::pair<std::string, std::string>> subscriptions;
    std::map<std::string, size_t> counts;
    std::vector<SceneLayer*> layers;
    for (size_t i = 0; i < m_events->GetEventCount(); ++i) {
        const SceneEvent* event = m_events->GetEvent(i);
        event->GetSubscriptions(layers);
        for (const SceneLayer* layer : layers) {
            subscriptions.emplace_back(layer->GetName(), event->GetName());
            ++counts[layer->GetName()];
        }
        layers.clear();
    }
    std::vector<std::pair<std::string, std::string>> found;
    for (auto& entry : subscriptions) {
        if (counts[entry.first] >= 2) {
            // The moves are safe because the pairs are not read again after this loop.
            found.push_back(std::move(entry));
        }
    }
    return found;
}

void ScenePlayer::SetName(const std::string& name)
{
    // The name is checked before it is stored, so it is stored only after the check has run.
    RequireStorableName(name, "Scene name", m_file);
    m_name = name;
}

// The snapshot keeps the timers by name: a name it cannot hold is refused when the script makes it.
void ScenePlayer::CreateTimer(const std::string& name, f32 duration)
{
    RequireStorableName(name, "Scene '" + m_name + "': timer", m_file);
    // The duration goes in the first component and the second is 0.
    m_timers->CreateTimer(name, Vector2(duration, 0.0f));
}

void ScenePlayer::CreateTimer(const std::string& name, f32 first, f32 second)
{
    RequireStorableName(name, "Scene '" + m_name + "': timer", m_file);
    // The numbers are stored swapped: create_timer("t", 1, 5) stores Vector2(5, 1).
    m_timers->CreateTimer(name, Vector2(second, first));
}

bool ScenePlayer::IsTimer(const std::string& name) const
{
    // A silent player reports every timer as finished.
    return m_silent || m_timers->IsTimerFinished(name);
}

void ScenePlayer::PlaySound(const std::string& name)
{
    // A sound with no group goes to group 0.
    PlaySoundInGroup(name, 0);
}

void ScenePlayer::PlaySoundInGroup(const std::string& name, i32 group)
{
    // Only starting a sound depends on the silent flag; stopping, pausing and volume changes
    // always reach the sound manager.
    if (!m_silent) {
        m_sounds->PlaySound(name, group);
    }
}

void ScenePlayer::StopSound(const std::string& name, f32 fadeTime)
{
    m_sounds->StopSound(name, fadeTime);
}

void ScenePlayer::PauseSound(const std::string& name, f32 fadeTime)
{
    m_sounds->PauseSound(name, fadeTime);
}

void ScenePlayer::SetSoundVolume(const std::string& name, f32 volume, f32 unused)
{
    m_sounds->SetSoundVolume(name, volume, unused);
}

void ScenePlayer::PauseAllSounds(bool pause)
{
    m_sounds->PauseAll(pause);
}

void ScenePlayer::StopAllSounds()
{
    m_sounds->StopAll(0.5f);
}

void ScenePlayer::MuteSoundsGroup(i32 group)
{
    // Muting and unmuting share one setter and differ only in the flag.
    m_sounds->SetGroupMuted(true, group);
}

void ScenePlayer::UnmuteSoundsGroup(i32 group)
{
    m_sounds->SetGroupMuted(false, group);
}

void ScenePlayer::SetSoundsGroupVolumeMultiplier(i32 group, f32 multiplier)
{
    m_sounds->SetGroupVolumeMultiplier(group, multiplier);
}

bool ScenePlayer::IsSoundComplete(const std::string& name) const
{
    return m_sounds->IsSoundComplete(name);
}

bool ScenePlayer::IsPlayingSound(const std::string& name) const
{
    return m_sounds->IsPlayingSound(name);
}

void ScenePlayer::SetVariable(const std::string& name, const std::string& value)
{
    m_variables->SetVariable(name, value);
}

std::string ScenePlayer::GetVariable(const std::string& name) const
{
    return m_variables->GetVariable(name);
}

std::string* ScenePlayer::GetOrCreateVariable(const std::string& name)
{
    return m_variables->GetOrCreateVariable(name);
}

void ScenePlayer::SetVariableManager(SceneVariableManager* manager)
{
    // Null or the current store is ignored, so the ownership flag stays as it was.
    if (manager == nullptr || manager == m_variables) {
        return;
    }
    if (m_ownsVariables) {
        // Effects, the own effects factory and open embedded scenes keep the store they were made
        // with: it goes with the player.
        m_retiredVariables.emplace_back(m_variables);
    }
    m_variables = manager;
    // From now on the player does not own the store it uses.
    m_ownsVariables = false;
    // Before loading there are no layers to update.
    if (m_layers != nullptr) {
        m_layers->SetVariableManager(manager);
    }
}


} // namespace SceneTools
