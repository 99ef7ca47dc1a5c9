#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gametools/xml/XMLNode.h"

namespace GameTools {
class DataKeeper;
class GameSoundManager;
} // namespace GameTools
namespace GUITools {
class GUITextTool;
}
namespace SceneTools {
class SceneLayer;
class ScenePlayer;
class ScenePlayersGroup;
class SceneVariableManager;
} // namespace SceneTools

namespace QuestEngine {

class HintSystem;
class MiniGameBase;
class MiniGameNotifierBase;
class MiniGamesFactoryBase;
class ProfileHOG;
struct LogicFrameState;

// The mini-games of one level (the "mini_games" element of the level in levels.xml), each placed on a
// scene layer: the first registered one whose layer is enabled starts, runs until its layer is
// disabled, publishes its completion through gameplay variables and keeps its state in the profile
// between openings.
class MiniGamesManager {
public:
    // One placed mini-game, in registration order.
    struct Registration {
        std::string name;
        std::string type;
        SceneTools::SceneLayer* layer = nullptr;
        SceneTools::SceneLayer* clickAreaLayer = nullptr;
        SceneTools::ScenePlayer* player = nullptr;
        const GameTools::XMLNode<char>* config = nullptr;
    };

    // The hint system is the profile's current part's at construction.
    MiniGamesManager(const GameTools::XMLNode<char>* level, MiniGamesFactoryBase* factory,
                     MiniGameNotifierBase* listener, GameTools::DataKeeper* levelKeeper,
                     GameTools::DataKeeper* sharedKeeper, SceneTools::SceneVariableManager* variables,
                     SceneTools::ScenePlayersGroup* group, GameTools::GameSoundManager* sounds,
                     GUITools::GUITextTool* texts, ProfileHOG* profile);
    MiniGamesManager(const MiniGamesManager&) = delete;
    MiniGamesManager& operator=(const MiniGamesManager&) = delete;
    virtual ~MiniGamesManager();

    // A null click-area layer is the mini-game layer. A level without "mini_games", or a name it does
    // not configure, is fatal.
    void AddMiniGame(const std::string& name, SceneTools::SceneLayer* layer, SceneTools::SceneLayer* clickAreaLayer,
                     SceneTools::ScenePlayer* player);
    void Update(const LogicFrameState& frame);

    // Fatal for a name never registered. The saved state is restored by the profile.
    void StartMiniGame(const std::string& name);
    // The state goes to the profile and the mini-game is deleted.
    void CloseMiniGame();
    // A soft reset, or the mini-game made anew (its saved state not restored).
    void ResetMiniGame();
    // "_mini_game_skipped" for this frame and the running mini-game completed as skipped.
    void RequestSkip();
    const Registration* FindConfig(const std::string& name) const;
    // A new mini-game (owned by the caller) through the factory.
    MiniGameBase* CreateMiniGame(const Registration& registration);

    MiniGameBase* GetRunningMiniGame() const { return m_running.get(); }
    const Registration* GetRunningRegistration() const { return m_running != nullptr ? &m_runningRegistration : nullptr; }
    const std::vector<Registration>& GetRegistrations() const { return m_registrations; }

private:
    GameTools::DataKeeper* m_levelKeeper = nullptr;
    GameTools::DataKeeper* m_sharedKeeper = nullptr;
    const GameTools::XMLNode<char>* m_miniGames = nullptr;
    MiniGameNotifierBase* m_listener = nullptr;
    ProfileHOG* m_profile = nullptr;
    std::unique_ptr<MiniGameBase> m_running;
    Registration m_runningRegistration;
    MiniGamesFactoryBase* m_factory = nullptr;
    std::vector<Registration> m_registrations;
    bool m_completionPublished = false;
    GUITools::GUITextTool* m_texts = nullptr;
    GameTools::GameSoundManager* m_sounds = nullptr;
    SceneTools::SceneVariableManager* m_variables = nullptr;
    SceneTools::ScenePlayersGroup* m_group = nullptr;
    HintSystem* m_hints = nullptr;
    std::string* m_skipped = nullptr;
    std::string* m_resetRequest = nullptr;
};

} // namespace QuestEngine
