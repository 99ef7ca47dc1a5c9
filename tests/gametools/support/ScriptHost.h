#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gametools/LuaScript.h"
#include "gametools/ScriptInitialiserBase.h"
#include "gametools/support/DataFolder.h"

struct lua_State;

// The binding tolua++ generates from ScriptTestOwner.pkg.
int tolua_ScriptTestOwner_open(lua_State* state);

namespace GameToolsTest {

// A data tree for scripts under "data\scenes\x\", with the log's messages cleared at the start.
class ScriptHost {
public:
    explicit ScriptHost(const std::string& name);

    // Writes a text file of the data tree ("\" or "/" between names).
    void Write(const std::string& path, const std::string& text) const;
    void WriteBytes(const std::string& path, const std::string& bytes) const;
    std::unique_ptr<GameTools::LuaScript> Load(const std::string& mainPath, GameTools::ScriptInitialiserBase* initialiser = nullptr,
                                               const std::vector<std::string>& extra = {}) const;
    // Every message logged since the start (or the last Clear), one a line.
    static std::wstring Logged();
    static void ClearLog();

    DataFolder data;
};

// Precompiled bytecode of a chunk, as this build's Lua writes it.
std::string CompileChunk(const std::string& code, const std::string& chunkName);

} // namespace GameToolsTest
