#pragma once

// Names of the script variables by which the game asks the GUI scene's data for a notice (a save
// that failed, the profiles restored from their backup copies, a user folder that cannot be
// written), beside GameVariables.h.

namespace TheGame::GameVars {

inline constexpr const char* kEngineIsSaveFailed = "_engine_is_save_failed";
inline constexpr const char* kEngineRestoredProfiles = "_engine_restored_profiles";
inline constexpr const char* kEngineSaveFailedReason = "_engine_save_failed_reason";
// The user folder that takes no file and the reason in words; empty while it takes files.
inline constexpr const char* kEngineUserFolder = "_engine_user_folder";
inline constexpr const char* kEngineUserFolderReason = "_engine_user_folder_reason";
// "1" when the user folder's profiles folder takes files all the same: the profiles are kept.
inline constexpr const char* kEngineUserFolderKeepsProfiles = "_engine_user_folder_keeps_profiles";

} // namespace TheGame::GameVars
