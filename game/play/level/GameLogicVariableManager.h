#pragma once

#include <array>
#include <string>

#include "engine/core/Types.h"

namespace SceneTools {
class SceneVariableManager;
}

namespace TheGame {

// The slots of the game logic's bound gameplay variables (1 to 35 and 37 to 107; 0 and 36 unused).
enum GameLogicSlot : LumoraEngine::i32 {
    VarShowComment = 1,
    VarShowRandomComment = 2,
    VarSceneStartup = 3,
    VarSceneAnimation = 4,
    VarSceneAnimationState = 5,
    VarSceneAnimationSpeed = 6,
    VarSceneAnimationPlaying = 7,
    VarDropItemAfterUse = 8,
    VarInventoryItemOnMouse = 9,
    VarGoToPlace = 10,
    VarCollectPosition = 11,
    VarCollectHoItem = 12,
    VarCollectItem = 13,
    VarRemoveItem = 14,
    VarDropItem = 15,
    VarShowBlackStripes = 16,
    VarSetTopBlackStripeSize = 17,
    VarSetBottomBlackStripeSize = 18,
    VarBlackStripesText = 19,
    VarOpenSubscreen = 20,
    VarCloseSubscreen = 21,
    VarGameIsOver = 22,
    VarGameIsOverCe = 23,
    VarExitToMainMenu = 24,
    VarHideGlints = 25,
    VarDisableCloseSubscreen = 26,
    VarDisableCloseInventorySubscreen = 27,
    VarDisableOpenInventorySubscreen = 28,
    VarDisableHint = 29,
    VarOpenInventory = 30,
    VarLockScene = 31,
    VarHideUi = 32,
    VarShowGlint = 33,
    VarHideGlint = 34,
    VarMuteGameMusic = 35,
    VarHideCursor = 37,
    VarShowSkipForVideo = 38,
    VarDisableDiary = 39,
    VarPlayLeaveSceneSound = 40,
    VarMuteSoundGroups = 41,
    VarUnmuteSoundGroups = 42,
    VarFullscreenVideoState = 43,
    VarStartDialog = 44,
    VarStartDialogModal = 45,
    VarStopDialog = 46,
    VarUiOpenArtefact = 47,
    VarLockArtefactScene = 48,
    VarCollectCollectionPieceIndex = 49,
    VarCollectCollectionPieceLayerName = 50,
    VarCollectionNewPieceFound = 51,
    VarHoAlternativeMinigameActive = 52,
    VarCurrentScene = 53,
    VarMapClose = 54,
    VarChangePlaylist = 55,
    VarMorphingObjectCollected = 56,
    VarAddBonus0 = 57,
    VarAddBonus1 = 58,
    VarAddBonus2 = 59,
    VarAddBonus3 = 60,
    VarAddBonus4 = 61,
    VarAddBonusPos0 = 62,
    VarAddBonusPos1 = 63,
    VarAddBonusPos2 = 64,
    VarAddBonusPos3 = 65,
    VarAddBonusPos4 = 66,
    VarAddBonusLayer0 = 67,
    VarAddBonusLayer1 = 68,
    VarAddBonusLayer2 = 69,
    VarAddBonusLayer3 = 70,
    VarAddBonusLayer4 = 71,
    VarAddPlateBonus0 = 72,
    VarAddPlateBonus1 = 73,
    VarAddPlateBonus2 = 74,
    VarAddPlateBonus3 = 75,
    VarAddPlateBonus4 = 76,
    VarAddPlateBonus5 = 77,
    VarAddPlateBonus6 = 78,
    VarAddPlateBonus7 = 79,
    VarAddPlateBonus8 = 80,
    VarAddPlateBonus9 = 81,
    VarAddPlateBonus0Id = 82,
    VarAddPlateBonus1Id = 83,
    VarAddPlateBonus2Id = 84,
    VarAddPlateBonus3Id = 85,
    VarAddPlateBonus4Id = 86,
    VarAddPlateBonus5Id = 87,
    VarAddPlateBonus6Id = 88,
    VarAddPlateBonus7Id = 89,
    VarAddPlateBonus8Id = 90,
    VarAddPlateBonus9Id = 91,
    VarAddBonus0Id = 92,
    VarAddBonus1Id = 93,
    VarAddBonus2Id = 94,
    VarAddBonus3Id = 95,
    VarAddBonus4Id = 96,
    VarBonusPlateName = 97,
    VarBonusPlateIcon = 98,
    VarBonusPlateScore = 99,
    VarChangeScoreName = 100,
    VarChangeScorePoints = 101,
    VarChangeScoreType = 102,
    VarChangeScoreIcon = 103,
    VarChangeScoreFlag = 104,
    VarEngineTrackImpNameWindow = 105,
    VarCustomCursorState = 106,
    VarHideHoItemPyro = 107,
};

// One bound variable: its name, its slot and the value every level starts with (null: the value the
// store kept from the last level).
struct GameLogicVariableRow {
    const char* name;
    LumoraEngine::i32 slot;
    const char* defaultValue;
};

// The 106 bound names, in binding order.
struct GameLogicVariableTable {
    static constexpr LumoraEngine::i32 kRowCount = 106;
    static const std::array<GameLogicVariableRow, kRowCount> rows;
};

// Pointers to the live values of the table's variables in the level's gameplay store, by slot, so
// that the game logic reads and clears them without name look-ups. The store owns the strings.
class GameLogicVariableManager {
public:
    static constexpr LumoraEngine::i32 kSlotCount = 108;

    explicit GameLogicVariableManager(SceneTools::SceneVariableManager* variables);
    GameLogicVariableManager(const GameLogicVariableManager&) = delete;
    GameLogicVariableManager& operator=(const GameLogicVariableManager&) = delete;
    virtual ~GameLogicVariableManager();

    // Binds every row (created empty when absent) and gives the rows with a default their default.
    void Bind(SceneTools::SceneVariableManager* variables);

    // The live value of a slot; null for an unused slot or one outside 0..107.
    std::string* GetVariable(LumoraEngine::i32 slot) const;
    // The slot's value, or the empty string for an unused slot.
    const std::string& GetValue(LumoraEngine::i32 slot) const;
    bool IsSet(LumoraEngine::i32 slot) const { return !GetValue(slot).empty(); }
    void SetValue(LumoraEngine::i32 slot, const std::string& value);
    void ClearVariable(LumoraEngine::i32 slot);

private:
    std::array<std::string*, kSlotCount> m_slots{};
};

} // namespace TheGame
