#pragma once

#include <string>

namespace GUITools {
class GUITextTool;
}

namespace QuestEngine {

// Picks a random comment text from a branch of the text table.
class CommentManager {
public:
    explicit CommentManager(const GUITools::GUITextTool& texts) : m_texts(&texts) {}
    virtual ~CommentManager();

    // True when the text table has at least one id under the path.
    bool HasComments(const std::string& path) const;
    // The text of path + "/" + one id under it, chosen by the global random generator; a path
    // without texts is fatal.
    std::wstring GetRandomComment(const std::string& path) const;

private:
    const GUITools::GUITextTool* m_texts;
};

} // namespace QuestEngine
