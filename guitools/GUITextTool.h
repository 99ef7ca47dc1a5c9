#pragma once

#include <map>
#include <string>
#include <vector>

namespace GameTools {
template <class T>
class XMLNode;
}

namespace GUITools {

// The table of every displayed text by id, filled at start-up from "data\texts\texts_config.xml"
// (its children's "file_name" under "data\texts\") or else "data\texts\texts.xml". In a text file
// every element below the root whose first attribute holds a value defines a text; its id is the
// chain of element names below the root joined by "/". The files also set the text rules: the
// letters edit boxes accept ("input_letters"), the letters that do not begin a wrapped line
// ("no_break_lines_letters"), the locale ("language") and the hard-line-break mode.
class GUITextTool {
public:
    GUITextTool();
    GUITextTool(const GUITextTool&) = delete;
    GUITextTool& operator=(const GUITextTool&) = delete;
    virtual ~GUITextTool();

    // The text; the empty id gives the empty text, an unknown id "***" (logged each time).
    const std::wstring& GetText(const std::string& id) const;
    bool HasText(const std::string& id) const;
    // Every id below prefix + "/", without that beginning, in id order.
    void GetTextIdsUnder(const std::string& prefix, std::vector<std::string>& ids) const;

    void LoadTextFile(const std::string& path);
    // Adds the node's text under path (the first one stays) and its children's below it.
    void AddTexts(const GameTools::XMLNode<wchar_t>& node, const std::string& path);

    bool GetHardLineBreak() const { return m_hardLineBreak; }

private:
    std::map<std::string, std::wstring> m_texts;
    std::wstring m_empty;
    std::wstring m_missing = L"***";
    bool m_hardLineBreak = false;
};

} // namespace GUITools
