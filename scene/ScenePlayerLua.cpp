/*
 * Lets Lua scripts call a scene player's methods through tolua++ as `scene:name(...)`, plus a
 * global `Write` that logs a text. Each class function is an Entry that holds its Lua name, a
 * signature string of argument kinds and a body. Registration wraps every entry in a C closure
 * over Dispatch, with the entry as the closure's upvalue. Dispatch chooses between the two forms
 * of a doubled name and checks the receiver. Run then reads the arguments by signature, calls the
 * body and pushes its results and the text arguments. A C++ exception is handed to
 * LuaScript::KeepException and reported to Lua as an error.
 */
#include "scene/ScenePlayerLua.h"

#include <cmath>
#include <exception>
#include <lua.hpp>
#include <string>
#include <tolua++.h>

#include "engine/core/MathTypes.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "gametools/LuaScript.h"
#include "scene/ScenePlayer.h"

using LumoraEngine::f32;
using LumoraEngine::TruncateToI32;

namespace SceneTools {

namespace {

// The tolua type name is used both to register the class and to check argument 1, so the two must
// stay the same text.
const char* const PlayerType = "SceneTools::ScenePlayer";

// The arguments after the scene player as the class functions read them: a missing or nil text
// is empty, a missing number 0.
struct Arguments {
    // The longest signature in the table has three kinds ("snn", "ssn"), so the arrays are sized
    // to that, and no signature may be longer.
    static constexpr int Most = 3;
    // Both arrays are indexed by position in the signature, not by kind: for "sn" the text is
    // texts[0] and the number is numbers[1], while texts[1] and numbers[0] keep their defaults.
    std::string texts[Most];
    lua_Number numbers[Most] = {};

    // Narrows the Lua number to the engine's f32 for durations, fade times and volumes.
    f32 Float(int index) const { return static_cast<f32>(numbers[index]); }
    // Group numbers lose their fraction; NaN and values outside 32 bits read as INT32_MIN.
    LumoraEngine::i32 Group(int index) const { return TruncateToI32(numbers[index]); }
};

// Pushes the function's own results; returns their count. The texts come back after them.
using Body = int (*)(lua_State* state, ScenePlayer& player, const Arguments& arguments);

// One class function: its Lua name, its arguments after the scene player ('s' a text, 'n' a
// number), and for the second form of a doubled name the form it falls back to.
struct Entry {
    // The name is shared by both forms of a doubled function and is used in error messages.
    const char* name;
    // Read from position 2 on, because position 1 is the player itself; "" means no arguments.
    const char* signature;
    Body body;
    // Null for a single-form function; Dispatch only checks the argument shape when this is set.
    const Entry* shorter = nullptr;
};

// Each Push helper returns 1 so a body can return its call directly as its result count.
int PushBool(lua_State* state, bool value)
{
    lua_pushboolean(state, value ? 1 : 0);
    return 1;
}

int PushText(lua_State* state, const std::string& text)
{
    // Pushing with an explicit length keeps embedded zero bytes in the text.
    lua_pushlstring(state, text.data(), text.size());
    return 1;
}

int PushNumber(lua_State* state, lua_Number value)
{
    lua_pushnumber(state, value);
    return 1;
}

std::string ReadText(lua_State* state, int index)
{
    size_t length = 0;
    // lua_tolstring turns a number argument into its text in place and returns null for nil,
    // booleans, tables and missing slots, which all read as empty here.
    const char* text = lua_tolstring(state, index, &length);
    return text != nullptr ? std::string(text, length) : std::string();
}

// Argument 1 must be a scene player (a method call on "scene"), else null.
ScenePlayer* Self(lua_State* state)
{
    tolua_Error error;
    // The userdata test comes first, so a table or other value passed as receiver is rejected
    // before tolua's type lookup.
    if (!lua_isuserdata(state, 1) || tolua_isusertype(state, 1, PlayerType, 0, &error) == 0) {
        return nullptr;
    }
    return static_cast<ScenePlayer*>(tolua_tousertype(state, 1, nullptr));
}

// The second form runs when the player, its texts (or nil), its numbers (or numeric texts) are
// there and nothing follows them.
bool Matches(lua_State* state, const Entry& entry)
{
    tolua_Error error;
    // Unlike Self, this uses only tolua's type test; it only chooses the form, and Self still
    // checks the receiver afterwards.
    if (tolua_isusertype(state, 1, PlayerType, 0, &error) == 0) {
        return false;
    }
    int index = 2;
    for (const char* kind = entry.signature; *kind != '\0'; ++kind, ++index) {
        // tolua_isstring with no default also accepts nil, and tolua_isnumber accepts numeric
        // texts, so "5" matches an 'n'.
        const int ok = *kind == 's' ? tolua_isstring(state, index, 0, &error) : tolua_isnumber(state, index, 0, &error);
        if (ok == 0) {
            return false;
        }
    }
    // An extra trailing argument rejects the longer form. Example: create_timer("t", 1, 2) passes
    // slots 2 to 4 and slot 5 is empty, so "snn" runs; create_timer("t", 1) fails at slot 4 and
    // falls back to "sn".
    return tolua_isnoobj(state, index, &error) != 0;
}

// Runs the body and pushes the results and the texts. No C++ exception may cross Lua's frames: one
// that the body raises (a fatal error) is kept by the script host and thrown again once the
// protected call has returned; here the call ends with a Lua error. -1 after an exception.
int Run(lua_State* state, ScenePlayer& player, const Entry& entry)
{
    try {
        // Default texts are empty and default numbers are 0, so a missing argument reaches the
        // body as one of these.
        Arguments arguments;
        int index = 2;
        for (int i = 0; entry.signature[i] != '\0'; ++i, ++index) {
            if (entry.signature[i] == 's') {
                arguments.texts[i] = ReadText(state, index);
            } else {
                // A missing slot or a value that is not a number reads as 0, the default given
                // here.
                arguments.numbers[i] = tolua_tonumber(state, index, 0);
            }
        }
        int results = entry.body(state, player, arguments);
        // After the body's own results, each text argument is pushed again in signature order.
        // Example: scene:get_var("x") returns the value and then "x"; scene:set_var("a", "b")
        // returns "a", "b".
        for (int i = 0; entry.signature[i] != '\0'; ++i) {
            if (entry.signature[i] == 's') {
                results += PushText(state, arguments.texts[i]);
            }
        }
        return results;
    } catch (...) {
        // The exception is caught here so that it never unwinds through Lua's C frames.
        GameTools::LuaScript::KeepException(std::current_exception());
    }
    return -1;
}

// Every class function: the entry is the closure's upvalue.
int Dispatch(lua_State* state)
{
    // The entries are namespace-scope constants, so the light userdata pointer stays valid as long
    // as the program runs.
    const Entry* entry = static_cast<const Entry*>(lua_touserdata(state, lua_upvalueindex(1)));
    // The class table holds only the longer form of a doubled name, so a call that does not fit it
    // exactly is sent to the shorter form.
    if (entry->shorter != nullptr && !Matches(state, *entry)) {
        entry = entry->shorter;
    }
    ScenePlayer* player = Self(state);
    if (player == nullptr) {
        // luaL_error does not return normally; its result is returned only to satisfy the C
        // function signature.
        return luaL_error(state, "ScenePlayer.%s: argument 1 is not a scene player (call it as scene:%s)", entry->name,
                          entry->name);
    }
    // Run returns before any Lua error is raised, so no C++ object inside it is alive when
    // luaL_error unwinds.
    const int results = Run(state, *player, *entry);
    if (results < 0) {
        return luaL_error(state, "ScenePlayer.%s: the call ended with an error", entry->name);
    }
    return results;
}

// "Write": logs the text as an engine message and returns it.
int Write(lua_State* state)
{
    // Drops any extra arguments and fills a missing one with nil, so slot 1 exists and is the only
    // value on the stack.
    lua_settop(state, 1);
    bool failed = false;
    try {
        const std::string text = ReadText(state, 1);
        // Without a message manager the text is read but not logged.
        if (LumoraEngine::MessageManager* log = LumoraEngine::MessageManager::Instance()) {
            log->Log(LumoraEngine::StringToWide(text));
        }
    } catch (...) {
        GameTools::LuaScript::KeepException(std::current_exception());
        failed = true;
    }
    // The error is raised outside the try block so that `text` has already been destroyed when Lua
    // unwinds.
    if (failed) {
        return luaL_error(state, "Write: the call ended with an error");
    }
    // The argument itself, read as a text.
    if (lua_type(state, 1) != LUA_TSTRING && lua_type(state, 1) != LUA_TNUMBER) {
        // Any other value, nil included, is answered with an empty text that lies on top of it as
        // the single result.
        lua_pushliteral(state, "");
    }
    return 1;
}

// The class functions in registration order; a doubled name's shorter form comes first.
const Entry DbgWrite{"dbg_write", "s", [](lua_State*, ScenePlayer& p, const Arguments& a) {
                         // The body pushes nothing, but Run still returns the text argument to the
                         // script.
                         p.DbgWrite(a.texts[0]);
                         return 0;
                     }};
const Entry GetVar{"get_var", "s", [](lua_State* L, ScenePlayer& p, const Arguments& a) {
                       return PushText(L, p.GetVariable(a.texts[0]));
                   }};
const Entry SetVar{"set_var", "ss", [](lua_State*, ScenePlayer& p, const Arguments& a) {
                       p.SetVariable(a.texts[0], a.texts[1]);
                       return 0;
                   }};
// The shorter form of create_timer: one number, passed on as the duration.
const Entry CreateTimer{"create_timer", "sn", [](lua_State*, ScenePlayer& p, const Arguments& a) {
                            p.CreateTimer(a.texts[0], a.Float(1));
                            return 0;
                        }};
// Chosen only for exactly a text and two numbers; otherwise Dispatch uses CreateTimer.
const Entry CreateTimer2{"create_timer", "snn",
                         [](lua_State*, ScenePlayer& p, const Arguments& a) {
                             p.CreateTimer(a.texts[0], a.Float(1), a.Float(2));
                             return 0;
                         },
                         &CreateTimer};
const Entry IsTimer{"is_timer", "s", [](lua_State* L, ScenePlayer& p, const Arguments& a) {
                        return PushBool(L, p.IsTimer(a.texts[0]));
                    }};
// An empty signature: the call takes nothing after the receiver and returns only the time.
const Entry GetSceneTime{"get_scene_time", "", [](lua_State* L, ScenePlayer& p, const Arguments&) {
                             return PushNumber(L, p.GetSceneTime());
                         }};
const Entry FireEvent{"fire_event", "s", [](lua_State*, ScenePlayer& p, const Arguments& a) {
                          p.FireEvent(a.texts[0]);
                          return 0;
                      }};
// fire_event with a time value; a call with just a name falls back to FireEvent.
const Entry FireEvent2{"fire_event", "sn",
                       [](lua_State*, ScenePlayer& p, const Arguments& a) {
                           p.FireEvent(a.texts[0], a.Float(1));
                           return 0;
                       },
                       &FireEvent};
const Entry FireEventOnLayers{"fire_event_on_layers", "ss", [](lua_State*, ScenePlayer& p, const Arguments& a) {
                                  p.FireEventOnLayers(a.texts[0], a.texts[1]);
                                  return 0;
                              }};
// The longer form passes the third argument on as the time value, after the event name and the
// filter text.
const Entry FireEventOnLayers2{"fire_event_on_layers", "ssn",
                               [](lua_State*, ScenePlayer& p, const Arguments& a) {
                                   p.FireEventOnLayers(a.texts[0], a.texts[1], a.Float(2));
                                   return 0;
                               },
                               &FireEventOnLayers};
const Entry PlayAnimationOnLayer{"play_animation_on_layer", "ss", [](lua_State*, ScenePlayer& p, const Arguments& a) {
                                     p.PlayAnimationOnLayer(a.texts[0], a.texts[1]);
                                     return 0;
                                 }};
const Entry IsLayer{"is_layer", "s", [](lua_State* L, ScenePlayer& p, const Arguments& a) {
                        return PushBool(L, p.IsLayer(a.texts[0]));
                    }};
const Entry IsButtonPushed{"is_button_pushed", "s", [](lua_State* L, ScenePlayer& p, const Arguments& a) {
                               return PushBool(L, p.IsButtonPushed(a.texts[0]));
                           }};
const Entry GetCheckBoxState{"get_check_box_state", "s", [](lua_State* L, ScenePlayer& p, const Arguments& a) {
                                 return PushBool(L, p.GetCheckBoxState(a.texts[0]));
                             }};
const Entry GetEditBoxValue{"get_edit_box_value", "s", [](lua_State* L, ScenePlayer& p, const Arguments& a) {
                                return PushText(L, p.GetEditBoxValue(a.texts[0]));
                            }};
const Entry GetCursorPosX{"get_cursor_pos_x", "", [](lua_State* L, ScenePlayer& p, const Arguments&) {
                              // Rounds the cursor position up: 12.3 gives 13 and -1.5 gives -1.
                              return PushNumber(L, std::ceil(static_cast<lua_Number>(p.GetCursorPosX())));
                          }};
const Entry GetCursorPosY{"get_cursor_pos_y", "", [](lua_State* L, ScenePlayer& p, const Arguments&) {
                              return PushNumber(L, std::ceil(static_cast<lua_Number>(p.GetCursorPosY())));
                          }};
const Entry GetLayerPosX{"get_layer_pos_x", "s", [](lua_State* L, ScenePlayer& p, const Arguments& a) {
                             return PushNumber(L, p.GetLayerPosX(a.texts[0]));
                         }};
const Entry GetLayerPosY{"get_layer_pos_y", "s", [](lua_State* L, ScenePlayer& p, const Arguments& a) {
                             return PushNumber(L, p.GetLayerPosY(a.texts[0]));
                         }};
const Entry IsClickedOnLayer{"is_clicked_on_layer", "s", [](lua_State* L, ScenePlayer& p, const Arguments& a) {
                                 return PushBool(L, p.IsClickedOnLayer(a.texts[0]));
                             }};
const Entry IsMouseOnLayer{"is_mouse_on_layer", "s", [](lua_State* L, ScenePlayer& p, const Arguments& a) {
                               return PushBool(L, p.IsMouseOnLayer(a.texts[0]));
                           }};
const Entry IsAnimationComplete{"is_animation_complete", "ss", [](lua_State* L, ScenePlayer& p, const Arguments& a) {
                                    return PushBool(L, p.IsAnimationComplete(a.texts[0], a.texts[1]));
                                }};
const Entry IsPlayingAnimation{"is_playing_animation", "ss", [](lua_State* L, ScenePlayer& p, const Arguments& a) {
                                   return PushBool(L, p.IsPlayingAnimation(a.texts[0], a.texts[1]));
                               }};
const Entry IsKeyPressed{"is_key_pressed", "s", [](lua_State* L, ScenePlayer& p, const Arguments& a) {
                             return PushBool(L, p.IsKeyPressed(a.texts[0]));
                         }};
const Entry IsKeyPressedOnce{"is_key_pressed_once", "s", [](lua_State* L, ScenePlayer& p, const Arguments& a) {
                                 return PushBool(L, p.IsKeyPressedOnce(a.texts[0]));
                             }};
const Entry IsAnyKeyPressed{"is_any_key_pressed", "", [](lua_State* L, ScenePlayer& p, const Arguments&) {
                                return PushBool(L, p.IsAnyKeyPressed());
                            }};
const Entry IsAnyKeyPressedOnce{"is_any_key_pressed_once", "", [](lua_State* L, ScenePlayer& p, const Arguments&) {
                                    return PushBool(L, p.IsAnyKeyPressedOnce());
                                }};
// The tick comes back as a text, since ScenePlayer::GetSliderTick formats the number.
const Entry GetSliderTick{"get_slider_tick", "s", [](lua_State* L, ScenePlayer& p, const Arguments& a) {
                              return PushText(L, p.GetSliderTick(a.texts[0]));
                          }};
const Entry GetSliderTickCount{"get_slider_tick_count", "s", [](lua_State* L, ScenePlayer& p, const Arguments& a) {
                                   return PushText(L, p.GetSliderTickCount(a.texts[0]));
                               }};
const Entry PlaySound{"play_sound", "s", [](lua_State*, ScenePlayer& p, const Arguments& a) {
                          p.PlaySound(a.texts[0]);
                          return 0;
                      }};
const Entry PlaySoundInGroup{"play_sound_in_group", "sn", [](lua_State*, ScenePlayer& p, const Arguments& a) {
                                 // The group number goes through Group, so 2.9 becomes group 2 and
                                 // NaN becomes INT32_MIN.
                                 p.PlaySoundInGroup(a.texts[0], a.Group(1));
                                 return 0;
                             }};
const Entry StopSound{"stop_sound", "s", [](lua_State*, ScenePlayer& p, const Arguments& a) {
                          p.StopSound(a.texts[0]);
                          return 0;
                      }};
// stop_sound with a fade time; a call with only the name uses StopSound instead.
const Entry StopSound2{"stop_sound", "sn",
                       [](lua_State*, ScenePlayer& p, const Arguments& a) {
                           p.StopSound(a.texts[0], a.Float(1));
                           return 0;
                       },
                       &StopSound};
const Entry PauseSound{"pause_sound", "s", [](lua_State*, ScenePlayer& p, const Arguments& a) {
                           p.PauseSound(a.texts[0]);
                           return 0;
                       }};
// pause_sound with a fade time; a call with only the name uses PauseSound instead.
const Entry PauseSound2{"pause_sound", "sn",
                        [](lua_State*, ScenePlayer& p, const Arguments& a) {
                            p.PauseSound(a.texts[0], a.Float(1));
                            return 0;
                        },
                        &PauseSound};
const Entry SetSoundVolume{"set_sound_volume", "sn", [](lua_State*, ScenePlayer& p, const Arguments& a) {
                               p.SetSoundVolume(a.texts[0], a.Float(1));
                               return 0;
                           }};
// Passes both numbers on to ScenePlayer::SetSoundVolume; a call with one number uses
// SetSoundVolume.
const Entry SetSoundVolume2{"set_sound_volume", "snn",
                            [](lua_State*, ScenePlayer& p, const Arguments& a) {
                                p.SetSoundVolume(a.texts[0], a.Float(1), a.Float(2));
                                return 0;
                            },
                            &SetSoundVolume};
// Only numbers, so Run pushes no texts back and the call returns nothing.
const Entry MuteSoundsGroup{"mute_sounds_group", "n", [](lua_State*, ScenePlayer& p, const Arguments& a) {
                                p.MuteSoundsGroup(a.Group(0));
                                return 0;
                            }};
const Entry UnmuteSoundsGroup{"unmute_sounds_group", "n", [](lua_State*, ScenePlayer& p, const Arguments& a) {
                                  p.UnmuteSoundsGroup(a.Group(0));
                                  return 0;
                              }};
// A group number, truncated by Group, followed by a float multiplier; there is no text, so nothing
// is returned.
const Entry SetSoundsGroupVolumeMultiplier{"set_sounds_group_volume_multiplier", "nn",
                                           [](lua_State*, ScenePlayer& p, const Arguments& a) {
                                               p.SetSoundsGroupVolumeMultiplier(a.Group(0), a.Float(1));
                                               return 0;
                                           }};
const Entry IsSoundComplete{"is_sound_complete", "s", [](lua_State* L, ScenePlayer& p, const Arguments& a) {
                                return PushBool(L, p.IsSoundComplete(a.texts[0]));
                            }};
const Entry IsPlayingSound{"is_playing_sound", "s", [](lua_State* L, ScenePlayer& p, const Arguments& a) {
                               return PushBool(L, p.IsPlayingSound(a.texts[0]));
                           }};

// The order matters: tolua_SceneTools_open sets the names one after another and a later set
// replaces an earlier one. Each of the six doubled names therefore lists its shorter form first,
// so the longer one, which can fall back, is the one kept.
const Entry* const ClassFunctions[] = {
    &DbgWrite,          &GetVar,         &SetVar,          &CreateTimer,        &CreateTimer2,
    &IsTimer,           &GetSceneTime,   &FireEvent,       &FireEvent2,         &FireEventOnLayers,
    &FireEventOnLayers2, &PlayAnimationOnLayer, &IsLayer,  &IsButtonPushed,     &GetCheckBoxState,
    &GetEditBoxValue,   &GetCursorPosX,  &GetCursorPosY,   &GetLayerPosX,       &GetLayerPosY,
    &IsClickedOnLayer,  &IsMouseOnLayer, &IsAnimationComplete, &IsPlayingAnimation, &IsKeyPressed,
    &IsKeyPressedOnce,  &IsAnyKeyPressed, &IsAnyKeyPressedOnce, &GetSliderTick, &GetSliderTickCount,
    &PlaySound,         &PlaySoundInGroup, &StopSound,     &StopSound2,         &PauseSound,
    &PauseSound2,       &SetSoundVolume, &SetSoundVolume2, &MuteSoundsGroup,    &UnmuteSoundsGroup,
    &SetSoundsGroupVolumeMultiplier, &IsSoundComplete, &IsPlayingSound,
};

} // namespace

int RegisterLuaBinding(lua_State* state)
{
    // The count returned by the module opener is discarded, and this function always returns 0.
    tolua_SceneTools_open(state);
    return 0;
}

void InstallLuaBinding()
{
    // Only a function pointer is stored; the registration itself runs when the host opens a state.
    GameTools::LuaScript::SetBindingHook(&RegisterLuaBinding);
}

} // namespace SceneTools

int tolua_SceneTools_open(lua_State* state)
{
    using namespace SceneTools;
    // Sets up tolua's registry tables in this state before any type or module is declared.
    tolua_open(state);
    // The user type must exist before Self or Matches can test argument 1 against it.
    tolua_usertype(state, PlayerType);
    // A null module name stands for the global table, which receives "Write".
    tolua_module(state, nullptr, 0);
    tolua_beginmodule(state, nullptr);
    tolua_function(state, "Write", &Write);
    tolua_module(state, "SceneTools", 0);
    tolua_beginmodule(state, "SceneTools");
    // No base class and no collector function, so Lua's garbage collection does not delete a scene
    // player.
    tolua_cclass(state, "ScenePlayer", PlayerType, "", nullptr);
    tolua_beginmodule(state, "ScenePlayer");
    // As tolua_function does it, with the entry as the closure's upvalue; a later form of a name
    // replaces the earlier one in the class table.
    for (const Entry* entry : ClassFunctions) {
        // Pushes the key and then the closure, so that the class table sits at -3 when rawset
        // runs.
        lua_pushstring(state, entry->name);
        lua_pushlightuserdata(state, const_cast<Entry*>(entry));
        // The entry pointer is the closure's only upvalue, which Dispatch reads through
        // lua_upvalueindex(1).
        lua_pushcclosure(state, &Dispatch, 1);
        lua_rawset(state, -3);
    }
    // Closes the modules in reverse order: ScenePlayer, then SceneTools, then the global table.
    tolua_endmodule(state);
    tolua_endmodule(state);
    tolua_endmodule(state);
    return 1;
}

extern "C" int luaopen_SceneTools(lua_State* state)
{
    // The name follows Lua's luaopen_ convention, so `require "SceneTools"` can load the same
    // registration.
    return tolua_SceneTools_open(state);
}
