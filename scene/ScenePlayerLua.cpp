#include "scene/ScenePlayerLua.h"

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "gametools/LuaScript.h"

namespace SceneTools {

int RegisterLuaBinding(lua_State* state)
{
    tolua_SceneTools_open(state);
    return 0;
}

void InstallLuaBinding()
{
    GameTools::LuaScript::SetBindingHook(&RegisterLuaBinding);
}

const char* LuaWrite(const char* text)
{
    // Called from Lua's frames: nothing may be thrown through them.
    try {
        if (LumoraEngine::MessageManager* log = LumoraEngine::MessageManager::Instance()) {
            log->Log(LumoraEngine::StringToWide(text != nullptr ? text : ""));
        }
    } catch (...) {
    }
    return text;
}

} // namespace SceneTools
