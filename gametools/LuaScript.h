#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Types.h"

struct lua_State;

namespace GameTools {

class ScriptInitialiserBase;

// A host object handed to a script function: the object and its tolua++ user type name.
struct ScriptObject {
    void* object = nullptr;
    const char* typeName = "";
};

// One Lua 5.1 state running one script: extra script files, then the main script, and the modules
// they require, all read through the engine's file layer (loose files or packs). A precompiled twin
// (same name, extension "luc") is taken when present and made for this build's Lua; one made for
// another platform is skipped with a warning and the source runs under the same chunk name.
// "loadfile", "dofile" and C modules are refused; "print" and "assert" do nothing. Errors of Lua
// code are logged with the script's name; a call that fails answers false.
class LuaScript {
public:
    using BindingHook = int (*)(lua_State*);

    // Builds the state and loads everything (Open).
    LuaScript(const std::string& mainPath, const std::vector<std::string>& extraPaths,
              ScriptInitialiserBase* initialiser);
    LuaScript(const LuaScript&) = delete;
    LuaScript& operator=(const LuaScript&) = delete;
    virtual ~LuaScript();

    // The scene player's Lua interface, registered in every new state after the standard
    // libraries; the scene layer installs it. Null: none.
    static void SetBindingHook(BindingHook hook);

    // Unregisters the state from the initialiser, closes it and forgets the loaded scripts.
    void Close();
    // A new state, everything loaded again (a reload is Close, then Open). A script file that cannot
    // be read is fatal (LogFatal).
    void Open();
    bool IsOpen() const { return m_state != nullptr; }
    lua_State* GetState() const { return m_state; }

    // Whether the name held a function when loading ended.
    bool HasFunction(const std::string& name) const;
    const std::set<std::string>& GetFunctionNames() const { return m_functions; }
    // Calls the global function with the owner (pushed as its user type) and the arguments; false
    // on a Lua error (reported) or an owner type the state does not know (logged).
    bool CallFunction(const std::string& name, const ScriptObject& owner, const std::string& text, float number);
    bool CallFunction(const std::string& name, const ScriptObject& owner, const std::string& first,
                      const std::string& second);
    bool CallFunction(const std::string& name, const ScriptObject& owner, const std::string& text);
    bool CallFunction(const std::string& name, const ScriptObject& owner, int number);
    bool CallFunction(const std::string& name, const ScriptObject& owner, float first, float second);
    bool CallFunction(const std::string& name, const ScriptObject& owner);
    bool CallFunction(const std::string& name);
    // Loads and runs a code string; false on an error (reported).
    bool RunString(const std::string& code);
    // Logs the error value on top of the stack and pops it.
    void ReportError();
    // Lua's memory count: whole kilobytes times 1024.
    LumoraEngine::u32 GetMemoryUsage() const;

    // A value reached through nested global tables by a dotted name (a.b.c; segments of at most
    // 100 characters). The reader sees the value on top of the stack; the writer pushes one. False
    // when a segment is too long or a segment before the last is not a table.
    bool GetValue(const std::string& name, const std::function<void(lua_State*)>& reader);
    bool SetValue(const std::string& name, const std::function<void(lua_State*)>& writer);
    // Typed forms: an absent or non-text string reads as empty; numbers as floats.
    bool GetString(const std::string& name, std::string& text);
    bool GetNumber(const std::string& name, float& number);
    bool SetString(const std::string& name, const std::string& text);
    bool SetNumber(const std::string& name, float number);

    // A C++ exception caught inside a C function that Lua called (none may cross Lua's frames): the
    // function ends with a Lua error, and the exception is thrown again once the script's
    // protected call has returned, so a fatal error still ends the run.
    static void KeepException(std::exception_ptr error);

    // Pushes an object as a tolua++ user type; a type name the state never registered is logged and
    // nothing is pushed (false).
    static bool PushUserType(lua_State* state, void* object, const char* typeName);

    // The file manager's base folder + "\" removed wherever it occurs, then a leading ".\".
    static std::string MakeRelativePath(const std::string& path);

private:
    struct LoadedScript {
        std::string path;
        std::string bytes;
    };

    void LoadScriptFile(const std::string& path);
    void InstallPackageLoaders();
    void CollectGlobalFunctions();
    bool CallPushed(int argumentCount);
    // A fatal error kept while Lua ran (a module that could not be read) ends the run now.
    void ThrowPendingFatal();

    static int PackageLoader(lua_State* state);
    static int ModuleRefusal(lua_State* state);
    static int RefuseLoadFile(lua_State* state);
    static int RefuseDoFile(lua_State* state);
    // The module search without Lua calls: the first template (of package.path or cpath) whose
    // file exists; true when found (candidate and its relative form kept), else the "no file"
    // lines are kept.
    bool FindModule(const char* name, const char* templates, const char* field);
    // Reads the found module's text; false on a file error (kept for ThrowPendingFatal).
    bool ReadModule();
    // Logging from inside Lua's frames: never throws.
    static void LogSafely(int level, const std::wstring& text);

    std::string m_mainPath;
    std::vector<std::string> m_extraPaths;
    ScriptInitialiserBase* m_initialiser = nullptr;
    lua_State* m_state = nullptr;
    std::vector<std::unique_ptr<LoadedScript>> m_scripts;
    std::set<std::string> m_functions;

    // Work areas of the C functions that Lua calls (alive outside their frames, so a Lua error
    // skips no destructor).
    std::string m_packagePath;
    std::string m_moduleText;
    std::string m_moduleChunkName;
    std::string m_moduleRelative;
    std::string m_moduleMessage;
    std::wstring m_pendingFatal;
    bool m_hasPendingFatal = false;
};

} // namespace GameTools
