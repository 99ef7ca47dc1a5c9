#pragma once

#include "scene/ScenePlayerCreatorBase.h"

namespace GUITools {
class GUITextTool;
}

namespace TheGame {

class LuaEventListenerManager;
class LuaScriptInitialiser;

// The level's scene player creator: embedded scenes also tell the script-event listeners when they
// come ("on_enter") and go ("on_exit", their listeners and handles end).
class ScenePlayerCreator : public SceneTools::ScenePlayerCreatorBase {
public:
    ScenePlayerCreator(GameTools::DataKeeper* dataKeeper, GUITools::GUITextTool* texts,
                       GameTools::GameSoundManager* sounds, SceneTools::SceneVariableManager* variables,
                       GameFramework::ProfileBase* profile, LuaScriptInitialiser* initialiser,
                       LuaEventListenerManager* listeners);
    ~ScenePlayerCreator() override;

    // As the base's, with the new scene known to the scripts while they load.
    SceneTools::ScenePlayer* CreateScene(const std::string& name, const std::string& sceneFile,
                                         LumoraEngine::GUIWindow* parentWindow, SceneTools::SceneEventManager* events,
                                         SceneTools::SceneEffectsFactoryBase* effectsFactory, bool driven) override;
    void OnSceneDestroyed(SceneTools::ScenePlayer* player) override;
    void OnSceneCreated(SceneTools::ScenePlayer* player) override;

private:
    LuaEventListenerManager* m_listeners = nullptr;
    LuaScriptInitialiser* m_luaInitialiser = nullptr;
};

} // namespace TheGame
