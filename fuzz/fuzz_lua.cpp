// Lua source through the script host: the first byte of the input chooses a level script of the
// demo tree (the garden's, the study's or the attic's), the rest replaces it. The level is played
// as the game plays it, so the script runs in the host with the scene player's module, the game's
// module "TheGame", "_storage" and "_lumora_engine" bound, and its "init", "update" and event
// functions are called over a few frames.
//
// The target's own Lua sandbox (an instruction and an allocation budget per input, a memory ceiling
// and no os functions that reach outside the process) is put in place where the host opens the os
// library, in every state made while an input of this target runs (the replay program holds the other
// targets too, whose states keep the plain library).

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "fuzz/FuzzGame.h"
#include "fuzz/GameInputs.h"

namespace {

// Lua instructions per input, bytes of all Lua states together, and bytes Lua may ask for in one
// input (a library function such as string.rep runs without instructions of its own).
constexpr long kInstructionBudget = 20'000'000;
constexpr long kMemoryCeiling = 64L << 20;
constexpr long kAllocationBudget = 128L << 20;
constexpr int kHookEvery = 1000;
long g_instructionsLeft = kInstructionBudget;
long g_luaBytes = 0;
long g_allocationsLeft = kAllocationBudget;
bool g_sandbox = false;

void CountHook(lua_State* state, lua_Debug*)
{
    g_instructionsLeft -= kHookEvery;
    if (g_instructionsLeft < 0) {
        luaL_error(state, "fuzz: instruction budget spent");
    }
}

void* LimitedAlloc(void*, void* block, std::size_t oldSize, std::size_t newSize)
{
    if (newSize == 0) {
        // Blocks made before the sandbox came in are freed here too: the count never goes below 0.
        g_luaBytes = std::max(0L, g_luaBytes - static_cast<long>(block != nullptr ? oldSize : 0));
        std::free(block);
        return nullptr;
    }
    const long grow = static_cast<long>(newSize) - static_cast<long>(block != nullptr ? oldSize : 0);
    if (grow > 0 && (g_luaBytes + grow > kMemoryCeiling || grow > g_allocationsLeft)) {
        return nullptr;
    }
    void* moved = std::realloc(block, newSize);
    if (moved != nullptr) {
        g_luaBytes += grow;
        g_allocationsLeft -= std::max(0L, grow);
    }
    return moved;
}

} // namespace

// The host opens the os library in every state it makes: the sandbox goes in with it.
extern "C" int luaopen_os(lua_State* state)
{
    using Open = int (*)(lua_State*);
    static const Open open = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "luaopen_os"));
    const int results = open(state);
    if (!g_sandbox) {
        return results;
    }
    for (const char* name : {"execute", "exit", "remove", "rename", "tmpname", "getenv", "setlocale"}) {
        lua_pushnil(state);
        lua_setfield(state, -2, name);
    }
    lua_sethook(state, CountHook, LUA_MASKCOUNT, kHookEvery);
    lua_setallocf(state, LimitedAlloc, nullptr);
    return results;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    g_instructionsLeft = kInstructionBudget;
    g_allocationsLeft = kAllocationBudget;
    g_sandbox = true;
    const char* const* script = FuzzSupport::kLevelScripts[data[0] % FuzzSupport::kLevelScriptCount];
    FuzzSupport::PlayPlaceWithFile(script[0], data + 1, size - 1, script[1], 4, false);
    g_sandbox = false;
    return 0;
}
