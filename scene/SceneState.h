#pragma once

#include <memory>
#include <string>

#include "engine/core/Types.h"
#include "gametools/FileFormat.h"

namespace LumoraEngine {
class FileBinary;
}

namespace SceneTools {

class SceneLayerContainerState;
class SceneSoundManagerState;
class SceneTimerManagerState;
class SceneVariableManagerState;

// A scene snapshot: everything that changes while a scene plays (its layers' look, place and
// sub-animations, its timers, its own variables, its sounds, its time and run state), as a tree of
// records made by the scene it belongs to, and the ".scf" file that keeps it.
//
// The file holds the common header ("SCSTF", version 114, no sums), the scene name, the layer
// records without a count, the timers, the variables only when the scene owns its store, the sounds,
// the scene time (f32) and the run state (i32). It carries no layer count and no slot marks, so only
// a tree created by the same scene can read it.
class SceneState {
public:
    static constexpr const char* Magic = "SCSTF";
    static constexpr LumoraEngine::u32 Version = 114;
    enum RunState : LumoraEngine::i32 { Stopped = 0, Paused = 1, Running = 2 };

    // Takes the records; variables is null when the scene shares a variable store it does not own.
    SceneState(const std::string& sceneName, std::unique_ptr<SceneLayerContainerState> layers,
               std::unique_ptr<SceneTimerManagerState> timers, std::unique_ptr<SceneVariableManagerState> variables,
               std::unique_ptr<SceneSoundManagerState> sounds);
    SceneState(const SceneState&) = delete;
    SceneState& operator=(const SceneState&) = delete;
    virtual ~SceneState();

    // Writes through a temporary file renamed over the target. On a FileError the message is
    // logged, the previous file stays as it was and the answer is false.
    virtual bool Save(const std::wstring& path);
    // Reads the file into this tree. Any FileError (header, a cut or damaged body, a layer name or
    // sub-animation type that is not this scene's) is logged and answers false: the tree may then
    // be partly filled and must not be applied. A different scene name is logged and read on.
    virtual bool Load(const std::wstring& path);
    // Opens a ".scf" file and checks its header (magic, version, size); throws FileError.
    std::unique_ptr<LumoraEngine::FileBinary> OpenForReading(const std::wstring& path);

    // The body without the header, in file order.
    void WriteBody(LumoraEngine::FileBinary& file) const;
    // Reads the body; scene time and run state are taken only when everything before them was read.
    void ReadBody(LumoraEngine::FileBinary& file);

    const std::string& GetSceneName() const { return m_sceneName; }
    LumoraEngine::f32 GetSceneTime() const { return m_sceneTime; }
    void SetSceneTime(LumoraEngine::f32 seconds) { m_sceneTime = seconds; }
    LumoraEngine::i32 GetRunState() const { return m_runState; }
    void SetRunState(LumoraEngine::i32 state) { m_runState = state; }
    SceneLayerContainerState* GetLayers() const { return m_layers.get(); }
    SceneTimerManagerState* GetTimers() const { return m_timers.get(); }
    SceneVariableManagerState* GetVariables() const { return m_variables.get(); }
    SceneSoundManagerState* GetSounds() const { return m_sounds.get(); }

private:
    GameTools::FileFormat m_header;
    std::string m_sceneName;
    LumoraEngine::f32 m_sceneTime = 0.0f;
    LumoraEngine::i32 m_runState = Stopped;
    std::unique_ptr<SceneLayerContainerState> m_layers;
    std::unique_ptr<SceneTimerManagerState> m_timers;
    std::unique_ptr<SceneVariableManagerState> m_variables;
    std::unique_ptr<SceneSoundManagerState> m_sounds;
};

} // namespace SceneTools
