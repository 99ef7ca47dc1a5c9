#pragma once

// The loader's and the frame's system calls (GameLoader_WinOS.cpp).

#include <string>

#include "engine/core/Types.h"

namespace GameFramework::LoaderPlatform {

// All categories to the C locale, character classes to UTF-8; numbers keep their dots.
void SetLocale();
// Registers the named message shared with other processes; 0 on failure.
LumoraEngine::u32 RegisterMessage(const std::wstring& name);
// Sends the message, both parameters 0, to the top-level windows of the running copy and waits at
// most that long for it to take it: true when it did, false when it did not answer in time (it
// hangs, or still has no window to listen with).
bool HandOver(LumoraEngine::u32 message, LumoraEngine::u32 waitMs);
// Tells the player: a line on stderr, and a message box (waiting for OK) where a display is open.
void TellUser(const std::wstring& caption, const std::wstring& text);
// The session's folder for its single-copy lock ($XDG_RUNTIME_DIR, an engine path) when it names a
// folder; empty otherwise.
std::wstring SessionFolder();
// Takes the exclusive lock of the file of that name in the folder (an engine path), made when missing
// (an existing one is locked where the folder cannot be written): the lock, or -1 with heldElsewhere
// set when another process holds it, or with problem saying why it cannot be taken. In a folder that
// only this lock guards (ownFolder), where no lock file can stand at the name, the folder itself is
// locked; a shared folder (the session's) is never locked whole, which would keep out other programs.
int AcquireLock(const std::wstring& folder, const std::wstring& name, bool& heldElsewhere, std::wstring& problem,
                bool ownFolder = false);
void ReleaseLock(int lock);
// Waits for the next window message (at most 100 ms, so a waiting frame never hangs).
void WaitForWindowMessage();

// SIGTERM, SIGINT and SIGHUP end the run as a window close does: the handler notes the signal, and the
// frame takes it (TakeStopSignal answers it once, else 0). A second signal ends the process at once,
// and so does the first when the run has not ended graceMs after it (the frame waits on a frozen
// display): by the signal, without saving.
void InstallStopHandlers(LumoraEngine::u32 graceMs);
void RemoveStopHandlers();
int TakeStopSignal();

// What the crash report needs, made before the game runs.
struct CrashInfo {
    std::wstring reportPath; // engine path of "error_report.txt"
    LumoraEngine::i32 version = 0;
    std::string distributor;
};
// Installs the fault handlers (SIGSEGV, SIGBUS, SIGILL, SIGFPE) on an alternate stack; Remove
// puts the previous ones back.
void InstallCrashHandlers(const CrashInfo& info);
void RemoveCrashHandlers();

} // namespace GameFramework::LoaderPlatform
