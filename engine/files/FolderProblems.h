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

} // namespace LumoraEngine
