#pragma once

#include <memory>
#include <string>

#include "engine/core/Types.h"
#include "game/session/SceneLayerLookup.h"

namespace LumoraEngine {
class GUIWindow;
}
namespace GameFramework {
class ProfileManagerBase;
}
namespace GameTools {
class DataKeeper;
class GameSoundManager;
} // namespace GameTools
namespace GUITools {
class GUITextTool;
}
namespace QuestEngine {
class ProfileHOG;
}
namespace SceneTools {
class ScenePlayer;
class SceneVariableManager;
} // namespace SceneTools

namespace TheGame {

struct DifficultySettings;
class VideoManager;

// The main-menu scene on the global variable store, and the handlers' access to that store. Every
// frame it feeds the menu with the current profile's difficulty request and play statistics, runs
// the menu's full-screen video ("_fullscreen_video_state") and publishes the pointer position.
class GameMainMenu : public SceneLayerLookup<GameMainMenu> {
public:
    static constexpr const char* ResourcesFile = "data\\ui\\main_menu_resources_loaded.xml";
    static constexpr const char* CommonResourcesFile = "data\\scenes\\common\\resources.xml";
    static constexpr const char* SceneFile = "data\\ui\\main_menu_loaded.xml";
    static constexpr const char* SkipMenusFile = "data\\ui\\skip_menus.txt";
    static constexpr LumoraEngine::i32 VideoWindowLayer = 3000;

    // Loads the menu at once, then publishes "_engine_skip_menus" and, without a sound device,
    // "_engine_no_sound_card".
    GameMainMenu(GameTools::GameSoundManager* sounds, GUITools::GUITextTool* texts,
                 GameFramework::ProfileManagerBase* profiles, SceneTools::SceneVariableManager* store,
                 LumoraEngine::GUIWindow* parent);
    GameMainMenu(const GameMainMenu&) = delete;
    GameMainMenu& operator=(const GameMainMenu&) = delete;
    virtual ~GameMainMenu();

    void SetVariable(const std::string& name, const std::string& value);
    void BindVariable(const std::string& name, std::string*& out);
    void GetVariable(const std::string& name, std::string& out) const;
    std::string GetVariable(const std::string& name) const;

    bool IsLoaded() const { return m_scene != nullptr; }
    bool HasLayer(const std::string& path) const;

    // Resources, scene and video window, each only when missing; "_engine_reload_main_menu" "1".
    void Load();
    void Unload();
    void Update();
    bool IsInExtrasWindow() const;
    // While off, the menu's windows take neither the pointer nor keys (the start-up logos still
    // cover the menu).
    void SetInputEnabled(bool enabled);

    // Every field to its default, then overwritten from the store's difficulty variables.
    static void ApplyDifficultySettings(DifficultySettings& settings, const SceneTools::SceneVariableManager& store);
    // The store's difficulty save request for the profile: served (and cleared) when raised.
    static void ServeDifficultyRequest(QuestEngine::ProfileHOG& profile, SceneTools::SceneVariableManager& store);

    bool IsSkipMenus() const { return m_skipMenus; }
    bool IsLoadedThisFrame() const { return m_loadedThisFrame; }
    SceneTools::ScenePlayer* GetScene() const { return m_scene.get(); }
    GameTools::DataKeeper* GetResources() const { return m_resources.get(); }
    VideoManager* GetVideoManager() const { return m_video.get(); }
    LumoraEngine::GUIWindow* GetVideoWindow() const { return m_videoWindow; }
    SceneTools::SceneVariableManager* GetStore() const { return m_store; }

private:
    void UpdateStatistics(QuestEngine::ProfileHOG& profile);
    void UpdateVideoRequests();

    GameTools::GameSoundManager* m_sounds;
    GUITools::GUITextTool* m_texts;
    SceneTools::SceneVariableManager* m_store;
    LumoraEngine::GUIWindow* m_parent;
    std::unique_ptr<GameTools::DataKeeper> m_resources;
    std::unique_ptr<SceneTools::ScenePlayer> m_scene;
    GameFramework::ProfileManagerBase* m_profiles;
    LumoraEngine::GUIWindow* m_videoWindow = nullptr;
    std::unique_ptr<VideoManager> m_video;
    bool m_skipMenus = false;
    bool m_loadedThisFrame = false;
};

} // namespace TheGame
