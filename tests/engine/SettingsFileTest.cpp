#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/Config.h"
#include "engine/core/MessageManager.h"
#include "support/TestFiles.h"

using namespace LumoraEngine;
using LumoraTest::ScratchFolder;

namespace {

const char* const kSettings = "Game.ini";

std::string Saved(const ScratchFolder& dir)
{
    return ScratchFolder::Read(dir.Path() / kSettings);
}

// Temporarily limits the size of every file this process writes; a write past it fails.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        ::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old {};
    sighandler_t m_oldHandler = SIG_DFL;
};

} // namespace

TEST(SettingsFile, LoadsLinesInAnyFormTheReaderAccepts)
{
    ScratchFolder dir("ini_load");
    dir.Write(kSettings, "  V_FullScreen 0  \r\n\\\\v_vsync 0 \\\\ comment\r\nv_gamma 2.5\r\nr_texture_anisotropy x\r\n"
                         "\r\nsc_take_screenshot\r\n");
    Config config(dir.Wide(), L"Game", false, true);
    config.LoadIni();
    EXPECT_EQ(config.GetValueText("v_fullscreen"), "0");
    EXPECT_EQ(config.GetValueText("v_vsync"), "0");
    EXPECT_EQ(config.GetValueText("v_gamma"), "2.500000");
    EXPECT_EQ(config.GetValueText("r_texture_anisotropy"), "0");
    EXPECT_EQ(config.GetCommandState("sc_take_screenshot"), CommandPending);

    // Loading again starts from the defaults; the reset flag gives full screen back its default.
    dir.Write(kSettings, "v_fullscreen 0\r\n");
    Config reset(dir.Wide(), L"Game", true, true);
    reset.LoadIni();
    EXPECT_EQ(reset.GetValueText("v_fullscreen"), "1");

    // A missing file leaves the defaults.
    ScratchFolder empty("ini_none");
    Config fresh(empty.Wide(), L"Game", false, false);
    fresh.LoadIni();
    EXPECT_EQ(fresh.GetValueText("v_fullscreen"), "0");
    EXPECT_EQ(fresh.GetValueText("v_gamma"), "1.000000");
}

TEST(SettingsFile, LinesOfLaterVariablesWaitForTheirRegistration)
{
    ScratchFolder dir("ini_pending");
    dir.Write(kSettings, "g_volume 5\r\ng_volume 7\r\nui_language de\r\n");
    Config config(dir.Wide(), L"Game", false, true);
    config.LoadIni();
    i32* volume = nullptr;
    config.RegisterNumber("g_volume", VariableInt, false, true, &volume, "1", false);
    EXPECT_EQ(*volume, 5);
    std::string* language = nullptr;
    config.RegisterString("UI_Language", VariableString, false, true, &language, "en", false);
    EXPECT_EQ(*language, "de");
}

TEST(SettingsFile, SaveWritesSortedLinesAndKeepsLinesOfUnregisteredVariables)
{
    ScratchFolder dir("ini_save");
    dir.Write(kSettings, "v_gamma 1.0\r\ng_volume 5\r\nui_language de \\\\ the player's choice\r\n");
    {
        Config config(dir.Wide(), L"Game", false, true);
        config.LoadIni();
        config.SaveIni();
    }
    const std::string first = Saved(dir);
    EXPECT_EQ(first.find("\xEF\xBB\xBF"), std::string::npos);
    EXPECT_NE(first.find("v_gamma 1.000000\r\n"), std::string::npos) << first;
    // Never registered in that run, still in the file.
    EXPECT_NE(first.find("g_volume 5\r\n"), std::string::npos) << first;
    EXPECT_NE(first.find("ui_language de \\\\ the player's choice\r\n"), std::string::npos) << first;
    EXPECT_LT(first.find("c_invert_mouse"), first.find("g_volume"));
    EXPECT_LT(first.find("g_volume"), first.find("r_show_faces_edges"));
    EXPECT_LT(first.find("r_show_faces_edges"), first.find("ui_language"));
    EXPECT_LT(first.find("ui_language"), first.find("v_vsync"));
    // Commands are never saved.
    EXPECT_EQ(first.find("exit"), std::string::npos);
    EXPECT_EQ(first.find("reset_config"), std::string::npos);

    // Registered in the next run: written with its value.
    Config config(dir.Wide(), L"Game", false, true);
    config.LoadIni();
    i32* volume = nullptr;
    config.RegisterNumber("g_volume", VariableInt, false, true, &volume, "1", false);
    *volume = 9;
    config.SaveIni();
    const std::string second = Saved(dir);
    EXPECT_NE(second.find("g_volume 9\r\n"), std::string::npos) << second;
    EXPECT_EQ(second.find("g_volume 5"), std::string::npos) << second;
    EXPECT_NE(second.find("ui_language de"), std::string::npos) << second;
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "Game.ini.tmp"));
}

TEST(SettingsFile, SaveCreatesTheFolder)
{
    ScratchFolder dir("ini_folder");
    Config config((dir.Path() / "a" / "b").wstring(), L"", false, false);
    config.SaveIni();
    EXPECT_NE(ScratchFolder::Read(dir.Path() / "a" / "b" / "Lumora Engine.ini").find("v_fullscreen 0\r\n"),
              std::string::npos);
}

TEST(SettingsFile, AFailedOrInterruptedSaveLeavesTheOldFile)
{
    ScratchFolder dir("ini_crash");
    const std::string original = "v_gamma 2.0\r\ng_keep 1\r\n";
    dir.Write(kSettings, original);
    Config config(dir.Wide(), L"Game", false, true);
    config.LoadIni();
    config.SetValueText("v_gamma", "3");

    // A full disk: the write fails, the error is logged, the old file stays and no temporary one.
    {
        FileSizeLimit limit(40);
        config.SaveIni();
    }
    EXPECT_EQ(Saved(dir), original);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "Game.ini.tmp"));

    // A crash in the middle of the write: the process dies on the file-size signal while writing.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_DFL);
        rlimit limit {};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 40;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        config.SaveIni();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(Saved(dir), original);

    // The next run reads the intact file, and its save replaces the left-over temporary file.
    Config next(dir.Wide(), L"Game", false, true);
    next.LoadIni();
    EXPECT_EQ(next.GetValueText("v_gamma"), "2.000000");
    next.SaveIni();
    EXPECT_NE(Saved(dir).find("g_keep 1\r\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "Game.ini.tmp"));
}

// A settings file far larger than any the game writes is refused by its size before it is read:
// renamed aside as "<name>.ini.damaged" (the same file, not a copy; one is kept), the settings are
// the defaults, the log says so, and the next save writes a small file. One of 2 MiB of lines that
// name nobody's variables (once read whole and written back whole), one of 8 GiB (sparse).
TEST(SettingsFile, AnOversizedFileIsSetAsideAndTheDefaultsUsed)
{
    ScratchFolder dir("ini_oversized");
    const std::filesystem::path ini = dir.Path() / kSettings;
    const std::filesystem::path aside = dir.Path() / "Game.ini.damaged";
    std::string lines = "v_gamma 2.5\r\n";
    for (int n = 0; lines.size() < (2u << 20); ++n) {
        lines += "zz_unknown_" + std::to_string(n) + " 1\r\n";
    }
    const struct {
        const char* name;
        std::function<void()> write;
    } cases[] = {
        {"2 MiB of lines", [&] { dir.Write(kSettings, lines); }},
        {"8 GiB", [&] { LumoraTest::WriteSparseFile(ini, "v_gamma 2.5\r\n", 8ull << 30); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.write();
        struct stat before {};
        ASSERT_EQ(::stat(ini.c_str(), &before), 0);
        MessageManager::Instance()->ClearMessages();
        Config config(dir.Wide(), L"Game", false, true);
        config.LoadIni();
        EXPECT_EQ(config.GetValueText("v_gamma"), "1.000000");
        struct stat moved {};
        ASSERT_EQ(::stat(aside.c_str(), &moved), 0);
        EXPECT_EQ(moved.st_ino, before.st_ino);
        EXPECT_EQ(moved.st_size, before.st_size);
        bool logged = false;
        for (u32 i = 0; i < MessageManager::Instance()->GetMessageCount(); ++i) {
            logged = logged || MessageManager::Instance()->GetMessage(i).text.find(dir.Wide() + L"\\Game.ini") !=
                                   std::wstring::npos;
        }
        EXPECT_TRUE(logged);
        config.SaveIni();
        EXPECT_LT(std::filesystem::file_size(ini), 4096u);
        EXPECT_EQ(Saved(dir).find("zz_unknown"), std::string::npos);
        u32 files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
            files += entry.path().filename().string().rfind("Game.ini", 0) == 0 ? 1 : 0;
        }
        EXPECT_EQ(files, 2u); // the new file and one set aside
    }
    EXPECT_LT(LumoraTest::DiskUse(dir.Path()), 4u << 20);
}
