#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/NativePath.h"

#include "support/CrashHarness.h"
#include "support/DiskLimits.h"
#include "support/TestFiles.h"

using namespace LumoraEngine;
using LumoraTest::ReadFileText;
using LumoraTest::ScratchFolder;

namespace {

std::filesystem::path ExecutableFolder() { return ToNativePath(GetExecutableFolder()); }

const char* const kDate = "[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}";

} // namespace

// The whole file of a short session, byte for byte apart from the two dates.
TEST(MessageManagerFile, WholeFileLayout)
{
    const ScratchFolder dir("logfile");
    {
        MessageManager log(L"Game", true, true, dir.Path().wstring(), L"run");
        log.LogError(L"bad");
        log.Log(L"plain");
    }
    const std::string body = ReadFileText(dir.Path() / "run.html");
    const std::string white = "<FONT color=\"#FFFFFF\">";
    const std::string green = "<FONT color=\"#00FF00\">";
    const std::regex expected(
        "<HTML><HEAD><TITLE>Game Log</TITLE></HEAD><BODY bgcolor=\"#000000\">" + white + white + "======== </FONT>" +
        green + "Game Log: " + kDate + "</FONT>" + white + " ========<BR><BR></FONT>" +
        "<FONT color=\"#FF0000\"><BR>bad!<BR></FONT>plain<BR>" + white + "<BR>======== </FONT>" + green +
        "Game Log end: " + kDate + "</FONT>" + white + " ========<BR></FONT></FONT></BODY></HTML>");
    EXPECT_TRUE(std::regex_match(body, expected)) << body;
}

TEST(MessageManagerFile, PathForms)
{
    const ScratchFolder dir("logfile");
    // Empty folder and an absolute name: used unchanged, no extension added.
    const std::wstring absolute = StringToWide((dir.Path() / "plain.log").string());
    {
        MessageManager log(L"T", true, false, L"", absolute);
        EXPECT_EQ(log.GetPath(), absolute);
    }
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "plain.log"));

    // Empty folder and a relative name: placed in the executable's folder, no extension added.
    const std::string relative = "lm_log_rel_" + std::to_string(::getpid());
    {
        MessageManager log(L"T", true, false, L"", StringToWide(relative));
        EXPECT_EQ(log.GetPath(), GetExecutableFolder() + L"\\" + StringToWide(relative));
    }
    EXPECT_TRUE(std::filesystem::exists(ExecutableFolder() / relative));
    std::filesystem::remove(ExecutableFolder() / relative);

    // A folder that does not exist: no file, the messages still count.
    MessageManager missing(L"T", true, false, StringToWide((dir.Path() / "no" / "such").string()), L"");
    missing.Log(L"x");
    EXPECT_EQ(missing.GetMessageCount(), 1u);
}

// LogFatal appends one stamped line to "FatalErrorLog.txt" beside the executable, logs the message
// with "<BR>" for its line breaks, and throws FatalError with the text.
TEST(MessageManagerFile, FatalWritesOneLineAndThrows)
{
    const ScratchFolder dir("logfile");
    const std::filesystem::path fatalFile = ExecutableFolder() / "FatalErrorLog.txt";
    const bool existed = std::filesystem::exists(fatalFile);
    const size_t before = existed ? ReadFileText(fatalFile).size() : 0;

    MessageManager log(L"Game", true, false, dir.Path().wstring(), L"");
    try {
        log.LogFatal(L"first\nsecond");
        FAIL() << "LogFatal returned";
    } catch (const FatalError& e) {
        EXPECT_EQ(e.GetMessage(), L"first\nsecond");
    }
    // Other test programs beside this one may append too: look for exactly one line of ours.
    const std::string added = ReadFileText(fatalFile).substr(before);
    const std::regex line("[1-9][0-9]?\\.[1-9][0-9]?\\.[0-9]{4} [0-9]{1,2}:[0-9]{1,2}:[0-9]{1,2}: first second");
    std::istringstream lines(added);
    int ours = 0;
    for (std::string l; std::getline(lines, l);) {
        ours += std::regex_match(l, line) ? 1 : 0;
    }
    EXPECT_EQ(ours, 1) << added;
    EXPECT_EQ(added.back(), '\n');
    EXPECT_EQ(log.GetMessage(0).text, L"PROGRAM ABORTING: first\nsecond\n");
    EXPECT_EQ(log.GetMessage(0).level, 4);
    EXPECT_NE(ReadFileText(dir.Path() / "Game.html")
                  .find("<FONT color=\"#FF0000\">PROGRAM ABORTING: first<BR>second<BR><BR></FONT>"),
              std::string::npos);
    if (!existed) {
        std::filesystem::remove(fatalFile);
    }
}

TEST(MessageManagerFile, FormatFunctionsUseTheSingleton)
{
    MessageManager* log = MessageManager::Instance();
    ASSERT_NE(log, nullptr);
    log->ClearMessages();
    MessageManager::LogSuccessFormat("%s %d", "loaded", 7);
    ASSERT_EQ(log->GetMessageCount(), 1u);
    EXPECT_EQ(log->GetMessage(0).text, L"loaded 7");
    EXPECT_EQ(log->GetMessage(0).level, 1);
    // At most 511 characters.
    MessageManager::LogSuccessFormat("%s", std::string(600, 'a').c_str());
    EXPECT_EQ(log->GetMessage(1).text.size(), 511u);
    log->ClearMessages();
}

// A disk that takes no more of the log: the file keeps its whole messages and nothing of a cut one,
// and ends with a line saying that it stops there and the closing lines (on a full disk always: room
// for them is taken ahead); stderr names the file and the reason. Also a log that cannot be opened at
// all, beside an earlier run's file at that path, says so.
TEST(MessageManagerFile, ADiskThatTakesNoMoreEndsTheLogAfterItsLastWholeMessage)
{
    const std::string red = "<FONT color=\"#FF0000\">";
    const auto message = [](int n) { return "message " + std::to_string(n) + " of the run, long enough to matter"; };
    const struct {
        const char* what;
        bool smallDisk; // else a file size limit: nothing can go past it, the stop line neither
        const char* reason;
    } cases[] = {
        {"full disk", true, "No space left on device"},
        {"file size limit", false, "File too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ScratchFolder dir("logfull");
        const std::filesystem::path folder = dir.Path() / "user";
        std::filesystem::create_directories(folder);
        const std::filesystem::path errors = dir.Path() / "stderr.txt";
        const int status = LumoraTest::InChild([&] {
            if (c.smallDisk ? !LumoraTest::MakeSmallDisk(folder, 65536, 6000) : false) {
                return LumoraTest::kNoMountRights;
            }
            if (!c.smallDisk) {
                ::signal(SIGXFSZ, SIG_IGN);
                rlimit limit{6000, 6000};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            std::FILE* err = std::freopen(errors.c_str(), "w", stderr);
            bool listed = false;
            {
                MessageManager log(L"Game", true, false, folder.wstring(), L"run");
                for (int n = 0; n < 400; ++n) {
                    log.LogError(StringToWide(message(n)));
                }
                listed = log.GetMessageCount() == 400u; // the list keeps them all
            }
            // What the disk holds, for the parent (the small disk goes with this process).
            std::filesystem::copy_file(folder / "run.html", dir.Path() / "run.html");
            std::fflush(stderr);
            return err == nullptr ? 3 : listed ? 0 : 4;
        });
        if (status == LumoraTest::kNoMountRights) {
            GTEST_SKIP() << "no rights to make a small disk";
        }
        ASSERT_EQ(status, 0);
        const std::string body = ReadFileText(dir.Path() / "run.html");
        const std::string head = " ========<BR><BR></FONT>";
        size_t at = body.find(head);
        ASSERT_NE(at, std::string::npos) << body;
        at += head.size();
        int whole = 0;
        for (;; ++whole) {
            const std::string piece = red + "<BR>" + message(whole) + "!<BR></FONT>";
            if (body.compare(at, piece.size(), piece) != 0) {
                break;
            }
            at += piece.size();
        }
        EXPECT_GT(whole, 10);
        EXPECT_LT(whole, 400);
        // After them the stop line and the closing lines, or, past a limit that leaves no room for
        // them, nothing.
        const std::string rest = body.substr(at);
        const std::string stop = red + "<BR>The log stops here: the disk takes no more of it (" + c.reason + ").<BR></FONT>";
        if (c.smallDisk || !rest.empty()) {
            EXPECT_EQ(rest.rfind(stop, 0), 0u) << "cut in the middle of a message: " << rest;
            EXPECT_EQ(rest.substr(rest.size() - 7), "</HTML>") << rest;
        }
        const std::string said = ReadFileText(errors);
        EXPECT_NE(said.find("Game: the log '" + (folder / "run.html").string() + "' cannot be written (" + c.reason +
                            "); the rest of this run's messages are not kept."),
                  std::string::npos)
            << said;
    }

    // A folder that cannot be written, holding an earlier run's log: that file stays as it was, and
    // stderr says it is not this run's.
    const ScratchFolder dir("logro");
    const std::filesystem::path folder = dir.Path() / "user";
    dir.Write("user/run.html", "the earlier run's log");
    const std::filesystem::path errors = dir.Path() / "stderr.txt";
    const int status = LumoraTest::InChild([&] {
        if (!LumoraTest::MakeReadOnly(folder)) {
            return LumoraTest::kNoMountRights;
        }
        std::FILE* err = std::freopen(errors.c_str(), "w", stderr);
        {
            MessageManager log(L"Game", true, false, folder.wstring(), L"run");
            log.Log(L"x");
        }
        std::fflush(stderr);
        return err != nullptr ? 0 : 3;
    });
    if (status == LumoraTest::kNoMountRights) {
        GTEST_SKIP() << "no rights to make a read-only folder";
    }
    ASSERT_EQ(status, 0);
    EXPECT_EQ(ReadFileText(folder / "run.html"), "the earlier run's log");
    EXPECT_NE(ReadFileText(errors).find("Game: the log '" + (folder / "run.html").string() +
                                        "' cannot be written (Read-only file system); the log there is an earlier "
                                        "run's."),
              std::string::npos)
        << ReadFileText(errors);
}
