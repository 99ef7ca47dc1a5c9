/*
 * Implements the Lua handles for scene layers and for their frame animation controls. Each handle
 * pairs a raw pointer with the scene's shared LuaSceneLife flag, and each scripted call first goes
 * through Require, which checks that flag and raises a Lua error instead of touching a dead
 * object. Sprite and window calls build on Require through SpriteOf and WindowOf, which raise
 * their own errors when a part is missing. The text calls use LabelOf instead and answer neutral
 * values. Open loads the tolua++ module once per state, records that in the registry and installs
 * a collector for wide strings.
 */
#include "game/play/lua/LuaSceneLayer.h"

#include <cstdio>

#include <lua.hpp>
#include <tolua++.h>

#include "engine/core/BoundingBox.h"
#include "engine/core/MathTypes.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/AnimationControl.h"
#include "gametools/Sprite2D.h"
#include "scene/SceneLayer.h"

// Entry point of the tolua++ binding for module "TheGame"; Open calls it at most once per state.
int tolua_TheGame_open(lua_State* state);

namespace TheGame {

using namespace LumoraEngine;

namespace {

// The registry key that marks a state whose module "TheGame" is open.
constexpr const char* kOpenedKey = "TheGame.module_opened";

// "std::wstring" objects handed to Lua ("get_text") are made with new; the generated binding gives
// the type no collector of its own, so tolua++ would free them with free().
int CollectWideString(lua_State* state)
{
    // Argument 1 is the collected userdata; a null pointer makes the delete do nothing.
    delete static_cast<std::wstring*>(tolua_tousertype(state, 1, nullptr));
    return 0;
}

// luaL_error does not return, so the return below is only reached with a non-null sprite.
GameTools::Sprite2D* SpriteOf(lua_State* state, SceneTools::SceneLayer* layer)
{
    GameTools::Sprite2D* sprite = layer->GetSprite();
    if (sprite == nullptr) {
        luaL_error(state, "LuaSceneLayer: layer '%s' has no sprite", layer->GetFullPath().c_str());
    }
    return sprite;
}

// SpriteOf runs first, so a layer with no sprite reports the sprite message and never reaches the
// window check.
GUIWindow* WindowOf(lua_State* state, SceneTools::SceneLayer* layer)
{
    GUIWindow* window = SpriteOf(state, layer)->GetWindow();
    if (window == nullptr) {
        luaL_error(state, "LuaSceneLayer: layer '%s' has no window", layer->GetFullPath().c_str());
    }
    return window;
}

// Returns null rather than raising, because the text calls must also answer on empty or dead
// handles. The type test comes before the cast, and the dynamic_cast still yields null when the
// window is not a GUITextLabel.
GUITextLabel* LabelOf(SceneTools::SceneLayer* layer)
{
    if (layer == nullptr || layer->GetSprite() == nullptr ||
        layer->GetSprite()->GetType() != GameTools::SpriteTextLabel) {
        return nullptr;
    }
    return dynamic_cast<GUITextLabel*>(layer->GetSprite()->GetWindow());
}

} // namespace

// The double is narrowed to f32 first, so large integers can lose precision before the conversion:
// 16777217.0 becomes 16777216.
int LuaNumberToInt(double value) { return Point(Vector2(static_cast<f32>(value), 0.0f)).x; }

unsigned LuaNumberToUnsigned(double value) { return UPoint(Vector2(static_cast<f32>(value), 0.0f)).x; }

// ---------------------------------------------------------------------------------------------
// LuaSceneLayer

LuaSceneLayer::LuaSceneLayer(SceneTools::SceneLayer* layer, std::shared_ptr<const LuaSceneLife> life)
    : m_layer(layer), m_life(std::move(life))
{
}

// The registry flag is shared by all three Open functions, so only the first call in a state does
// the work. The function returns 0 and leaves the stack as it found it.
int LuaSceneLayer::Open(lua_State* state)
{
    lua_getfield(state, LUA_REGISTRYINDEX, kOpenedKey);
    const bool opened = lua_toboolean(state, -1) != 0;
    lua_pop(state, 1);
    if (!opened) {
        tolua_TheGame_open(state);
        // luaL_getmetatable pushes nil when the type is not registered, so the pop below balances
        // the stack either way.
        luaL_getmetatable(state, "std::wstring");
        if (lua_istable(state, -1)) {
            lua_pushstring(state, ".collector");
            lua_pushcfunction(state, &CollectWideString);
            // After the key and value are pushed, the metatable sits at -3. rawset stores the
            // entry without calling any metamethod.
            lua_rawset(state, -3);
        }
        lua_pop(state, 1);
        lua_pushboolean(state, 1);
        lua_setfield(state, LUA_REGISTRYINDEX, kOpenedKey);
    }
    return 0;
}

SceneTools::SceneLayer* LuaSceneLayer::GetLayer() const
{
    // All three must hold: a pointer, a life token, and that token still marked alive.
    return m_layer != nullptr && m_life != nullptr && m_life->alive ? m_layer : nullptr;
}

SceneTools::SceneLayer* LuaSceneLayer::Require(lua_State* state) const
{
    SceneTools::SceneLayer* layer = GetLayer();
    if (layer == nullptr) {
        // A null pointer means the handle was built empty; otherwise the life token is missing or
        // has been cleared.
        luaL_error(state, m_layer == nullptr ? "LuaSceneLayer: the handle holds no layer"
                                             : "LuaSceneLayer: the layer's scene no longer exists");
    }
    return layer;
}

std::string LuaSceneLayer::get_name(lua_State* state) const { return Require(state)->GetName(); }

std::string LuaSceneLayer::get_full_path(lua_State* state) const { return Require(state)->GetFullPath(); }

void LuaSceneLayer::get_position(lua_State* state, float* x, float* y) const
{
    const Vector2 position = SpriteOf(state, Require(state))->GetPosition();
    *x = position.x;
    *y = position.y;
}

void LuaSceneLayer::set_position(lua_State* state, float x, float y)
{
    SpriteOf(state, Require(state))->SetPosition(Vector2(x, y));
}

float LuaSceneLayer::get_alpha(lua_State* state) const { return SpriteOf(state, Require(state))->GetAlpha(); }

void LuaSceneLayer::set_alpha(lua_State* state, float alpha) { SpriteOf(state, Require(state))->SetAlpha(alpha); }

bool LuaSceneLayer::get_enabled(lua_State* state) const { return WindowOf(state, Require(state))->IsEnabled(); }

void LuaSceneLayer::set_enabled(lua_State* state, bool flag) { WindowOf(state, Require(state))->SetEnabled(flag); }

void LuaSceneLayer::get_size(lua_State* state, float* w, float* h) const
{
    const Vector2 size = WindowOf(state, Require(state))->GetSize();
    *w = size.x;
    *h = size.y;
}

void LuaSceneLayer::get_scale(lua_State* state, float* sx, float* sy) const
{
    const Vector2 scale = SpriteOf(state, Require(state))->GetScale();
    *sx = scale.x;
    *sy = scale.y;
}

void LuaSceneLayer::set_scale(lua_State* state, float sx, float sy)
{
    SpriteOf(state, Require(state))->SetScale(Vector2(sx, sy));
}

// The depth is read from the layer, so this works on a layer without a sprite. set_height writes
// the sprite's depth and raises in that case.
float LuaSceneLayer::get_height(lua_State* state) const { return static_cast<float>(Require(state)->GetDepth()); }

void LuaSceneLayer::set_height(lua_State* state, double depth)
{
    // The value is truncated: 2.9 stores 2 and -2.9 stores -2.
    SpriteOf(state, Require(state))->SetDepth(LuaNumberToInt(depth));
}

void LuaSceneLayer::get_color(lua_State* state, float* r, float* g, float* b) const
{
    const Color color = SpriteOf(state, Require(state))->GetColor();
    *r = color.r;
    *g = color.g;
    *b = color.b;
}

void LuaSceneLayer::set_color(lua_State* state, float r, float g, float b)
{
    GameTools::Sprite2D* sprite = SpriteOf(state, Require(state));
    // The current alpha is carried into the new colour, so set_color does not undo an earlier
    // set_alpha.
    sprite->SetColor(Color(r, g, b, sprite->GetAlpha()));
}

void LuaSceneLayer::get_rotate(lua_State* state, float* angle, float* x, float* y) const
{
    const GameTools::Sprite2D* sprite = SpriteOf(state, Require(state));
    *angle = sprite->GetRotation();
    *x = sprite->GetRotationPivot().x;
    *y = sprite->GetRotationPivot().y;
}

void LuaSceneLayer::set_rotate(lua_State* state, float angle, float x, float y)
{
    SpriteOf(state, Require(state))->SetRotationAbout(angle, Vector2(x, y));
}

LuaAnimationControl LuaSceneLayer::get_shader(lua_State* state) const
{
    // The control handle shares this layer's life token, so it goes dead with the scene. A sprite
    // without a texture control gives an empty handle.
    return LuaAnimationControl(SpriteOf(state, Require(state))->GetTextureAnimationControl(), m_life);
}

LuaAnimationControl LuaSceneLayer::get_model(lua_State* state) const
{
    return LuaAnimationControl(SpriteOf(state, Require(state))->GetModelAnimationControl(), m_life);
}

// Uses GetLayer, not Require, so a dead handle answers false instead of raising.
bool LuaSceneLayer::is_text_layer() const { return LabelOf(GetLayer()) != nullptr; }

std::wstring LuaSceneLayer::get_text() const
{
    const GUITextLabel* label = LabelOf(GetLayer());
    return label != nullptr ? label->GetText() : std::wstring();
}

std::string LuaSceneLayer::get_text_a_a_b_b() const
{
    GUITextLabel* label = LabelOf(GetLayer());
    if (label == nullptr) {
        // The same text is returned for a dead handle and for a non-text layer.
        return "0 0 0 0";
    }
    const BoundingBox& bounds = label->PrepareText();
    char text[256];
    // Fields are min x, min y, max x, max y of the bounds from PrepareText, each with six
    // decimals.
    std::snprintf(text, sizeof(text), "%.6f %.6f %.6f %.6f", bounds.GetMin().x, bounds.GetMin().y, bounds.GetMax().x,
                  bounds.GetMax().y);
    return text;
}

// ---------------------------------------------------------------------------------------------
// LuaAnimationControl

LuaAnimationControl::LuaAnimationControl(AnimationControl* control, std::shared_ptr<const LuaSceneLife> life)
    : m_control(control), m_life(std::move(life))
{
    // With a null control the weak token stays empty, so expired() is true and GetControl answers
    // null.
    if (m_control != nullptr) {
        m_controlLife = m_control->GetLifeToken();
    }
}

int LuaAnimationControl::Open(lua_State* state) { return LuaSceneLayer::Open(state); }

AnimationControl* LuaAnimationControl::GetControl() const
{
    // The control counts as live only while the scene lives and the control's own life token has
    // not expired.
    const bool alive = m_life != nullptr && m_life->alive && !m_controlLife.expired();
    return m_control != nullptr && alive ? m_control : nullptr;
}

AnimationControl* LuaAnimationControl::Require(lua_State* state) const
{
    AnimationControl* control = GetControl();
    if (control == nullptr) {
        const char* reason = "LuaAnimationControl: the handle holds no animation control";
        // Picks the reason in order: no control at all, then a scene that is gone, then a control
        // that was destroyed while the scene lives.
        if (m_control != nullptr) {
            reason = m_life == nullptr || !m_life->alive ? "LuaAnimationControl: the control's scene no longer exists"
                                                         : "LuaAnimationControl: the animation control no longer exists";
        }
        // The reason is passed as an argument, not as the format string.
        luaL_error(state, "%s", reason);
    }
    return control;
}

// Range 0 is overwritten on each call. For example, play(3, 7.8, 1) sets range 0 to frames 3 to 7,
// rewinds to frame 0, selects that range without looping and starts it.
void LuaAnimationControl::play(lua_State* state, double first, double last, float speed)
{
    AnimationControl* control = Require(state);
    control->SetFrame(0.0f);
    control->AddRange(0, LuaNumberToUnsigned(first), LuaNumberToUnsigned(last));
    control->SetSpeed(speed);
    control->SetLooped(false);
    control->SetRange(0);
    control->Play();
}

bool LuaAnimationControl::is_playing(lua_State* state) const { return Require(state)->IsPlaying(); }

bool LuaAnimationControl::is_complete(lua_State* state) const { return Require(state)->IsFinished(); }

// The current frame can be fractional and is truncated, so 4.7 reports 4.
int LuaAnimationControl::get_current_frame(lua_State* state) const { return LuaNumberToInt(Require(state)->GetFrame()); }

int LuaAnimationControl::get_frames_count(lua_State* state) const { return Require(state)->GetFrameCount(); }

} // namespace TheGame
