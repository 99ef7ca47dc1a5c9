#pragma once

struct lua_State;

namespace SceneTools {

// The scene player's Lua interface in a state: the user type "SceneTools::ScenePlayer", the global
// function "Write" and the module "SceneTools" with the class "ScenePlayer". Returns 0 (a Lua C
// function).
int RegisterLuaBinding(lua_State* state);
// Makes the Lua host register the interface in every state it opens.
void InstallLuaBinding();

} // namespace SceneTools

// The same registration in the usual module-opening forms.
int tolua_SceneTools_open(lua_State* state);
extern "C" int luaopen_SceneTools(lua_State* state);
