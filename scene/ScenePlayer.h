#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"
#include "gametools/xml/XMLNode.h"
#include "scene/IScriptOwner.h"

namespace LumoraEngine {
class Camera;
class GUIWindow;
} // namespace LumoraEngine

namespace GameTools {
class DataKeeper;
class GameSoundManager;
class LuaScript;
class ScriptInitialiserBase;
} // namespace GameTools

namespace SceneTools {

class SceneAnimationContainer;
class SceneEffectsFactoryBase;
class SceneEffectsManager;
class SceneEvent;
class SceneEventManager;
class SceneLayer;
class SceneLayerContainer;
class ScenePlayer;
class ScenePlayerCreatorBase;
class SceneScriptManager;
class SceneState;
class SceneSoundManager;
class SceneTimerManager;
class SceneVariableManager;

// A scene embedded in a layer of its host scene: opened and closed by the host layer's
// embedded-scene state word ("open", "close").
struct EmbeddedSceneRecord {
    std::string hostPath;
    std::string sceneFile;
    SceneLayer* hostLayer = nullptr;
    ScenePlayer* player = nullptr; // owned; null while closed
    // The file is already open among the hosts (a scene embedding itself): not opened, logged once.
    bool refused = false;
};

// One playing scene: its layers, animations, events, timers, variables, scripts and embedded
// scenes. The game, the quest engine and the scripts drive a scene only through this class.
//
// Run states: stopped (after construction and Stop), paused, running. Only a running scene advances
// its time, timers, layers, hovered layers and embedded scenes. A driven player (grouped, or
// embedded in a host) leaves its timer, script and removal passes to its driver.
class ScenePlayer : public IScriptOwner {
public:
    enum RunState : LumoraEngine::i32 { Stopped = 0, Paused = 1, Running = 2 };
    static constexpr int LoadDone = -1;

    // Null variables, events or effects factory: the player makes and owns its own. Loads the
    // whole scene unless incremental (then ContinueLoading does). Any load error is fatal; a
    // fatal error leaves nothing behind.
    ScenePlayer(const std::string& sceneFile, GameTools::DataKeeper* dataKeeper, LumoraEngine::GUIWindow* parentWindow,
                void* layerContext, GameTools::GameSoundManager* soundOutput, SceneVariableManager* variables,
                SceneEventManager* events, SceneEffectsFactoryBase* effectsFactory, bool incremental, bool driven);
    ~ScenePlayer() override;

    const std::string& GetName() const override { return m_name; }
    // The snapshot keeps the name: one longer than a saved state holds is fatal.
    void SetName(const std::string& name);
    const std::string& GetFile() const { return m_file; }

    // The next step of an incremental load (one load stage; the layers in 0.05 s slices); true once
    // the scene is completely loaded.
    bool ContinueLoading();
    bool IsLoaded() const { return m_loadStage == LoadDone; }

    void Start();
    void Stop() { m_runState = Stopped; }
    void SetPaused(bool paused);
    LumoraEngine::i32 GetRunState() const { return m_runState; }
    bool IsRunning() const { return m_runState == Running; }
    // The root window's visibility, position and parent.
    void SetVisible(bool visible);
    bool IsVisible() const;
    void SetEnabled(bool enabled);
    void SetPosition(const LumoraEngine::Vector2& position);
    LumoraEngine::Vector2 GetPosition() const;
    void SetParentWindow(LumoraEngine::GUIWindow* parent);
    LumoraEngine::GUIWindow* GetParentWindow() const;
    LumoraEngine::f32 GetSceneTime() const { return m_sceneTime; }
    void SetSilent(bool silent) { m_silent = silent; }
    bool IsSilent() const { return m_silent; }
    bool IsDriven() const { return m_driven; }

    // A new snapshot of this scene (owned by the caller): the scene name and empty records of the
    // layers, timers, sounds and, when the player owns its store, the variables.
    SceneState* CreateState() const;
    // Fills the records, the scene time and the run state.
    void SaveState(SceneState& state) const;
    // Applies the records, the time and the run state (a value that is no run state reads as
    // stopped). The restored scene calls no "init" and fires no "_init" again.
    void LoadState(const SceneState& state);

    // The frame: sound bookkeeping; when running, the scene time and the running step; the
    // scripts' memory line while "d_print_frame_scripts_memory" is set.
    void Update();
    void UpdateRunning();
    // The passes a driver runs for its driven players (each reaches the open embedded scenes).
    void UpdateTimers();
    void UpdateScripts();
    void RemoveFinishedTimers();
    void UpdateEmbeddedScenes();

    size_t GetEmbeddedSceneCount() const { return m_embeddedScenes.size(); }
    const EmbeddedSceneRecord* GetEmbeddedScene(size_t index) const;
    // The host that opened this player as an embedded scene, or null.
    ScenePlayer* GetHost() const { return m_host; }

    LumoraEngine::GUIWindow* GetWindow() const { return m_rootWindow; }
    void SetCreator(ScenePlayerCreatorBase* creator) { m_creator = creator; }
    ScenePlayerCreatorBase* GetCreator() const { return m_creator; }

    // Scripts: reads the scene's "scripts" element (the name is not used). A scene without one
    // reads it again at every Start.
    void LoadScripts(GameTools::ScriptInitialiserBase* initialiser, const std::string& name);
    bool AreScriptsLoaded() const { return m_scriptsLoaded; }
    bool HasScriptFunction(const std::string& name) const;
    // Every script that defines the function, with the scene as argument; nothing when none does.
    void CallScriptFunction(const std::string& name);
    void QueueScriptFunction(const std::string& name);
    GameTools::LuaScript* GetScript(const std::string& key) const;
    // The next script pass calls "startup" again.
    void ReloadScripts();
    void DbgWrite(const std::string&) {}
    SceneScriptManager* GetScriptManager() const { return m_scripts.get(); }

    // Layers.
    SceneLayer* FindLayer(const std::string& path) const;
    bool IsLayer(const std::string& path) const { return FindLayer(path) != nullptr; }
    SceneLayer* GetLayer(LumoraEngine::i32 index) const;
    LumoraEngine::i32 GetLayerCount() const;
    size_t FindLayersByName(const std::string& name, std::vector<SceneLayer*>& out) const;
    size_t FindLayersByPathPart(const std::string& part, std::vector<SceneLayer*>& out) const;
    // The absolute GUI position of the first layer, in document order, whose full path contains the
    // text; 0 when there is none.
    LumoraEngine::f32 GetLayerPosX(const std::string& part) const;
    LumoraEngine::f32 GetLayerPosY(const std::string& part) const;
    SceneLayer* HitTestTopmost(const LumoraEngine::Vector2& point) const;
    size_t HitTestLayers(const LumoraEngine::Vector2& point, std::vector<SceneLayer*>& out, bool tolerant) const;
    LumoraEngine::GUIWindow* GetOverlayWindow() const;
    void SetCamera(LumoraEngine::Camera* camera);
    LumoraEngine::Camera* GetCamera() const;
    LumoraEngine::f32 GetMobileZoom() const;
    SceneLayerContainer* GetLayerContainer() const { return m_layers.get(); }
    SceneAnimationContainer* GetAnimationContainer() const { return m_animations.get(); }
    void RegisterHoveredLayers();

    // The hovered layer of all scenes when it is this scene's, else null.
    SceneLayer* GetLayerUnderCursor() const;
    // This scene registered a hovered layer in its last running frame.
    bool IsMouseOverLayers() const;
    std::string GetCursorName() const;
    void SetInputEnabled(bool enabled);
    bool IsInputEnabled() const;
    // "MOUSE1" went down this frame on the hovered layer of all scenes, which is this scene's layer
    // of that full path (input enabled).
    bool IsClickedOnLayer(const std::string& path) const;
    // The hovered layer of all scenes is this scene's layer of that full path (input enabled).
    bool IsMouseOnLayer(const std::string& path) const;
    // Keys by name: down or went down this frame; went down this frame (input enabled).
    bool IsKeyPressed(const std::string& key) const;
    bool IsKeyPressedOnce(const std::string& key) const;
    bool IsAnyKeyPressed() const;
    bool IsAnyKeyPressedOnce() const;
    // The controls of layers at full paths (input enabled; answers false or empty while off). A
    // missing layer or a control of another type is fatal; a check box is a button.
    bool IsButtonPushed(const std::string& path) const;
    bool GetCheckBoxState(const std::string& path) const;
    std::string GetEditBoxValue(const std::string& path) const;
    // The GUI manager's cursor 0.
    LumoraEngine::f32 GetCursorPosX() const;
    LumoraEngine::f32 GetCursorPosY() const;
    // The slider layer at the full path (fatal when there is none): its tick and tick count, as
    // decimal text and as numbers.
    std::string GetSliderTick(const std::string& path) const;
    std::string GetSliderTickCount(const std::string& path) const;
    LumoraEngine::u32 GetSliderTickValue(const std::string& path) const;
    LumoraEngine::u32 GetSliderTickCountValue(const std::string& path) const;

    // Plays the named animation of the scene, or one made from the element, on the layer at the
    // full path (time value 0, no delay); a missing layer or animation is fatal.
    void PlayAnimationOnLayer(const std::string& animation, const std::string& path);
    void PlayAnimationOnLayer(GameTools::XMLNode<char>* element, const std::string& path);
    // The layer's sub-animation of a kind ("fade", "model", "shader", "video", "movement", "scale",
    // "rotate", "text_label"): just finished / playing. Another kind or a missing layer is fatal. In
    // silent mode complete and not playing.
    bool IsAnimationComplete(const std::string& kind, const std::string& path) const;
    bool IsPlayingAnimation(const std::string& kind, const std::string& path) const;

    // Events: the time value defaults to 0; an event no map names is a warning (null).
    SceneEvent* FireEvent(const std::string& name, LumoraEngine::f32 timeValue = 0.0f);
    SceneEvent* FireEventOnLayers(const std::string& name, const std::string& filter,
                                  LumoraEngine::f32 timeValue = 0.0f);
    SceneEventManager* GetEventManager() const { return m_events; }
    // One entry per subscription of the named event; an unknown event is fatal.
    size_t GetLayersSubscribedToEvent(const std::string& name, std::vector<SceneLayer*>& out) const;
    // (layer element name, event name) of every subscription whose layer's element name occurs in two
    // or more subscriptions of the scene's events.
    std::vector<std::pair<std::string, std::string>> FindMultiplySubscribedLayers() const;

    // Timers: a fixed duration; or (first, second) a random one between them when first > 0.0001
    // and they differ, else exactly second.
    void CreateTimer(const std::string& name, LumoraEngine::f32 duration);
    void CreateTimer(const std::string& name, LumoraEngine::f32 first, LumoraEngine::f32 second);
    // The timer exists and has run out; true in silent mode.
    bool IsTimer(const std::string& name) const;
    SceneTimerManager* GetTimerManager() const { return m_timers.get(); }

    // Sounds of the scene (no sound is played in silent mode).
    void PlaySound(const std::string& name);
    void PlaySoundInGroup(const std::string& name, LumoraEngine::i32 group);
    void StopSound(const std::string& name, LumoraEngine::f32 fadeTime = 0.0f);
    void PauseSound(const std::string& name, LumoraEngine::f32 fadeTime = 0.0f);
    void SetSoundVolume(const std::string& name, LumoraEngine::f32 volume, LumoraEngine::f32 unused = 0.0f);
    void PauseAllSounds(bool pause);
    // Every sound with a fade of 0.5 s.
    void StopAllSounds();
    void MuteSoundsGroup(LumoraEngine::i32 group);
    void UnmuteSoundsGroup(LumoraEngine::i32 group);
    void SetSoundsGroupVolumeMultiplier(LumoraEngine::i32 group, LumoraEngine::f32 multiplier);
    bool IsSoundComplete(const std::string& name) const;
    bool IsPlayingSound(const std::string& name) const;
    SceneSoundManager* GetSoundManager() const { return m_sounds.get(); }

    // Variables of the scene's store.
    void SetVariable(const std::string& name, const std::string& value);
    std::string GetVariable(const std::string& name) const;
    std::string* GetOrCreateVariable(const std::string& name);
    // A null manager is ignored. Open embedded scenes, the effects and an own effects factory keep
    // theirs; an owned previous store lives on until the player goes.
    void SetVariableManager(SceneVariableManager* manager);
    SceneVariableManager* GetVariableManager() const { return m_variables; }
    bool OwnsVariableManager() const { return m_ownsVariables; }

    GameTools::DataKeeper* GetDataKeeper() const { return m_dataKeeper; }
    void* GetLayerContext() const { return m_layerContext; }
    GameTools::GameSoundManager* GetSoundOutput() const { return m_soundOutput; }
    SceneEffectsFactoryBase* GetEffectsFactory() const { return m_effectsFactory; }
    SceneEffectsManager* GetEffectsManager() const { return m_effects.get(); }
    GameTools::XMLNode<char>* GetRootNode() const { return m_root.get(); }

private:
    void Load();
    bool LoadStep(bool incremental);
    void CheckMaps();
    // Fatal unless loading has finished: "Scene '" + name + "': Trying to call " + operation + "() but
    // the scene is not completely loaded yet!". Every operation on the layers or the animations checks.
    void CheckLoaded(const char* operation = "Update") const;
    void OpenEmbeddedScene(EmbeddedSceneRecord& record);
    void CloseEmbeddedScene(EmbeddedSceneRecord& record);
    bool IsOpenAmongHosts(const std::string& sceneFile) const;
    // The layer at the full path for a query that needs one: fatal with the message when absent.
    SceneLayer* RequireLayer(const std::string& path, const std::string& message) const;
    bool QuerySubAnimation(const std::string& kind, const std::string& path, const char* function,
                           bool complete) const;
    // Everything the player holds, in the order that keeps each part's users alive.
    void Release();

    std::vector<EmbeddedSceneRecord> m_embeddedScenes;
    ScenePlayerCreatorBase* m_creator = nullptr;
    GameTools::GameSoundManager* m_soundOutput = nullptr;
    std::string m_name;
    GameTools::DataKeeper* m_dataKeeper = nullptr;
    void* m_layerContext = nullptr;
    std::string m_file;
    std::unique_ptr<GameTools::XMLNode<char>> m_root;
    std::unique_ptr<SceneEffectsManager> m_effects;
    SceneEffectsFactoryBase* m_effectsFactory = nullptr;
    bool m_ownsEffectsFactory = false;
    std::unique_ptr<SceneAnimationContainer> m_animations;
    std::unique_ptr<SceneLayerContainer> m_layers;
    SceneEventManager* m_events = nullptr;
    bool m_ownsEvents = false;
    std::unique_ptr<SceneTimerManager> m_timers;
    std::unique_ptr<SceneSoundManager> m_sounds;
    std::unique_ptr<SceneScriptManager> m_scripts;
    bool m_scriptsLoaded = false;
    LumoraEngine::GUIWindow* m_rootWindow = nullptr;
    SceneVariableManager* m_variables = nullptr;
    bool m_ownsVariables = false;
    std::vector<std::unique_ptr<SceneVariableManager>> m_retiredVariables;
    bool m_driven = false;
    LumoraEngine::i32 m_runState = Stopped;
    int m_loadStage = 0;
    LumoraEngine::f32 m_sceneTime = 0.0f;
    bool m_firstFrame = true;
    bool m_startupDone = false;
    bool m_silent = false;
    ScenePlayer* m_host = nullptr;
};

} // namespace SceneTools
