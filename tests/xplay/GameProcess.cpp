/*
 * Launches the game under a home folder of the test's own and watches it. Start forks and execs
 * the program with HOME, the XDG folders and DISPLAY pointed there, appending standard output and
 * error to files in that home. Running polls the child without blocking and records its status
 * once it ends; WaitExit and Kill build on it. Log and Errors read those files back, Errors from
 * where the error file ended at the last Start.
 */
#include "xplay/GameProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace XPlay {

namespace {

// A missing file reads as an empty string.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

GameProcess::GameProcess(fs::path program, fs::path home) : m_program(std::move(program)), m_home(std::move(home)) {}

GameProcess::~GameProcess() { Kill(); }

fs::path GameProcess::UserFolder() const
{
    return m_home / ".local" / "share" / "Tavrin Games" / "Larkmoor 8 Survey" / "default";
}

std::string GameProcess::Log() const { return ReadFile(UserFolder() / "Larkmoor 8 Survey.html"); }

// If the file is no longer than it was at Start, the result is empty.
std::string GameProcess::Errors() const
{
    const std::string all = ReadFile(m_home / "stderr.txt");
    return m_errorsFrom < all.size() ? all.substr(static_cast<std::size_t>(m_errorsFrom)) : std::string();
}

bool GameProcess::Start(const std::string& display, std::string& error)
{
    for (const char* sub : {".local/share", ".config", "runtime"}) {
        fs::create_directories(m_home / sub);
    }
    // Owner-only access, replacing whatever bits the folder had.
    fs::permissions(m_home / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    const std::string out = (m_home / "stdout.txt").string();
    const std::string err = (m_home / "stderr.txt").string();
    std::error_code none;
    // Taken before the fork so Errors skips what earlier starts wrote; a file that does not exist
    // yet gives offset 0.
    const std::uintmax_t size = fs::file_size(err, none);
    m_errorsFrom = none ? 0 : size;
    m_status = -1;
    m_pid = fork();
    if (m_pid == 0) {
        setenv("HOME", m_home.c_str(), 1);
        setenv("XDG_DATA_HOME", (m_home / ".local" / "share").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_home / ".config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (m_home / "runtime").c_str(), 1);
        setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // With these gone the program cannot take a dummy driver or a Wayland session from the
        // test process and uses the X display set above.
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("WAYLAND_DISPLAY");
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        dup2(o, STDOUT_FILENO);
        dup2(e, STDERR_FILENO);
        const int in = open("/dev/null", O_RDONLY);
        dup2(in, STDIN_FILENO);
        // A failed exec ends the child with 127, which Running then records as its status.
        execl(m_program.c_str(), m_program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (m_pid < 0) {
        error = "fork failed";
        return false;
    }
    return true;
}

// A normal exit keeps its code; a killed child records 128 + signal, e.g. 137 for SIGKILL (9).
// After the reap m_pid is -1, so later calls return false at once.
bool GameProcess::Running()
{
    if (m_pid <= 0) {
        return false;
    }
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        m_pid = -1;
        return false;
    }
    return true;
}

// Polls Running every 20 ms. When nothing runs (never started, already reaped or fork failed) it
// returns true at once with the last recorded status, which is -1 after a failed fork.
bool GameProcess::WaitExit(double budgetSeconds, int& status)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(budgetSeconds);
    while (Running()) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    status = m_status;
    return true;
}

void GameProcess::Signal(int signal)
{
    if (m_pid > 0) {
        kill(m_pid, signal);
    }
}

// Blocks until the killed child is reaped; m_status is not set here and stays -1 from Start.
void GameProcess::Kill()
{
    if (Running()) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
}

} // namespace XPlay
