#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"

using namespace LumoraEngine;

namespace {

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct TempDir {
    std::filesystem::path path;
    TempDir()
    {
        path = std::filesystem::temp_directory_path() / ("lm_log_" + std::to_string(::getpid()) + "_" +
                                                         std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};

} // namespace

TEST(MessageManager, WritesLevelsEscapedAndFlushed)
{
    TempDir dir;
    auto* log = new MessageManager(L"Game", true, false, dir.path.wstring(), L"");
    const auto file = dir.path / "Game.html";
    log->Log(L"");
    log->Log(L"a<b & c>\nline");
    log->LogWarning(L"w");
    log->LogSuccess(L"ok");
    // Flushed after every message: the file holds the lines without the destructor.
    const std::string body = ReadAll(file);
    EXPECT_NE(body.find("<HTML><HEAD><TITLE>Game Log</TITLE></HEAD><BODY bgcolor=\"#000000\">"), std::string::npos);
    EXPECT_NE(body.find("<BR>a&lt;b &amp; c&gt;<BR>line<BR>"), std::string::npos);
    EXPECT_NE(body.find("<FONT color=\"#7F7F7F\"><BR>w!<BR></FONT>"), std::string::npos);
    EXPECT_NE(body.find("<FONT color=\"#00FF00\">ok<BR></FONT>"), std::string::npos);
    EXPECT_EQ(body.find('\n'), std::string::npos);
    // The message list keeps the text as passed to Write.
    ASSERT_EQ(log->GetMessageCount(), 4u);
    EXPECT_EQ(log->GetMessage(1).text, L"a<b & c>\nline");
    EXPECT_EQ(log->GetMessage(2).text, L"\nw!");
    EXPECT_EQ(log->GetMessage(2).level, 2);
    delete log;
    const std::string done = ReadAll(file);
    EXPECT_NE(done.find("</FONT></FONT></BODY></HTML>"), std::string::npos);
    EXPECT_EQ(done.rfind("</HTML>"), done.size() - 7);
}

TEST(MessageManager, DisabledFileStillCountsMessages)
{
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
    EXPECT_EQ(MessageManager::ColorToHtml(Color(0.5f, 0.5f, 0.5f)), L"#7F7F7F");
    EXPECT_EQ(MessageManager::ColorToHtml(Color(1, 0, 0)), L"#FF0000");
}

TEST(Error, DefaultMessage)
{
    EXPECT_EQ(Error().GetMessage(), L"Unknown error");
    try {
        throw FileError(L"x");
    } catch (const Error& e) {
        EXPECT_EQ(e.GetMessage(), L"x");
    }
}
