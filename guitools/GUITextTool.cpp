/*
 * Builds the table of displayed texts when the object is constructed. The optional list file is
 * read as an 8-bit tree and names the text files; each text file is read as a wide tree by
 * LoadTextFile. LoadTextFile passes the file's text rules to the GUI manager and then has AddTexts
 * walk the whole tree, storing the first attribute of each element under its slash-joined id.
 * Lookups use the ordered std::map, which lets GetTextIdsUnder list every id sharing a prefix as
 * one contiguous range.
 */
#include "guitools/GUITextTool.h"

#include <clocale>
#include <memory>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/core/ValueText.h"
#include "engine/files/FileManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/render/RenderFiles.h"
#include "gametools/xml/XMLParser.h"

using namespace LumoraEngine;
using GameTools::XMLNode;

namespace GUITools {

namespace {

constexpr const char* kConfig = "data\\texts\\texts_config.xml";
constexpr const char* kTexts = "data\\texts\\texts.xml";
constexpr const char* kFolder = "data\\texts\\";

// Without a file manager the check falls back to DataFileExists.
bool Exists(const std::string& path)
{
    if (const FileManager* files = FileManager::Instance()) {
        return files->Exists(path);
    }
    return DataFileExists(path);
}

} // namespace

GUITextTool::GUITextTool()
{
    if (Exists(kConfig)) {
        std::unique_ptr<XMLNode<char>> root;
        try {
            GameTools::XMLParser parser;
            XMLNode<char>* tree = nullptr;
            parser.LoadFile(kConfig, tree);
            root.reset(tree);
        } catch (const FileError& error) {
            LogErrorText(error.GetMessage());
        }
        // A list without a root element names no files: logged as for a text file, and "texts.xml"
        // is not read in its place (the list's presence says which files the data means).
        if (root == nullptr) {
            LogErrorText(L"Root node not found in '" + StringToWide(kConfig) + L"' format");
        }
        // The null test in the loop condition also covers a list that failed to parse; such a list
        // loads no texts at all.
        for (int i = 0; root != nullptr && i < root->GetChildCount(); ++i) {
            std::string file;
            // Children with no "file_name", or with an empty one, are skipped.
            if (root->GetChild(i)->GetAttribute("file_name", file) && !file.empty()) {
                LoadTextFile(kFolder + file);
            }
        }
    } else {
        LoadTextFile(kTexts);
    }
    // Both members are reset here, so references returned by GetText for the empty and unknown
    // cases are always to these two values.
    m_empty.clear();
    m_missing = L"***";
}

GUITextTool::~GUITextTool() = default;

void GUITextTool::LoadTextFile(const std::string& path)
{
    std::unique_ptr<XMLNode<wchar_t>> root;
    try {
        GameTools::XMLParser parser;
        XMLNode<wchar_t>* tree = nullptr;
        parser.LoadFile(path, tree);
        root.reset(tree);
    } catch (const FileError& error) {
        LogErrorText(error.GetMessage());
    }
    // A file that raises FileError is logged twice: once with the parser's message and once here
    // as having no root.
    if (root == nullptr) {
        LogErrorText(L"Root node not found in '" + StringToWide(path) + L"' format");
        return;
    }
    GUIManager* gui = GUIManager::Instance();
    // Every file's rules go to the GUI manager, so with several files the last one that sets a
    // rule decides it.
    if (const XMLNode<wchar_t>* input = root->GetChildByName("input_letters")) {
        std::wstring letters;
        if (input->GetAttribute("letters", letters)) {
            if (gui != nullptr) {
                gui->SetInputLetters(letters);
            }
        } else {
            LogErrorText(L"(GUITextTool::GUITextTool): Letters for input not found");
        }
    } else {
        LogErrorText(L"(GUITextTool::GUITextTool): Input letters node not found");
    }
    // This node is optional: its absence is not logged, only a node without "letters".
    if (const XMLNode<wchar_t>* noBreak = root->GetChildByName("no_break_lines_letters")) {
        std::wstring letters;
        if (!noBreak->GetAttribute("letters", letters)) {
            LogErrorText(L"(GUITextTool::GUITextTool): No break lines letters not found");
        } else if (gui != nullptr) {
            gui->SetNoBreakLetters(letters);
        }
    }
    std::wstring language;
    root->GetAttribute("language", language);
    // The language value only has to be non-empty; any value sets the same locale.
    if (language.empty()) {
        LogErrorText(L"(GUITextTool::GUITextTool): Unknown language");
    } else {
        // Every language of the data maps to the one Unicode locale of the port; numbers stay "C".
        std::setlocale(LC_CTYPE, "C.UTF-8");
        std::setlocale(LC_COLLATE, "C.UTF-8");
    }
    std::wstring hardLineBreak;
    if (root->GetAttribute("hard_line_break", hardLineBreak)) {
        // The value is read in base 10 and any non-zero number turns the mode on, for example "1"
        // on and "0" off.
        m_hardLineBreak = StringToIntW(hardLineBreak, 10) != 0;
        if (gui != nullptr) {
            gui->SetHardLineBreak(m_hardLineBreak);
        }
    }
    // The root goes in with an empty path, so its own attributes (language and the like) never
    // become texts.
    AddTexts(*root, std::string());
}

// For example root > menu > start with the attribute text="Play" stores "Play" under "menu/start";
// only the first attribute counts, and emplace keeps an id that was already stored, including one
// from an earlier file.
void GUITextTool::AddTexts(const XMLNode<wchar_t>& node, const std::string& path)
{
    if (!path.empty() && node.GetAttributeCount() > 0) {
        m_texts.emplace(path, node.GetAttributeValue(0));
    }
    for (int i = 0; i < node.GetChildCount(); ++i) {
        const XMLNode<wchar_t>* child = node.GetChild(i);
        AddTexts(*child, path.empty() ? child->GetName() : path + "/" + child->GetName());
    }
}

const std::wstring& GUITextTool::GetText(const std::string& id) const
{
    if (id.empty()) {
        return m_empty;
    }
    const auto found = m_texts.find(id);
    if (found == m_texts.end()) {
        LogErrorText(L"(GUITextTool::GetText): There is no '" + StringToWide(id) + L"' text");
        return m_missing;
    }
    return found->second;
}

bool GUITextTool::HasText(const std::string& id) const { return m_texts.count(id) != 0; }

void GUITextTool::GetTextIdsUnder(const std::string& prefix, std::vector<std::string>& ids) const
{
    // The empty prefix returns nothing instead of every id.
    if (prefix.empty()) {
        return;
    }
    // "menu" and "menu/" both become "menu/"; with the keys "menu/quit/yes" and "menu/start", the
    // ids gained are "quit/yes" and "start". They are appended to ids, which is not cleared first.
    const std::string start = prefix.back() == '/' ? prefix : prefix + "/";
    for (auto it = m_texts.lower_bound(start); it != m_texts.end() && it->first.compare(0, start.size(), start) == 0;
         ++it) {
        ids.push_back(it->first.substr(start.size()));
    }
}

} // namespace GUITools
