// The loader: start-up values, the single-instance lock, the guarded run and the crash report.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <linux/capability.h>
#include <linux/securebits.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "compat/win32/win32.h"
#include "engine/core/Config.h"
#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileSystem.h"
#include "engine/files/NativePath.h"
#include "framework/GameBase.h"
#include "framework/GameLoaderBase.h"
#include "framework/GameLoaderPlatform.h"
#include "support/CrashHarness.h"
#include "support/DiskLimits.h"
#include "support/TestFiles.h"

using namespace LumoraEngine;
using GameFramework::GameBase;
using GameFramework::GameLoaderBase;
using LumoraTest::ScratchFolder;
namespace fs = std::filesystem;

namespace {

enum class Behaviour { Normal, ThrowError, ThrowStd, ThrowOther, ThrowInCreate, Fault, Hang, Exit, Call };

// Call: what the second frame does (a second start while this copy runs).
std::function<void()> g_duringRun;

// Hang: the second frame tells this pipe's write end that it hangs, then waits for ever in a call that
// goes on waiting after a signal, as a frame does on a frozen display.
int g_hangingFd = -1;

struct Record {
    int frames = 0;
    bool destroyed = false;
};

class TestGame : public GameBase {
public:
    TestGame(Behaviour behaviour, Record& record, fs::path save)
        : GameBase(L"Lumora Tests", L"Loader Test", 1, L"", L"", "default", 0), m_behaviour(behaviour),
          m_record(record), m_save(std::move(save))
    {
        Config::Instance()->SetCommandState("exit", CommandIdle);
    }
    ~TestGame() override
    {
        m_record.destroyed = true;
        // The game saves its data on the way out, as the real one does.
        if (!m_save.empty()) {
            LumoraTest::WriteFileBytes(m_save, {'s', 'a', 'v', 'e', 'd', ' ', 'o', 'n', ' ', 'e', 'x', 'i', 't'});
        }
    }
    GameFramework::LevelManagerBase* CreateLevelManager() override { return nullptr; }
    GameFramework::ProfileManagerBase* CreateProfileManager() override { return nullptr; }
    void Tick() override
    {
        ++m_record.frames;
        if (m_record.frames == 2) {
            switch (m_behaviour) {
            case Behaviour::ThrowError:
                throw Error(L"The frame failed");
            case Behaviour::ThrowStd:
                throw std::runtime_error("standard failure");
            case Behaviour::ThrowOther:
                throw 42;
            case Behaviour::Fault:
                *reinterpret_cast<volatile int*>(static_cast<std::uintptr_t>(16)) = 1;
                break;
            case Behaviour::Call:
                g_duringRun();
                break;
            case Behaviour::Exit:
                std::exit(3); // as Xlib's default handler ends a process whose display went away
            case Behaviour::Hang: {
                const char byte = 1;
                (void)!write(g_hangingFd, &byte, 1);
                for (;;) {
                    (void)poll(nullptr, 0, -1);
                }
            }
            default:
                break;
            }
        }
        if (m_record.frames == 3) {
            Config::Instance()->SetCommandState("exit", CommandPending);
        }
    }

private:
    Behaviour m_behaviour;
    Record& m_record;
    fs::path m_save;
};

class TestLoader : public GameLoaderBase {
public:
    TestLoader(const std::wstring& title, Behaviour behaviour = Behaviour::Normal, fs::path save = {})
        : GameLoaderBase(nullptr, nullptr, "-test", 1, L"Lumora Tests", title, 1), m_behaviour(behaviour),
          m_save(std::move(save))
    {
    }
    ~TestLoader() override = default;
    GameBase* CreateGame() override
    {
        ++created;
        if (m_behaviour == Behaviour::ThrowInCreate) {
            throw Error(L"No game today");
        }
        auto* game = new TestGame(m_behaviour, record, m_save);
        SetGame(game);
        return game;
    }
    Record record;
    int created = 0;

private:
    Behaviour m_behaviour;
    fs::path m_save;
};

// Each test gets its own data, runtime and registry folders and a title of its own.
class GameLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* names[] = {"XDG_DATA_HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"};
        for (const char* name : names) {
            const char* old = std::getenv(name);
            m_saved.push_back({name, old != nullptr, old != nullptr ? old : ""});
            fs::create_directories(m_scratch.Path() / name);
            setenv(name, (m_scratch.Path() / name).c_str(), 1);
        }
        Config::Instance(new Config(m_scratch.Wide(), L"test", false, false));
        m_title = L"Loader Test " + std::to_wstring(getpid()) + L" " +
                  std::to_wstring(::testing::UnitTest::GetInstance()->random_seed()) +
                  LumoraEngine::StringToWide(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override
    {
        for (const auto& s : m_saved) {
            if (s.present) {
                setenv(s.name, s.value.c_str(), 1);
            } else {
                unsetenv(s.name);
            }
        }
    }
    void WriteRegistry(const std::string& text) { m_scratch.Write("XDG_CONFIG_HOME/lumora/registry.reg", text); }

    struct SavedVariable {
        const char* name;
        bool present;
        std::string value;
    };
    ScratchFolder m_scratch{"loader"};
    std::vector<SavedVariable> m_saved;
    std::wstring m_title;
};

TEST_F(GameLoaderTest, DistributorNamesKeepOnlyLowerCaseLetters)
{
    const struct {
        const char* name;
        const char* clean;
    } cases[] = {
        {"Big-Fish 2 Games", "bigfishgames"}, {"12345", "default"},     {"", "default"},
        {"Caf\xc3\xa9Shop", "cafshop"},       {"\xff\x80", "default"}, {"plain", "plain"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GameLoaderBase::CleanDistributorName(c.name), c.clean) << c.name;
    }
}

TEST_F(GameLoaderTest, DistributorFileIsReadWithoutAFileManager)
{
    const struct {
        const char* file; // null: no file
        const char* distributor;
    } cases[] = {
        {"<root><distributor name=\"Star-Games 7\"/></root>", "stargames"},
        {"<root><distributor name=\"\"/></root>", "default"},
        {"<root><distributor/></root>", "default"},
        {"<root><distributor name=\"x\"", "default"},
        {"not xml at all", "default"},
        {nullptr, "default"},
    };
    int i = 0;
    for (const auto& c : cases) {
        const std::string folder = "install" + std::to_string(i++);
        fs::create_directories(m_scratch.Path() / folder);
        if (c.file != nullptr) {
            m_scratch.Write(folder + "/data/distributor.xml", c.file);
        }
        const std::wstring install = (m_scratch.Path() / folder).wstring();
        WriteRegistry("[HKEY_CURRENT_USER\\SOFTWARE\\Lumora Tests\\" + WideToString(m_title) + "]\n\"InstallPath\"=\"" +
                      WideToString(install) + "\"\n");
        TestLoader loader(m_title);
        EXPECT_EQ(loader.GetInstallFolder(), install);
        EXPECT_EQ(loader.GetDistributor(), c.distributor) << (c.file ? c.file : "(none)");
    }
}

TEST_F(GameLoaderTest, VersionAndInstallFolderComeFromTheRegistryOrTheDefaults)
{
    {
        TestLoader loader(m_title);
        EXPECT_EQ(loader.GetVersion(), 1);
        EXPECT_EQ(loader.GetInstallFolder(), GetExecutableFolder());
        EXPECT_EQ(loader.GetRegistryKey(), L"SOFTWARE\\Lumora Tests\\" + m_title);
    }
    WriteRegistry("[SOFTWARE\\Lumora Tests\\" + WideToString(m_title) + "]\n\"Version\"=\"117\"\n");
    TestLoader loader(m_title);
    EXPECT_EQ(loader.GetVersion(), 117);
}

// Run only as the helper of the install-folder test, from a copy of this program: writes the
// install folder the loader chose to the file named by LM_LOADER_OUT.
TEST(GameLoaderHelper, DISABLED_InstallFolder)
{
    const char* out = std::getenv("LM_LOADER_OUT");
    const char* title = std::getenv("LM_LOADER_TITLE");
    ASSERT_NE(out, nullptr);
    ASSERT_NE(title, nullptr);
    TestLoader loader(StringToWide(title));
    const std::string folder = WideToString(loader.GetInstallFolder());
    LumoraTest::WriteFileBytes(out, std::vector<u8>(folder.begin(), folder.end()));
}

TEST_F(GameLoaderTest, PackBesideTheProgramMakesItsFolderTheInstallFolder)
{
    const std::string title = WideToString(m_title);
    WriteRegistry("[SOFTWARE\\Lumora Tests\\" + title + "]\n\"InstallPath\"=\"/registered/install\"\n");
    const struct {
        const char* folder;
        bool pack;
        const char* expected; // null: the program's folder
    } cases[] = {{"with", true, nullptr}, {"without", false, "/registered/install"}};
    for (const auto& c : cases) {
        const fs::path folder = m_scratch.Path() / c.folder;
        fs::create_directories(folder / "data");
        if (c.pack) {
            m_scratch.Write(std::string(c.folder) + "/data/pack0.pak", "pack");
        }
        const fs::path program = folder / "helper";
        fs::copy_file(WideToString(GetExecutablePath()), program);
        const fs::path out = folder / "install.txt";
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            setenv("LM_LOADER_OUT", out.c_str(), 1);
            setenv("LM_LOADER_TITLE", title.c_str(), 1);
            execl(program.c_str(), program.c_str(), "--gtest_filter=GameLoaderHelper.DISABLED_InstallFolder",
                  "--gtest_also_run_disabled_tests", static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.folder;
        EXPECT_EQ(LumoraTest::ReadFileText(out), c.expected != nullptr ? std::string(c.expected) : folder.string())
            << c.folder;
    }
}

TEST_F(GameLoaderTest, InstanceNamesAreTheTrimmedLowerCaseTitle)
{
    const std::wstring name = GameLoaderBase::InstanceName(L"  Larkmoor 8 Survey ");
    EXPECT_EQ(name + L"Restore", L"larkmoor 8 surveyRestore");
    EXPECT_EQ(name + L"Mutex", L"larkmoor 8 surveyMutex");
    // The lock lives in the runtime folder under that name.
    bool elsewhere = true;
    std::wstring problem;
    const int lock = GameFramework::LoaderPlatform::AcquireLock(GameFramework::LoaderPlatform::SessionFolder(),
                                                                name + L"Mutex", elsewhere, problem);
    ASSERT_GE(lock, 0);
    EXPECT_FALSE(elsewhere);
    EXPECT_TRUE(fs::exists(m_scratch.Path() / "XDG_RUNTIME_DIR" / "larkmoor 8 surveyMutex"));
    GameFramework::LoaderPlatform::ReleaseLock(lock);
}

TEST_F(GameLoaderTest, NormalRunCreatesLoopsAndDestroys)
{
    TestLoader loader(m_title);
    EXPECT_TRUE(loader.Run());
    EXPECT_EQ(loader.created, 1);
    EXPECT_EQ(loader.record.frames, 3); // the frame that issued "exit" completes
    EXPECT_TRUE(loader.record.destroyed);
    EXPECT_TRUE(loader.IsGameCreated());
    EXPECT_EQ(loader.GetGame(), nullptr);
    EXPECT_NE(loader.GetRestoreMessage(), 0u);
    // The lock is free again for the next start.
    TestLoader again(m_title);
    EXPECT_TRUE(again.Run());
    EXPECT_EQ(again.created, 1);
}

// The lock is held but nobody answers the restore message (the holder lost its listener, or makes no
// window in time): the second start waits its time out, says so and ends without running the game,
// which would share the user folder with the lock's holder.
TEST_F(GameLoaderTest, SecondStartEndsWhenNobodyAnswers)
{
    bool elsewhere = false;
    std::wstring problem;
    const int lock = GameFramework::LoaderPlatform::AcquireLock(
        GameFramework::LoaderPlatform::SessionFolder(), GameLoaderBase::InstanceName(m_title) + L"Mutex", elsewhere, problem);
    ASSERT_GE(lock, 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TestLoader second(m_title);
        second.SetHandOverWait(200);
        ::testing::internal::CaptureStderr();
        const bool ended = second.Run();
        const std::string err = ::testing::internal::GetCapturedStderr();
        const bool told = err.find(WideToString(m_title) + " is already running but does not answer. End it, "
                                                           "then start again.") != std::string::npos;
        _exit(!ended && second.created == 0 && told ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    GameFramework::LoaderPlatform::ReleaseLock(lock);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Run only as the second copy of the restore tests, from a fresh process of this program. Its exit
// status: 0 handed over to the running copy, 1 ended without an answer (LM_LOADER_NO_ANSWER says the
// running copy will not give one), 3 ran the game beside the running copy.
TEST(GameLoaderHelper, DISABLED_SecondStart)
{
    const char* title = std::getenv("LM_LOADER_TITLE");
    ASSERT_NE(title, nullptr);
    const bool noAnswer = std::getenv("LM_LOADER_NO_ANSWER") != nullptr;
    ScratchFolder scratch{"loader_second"};
    Config::Instance(new Config(scratch.Wide(), L"test", false, false));
    TestLoader second(StringToWide(title));
    second.SetHandOverWait(noAnswer ? 200 : 5000);
    const bool ended = second.Run();
    _exit(second.created != 0 ? 3 : ended ? 0 : 1);
}

namespace {

// The running copy of the restore tests: holds the lock, listens for the restore message and has a
// window.
struct RunningCopy {
    explicit RunningCopy(const std::wstring& title)
    {
        const std::wstring name = GameLoaderBase::InstanceName(title);
        bool elsewhere = false;
        std::wstring problem;
        lock = GameFramework::LoaderPlatform::AcquireLock(GameFramework::LoaderPlatform::SessionFolder(), name + L"Mutex",
                                                          elsewhere, problem);
        restore = RegisterClipboardFormatW((name + L"Restore").c_str());
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"GameLoaderTest class";
        RegisterClassW(&wc);
        window = CreateWindowExW(WS_EX_APPWINDOW, L"GameLoaderTest class", L"first", WS_CAPTION, 0, 0, 64, 64,
                                 nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    ~RunningCopy()
    {
        DestroyWindow(window);
        UnregisterClassW(L"GameLoaderTest class", GetModuleHandleW(nullptr));
        GameFramework::LoaderPlatform::ReleaseLock(lock);
    }
    // Starts the second copy and waits for its end, taking this copy's messages meanwhile or not;
    // its exit status. The restore messages taken go into restores.
    int SecondStart(const std::wstring& title, bool pumping)
    {
        const pid_t child = fork();
        if (child == 0) {
            setenv("LM_LOADER_TITLE", WideToString(title).c_str(), 1);
            if (!pumping) {
                setenv("LM_LOADER_NO_ANSWER", "1", 1);
            }
            execl("/proc/self/exe", "test_framework", "--gtest_filter=GameLoaderHelper.DISABLED_SecondStart",
                  "--gtest_also_run_disabled_tests", static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        for (;;) {
            if (pumping) {
                Pump();
            }
            if (waitpid(child, &status, pumping ? WNOHANG : 0) == child) {
                break;
            }
            usleep(500);
        }
        Pump();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void Pump()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            restores += msg.message == restore && msg.hwnd == window ? 1 : 0;
        }
    }

    int lock = -1;
    UINT restore = 0;
    HWND window = nullptr;
    int restores = 0;
};

} // namespace

TEST_F(GameLoaderTest, SecondStartAsksTheRunningCopyToComeBack)
{
    RunningCopy first(m_title);
    ASSERT_GE(first.lock, 0);
    ASSERT_NE(first.window, nullptr);
    EXPECT_EQ(0, first.SecondStart(m_title, true));
    EXPECT_EQ(first.restores, 1);
}

// The hand-over reaches the copy on the same user folder when neither has a usable runtime folder,
// whatever their variables say; it waited 5 s for nobody and then said the running copy does not
// answer. (One process listens at one address for its life: one folder in other spellings is
// Win32RemoteMessages' case.)
TEST_F(GameLoaderTest, SecondStartReachesTheRunningCopyWhateverSpellingOfItsSession)
{
    const std::string missing = (m_scratch.Path() / "missing").string();
    const std::string file = m_scratch.Write("a_file", "x").string();
    const std::wstring userFolder =
        StringToWide((m_scratch.Path() / "XDG_DATA_HOME" / "Lumora Tests" / WideToString(m_title) / "default").string());
    const struct {
        const char* first;  // null: unset
        const char* second; // null: unset
    } cases[] = {
        {missing.c_str(), nullptr},
        {nullptr, "relative/runtime"},
        {missing.c_str(), file.c_str()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first ? c.first : "(unset)") + " then " + (c.second ? c.second : "(unset)"));
        const auto use = [](const char* runtime) {
            if (runtime != nullptr) {
                setenv("XDG_RUNTIME_DIR", runtime, 1);
            } else {
                unsetenv("XDG_RUNTIME_DIR");
            }
        };
        use(c.first);
        RunningCopy first(m_title);
        ASSERT_NE(first.window, nullptr);
        first.Pump(); // listening from here on
        CreateDirectories(userFolder + L"\\");
        bool elsewhere = false;
        std::wstring problem;
        const int folderLock =
            GameFramework::LoaderPlatform::AcquireLock(userFolder, GameLoaderBase::UserFolderLockName, elsewhere, problem, true);
        ASSERT_GE(folderLock, 0) << WideToString(problem);
        use(c.second);
        EXPECT_EQ(0, first.SecondStart(m_title, true));
        EXPECT_EQ(first.restores, 1);
        GameFramework::LoaderPlatform::ReleaseLock(folderLock);
    }
}

// A running copy that takes no messages (it hangs, or is stopped, with the lock held): the second
// start waits briefly for its answer, then ends with status 1 instead of running beside it.
TEST_F(GameLoaderTest, SecondStartEndsWhenTheRunningCopyDoesNotAnswer)
{
    RunningCopy first(m_title);
    ASSERT_GE(first.lock, 0);
    EXPECT_EQ(1, first.SecondStart(m_title, false));
}

namespace {

// A second start, a fresh process of this program, with its runtime folder (null: unset) and its
// stderr into that file; nobody answers its hand-over. Its exit status (3: it ran the game).
int StartWithoutAnswer(const std::wstring& title, const char* runtime, const std::string& stderrFile)
{
    const pid_t child = fork();
    if (child == 0) {
        setenv("LM_LOADER_TITLE", WideToString(title).c_str(), 1);
        setenv("LM_LOADER_NO_ANSWER", "1", 1);
        if (runtime != nullptr) {
            setenv("XDG_RUNTIME_DIR", runtime, 1);
        } else {
            unsetenv("XDG_RUNTIME_DIR");
        }
        const int err = open(stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (err >= 0) {
            dup2(err, STDERR_FILENO);
        }
        execl("/proc/self/exe", "test_framework", "--gtest_filter=GameLoaderHelper.DISABLED_SecondStart",
              "--gtest_also_run_disabled_tests", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    return -1;
}

} // namespace

// The lock guards the user folder: two starts on one user folder never run together, whatever their
// runtime folders (missing, unset, or each its own). The second start is a fresh process of this
// program while the first runs; nobody answers its hand-over (the first has no window).
TEST_F(GameLoaderTest, TwoStartsOnOneUserFolderNeverRunTogether)
{
    const std::string missing = (m_scratch.Path() / "missing").string();
    const std::string first = (m_scratch.Path() / "XDG_RUNTIME_DIR").string();
    const std::string other = (m_scratch.Path() / "other_runtime").string();
    fs::create_directories(other);
    const std::string said = (m_scratch.Path() / "second_stderr.txt").string();
    // A second start whose own session's lock was free says the game runs in another session: no
    // hand-over reaches it there, and it does not hang either (LM_LOADER_NO_ANSWER stands for one
    // that does not answer). One without a session of its own cannot tell the two apart: it names both.
    const struct {
        const char* what;
        const char* firstRuntime;  // null: unset
        const char* secondRuntime; // null: unset
        const char* words;         // what the second start says
    } cases[] = {
        {"runtime folder missing for both", missing.c_str(), missing.c_str(),
         "is already running on this user folder but does not answer (it hangs, or runs in another session)"},
        {"unset, then set", nullptr, first.c_str(), "is already running on this user folder in another session"},
        {"set, then unset", first.c_str(), nullptr,
         "is already running on this user folder but does not answer (it hangs, or runs in another session)"},
        {"each its own", first.c_str(), other.c_str(), "is already running on this user folder in another session"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.firstRuntime != nullptr) {
            setenv("XDG_RUNTIME_DIR", c.firstRuntime, 1);
        } else {
            unsetenv("XDG_RUNTIME_DIR");
        }
        int second = -1;
        g_duringRun = [&] { second = StartWithoutAnswer(m_title, c.secondRuntime, said); };
        TestLoader loader(m_title, Behaviour::Call);
        EXPECT_TRUE(loader.Run());
        EXPECT_EQ(loader.record.frames, 3);
        EXPECT_EQ(second, 1) << "3: the second start ran the game beside the first";
        EXPECT_NE(ScratchFolder::Read(said).find(c.words), std::string::npos) << ScratchFolder::Read(said);
        // Both locks went with the run: the next start runs.
        TestLoader next(m_title);
        EXPECT_TRUE(next.Run());
        EXPECT_EQ(next.created, 1);
    }
}

// Whatever stands at the lock file's name in the user folder (a folder, a link to a file elsewhere, to
// nowhere or to itself, a fifo, junk), a lone start runs, a second start beside it does not, and
// nothing is made or changed where a link points. No runtime folder: the user folder's lock alone
// keeps the second out.
TEST_F(GameLoaderTest, WhateverStandsAtTheLocksNameOneStartRunsAndTheSecondDoesNot)
{
    const fs::path userFolder = m_scratch.Path() / "XDG_DATA_HOME" / "Lumora Tests" / WideToString(m_title) / "default";
    const fs::path lockName = userFolder / GameLoaderBase::UserFolderLockName;
    const fs::path elsewhere = m_scratch.Path() / "elsewhere";
    const std::string missing = (m_scratch.Path() / "missing").string();
    const std::string said = (m_scratch.Path() / "second_stderr.txt").string();
    enum Entry { Folder, LinkToAFile, LinkToNothing, LinkIntoNoFolder, LinkToItself, Fifo, Junk };
    const struct {
        const char* what;
        Entry entry;
    } cases[] = {
        {"a folder", Folder},
        {"a link to a file elsewhere", LinkToAFile},
        {"a link to a missing file", LinkToNothing},
        {"a link into a missing folder", LinkIntoNoFolder},
        {"a link to itself", LinkToItself},
        {"a fifo", Fifo},
        {"a file of junk", Junk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(userFolder);
        fs::remove_all(elsewhere);
        fs::create_directories(userFolder);
        fs::create_directories(elsewhere);
        m_scratch.Write("elsewhere/file", "keep");
        switch (c.entry) {
        case Folder:
            fs::create_directories(lockName / "inside");
            break;
        case LinkToAFile:
            fs::create_symlink(elsewhere / "file", lockName);
            break;
        case LinkToNothing:
            fs::create_symlink(elsewhere / "none", lockName);
            break;
        case LinkIntoNoFolder:
            fs::create_symlink(elsewhere / "no" / "none", lockName);
            break;
        case LinkToItself:
            fs::create_symlink(lockName.filename(), lockName);
            break;
        case Fifo:
            ASSERT_EQ(mkfifo(lockName.c_str(), 0600), 0);
            break;
        case Junk:
            m_scratch.Write(fs::relative(lockName, m_scratch.Path()).string(), std::string(5000, '\x7f'));
            break;
        }
        const fs::file_status before = fs::symlink_status(lockName);
        setenv("XDG_RUNTIME_DIR", missing.c_str(), 1);
        int second = -1;
        g_duringRun = [&] { second = StartWithoutAnswer(m_title, missing.c_str(), said); };
        TestLoader loader(m_title, Behaviour::Call);
        ::testing::internal::CaptureStderr();
        const bool ended = loader.Run();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(ended) << err;
        EXPECT_EQ(loader.created, 1) << "a lone start was refused: " << err;
        EXPECT_EQ(second, 1) << "the second start ran the game beside the first: " << ScratchFolder::Read(said);
        EXPECT_NE(ScratchFolder::Read(said).find("is already running"), std::string::npos) << ScratchFolder::Read(said);
        // What a link points at is neither made nor written; the entry stays what it was.
        EXPECT_EQ(ScratchFolder::Read((elsewhere / "file").string()), "keep");
        EXPECT_FALSE(fs::exists(elsewhere / "none"));
        EXPECT_FALSE(fs::exists(elsewhere / "no"));
        EXPECT_EQ(fs::symlink_status(lockName).type(), before.type());
    }
}

namespace {

// In a child: the folder permissions hold for this process too (a root process drops the rights that
// pass over them), and for the programs it starts (a root process gets them back at exec otherwise;
// without the right to keep them it never had them).
bool DropFileRights()
{
    (void)prctl(PR_SET_SECUREBITS, SECBIT_NOROOT | SECBIT_NOROOT_LOCKED);
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    return syscall(SYS_capset, &header, data) == 0;
}

} // namespace

// A user folder that takes no new entry (a read-only mount, or a folder whose own entries cannot be
// changed while its profiles still can) is locked itself, so a second start stays out there too. Where
// no lock can be taken at all, the start says so (stderr, then the log) and runs only where a second
// copy could not overwrite its saves: the folder cannot be written, or the session's lock keeps a
// second copy of this session out. Otherwise it does not start.
TEST_F(GameLoaderTest, AUserFolderWithoutALockRunsOnlyWhereNoSaveCanBeOverwritten)
{
    const fs::path userFolder = m_scratch.Path() / "XDG_DATA_HOME" / "Lumora Tests" / WideToString(m_title) / "default";
    const std::string missing = (m_scratch.Path() / "missing").string();
    const std::string said = "No lock against a second copy can be made in '" + userFolder.string() + "' (";
    const std::string secondSaid = (m_scratch.Path() / "second_stderr.txt").string();
    const fs::path dataHome = m_scratch.Path() / "XDG_DATA_HOME";
    // ReadOnly: the user folder on a read-only mount; TakesNoEntry: the user folder itself is not
    // writable, its profiles folder is; DataHome: the user folder cannot even be made; Unreadable:
    // neither a lock file nor the folder itself can be opened.
    enum Folder { ReadOnly, TakesNoEntry, DataHome, Unreadable };
    const struct {
        const char* what;
        Folder folder;
        bool runtimeFolder;  // else $XDG_RUNTIME_DIR names a missing folder
        bool runs;
        const char* rest;    // null: the folder itself is locked, nothing is said and a second start stays out
    } cases[] = {
        {"read-only, no runtime folder", ReadOnly, false, true, nullptr},
        {"takes no new entry, no runtime folder", TakesNoEntry, false, true, nullptr},
        {"read-only above a user folder not made yet", DataHome, false, true,
         "Read-only file system); the folder cannot be written, so this run keeps nothing."},
        {"no lock, runtime folder", Unreadable, true, true,
         "Permission denied); only a second copy in this session is kept out."},
        {"no lock, no runtime folder", Unreadable, false, false,
         "Permission denied); a second copy could overwrite this one's saves, so the game does not start."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dataHome);
        fs::create_directories(c.folder == DataHome ? dataHome : userFolder / "profiles");
        if (c.folder == Unreadable) {
            // No file can stand at the lock's name, and the folder, which takes entries, cannot be read.
            fs::create_symlink(m_scratch.Path() / "missing" / "lock", userFolder / GameLoaderBase::UserFolderLockName);
            fs::permissions(userFolder, fs::perms::owner_write | fs::perms::owner_exec);
        } else if (c.folder == TakesNoEntry) {
            fs::permissions(userFolder, fs::perms::owner_read | fs::perms::owner_exec);
        }
        const fs::path report = m_scratch.Path() / "report.txt";
        const int status = LumoraTest::InChild([&] {
            if ((c.folder == ReadOnly || c.folder == DataHome) &&
                !LumoraTest::MakeReadOnly(c.folder == DataHome ? dataHome : userFolder)) {
                return LumoraTest::kNoMountRights;
            }
            if ((c.folder == Unreadable || c.folder == TakesNoEntry) && !DropFileRights()) {
                return LumoraTest::kNoMountRights;
            }
            setenv("XDG_RUNTIME_DIR", c.runtimeFolder ? (m_scratch.Path() / "XDG_RUNTIME_DIR").c_str() : missing.c_str(), 1);
            int second = -1;
            g_duringRun = [&] {
                if (c.rest == nullptr) {
                    second = StartWithoutAnswer(m_title, missing.c_str(), secondSaid);
                }
            };
            TestLoader loader(m_title, Behaviour::Call);
            const u32 before = MessageManager::Instance()->GetMessageCount();
            ::testing::internal::CaptureStderr();
            const bool ended = loader.Run();
            const std::string err = ::testing::internal::GetCapturedStderr();
            std::string logged;
            for (u32 i = before; i < MessageManager::Instance()->GetMessageCount(); ++i) {
                logged += WideToString(MessageManager::Instance()->GetMessage(i).text);
            }
            std::ofstream(report) << "ran " << loader.created << " ended " << ended << " second " << second << "\n"
                                  << err << "\nlog:" << logged;
            return 0;
        });
        std::error_code absent; // DataHome: the user folder was never made
        fs::permissions(userFolder, fs::perms::owner_all, absent);
        if (status == LumoraTest::kNoMountRights) {
            continue; // no rights to make a read-only folder here
        }
        ASSERT_EQ(status, 0);
        const std::string text = LumoraTest::ReadFileText(report);
        EXPECT_EQ(text.rfind(c.runs ? "ran 1 ended 1 " : "ran 0 ended 0 ", 0), 0u) << text;
        if (c.rest == nullptr) {
            EXPECT_EQ(text.find("No lock"), std::string::npos) << text;
            EXPECT_NE(text.find(" second 1\n"), std::string::npos) << "the second start ran beside the first: " << text;
            continue;
        }
        EXPECT_NE(text.find(WideToString(m_title) + ": " + said + c.rest + "\n"), std::string::npos) << text;
        if (c.runs) {
            EXPECT_NE(text.find(said + c.rest, text.find("\nlog:")), std::string::npos) << text;
        }
    }
}

TEST_F(GameLoaderTest, ErrorsReachTheGuard)
{
    const struct {
        Behaviour behaviour;
        const char* message;
        int frames;
    } cases[] = {
        {Behaviour::ThrowError, "The frame failed", 2},
        {Behaviour::ThrowStd, "standard failure", 2},
        {Behaviour::ThrowOther, "Unhandled exception!", 2},
        {Behaviour::ThrowInCreate, "No game today", 0},
    };
    for (const auto& c : cases) {
        TestLoader loader(m_title, c.behaviour);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(loader.Run());
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_NE(err.find("Fatal Error"), std::string::npos) << err;
        EXPECT_EQ(loader.record.frames, c.frames);
        EXPECT_EQ(loader.record.destroyed, c.frames > 0);
        EXPECT_EQ(loader.GetGame(), nullptr);
        // The lock was released with the game.
        TestLoader next(m_title);
        EXPECT_TRUE(next.Run()) << c.message;
    }
}

// UTF-16LE bytes to narrow text (the report is ASCII apart from paths).
std::string Narrow(const std::string& bytes)
{
    std::string out;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        out.push_back(bytes[i + 1] == 0 ? bytes[i] : '?');
    }
    return out;
}

// Run only as the hanging copy of the stop-signal test, from a fresh process of this program: a child
// forked from the test process would inherit the locks its other threads held at the fork (the
// allocator's, under the sanitizer), and the stop watch's first steps could wait on them for ever.
TEST(GameLoaderHelper, DISABLED_HangUntilStopped)
{
    const char* title = std::getenv("LM_LOADER_TITLE");
    const char* save = std::getenv("LM_LOADER_SAVE");
    const char* fd = std::getenv("LM_LOADER_HANGING_FD");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(save, nullptr);
    ASSERT_NE(fd, nullptr);
    ScratchFolder scratch{"loader_hang"};
    Config::Instance(new Config(scratch.Wide(), L"test", false, false));
    g_hangingFd = std::atoi(fd);
    TestLoader loader(StringToWide(title), Behaviour::Hang, save);
    loader.SetStopGrace(100);
    loader.Run();
    _exit(5);
}

// A stop signal the frame never takes (it waits on a frozen display) still ends the process once the
// grace is over: by the signal, without the game's save on the way out.
TEST_F(GameLoaderTest, StopSignalEndsARunWhoseFrameHangsWithoutSaving)
{
    const fs::path save = m_scratch.Path() / "saved.txt";
    int hanging[2] = {-1, -1};
    ASSERT_EQ(pipe(hanging), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(hanging[0]);
        setenv("LM_LOADER_TITLE", WideToString(m_title).c_str(), 1);
        setenv("LM_LOADER_SAVE", save.c_str(), 1);
        setenv("LM_LOADER_HANGING_FD", std::to_string(hanging[1]).c_str(), 1);
        execl("/proc/self/exe", "test_framework", "--gtest_filter=GameLoaderHelper.DISABLED_HangUntilStopped",
              "--gtest_also_run_disabled_tests", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(hanging[1]);
    char byte = 0;
    ASSERT_EQ(read(hanging[0], &byte, 1), 1);
    close(hanging[0]);
    kill(child, SIGTERM);
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 6000 && !(ended = waitpid(child, &status, WNOHANG) == child); ++i) {
        usleep(10000);
    }
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    ASSERT_TRUE(ended) << "the run did not end";
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_FALSE(fs::exists(save));
}

// A library that ends the process with exit() in the middle of the run ends it with its status: what
// the run keeps for its stop signals lets the process go.
TEST_F(GameLoaderTest, ExitDuringTheRunEndsWithItsStatus)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TestLoader loader(m_title, Behaviour::Exit);
        loader.Run();
        _exit(5);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 3);
}

TEST_F(GameLoaderTest, FaultWritesTheReportAndEndsBySignalWithoutSaving)
{
    const fs::path userFolder = m_scratch.Path() / "XDG_DATA_HOME" / "Lumora Tests" / WideToString(m_title) / "default";
    const fs::path report = userFolder / "error_report.txt";
    const fs::path save = userFolder / "settings.ini";
    m_scratch.Write(fs::relative(report, m_scratch.Path()).string(), std::string(40000, 'x'));
    LumoraTest::WriteFileBytes(save, {'g', 'o', 'o', 'd'});

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TestLoader loader(m_title, Behaviour::Fault, save);
        loader.Run();
        _exit(5);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);

    EXPECT_EQ(LumoraTest::ReadFileText(save), "good");
    const std::string bytes = LumoraTest::ReadFileText(report);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.size() % 2, 0u);
    EXPECT_LE(bytes.size(), 16000u); // the older, longer report is gone; the text is bounded
    const std::string text = Narrow(bytes);
    EXPECT_EQ(text[0], '\n');
    EXPECT_NE(text.find("System:  "), std::string::npos);
    EXPECT_NE(text.find("\r\nProcess:  " + WideToString(GetExecutablePath())), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nGame Version: 1\tDistributor: default"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nException Code:  0000000B"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nWrite Address:  0000000000000010"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nCall Stack:"), std::string::npos) << text;
    EXPECT_NE(text.find("Exception Offset"), std::string::npos) << text;
    EXPECT_EQ(text.find("xxxx"), std::string::npos);
}

} // namespace
