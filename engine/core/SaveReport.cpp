/*
 * Keeps, for the whole process, one static Report that records the outcome of the last write of
 * each player file and the start-up check of the user folder. Saved and Failed both first drop any
 * entry for the file. The outstanding list therefore holds at most one entry per file, in the
 * order of each file's latest failure. Clear puts every field back to its default.
 */
#include "engine/core/SaveReport.h"

#include <algorithm>

#include "engine/core/SystemError.h"

namespace LumoraEngine {

namespace {

struct Report {
    std::vector<SaveReport::Failure> outstanding;
    SaveReport::Failure last;
    u32 failures = 0;
    SaveReport::Failure folder; // the unwritable user folder; no file while it takes files
    bool profilesKept = false;  // its profiles folder takes files
};

Report& State()
{
    static Report report;
    return report;
}

void Forget(const std::wstring& file)
{
    std::vector<SaveReport::Failure>& list = State().outstanding;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const SaveReport::Failure& f) { return f.file == file; }),
               list.end());
}

} // namespace

void SaveReport::Saved(const std::wstring& file) { Forget(file); }

void SaveReport::Failed(const std::wstring& file, const std::wstring& message, const std::wstring& reason)
{
    // Dropping the older entry first keeps one entry per file and moves a repeated failure to the
    // end of the list.
    Forget(file);
    Failure failure{file, message, reason.empty() ? message : reason};
    State().outstanding.push_back(failure);
    State().last = failure;
    ++State().failures;
}

void SaveReport::FailedByCurrentError(const std::wstring& file, const std::wstring& message)
{
    Failed(file, message, SystemErrorText(CurrentSystemError()));
}

std::vector<SaveReport::Failure> SaveReport::Outstanding() { return State().outstanding; }

u32 SaveReport::GetFailureCount() { return State().failures; }

// last only counts once failures is above zero; after Clear it is a default Failure again.
const SaveReport::Failure* SaveReport::GetLastFailure() { return State().failures > 0 ? &State().last : nullptr; }

void SaveReport::SetUnwritableFolder(const std::wstring& folder, const std::wstring& reason, bool profilesKept)
{
    State().folder = Failure{folder, reason, reason};
    State().profilesKept = profilesKept;
}

const SaveReport::Failure* SaveReport::GetUnwritableFolder()
{
    // An empty folder name means none is set, so SetUnwritableFolder with an empty folder clears
    // it.
    return State().folder.file.empty() ? nullptr : &State().folder;
}

bool SaveReport::UnwritableFolderKeepsProfiles() { return GetUnwritableFolder() != nullptr && State().profilesKept; }

void SaveReport::Clear() { State() = Report(); }

} // namespace LumoraEngine
