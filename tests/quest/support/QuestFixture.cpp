/*
 * Gives each quest test a scratch folder named "quest" that a new file manager reads from, and an
 * empty log. Tests write the hint system's files through WriteWorld and then inspect what the
 * engine logged. LoggedLines filters the MessageManager's messages by level, and ScriptTrace
 * collects the scripts' "@" lines. FatalOf turns a FatalError into its message, and ParseText
 * parses XML into an owned tree.
 */
#include "quest/support/QuestFixture.h"

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileManager.h"
#include "gametools/xml/XMLNode.h"
#include "gametools/xml/XMLParser.h"

namespace QuestTest {

using namespace LumoraEngine;

QuestFixture::QuestFixture() : m_folder("quest")
{
    // m_folder is built in the initializer list, so its path is ready before the file manager is
    // pointed at it.
    FileManager::Instance(new FileManager(m_folder.Wide(), L"", false));
    ClearLog();
}

QuestFixture::~QuestFixture() = default;

void QuestFixture::WriteWorld(const std::string& quests, const std::string& navigation, const std::string& alternative)
{
    Write("data/hint_system/quest_se.xml", quests);
    Write("data/hint_system/navigation_se.xml", navigation);
    // An empty alternative writes nothing, so the alternative file stays absent from the folder.
    if (!alternative.empty()) {
        Write("data/hint_system/quest_specialty_se.xml", alternative);
    }
}

std::vector<std::string> QuestFixture::LogLines(int level) { return LoggedLines(level); }

std::vector<std::string> LoggedLines(int level)
{
    std::vector<std::string> lines;
    MessageManager* log = MessageManager::Instance();
    for (u32 i = 0; i < log->GetMessageCount(); ++i) {
        if (log->GetMessage(i).level == level) {
            std::string text = WideToString(log->GetMessage(i).text);
            // Errors and warnings are logged as a new line, the text and "!".
            if (level == MessageManager::LevelError || level == MessageManager::LevelWarning) {
                // The first and last characters are cut off: a logged "\nNo item!" comes back as
                // "No item".
                text = text.substr(1, text.size() - 2);
            }
            lines.push_back(text);
        }
    }
    return lines;
}

std::string ScriptTrace()
{
    MessageManager* log = MessageManager::Instance();
    std::string trace;
    for (u32 i = 0; i < log->GetMessageCount(); ++i) {
        const std::string text = WideToString(log->GetMessage(i).text);
        // Only lines starting with "@" count. For the lines "@a", "x" and "@b", the trace is "a
        // b".
        if (!text.empty() && text[0] == '@') {
            trace += (trace.empty() ? "" : " ") + text.substr(1);
        }
    }
    return trace;
}

void QuestFixture::ClearLog() { MessageManager::Instance()->ClearMessages(); }

std::string FatalOf(const std::function<void()>& action)
{
    try {
        // Only FatalError is caught; any other exception passes through to the test.
        action();
    } catch (const FatalError& error) {
        return WideToString(error.GetMessage());
    }
    return "<no fatal>";
}

std::unique_ptr<GameTools::XMLNode<char>> ParseText(const std::string& text)
{
    GameTools::XMLNode<char>* root = nullptr;
    GameTools::XMLParser().ParseString(text, root);
    // The unique_ptr takes whatever root the parser left, null included.
    return std::unique_ptr<GameTools::XMLNode<char>>(root);
}

} // namespace QuestTest
