/*
 * Keeps a map of Lua script hosts keyed by file name and sends each call to every host that
 * defines the function, passing the owner wrapped as a typed script object. Loading creates a
 * host, binds the owner as the Lua global "scene" through a small helper function run in that
 * script, then stores it; reloading reopens each host and binds it again. Calls run at once or are
 * queued by name and run later by CallQueuedFunctions. The constructor installs the scene player's
 * Lua binding.
 */
#include "scene/SceneScriptManager.h"

#include <lua.hpp>

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "gametools/LuaScript.h"
#include "scene/IScriptOwner.h"
#include "scene/SceneLoader.h"
#include "scene/ScenePlayerLua.h"

using GameTools::LuaScript;
using GameTools::ScriptObject;

namespace SceneTools {

namespace {

// Wraps the owner for a Lua call together with its Lua type name; a null owner gets an empty type
// name.
ScriptObject OwnerObject(IScriptOwner* owner)
{
    ScriptObject object;
    object.object = owner;
    object.typeName = owner != nullptr ? owner->GetLuaTypeName() : "";
    return object;
}

} // namespace

SceneScriptManager::SceneScriptManager(IScriptOwner* owner) : m_owner(owner)
{
    // Every Lua state the host opens gets the scene player's interface; game tools cannot name it.
    InstallLuaBinding();
}

SceneScriptManager::~SceneScriptManager() = default;

template <typename Call>
bool SceneScriptManager::CallEach(const std::string& name, const Call& call)
{
    // found is set before the call, so a function that exists but raises a Lua error still counts
    // as found.
    bool found = false;
    for (auto& [key, script] : m_scripts) {
        if (script->HasFunction(name)) {
            found = true;
            call(*script);
        }
    }
    return found;
}

std::string SceneScriptManager::GetScriptKey(const std::string& path)
{
    // A forward slash is tried first: "a\b/c.lua" gives "c.lua", but "a/b\c.lua" gives "b\c.lua",
    // since its last forward slash comes first.
    size_t at = path.rfind('/');
    if (at == std::string::npos) {
        at = path.rfind('\\');
    }
    return at == std::string::npos ? path : path.substr(at + 1);
}

void SceneScriptManager::LoadScript(const std::string& file, const std::vector<std::string>& extraFiles,
                                    GameTools::ScriptInitialiserBase* initialiser)
{
    if (file.empty()) {
        return;
    }
    auto script = std::make_unique<LuaScript>(file, extraFiles, initialiser);
    // The owner is bound before the script is stored, and a failed binding does not stop the
    // script being stored.
    BindOwner(*script);
    // Files of the same name in different folders share a key, so the later load replaces the
    // earlier script.
    m_scripts[GetScriptKey(file)] = std::move(script);
}

void SceneScriptManager::BindOwner(LuaScript& script)
{
    lua_State* state = script.GetState();
    if (state == nullptr) {
        return;
    }
    // The helper assigns its argument to the global "scene"; if this chunk fails to run, no
    // binding is attempted.
    if (!script.RunString("function _change_scene_(_scene) scene = _scene end\n")) {
        return;
    }
    script.CallFunction("_change_scene_", OwnerObject(m_owner));
}

void SceneScriptManager::CallFunction(const std::string& name, bool reportMissing)
{
    // With no scripts the call returns before the missing-function check, so reportMissing never
    // fires on an empty manager.
    if (m_scripts.empty()) {
        return;
    }
    const bool found = CallEach(name, [&](LuaScript& script) { CallFunctionWithOwner(script, name); });
    if (reportMissing && !found) {
        SceneFatal(LumoraEngine::StringToWide("Scene '" + (m_owner != nullptr ? m_owner->GetName() : std::string()) +
                                              "': cannot find any script containing function '" + name + "'"));
    }
}

bool SceneScriptManager::CallFunctionWithOwner(LuaScript& script, const std::string& name)
{
    return script.CallFunction(name, OwnerObject(m_owner));
}

void SceneScriptManager::CallFunction(const std::string& name, const std::string& text, float number)
{
    // These overloads ignore CallEach's result, so a function no script has is skipped without a
    // report.
    CallEach(name, [&](LuaScript& script) { script.CallFunction(name, OwnerObject(m_owner), text, number); });
}

void SceneScriptManager::CallFunction(const std::string& name, const std::string& first, const std::string& second)
{
    CallEach(name, [&](LuaScript& script) { script.CallFunction(name, OwnerObject(m_owner), first, second); });
}

void SceneScriptManager::CallFunction(const std::string& name, const std::string& text)
{
    CallEach(name, [&](LuaScript& script) { script.CallFunction(name, OwnerObject(m_owner), text); });
}

void SceneScriptManager::CallFunction(const std::string& name, int number)
{
    CallEach(name, [&](LuaScript& script) { script.CallFunction(name, OwnerObject(m_owner), number); });
}

void SceneScriptManager::CallFunction(const std::string& name, float first, float second)
{
    CallEach(name, [&](LuaScript& script) { script.CallFunction(name, OwnerObject(m_owner), first, second); });
}

bool SceneScriptManager::HasFunction(const std::string& name) const
{
    for (const auto& [key, script] : m_scripts) {
        if (script->HasFunction(name)) {
            return true;
        }
    }
    return false;
}

LuaScript* SceneScriptManager::GetScript(const std::string& key) const
{
    const auto found = m_scripts.find(key);
    return found != m_scripts.end() ? found->second.get() : nullptr;
}

LumoraEngine::u64 SceneScriptManager::GetMemoryUsage() const
{
    // Starts at zero, so a manager with no scripts reports 0 bytes.
    LumoraEngine::u64 total = 0;
    for (const auto& [key, script] : m_scripts) {
        total += script->GetMemoryUsage();
    }
    return total;
}

void SceneScriptManager::QueueFunction(const std::string& name)
{
    // Duplicates are kept; a name queued twice is called twice.
    m_queue.push_back(name);
}

void SceneScriptManager::CallQueuedFunctions()
{
    // A queued function may queue more; those wait for the next round.
    std::vector<std::string> queue;
    queue.swap(m_queue);
    for (const std::string& name : queue) {
        // Queued calls never report a missing function.
        CallFunction(name, false);
    }
}

void SceneScriptManager::ReloadScripts()
{
    // Each script is closed, reopened and rebound in turn; keys and map entries stay the same.
    for (auto& [key, script] : m_scripts) {
        script->Close();
        script->Open();
        BindOwner(*script);
    }
}

void SceneScriptManager::CollectFunctionNames(std::set<std::string>& names) const
{
    for (const auto& [key, script] : m_scripts) {
        // The set drops names defined in more than one script.
        names.insert(script->GetFunctionNames().begin(), script->GetFunctionNames().end());
    }
}

} // namespace SceneTools
