#pragma once

// Names of the script variables the quest engine shares with the scenes' Lua scripts and XML data,
// declared once. A name ending in "-" or "_" is a prefix the code completes (with a quest, a mini-game,
// a diary page...).

namespace QuestEngine::QuestVars {

inline constexpr const char* kAchievementEarnedNoSkipOnMg = "_achievement-no_skip_on_mg";
inline constexpr const char* kAchievementEarnedNoSkipOnMgId = "_achievement-no_skip_on_mg-id";
inline constexpr const char* kAllowToCloseMiniGame = "_allow_to_close_mini_game";
inline constexpr const char* kApplyAnimationCompete = "_apply_animation_compete";
inline constexpr const char* kCompleteMiniGamePrefix = "_complete_mini_game-";
inline constexpr const char* kCompleteMiniGameUnderMinute = "_complete_mini_game_under_minute";
inline constexpr const char* kCurrentPlace = "_current_place";
inline constexpr const char* kDiaryClosePrefix = "_diary_close-";
inline constexpr const char* kDiarySavedPrefix = "_diary_saved_";
inline constexpr const char* kDiaryStatePrefix = "_diary_state-";
inline constexpr const char* kEngineMapActiveQuests = "_engine_map_active_quests";
inline constexpr const char* kEngineMapAvailabledScenes = "_engine_map_availabled_scenes";
inline constexpr const char* kEngineMapCurrentPlace = "_engine_map_current_place";
inline constexpr const char* kEngineMapPerSceneEnterAvailabledScenes = "_engine_map_per_scene_enter_availabled_scenes";
inline constexpr const char* kIsSolvedAlternativeObjectsPrefix = "_is_solved_alternative_objects_";
inline constexpr const char* kMapCloseButtonPressed = "_map_close_button_pressed";
inline constexpr const char* kMapGoToPlace = "_map_go_to_place";
inline constexpr const char* kMapState = "_map_state";
inline constexpr const char* kMiniGameCompletedPrefix = "_mini_game_completed-";
inline constexpr const char* kMiniGameSkipped = "_mini_game_skipped";
inline constexpr const char* kProfileDiaryStatePrefix = "_profile_diary_state_";
inline constexpr const char* kResetMiniGame = "_reset_mini_game";

} // namespace QuestEngine::QuestVars
