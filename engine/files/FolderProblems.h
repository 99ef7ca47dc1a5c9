#pragma once

// What keeps the program's folders from being used, for the program to say (FileSystem.cpp).

#include <string>

namespace LumoraEngine {

// Why GetAppDataFolder falls back to the executable's folder ("$XDG_DATA_HOME '/x' is not a
// folder"); empty when the application-data folder can be used.
std::wstring GetAppDataFolderProblem();
// Why no file can be made in the folder (the system's words for it), found by making and removing
// one; empty when one can.
std::wstring GetFolderWriteProblem(const std::wstring& folder);
// The reason to give for a file that could not be made at the native path, from the errno of the
// failed attempt: a folder missing on the way (ENOENT) is missing because its nearest existing
// parent takes no new entry, and that parent's reason (a read-only disk, no rights) is the true one.
// Any other errno, or a parent that takes entries, is given as it came.
int FileCreationError(const std::string& native, int error);

} // namespace LumoraEngine
