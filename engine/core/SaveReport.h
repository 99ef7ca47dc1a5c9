#pragma once

#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace LumoraEngine {

// What became of the player's files written in this run (a profile, the profile list, the settings):
// the outcome of the last write of each. A failure stays until the same file is written well again.
// The game tells the player of every new failure where it can show one, and a run that ends while
// one stands ends with status 1 and a line on stderr. Process-wide, on the main thread: it outlives
// the engine, whose settings are written as it goes.
class SaveReport {
public:
    struct Failure {
        std::wstring file;    // the player's file that was not written (engine path)
        std::wstring message; // the error as logged, with the file and the reason
        std::wstring reason;  // the reason in words ("No space left on device"), else the message
    };

    static void Saved(const std::wstring& file);
    static void Failed(const std::wstring& file, const std::wstring& message, const std::wstring& reason);
    // Inside the handler of the error that stopped a save of the file: Failed with the system's words
    // for it where it has them (a SystemFileError), else with the message as the reason.
    static void FailedByCurrentError(const std::wstring& file, const std::wstring& message);
    // Files whose last write failed, oldest failure first.
    static std::vector<Failure> Outstanding();
    // Failures so far in this run (every failed write counts, also of a file that failed before).
    static u32 GetFailureCount();
    // The latest failure; null when there was none.
    static const Failure* GetLastFailure();
    // The user folder takes no new file (found at the start): nothing of this run can be kept, or,
    // where its profiles folder still takes files (profilesKept), all but the profiles. The folder as
    // failure.file, the system's words as failure.reason; null while the folder takes files.
    static void SetUnwritableFolder(const std::wstring& folder, const std::wstring& reason, bool profilesKept);
    static const Failure* GetUnwritableFolder();
    static bool UnwritableFolderKeepsProfiles();
    // Forgets everything (a new run).
    static void Clear();
};

} // namespace LumoraEngine
