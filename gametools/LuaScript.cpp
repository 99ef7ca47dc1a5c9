/*
 * Builds a restricted Lua 5.1 state for one main script and its extra scripts. Open loads a chosen
 * set of standard libraries, an optional binding hook and the initialiser's bindings. It then
 * replaces the file and chunk loaders with text-only or logging versions and installs module
 * searchers that read through the file manager. Finally it runs the extra scripts, then the main
 * one, and records the global functions. The callers then invoke functions with an owner object or
 * read and write values by dotted name. Lua errors are logged by ReportError, while fatal file
 * errors and kept exceptions are raised by ThrowPendingFatal once the protected call has returned.
 */
#include "gametools/LuaScript.h"

#include <lua.hpp>
#include <tolua++.h>
#include <utility>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileBinary.h"
#include "engine/files/FileManager.h"
#include "engine/files/FileSystem.h"
#include "engine/files/FileTextual.h"
#include "gametools/ScriptInitialiserBase.h"

// Lua errors are long jumps. Wherever Lua may raise one (a C function Lua calls, a protected
// trampoline), no object with a destructor is alive in that frame and no C++ exception leaves it:
// the C functions keep their texts in the script object and catch everything around C++ work.

namespace GameTools {

using LumoraEngine::FileError;
using LumoraEngine::FileManager;
using LumoraEngine::MessageManager;

namespace {

// Shared by every LuaScript on this process; it must be set before a script is constructed for
// Open to run it.
LuaScript::BindingHook g_bindingHook = nullptr;
// One Lua state runs at a time on a thread; an exception kept inside one call is thrown when that
// call's protected call returns.
thread_local std::exception_ptr g_keptException;

// SplitDotted rejects a dotted name when any segment is longer than this.
constexpr size_t MaxSegmentLength = 100;
// The length of the prefix compared between a .luc file and NativeBytecodeHeader.
constexpr size_t BytecodeHeaderSize = 12;

// The header of bytecode this build's Lua writes (signature, version, format, byte order and the
// sizes of int, size_t, instruction and number).
const std::string& NativeBytecodeHeader()
{
    // Built on first use by compiling the chunk "return" in a fresh state and dumping it. If the
    // state or the load fails, the header stays empty and no .luc file passes the comparison.
    static const std::string header = [] {
        std::string dump;
        if (lua_State* state = luaL_newstate()) {
            if (luaL_loadstring(state, "return") == 0) {
                lua_dump(
                    state,
                    [](lua_State*, const void* bytes, size_t size, void* out) {
                        // Each dumped piece is appended; returning 0 lets lua_dump go on.
                        static_cast<std::string*>(out)->append(static_cast<const char*>(bytes), size);
                        return 0;
                    },
                    &dump);
            }
            lua_close(state);
        }
        return dump.substr(0, BytecodeHeaderSize);
    }();
    return header;
}

// Lua 5.1 runs bytecode without verifying it: a crafted chunk reads and writes memory at will. So
// bytecode runs only from a precompiled twin (an install file, as trusted as the program) whose
// header is this build's; script sources, modules, RunString, "loadstring" and "load" take text only.
constexpr const char* BinaryChunkRefused = "precompiled chunks are refused";

bool IsBinaryChunk(const char* bytes, size_t size)
{
    // Checks only the first byte, matching how Lua's loader tells a binary chunk from text.
    return size > 0 && bytes[0] == LUA_SIGNATURE[0];
}

// luaL_loadbuffer for text chunks: a binary one leaves the refusal on the stack as a syntax error.
int LoadText(lua_State* state, const char* bytes, size_t size, const char* name)
{
    if (IsBinaryChunk(bytes, size)) {
        lua_pushstring(state, BinaryChunkRefused);
        // Mirrors luaL_loadbuffer's failure form (status plus message on top), so callers report
        // it like any syntax error.
        return LUA_ERRSYNTAX;
    }
    return luaL_loadbuffer(state, bytes, size, name);
}

// "loadstring" (text [, chunk name]) for text chunks.
int LoadStringText(lua_State* state)
{
    size_t size = 0;
    const char* text = luaL_checklstring(state, 1, &size);
    // As with the standard loadstring, the chunk name defaults to the text itself.
    const char* name = luaL_optstring(state, 2, text);
    if (LoadText(state, text, size, name) == 0) {
        return 1;
    }
    // The failure result is nil followed by the message, the pair the standard loadstring returns.
    lua_pushnil(state);
    lua_insert(state, -2);
    return 2;
}

// The pieces of "load": the function at stack slot 1 gives them, slot 3 keeps the last; the first
// piece decides whether the chunk is binary, as Lua's parser does.
const char* ReadTextPiece(lua_State* state, void* first, size_t* size)
{
    // Called by the parser from inside lua_load; it needs room for the reader function and its
    // result.
    luaL_checkstack(state, 2, "too many nested functions");
    lua_pushvalue(state, 1);
    lua_call(state, 0, 1);
    if (lua_isnil(state, -1)) {
        *size = 0;
        return nullptr;
    }
    if (!lua_isstring(state, -1)) {
        luaL_error(state, "reader function must return a string");
    }
    // Keeping the piece in slot 3 holds a reference to it, so the returned pointer stays valid
    // while the parser reads it.
    lua_replace(state, 3);
    const char* piece = lua_tolstring(state, 3, size);
    // Only the first piece decides; the flag is cleared even for an empty piece.
    if (*static_cast<bool*>(first)) {
        *static_cast<bool*>(first) = false;
        if (IsBinaryChunk(piece, *size)) {
            lua_pushstring(state, BinaryChunkRefused);
            lua_error(state);
        }
    }
    return piece;
}

// "load" (reader function [, chunk name]) for text chunks.
int LoadPiecesText(lua_State* state)
{
    const char* name = luaL_optstring(state, 2, "=(load)");
    luaL_checktype(state, 1, LUA_TFUNCTION);
    // Fixes the stack at three slots so that ReadTextPiece can use slot 3 and a missing name
    // argument reads as nil.
    lua_settop(state, 3);
    bool first = true;
    if (lua_load(state, ReadTextPiece, &first, name) == 0) {
        return 1;
    }
    lua_pushnil(state);
    lua_insert(state, -2);
    return 2;
}

FileManager& Files()
{
    FileManager* files = FileManager::Instance();
    if (files == nullptr) {
        // Throws rather than returning null. Every caller inside Lua frames catches it.
        throw FileError(L"LuaScript: there is no file manager");
    }
    return *files;
}

std::wstring Wide(const std::string& text)
{
    return LumoraEngine::StringToWide(text);
}

} // namespace

LuaScript::LuaScript(const std::string& mainPath, const std::vector<std::string>& extraPaths,
                     ScriptInitialiserBase* initialiser)
    : m_mainPath(mainPath), m_extraPaths(extraPaths), m_initialiser(initialiser)
{
    // A failure while opening closes the partly built state before the exception leaves the
    // constructor.
    try {
        Open();
    } catch (...) {
        Close();
        throw;
    }
}

LuaScript::~LuaScript()
{
    Close();
}

void LuaScript::SetBindingHook(BindingHook hook)
{
    g_bindingHook = hook;
}

void LuaScript::LogSafely(int level, const std::wstring& text)
{
    try {
        if (MessageManager* log = MessageManager::Instance()) {
            // Level 3 logs an error, level 2 a warning, anything else a plain message. Nothing
            // escapes, so Lua C functions may call it.
            if (level == 3) {
                log->LogError(text);
            } else if (level == 2) {
                log->LogWarning(text);
            } else {
                log->Log(text);
            }
        }
    } catch (...) {
    }
}

void LuaScript::Close()
{
    if (m_state != nullptr) {
        // The initialiser forgets the state before lua_close frees it.
        if (m_initialiser != nullptr) {
            m_initialiser->UnregisterState(m_state);
        }
        lua_close(m_state);
        m_state = nullptr;
    }
    // Clears every piece of per-state data, so the same object can be opened again.
    m_scripts.clear();
    m_functions.clear();
    m_hasPendingFatal = false;
    m_pendingFatal.clear();
}

void LuaScript::Open()
{
    // Reopening first discards any previous state.
    Close();
    m_state = luaL_newstate();
    if (m_state == nullptr) {
        MessageManager::Instance()->LogFatal(L"Error open virtual machine lua");
    }
    lua_State* state = m_state;

    // Standard libraries, each opened by its function with its name; no io and no debug.
    static const luaL_Reg libraries[] = {{"", luaopen_base},           {LUA_LOADLIBNAME, luaopen_package},
                                         {LUA_TABLIBNAME, luaopen_table}, {LUA_OSLIBNAME, luaopen_os},
                                         {LUA_STRLIBNAME, luaopen_string}, {LUA_MATHLIBNAME, luaopen_math}};
    // Each opener runs through lua_pcall with its library name as the argument, the name being
    // empty for the base library. The io and debug libraries are never opened.
    for (const luaL_Reg& library : libraries) {
        lua_pushcfunction(state, library.func);
        lua_pushstring(state, library.name);
        if (lua_pcall(state, 1, 0, 0) != 0) {
            ReportError();
        }
    }

    // The scene player's interface, installed by the scene layer.
    if (g_bindingHook != nullptr) {
        // The hook runs protected with no arguments, and a Lua error from it is logged, not
        // thrown.
        lua_pushcfunction(state, g_bindingHook);
        if (lua_pcall(state, 0, 0, 0) != 0) {
            ReportError();
        }
    }

    // The initialiser's bindings and globals exist before any script runs.
    if (m_initialiser != nullptr) {
        // The context carries the initialiser's outcome out of the protected call. Exceptions are
        // caught inside, so none crosses Lua frames, and the error is thrown here after lua_cpcall
        // has returned.
        struct Context {
            LuaScript* self;
            bool failed;
            std::wstring message;
        } context{this, false, {}};
        const int status = lua_cpcall(
            state,
            [](lua_State* L) -> int {
                auto* c = static_cast<Context*>(lua_touserdata(L, 1));
                // Removes the light userdata, so the initialiser starts on an empty stack.
                lua_settop(L, 0);
                try {
                    c->self->m_initialiser->RegisterState(L);
                    c->self->m_initialiser->InitVariables(L);
                } catch (const LumoraEngine::Error& error) {
                    c->failed = true;
                    c->message = error.GetMessage();
                } catch (...) {
                    c->failed = true;
                    c->message = L"LuaScript: the script initialiser failed";
                }
                return 0;
            },
            &context);
        if (status != 0) {
            ReportError();
        }
        if (context.failed) {
            throw LumoraEngine::Error(context.message);
        }
    }

    // "loadfile" and "dofile" only log, "loadstring" and "load" take text only; C modules are refused
    // by the package loaders below.
    if (lua_cpcall(
            state,
            [](lua_State* L) -> int {
                // Installed after the initialiser, so these definitions replace any the
                // initialiser set under the same names.
                lua_pushcfunction(L, RefuseLoadFile);
                lua_setglobal(L, "loadfile");
                lua_pushcfunction(L, RefuseDoFile);
                lua_setglobal(L, "dofile");
                lua_pushcfunction(L, LoadStringText);
                lua_setglobal(L, "loadstring");
                lua_pushcfunction(L, LoadPiecesText);
                lua_setglobal(L, "load");
                return 0;
            },
            nullptr) != 0) {
        ReportError();
    }

    // Replaces print and assert with functions that do nothing; a failure here is only logged.
    if (luaL_loadstring(state, "print = function () end\n assert = function () end\n") != 0 ||
        lua_pcall(state, 0, 0, 0) != 0) {
        const char* message = lua_tostring(state, -1);
        const std::string text = message != nullptr ? message : "";
        lua_pop(state, 1);
        MessageManager::Instance()->LogError(L"Lua luaL_dostring error: " + Wide(text));
    }

    // Searchers come first so that require works in every script. Extra scripts run before the
    // main one, and functions are collected once all have run.
    InstallPackageLoaders();
    for (const std::string& path : m_extraPaths) {
        LoadScriptFile(path);
    }
    LoadScriptFile(m_mainPath);
    CollectGlobalFunctions();
}

// ---------------------------------------------------------------------------------------------
// Script files

void LuaScript::LoadScriptFile(const std::string& path)
{
    // The record stays in m_scripts until Close.
    m_scripts.push_back(std::make_unique<LoadedScript>());
    LoadedScript& script = *m_scripts.back();
    script.path = path;
    bool precompiled = false;
    try {
        FileManager& files = Files();
        std::string twin = path;
        // The twin is the same path with the extension "luc".
        LumoraEngine::ChangeExtension(twin, "luc");
        if (files.Exists(twin)) {
            std::unique_ptr<LumoraEngine::FileBinary> file = files.OpenRead(twin, 0xFFFFFFFFu);
            script.bytes.resize(file->GetSize());
            file->ReadBytes(script.bytes.data(), static_cast<LumoraEngine::u32>(script.bytes.size()));
            // Accepted only when the first 12 bytes equal this build's header. A .luc file from a
            // build with a different size_t fails, and the text source runs instead.
            precompiled = script.bytes.compare(0, BytecodeHeaderSize, NativeBytecodeHeader()) == 0 &&
                          script.bytes.size() >= BytecodeHeaderSize;
            if (!precompiled) {
                // Made for another platform (sizes of int, size_t, number), or no bytecode at all.
                MessageManager::Instance()->LogWarning(L"LuaScript: precompiled script '" + Wide(twin) +
                                                       L"' does not fit this build; running '" + Wide(path) + L"'");
                script.bytes.clear();
            }
        }
        if (!precompiled) {
            std::unique_ptr<LumoraEngine::FileTextual> text = files.OpenTextRead(path, 0);
            text->ReadAll(script.bytes);
        }
    } catch (const FileError& error) {
        // A missing or unreadable script ends the run through LogFatal.
        MessageManager::Instance()->LogFatal(error.GetMessage());
    }

    // Restoring the stack afterwards drops whatever the chunk returned (LUA_MULTRET) or the error
    // left behind.
    const int base = lua_gettop(m_state);
    const char* name = script.path.c_str();
    const int loaded = precompiled ? luaL_loadbuffer(m_state, script.bytes.data(), script.bytes.size(), name)
                                   : LoadText(m_state, script.bytes.data(), script.bytes.size(), name);
    if (loaded != 0 || lua_pcall(m_state, 0, LUA_MULTRET, 0) != 0) {
        ReportError();
    }
    lua_settop(m_state, base);
    // Raised only once the stack is restored, for example a module read failure recorded during
    // require.
    ThrowPendingFatal();
}

std::string LuaScript::MakeRelativePath(const std::string& path)
{
    // Every occurrence of the base folder plus "\\" is cut out, then a leading ".\\": base
    // "C:\\game" turns "C:\\game\\data\\x.lua" into "data\\x.lua".
    std::string relative = path;
    if (FileManager* files = FileManager::Instance()) {
        const std::string base = LumoraEngine::WideToString(files->GetBaseFolder()) + "\\";
        for (size_t at = relative.find(base); !base.empty() && at != std::string::npos; at = relative.find(base, at)) {
            relative.erase(at, base.size());
        }
    }
    if (relative.compare(0, 2, ".\\") == 0) {
        relative.erase(0, 2);
    }
    return relative;
}

// ---------------------------------------------------------------------------------------------
// Modules

void LuaScript::InstallPackageLoaders()
{
    const size_t slash = m_mainPath.rfind('\\');
    // Includes the trailing backslash; it is empty when the main path has none.
    const std::string folder = slash == std::string::npos ? std::string() : m_mainPath.substr(0, slash + 1);
    const std::string common = "data\\scenes\\common\\";
    m_packagePath = folder + "?.lua;" + folder + "?\\init.lua;" + folder + "lua\\?.lua;" + folder + "lua\\?\\init.lua;" +
                    common + "?.lua;" + common + "?\\init.lua;" + common + "lua_lib\\?.lua;" + common +
                    "lua_lib\\?\\init.lua;";
    if (lua_cpcall(
            m_state,
            [](lua_State* L) -> int {
                auto* self = static_cast<LuaScript*>(lua_touserdata(L, 1));
                lua_getglobal(L, "package");
                if (!lua_istable(L, -1)) {
                    return 0;
                }
                // Slot 2 (Lua files) and slot 3 (C modules) of package.loaders become closures
                // carrying this object; the other slots stay as they are.
                lua_getfield(L, -1, "loaders");
                if (lua_istable(L, -1)) {
                    lua_pushlightuserdata(L, self);
                    lua_pushcclosure(L, PackageLoader, 1);
                    lua_rawseti(L, -2, 2);
                    lua_pushlightuserdata(L, self);
                    lua_pushcclosure(L, ModuleRefusal, 1);
                    lua_rawseti(L, -2, 3);
                }
                // Pops the loaders value, leaving package on top for the field writes below.
                lua_pop(L, 1);
                lua_pushstring(L, self->m_packagePath.c_str());
                lua_setfield(L, -2, "path");
                lua_pushstring(L, "");
                lua_setfield(L, -2, "cpath");
                // No way around the file layer to native code either.
                lua_pushnil(L);
                lua_setfield(L, -2, "loadlib");
                return 0;
            },
            this) != 0) {
        ReportError();
    }
}

bool LuaScript::FindModule(const char* name, const char* templates, const char* field)
{
    try {
        // The message gathers one "no file" line for each candidate tried; the searcher returns
        // it, and require adds it to its error text.
        m_moduleMessage.clear();
        if (templates == nullptr) {
            // Without a template string the search logs and fails with an empty message.
            LogSafely(3, L"package." + Wide(field) + L" not a string, lol");
            return false;
        }
        std::string module = name;
        // Dots become folder separators: "ui.menu" becomes "ui\\menu".
        for (char& c : module) {
            if (c == '.') {
                c = '\\';
            }
        }
        const std::string all = templates;
        size_t start = 0;
        // Splits at ';' and skips empty pieces; "<=" also takes a last piece with no ';' after it.
        while (start <= all.size()) {
            const size_t end = std::min(all.find(';', start), all.size());
            std::string candidate = all.substr(start, end - start);
            start = end + 1;
            if (candidate.empty()) {
                continue;
            }
            // Every '?' is replaced. The search resumes after the inserted name, so a '?' inside
            // the name is not expanded again.
            for (size_t at = candidate.find('?'); at != std::string::npos; at = candidate.find('?', at + module.size())) {
                candidate.replace(at, 1, module);
            }
            const std::string relative = MakeRelativePath(candidate);
            if (Files().Exists(relative)) {
                // The "@" form makes Lua report errors with the file name, while existence and
                // reading use the relative path.
                m_moduleChunkName = "@" + candidate;
                m_moduleRelative = relative;
                return true;
            }
            m_moduleMessage += "\n\tLuaScript::PackageLoader no file '" + relative + "'";
        }
    } catch (...) {
    }
    return false;
}

bool LuaScript::ReadModule()
{
    try {
        std::unique_ptr<LumoraEngine::FileTextual> text = Files().OpenTextRead(m_moduleRelative, 0);
        text->ReadAll(m_moduleText);
        return true;
    } catch (const FileError& error) {
        // Fatal, but not inside Lua's frames: thrown when the protected call has returned.
        try {
            m_pendingFatal = error.GetMessage();
            m_hasPendingFatal = true;
            m_moduleMessage = "\n\tLuaScript::PackageLoader cannot read '" + m_moduleRelative + "'";
        } catch (...) {
        }
    } catch (...) {
    }
    return false;
}

int LuaScript::PackageLoader(lua_State* state)
{
    // The upvalue holds the LuaScript pointer set by InstallPackageLoaders.
    auto* self = static_cast<LuaScript*>(lua_touserdata(state, lua_upvalueindex(1)));
    const char* name = luaL_checkstring(state, 1);
    lua_getglobal(state, "package");
    const char* templates = nullptr;
    if (lua_istable(state, -1)) {
        lua_getfield(state, -1, "path");
        if (lua_type(state, -1) == LUA_TSTRING) {
            templates = lua_tostring(state, -1);
        }
    }
    // A returned string tells require the module was not found here and is added to its error
    // message.
    if (!self->FindModule(name, templates, "path") || !self->ReadModule()) {
        lua_pushstring(state, self->m_moduleMessage.c_str());
        return 1;
    }
    // The chunk name goes below the loaded function, so on success the function on top is
    // returned. On a load failure the error is logged and popped, which leaves the chunk name on
    // top as the returned value.
    lua_pushstring(state, self->m_moduleChunkName.c_str());
    if (LoadText(state, self->m_moduleText.data(), self->m_moduleText.size(), self->m_moduleChunkName.c_str()) != 0) {
        const char* error = lua_tostring(state, -1);
        try {
            LogSafely(3, L"Failed loading module from file - " + Wide(self->m_moduleRelative) + L"; " +
                             Wide(error != nullptr ? error : ""));
        } catch (...) {
        }
        lua_pop(state, 1);
    }
    return 1;
}

int LuaScript::ModuleRefusal(lua_State* state)
{
    auto* self = static_cast<LuaScript*>(lua_touserdata(state, lua_upvalueindex(1)));
    const char* name = luaL_checkstring(state, 1);
    lua_getglobal(state, "package");
    const char* templates = nullptr;
    if (lua_istable(state, -1)) {
        lua_getfield(state, -1, "cpath");
        if (lua_type(state, -1) == LUA_TSTRING) {
            templates = lua_tostring(state, -1);
        }
    }
    try {
        // Logs the attempt and, if a file is found through cpath, an error; it always returns the
        // message, so no native module is loaded.
        LogSafely(0, L"LuaScript: Trying to load module '" + Wide(name) + L".dll'");
        if (self->FindModule(name, templates, "cpath")) {
            LogSafely(3, L"LuaScript: .dll modules not supported in a pak files - " + Wide(self->m_moduleRelative));
        }
    } catch (...) {
    }
    lua_pushstring(state, self->m_moduleMessage.c_str());
    return 1;
}

namespace {

void LogRefusedCall(const char* function, const char* argument)
{
    try {
        if (MessageManager* log = MessageManager::Instance()) {
            log->LogError(L"LuaScript: Trying to call function " + Wide(function) + L"(\"" +
                          Wide(argument != nullptr ? argument : "") + L"\"). This function not supported in a pak files");
        }
    } catch (...) {
    }
}

} // namespace

int LuaScript::RefuseLoadFile(lua_State* state)
{
    // Returns no values, so loadfile(...) yields nil in Lua.
    LogRefusedCall("loadfile", lua_tostring(state, 1));
    return 0;
}

int LuaScript::RefuseDoFile(lua_State* state)
{
    LogRefusedCall("dofile", lua_tostring(state, 1));
    return 0;
}

void LuaScript::KeepException(std::exception_ptr error)
{
    // The first kept exception wins; later ones are dropped until it is thrown.
    if (g_keptException == nullptr) {
        g_keptException = std::move(error);
    }
}

void LuaScript::ThrowPendingFatal()
{
    if (g_keptException != nullptr) {
        // The slot is cleared before rethrowing, so the next call starts empty. A kept exception
        // takes precedence over a pending fatal message.
        std::rethrow_exception(std::exchange(g_keptException, nullptr));
    }
    if (m_hasPendingFatal) {
        m_hasPendingFatal = false;
        // The flag and message are reset before LogFatal runs.
        const std::wstring message = std::move(m_pendingFatal);
        MessageManager::Instance()->LogFatal(message);
    }
}

// ---------------------------------------------------------------------------------------------
// Globals and calls

void LuaScript::CollectGlobalFunctions()
{
    m_functions.clear();
    // Under a protected call: only string keys are read, and never converted in place.
    if (lua_cpcall(
            m_state,
            [](lua_State* L) -> int {
                auto* self = static_cast<LuaScript*>(lua_touserdata(L, 1));
                lua_pushnil(L);
                // Walks the globals with lua_next. Only string keys are read, since converting a
                // key in place would break the traversal.
                while (lua_next(L, LUA_GLOBALSINDEX) != 0) {
                    if (lua_type(L, -2) == LUA_TSTRING && lua_type(L, -1) == LUA_TFUNCTION) {
                        size_t length = 0;
                        // Taking the length keeps names with embedded zero bytes whole.
                        const char* key = lua_tolstring(L, -2, &length);
                        try {
                            // A failed insert is dropped, so no C++ exception reaches Lua.
                            self->m_functions.emplace(key, length);
                        } catch (...) {
                        }
                    }
                    lua_pop(L, 1);
                }
                return 0;
            },
            this) != 0) {
        ReportError();
    }
}

bool LuaScript::HasFunction(const std::string& name) const
{
    return m_functions.count(name) != 0;
}

bool LuaScript::PushUserType(lua_State* state, void* object, const char* typeName)
{
    // tolua++ follows the type's metatable and its own box table without checking either.
    luaL_getmetatable(state, typeName);
    // Both the metatable registered under the type name and tolua's "tolua_ubox" registry table
    // must exist before tolua_pushusertype is called.
    const bool known = lua_istable(state, -1);
    lua_pop(state, 1);
    lua_getfield(state, LUA_REGISTRYINDEX, "tolua_ubox");
    const bool opened = lua_istable(state, -1);
    lua_pop(state, 1);
    if (!known || !opened) {
        LogSafely(3, L"LuaScript: '" + Wide(typeName) + L"' is not a user type of this script state");
        return false;
    }
    tolua_pushusertype(state, object, typeName);
    return true;
}

bool LuaScript::CallPushed(int argumentCount)
{
    // Without an error handler the message carries no traceback. A pending fatal is raised even
    // after a successful call.
    const bool ok = lua_pcall(m_state, argumentCount, 0, 0) == 0;
    if (!ok) {
        ReportError();
    }
    ThrowPendingFatal();
    return ok;
}

namespace {

// Pushes the function and the owner; false (stack as before) when the owner's type is unknown.
bool PushCall(lua_State* state, const std::string& name, const ScriptObject& owner)
{
    lua_getglobal(state, name.c_str());
    // Unknown owner type: the pushed function is popped, so the stack is as before.
    if (!LuaScript::PushUserType(state, owner.object, owner.typeName)) {
        lua_pop(state, 1);
        return false;
    }
    return true;
}

} // namespace

bool LuaScript::CallFunction(const std::string& name, const ScriptObject& owner, const std::string& text, float number)
{
    if (m_state == nullptr || !PushCall(m_state, name, owner)) {
        return false;
    }
    lua_pushlstring(m_state, text.data(), text.size());
    lua_pushnumber(m_state, number);
    // The stack holds the function, owner, text and number: three arguments.
    return CallPushed(3);
}

bool LuaScript::CallFunction(const std::string& name, const ScriptObject& owner, const std::string& first,
                             const std::string& second)
{
    if (m_state == nullptr || !PushCall(m_state, name, owner)) {
        return false;
    }
    lua_pushlstring(m_state, first.data(), first.size());
    lua_pushlstring(m_state, second.data(), second.size());
    return CallPushed(3);
}

bool LuaScript::CallFunction(const std::string& name, const ScriptObject& owner, const std::string& text)
{
    if (m_state == nullptr || !PushCall(m_state, name, owner)) {
        return false;
    }
    lua_pushlstring(m_state, text.data(), text.size());
    return CallPushed(2);
}

bool LuaScript::CallFunction(const std::string& name, const ScriptObject& owner, int number)
{
    if (m_state == nullptr || !PushCall(m_state, name, owner)) {
        return false;
    }
    lua_pushnumber(m_state, number);
    return CallPushed(2);
}

bool LuaScript::CallFunction(const std::string& name, const ScriptObject& owner, float first, float second)
{
    if (m_state == nullptr || !PushCall(m_state, name, owner)) {
        return false;
    }
    lua_pushnumber(m_state, first);
    lua_pushnumber(m_state, second);
    return CallPushed(3);
}

bool LuaScript::CallFunction(const std::string& name, const ScriptObject& owner)
{
    if (m_state == nullptr || !PushCall(m_state, name, owner)) {
        return false;
    }
    return CallPushed(1);
}

bool LuaScript::CallFunction(const std::string& name)
{
    if (m_state == nullptr) {
        return false;
    }
    // A missing global is pushed as nil; the call then fails, is logged by ReportError and gives
    // false.
    lua_getglobal(m_state, name.c_str());
    return CallPushed(0);
}

bool LuaScript::RunString(const std::string& code)
{
    if (m_state == nullptr) {
        return false;
    }
    // The code text itself serves as the chunk name.
    if (LoadText(m_state, code.data(), code.size(), code.c_str()) != 0) {
        ReportError();
        return false;
    }
    return CallPushed(0);
}

void LuaScript::ReportError()
{
    if (m_state == nullptr) {
        return;
    }
    const char* value = lua_tostring(m_state, -1);
    // A non-string error object is reported with a fixed placeholder text.
    const std::wstring e = Wide(value != nullptr ? value : "(error object is not a string)");
    lua_pop(m_state, 1);
    std::wstring text = L"Lua script: Error in file \"" + Wide(m_mainPath) + L"\"";
    const size_t a = e.find(L"function");
    const size_t b = e.find(L"]:");
    const size_t c = e.find(L"attempt");
    // The structured form only when the three stand in this order with room between them.
    if (a != std::wstring::npos && b != std::wstring::npos && c != std::wstring::npos && b >= a + 4 && c >= b + 4) {
        text += L" function " + e.substr(a, b - 4 - a) + L" line " + e.substr(b + 2, c - 2 - (b + 2)) + L" " + e.substr(c);
    } else {
        text += L" " + e;
    }
    MessageManager::Instance()->LogError(text);
}

LumoraEngine::u32 LuaScript::GetMemoryUsage() const
{
    // LUA_GCCOUNT counts kilobytes, whole ones only, so multiplying by 1024 gives bytes.
    return m_state == nullptr ? 0 : static_cast<LumoraEngine::u32>(lua_gc(m_state, LUA_GCCOUNT, 0)) * 1024u;
}

// ---------------------------------------------------------------------------------------------
// Values by dotted name

namespace {

// Shared between the callers and DottedTrampoline: reached means the path was walked and the
// callback ran, failed means the callback threw.
struct DottedAccess {
    std::vector<std::string> segments;
    const std::function<void(lua_State*)>* callback = nullptr;
    bool write = false;
    bool reached = false;
    bool failed = false;
};

bool SplitDotted(const std::string& name, std::vector<std::string>& segments)
{
    // "a.b.c" gives a, b, c; "a..b" keeps an empty middle segment; no dot gives the whole name.
    size_t start = 0;
    for (;;) {
        const size_t dot = name.find('.', start);
        const std::string segment = name.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (segment.size() > MaxSegmentLength) {
            return false;
        }
        segments.push_back(segment);
        if (dot == std::string::npos) {
            return true;
        }
        start = dot + 1;
    }
}

int DottedTrampoline(lua_State* L)
{
    auto* access = static_cast<DottedAccess*>(lua_touserdata(L, 1));
    // Starts at the globals table and descends through every segment but the last; a non-table on
    // the way returns with reached still false.
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    const size_t last = access->segments.size() - 1;
    for (size_t i = 0; i < last; ++i) {
        lua_getfield(L, -1, access->segments[i].c_str());
        if (!lua_istable(L, -1)) {
            return 0;
        }
        // Drops the parent, so only the current table stays on the stack.
        lua_remove(L, -2);
    }
    if (!access->write) {
        // For a read, the callback finds the value at -1. For a write, the callback pushes the new
        // value, which lua_setfield stores into the table at -2.
        lua_getfield(L, -1, access->segments[last].c_str());
    }
    try {
        (*access->callback)(L);
    } catch (...) {
        // The callback is C++ code inside a protected frame, so its exceptions are caught here.
        access->failed = true;
        return 0;
    }
    if (access->write) {
        lua_setfield(L, -2, access->segments[last].c_str());
    }
    access->reached = true;
    return 0;
}

} // namespace

bool LuaScript::GetValue(const std::string& name, const std::function<void(lua_State*)>& reader)
{
    DottedAccess access;
    if (m_state == nullptr || !SplitDotted(name, access.segments)) {
        return false;
    }
    access.callback = &reader;
    const int base = lua_gettop(m_state);
    if (lua_cpcall(m_state, DottedTrampoline, &access) != 0) {
        ReportError();
    }
    // Restores the stack whatever the trampoline left on it.
    lua_settop(m_state, base);
    // True only when the path was reached and the callback finished.
    return access.reached && !access.failed;
}

bool LuaScript::SetValue(const std::string& name, const std::function<void(lua_State*)>& writer)
{
    DottedAccess access;
    if (m_state == nullptr || !SplitDotted(name, access.segments)) {
        return false;
    }
    access.callback = &writer;
    access.write = true;
    const int base = lua_gettop(m_state);
    if (lua_cpcall(m_state, DottedTrampoline, &access) != 0) {
        ReportError();
    }
    lua_settop(m_state, base);
    return access.reached && !access.failed;
}

bool LuaScript::GetString(const std::string& name, std::string& text)
{
    return GetValue(name, [&text](lua_State* L) {
        size_t length = 0;
        // Only real strings are read, so a number is not converted in place and gives empty text,
        // as other types do.
        const char* value = lua_type(L, -1) == LUA_TSTRING ? lua_tolstring(L, -1, &length) : nullptr;
        text.assign(value != nullptr ? value : "", length);
    });
}

bool LuaScript::GetNumber(const std::string& name, float& number)
{
    // lua_tonumber gives 0 for a value that is neither a number nor a numeric string.
    return GetValue(name, [&number](lua_State* L) { number = static_cast<float>(lua_tonumber(L, -1)); });
}

bool LuaScript::SetString(const std::string& name, const std::string& text)
{
    return SetValue(name, [&text](lua_State* L) { lua_pushlstring(L, text.data(), text.size()); });
}

bool LuaScript::SetNumber(const std::string& name, float number)
{
    return SetValue(name, [number](lua_State* L) { lua_pushnumber(L, number); });
}

} // namespace GameTools
