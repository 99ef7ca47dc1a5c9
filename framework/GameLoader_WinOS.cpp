#include <execinfo.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "compat/win32/win32.h"
#include "engine/core/SystemError.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileSystem.h"
#include "engine/files/FolderProblems.h"
#include "engine/files/NativePath.h"
#include "framework/GameLoaderPlatform.h"

namespace GameFramework::LoaderPlatform {

void SetLocale()
{
    std::setlocale(LC_ALL, "C");
    std::setlocale(LC_CTYPE, "C.UTF-8");
}

LumoraEngine::u32 RegisterMessage(const std::wstring& name) { return RegisterClipboardFormatW(name.c_str()); }

bool HandOver(LumoraEngine::u32 message, LumoraEngine::u32 waitMs)
{
    if (message == 0) {
        return true;
    }
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(HWND_BROADCAST, message, 0, 0, SMTO_ABORTIFHUNG, waitMs, &result) != 0;
}

void TellUser(const std::wstring& caption, const std::wstring& text)
{
    std::fprintf(stderr, "%s\n", LumoraEngine::WideToString(text).c_str());
    std::fflush(stderr);
    MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
}

std::wstring SessionFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat info {};
    if (runtime == nullptr || runtime[0] != '/' || ::stat(runtime, &info) != 0 || !S_ISDIR(info.st_mode)) {
        return std::wstring();
    }
    return LumoraEngine::StringToWide(runtime);
}

int AcquireLock(const std::wstring& folder, const std::wstring& name, bool& heldElsewhere, std::wstring& problem,
                bool ownFolder)
{
    heldElsewhere = false;
    problem.clear();
    std::string file = LumoraEngine::WideToString(name);
    for (char& c : file) {
        if (c == '/') {
            c = '_';
        }
    }
    const std::string native = LumoraEngine::ResolveNativePath(folder);
    const std::string path = native + "/" + file;
    // Close-on-exec: a child such as the shell opener must not keep the lock after the game ends. A
    // link at the name is never followed (it would make or lock a file elsewhere), nor is a fifo
    // waited on.
    constexpr int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = open(path.c_str(), O_RDWR | O_CREAT | flags, 0600);
    int openError = errno;
    bool noEntryMade = false; // the folder takes no new entry, and none stands at the name
    if (fd < 0 && (openError == EROFS || openError == EACCES)) {
        fd = open(path.c_str(), O_RDONLY | flags); // a lock works on a file opened for reading
        noEntryMade = fd < 0 && errno == ENOENT;
        openError = fd < 0 && errno != ENOENT ? errno : openError;
    }
    struct stat info {};
    if (fd >= 0 && (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
        close(fd);
        fd = -1;
        openError = EISDIR;
    }
    if (fd < 0 && ownFolder && (noEntryMade || openError == ELOOP || openError == EISDIR || openError == ENXIO)) {
        // No lock file can stand at the name (a folder, a link, a fifo there, or a folder that takes
        // no new entry while its subfolders may still take saves): the folder itself is locked. Every
        // copy finds the same thing there, since none replaces it, so they exclude each other all the
        // same.
        fd = open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        openError = errno;
    }
    if (fd < 0) {
        // A folder missing on the way: the reason is why its nearest parent takes no entry.
        problem = LumoraEngine::SystemErrorText(LumoraEngine::FileCreationError(path, openError));
        return -1;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        heldElsewhere = (errno == EWOULDBLOCK);
        if (!heldElsewhere) {
            problem = LumoraEngine::SystemErrorText(errno);
        }
        close(fd);
        return -1;
    }
    return fd;
}

void ReleaseLock(int lock)
{
    if (lock >= 0) {
        close(lock);
    }
}

void WaitForWindowMessage()
{
    WaitMessage();
}

namespace {

// SIGHUP: the terminal the game was started from closed.
constexpr int StopSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int StopSignalCount = sizeof(StopSignals) / sizeof(StopSignals[0]);

volatile sig_atomic_t g_stopSignal = 0;
bool g_stopInstalled = false;
struct sigaction g_previousStop[StopSignalCount];
// The handler tells the stop watch of a signal through the pipe (its number as one byte); the end of
// the run tells it with a 0, or by closing the pipe. The watch is detached and closes its end itself:
// a process that ends by exit() meanwhile (Xlib's on a lost display) has no thread left to join.
int g_stopPipe[2] = {-1, -1};

void OnStop(int signal)
{
    g_stopSignal = signal;
    // The next one ends the process: a run that cannot end on its own can still be stopped.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int s : StopSignals) {
        sigaction(s, &dfl, nullptr);
    }
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    (void)!write(g_stopPipe[1], &byte, 1);
    errno = saved;
}

void Say(const std::string& text) { (void)!write(STDERR_FILENO, text.data(), text.size()); }

// Ends the process by the stop signal when the run has not ended within the grace after it: a frame
// that waits in a call that never returns (on a frozen display) never takes the signal, and the end
// of the run may wait the same way. Nothing more is saved; the last complete save stays.
void WatchStop(int events, LumoraEngine::u32 graceMs)
{
    // A signal's number, or 0 (or the pipe closed) for the end of the run.
    const auto next = [events]() -> int {
        unsigned char byte = 0;
        for (;;) {
            const ssize_t got = read(events, &byte, 1);
            if (got == 1) {
                return byte;
            }
            if (got == 0 || errno != EINTR) {
                return 0;
            }
        }
    };
    const int signal = next();
    if (signal == 0) {
        close(events);
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd wait{events, POLLIN, 0};
        if (poll(&wait, 1, static_cast<int>(left.count()) + 1) > 0 && next() == 0) {
            close(events); // the run ended in time
            return;
        }
    }
    Say("Signal " + std::to_string(signal) + ": the run did not end within " + std::to_string(graceMs) +
        " ms; ending the process without saving\n");
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(signal, &dfl, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);
}

} // namespace

void InstallStopHandlers(LumoraEngine::u32 graceMs)
{
    if (g_stopInstalled) {
        return;
    }
    g_stopSignal = 0;
    if (pipe2(g_stopPipe, O_CLOEXEC) == 0) {
        // The watch takes no stop signal itself: they reach the frame's thread.
        sigset_t stops;
        sigset_t previous;
        sigemptyset(&stops);
        for (int s : StopSignals) {
            sigaddset(&stops, s);
        }
        pthread_sigmask(SIG_BLOCK, &stops, &previous);
        std::thread(&WatchStop, g_stopPipe[0], graceMs).detach();
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    } else {
        g_stopPipe[0] = g_stopPipe[1] = -1;
    }
    struct sigaction action {};
    action.sa_handler = &OnStop;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < StopSignalCount; ++i) {
        sigaction(StopSignals[i], &action, &g_previousStop[i]);
    }
    g_stopInstalled = true;
}

void RemoveStopHandlers()
{
    if (!g_stopInstalled) {
        return;
    }
    for (int i = 0; i < StopSignalCount; ++i) {
        sigaction(StopSignals[i], &g_previousStop[i], nullptr);
    }
    if (g_stopPipe[1] >= 0) {
        const unsigned char ended = 0;
        (void)!write(g_stopPipe[1], &ended, 1);
        close(g_stopPipe[1]); // the watch ends and closes the other end
    }
    g_stopPipe[0] = g_stopPipe[1] = -1;
    g_stopInstalled = false;
}

int TakeStopSignal()
{
    const int signal = g_stopSignal;
    g_stopSignal = 0;
    return signal;
}

// ---------------------------------------------------------------------------------------------
// Crash report. Everything the handler uses is made beforehand; the handler itself only formats
// into fixed buffers and calls the system directly (open, read, write, close, sigaction, raise).

namespace {

constexpr int ReportUnits = 8000;
constexpr int MaxFrames = 20;
constexpr int FaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};
constexpr int FaultSignalCount = sizeof(FaultSignals) / sizeof(FaultSignals[0]);

struct CrashState {
    bool installed = false;
    char reportPath[4096];
    char processPath[4096];
    char system[512];
    char distributor[256];
    LumoraEngine::i32 version;
    struct sigaction previous[FaultSignalCount];
    stack_t previousStack;
    void* altStack = nullptr;
};

CrashState g_crash;

// The report as UTF-16 code units, cut at its buffer.
struct Report {
    std::uint16_t units[ReportUnits];
    int length = 0;

    void Unit(std::uint32_t u)
    {
        if (length < ReportUnits) {
            units[length++] = static_cast<std::uint16_t>(u);
        }
    }
    void CodePoint(std::uint32_t c)
    {
        if (c >= 0x10000) {
            c -= 0x10000;
            Unit(0xD800 + (c >> 10));
            Unit(0xDC00 + (c & 0x3FF));
        } else {
            Unit(c);
        }
    }
    // UTF-8 text; a broken sequence gives one replacement character per byte.
    void Text(const char* s, std::size_t n = static_cast<std::size_t>(-1))
    {
        std::size_t i = 0;
        while (i < n && s[i] != 0) {
            const unsigned char b = static_cast<unsigned char>(s[i]);
            int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
            std::uint32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
            bool ok = extra >= 0;
            for (int k = 1; ok && k <= extra; ++k) {
                const unsigned char t = (i + k < n) ? static_cast<unsigned char>(s[i + k]) : 0;
                if ((t & 0xC0) != 0x80) {
                    ok = false;
                } else {
                    c = (c << 6) | (t & 0x3F);
                }
            }
            if (ok) {
                CodePoint(c);
                i += static_cast<std::size_t>(extra) + 1;
            } else {
                CodePoint(0xFFFD);
                ++i;
            }
        }
    }
    void Hex(std::uint64_t value, int digits)
    {
        for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
            Unit(static_cast<std::uint32_t>("0123456789ABCDEF"[(value >> shift) & 0xF]));
        }
    }
    void Decimal(std::int64_t value)
    {
        char digits[24];
        int n = 0;
        std::uint64_t v = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
        do {
            digits[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v != 0);
        if (value < 0) {
            Unit('-');
        }
        while (n > 0) {
            Unit(static_cast<std::uint32_t>(digits[--n]));
        }
    }
};

Report g_report;

// One mapping of /proc/self/maps that holds an address, with the base of its file.
struct Module {
    std::uintptr_t base = 0;
    bool readable = false;
    char path[1024];
};

std::uintptr_t ParseHex(const char*& p, const char* end)
{
    std::uintptr_t v = 0;
    while (p < end) {
        const char c = *p;
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (d < 0) {
            break;
        }
        v = (v << 4) | static_cast<std::uintptr_t>(d);
        ++p;
    }
    return v;
}

// Finds the mapping that holds the address. The module's base is the start of the first mapping of
// the same file. Reads the maps with plain system calls, line by line through a fixed buffer.
bool FindModule(std::uintptr_t address, Module& out)
{
    const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    static char buffer[8192];
    static char line[2048];
    int lineLength = 0;
    static char lastPath[1024];
    lastPath[0] = 0;
    std::uintptr_t lastBase = 0;
    bool found = false;
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof(buffer));
        if (got <= 0) {
            break;
        }
        for (ssize_t i = 0; i < got && !found; ++i) {
            if (buffer[i] != '\n') {
                if (lineLength < static_cast<int>(sizeof(line)) - 1) {
                    line[lineLength++] = buffer[i];
                }
                continue;
            }
            line[lineLength] = 0;
            const char* p = line;
            const char* end = line + lineLength;
            const std::uintptr_t start = ParseHex(p, end);
            ++p;
            const std::uintptr_t stop = ParseHex(p, end);
            ++p;
            const bool readable = p < end && *p == 'r';
            const char* path = std::strchr(p, '/');
            if (path == nullptr) {
                path = std::strchr(p, '[');
            }
            if (path == nullptr) {
                path = "";
            }
            if (std::strcmp(path, lastPath) != 0) {
                std::strncpy(lastPath, path, sizeof(lastPath) - 1);
                lastPath[sizeof(lastPath) - 1] = 0;
                lastBase = start;
            }
            if (address >= start && address < stop) {
                out.base = lastBase;
                out.readable = readable;
                std::strncpy(out.path, path, sizeof(out.path) - 1);
                out.path[sizeof(out.path) - 1] = 0;
                found = true;
            }
            lineLength = 0;
        }
        if (found) {
            break;
        }
    }
    close(fd);
    return found && out.path[0] == '/';
}

void WriteReport(int signal, siginfo_t* info, void* context)
{
    Report& r = g_report;
    r.length = 0;
    r.Text("\r\nSystem:  ");
    r.Text(g_crash.system);
    r.Text("\r\nProcess:  ");
    r.Text(g_crash.processPath);
    r.Text("\r\nGame Version: ");
    r.Decimal(g_crash.version);
    r.Text("\tDistributor: ");
    r.Text(g_crash.distributor);

    std::uintptr_t pc = 0;
    std::uintptr_t fault = info != nullptr ? reinterpret_cast<std::uintptr_t>(info->si_addr) : 0;
#if defined(__x86_64__)
    const ucontext_t* uc = static_cast<const ucontext_t*>(context);
    const greg_t* regs = uc != nullptr ? uc->uc_mcontext.gregs : nullptr;
    if (regs != nullptr) {
        pc = static_cast<std::uintptr_t>(regs[REG_RIP]);
    }
#else
    (void)context;
    pc = fault;
#endif
    static Module module;
    const bool inModule = pc != 0 && FindModule(pc, module);
    if (inModule) {
        r.Text("\r\nModule:  ");
        r.Text(module.path);
    } else {
        r.Text("\r\nException Addr:  ");
        r.Hex(pc, 16);
    }
    r.Text("\r\nException Code:  ");
    r.Hex(static_cast<std::uint32_t>(signal), 8);
    if (signal == SIGSEGV || signal == SIGBUS) {
        bool write = false;
#if defined(__x86_64__)
        write = regs != nullptr && (regs[REG_ERR] & 2) != 0;
#endif
        r.Text(write ? "\r\nWrite Address:  " : "\r\nRead Address:  ");
        r.Hex(fault, 16);
    }
    if (inModule && module.readable) {
        r.Text("\r\nInstruction: ");
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(pc);
        static Module next;
        // The 16 bytes may run past the mapping into an unreadable one.
        const bool all = FindModule(pc + 15, next) && next.readable;
        for (int i = 0; i < (all ? 16 : 1); ++i) {
            r.Text(" ");
            r.Hex(bytes[i], 2);
        }
    }
#if defined(__x86_64__)
    if (regs != nullptr) {
        r.Text("\r\nRegisters:");
        static const struct {
            const char* text;
            int reg;
        } names[] = {{"\r\nRAX: ", REG_RAX}, {"  RBX: ", REG_RBX},     {"  RCX: ", REG_RCX}, {"  RDX: ", REG_RDX},
                     {"\r\nRSI: ", REG_RSI}, {"  RDI: ", REG_RDI},     {"  RSP: ", REG_RSP}, {"  RBP: ", REG_RBP},
                     {"\r\nRIP: ", REG_RIP}, {"  EFlags: ", REG_EFL}};
        for (const auto& n : names) {
            r.Text(n.text);
            r.Hex(static_cast<std::uint64_t>(regs[n.reg]), 16);
        }
    }
#endif
    r.Text("\r\nCall Stack:");
    static void* frames[MaxFrames];
    int count = 0;
    frames[count++] = reinterpret_cast<void*>(pc);
    static void* walked[MaxFrames + 4];
    const int got = backtrace(walked, MaxFrames + 4);
    // The walk starts in this handler; keep what lies below the signal frame.
    int from = 0;
    for (int i = 0; i < got; ++i) {
        if (reinterpret_cast<std::uintptr_t>(walked[i]) == pc) {
            from = i + 1;
        }
    }
    for (int i = from; i < got && count < MaxFrames; ++i) {
        frames[count++] = walked[i];
    }
    std::uintptr_t lastBase = 0;
    for (int i = 0; i < count; ++i) {
        const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(frames[i]);
        static Module m;
        if (FindModule(address, m)) {
            if (m.base != lastBase) {
                r.Text("\r\n");
                r.Hex(m.base, 16);
                r.Text("  ");
                r.Text(m.path);
                lastBase = m.base;
            }
            r.Text("\r\n  +");
            r.Hex(address - m.base, 16);
            if (i == 0) {
                r.Text("  Exception Offset");
            }
        } else {
            r.Text("\r\n");
            r.Hex(address, 16);
        }
    }

    // The report begins with a line feed: its first carriage return is dropped.
    const int skip = (r.length > 0 && r.units[0] == '\r') ? 1 : 0;
    const int fd = open(g_crash.reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return;
    }
    static unsigned char bytes[ReportUnits * 2];
    int n = 0;
    for (int i = skip; i < r.length; ++i) {
        bytes[n++] = static_cast<unsigned char>(r.units[i] & 0xFF);
        bytes[n++] = static_cast<unsigned char>(r.units[i] >> 8);
    }
    int done = 0;
    while (done < n) {
        const ssize_t w = write(fd, bytes + done, static_cast<std::size_t>(n - done));
        if (w <= 0) {
            break;
        }
        done += static_cast<int>(w);
    }
    close(fd);
}

void OnFault(int signal, siginfo_t* info, void* context)
{
    const int saved = errno;
    WriteReport(signal, info, context);
    // Nothing of the game runs after a fault: the signal's default action ends the process (with a
    // core dump where the system keeps one).
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(signal, &dfl, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);
    errno = saved;
}

void CopyText(char* to, std::size_t size, const std::string& from)
{
    std::strncpy(to, from.c_str(), size - 1);
    to[size - 1] = 0;
}

} // namespace

void InstallCrashHandlers(const CrashInfo& info)
{
    if (g_crash.installed) {
        return;
    }
    LumoraEngine::CreateDirectories(info.reportPath);
    CopyText(g_crash.reportPath, sizeof(g_crash.reportPath), LumoraEngine::ResolveNativePath(info.reportPath));
    CopyText(g_crash.processPath, sizeof(g_crash.processPath), LumoraEngine::WideToString(LumoraEngine::GetExecutablePath()));
    struct utsname name {};
    std::string system = "unknown";
    if (uname(&name) == 0) {
        system = std::string(name.sysname) + " " + name.release + " " + name.version + ", " + name.machine;
    }
    CopyText(g_crash.system, sizeof(g_crash.system), system);
    CopyText(g_crash.distributor, sizeof(g_crash.distributor), info.distributor);
    g_crash.version = info.version;

    // backtrace loads its unwinder on first use; do that now rather than in the handler.
    void* warm[2];
    (void)backtrace(warm, 2);

    const std::size_t stackSize = 64 * 1024;
    g_crash.altStack = std::malloc(stackSize);
    stack_t stack{};
    stack.ss_sp = g_crash.altStack;
    stack.ss_size = stackSize;
    stack.ss_flags = 0;
    if (g_crash.altStack == nullptr || sigaltstack(&stack, &g_crash.previousStack) != 0) {
        std::free(g_crash.altStack);
        g_crash.altStack = nullptr;
    }
    struct sigaction action {};
    action.sa_sigaction = &OnFault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < FaultSignalCount; ++i) {
        sigaction(FaultSignals[i], &action, &g_crash.previous[i]);
    }
    g_crash.installed = true;
}

void RemoveCrashHandlers()
{
    if (!g_crash.installed) {
        return;
    }
    for (int i = 0; i < FaultSignalCount; ++i) {
        sigaction(FaultSignals[i], &g_crash.previous[i], nullptr);
    }
    if (g_crash.altStack != nullptr) {
        sigaltstack(&g_crash.previousStack, nullptr);
        std::free(g_crash.altStack);
        g_crash.altStack = nullptr;
    }
    g_crash.installed = false;
}

} // namespace GameFramework::LoaderPlatform
