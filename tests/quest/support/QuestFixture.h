#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Controls.h"
#include "support/TestFiles.h"

namespace GameTools {
template <class T>
class XMLNode;
}

namespace QuestTest {

// A data tree in a scratch folder that the file manager reads from, and the log's lines.
class QuestFixture : public ::testing::Test {
protected:
    QuestFixture();
    ~QuestFixture() override;

    // Writes a file below the data tree; path with "/" between names.
    void Write(const std::string& path, const std::string& text) { m_folder.Write(path, text); }
    const LumoraTest::ScratchFolder& Folder() const { return m_folder; }

    // Writes "data/hint_system/quest_se.xml" and "navigation_se.xml" (and the alternative file when
    // given) and answers the engine paths the hint system reads.
    void WriteWorld(const std::string& quests, const std::string& navigation, const std::string& alternative = "");
    static std::string QuestFile() { return "data\\hint_system\\quest_se.xml"; }
    static std::string NavigationFile() { return "data\\hint_system\\navigation_se.xml"; }
    static std::string AlternativeFile() { return "data\\hint_system\\quest_specialty_se.xml"; }

    // Log lines of one level since the fixture started (or the last ClearLog).
    static std::vector<std::string> LogLines(int level);
    static void ClearLog();

private:
    LumoraTest::ScratchFolder m_folder;
};

// Log lines of one level since the log's messages were last cleared (errors and warnings without
// their new line and "!").
std::vector<std::string> LoggedLines(int level);

// The scripts' trace lines ("@" + text, written by "Write") since the log's messages were last cleared,
// without their "@", joined by blanks.
std::string ScriptTrace();

// The message of the FatalError the action throws, or "<no fatal>".
std::string FatalOf(const std::function<void()>& action);

// The parsed text's root (null for an empty text).
std::unique_ptr<GameTools::XMLNode<char>> ParseText(const std::string& text);

// Controls whose pressed keys the test sets.
class PressingControls : public LumoraEngine::Controls {
public:
    void Press(const std::string& name, bool on) { m_pressed[name] = on; }
};

} // namespace QuestTest
