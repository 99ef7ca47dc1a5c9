// Leaving the level: the game-end request and what the level writes into the profile when it is
// destroyed. Nothing is written during play.

#include <exception>
#include <functional>

#include "engine/core/Config.h"
#include "engine/core/Error.h"
#include "engine/core/MathTypes.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileBinary.h"
#include "game/play/extras/CollectedPiecesSet.h"
#include "game/play/extras/CollectionPiece.h"
#include "game/play/hud/Dialog.h"
#include "game/play/hud/HUDManager.h"
#include "game/play/hud/UI.h"
#include "game/play/inventory/Inventory.h"
#include "game/play/inventory/InventorySubscreenManager.h"
#include "game/play/itemlist/GroupTitle.h"
#include "game/play/itemlist/GroupsDisplayList.h"
#include "game/play/itemlist/HOItemFly.h"
#include "game/play/level/GameLogic.h"
#include "game/play/level/GameLogicVariableManager.h"
#include "game/play/score/ScoreManager.h"
#include "game/play/score/ScoreQueue.h"
#include "game/session/GUIGameUI.h"
#include "game/session/GameVariables.h"
#include "game/session/Profile.h"
#include "game/session/VideoManager.h"
#include "gametools/ScriptStorage.h"
#include "quest/Diary.h"
#include "quest/GamePartState.h"
#include "quest/GroupManager.h"
#include "quest/Map.h"
#include "quest/MiniGameState.h"
#include "quest/MiniGamesManager.h"
#include "quest/SideFiles.h"
#include "quest/Subscreen.h"
#include "quest/SubscreenManager.h"
#include "quest/SubscreenManagerState.h"
#include "scene/SceneCameraAnimation.h"
#include "scene/SceneLayer.h"
#include "scene/ScenePlayer.h"
#include "scene/SceneScriptManager.h"
#include "scene/SceneVariableManager.h"

namespace TheGame {

using namespace LumoraEngine;

namespace {

// One writer of the save: a file error is logged and the save goes on with the next writer, so one
// unwritable file costs that file only (the previous one stays, being replaced only on success). Each
// file's own save has told the save report already, so the player hears of it and the run's status
// shows it.
void SaveStep(const wchar_t* what, const std::function<void()>& step)
{
    try {
        step();
    } catch (const FatalError&) {
        throw;
    } catch (const Error& error) {
        LogErrorText(L"GameLogic: " + std::wstring(what) + L" not saved: " + error.GetMessage());
    }
}

} // namespace

void GameLogic::UpdateGameEnd()
{
    // The value "1" starts leaving the level. It is then set to "check", so this branch runs once
    // per request.
    std::string& over = *m_logicVariables->GetVariable(VarGameIsOver);
    if (over == "1") {
        SetState(StateLeaving);
        m_gameOver = true;
        // Part 1 records one tag and every other part the other.
        m_finishedPart = m_profile->GetGamePart() == 1 ? "ce" : "se";
        over = "check";
        if (m_gui != nullptr) {
            m_gui->SetVariable("main_menu_init_on_startup", "1");
            m_gui->SetVariable(GameVars::kActivateMainMenu, "1");
        }
        m_profile->MarkGameCompleted();
    }
    // The variable is created on first use. Its "1" is cleared before the exit command is set
    // pending, so the request fires once.
    std::string& website = *m_variables->GetOrCreateVariable("open_web_site");
    if (website == "1") {
        website.clear();
        if (Config* config = Config::Instance()) {
            config->SetCommandState("exit", CommandPending);
        }
    }
}

void GameLogic::SaveState()
{
    // A level whose load did not finish writes nothing at all.
    if (!m_loaded) {
        return;
    }
    UI* ui = m_hud != nullptr ? m_hud->GetUI() : nullptr;
    const std::wstring place = StringToWide(m_place);
    const i32 part = m_profile->GetGamePart();

    // 1. The item lists into the place's profile scene, then its ".sif".
    if (m_profileScene != nullptr && m_hasItemLists) {
        // All lists share one step, so an Error on one list also skips the remaining lists and the
        // ".sif" write.
        SaveStep(L"item lists", [&] {
            for (u32 i = 0; i < m_itemLists.size(); ++i) {
                // Index i keys each list's state in the profile scene. UI list i is saved
                // alongside only when the UI holds that many lists.
                m_itemLists[i]->SaveState(*m_profileScene, i);
                if (ui != nullptr && i < ui->GetItemLists().size()) {
                    ui->GetItemLists()[i]->SaveState(m_profile, static_cast<i32>(i),
                                                     StringToWide(m_profileScene->GetName()));
                }
            }
            m_profile->SaveSceneItems(*m_profileScene, part);
        });
    }
    // 2.
    SaveStep(L"hint-system states", [&] { m_profile->SaveHintSystemStates(); });
    // 3.
    if (ui != nullptr) {
        SaveStep(L"UI bar", [&] { ui->SaveState(m_profile); });
    }
    if (m_hud != nullptr && m_hud->GetDiary() != nullptr) {
        SaveStep(L"diary", [&] { m_hud->GetDiary()->SaveState(*m_profile); });
    }
    if (m_hud != nullptr && m_hud->GetMap() != nullptr) {
        SaveStep(L"map", [&] { m_hud->GetMap()->SaveState(*m_profile); });
    }
    // 4.
    if (m_hud != nullptr && m_profile->GetScoreState() != nullptr) {
        if (m_hud->GetScoreQueue() != nullptr) {
            // The score and collector calls are not wrapped in SaveStep, so an Error from them is
            // not caught here.
            m_hud->GetScoreQueue()->SaveToState(*m_profile->GetScoreState());
        }
        if (m_hud->GetScoreManager() != nullptr) {
            m_hud->GetScoreManager()->SaveState(*m_profile->GetScoreState());
        }
    }
    if (m_hud != nullptr && m_hud->GetCollectedPieces() != nullptr && m_profile->GetCollectorState() != nullptr) {
        m_hud->GetCollectedPieces()->SaveState(*m_profile->GetCollectorState());
    }
    // 5. and 6. The level's own two files go through a temporary file renamed into place.
    if (m_cameraAnimation != nullptr && m_cameraAnimation->GetModel() != nullptr) {
        SaveStep(L"camera animation", [&] {
            // The state object lives only inside this step. The writer lambda uses it by
            // reference, so the side-file write has to complete within the step.
            const std::unique_ptr<SceneTools::SceneCameraAnimationState> state(m_cameraAnimation->CreateState());
            m_cameraAnimation->SaveState(*state);
            // For place "garden", this writes "garden_animation.caf" in the profile's part folder.
            QuestEngine::WriteSideFile(m_profile->GetPartFolder() + L"\\" + place + L"_animation.caf",
                                       [&](FileBinary& file) { state->Write(file); });
        });
    }
    if (VideoManager* video = m_hud != nullptr ? m_hud->GetVideoManager() : nullptr) {
        SaveStep(L"full-screen video", [&] {
            const std::unique_ptr<VideoManagerState> state(video->CreateState());
            // The video state is filled from the player and the scene variables before it is
            // written, for example to "full_screen_video_state_garden.fvs".
            video->SaveState(*state, *m_variables);
            QuestEngine::WriteSideFile(m_profile->GetPartFolder() + L"\\full_screen_video_state_" + place + L".fvs",
                                       [&](FileBinary& file) { state->Save(file); });
        });
    }
    // 7.
    SaveStep(L"script storage", [&] { m_profile->SaveStorage(*m_storage, m_place); });
    // 8.
    if (m_mainScene != nullptr) {
        // The scene-state flush and the main scene are separate steps, so a failure in one still
        // lets the other run.
        SaveStep(L"scene states", [&] { m_profile->FlushSceneStates(); });
        SaveStep(L"main scene", [&] { m_profile->SaveSceneState(m_mainScene, place); });
    }
    // 9.
    if (m_subscreens != nullptr) {
        for (size_t i = 0; i < m_subscreens->GetCount(); ++i) {
            const QuestEngine::Subscreen* subscreen = m_subscreens->GetSubscreen(i);
            // One step per subscreen, so one unwritable subscreen does not stop the rest. The
            // lambda runs within the same iteration, so capturing subscreen by reference stays
            // valid.
            SaveStep(L"subscreen", [&] {
                m_profile->SaveSceneState(subscreen->GetScenePlayer(), StringToWide(subscreen->GetName()));
            });
        }
        // The manager's own state is stored after the scenes of all its subscreens.
        if (QuestEngine::SubscreenManagerState* state = m_profile->GetSubscreenState()) {
            m_subscreens->SaveState(*state);
        }
    } else if (QuestEngine::SubscreenManagerState* state = m_profile->GetSubscreenState()) {
        // With no subscreen manager, the profile's subscreen state is emptied rather than left
        // holding earlier contents.
        state->Clear();
    }
    // 10.
    if (m_inventorySubscreens != nullptr) {
        for (size_t i = 0; i < m_inventorySubscreens->GetCount(); ++i) {
            const QuestEngine::Subscreen* subscreen = m_inventorySubscreens->GetSubscreen(i);
            SaveStep(L"inventory subscreen", [&] {
                m_profile->SaveSceneState(subscreen->GetScenePlayer(), StringToWide(subscreen->GetName()));
            });
        }
        if (QuestEngine::SubscreenManagerState* state = m_profile->GetInventorySubscreenState()) {
            m_inventorySubscreens->SaveState(*state);
        }
    }
    // 11.
    if (m_hoPuzzle != nullptr) {
        m_profile->StoreAlternativeMinigameState(*m_hoPuzzle, m_place);
    }
    // 12.
    Inventory* inventory = m_hud != nullptr ? m_hud->GetInventory() : nullptr;
    if (inventory != nullptr && m_profile->GetInventoryState() != nullptr) {
        // The inventory state is filled outside any step, then written to disk inside one.
        inventory->SaveState(*m_profile->GetInventoryState());
        SaveStep(L"inventories", [&] { m_profile->SaveInventories(); });
    }
    // 13.
    if (m_hud != nullptr && m_hud->GetDialog() != nullptr && m_profile->GetPartRecord() != nullptr) {
        m_hud->GetDialog()->SaveToRecord(*m_profile->GetPartRecord());
    }
    // 14.
    if (QuestEngine::MiniGameBase* miniGame = m_miniGames != nullptr ? m_miniGames->GetRunningMiniGame() : nullptr) {
        SaveStep(L"mini-game", [&] { m_profile->StoreMiniGameState(*miniGame); });
    }
    // 15.
    SaveStep(L"variables", [&] { m_profile->SaveVariables(); });
    // 16. Logs its own failure and keeps the previous profile file.
    m_profile->Save();
}

void GameLogic::FinishCollectionPieceOnLeave()
{
    // A collection piece still in flight on leaving is finished at once, with the same variable
    // hand-off CollectCollectionPiece does when a piece ends normally.
    if (m_collectionPiece == nullptr) {
        return;
    }
    // index refers to the stored variable itself, so its value has to be copied into the found
    // variable before it is cleared.
    std::string& index = *m_logicVariables->GetVariable(VarCollectCollectionPieceIndex);
    *m_logicVariables->GetVariable(VarCollectionNewPieceFound) = index;
    index.clear();
    m_collectionPiece->Finish();
    m_collectionPiece.reset();
}

void GameLogic::ReportFlyingItemsOnLeave()
{
    // Each fly effect cut off by leaving stores its target title's x position and calls the
    // scene's ON_ITEM_ANIMATION_COMPLETE for the item's layer name.
    if (!m_hasItemLists || m_mainScene == nullptr) {
        return;
    }
    for (const std::unique_ptr<HOItemFly>& fly : m_flyEffects) {
        if (fly->IsFinished() || fly->GetLayer() == nullptr) {
            continue;
        }
        const GroupTitleBase* title = FindCurrentTitle(fly->GetGroup());
        const std::string& name = fly->GetLayer()->GetName();
        // An effect is skipped unless its title exists and is at StateWaiting or later, and the
        // item is recorded as collected. For place "hall" and layer "key", that variable name ends
        // in "hall-key".
        if (title == nullptr || title->GetState() < GroupTitleBase::StateWaiting ||
            m_variables->GetVariable(GameVars::kCollectedPrefix + m_place + "-" + name).empty()) {
            continue;
        }
        // Only the x coordinate is stored, truncated to an integer.
        const i32 x = static_cast<i32>(title->GetScreenPosition().x);
        m_variables->SetVariable(GameVars::kHoItemPositionPrefix + name, std::to_string(x));
        if (m_mainScene->HasScriptFunction("ON_ITEM_ANIMATION_COMPLETE") && m_mainScene->GetScriptManager() != nullptr) {
            m_mainScene->GetScriptManager()->CallFunction("ON_ITEM_ANIMATION_COMPLETE", name);
        }
    }
}

} // namespace TheGame
