/*
 * Keeps a list of Lua states and a list of records, and uses them to prepare states. RegisterState
 * and OpenBindings run each record's open function in a state and remember that state.
 * InitVariables generates a Lua function whose parameters stand for the globals of records with
 * objects, loads it, then calls it with those objects pushed as user types;
 * InitVariablesInAllStates repeats this for each remembered state. Lua errors are logged through
 * the message manager, never thrown.
 */
#include "gametools/ScriptInitialiserBase.h"

#include <algorithm>

#include <lua.hpp>
#include <tolua++.h>

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "gametools/LuaScript.h"
#include "gametools/ScriptStorage.h"

namespace GameTools {

namespace {

constexpr const char* InitFunction = "_xxx_init_vars_xxx_";

// Logs and pops the error value on top of the stack.
void ReportInitError(lua_State* state)
{
    // lua_tostring gives null when the error value is neither a string nor a number, hence the
    // placeholder text.
    const char* message = lua_tostring(state, -1);
    const std::string text = message != nullptr ? message : "(error object is not a string)";
    lua_pop(state, 1);
    if (LumoraEngine::MessageManager* log = LumoraEngine::MessageManager::Instance()) {
        log->LogError(L"ScriptInitialiserBase: script variables not set: " + LumoraEngine::StringToWide(text));
    }
}

} // namespace

ScriptInitialiserBase::ScriptInitialiserBase() = default;

ScriptInitialiserBase::~ScriptInitialiserBase() = default;

void ScriptInitialiserBase::AddVariable(const char* typeName, const char* globalName, void* object, OpenFunction open)
{
    // Null names are stored as empty strings, so the std::string members are never built from a
    // null pointer.
    m_records.push_back(Record{typeName != nullptr ? typeName : "", globalName != nullptr ? globalName : "", object, open});
}

void ScriptInitialiserBase::RegisterState(lua_State* state)
{
    OpenBindings(state);
    tolua_open(state);
    tolua_usertype(state, ScriptStorage::UserType);
    tolua_module(state, nullptr, 0);
    tolua_beginmodule(state, nullptr);
    tolua_module(state, "GameTools", 0);
    tolua_beginmodule(state, "GameTools");
    tolua_cclass(state, "ScriptStorage", ScriptStorage::UserType, "", nullptr);
    tolua_beginmodule(state, "ScriptStorage");
    tolua_function(state, "__index", ScriptStorage::LuaIndex);
    tolua_function(state, "__newindex", ScriptStorage::LuaNewIndex);
    tolua_endmodule(state);
    tolua_endmodule(state);
    tolua_endmodule(state);
}

void ScriptInitialiserBase::OpenBindings(lua_State* state)
{
    // A state is remembered once even when OpenBindings runs on it again, so
    // InitVariablesInAllStates visits it only once.
    if (std::find(m_states.begin(), m_states.end(), state) == m_states.end()) {
        m_states.push_back(state);
    }
    for (const Record& record : m_records) {
        if (record.open != nullptr) {
            record.open(state);
        }
    }
}

void ScriptInitialiserBase::UnregisterState(lua_State* state)
{
    m_states.erase(std::remove(m_states.begin(), m_states.end(), state), m_states.end());
}

void ScriptInitialiserBase::InitVariables(lua_State* state)
{
    std::string text;
    int count = 0;
    BuildInitChunk(text, count);
    RunInitChunk(state, text, count);
}

void ScriptInitialiserBase::InitVariablesInAllStates()
{
    // Closed states have unregistered themselves.
    const std::vector<lua_State*> states = m_states;
    for (lua_State* state : states) {
        InitVariables(state);
    }
}

void ScriptInitialiserBase::BuildInitChunk(std::string& text, int& count) const
{
    std::string parameters;
    std::string body;
    // Example: records A (object), B (null object), C (object) give count 2 and parameters "_A,
    // _C".
    count = 0;
    for (const Record& record : m_records) {
        if (record.object == nullptr) {
            continue;
        }
        if (count > 0) {
            parameters += ", ";
        }
        parameters += "_" + record.globalName;
        body += "\t" + record.globalName + " = _" + record.globalName + "\n";
        ++count;
    }
    text = "function " + std::string(InitFunction) + "(" + parameters + ")\n" + body + "end\n";
}

void ScriptInitialiserBase::RunInitChunk(lua_State* state, const std::string& text, int count)
{
    // The stack height is saved so that every path, success or error, leaves the stack as it found
    // it.
    const int base = lua_gettop(state);
    if (luaL_loadbuffer(state, text.data(), text.size(), "=init variables") != 0 || lua_pcall(state, 0, 0, 0) != 0) {
        ReportInitError(state);
        lua_settop(state, base);
        return;
    }
    lua_getglobal(state, InitFunction);
    int pushed = 0;
    for (const Record& record : m_records) {
        // Records are walked in the same order and with the same null-object skip as in
        // BuildInitChunk, so the n-th pushed value lands in the n-th parameter; in the example A
        // then C are pushed.
        if (record.object == nullptr || pushed >= count) {
            continue;
        }
        // An unknown type is logged by the push; its variable stays nil.
        if (!LuaScript::PushUserType(state, record.object, record.typeName.c_str())) {
            // Pushing nil keeps the later arguments aligned with their parameters.
            lua_pushnil(state);
        }
        ++pushed;
    }
    // lua_pcall pops the function and its arguments; on failure the error value is left on top for
    // ReportInitError.
    if (lua_pcall(state, pushed, 0, 0) != 0) {
        ReportInitError(state);
    }
    lua_settop(state, base);
}

} // namespace GameTools
