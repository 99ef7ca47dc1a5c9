/*
 * Checks MessageManager's HTML log from outside: the markup and colour of each level, escaping of
 * "<", "&" and ">", a flush after every message so the file can be read while the manager lives,
 * and the closing tags its destructor writes. It also covers a manager with no file, ColorToHtml
 * and the texts Error carries.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"

#include "support/TestFiles.h"

using namespace LumoraEngine;
using LumoraTest::ReadFileText;
using LumoraTest::ScratchFolder;

TEST(MessageManager, WritesLevelsEscapedAndFlushed)
{
    const ScratchFolder dir("log");
    // Made with new so that the file can be read before the destructor runs, and deleted later to
    // see what closing adds; a folder with an empty name gives the file the name "Game.html".
    auto* log = new MessageManager(L"Game", true, false, dir.Path().wstring(), L"");
    const auto file = dir.Path() / "Game.html";
    // Even an empty message is kept in the list, so four messages are counted and the escaped one
    // is at index 1.
    log->Log(L"");
    log->Log(L"a<b & c>\nline");
    log->LogWarning(L"w");
    log->LogSuccess(L"ok");
    // Flushed after every message: the file holds the lines without the destructor.
    const std::string body = ReadFileText(file);
    EXPECT_NE(body.find("<HTML><HEAD><TITLE>Game Log</TITLE></HEAD><BODY bgcolor=\"#000000\">"), std::string::npos);
    EXPECT_NE(body.find("<BR>a&lt;b &amp; c&gt;<BR>line<BR>"), std::string::npos);
    EXPECT_NE(body.find("<FONT color=\"#7F7F7F\"><BR>w!<BR></FONT>"), std::string::npos);
    EXPECT_NE(body.find("<FONT color=\"#00FF00\">ok<BR></FONT>"), std::string::npos);
    // The "\n" in the message became "<BR>", and the writer adds no line breaks of its own.
    EXPECT_EQ(body.find('\n'), std::string::npos);
    // The message list keeps the text as passed to Write.
    ASSERT_EQ(log->GetMessageCount(), 4u);
    EXPECT_EQ(log->GetMessage(1).text, L"a<b & c>\nline");
    // The list holds the warning as Write got it: a leading "\n" and a trailing "!" added.
    EXPECT_EQ(log->GetMessage(2).text, L"\nw!");
    EXPECT_EQ(log->GetMessage(2).level, 2);
    delete log;
    const std::string done = ReadFileText(file);
    EXPECT_NE(done.find("</FONT></FONT></BODY></HTML>"), std::string::npos);
    // "</HTML>" is the last thing in the file: nothing is written after the closing tags.
    EXPECT_EQ(done.rfind("</HTML>"), done.size() - 7);
}

TEST(MessageManager, DisabledFileStillCountsMessages)
{
    // The second argument false means no file, yet messages are still kept and counted.
    MessageManager log(L"T", false, false, L"", L"");
    log.LogError(L"e");
    log.Log(L"m");
    EXPECT_EQ(log.GetMessageCount(), 2u);
    log.ClearMessages();
    EXPECT_EQ(log.GetMessageCount(), 0u);
}

TEST(MessageManager, ColorToHtml)
{
    EXPECT_EQ(MessageManager::ColorToHtml(Color(1, 1, 1)), L"#FFFFFF");
    // 0.5 × 255 = 127.5 comes out as 7F (127), not 80: the half is not rounded up.
    EXPECT_EQ(MessageManager::ColorToHtml(Color(0.5f, 0.5f, 0.5f)), L"#7F7F7F");
    EXPECT_EQ(MessageManager::ColorToHtml(Color(1, 0, 0)), L"#FF0000");
}

TEST(Error, DefaultMessage)
{
    EXPECT_EQ(Error().GetMessage(), L"Unknown error");
    try {
        // A FileError caught as Error keeps its own text, not the default one.
        throw FileError(L"x");
    } catch (const Error& e) {
        EXPECT_EQ(e.GetMessage(), L"x");
    }
}
