#pragma once

#include <string>

namespace LumoraEngine {
class GUIWindow;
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

// Keeps scene snapshots by name across the life of embedded scenes. The quest engine's profile
// implements it; the scene layer cannot name the profile.
class SceneStateKeeper {
public:
    virtual ~SceneStateKeeper() = default;
    // Applies the kept snapshot of that name (in memory, else the saved scene-state file) to the
    // player; without one the player keeps its freshly loaded state.
    virtual void RestoreSceneState(ScenePlayer* player, const std::wstring& name) = 0;
    // Copies the player's snapshot into the in-memory snapshot of that name.
    virtual void StoreSceneStateInMemory(ScenePlayer* player, const std::wstring& name) = 0;
};

// Makes scene players with the settings every scene of a level shares, and is told when a player it
// made for an embedded scene comes and goes. Nothing here is owned.
class ScenePlayerCreatorBase {
public:
    ScenePlayerCreatorBase(GameTools::DataKeeper* dataKeeper, void* layerContext, GameTools::GameSoundManager* soundOutput,
                           SceneVariableManager* variables, SceneStateKeeper* stateKeeper,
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
    SceneStateKeeper* GetStateKeeper() const { return m_stateKeeper; }
    GameTools::ScriptInitialiserBase* GetScriptInitialiser() const { return m_initialiser; }

private:
    GameTools::DataKeeper* m_dataKeeper = nullptr;
    void* m_layerContext = nullptr;
    GameTools::GameSoundManager* m_soundOutput = nullptr;
    SceneVariableManager* m_variables = nullptr;
    SceneStateKeeper* m_stateKeeper = nullptr;
    GameTools::ScriptInitialiserBase* m_initialiser = nullptr;
};

} // namespace SceneTools
