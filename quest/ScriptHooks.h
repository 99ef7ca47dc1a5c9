#pragma once

#include <string>

namespace SceneTools {
class ScenePlayer;
}

namespace QuestEngine {

// "ON_CLICK_" + the layer's path with every "/" written as "___".
std::string ClickHookName(const std::string& layerPath);

// Calls the function when the scene's scripts define it; answers whether they did.
bool CallScriptHook(SceneTools::ScenePlayer& player, const std::string& function);

} // namespace QuestEngine
