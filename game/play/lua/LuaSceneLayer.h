#pragma once

#include <memory>
#include <string>

struct lua_State;

namespace LumoraEngine {
class AnimationControl;
}

namespace SceneTools {
class SceneLayer;
}

namespace TheGame {

// Whether the scene a handle points into still lives. The listener manager hands one out per scene
// and clears it when the scene is destroyed (or when the manager goes), so a handle a script kept
// never reaches freed memory.
struct LuaSceneLife {
    bool alive = true;
};

class LuaAnimationControl;

// The Lua handle of one scene layer (module "TheGame", class "LuaSceneLayer"). The layer stays owned
// by its scene. An empty handle, or one whose scene is gone, answers "is_nil" true; every other
// function except "is_text_layer", "get_text" and "get_text_a_a_b_b" then raises a Lua error, as does
// a sprite function on a layer without a sprite.
class LuaSceneLayer {
public:
    LuaSceneLayer() = default;
    LuaSceneLayer(SceneTools::SceneLayer* layer, std::shared_ptr<const LuaSceneLife> life);

    // Opens the module "TheGame" in the state (once per state; the three classes' open functions
    // are this one).
    static int Open(lua_State* state);

    // The layer while its scene lives, else null.
    SceneTools::SceneLayer* GetLayer() const;

    bool is_nil() const { return GetLayer() == nullptr; }
    std::string get_name(lua_State* state) const;
    std::string get_full_path(lua_State* state) const;
    void get_position(lua_State* state, float* x, float* y) const;
    void set_position(lua_State* state, float x, float y);
    float get_alpha(lua_State* state) const;
    void set_alpha(lua_State* state, float alpha);
    bool get_enabled(lua_State* state) const;
    void set_enabled(lua_State* state, bool flag);
    void get_size(lua_State* state, float* w, float* h) const;
    void get_scale(lua_State* state, float* sx, float* sy) const;
    void set_scale(lua_State* state, float sx, float sy);
    float get_height(lua_State* state) const;
    void set_height(lua_State* state, double depth);
    void get_color(lua_State* state, float* r, float* g, float* b) const;
    void set_color(lua_State* state, float r, float g, float b);
    void get_rotate(lua_State* state, float* angle, float* x, float* y) const;
    void set_rotate(lua_State* state, float angle, float x, float y);
    LuaAnimationControl get_shader(lua_State* state) const;
    LuaAnimationControl get_model(lua_State* state) const;
    bool is_text_layer() const;
    std::wstring get_text() const;
    std::string get_text_a_a_b_b() const;

private:
    // The live layer, or a Lua error (never returns then). Called before anything else is built, so
    // the error leaves no object behind.
    SceneTools::SceneLayer* Require(lua_State* state) const;

    SceneTools::SceneLayer* m_layer = nullptr;
    std::shared_ptr<const LuaSceneLife> m_life;
};

// The Lua handle of a frame animation control of a layer's sprite (class "LuaAnimationControl"). The
// control belongs to the sprite's material or model, which may go while the scene lives (a material
// swapped by a "shader" sub-animation): a handle whose control is gone answers as an empty one.
class LuaAnimationControl {
public:
    LuaAnimationControl() = default;
    LuaAnimationControl(LumoraEngine::AnimationControl* control, std::shared_ptr<const LuaSceneLife> life);

    static int Open(lua_State* state);

    LumoraEngine::AnimationControl* GetControl() const;

    bool is_nil() const { return GetControl() == nullptr; }
    // Plays frames [first, last] of range 0 once from the first, at the speed.
    void play(lua_State* state, double first, double last, float speed);
    bool is_playing(lua_State* state) const;
    bool is_complete(lua_State* state) const;
    int get_current_frame(lua_State* state) const;
    int get_frames_count(lua_State* state) const;

private:
    LumoraEngine::AnimationControl* Require(lua_State* state) const;

    LumoraEngine::AnimationControl* m_control = nullptr;
    std::shared_ptr<const LuaSceneLife> m_life;
    std::weak_ptr<const void> m_controlLife;
};

// Lua numbers to integers the way the math types convert floats: truncation toward zero, INT32_MIN
// (or its unsigned bits) for NaN and values out of range.
int LuaNumberToInt(double value);
unsigned LuaNumberToUnsigned(double value);

} // namespace TheGame
