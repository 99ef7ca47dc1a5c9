#pragma once

#include <memory>
#include <string>

namespace LumoraEngine {
class GUIWindow;
}
namespace GameTools {
class DataKeeper;
class GameSoundManager;
} // namespace GameTools
namespace SceneTools {
class ScenePlayer;
class SceneVariableManager;
} // namespace SceneTools

namespace QuestEngine {

class ProfileHOG;

// What the HUD builds the diary from.
struct DiaryDescription {
    std::string name;
    std::string sceneFile;
    std::string openSound;
    std::string closeSound;
};

// The hero's notebook: a scene played over the level in a root window of its own, opened and closed
// on the player's requests. Its scripts get "ON_OPEN", "ON_CLOSE" and "ON_CLICK_" + the clicked
// layer's path ("/" as "___"); it tells the game its state through "_diary_state-" + name and takes
// close requests from "_diary_close-" + name.
class Diary {
public:
    // The layer argument is handed to the scene's layers (the game passes its text table).
    Diary(const DiaryDescription& description, void* layerArgument, GameTools::DataKeeper* keeper,
          GameTools::GameSoundManager* sounds, SceneTools::SceneVariableManager* variables,
          LumoraEngine::GUIWindow* parent);
    Diary(const Diary&) = delete;
    Diary& operator=(const Diary&) = delete;
    ~Diary();

    void Update(bool paused);
    // Each does nothing when the diary is already in that state.
    void Open();
    void Close();
    bool IsOpen() const { return m_open; }
    // The close request taken in the last update.
    bool IsCloseRequested() const { return m_closeRequested; }
    std::string GetCursorName() const;
    bool IsLayerUnderCursor() const;

    // The scene's snapshot under the diary's name, and whether it was open. A damaged snapshot is
    // logged and leaves the scene as it is; a failed save raises FileError.
    void SaveState(ProfileHOG& profile);
    void LoadState(ProfileHOG& profile);

    const std::string& GetName() const { return m_name; }
    SceneTools::ScenePlayer* GetScenePlayer() const { return m_player.get(); }
    LumoraEngine::GUIWindow* GetRootWindow() const { return m_root; }
    const std::string& GetSceneFile() const { return m_sceneFile; }
    GameTools::DataKeeper* GetDataKeeper() const { return m_keeper; }

private:
    void PlaySound(const std::string& name);
    void CallIfDefined(const std::string& function);

    std::string m_name;
    std::string m_sceneFile;
    std::string m_openSound;
    std::string m_closeSound;
    GameTools::DataKeeper* m_keeper = nullptr;
    GameTools::GameSoundManager* m_sounds = nullptr;
    LumoraEngine::GUIWindow* m_root = nullptr;
    std::unique_ptr<SceneTools::ScenePlayer> m_player;
    std::string* m_state = nullptr;
    std::string* m_closeRequest = nullptr;
    bool m_open = false;
    bool m_closeRequested = false;
    bool m_hasOnOpen = false;
    bool m_hasOnClose = false;
    SceneTools::SceneVariableManager* m_variables = nullptr;
};

} // namespace QuestEngine
