/*
 * Applies a layer element's attributes to the layer and to the GUI control behind it. Each Change
 * first calls Start, then reads only the attributes present; an absent one leaves its setting
 * unchanged. The control kinds go through StartOn, which returns null and marks the sub-animation
 * never started when the layer's window is not the expected control type, so nothing is applied.
 * Other layers are looked up by path through the layer container, relative to this layer's full
 * path; a missing layer, or a window of the wrong type, is skipped.
 */
#include "scene/SceneControlSubAnimations.h"

#include <algorithm>
#include <climits>

#include "engine/gui/GUIButton.h"
#include "engine/gui/GUIScrollArea.h"
#include "engine/gui/GUISlider.h"
#include "engine/gui/GUIWindow.h"
#include "scene/SceneLayer.h"
#include "scene/SceneLayerContainer.h"

using namespace LumoraEngine;
using GameTools::XMLNode;

namespace SceneTools {

namespace {

// Values above INT32_MAX become INT32_MAX instead of wrapping negative: 4000000000 gives
// 2147483647.
i32 ClampToInt(u32 value) { return static_cast<i32>(std::min<u32>(value, INT32_MAX)); }

} // namespace

SceneWindowSubAnimation::SceneWindowSubAnimation(const SceneAnimationContext& context) : SceneSubAnimation(context)
{
}

void SceneWindowSubAnimation::Change(XMLNode<char>* element, f32, f32, f32, bool)
{
    // Start comes before the layer check, so this kind counts as started even with no layer.
    Start();
    if (m_layer == nullptr) {
        return;
    }
    GUIWindow* window = m_layer->GetWindow();
    bool enabled = true;
    // Only "enabled" needs the window; the other attributes go to the layer even when it has none.
    if (ReadAttribute(element, "enabled", enabled) && window != nullptr) {
        window->SetEnabled(enabled);
    }
    Vector2 vector;
    if (ReadAttribute(element, "position", vector)) {
        m_layer->SetPosition(vector);
    }
    std::string cursor;
    if (ReadStoredName(element, "cursor", cursor)) {
        m_layer->SetCursorName(cursor);
    }
    u32 height = 0;
    if (ReadAttribute(element, "height", height)) {
        // The "height" attribute becomes the layer's depth, clamped to the int range.
        m_layer->SetDepth(ClampToInt(height));
    }
    if (ReadAttribute(element, "scale", vector)) {
        m_layer->SetScale(vector);
    }
    bool flip = false;
    if (ReadAttribute(element, "flip", flip)) {
        m_layer->SetMirrored(flip);
    }
}

// ---------------------------------------------------------------------------------------------

SceneControlSubAnimation::SceneControlSubAnimation(const SceneAnimationContext& context) : SceneSubAnimation(context)
{
}

GUIWindow* SceneControlSubAnimation::Window() const { return m_layer != nullptr ? m_layer->GetWindow() : nullptr; }

GUIWindow* SceneControlSubAnimation::FindWindowAt(const std::string& path) const
{
    if (m_container == nullptr || m_layer == nullptr) {
        return nullptr;
    }
    // The path is resolved from this layer's full path, so relative names reach sibling and child
    // layers.
    const SceneLayer* found = m_container->FindLayer(path, m_layer->GetFullPath());
    return found != nullptr ? found->GetWindow() : nullptr;
}

GUIWindow* SceneControlSubAnimation::FindWindow(const XMLNode<char>* element, const char* name) const
{
    std::string path;
    // An absent attribute gives null without any lookup.
    return ReadAttribute(element, name, path) ? FindWindowAt(path) : nullptr;
}

// ---------------------------------------------------------------------------------------------

SceneButtonSubAnimation::SceneButtonSubAnimation(const SceneAnimationContext& context)
    : SceneControlSubAnimation(context)
{
}

void SceneButtonSubAnimation::Change(XMLNode<char>* element, f32, f32, f32, bool)
{
    // The button attributes are applied only when the layer's control is a GUIButton.
    if (StartOn<GUIButton>() != nullptr) {
        ApplyButton(element);
    }
}

void SceneButtonSubAnimation::ApplyButton(const XMLNode<char>* element)
{
    std::string path;
    // Callers reach here only after StartOn found a control, which needs a layer, so m_layer is
    // non-null below.
    if (!ReadAttribute(element, "selection", path) || m_container == nullptr) {
        return;
    }
    SceneLayer* found = m_container->FindLayer(path, m_layer->GetFullPath());
    if (found == nullptr) {
        return;
    }
    // The caller's StartOn has already checked the window's control type before this cast.
    static_cast<GUIButton*>(Window())->SetLinkedWindow(found->GetWindow());
    // The link goes both ways: the selection layer also records this layer as its user.
    found->SetSelectionUser(m_layer);
}

SceneCheckBoxSubAnimation::SceneCheckBoxSubAnimation(const SceneAnimationContext& context)
    : SceneButtonSubAnimation(context)
{
}

void SceneCheckBoxSubAnimation::Change(XMLNode<char>* element, f32, f32, f32, bool)
{
    GUICheckBox* box = StartOn<GUICheckBox>();
    if (box == nullptr) {
        return;
    }
    // The shared button attributes come first, then the check state.
    ApplyButton(element);
    bool checked = false;
    if (ReadAttribute(element, "checked", checked)) {
        box->SetChecked(checked);
    }
}

// ---------------------------------------------------------------------------------------------

SceneSliderSubAnimation::SceneSliderSubAnimation(const SceneAnimationContext& context)
    : SceneControlSubAnimation(context)
{
}

void SceneSliderSubAnimation::Change(XMLNode<char>* element, f32, f32, f32, bool)
{
    GUISlider* slider = StartOn<GUISlider>();
    if (slider == nullptr) {
        return;
    }
    // One flag is reused for "enabled" and "inverted"; each is applied only when its attribute is
    // read.
    bool flag = false;
    if (ReadAttribute(element, "enabled", flag)) {
        slider->SetEnabled(flag);
    }
    // Thumb and step buttons must be buttons; anything else leaves the link as it was.
    if (auto* thumb = dynamic_cast<GUIButton*>(FindWindow(element, "toddler"))) {
        slider->SetThumbButton(thumb);
    }
    if (auto* increase = dynamic_cast<GUIButton*>(FindWindow(element, "increase_button"))) {
        slider->SetIncreaseButton(increase);
    }
    if (auto* decrease = dynamic_cast<GUIButton*>(FindWindow(element, "decrease_button"))) {
        slider->SetDecreaseButton(decrease);
    }
    u32 number = 0;
    if (ReadAttribute(element, "navigation_buttons_power", number)) {
        // The button step is clamped into the int range; the tick count and tick below are passed
        // unclamped.
        slider->SetButtonStep(ClampToInt(number));
    }
    Vector2 position;
    if (ReadAttribute(element, "toddler_min_position", position)) {
        slider->SetThumbMinPosition(position);
    }
    if (ReadAttribute(element, "toddler_max_position", position)) {
        slider->SetThumbMaxPosition(position);
    }
    if (ReadAttribute(element, "inverted", flag)) {
        slider->SetInverted(flag);
    }
    if (ReadAttribute(element, "tick_count", number)) {
        slider->SetTickCount(number);
    }
    if (ReadAttribute(element, "tick", number)) {
        slider->SetTick(number);
    }
}

// ---------------------------------------------------------------------------------------------

SceneScrollAreaSubAnimation::SceneScrollAreaSubAnimation(const SceneAnimationContext& context)
    : SceneControlSubAnimation(context)
{
}

void SceneScrollAreaSubAnimation::Change(XMLNode<char>* element, f32, f32, f32, bool)
{
    GUIScrollArea* area = StartOn<GUIScrollArea>();
    if (area == nullptr) {
        return;
    }
    bool enabled = true;
    if (ReadAttribute(element, "enabled", enabled)) {
        area->SetEnabled(enabled);
    }
    Vector2 vector;
    if (ReadAttribute(element, "position", vector)) {
        area->SetPosition(vector);
    }
    if (ReadAttribute(element, "size", vector)) {
        area->SetSize(vector);
    }
    // Runs once for the vertical bar, then once for the horizontal, with the same lookups and a
    // different attribute and setter.
    for (const bool vertical : {true, false}) {
        std::string bar;
        if (!ReadAttribute(element, vertical ? "scroll_bar_v" : "scroll_bar_h", bar)) {
            continue;
        }
        // The bar's parts are child paths of the bar: for a bar "bars/v" the up button is
        // "bars/v/up".
        GUIWindow* up = FindWindowAt(bar + "/up");
        GUIWindow* down = FindWindowAt(bar + "/down");
        GUIWindow* thumb = FindWindowAt(bar + "/toddler");
        GUIWindow* background = FindWindowAt(bar + "/background");
        // The background may be missing; without up, down or thumb this bar is skipped and the
        // area keeps its earlier buttons.
        if (up == nullptr || down == nullptr || thumb == nullptr) {
            continue;
        }
        if (vertical) {
            // The setters take the thumb first, then down, up and background.
            area->SetVerticalScrollButtons(thumb, down, up, background);
        } else {
            area->SetHorizontalScrollButtons(thumb, down, up, background);
        }
    }
    // The content window is set before the content size.
    if (GUIWindow* content = FindWindow(element, "content_window")) {
        area->SetContent(content);
    }
    if (ReadAttribute(element, "content_size", vector)) {
        area->SetContentSize(vector);
    }
}

} // namespace SceneTools
