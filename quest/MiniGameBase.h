#pragma once

#include <string>

#include "engine/core/Types.h"
#include "gametools/xml/XMLNode.h"

namespace LumoraEngine {
class GUIWindow;
}
namespace GameTools {
class DataKeeper;
class GameSoundManager;
} // namespace GameTools
namespace GUITools {
class GUITextTool;
}
namespace SceneTools {
class ScenePlayer;
class ScenePlayersGroup;
class SceneVariableManager;
} // namespace SceneTools

namespace QuestEngine {

class HintSystem;
class MiniGameStateBase;

// What the manager hands, through the factory, to every mini-game it creates.
struct MiniGameSetup {
    GameTools::DataKeeper* levelKeeper = nullptr;
    GameTools::DataKeeper* sharedKeeper = nullptr;
    GUITools::GUITextTool* texts = nullptr;
    GameTools::GameSoundManager* sounds = nullptr;
    SceneTools::ScenePlayersGroup* sceneGroup = nullptr;
    SceneTools::ScenePlayer* scenePlayer = nullptr;
    SceneTools::SceneVariableManager* variables = nullptr;
    HintSystem* hints = nullptr;
    const GameTools::XMLNode<char>* config = nullptr;
    LumoraEngine::GUIWindow* clickAreaWindow = nullptr;
    LumoraEngine::GUIWindow* miniGameWindow = nullptr;
};

// The base of every mini-game: a window over its layer to draw into, completion, skip and play time,
// the close permission through "_allow_to_close_mini_game" and the cursor it asks the game for.
class MiniGameBase {
public:
    // The configuration element's name is the mini-game's; "description" names its text and
    // "is_soft_reset" chooses the soft reset.
    explicit MiniGameBase(const MiniGameSetup& setup);
    MiniGameBase(const MiniGameBase&) = delete;
    MiniGameBase& operator=(const MiniGameBase&) = delete;
    virtual ~MiniGameBase();

    // Adds the frame time to the play time unless paused.
    virtual void Update(bool paused);
    virtual void SetActive(bool on);
    // Once: completed, the hint system told, "ON_MINI_GAME_COMPLETE_" + name in every scene of the
    // group that defines it, then out of play.
    virtual void Complete(bool skipped);
    virtual bool IsCompleted() const { return m_completed; }
    virtual bool WasSkipped() const { return m_skipped; }
    // Once: "ON_MINI_GAME_KILL_" + name in every scene of the group that defines it.
    virtual void Kill();
    virtual void SoftReset();
    virtual bool GetOption() const { return m_option; }
    virtual void SetAllowClose(bool allowed);
    virtual bool IsCloseAllowed() const;
    virtual bool UsesOwnCursor() const { return m_ownCursor; }
    virtual void SetUsesOwnCursor(bool own) { m_ownCursor = own; }
    virtual const std::string& GetCursorName() const { return m_cursorName; }
    virtual bool IsCursorVisible() const { return m_cursorVisible; }
    virtual void SetCursorVisible(bool visible) { m_cursorVisible = visible; }
    virtual void SetInPlay(bool inPlay) { m_inPlay = inPlay; }
    virtual LumoraEngine::f32 GetPlayTime() const { return m_playTime; }
    // A new state object owned by the caller.
    virtual MiniGameStateBase* CreateState();
    virtual void SaveToState(MiniGameStateBase& state);
    virtual void LoadFromState(const MiniGameStateBase& state);

    const std::string& GetName() const { return m_name; }
    const std::wstring& GetDescription() const { return m_description; }
    const std::string& GetCompletedVariableName() const { return m_completedVariable; }
    bool IsInPlay() const { return m_inPlay; }
    bool IsSoftReset() const { return m_softReset; }
    LumoraEngine::GUIWindow* GetWindow() const { return m_window; }
    LumoraEngine::GUIWindow* GetClickAreaWindow() const { return m_clickAreaWindow; }

protected:
    // Calls the function in every scene of the group whose scripts define it.
    void CallInScenes(const std::string& function);

    GameTools::DataKeeper* m_levelKeeper = nullptr;
    GameTools::DataKeeper* m_sharedKeeper = nullptr;
    GUITools::GUITextTool* m_texts = nullptr;
    SceneTools::SceneVariableManager* m_variables = nullptr;
    SceneTools::ScenePlayer* m_scenePlayer = nullptr;
    SceneTools::ScenePlayersGroup* m_sceneGroup = nullptr;
    HintSystem* m_hints = nullptr;
    GameTools::GameSoundManager* m_sounds = nullptr;
    const GameTools::XMLNode<char>* m_config = nullptr;
    LumoraEngine::GUIWindow* m_window = nullptr;
    LumoraEngine::GUIWindow* m_clickAreaWindow = nullptr;
    std::string m_name;
    std::wstring m_description;
    std::string m_completedVariable;
    std::string m_cursorName;
    bool m_cursorVisible = true;
    bool m_inPlay = true;
    bool m_completed = false;
    bool m_skipped = false;
    bool m_option = false;
    bool m_ownCursor = false;
    bool m_softReset = false;
    bool m_killPending = true;
    std::string* m_allowClose = nullptr;
    LumoraEngine::f32 m_playTime = 0.0f;
};

// Creates mini-games by the "type" of their configuration.
class MiniGamesFactoryBase {
public:
    MiniGamesFactoryBase();
    MiniGamesFactoryBase(const MiniGamesFactoryBase&) = delete;
    MiniGamesFactoryBase& operator=(const MiniGamesFactoryBase&) = delete;
    virtual ~MiniGamesFactoryBase();

    // A new mini-game owned by the caller.
    virtual MiniGameBase* CreateMiniGame(const std::string& type, const MiniGameSetup& setup) = 0;
};

// A listener to the mini-games manager; every hook is empty here.
class MiniGameNotifierBase {
public:
    MiniGameNotifierBase();
    virtual ~MiniGameNotifierBase();

    virtual void OnMiniGameOpened(MiniGameBase* miniGame);
    virtual void OnMiniGameClosed(MiniGameBase* miniGame);
    virtual void OnMiniGameCompleted(MiniGameBase* miniGame);
    virtual void OnMiniGameSkipped(MiniGameBase* miniGame);
    virtual void OnMiniGameReset(MiniGameBase* miniGame);
};

} // namespace QuestEngine
