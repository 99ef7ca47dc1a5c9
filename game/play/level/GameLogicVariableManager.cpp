#include "game/play/level/GameLogicVariableManager.h"

#include "scene/SceneVariableManager.h"

namespace TheGame {

using LumoraEngine::i32;

const std::array<GameLogicVariableRow, GameLogicVariableTable::kRowCount> GameLogicVariableTable::rows = {{
    {"_show_comment", VarShowComment, nullptr},
    {"_show_random_comment", VarShowRandomComment, nullptr},
    {"_scene_startup", VarSceneStartup, "1"},
    {"_scene_animation", VarSceneAnimation, nullptr},
    {"_scene_animation_state", VarSceneAnimationState, nullptr},
    {"_scene_animation_speed", VarSceneAnimationSpeed, nullptr},
    {"_scene_animation_playing", VarSceneAnimationPlaying, nullptr},
    {"_drop_item_after_use", VarDropItemAfterUse, nullptr},
    {"_inventory_item_on_mouse", VarInventoryItemOnMouse, nullptr},
    {"_go_to_place", VarGoToPlace, nullptr},
    {"_collect_position", VarCollectPosition, nullptr},
    {"_collect_ho_item", VarCollectHoItem, nullptr},
    {"_collect_item", VarCollectItem, nullptr},
    {"_remove_item", VarRemoveItem, nullptr},
    {"_drop_item", VarDropItem, nullptr},
    {"_show_black_stripes", VarShowBlackStripes, nullptr},
    {"_set_top_black_stripe_size", VarSetTopBlackStripeSize, nullptr},
    {"_set_bottom_black_stripe_size", VarSetBottomBlackStripeSize, nullptr},
    {"_black_stripes_text", VarBlackStripesText, nullptr},
    {"_open_subscreen", VarOpenSubscreen, ""},
    {"_close_subscreen", VarCloseSubscreen, ""},
    {"_game_is_over", VarGameIsOver, nullptr},
    {"_game_is_over_ce", VarGameIsOverCe, nullptr},
    {"_exit_to_main_menu", VarExitToMainMenu, nullptr},
    {"_hide_glints", VarHideGlints, nullptr},
    {"_disable_close_subscreen", VarDisableCloseSubscreen, nullptr},
    {"_disable_close_inventory_subscreen", VarDisableCloseInventorySubscreen, nullptr},
    {"_disable_open_inventory_subscreen", VarDisableOpenInventorySubscreen, nullptr},
    {"_disable_hint", VarDisableHint, nullptr},
    {"_open_inventory", VarOpenInventory, nullptr},
    {"_lock_scene", VarLockScene, nullptr},
    {"_hide_ui", VarHideUi, nullptr},
    {"_show_glint", VarShowGlint, nullptr},
    {"_hide_glint", VarHideGlint, ""},
    {"_mute_game_music", VarMuteGameMusic, nullptr},
    {"_hide_cursor", VarHideCursor, nullptr},
    {"_show_skip_for_video", VarShowSkipForVideo, nullptr},
    {"_disable_diary", VarDisableDiary, nullptr},
    {"_play_leave_scene_sound", VarPlayLeaveSceneSound, ""},
    {"_mute_sound_groups", VarMuteSoundGroups, ""},
    {"_unmute_sound_groups", VarUnmuteSoundGroups, ""},
    {"_fullscreen_video_state", VarFullscreenVideoState, nullptr},
    {"_start_dialog", VarStartDialog, nullptr},
    {"_start_dialog_modal", VarStartDialogModal, nullptr},
    {"_stop_dialog", VarStopDialog, nullptr},
    {"_ui_open_artefact", VarUiOpenArtefact, nullptr},
    {"_lock_artefact_scene", VarLockArtefactScene, nullptr},
    {"_collect_collection_piece_index", VarCollectCollectionPieceIndex, nullptr},
    {"_collect_collection_piece_layer_name", VarCollectCollectionPieceLayerName, nullptr},
    {"_collection_new_piece_found", VarCollectionNewPieceFound, nullptr},
    {"_ho_alternative_minigame_active", VarHoAlternativeMinigameActive, nullptr},
    {"_current_scene", VarCurrentScene, nullptr},
    {"_map_close", VarMapClose, nullptr},
    {"_change_playlist", VarChangePlaylist, nullptr},
    {"_morphing_object_collected", VarMorphingObjectCollected, nullptr},
    {"_add_bonus_0", VarAddBonus0, nullptr},
    {"_add_bonus_1", VarAddBonus1, nullptr},
    {"_add_bonus_2", VarAddBonus2, nullptr},
    {"_add_bonus_3", VarAddBonus3, nullptr},
    {"_add_bonus_4", VarAddBonus4, nullptr},
    {"_add_bonus_pos_0", VarAddBonusPos0, nullptr},
    {"_add_bonus_pos_1", VarAddBonusPos1, nullptr},
    {"_add_bonus_pos_2", VarAddBonusPos2, nullptr},
    {"_add_bonus_pos_3", VarAddBonusPos3, nullptr},
    {"_add_bonus_pos_4", VarAddBonusPos4, nullptr},
    {"_add_bonus_layer_0", VarAddBonusLayer0, nullptr},
    {"_add_bonus_layer_1", VarAddBonusLayer1, nullptr},
    {"_add_bonus_layer_2", VarAddBonusLayer2, nullptr},
    {"_add_bonus_layer_3", VarAddBonusLayer3, nullptr},
    {"_add_bonus_layer_4", VarAddBonusLayer4, nullptr},
    {"_add_plate_bonus_0", VarAddPlateBonus0, nullptr},
    {"_add_plate_bonus_1", VarAddPlateBonus1, nullptr},
    {"_add_plate_bonus_2", VarAddPlateBonus2, nullptr},
    {"_add_plate_bonus_3", VarAddPlateBonus3, nullptr},
    {"_add_plate_bonus_4", VarAddPlateBonus4, nullptr},
    {"_add_plate_bonus_5", VarAddPlateBonus5, nullptr},
    {"_add_plate_bonus_6", VarAddPlateBonus6, nullptr},
    {"_add_plate_bonus_7", VarAddPlateBonus7, nullptr},
    {"_add_plate_bonus_8", VarAddPlateBonus8, nullptr},
    {"_add_plate_bonus_9", VarAddPlateBonus9, nullptr},
    {"_add_plate_bonus_0_id", VarAddPlateBonus0Id, nullptr},
    {"_add_plate_bonus_1_id", VarAddPlateBonus1Id, nullptr},
    {"_add_plate_bonus_2_id", VarAddPlateBonus2Id, nullptr},
    {"_add_plate_bonus_3_id", VarAddPlateBonus3Id, nullptr},
    {"_add_plate_bonus_4_id", VarAddPlateBonus4Id, nullptr},
    {"_add_plate_bonus_5_id", VarAddPlateBonus5Id, nullptr},
    {"_add_plate_bonus_6_id", VarAddPlateBonus6Id, nullptr},
    {"_add_plate_bonus_7_id", VarAddPlateBonus7Id, nullptr},
    {"_add_plate_bonus_8_id", VarAddPlateBonus8Id, nullptr},
    {"_add_plate_bonus_9_id", VarAddPlateBonus9Id, nullptr},
    {"_add_bonus_0_id", VarAddBonus0Id, nullptr},
    {"_add_bonus_1_id", VarAddBonus1Id, nullptr},
    {"_add_bonus_2_id", VarAddBonus2Id, nullptr},
    {"_add_bonus_3_id", VarAddBonus3Id, nullptr},
    {"_add_bonus_4_id", VarAddBonus4Id, nullptr},
    {"_bonus_plate_name", VarBonusPlateName, nullptr},
    {"_bonus_plate_icon", VarBonusPlateIcon, nullptr},
    {"_bonus_plate_score", VarBonusPlateScore, nullptr},
    {"_change_score_name", VarChangeScoreName, nullptr},
    {"_change_score_points", VarChangeScorePoints, nullptr},
    {"_change_score_type", VarChangeScoreType, nullptr},
    {"_change_score_icon", VarChangeScoreIcon, nullptr},
    {"_change_score_flag", VarChangeScoreFlag, nullptr},
    {"_engine_track_imp_name_window", VarEngineTrackImpNameWindow, nullptr},
    {"_custom_cursor_state", VarCustomCursorState, nullptr},
    {"_hide_ho_item_pyro", VarHideHoItemPyro, ""},
}};

namespace {

const std::string kEmpty;

} // namespace

GameLogicVariableManager::GameLogicVariableManager(SceneTools::SceneVariableManager* variables) { Bind(variables); }

GameLogicVariableManager::~GameLogicVariableManager() { m_slots.fill(nullptr); }

void GameLogicVariableManager::Bind(SceneTools::SceneVariableManager* variables)
{
    m_slots.fill(nullptr);
    if (variables == nullptr) {
        return;
    }
    for (const GameLogicVariableRow& row : GameLogicVariableTable::rows) {
        std::string* value = variables->GetOrCreateVariable(row.name);
        m_slots[static_cast<size_t>(row.slot)] = value;
        if (row.defaultValue != nullptr) {
            *value = row.defaultValue;
        }
    }
}

std::string* GameLogicVariableManager::GetVariable(i32 slot) const
{
    return slot >= 0 && slot < kSlotCount ? m_slots[static_cast<size_t>(slot)] : nullptr;
}

const std::string& GameLogicVariableManager::GetValue(i32 slot) const
{
    const std::string* value = GetVariable(slot);
    return value != nullptr ? *value : kEmpty;
}

void GameLogicVariableManager::SetValue(i32 slot, const std::string& value)
{
    if (std::string* variable = GetVariable(slot)) {
        *variable = value;
    }
}

void GameLogicVariableManager::ClearVariable(i32 slot)
{
    if (std::string* variable = GetVariable(slot)) {
        variable->clear();
    }
}

} // namespace TheGame
