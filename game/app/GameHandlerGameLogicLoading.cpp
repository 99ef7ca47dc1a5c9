/*
 * Loads the current profile's level resources in steps, driven by the state string bound from the
 * menu data. On "can_load", StartLoading puts a fresh keeper into the shared level-resources slot
 * and queues the resource lists of the profile's current level. Each frame after that, LoadStep
 * advances the load until IsLoadComplete turns the state into "loaded". The keeper it replaces
 * joins m_retired, which every Update sweeps. A retired keeper is deleted only once IsInUse says
 * neither the level nor the HUD can still reach it.
 */
#include "game/app/GameHandlerGameLogicLoading.h"

#include <algorithm>
#include <memory>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileManager.h"
#include "engine/files/FileTextual.h"
#include "framework/ProfileManagerBase.h"
#include "game/play/level/GameLogic.h"
#include "game/play/level/GameLogicData.h"
#include "game/play/level/LevelManager.h"
#include "game/session/GameMainMenu.h"
#include "game/session/Profile.h"
#include "quest/GamePartState.h"

namespace TheGame {

using namespace LumoraEngine;

GameHandlerGameLogicLoading::GameHandlerGameLogicLoading(LevelManager* levels,
                                                         GameFramework::ProfileManagerBase* profiles,
                                                         GameLogicData** levelResources, GameMainMenu* menu,
                                                         GameFramework::GameLogicBase** level, HUDManager** hud)
    : m_levels(levels), m_profiles(profiles), m_levelResources(levelResources), m_menu(menu), m_level(level), m_hud(hud)
{
    // Update dereferences m_state every frame, so it depends on this binding having set the
    // pointer.
    m_menu->BindVariable(StateVariable, m_state);
}

GameHandlerGameLogicLoading::~GameHandlerGameLogicLoading()
{
    // The keeper currently in the slot is never in m_retired, so only replaced keepers still held
    // at teardown are deleted here.
    for (GameLogicData* keeper : m_retired) {
        delete keeper;
    }
}

void GameHandlerGameLogicLoading::Update()
{
    GameHandlerLoadingBase::Update();
    // The sweep runs every frame, not only on a new load, because a retired keeper becomes free
    // later, when the level or HUD lets go of it.
    ReleaseRetired();
    if (*m_state == "can_load") {
        StartLoading();
    }
    // This is not an else, so a load started this frame takes its first step at once.
    if (*m_state == "loading") {
        LoadStep();
        if (IsLoadComplete()) {
            *m_state = "loaded";
        }
    }
}

void GameHandlerGameLogicLoading::StartLoading()
{
    // The cast gives null both without a current profile and for a profile of another type.
    // Clearing the state drops the request instead of retrying it every frame.
    auto* profile = dynamic_cast<Profile*>(m_profiles->GetCurrentProfile());
    if (profile == nullptr) {
        LogErrorText(L"GameHandlerGameLogicLoading: there is no current profile to load a level for");
        m_state->clear();
        return;
    }
    SetDataKeeper(nullptr);
    // Retire's sweep may delete the old keeper at once if nothing holds it, which is why the slot
    // is cleared before anything reads it.
    Retire(*m_levelResources);
    *m_levelResources = nullptr;
    auto* keeper = new GameLogicData();
    *m_levelResources = keeper;
    keeper->SetStepBudget(StepBudget);
    keeper->SetContinueWithinFrame(true);

    // Runs before the part is read, so a start-location file can move the profile's level and game
    // part for this very load.
    ApplyStartLocation(*profile);

    const QuestEngine::GamePartState& part = profile->GetCurrentPart();
    std::vector<std::string> lists;
    m_levels->GetLevelResources(LevelLocation{part.GetLevelStage(), part.GetLevelIndex()}, lists);
    for (const std::string& list : lists) {
        keeper->LoadResourcesFile(list, false);
    }
    // The keeper goes to the base only after all its files are queued, so LoadStep works on the
    // full set.
    SetDataKeeper(keeper);
    *m_state = "loading";
}

void GameHandlerGameLogicLoading::ApplyStartLocation(Profile& profile)
{
    // The flag is cleared at the end whether or not a file was found, so a profile applies the
    // file once per setting of the flag.
    if (!profile.GetApplyStartLocation()) {
        return;
    }
    FileManager* files = FileManager::Instance();
    // Game part 1 never reads the file. A read error goes to LogFatalText.
    if (profile.GetGamePart() != 1 && files != nullptr && files->Exists(StartLocationFile)) {
        std::wstring text;
        try {
            std::unique_ptr<FileTextual> file = files->OpenTextRead(StartLocationFile, FileTextual::EncodingAnsi);
            file->ReadAllW(text);
        } catch (const FileError& error) {
            LogFatalText(error.GetMessage());
        }
        // Editors end the line; the place is the text without the surrounding white space.
        TrimW(text);
        if (!text.empty()) {
            // A place starting with "ce_" switches the profile to game part 1 and marks the main
            // game completed before the level is looked up.
            if (text.starts_with(L"ce_")) {
                profile.SetGamePart(1);
                profile.SetMainGameCompleted(true);
            }
            // The trimmed text, narrowed, is the place name; the stage and level found become the
            // profile's current level.
            const LevelLocation location = m_levels->FindLevelByPlace(WideToString(text));
            profile.SetCurrentLevel(location.stage, location.level);
        }
    }
    profile.SetApplyStartLocation(false);
}

void GameHandlerGameLogicLoading::Retire(GameLogicData* keeper)
{
    // The first load has no previous keeper to retire.
    if (keeper == nullptr) {
        return;
    }
    m_retired.push_back(keeper);
    ReleaseRetired();
}

bool GameHandlerGameLogicLoading::IsInUse(const GameLogicData* keeper) const
{
    // Example: while a loaded GameLogic uses keeper B, retired keeper A is free. While a HUD
    // exists and the level is absent or still loading, every retired keeper counts as held, not
    // only a matching one.
    const auto* level = dynamic_cast<const GameLogic*>(*m_level);
    if (level != nullptr && level->GetLevelKeeper() == keeper) {
        return true;
    }
    // The HUD's item-list displays were built from the previous level's keeper; the next level
    // replaces them while it loads.
    return *m_hud != nullptr && (level == nullptr || !level->IsLoaded());
}

void GameHandlerGameLogicLoading::ReleaseRetired()
{
    // The predicate deletes each free keeper and remove_if moves the held ones to the front. Erase
    // then drops the tail of deleted pointers.
    const auto end = std::remove_if(m_retired.begin(), m_retired.end(), [this](GameLogicData* keeper) {
        if (IsInUse(keeper)) {
            return false;
        }
        delete keeper;
        return true;
    });
    m_retired.erase(end, m_retired.end());
}

} // namespace TheGame
