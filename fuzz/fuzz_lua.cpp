// Lua source through the script host: the first byte of the input chooses a level script of the
// demo tree (the garden's, the study's or the attic's, or the garden's over the scene of every layer
// kind of SceneKinds.h and the resources of the whole tree), the rest replaces it. The level is
// played as the game plays it, so the script runs in the host with the scene player's module, the
// game's module "TheGame", "_storage" and "_lumora_engine" bound, and its "init", "update" and event
// functions are called over some frames while the pointer moves over the scene, clicks and a key goes
// down and up. fuzz/lua.dict holds the names of the interface, so the fuzzer mutates calls rather than
// only bytes.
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

#include <SDL.h>

#include "fuzz/FuzzGame.h"
#include "fuzz/GameInputs.h"
#include "fuzz/SceneKinds.h"

namespace {

// Lua instructions per input, bytes of all Lua states together, and bytes Lua may ask for in one
// input (a library function such as string.rep runs without instructions of its own).
constexpr long kInstructionBudget = 20'000'000;
constexpr std::size_t kMemoryCeiling = std::size_t{64} << 20;
constexpr std::size_t kAllocationBudget = std::size_t{128} << 20;
constexpr int kHookEvery = 1000;
long g_instructionsLeft = kInstructionBudget;
std::size_t g_luaBytes = 0;
std::size_t g_allocationsLeft = kAllocationBudget;
bool g_sandbox = false;

void CountHook(lua_State* state, lua_Debug*)
{
    g_instructionsLeft -= kHookEvery;
    if (g_instructionsLeft < 0) {
        luaL_error(state, "fuzz: instruction budget spent");
    }
}

// Sizes stay unsigned: any request beyond the budgets, up to the largest size_t, is refused, which
// Lua answers with a memory error.
void* LimitedAlloc(void*, void* block, std::size_t oldSize, std::size_t newSize)
{
    const std::size_t held = block != nullptr ? oldSize : 0;
    if (newSize == 0) {
        // Blocks made before the sandbox came in are freed here too: the count never goes below 0.
        g_luaBytes -= std::min(g_luaBytes, held);
        std::free(block);
        return nullptr;
    }
    const std::size_t grow = newSize > held ? newSize - held : 0;
    if (grow > kMemoryCeiling - std::min(g_luaBytes, kMemoryCeiling) || grow > g_allocationsLeft) {
        return nullptr;
    }
    void* moved = std::realloc(block, newSize);
    if (moved != nullptr) {
        g_luaBytes = grow > 0 ? g_luaBytes + grow : g_luaBytes - std::min(g_luaBytes, held - newSize);
        g_allocationsLeft -= grow;
    }
    return moved;
}

// Over the scene of every layer kind the pointer visits the text label, the gate (clicked twice),
// the button and the check box, and a key goes down and up; the other levels get the clicks too.
void Drive(FuzzSupport::LevelRun&, int frame)
{
    struct Step {
        float x, y;
        int button; // 1 down, 2 up, 0 none
    };
    static const Step steps[] = {{350, 270, 0}, {688, 340, 0}, {688, 340, 1}, {688, 340, 2},
                                 {760, 68, 1},  {760, 68, 2},  {916, 56, 1},  {916, 56, 2},
                                 {688, 340, 1}, {688, 340, 2}, {20, 20, 0}};
    if (frame < 0 || frame >= static_cast<int>(sizeof(steps) / sizeof(steps[0]))) {
        return;
    }
    const Step& step = steps[frame];
    FuzzSupport::InjectPointer(step.x, step.y);
    if (step.button != 0) {
        FuzzSupport::InjectLeftButton(step.button == 1);
    }
    if (frame == 4 || frame == 6) {
        FuzzSupport::InjectKey(SDL_SCANCODE_SPACE, frame == 4);
    }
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
    const FuzzSupport::LevelScript& script = FuzzSupport::kLevelScripts[data[0] % FuzzSupport::kLevelScriptCount];
    // The scene of every layer kind names resources of the whole tree.
    const bool everyKind = script.everyKindScene != nullptr;
    if (everyKind) {
        static const bool added = [] {
            FuzzSupport::AddEveryKindFiles("data/scenes/garden");
            return true;
        }();
        (void)added;
        FuzzSupport::ReplaceFile(script.everyKindScene, reinterpret_cast<const std::uint8_t*>(FuzzSupport::kEveryKindScene),
                                 sizeof(FuzzSupport::kEveryKindScene) - 1);
    }
    FuzzSupport::PlayLevelsOverAllResources(everyKind);
    FuzzSupport::PlayPlaceWithFile(script.script, data + 1, size - 1, script.place, 12, false, Drive);
    FuzzSupport::PlayLevelsOverAllResources(false);
    if (everyKind) {
        FuzzSupport::RestoreFile(script.everyKindScene);
    }
    g_sandbox = false;
    return 0;
}
