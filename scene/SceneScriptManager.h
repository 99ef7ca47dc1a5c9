#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Types.h"

struct lua_State;

namespace GameTools {
class LuaScript;
class ScriptInitialiserBase;
} // namespace GameTools

namespace SceneTools {

class IScriptOwner;

// The Lua scripts of one owner (a scene player): one script host per script file, keyed by the
// file's name, each with the owner bound as its global "scene". Calls reach every script that
// defined the function when it was loaded, in key order, with the owner as first argument. Lua
// errors are reported by the host and the call goes on with the next script.
class SceneScriptManager {
public:
    explicit SceneScriptManager(IScriptOwner* owner);
    SceneScriptManager(const SceneScriptManager&) = delete;
    SceneScriptManager& operator=(const SceneScriptManager&) = delete;
    virtual ~SceneScriptManager();

    // Loads the extra files, then the file, into a new script (nothing for an empty file name),
    // binds the owner and stores it under the file's key, replacing a script of the same key.
    void LoadScript(const std::string& file, const std::vector<std::string>& extraFiles,
                    GameTools::ScriptInitialiserBase* initialiser);
    // The text after the last "/", else after the last "\", else the whole path.
    static std::string GetScriptKey(const std::string& path);
    // Makes the owner the script's global "scene"; errors are reported by the script.
    void BindOwner(GameTools::LuaScript& script);

    // Every script that has the function gets the call. With reportMissing, no script having it
    // is fatal.
    void CallFunction(const std::string& name, bool reportMissing);
    void CallFunction(const std::string& name, const std::string& text, float number);
    void CallFunction(const std::string& name, const std::string& first, const std::string& second);
    void CallFunction(const std::string& name, const std::string& text);
    void CallFunction(const std::string& name, int number);
    void CallFunction(const std::string& name, float first, float second);
    // False on a Lua error (reported).
    bool CallFunctionWithOwner(GameTools::LuaScript& script, const std::string& name);
    bool HasFunction(const std::string& name) const;
    GameTools::LuaScript* GetScript(const std::string& key) const;
    size_t GetScriptCount() const { return m_scripts.size(); }
    // The sum of the scripts' Lua heaps, in bytes.
    LumoraEngine::u64 GetMemoryUsage() const;

    void QueueFunction(const std::string& name);
    void CallQueuedFunctions();
    // Every script's state closed and opened again (its files run again), the owner bound again.
    void ReloadScripts();
    void CollectFunctionNames(std::set<std::string>& names) const;

    IScriptOwner* GetOwner() const { return m_owner; }

private:
    // Calls every script that has the function, in key order; true when one had it.
    template <typename Call>
    bool CallEach(const std::string& name, const Call& call);

    IScriptOwner* m_owner = nullptr;
    std::map<std::string, std::unique_ptr<GameTools::LuaScript>> m_scripts;
    std::vector<std::string> m_queue;
};

} // namespace SceneTools
