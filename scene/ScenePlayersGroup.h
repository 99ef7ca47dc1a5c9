#pragma once

#include <memory>
#include <string>
#include <vector>

namespace LumoraEngine {
class Camera;
class GUIWindow;
} // namespace LumoraEngine

namespace SceneTools {

class SceneEffectsFactoryBase;
class SceneEventManager;
class ScenePlayer;
class ScenePlayerCreatorBase;

// The scene players of one level (or one set of subscreens), sharing one event manager. The group
// runs their frame in four passes, each over all players before the next: finished timers removed,
// timers, scripts (whatever the run state), then every player's Update. The players are owned.
class ScenePlayersGroup {
public:
    ScenePlayersGroup(ScenePlayerCreatorBase* creator, SceneEventManager* events);
    ScenePlayersGroup(const ScenePlayersGroup&) = delete;
    ScenePlayersGroup& operator=(const ScenePlayersGroup&) = delete;
    virtual ~ScenePlayersGroup();

    // A driven player made through the creator with the shared events; it gets the creator for its
    // own embedded scenes. The caller starts it.
    ScenePlayer* AddScene(const std::string& name, const std::string& sceneFile, LumoraEngine::GUIWindow* parentWindow,
                          SceneEffectsFactoryBase* effectsFactory);
    void Update();

    void SetVisible(bool visible);
    void SetPaused(bool paused);
    void SetCamera(LumoraEngine::Camera* camera);
    void PauseAllSounds(bool pause);
    // MuteSoundsGroup on every player when mute, else UnmuteSoundsGroup.
    void MuteSoundsGroup(bool mute, int group);

    ScenePlayer* GetScenePlayer(size_t index) const;
    size_t GetCount() const { return m_players.size(); }
    // The player whose scene name equals the name, or null.
    ScenePlayer* FindScenePlayer(const std::string& name) const;
    const std::string& GetSceneFile(size_t index) const { return m_files.at(index); }

private:
    ScenePlayerCreatorBase* m_creator = nullptr;
    SceneEventManager* m_events = nullptr;
    std::vector<std::unique_ptr<ScenePlayer>> m_players;
    std::vector<std::string> m_files;
    std::vector<std::string> m_names;
};

} // namespace SceneTools
