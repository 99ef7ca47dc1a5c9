#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace LumoraEngine {
class GUITextLabel;
class GUIWindow;
} // namespace LumoraEngine
namespace GameTools {
class DataKeeper;
class GameSoundManager;
class Sprite2D;
} // namespace GameTools
namespace GUITools {
class GUITextTool;
}
namespace SceneTools {
class SceneLayer;
class ScenePlayer;
class SceneVariableManager;
} // namespace SceneTools
namespace TheGame {
struct DifficultySettings;
}

namespace QuestEngine {

class HintSystem;
class LocationNode;
class ProfileHOG;

// The map of locations: a scene played over the level with one slot per map location. It marks the
// slots reachable from the player's location, those with open quests and the current one in gameplay
// variables for its scripts, shows a slot's title on a scroll while the slot is hovered, and hands
// the game the place whose slot the player chose ("_map_go_to_place").
class Map {
public:
    // A slot of the map scene and the place it stands for.
    struct Slot {
        SceneTools::SceneLayer* openedPicture = nullptr;
        LumoraEngine::GUIWindow* labelWindow = nullptr;
        std::wstring title;
    };

    // Scene and slot file by the profile's game part: "data\map\scene.xml" and
    // "data\map\scenes_names.xml", or the "_ce" forms in the bonus part. Missing slot layers and an
    // unreadable slot file are fatal.
    Map(ProfileHOG* profile, GUITools::GUITextTool* texts, GameTools::DataKeeper* keeper,
        GameTools::GameSoundManager* sounds, HintSystem* hints, const TheGame::DifficultySettings* difficulty,
        SceneTools::SceneVariableManager* variables, LumoraEngine::GUIWindow* parent);
    Map(const Map&) = delete;
    Map& operator=(const Map&) = delete;
    ~Map();

    void Update(bool paused);
    // Marks every slot "1" reachable now, "2" reachable once, "0" never, and refreshes the
    // current map location's alternative-quest variable. An unknown "_current_place" is fatal.
    void RefreshLocations();
    void Open();
    void Close();
    void ManualStartup();
    // The place of the slot numbered (from 1) in "_map_go_to_place"; empty while that is empty, and
    // (with a warning) when it is no slot's number.
    std::string GetGoToPlace() const;
    bool IsOpen() const { return m_open; }
    bool IsCloseRequested() const { return m_closeRequested; }
    std::string GetCursorName() const;

    // The scene's snapshot under "_map". A damaged snapshot is logged and leaves the scene as it is;
    // a failed save raises FileError.
    void SaveState(ProfileHOG& profile);
    void LoadState(ProfileHOG& profile);

    SceneTools::ScenePlayer* GetScenePlayer() const { return m_player.get(); }
    LumoraEngine::GUIWindow* GetRootWindow() const { return m_root; }
    GameTools::Sprite2D* GetScroll() const { return m_scroll.get(); }
    LumoraEngine::GUITextLabel* GetTitleLabel() const { return m_title; }
    const std::vector<std::string>& GetLocationNames() const { return m_names; }
    const std::vector<Slot>& GetSlots() const { return m_slots; }
    LumoraEngine::i32 GetHoveredSlot() const { return m_hovered; }
    GameTools::DataKeeper* GetDataKeeper() const { return m_keeper; }
    GameTools::GameSoundManager* GetSoundManager() const { return m_sounds; }

private:
    LocationNode* FindCurrentLocation() const;
    // The current location (fatal when unknown) after quest graph A's condition quests are
    // re-evaluated, and the locations reachable from it.
    LocationNode* ReachableLocations(std::vector<LocationNode*>& reachable) const;
    void RefreshAlternativeQuests();
    void ComputeActiveQuests();
    void ShowTitle(size_t slot);

    GameTools::DataKeeper* m_keeper = nullptr;
    std::unique_ptr<GameTools::Sprite2D> m_scroll;
    LumoraEngine::GUITextLabel* m_title = nullptr;
    GameTools::GameSoundManager* m_sounds = nullptr;
    HintSystem* m_hints = nullptr;
    const TheGame::DifficultySettings* m_difficulty = nullptr;
    LumoraEngine::GUIWindow* m_root = nullptr;
    std::unique_ptr<SceneTools::ScenePlayer> m_player;
    std::vector<std::string> m_names;
    std::vector<Slot> m_slots;
    LumoraEngine::i32 m_hovered = -1;
    std::string* m_state = nullptr;
    std::string* m_closeButton = nullptr;
    std::string* m_goToPlace = nullptr;
    bool m_open = false;
    bool m_closeRequested = false;
    SceneTools::SceneVariableManager* m_variables = nullptr;
};

} // namespace QuestEngine
