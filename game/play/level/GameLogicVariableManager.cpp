/*
 * Binds a fixed table of named scene variables to numbered slots so game logic can read and write
 * them by index instead of by name. GameLogicVariableTable::rows lists each variable's name, its
 * slot and an optional default; Bind walks it once, asks the SceneVariableManager for each string
 * and keeps a pointer to it, so writes through a slot land in the scene's variable store.
 * GetValue, SetValue and ClearVariable all go through GetVariable, which turns an out-of-range or
 * unbound slot into a null pointer; reads then see an empty string and writes are dropped.
 */
#include "game/play/level/GameLogicVariableManager.h"

#include "game/session/GameVariables.h"
#include "scene/SceneVariableManager.h"

namespace TheGame {

using LumoraEngine::i32;

// Each row holds the variable's name in the scene store, the slot it binds to, and a default that
// Bind writes into it. A null default leaves whatever value the variable already has, while ""
// empties it on every bind, as for the subscreen requests and the sound-group lists. kSceneStartup
// is the one row set to "1", so it reads as set until game logic clears it.
const std::array<GameLogicVariableRow, GameLogicVariableTable::kRowCount> GameLogicVariableTable::rows = {{
    {GameVars::kShowComment, VarShowComment, nullptr},
    {GameVars::kShowRandomComment, VarShowRandomComment, nullptr},
    {GameVars::kSceneStartup, VarSceneStartup, "1"},
    {GameVars::kSceneAnimation, VarSceneAnimation, nullptr},
    {GameVars::kSceneAnimationState, VarSceneAnimationState, nullptr},
    {GameVars::kSceneAnimationSpeed, VarSceneAnimationSpeed, nullptr},
    {GameVars::kSceneAnimationPlaying, VarSceneAnimationPlaying, nullptr},
    {GameVars::kDropItemAfterUse, VarDropItemAfterUse, nullptr},
    {GameVars::kInventoryItemOnMouse, VarInventoryItemOnMouse, nullptr},
    {GameVars::kGoToPlace, VarGoToPlace, nullptr},
    {GameVars::kCollectPosition, VarCollectPosition, nullptr},
    {GameVars::kCollectHoItem, VarCollectHoItem, nullptr},
    {GameVars::kCollectItem, VarCollectItem, nullptr},
    {GameVars::kRemoveItem, VarRemoveItem, nullptr},
    {GameVars::kDropItem, VarDropItem, nullptr},
    {GameVars::kShowBlackStripes, VarShowBlackStripes, nullptr},
    {GameVars::kSetTopBlackStripeSize, VarSetTopBlackStripeSize, nullptr},
    {GameVars::kSetBottomBlackStripeSize, VarSetBottomBlackStripeSize, nullptr},
    {GameVars::kBlackStripesText, VarBlackStripesText, nullptr},
    {GameVars::kOpenSubscreen, VarOpenSubscreen, ""},
    {GameVars::kCloseSubscreen, VarCloseSubscreen, ""},
    {GameVars::kGameIsOver, VarGameIsOver, nullptr},
    {GameVars::kGameIsOverCe, VarGameIsOverCe, nullptr},
    {GameVars::kExitToMainMenu, VarExitToMainMenu, nullptr},
    {GameVars::kHideGlints, VarHideGlints, nullptr},
    {GameVars::kDisableCloseSubscreen, VarDisableCloseSubscreen, nullptr},
    {GameVars::kDisableCloseInventorySubscreen, VarDisableCloseInventorySubscreen, nullptr},
    {GameVars::kDisableOpenInventorySubscreen, VarDisableOpenInventorySubscreen, nullptr},
    {GameVars::kDisableHint, VarDisableHint, nullptr},
    {GameVars::kOpenInventory, VarOpenInventory, nullptr},
    {GameVars::kLockScene, VarLockScene, nullptr},
    {GameVars::kHideUi, VarHideUi, nullptr},
    {GameVars::kShowGlint, VarShowGlint, nullptr},
    {GameVars::kHideGlint, VarHideGlint, ""},
    {GameVars::kMuteGameMusic, VarMuteGameMusic, nullptr},
    {GameVars::kHideCursor, VarHideCursor, nullptr},
    {GameVars::kShowSkipForVideo, VarShowSkipForVideo, nullptr},
    {GameVars::kDisableDiary, VarDisableDiary, nullptr},
    {GameVars::kPlayLeaveSceneSound, VarPlayLeaveSceneSound, ""},
    {GameVars::kMuteSoundGroups, VarMuteSoundGroups, ""},
    {GameVars::kUnmuteSoundGroups, VarUnmuteSoundGroups, ""},
    {GameVars::kFullscreenVideoState, VarFullscreenVideoState, nullptr},
    {GameVars::kStartDialog, VarStartDialog, nullptr},
    {GameVars::kStartDialogModal, VarStartDialogModal, nullptr},
    {GameVars::kStopDialog, VarStopDialog, nullptr},
    {GameVars::kUiOpenArtefact, VarUiOpenArtefact, nullptr},
    {GameVars::kLockArtefactScene, VarLockArtefactScene, nullptr},
    {GameVars::kCollectCollectionPieceIndex, VarCollectCollectionPieceIndex, nullptr},
    {GameVars::kCollectCollectionPieceLayerName, VarCollectCollectionPieceLayerName, nullptr},
    {GameVars::kCollectionNewPieceFound, VarCollectionNewPieceFound, nullptr},
    {GameVars::kHoAlternativeMinigameActive, VarHoAlternativeMinigameActive, nullptr},
    {GameVars::kCurrentScene, VarCurrentScene, nullptr},
    {GameVars::kMapClose, VarMapClose, nullptr},
    {GameVars::kChangePlaylist, VarChangePlaylist, nullptr},
    {GameVars::kMorphingObjectCollected, VarMorphingObjectCollected, nullptr},
    {GameVars::kAddBonus0, VarAddBonus0, nullptr},
    {GameVars::kAddBonus1, VarAddBonus1, nullptr},
    {GameVars::kAddBonus2, VarAddBonus2, nullptr},
    {GameVars::kAddBonus3, VarAddBonus3, nullptr},
    {GameVars::kAddBonus4, VarAddBonus4, nullptr},
    {GameVars::kAddBonusPos0, VarAddBonusPos0, nullptr},
    {GameVars::kAddBonusPos1, VarAddBonusPos1, nullptr},
    {GameVars::kAddBonusPos2, VarAddBonusPos2, nullptr},
    {GameVars::kAddBonusPos3, VarAddBonusPos3, nullptr},
    {GameVars::kAddBonusPos4, VarAddBonusPos4, nullptr},
    {GameVars::kAddBonusLayer0, VarAddBonusLayer0, nullptr},
    {GameVars::kAddBonusLayer1, VarAddBonusLayer1, nullptr},
    {GameVars::kAddBonusLayer2, VarAddBonusLayer2, nullptr},
    {GameVars::kAddBonusLayer3, VarAddBonusLayer3, nullptr},
    {GameVars::kAddBonusLayer4, VarAddBonusLayer4, nullptr},
    {GameVars::kAddPlateBonus0, VarAddPlateBonus0, nullptr},
    {GameVars::kAddPlateBonus1, VarAddPlateBonus1, nullptr},
    {GameVars::kAddPlateBonus2, VarAddPlateBonus2, nullptr},
    {GameVars::kAddPlateBonus3, VarAddPlateBonus3, nullptr},
    {GameVars::kAddPlateBonus4, VarAddPlateBonus4, nullptr},
    {GameVars::kAddPlateBonus5, VarAddPlateBonus5, nullptr},
    {GameVars::kAddPlateBonus6, VarAddPlateBonus6, nullptr},
    {GameVars::kAddPlateBonus7, VarAddPlateBonus7, nullptr},
    {GameVars::kAddPlateBonus8, VarAddPlateBonus8, nullptr},
    {GameVars::kAddPlateBonus9, VarAddPlateBonus9, nullptr},
    {GameVars::kAddPlateBonus0Id, VarAddPlateBonus0Id, nullptr},
    {GameVars::kAddPlateBonus1Id, VarAddPlateBonus1Id, nullptr},
    {GameVars::kAddPlateBonus2Id, VarAddPlateBonus2Id, nullptr},
    {GameVars::kAddPlateBonus3Id, VarAddPlateBonus3Id, nullptr},
    {GameVars::kAddPlateBonus4Id, VarAddPlateBonus4Id, nullptr},
    {GameVars::kAddPlateBonus5Id, VarAddPlateBonus5Id, nullptr},
    {GameVars::kAddPlateBonus6Id, VarAddPlateBonus6Id, nullptr},
    {GameVars::kAddPlateBonus7Id, VarAddPlateBonus7Id, nullptr},
    {GameVars::kAddPlateBonus8Id, VarAddPlateBonus8Id, nullptr},
    {GameVars::kAddPlateBonus9Id, VarAddPlateBonus9Id, nullptr},
    {GameVars::kAddBonus0Id, VarAddBonus0Id, nullptr},
    {GameVars::kAddBonus1Id, VarAddBonus1Id, nullptr},
    {GameVars::kAddBonus2Id, VarAddBonus2Id, nullptr},
    {GameVars::kAddBonus3Id, VarAddBonus3Id, nullptr},
    {GameVars::kAddBonus4Id, VarAddBonus4Id, nullptr},
    {GameVars::kBonusPlateName, VarBonusPlateName, nullptr},
    {GameVars::kBonusPlateIcon, VarBonusPlateIcon, nullptr},
    {GameVars::kBonusPlateScore, VarBonusPlateScore, nullptr},
    {GameVars::kChangeScoreName, VarChangeScoreName, nullptr},
    {GameVars::kChangeScorePoints, VarChangeScorePoints, nullptr},
    {GameVars::kChangeScoreType, VarChangeScoreType, nullptr},
    {GameVars::kChangeScoreIcon, VarChangeScoreIcon, nullptr},
    {GameVars::kChangeScoreFlag, VarChangeScoreFlag, nullptr},
    {GameVars::kEngineTrackImpNameWindow, VarEngineTrackImpNameWindow, nullptr},
    {GameVars::kCustomCursorState, VarCustomCursorState, nullptr},
    {GameVars::kHideHoItemPyro, VarHideHoItemPyro, ""},
}};

namespace {

// Returned by reference from GetValue for unbound slots, so it has static lifetime; being const,
// it always stays empty.
const std::string kEmpty;

} // namespace

// Binding happens at construction; a null manager leaves every slot unbound.
GameLogicVariableManager::GameLogicVariableManager(SceneTools::SceneVariableManager* variables) { Bind(variables); }

// Drops the pointers only; the strings belong to the scene variable manager and are not freed
// here.
GameLogicVariableManager::~GameLogicVariableManager() { m_slots.fill(nullptr); }

void GameLogicVariableManager::Bind(SceneTools::SceneVariableManager* variables)
{
    // Clearing first means a rebind, or a bind to null, leaves no pointer into a previous
    // manager's strings.
    m_slots.fill(nullptr);
    if (variables == nullptr) {
        return;
    }
    // Any slot that no row names stays null.
    for (const GameLogicVariableRow& row : GameLogicVariableTable::rows) {
        // The slot keeps the pointer the manager returns rather than a copy, so a value set
        // through the manager by name and a value read through the slot are the same string.
        std::string* value = variables->GetOrCreateVariable(row.name);
        m_slots[static_cast<size_t>(row.slot)] = value;
        // Example: kHideGlint has default "", so a hide request left from before the bind is
        // wiped; kHideCursor has none and keeps its value.
        if (row.defaultValue != nullptr) {
            *value = row.defaultValue;
        }
    }
}

std::string* GameLogicVariableManager::GetVariable(i32 slot) const
{
    // Negative or too-large slots give null instead of indexing past the array.
    return slot >= 0 && slot < kSlotCount ? m_slots[static_cast<size_t>(slot)] : nullptr;
}

const std::string& GameLogicVariableManager::GetValue(i32 slot) const
{
    const std::string* value = GetVariable(slot);
    // Callers can compare the result or test empty() without checking for null.
    return value != nullptr ? *value : kEmpty;
}

void GameLogicVariableManager::SetValue(i32 slot, const std::string& value)
{
    // An unbound slot turns the write into a no-op.
    if (std::string* variable = GetVariable(slot)) {
        *variable = value;
    }
}

void GameLogicVariableManager::ClearVariable(i32 slot)
{
    // Emptying the shared string is how the frame code marks a request as handled.
    if (std::string* variable = GetVariable(slot)) {
        variable->clear();
    }
}

} // namespace TheGame
