/*
 * Builds click hook names from layer paths and calls a scene script function only when the scene
 * defines it, so a missing hook gives false instead of a call.
 */
#include "quest/ScriptHooks.h"

#include "scene/ScenePlayer.h"

namespace QuestEngine {

std::string ClickHookName(const std::string& layerPath)
{
    std::string name = "ON_CLICK_";
    for (const char c : layerPath) {
        if (c == '/') {
            // For example "room/door" becomes "ON_CLICK_room___door".
            name += "___";
        } else {
            name += c;
        }
    }
    return name;
}

bool CallScriptHook(SceneTools::ScenePlayer& player, const std::string& function)
{
    if (!player.HasScriptFunction(function)) {
        return false;
    }
    player.CallScriptFunction(function);
    return true;
}

} // namespace QuestEngine
