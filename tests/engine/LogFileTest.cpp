#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/NativePath.h"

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
