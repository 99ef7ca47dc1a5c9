#pragma once

// The release program started as a player starts it: its own user folders, the X display given,
// no sound device.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace XPlay {

class GameProcess {
public:
    // home: the folder that stands in for the player's home (HOME and the XDG folders below it).
    GameProcess(std::filesystem::path program, std::filesystem::path home);
    ~GameProcess();

    bool Start(const std::string& display, std::string& error);
    // Whether it still runs (reaps it when it has ended).
    bool Running();
    // Waits until it ends; false when it still runs after the budget. status: the exit status, or
    // 128 + the signal that ended it.
    bool WaitExit(double budgetSeconds, int& status);
    void Signal(int signal);
    // Ends it for good (SIGKILL) when it still runs.
    void Kill();
    pid_t Pid() const { return m_pid; }

    std::filesystem::path UserFolder() const;
    // The HTML log as it stands ("" when there is none yet).
    std::string Log() const;
    // What this start of the program wrote to its standard error so far (the file gathers every start's).
    std::string Errors() const;

private:
    std::filesystem::path m_program, m_home;
    pid_t m_pid = -1;
    int m_status = -1;
    std::uintmax_t m_errorsFrom = 0; // the standard error file's size when this start began
};

} // namespace XPlay
