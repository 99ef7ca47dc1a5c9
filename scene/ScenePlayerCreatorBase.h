#pragma once

#include <string>

namespace LumoraEngine {
class GUIWindow;
}

namespace GameFramework {
class ProfileBase;
}

namespace GameTools {
class DataKeeper;
class GameSoundManager;
class ScriptInitialiserBase;
} // namespace GameTools

namespace SceneTools {

class SceneEffectsFactoryBase;
class SceneEventManager;
class ScenePlayer;
class SceneVariableManager;

// Makes scene players with the settings every scene of a level shares, and is told when a player it
// made for an embedded scene comes and goes. The state keeper is the profile (the quest engine's
// implements its scene-state operations). Nothing here is owned.
class ScenePlayerCreatorBase {
public:
    ScenePlayerCreatorBase(GameTools::DataKeeper* dataKeeper, void* layerContext, GameTools::GameSoundManager* soundOutput,
                           SceneVariableManager* variables, GameFramework::ProfileBase* stateKeeper,
                           GameTools::ScriptInitialiserBase* initialiser);
    ScenePlayerCreatorBase(const ScenePlayerCreatorBase&) = delete;
    ScenePlayerCreatorBase& operator=(const ScenePlayerCreatorBase&) = delete;
    virtual ~ScenePlayerCreatorBase();

    // A new player, not started, named as given. With a script initialiser its scripts are read at
    // once (an exception there is fatal); without, at its first Start.
    virtual ScenePlayer* CreateScene(const std::string& name, const std::string& sceneFile,
                                     LumoraEngine::GUIWindow* parentWindow, SceneEventManager* events,
                                     SceneEffectsFactoryBase* effectsFactory, bool driven);
    // The state keeper stores the player's snapshot under its dotted name (s/a/b gives s.a.b).
    virtual void OnSceneDestroyed(ScenePlayer* player);
    // The state keeper restores the snapshot of the player's dotted name.
    virtual void OnSceneCreated(ScenePlayer* player);

    // The player's name as the state keeper knows it: wide, every "/" replaced by ".".
    static std::wstring GetStateName(const ScenePlayer& player);

    GameTools::DataKeeper* GetDataKeeper() const { return m_dataKeeper; }
    void* GetLayerContext() const { return m_layerContext; }
    GameTools::GameSoundManager* GetSoundOutput() const { return m_soundOutput; }
    SceneVariableManager* GetVariableManager() const { return m_variables; }
    GameFramework::ProfileBase* GetStateKeeper() const { return m_stateKeeper; }
    GameTools::ScriptInitialiserBase* GetScriptInitialiser() const { return m_initialiser; }

private:
    GameTools::DataKeeper* m_dataKeeper = nullptr;
    void* m_layerContext = nullptr;
    GameTools::GameSoundManager* m_soundOutput = nullptr;
    SceneVariableManager* m_variables = nullptr;
    GameFramework::ProfileBase* m_stateKeeper = nullptr;
    GameTools::ScriptInitialiserBase* m_initialiser = nullptr;
};

} // namespace SceneTools
