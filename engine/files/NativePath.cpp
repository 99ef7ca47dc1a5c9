/*
 * Turns engine paths into POSIX paths, recognises absolute engine paths and finds the executable's
 * folder. InstallLogDisk hands these functions, together with an opener for engine paths, to the
 * log.
 */
#include "engine/files/NativePath.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/FolderProblems.h"

namespace LumoraEngine {

std::string ToNativePath(const std::wstring& path)
{
    std::string out = WideToString(path);
    // Only backslashes change, so a path that already uses '/' passes through unchanged.
    for (char& c : out) {
        if (c == '\\') {
            c = '/';
        }
    }
    return out;
}

bool IsAbsolutePath(const std::wstring& path)
{
    if (!path.empty() && (path[0] == L'/' || path[0] == L'\\')) {
        return true;
    }
    // A drive-letter form such as "C:..." counts as absolute; a path with two leading backslashes
    // was already matched by the first check.
    return path.size() >= 2 && path[1] == L':';
}

std::wstring GetExecutableFolder()
{
    char buffer[PATH_MAX + 1];
    // readlink writes no terminating zero, so the string is built from the returned length; on
    // failure the current folder "." is used.
    const ssize_t n = readlink("/proc/self/exe", buffer, PATH_MAX);
    if (n <= 0) {
        return L".";
    }
    std::string exe(buffer, static_cast<size_t>(n));
    const size_t slash = exe.rfind('/');
    if (slash == std::string::npos) {
        return L".";
    }
    // An executable at the root, such as "/prog", has its slash at index 0 and gives "/".
    return StringToWide(slash == 0 ? std::string("/") : exe.substr(0, slash));
}

void InstallLogDisk()
{
    LogDisk disk;
    disk.executableFolder = &GetExecutableFolder;
    disk.isAbsolute = &IsAbsolutePath;
    disk.open = [](const std::wstring& path, const char* mode) {
        const std::string native = ToNativePath(path);
        std::FILE* file = std::fopen(native.c_str(), mode);
        // Only a failed open for writing or appending has its errno replaced, so the log reports
        // the nearest existing parent's reason for the failure.
        if (file == nullptr && mode[0] != 'r') {
            errno = FileCreationError(native, errno);
        }
        return file;
    };
    MessageManager::SetDisk(disk);
}

} // namespace LumoraEngine
