#pragma once

// Helpers of the crash tests: a child process that may die, every file of a folder with its bytes,
// and a scratch folder in memory.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Types.h"
#include "support/TestFiles.h"

namespace LumoraTest {

// Every file under the folder with its bytes, by path relative to the folder.
inline std::map<std::string, std::vector<LumoraEngine::u8>> SnapshotFiles(const std::filesystem::path& folder)
{
    std::map<std::string, std::vector<LumoraEngine::u8>> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files[std::filesystem::relative(entry.path(), folder).string()] = ReadFileBytes(entry.path());
        }
    }
    return files;
}

// Runs body in a child process; answers its exit status (-signal when killed). An exception ends the
// child with status 2. The child closes reportPipe (its end of a pipe) before it exits.
template <class F>
int InChild(F&& body, int reportPipe = -1)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        int code = 1;
        try {
            code = body();
        } catch (...) {
            code = 2;
        }
        if (reportPipe >= 0) {
            ::close(reportPipe);
        }
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
}

// The file-operation hook of the kill tests: counts the operations and kills the process by SIGKILL
// at operation killAt (0: never).
struct OperationKiller {
    static inline LumoraEngine::u32 killAt = 0;
    static inline LumoraEngine::u32 operations = 0;
    static void Count()
    {
        if (++operations == killAt) {
            ::raise(SIGKILL);
        }
    }
};

// A scratch folder in memory where there is one: a kill loses nothing that was written, so a kill
// test needs no disk syncs, only their order.
struct MemoryScratch : ScratchFolder {
    explicit MemoryScratch(const std::string& name) : ScratchFolder(WithMemoryTemp(name)) { RestoreTemp(); }

    static std::string WithMemoryTemp(const std::string& name)
    {
        const char* old = std::getenv("TMPDIR");
        s_oldTemp = old != nullptr ? old : "";
        s_hadTemp = old != nullptr;
        if (::access("/dev/shm", W_OK) == 0) {
            ::setenv("TMPDIR", "/dev/shm", 1);
        }
        return name;
    }
    static void RestoreTemp()
    {
        if (s_hadTemp) {
            ::setenv("TMPDIR", s_oldTemp.c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }
    static inline std::string s_oldTemp;
    static inline bool s_hadTemp = false;
};

} // namespace LumoraTest
