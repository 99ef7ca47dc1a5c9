/*
 * Implements one scene layer. The constructor reads the layer element's attributes and joins the
 * parent's child list. CreateSprite or SetWindow then gives the layer a picture, and
 * CreateAnimation, SubscribeToMaps and SetExternalSelection link it to animations, events and a
 * borrowed selection window. Each frame, Update advances the layer's own time, drives the
 * animation, spaces a centred row of children and re-applies the snap modes. Placement, scale,
 * alpha, colour and mirroring go to the sprite when one exists and otherwise to the window, while
 * hover, hit and enabled questions prefer the borrowed selection window. SaveState and LoadState
 * copy these settings to and from a SceneLayerState record.
 */
#include "scene/SceneLayer.h"

#include <algorithm>
#include <climits>

#include "engine/core/TextTools.h"
#include "engine/core/TimerManager.h"
#include "engine/files/FileBinary.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUIEditBox.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIScrollArea.h"
#include "engine/gui/GUISlider.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/gui/GUIWindow.h"
#include "gametools/Sprite2D.h"
#include "scene/SceneAnimation.h"
#include "scene/SceneEvent.h"
#include "scene/SceneAnimationState.h"
#include "scene/SceneLayerContainer.h"
#include "scene/SceneLayerState.h"
#include "scene/SceneLoader.h"

using namespace LumoraEngine;
using GameTools::XMLNode;

namespace SceneTools {

namespace {

// Indexed by the Snap values, so a word's position is the value it parses to: "right_absolute" is
// 4 (SnapRightAbsolute). SnapHorizontal also prints HSnapWords[m_hsnap] in its error message.
const char* const HSnapWords[] = {"none", "left", "right", "left_absolute", "right_absolute", "center"};
// Same positions for the vertical words: "top" is 1 (SnapTop), "bottom" is 2 and "center" is 5.
const char* const VSnapWords[] = {"none", "top", "bottom", "top_absolute", "bottom_absolute", "center"};

// Linear search of the six words, returning the matching index, so "center" yields 5. Matching is
// exact and case-sensitive, so "Center" or " left" is reported through SceneFatal with the
// attribute name and the word.
i32 ParseSnap(const std::string& word, const char* const (&words)[6], const char* attribute)
{
    for (i32 i = 0; i < 6; ++i) {
        if (word == words[i]) {
            return i;
        }
    }
    SceneFatal(StringToWide(std::string("Wrong value for attribute ") + attribute + "=\"" + word + "\""));
}

// A missing window counts as zero size; the snap checks turn a zero parent width or height into a
// fatal error for the modes that need it.
f32 WidthOf(const GUIWindow* window) { return window != nullptr ? window->GetSize().x : 0.0f; }
f32 HeightOf(const GUIWindow* window) { return window != nullptr ? window->GetSize().y : 0.0f; }

} // namespace

// Only records pointers; the element, data keeper and windows are not owned here. A null element
// leaves the name and cursor empty and all four snap modes at SnapNone.
SceneLayer::SceneLayer(const std::string& fullPath, GameTools::XMLNode<char>* element, GameTools::DataKeeper* dataKeeper,
                       GUIWindow* parentWindow, SceneLayer* parent, i32 order)
    : m_fullPath(fullPath),
      m_dataKeeper(dataKeeper),
      m_element(element),
      m_parentWindow(parentWindow),
      m_parent(parent),
      m_order(order)
{
    if (m_element != nullptr) {
        m_name = m_element->GetName();
        m_element->GetAttribute("cursor", m_cursor);
        // The snapshot keeps both: checked here, at load.
        RequireStorableName(m_name, "Layer name");
        RequireStorableName(m_cursor, "Layer '" + m_fullPath + "': \"cursor\"");
        m_element->GetAttribute("camera_ignored", m_cameraIgnored);
        m_element->GetAttribute("click_offset", m_clickOffset);
        std::string text;
        // Any other value, or no attribute, keeps ClickCenter, so GetClickPoint measures the
        // offset from the window's centre.
        if (m_element->GetAttribute("click_offset_type", text) && text == "bottomleft") {
            m_clickOffsetType = ClickBottomLeft;
        }
        // Each snap attribute is parsed only when present; a bad word is fatal at construction
        // rather than at the first Update.
        if (m_element->GetAttribute("hsnap", text)) {
            m_hsnap = ParseHSnap(text);
        }
        if (m_element->GetAttribute("vsnap", text)) {
            m_vsnap = ParseVSnap(text);
        }
        if (m_element->GetAttribute("children_hsnap", text)) {
            m_childrenHSnap = ParseHSnap(text);
        }
        if (m_element->GetAttribute("children_vsnap", text)) {
            m_childrenVSnap = ParseVSnap(text);
        }
    }
    // Registration comes last, so the parent's m_children keeps construction order, which
    // LayOutRow uses from left to right.
    if (m_parent != nullptr) {
        m_parent->AddChild(this);
    }
}

// Explicit resets release the animation first and then the sprite; m_window is a raw pointer and
// is not released here.
SceneLayer::~SceneLayer()
{
    m_animation.reset();
    m_sprite.reset();
}

i32 SceneLayer::ParseHSnap(const std::string& word) { return ParseSnap(word, HSnapWords, "hsnap"); }

i32 SceneLayer::ParseVSnap(const std::string& word) { return ParseSnap(word, VSnapWords, "vsnap"); }

// Only a different window drops the sprite; passing the sprite's own window keeps it. A null
// window clears m_window after that and returns, leaving the layer without a picture.
void SceneLayer::SetWindow(GUIWindow* window)
{
    // A window handed in takes the place of the layer's sprite.
    if (m_sprite != nullptr && m_sprite->GetWindow() != window) {
        m_sprite.reset();
    }
    m_window = window;
    if (m_window == nullptr) {
        return;
    }
    // The parent layer's window takes precedence over the parent window given at construction, so
    // nested layers attach under their parent layer rather than under the container's root.
    if (GUIWindow* above = ParentLayerWindow()) {
        m_parentWindow = above;
    }
    m_window->SetParent(m_parentWindow);
    // Runs after SetParent with the stored offset, so a window set late still gets offset + order
    // as its GUI layer.
    SetDepth(m_depthOffset);
    m_window->SetVisible(true);
}

// Does nothing when SetWindow already supplied a window, so a handed-in window is never covered by
// a sprite. The container calls this in list order, parents before children, so a parent's sprite
// exists when a child asks for its window.
void SceneLayer::CreateSprite()
{
    if (m_window != nullptr) {
        return;
    }
    if (m_element != nullptr) {
        m_name = m_element->GetName();
    }
    m_sprite = std::make_unique<GameTools::Sprite2D>(m_dataKeeper, m_element);
    m_sprite->SetName(m_fullPath);
    // A parent shown by a plain window rather than a sprite leaves m_parentWindow as it was.
    if (m_parent != nullptr && m_parent->GetSprite() != nullptr) {
        m_parentWindow = m_parent->GetSprite()->GetWindow();
    }
    // m_window is taken from the sprite, so window-based queries such as visibility and the
    // enabled flag also work for sprite layers.
    m_window = m_sprite->GetWindow();
    m_sprite->SetParentWindow(m_parentWindow);
    SetDepth(m_depthOffset);
    m_sprite->SetVisible(true);
}

// A sprite answers with its own type. Otherwise the casts run from edit box down to button and the
// first match wins, so a window that is several of these types reports the earliest in this list.
i32 SceneLayer::GetControlType() const
{
    if (m_sprite != nullptr) {
        return m_sprite->GetType();
    }
    if (m_window == nullptr) {
        return -1;
    }
    if (dynamic_cast<const GUIEditBox*>(m_window) != nullptr) {
        return 6;
    }
    if (dynamic_cast<const GUITextLabel*>(m_window) != nullptr) {
        return 5;
    }
    if (dynamic_cast<const GUIScrollArea*>(m_window) != nullptr) {
        return 4;
    }
    if (dynamic_cast<const GUISlider*>(m_window) != nullptr) {
        return 3;
    }
    if (dynamic_cast<const GUICheckBox*>(m_window) != nullptr) {
        return 2;
    }
    if (dynamic_cast<const GUIButton*>(m_window) != nullptr) {
        return 1;
    }
    return 0;
}

// The context is copied, so the caller's copy is left untouched, and its layer pointer is forced
// to this layer whatever the caller put there. Any previous animation is replaced.
void SceneLayer::CreateAnimation(const SceneAnimationContext& context)
{
    SceneAnimationContext own = context;
    own.layer = this;
    m_animation = std::make_unique<SceneAnimation>(own);
}

void SceneLayer::SetVariableManager(SceneVariableManager* manager)
{
    if (m_animation != nullptr) {
        m_animation->SetVariableManager(manager);
    }
}

// Example: maps=" intro | outro|" is stripped to "intro|outro|" and subscribes the layer to every
// entry of the maps "intro" and "outro".
void SceneLayer::SubscribeToMaps(XMLNode<char>* maps, SceneEventManager& events,
                                 const SceneAnimationContainer& animations)
{
    std::string value;
    if (m_element == nullptr || !m_element->GetAttribute("maps", value)) {
        return;
    }
    std::string names;
    for (const char c : value) {
        // Drops spaces, control bytes and DEL; bytes above 0x7F are kept, since the comparison is
        // made on unsigned char.
        if (static_cast<unsigned char>(c) > ' ' && c != 0x7F) {
            names += c;
        }
    }
    size_t begin = 0;
    // The <= bound lets the piece after the last '|' be read. Empty pieces give empty names that
    // are skipped, so "a||b|" subscribes to a and b only.
    while (begin <= names.size()) {
        size_t end = names.find('|', begin);
        end = end == std::string::npos ? names.size() : end;
        const std::string mapName = names.substr(begin, end - begin);
        begin = end + 1;
        if (mapName.empty()) {
            continue;
        }
        // A null maps element makes every named map missing, which is fatal.
        XMLNode<char>* map = maps != nullptr ? maps->GetChildByName(mapName) : nullptr;
        if (map == nullptr) {
            SceneFatal(StringToWide("Layer '" + m_name + "': Cannot find map '" + mapName + "'!"));
        }
        for (int i = 0; i < map->GetChildCount(); ++i) {
            const XMLNode<char>& entry = *map->GetChild(i);
            std::string eventName;
            std::string animationName;
            if (!entry.GetAttribute("event", eventName) || !entry.GetAttribute("animation", animationName)) {
                SceneFatal(L"Wrong map!");
            }
            // Events are shared by name: the first layer that mentions one creates it, and later
            // layers subscribe to the same object.
            SceneEvent* event = events.FindEvent(eventName);
            if (event == nullptr) {
                event = events.CreateEvent(eventName);
            }
            SceneAnimationDescription* animation = animations.FindAnimation(animationName);
            if (animation == nullptr) {
                SceneFatal(StringToWide("Subscribing layer '" + m_name + "': Unknown animation: " + animationName));
            }
            // start_time is optional and defaults to (0, 0).
            Vector2 startTime(0.0f, 0.0f);
            entry.GetAttribute("start_time", startTime);
            event->Subscribe(this, animation, startTime);
        }
    }
}

GUIWindow* SceneLayer::ParentLayerWindow() const { return m_parent != nullptr ? m_parent->GetWindow() : nullptr; }

// The name is resolved by SceneLayerContainer::FindLayer relative to this layer's full path. The
// named layer is told who uses it, so the container's tolerant hit test can skip it.
void SceneLayer::SetExternalSelection(SceneLayerContainer& container)
{
    std::string value;
    if (m_element == nullptr || !m_element->GetAttribute("external_selection", value)) {
        return;
    }
    SceneLayer* area = container.FindLayer(value, m_fullPath);
    if (area == nullptr) {
        SceneFatal(StringToWide("Layer '" + m_fullPath + "': Cannot set selection layer with name '" + value + "'!"));
    }
    m_selectionWindow = area->GetWindow();
    area->SetSelectionUser(this);
}

// Frame time is added only when a timer manager exists. The container updates parents before
// children, so a child snapping against its parent sees the parent already updated this frame.
void SceneLayer::Update()
{
    if (TimerManager* timers = TimerManager::Instance()) {
        m_layerTime += timers->GetFrameTime();
    }
    if (m_animation != nullptr) {
        m_animation->Update(m_layerTime);
    }
    // Only the centre mode of children_hsnap has an effect here, and the row is laid out before
    // this layer snaps itself.
    if (m_childrenHSnap == SnapCenter) {
        LayOutRow();
    }
    SnapHorizontal();
    SnapVertical();
}

void SceneLayer::SetPaused(bool paused)
{
    if (m_animation != nullptr) {
        m_animation->SetPaused(paused);
    }
}

void SceneLayer::PlayAnimation(SceneAnimationDescription* animation, f32 timeValue, f32 startDelay, bool instant)
{
    if (m_animation != nullptr && animation != nullptr) {
        m_animation->Change(*animation, m_layerTime, timeValue, startDelay, instant);
    }
    SetVisible(true);
}

bool SceneLayer::IsAnimationPlaying(SceneAnimationDescription* animation) const
{
    for (i32 i = 0; m_animation != nullptr && animation != nullptr && i < animation->GetSubAnimationCount(); ++i) {
        const SceneSubAnimation* slot = m_animation->GetSubAnimation(animation->GetSubAnimation(i)->GetTypeId());
        if (slot != nullptr && slot->IsPlaying()) {
            return true;
        }
    }
    return false;
}

bool SceneLayer::IsAnimationComplete(SceneAnimationDescription* animation) const
{
    for (i32 i = 0; m_animation != nullptr && animation != nullptr && i < animation->GetSubAnimationCount(); ++i) {
        const SceneSubAnimation* slot = m_animation->GetSubAnimation(animation->GetSubAnimation(i)->GetTypeId());
        if (slot != nullptr && !slot->IsJustFinished()) {
            return false;
        }
    }
    return true;
}

bool SceneLayer::IsSubAnimationPlaying(i32 typeId) const
{
    if (m_animation == nullptr) {
        SceneFatal(StringToWide("IsPlayingSubAnimation: Cannot find sub animation with type " + std::to_string(typeId)));
    }
    return m_animation->IsPlayingSubAnimation(typeId);
}

bool SceneLayer::IsSubAnimationComplete(i32 typeId) const
{
    if (m_animation == nullptr) {
        SceneFatal(
            StringToWide("IsSubAnimationComplete: Cannot find sub animation with type " + std::to_string(typeId)));
    }
    return m_animation->IsSubAnimationComplete(typeId);
}

// Spreads the visible, enabled children that have windows across this layer's width, with equal
// gaps at both ends and between them, and centres each one vertically. Example: width 300 with
// children 50 and 70 wide gives gap (300 - 120) / 3 = 60, so x = 60 and x = 170. Hidden or
// disabled children keep their positions and take no space.
void SceneLayer::LayOutRow()
{
    if (m_window == nullptr) {
        return;
    }
    std::vector<GUIWindow*> row;
    f32 widths = 0.0f;
    for (SceneLayer* child : m_children) {
        if (child->GetWindow() != nullptr && child->IsEnabled() && child->IsVisible()) {
            row.push_back(child->GetWindow());
            widths += child->GetWindow()->GetSize().x;
        }
    }
    const Vector2 size = m_window->GetSize();
    // row.size() + 1 is at least 1, so the division is defined even with no children. When the
    // children are wider than the layer, the gap turns negative and they overlap.
    const f32 gap = (size.x - widths) / static_cast<f32>(row.size() + 1);
    f32 x = gap;
    for (GUIWindow* child : row) {
        child->SetPosition(Vector2(x, (size.y - child->GetSize().y) / 2.0f));
        x += child->GetSize().x + gap;
    }
}

// The relative modes place x from the parent layer's left edge; the absolute modes use the GUI
// view in screen space instead. Example: a parent 400 wide and a layer 100 wide give x = 300 for
// right and x = 150 for center.
void SceneLayer::SnapHorizontal()
{
    if (m_hsnap == SnapNone || m_window == nullptr) {
        return;
    }
    const GUIWindow* parent = ParentLayerWindow();
    const f32 width = m_window->GetSize().x;
    // Left, right and center need a parent layer. Only right and center also need a nonzero parent
    // width, because left always uses x = 0.
    const bool relative = m_hsnap == SnapLeft || m_hsnap == SnapRight || m_hsnap == SnapCenter;
    if (relative && m_parent == nullptr) {
        SceneFatal(StringToWide("Cannot hsnap root layer '" + m_fullPath + "'!!!"));
    }
    if ((m_hsnap == SnapRight || m_hsnap == SnapCenter) && WidthOf(parent) == 0.0f) {
        SceneFatal(StringToWide(std::string("hsnap=\"") + HSnapWords[m_hsnap] + "\" failed! Layer: '" + m_fullPath +
                                "', parent layer zero width"));
    }
    const Vector2 position = GetPosition();
    const Vector2 absolute = GetAbsolutePosition();
    GUIManager* gui = GUIManager::Instance();
    switch (m_hsnap) {
    case SnapLeft:
        SetPosition(Vector2(0.0f, position.y));
        break;
    case SnapRight:
        SetPosition(Vector2(WidthOf(parent) - width, position.y));
        break;
    case SnapCenter:
        SetPosition(Vector2((WidthOf(parent) - width) / 2.0f, position.y));
        break;
    // Example: a view right edge of 1024 and a layer width of 100 put the absolute x at 924 for
    // right_absolute. Without a GUI manager, both edges read as 0.
    case SnapLeftAbsolute:
    case SnapRightAbsolute: {
        const f32 left = gui != nullptr ? gui->GetViewLeft() : 0.0f;
        const f32 right = gui != nullptr ? gui->GetViewRight() : 0.0f;
        const f32 x = m_hsnap == SnapLeftAbsolute ? left : right - width;
        SetAbsolutePosition(Vector2(x, absolute.y));
        break;
    }
    default:
        break;
    }
}

// y grows upward here: top puts the layer at parentHeight - height and bottom at 0. Example: a
// parent 300 high and a layer 50 high give y = 250 for top and y = 125 for center.
void SceneLayer::SnapVertical()
{
    if (m_vsnap == SnapNone || m_window == nullptr) {
        return;
    }
    const GUIWindow* parent = ParentLayerWindow();
    const f32 height = m_window->GetSize().y;
    const bool relative = m_vsnap == SnapTop || m_vsnap == SnapBottom || m_vsnap == SnapCenter;
    if (relative && m_parent == nullptr) {
        SceneFatal(StringToWide("Cannot vsnap root layer '" + m_fullPath + "'!!!"));
    }
    // Top and center read the parent's height, so they need it nonzero; bottom uses y = 0 and does
    // not.
    if ((m_vsnap == SnapTop || m_vsnap == SnapCenter) && HeightOf(parent) == 0.0f) {
        SceneFatal(StringToWide(std::string("vsnap=\"") + VSnapWords[m_vsnap] + "\" failed! Layer: '" + m_fullPath +
                                "', parent layer zero height"));
    }
    const Vector2 position = GetPosition();
    const Vector2 absolute = GetAbsolutePosition();
    GUIManager* gui = GUIManager::Instance();
    switch (m_vsnap) {
    case SnapTop:
        SetPosition(Vector2(position.x, HeightOf(parent) - height));
        break;
    case SnapBottom:
        SetPosition(Vector2(position.x, 0.0f));
        break;
    case SnapCenter:
        SetPosition(Vector2(position.x, (HeightOf(parent) - height) / 2.0f));
        break;
    // The top edge is the GUI's virtual height: 768 with a layer 50 high gives absolute y = 718,
    // while bottom_absolute gives 0.
    case SnapTopAbsolute:
    case SnapBottomAbsolute: {
        const f32 top = gui != nullptr ? gui->GetVirtualHeight() : 0.0f;
        const f32 y = m_vsnap == SnapTopAbsolute ? top - height : 0.0f;
        SetAbsolutePosition(Vector2(absolute.x, y));
        break;
    }
    default:
        break;
    }
}

// A camera-ignored layer gets the GUI manager's own camera instead of the one passed in. Without a
// GUI manager, it falls back to the given camera.
void SceneLayer::SetCamera(Camera* camera)
{
    if (m_window == nullptr) {
        return;
    }
    GUIManager* gui = GUIManager::Instance();
    m_window->SetCamera(m_cameraIgnored && gui != nullptr ? gui->GetCamera() : camera);
}

void SceneLayer::SetVisible(bool visible)
{
    if (m_window != nullptr) {
        m_window->SetVisible(visible);
    }
}

bool SceneLayer::IsVisible() const { return m_window != nullptr && m_window->IsVisible(); }

// A borrowed selection window from external_selection takes precedence over the sprite, so the
// hover area can differ from the picture.
bool SceneLayer::IsHovered() const
{
    if (m_selectionWindow == nullptr && m_sprite != nullptr) {
        return m_sprite->IsHovered();
    }
    const GUIWindow* area = m_selectionWindow != nullptr ? m_selectionWindow : m_window;
    return area != nullptr && area->IsHovered();
}

bool SceneLayer::HitTest(const Vector2& point) const
{
    if (m_selectionWindow == nullptr && m_sprite != nullptr) {
        // The rectangle, then the pixel mask of a texture-pack frame.
        return m_window->IsEnabled() && m_sprite->HitTest(point);
    }
    const GUIWindow* area = m_selectionWindow != nullptr ? m_selectionWindow : m_window;
    return area != nullptr && area->IsEnabled() && area->ContainsPoint(point);
}

// When a selection window is borrowed, that window is the one enabled or disabled, and it belongs
// to the lending layer.
void SceneLayer::SetEnabled(bool enabled)
{
    GUIWindow* area = m_selectionWindow != nullptr ? m_selectionWindow : m_window;
    if (area != nullptr) {
        area->SetEnabled(enabled);
    }
}

bool SceneLayer::IsEnabled() const
{
    const GUIWindow* area = m_selectionWindow != nullptr ? m_selectionWindow : m_window;
    return area != nullptr && area->IsEnabled();
}

// The offset is stored even without a window, so SetWindow and CreateSprite can apply it later.
// The 64-bit sum and clamp avoid wrap-around: offset INT32_MAX with order 5 gives INT32_MAX, not a
// negative layer.
void SceneLayer::SetDepth(i32 offset)
{
    m_depthOffset = offset;
    if (m_window != nullptr) {
        const i64 layer = static_cast<i64>(offset) + m_order;
        m_window->SetLayer(static_cast<i32>(std::clamp<i64>(layer, INT32_MIN, INT32_MAX)));
    }
}

// Returns the window's GUI layer (offset + order), not the offset; 0 without a window.
i32 SceneLayer::GetDepth() const { return m_window != nullptr ? m_window->GetLayer() : 0; }

// A sprite keeps its own mirror state. A plain window only flips its texture, so m_mirrored
// records the state and prevents flipping twice.
void SceneLayer::SetMirrored(bool mirrored)
{
    if (m_sprite != nullptr) {
        if (m_sprite->IsMirroredU() != mirrored) {
            m_sprite->FlipU();
        }
    } else if (mirrored != m_mirrored && m_window != nullptr) {
        m_window->FlipTextureU();
        m_mirrored = mirrored;
    }
}

bool SceneLayer::IsMirrored() const { return m_sprite != nullptr ? m_sprite->IsMirroredU() : m_mirrored; }

void SceneLayer::SetPosition(const Vector2& position)
{
    if (m_sprite != nullptr) {
        m_sprite->SetPosition(position);
    } else if (m_window != nullptr) {
        m_window->SetPosition(position);
    }
}

Vector2 SceneLayer::GetPosition() const
{
    if (m_sprite != nullptr) {
        return m_sprite->GetPosition();
    }
    return m_window != nullptr ? m_window->GetPosition() : Vector2(0.0f, 0.0f);
}

Vector2 SceneLayer::GetAbsolutePosition() const
{
    if (m_sprite != nullptr) {
        return m_sprite->GetAbsolutePosition();
    }
    return m_window != nullptr ? m_window->GetAbsolutePosition() : Vector2(0.0f, 0.0f);
}

// A window is positioned relative to its parent, so the parent origin is subtracted: absolute
// (500, 300) under an origin of (100, 100) becomes (400, 200).
void SceneLayer::SetAbsolutePosition(const Vector2& position)
{
    if (m_sprite != nullptr) {
        m_sprite->SetAbsolutePosition(position);
    } else if (m_window != nullptr) {
        m_window->SetPosition(position - m_window->GetParentOrigin());
    }
}

// A window has no scale of its own, so its size is rescaled by new / old scale: 100 wide at scale
// 1 set to scale 2 becomes 200. When the old scale is 0, that axis becomes 0.
void SceneLayer::SetScale(const Vector2& scale)
{
    if (m_sprite != nullptr) {
        m_sprite->SetScale(scale);
    } else if (m_window != nullptr) {
        const Vector2 size = m_window->GetSize();
        const f32 x = m_scale.x != 0.0f ? size.x / m_scale.x * scale.x : 0.0f;
        const f32 y = m_scale.y != 0.0f ? size.y / m_scale.y * scale.y : 0.0f;
        m_window->SetSize(Vector2(x, y));
    }
    // Stored in both cases; for a window, it is the divisor for the next SetScale.
    m_scale = scale;
}

Vector2 SceneLayer::GetScale() const { return m_sprite != nullptr ? m_sprite->GetScale() : m_scale; }

void SceneLayer::SetAlpha(f32 alpha)
{
    if (m_sprite != nullptr) {
        m_sprite->SetAlpha(alpha);
    } else if (m_window != nullptr) {
        m_window->SetAlpha(alpha);
    }
}

f32 SceneLayer::GetAlpha() const
{
    if (m_sprite != nullptr) {
        return m_sprite->GetAlpha();
    }
    // A layer with no picture reports full opacity.
    return m_window != nullptr ? m_window->GetAlpha() : 1.0f;
}

void SceneLayer::SetColor(const Color& color)
{
    if (m_sprite != nullptr) {
        m_sprite->SetColor(color);
    } else if (m_window != nullptr) {
        m_window->SetColor(color);
    }
}

// The animation's record is created together with the layer's, so SaveState and LoadState have it
// to fill and apply; without an animation, that record is null.
std::unique_ptr<SceneLayerState> SceneLayer::CreateState() const
{
    return std::make_unique<SceneLayerState>(m_name, m_animation != nullptr ? m_animation->CreateState() : nullptr);
}

void SceneLayer::SaveState(SceneLayerState& state) const
{
    state.name = m_name;
    state.layerTime = m_layerTime;
    // Uses the window's IsOwnVisible and IsOwnEnabled flags; without a window, both are saved as
    // false.
    state.visible = m_window != nullptr && m_window->IsOwnVisible();
    state.enabled = m_window != nullptr && m_window->IsOwnEnabled();
    state.alpha = GetAlpha();
    state.position = GetPosition();
    state.scale = GetScale();
    state.cursorName = m_cursor;
    state.colour = m_sprite != nullptr ? m_sprite->GetColor() : (m_window != nullptr ? m_window->GetColor() : Color(1.0f));
    // Stored as u32 and cast back to i32 in LoadState, so a negative offset returns with the same
    // bits.
    state.depthOffset = static_cast<u32>(m_depthOffset);
    state.mirrored = IsMirrored();
    state.rotationAngle = m_sprite != nullptr ? m_sprite->GetRotation() : 0.0f;
    state.rotationPivot = m_sprite != nullptr ? m_sprite->GetRotationPivot() : Vector2(0.0f, 0.0f);
    state.embeddedSceneState = m_embeddedSceneState;
    if (m_animation != nullptr && state.animation != nullptr) {
        m_animation->SaveState(*state.animation);
    }
}

// Values are applied through the same setters used at run time, so the sprite or window receives
// them by the same rules. The enabled flag goes to the layer's own window, not to a borrowed
// selection window as SetEnabled would.
void SceneLayer::LoadState(const SceneLayerState& state)
{
    m_name = state.name;
    m_layerTime = state.layerTime;
    SetVisible(state.visible);
    if (m_window != nullptr) {
        m_window->SetEnabled(state.enabled);
    }
    SetAlpha(state.alpha);
    SetPosition(state.position);
    SetScale(state.scale);
    m_cursor = state.cursorName;
    SetColor(state.colour);
    SetDepth(static_cast<i32>(state.depthOffset));
    // The saved flag is compared with the current state, so loading the same value twice does not
    // flip the picture back.
    SetMirrored(state.mirrored);
    if (m_sprite != nullptr) {
        m_sprite->SetRotationAbout(state.rotationAngle, state.rotationPivot);
    }
    m_embeddedSceneState = state.embeddedSceneState;
    // Applied only when both exist; a record made by this layer's CreateState has an animation
    // part exactly when the layer has an animation.
    if (m_animation != nullptr && state.animation != nullptr) {
        m_animation->LoadState(*state.animation);
    }
}

// Without a window, the offset alone is returned. The bottom-left type measures from the absolute
// position; the default measures from the centre, so corner (10, 20), size (40, 60) and offset (0,
// 5) give (30, 55).
Vector2 SceneLayer::GetClickPoint() const
{
    if (m_window == nullptr) {
        return m_clickOffset;
    }
    const Vector2 corner = GetAbsolutePosition();
    if (m_clickOffsetType == ClickBottomLeft) {
        return corner + m_clickOffset;
    }
    return corner + m_window->GetSize() / 2.0f + m_clickOffset;
}

} // namespace SceneTools
