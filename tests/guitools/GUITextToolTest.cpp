/*
 * Checks GUITextTool, which loads text entries from "data/texts" and answers lookups by
 * slash-separated id. It reads either the files listed in "texts_config.xml" or a single
 * "texts.xml". Logged and Contains let the tests match logged lines by substring after the message
 * log has been cleared. The tests cover how ids are built, which file wins a repeated id, the
 * input letters and hard line break handed to the GUI manager, logging for unknown ids, and files
 * that fail to parse or have no root element.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/MessageManager.h"
#include "engine/gui/GUIManager.h"
#include "gametools/support/DataFolder.h"
#include "guitools/GUITextTool.h"

using namespace LumoraEngine;
using GUITools::GUITextTool;

namespace {

std::vector<std::wstring> Logged()
{
    std::vector<std::wstring> lines;
    MessageManager* log = MessageManager::Instance();
    for (u32 i = 0; i < log->GetMessageCount(); ++i) {
        // Only the text of each message is kept; levels are dropped.
        lines.push_back(log->GetMessage(i).text);
    }
    return lines;
}

// Matches by substring, so prefixes such as the method name in parentheses do not need to be known
// exactly.
bool Contains(const std::vector<std::wstring>& lines, const std::wstring& part)
{
    for (const std::wstring& line : lines) {
        if (line.find(part) != std::wstring::npos) {
            return true;
        }
    }
    return false;
}

} // namespace

TEST(GUITextTool, FilesIdsAndLookups)
{
    // A GUI manager is installed before the tool is built, because the tool's input letters are
    // checked on that manager below.
    GUIManager::Instance(new GUIManager());
    GameToolsTest::DataFolder data("text_tool");
    data.Scratch().Write("data/texts/texts_config.xml",
                         "<files><f file_name='a.xml'/><f file_name=''/><f file_name='b.xml'/></files>");
    data.Scratch().Write("data/texts/a.xml", "<texts language='english' hard_line_break='1'>"
                                             "<input_letters letters='abc'/>"
                                             "<menu><play text='Play' other='x'/><quit text='Quit'/>"
                                             "<plain>content only</plain></menu>"
                                             "<menuitem text='M'/><credits><block_00><title t='Us'/></block_00></credits>"
                                             "</texts>");
    data.Scratch().Write("data/texts/b.xml", "<texts language='russian'>"
                                             "<menu><play text='Later'/><new text='New'/></menu></texts>");
    MessageManager::Instance()->ClearMessages();
    GUITextTool texts;
    const std::vector<std::wstring> loading = Logged();
    EXPECT_TRUE(Contains(loading, L"(GUITextTool::GUITextTool): Input letters node not found")); // b.xml
    EXPECT_EQ(GUIManager::Instance()->GetInputLetters(), L"abc");
    EXPECT_TRUE(texts.GetHardLineBreak());

    // Each row gives an id, the text GetText answers for it, and whether HasText finds it. "***"
    // is what GetText answers for ids that define no text.
    const struct {
        const char* id;
        const wchar_t* text;
        bool has;
    } table[] = {
        {"menu/play", L"Play", true},   // the first file wins
        {"menu/quit", L"Quit", true},   {"menu/new", L"New", true},
        {"menu/plain", L"***", false},  // text content without an attribute defines nothing
        {"credits/block_00/title", L"Us", true},
        {"texts/menu/play", L"***", false}, // the root's name is no part of ids
        {"", L"", false},
    };
    for (const auto& row : table) {
        EXPECT_EQ(texts.GetText(row.id), row.text) << row.id;
        EXPECT_EQ(texts.HasText(row.id), row.has) << row.id;
    }
    MessageManager::Instance()->ClearMessages();
    // An empty id answers without logging anything, unlike the unknown id below.
    texts.GetText("");
    EXPECT_EQ(MessageManager::Instance()->GetMessageCount(), 0u);
    texts.GetText("nope");
    texts.GetText("nope");
    EXPECT_EQ(MessageManager::Instance()->GetMessageCount(), 2u); // logged at each request
    EXPECT_TRUE(Contains(Logged(), L"(GUITextTool::GetText): There is no 'nope' text"));

    std::vector<std::string> ids;
    // A prefix without a slash still matches only ids under "menu/", so "menuitem" is left out.
    // The ids come back with the prefix removed, in name order.
    texts.GetTextIdsUnder("menu", ids);
    EXPECT_EQ(ids, (std::vector<std::string>{"new", "play", "quit"})); // not "menuitem", not "menu"
    ids.clear();
    texts.GetTextIdsUnder("credits/", ids);
    EXPECT_EQ(ids, (std::vector<std::string>{"block_00/title"}));
    ids.clear();
    // An empty prefix lists nothing, rather than every id.
    texts.GetTextIdsUnder("", ids);
    EXPECT_TRUE(ids.empty());
}

TEST(GUITextTool, SingleFileAndBrokenFiles)
{
    GameToolsTest::DataFolder data("text_tool_single");
    // The root has no language attribute and the input letters node has no letters; each logs its
    // own line, and "hello" still loads.
    data.Scratch().Write("data/texts/texts.xml", "<t><input_letters/><hello text='Hi'/></t>");
    MessageManager::Instance()->ClearMessages();
    {
        GUITextTool texts;
        EXPECT_EQ(texts.GetText("hello"), L"Hi");
        const std::vector<std::wstring> lines = Logged();
        EXPECT_TRUE(Contains(lines, L"(GUITextTool::GUITextTool): Letters for input not found"));
        EXPECT_TRUE(Contains(lines, L"(GUITextTool::GUITextTool): Unknown language"));
    }
    // The unclosed element breaks parsing. The tool is still built and answers no text.
    data.Scratch().Write("data/texts/texts.xml", "<t><unclosed></t>");
    MessageManager::Instance()->ClearMessages();
    GUITextTool broken;
    EXPECT_FALSE(broken.HasText("hello"));
    EXPECT_TRUE(Contains(Logged(), L"Root node not found in 'data\\texts\\texts.xml' format"));
}

// A file list without a root element names no files: it is logged as a text file would be, and
// "texts.xml" beside it is not read in its place.
TEST(GUITextTool, FileListWithoutRootLoadsNothing)
{
    GUIManager::Instance(new GUIManager());
    GameToolsTest::DataFolder data("text_tool_no_root");
    data.Scratch().Write("data/texts/texts.xml", "<t language='english'><input_letters letters='xyz'/>"
                                                 "<hello text='Hi'/></t>");
    // An empty file and a file with only a declaration and a comment both lack a root element.
    for (const char* list : {"", "<?xml version='1.0'?>\n<!-- no files -->\n"}) {
        data.Scratch().Write("data/texts/texts_config.xml", list);
        MessageManager::Instance()->ClearMessages();
        GUITextTool texts;
        EXPECT_FALSE(texts.HasText("hello")) << list;
        EXPECT_NE(GUIManager::Instance()->GetInputLetters(), L"xyz") << list;
        const std::vector<std::wstring> lines = Logged();
        // Exactly one message is logged, the file list's error; "texts.xml" is not tried after it.
        ASSERT_EQ(lines.size(), 1u) << list;
        EXPECT_TRUE(Contains(lines, L"Root node not found in 'data\\texts\\texts_config.xml' format")) << list;
    }
}
