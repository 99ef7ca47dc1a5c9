#pragma once

#include <string>
#include <vector>

#include "engine/core/Types.h"
#include "framework/GameHandlerBase.h"
#include "game/session/GameVariables.h"

namespace GameFramework {
class GameLogicBase;
class ProfileManagerBase;
} // namespace GameFramework

namespace TheGame {

class GameLogicData;
class GameMainMenu;
class HUDManager;
class LevelManager;
class Profile;

// Loads the resources of the level the current profile stands in, in timed steps, when the menu
// data sets "_engine_loading_game_logic_data_state" to "can_load": a new keeper in the game object's
// level-resources slot, "loading", one step a frame, then "loaded". A profile's "start_location.txt"
// is applied once per loaded profile.
//
// The keeper it replaces is still used by the level made from it (the game-logic handler deletes
// that level only at its next create or destroy request, which runs after this handler) and by the
// HUD's item-list displays until the next level has built its own; it is kept until neither holds
// it any longer.
class GameHandlerGameLogicLoading : public GameFramework::GameHandlerLoadingBase {
public:
    static constexpr const char* StateVariable = GameVars::kEngineLoadingGameLogicDataState;
    static constexpr const char* StartLocationFile = "start_location.txt";
    static constexpr LumoraEngine::f32 StepBudget = 0.25f;

    GameHandlerGameLogicLoading(LevelManager* levels, GameFramework::ProfileManagerBase* profiles,
                                GameLogicData** levelResources, GameMainMenu* menu,
                                GameFramework::GameLogicBase** level, HUDManager** hud);
    // Deletes the replaced keepers still kept (the game object deletes its level and HUD first).
    ~GameHandlerGameLogicLoading() override;

    void Update() override;
    std::string GetName() const override { return "GameHandlerGameLogicLoading"; }

    size_t GetRetiredCount() const { return m_retired.size(); }

private:
    void StartLoading();
    void ApplyStartLocation(Profile& profile);
    void Retire(GameLogicData* keeper);
    void ReleaseRetired();
    bool IsInUse(const GameLogicData* keeper) const;

    LevelManager* m_levels;
    GameFramework::ProfileManagerBase* m_profiles;
    GameLogicData** m_levelResources;
    GameMainMenu* m_menu;
    GameFramework::GameLogicBase** m_level;
    HUDManager** m_hud;
    std::string* m_state = nullptr;
    std::vector<GameLogicData*> m_retired;
};

} // namespace TheGame
