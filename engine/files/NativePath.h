#pragma once

#include <string>

namespace LumoraEngine {

// Engine paths keep the Windows form ("\" separators); only the disk layer turns them into "/"
// paths. An absolute engine path is either a POSIX path ("/..." possibly continued with "\") or a
// Windows-style one (drive letter and ":", or two leading backslashes).
std::string ToNativePath(const std::wstring& path);
bool IsAbsolutePath(const std::wstring& path);

// Folder of the running executable, from /proc/self/exe, without a trailing separator.
std::wstring GetExecutableFolder();

// Gives the log (engine/core) its disk side: these functions and the opening of engine paths. The
// engine calls it before it makes its log; so does any program or test that wants a log file.
void InstallLogDisk();

} // namespace LumoraEngine
