/*
 * Helpers for Lua script tests. `ScriptHost` owns a `DataFolder` for the script files, writes text
 * or raw bytes into it, builds a `LuaScript` from a main path, and gathers or clears logged
 * messages. `CompileChunk` produces precompiled bytecode with a throwaway Lua state.
 */
#include "gametools/support/ScriptHost.h"

#include <lua.hpp>

#include "engine/core/MessageManager.h"

namespace GameToolsTest {

using LumoraEngine::MessageManager;

namespace {

// Converts backslashes to forward slashes so names written in data-tree style resolve to native
// paths in the scratch folder.
std::string NativeName(std::string path)
{
    for (char& c : path) {
        if (c == '\\') {
            c = '/';
        }
    }
    return path;
}

} // namespace

ScriptHost::ScriptHost(const std::string& name) : data(name)
{
    // Clearing here makes `Logged` report only messages produced during this test.
    ClearLog();
}

void ScriptHost::Write(const std::string& path, const std::string& text) const
{
    data.Scratch().Write(NativeName(path), text);
}

void ScriptHost::WriteBytes(const std::string& path, const std::string& bytes) const
{
    data.Scratch().WriteBytes(NativeName(path), std::vector<LumoraEngine::u8>(bytes.begin(), bytes.end()));
}

std::unique_ptr<GameTools::LuaScript> ScriptHost::Load(const std::string& mainPath,
                                                       GameTools::ScriptInitialiserBase* initialiser,
                                                       const std::vector<std::string>& extra) const
{
    // Note that the argument order differs from this method's: the extra file list comes before
    // the initialiser.
    return std::make_unique<GameTools::LuaScript>(mainPath, extra, initialiser);
}

std::wstring ScriptHost::Logged()
{
    std::wstring all;
    const MessageManager* log = MessageManager::Instance();
    for (LumoraEngine::u32 i = 0; i < log->GetMessageCount(); ++i) {
        all += log->GetMessage(i).text + L"\n";
    }
    return all;
}

void ScriptHost::ClearLog()
{
    MessageManager::Instance()->ClearMessages();
}

// Returns an empty string when the code fails to compile, since nothing is dumped.
std::string CompileChunk(const std::string& code, const std::string& chunkName)
{
    std::string bytes;
    lua_State* state = luaL_newstate();
    if (luaL_loadbuffer(state, code.data(), code.size(), chunkName.c_str()) == 0) {
        lua_dump(
            state,
            [](lua_State*, const void* p, size_t size, void* out) {
                // The writer appends each piece of bytecode to the string and returns 0 so that
                // dumping continues.
                static_cast<std::string*>(out)->append(static_cast<const char*>(p), size);
                return 0;
            },
            &bytes);
    }
    // The state is closed whether or not loading succeeded.
    lua_close(state);
    return bytes;
}

} // namespace GameToolsTest
