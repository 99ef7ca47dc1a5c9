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
class GameSoundManager;
}
namespace GUITools {
class GUITextTool;
}
namespace SceneTools {
class ScenePlayer;
class SceneVariableManager;
} // namespace SceneTools

namespace TheGame {

class GameData;

// The GUI scene "data\ui\gui_loaded.xml" on the global variable store, loaded and started once: it
// gives every screen its top-level window (the level's lower and upper windows, the cursor's, the
// main menu's and the credits'), and keeps the credits and in-game menu-button state.
class GUIGameUI : public SceneLayerLookup<GUIGameUI> {
public:
    static constexpr const char* SceneFile = "data\\ui\\gui_loaded.xml";

    // A missing window layer is fatal.
    GUIGameUI(GameTools::GameSoundManager* sounds, GUITools::GUITextTool* texts, SceneTools::SceneVariableManager* store,
              GameFramework::ProfileManagerBase* profiles, GameData* resources);
    GUIGameUI(const GUIGameUI&) = delete;
    GUIGameUI& operator=(const GUIGameUI&) = delete;
    virtual ~GUIGameUI();

    // A save that failed since the last frame, or before the first (told to the data as
    // "_engine_is_save_failed" with "_engine_save_failed_reason"), the scene's frame, then the
    // difficulty save request (pending while there is no current profile).
    void Update();
    // Moves the in-game menu button out (true) or back, with "_disable_menu" for the data.
    void UpdateMenuButton(bool moveOut);
    bool IsMenuButtonAvailable() const { return m_menuButtonAvailable; }
    bool IsCreditsWindowOpen() const;
    bool IsFinalCredits() const;
    void RequestCloseCredits();

    void SetVariable(const std::string& name, const std::string& value);
    void BindVariable(const std::string& name, std::string*& out);
    void GetVariable(const std::string& name, std::string& out) const;
    std::string GetVariable(const std::string& name) const;

    SceneTools::ScenePlayer* GetScene() const { return m_scene.get(); }
    LumoraEngine::GUIWindow* GetRootWindow() const { return m_root; }
    LumoraEngine::GUIWindow* GetGameLogicBottomWindow() const { return m_windows[0]; }
    LumoraEngine::GUIWindow* GetGameLogicUpperWindow() const { return m_windows[1]; }
    LumoraEngine::GUIWindow* GetCursorWindow() const { return m_windows[2]; }
    LumoraEngine::GUIWindow* GetMainMenuWindow() const { return m_windows[3]; }
    LumoraEngine::GUIWindow* GetCreditsWindow() const { return m_windows[4]; }
    bool IsSceneStarted() const { return m_sceneStarted; }
    bool IsSceneCreated() const { return m_sceneCreated; }

private:
    void Release();
    void PublishSaveFailures();

    GameTools::GameSoundManager* m_sounds;
    GUITools::GUITextTool* m_texts;
    SceneTools::SceneVariableManager* m_store;
    GameFramework::ProfileManagerBase* m_profiles;
    GameData* m_resources;
    LumoraEngine::GUIWindow* m_root = nullptr;
    bool m_menuButtonAvailable = true;
    std::unique_ptr<SceneTools::ScenePlayer> m_scene;
    LumoraEngine::GUIWindow* m_windows[5] = {};
    bool m_sceneStarted = false;
    bool m_sceneCreated = false;
    LumoraEngine::u32 m_toldSaveFailures = 0;
};

} // namespace TheGame
