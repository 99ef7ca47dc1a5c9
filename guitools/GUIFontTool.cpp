/*
 * Loads the GUI fonts named by the data tree into a font registry and takes them out again when
 * the tool is destroyed. The default constructor passes the GUI manager's registry to the other
 * constructor, which runs LoadAll, and then stores the manager's generation so the destructor can
 * tell whether that registry still exists. LoadAll reads the font list when it is present and
 * otherwise scans the fonts folder; both paths hand each font to LoadFont. LoadFont reads font.xml
 * and an optional font.srf, registers font.fnt and records the name in m_names, which the
 * destructor walks.
 */
#include "guitools/GUIFontTool.h"

#include <memory>

#include "engine/core/Error.h"
#include "engine/core/MathTypes.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileManager.h"
#include "engine/gui/GUIFont.h"
#include "engine/gui/GUIFontManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/render/RenderFiles.h"
#include "engine/render/ShaderDescriptor.h"
#include "gametools/xml/XMLParser.h"

using namespace LumoraEngine;

namespace GUITools {

namespace {

constexpr const char* kFontsFolder = "data\\fonts";
constexpr const char* kFontList = "data\\fonts\\fonts.xml";

// Asks the file manager when one exists and otherwise falls back to DataFileExists, so the check
// also works before a file manager is set up.
bool Exists(const std::string& path)
{
    if (const FileManager* files = FileManager::Instance()) {
        return files->Exists(path);
    }
    return DataFileExists(path);
}

// The tree of an 8-bit XML file, or null (no element); throws FileError.
std::unique_ptr<GameTools::XMLNode<char>> LoadTree(const std::string& path)
{
    GameTools::XMLParser parser;
    GameTools::XMLNode<char>* root = nullptr;
    parser.LoadFile(path, root);
    // The parser leaves root null for a document without any node, so the returned pointer may be
    // empty; callers test it before use.
    return std::unique_ptr<GameTools::XMLNode<char>>(root);
}

} // namespace

GUIFontTool::GUIFontTool()
    : GUIFontTool(GUIManager::Instance() != nullptr ? GUIManager::Instance()->GetFontManager() : nullptr)
{
    // The generation is stored only when a registry was found, so m_owner stays 0 without a GUI
    // manager and the destructor then takes its other path.
    if (m_fonts != nullptr) {
        m_owner = GUIManager::Generation();
    }
}

GUIFontTool::GUIFontTool(GUIFontManager* fonts) : m_fonts(fonts)
{
    if (m_fonts != nullptr) {
        LoadAll();
    }
}

GUIFontTool::~GUIFontTool()
{
    // The GUI manager's registry went with it when another manager is in force.
    if (m_fonts == nullptr || (m_owner != 0 && !GUIManager::IsCurrent(m_owner))) {
        return;
    }
    // m_names gets one entry per LoadFont call that reached AddFont, so a name loaded twice is
    // passed to RemoveFont twice.
    for (const std::string& name : m_names) {
        m_fonts->RemoveFont(name);
    }
}

void GUIFontTool::LoadAll()
{
    // Once the list file exists the folder scan is never used, even when the list fails to parse
    // or names no fonts.
    if (Exists(kFontList)) {
        std::unique_ptr<GameTools::XMLNode<char>> root;
        try {
            root = LoadTree(kFontList);
        } catch (const FileError& error) {
            LogErrorText(error.GetMessage());
            return;
        }
        if (root == nullptr) {
            LogErrorText(L"Root node not found in '" + StringToWide(kFontList) + L"'");
            return;
        }
        for (int i = 0; i < root->GetChildCount(); ++i) {
            const GameTools::XMLNode<char>* entry = root->GetChild(i);
            if (entry->GetName().empty()) {
                continue; // text between the elements
            }
            std::string name;
            std::string folder;
            // Both attributes are required; an entry missing either one is logged and skipped, and
            // the rest of the list still loads.
            if (!entry->GetAttribute("name", name) || !entry->GetAttribute("font_folder", folder)) {
                LogErrorText(L"'" + StringToWide(kFontList) + L"': the entry '" + StringToWide(entry->GetName()) +
                             L"' needs \"name\" and \"font_folder\"; skipped");
                continue;
            }
            LoadFont(name, folder);
            Color color;
            if (entry->GetAttribute("font_color", color)) {
                // GetFont can return null here, for example when LoadFont returned early on a
                // font.xml error, so the colour is simply not applied.
                if (GUIFont* font = m_fonts->GetFont(name)) {
                    font->SetColor(color);
                }
            }
        }
        return;
    }
    const FileManager* files = FileManager::Instance();
    // Without a file manager the folder cannot be listed and no font is loaded.
    if (files == nullptr) {
        return;
    }
    std::vector<std::string> entries;
    files->ListFolder(kFontsFolder, entries);
    for (const std::string& entry : entries) {
        const size_t slash = entry.rfind('\\');
        // Only the part after the last backslash is kept and used as both name and folder, so
        // "data\fonts\Small" loads the font "Small" from "data\fonts\Small\".
        const std::string name = slash == std::string::npos ? entry : entry.substr(slash + 1);
        if (!name.empty()) {
            LoadFont(name, name);
        }
    }
}

void GUIFontTool::LoadFont(const std::string& name, const std::string& folder)
{
    const std::string base = std::string(kFontsFolder) + "\\" + folder + "\\";
    // Starting values; when font.xml has no node they are used as they stand.
    f32 size = 10.0f;
    f32 virtualSize = 0.0f;
    f32 space = 1.0f;
    f32 shiftRatio = 1.0f;
    f32 lineSpacing = 1.2f;
    // A font.xml that raises FileError is logged and the function returns before AddFont, so
    // nothing is registered or recorded for this font.
    try {
        const std::unique_ptr<GameTools::XMLNode<char>> root = LoadTree(base + "font.xml");
        if (root != nullptr) {
            root->GetAttribute("size", size);
            root->GetAttribute("virtual_size", virtualSize);
            root->GetAttribute("space", space);
            root->GetAttribute("shift_ratio", shiftRatio);
            root->GetAttribute("line_spacing", lineSpacing);
        }
    } catch (const FileError& error) {
        LogErrorText(error.GetMessage());
        return;
    }
    // Without a material file the font gets an empty description.
    ShaderDescriptor description;
    const std::string materialPath = base + "font.srf";
    if (Exists(materialPath)) {
        try {
            description.Load(materialPath);
        } catch (const Error&) {
            // Any Error while loading resets the description, so a broken material file ends up
            // like a missing one.
            description = ShaderDescriptor();
        }
    }
    // Only a first stage with at least two frames makes the font multi-frame; an empty description
    // always gives false.
    const bool multiFrame = description.GetStageCount() != 0 && description.GetStage(0)->frameCount >= 2;
    GUIFont* font = m_fonts->AddFont(name, base + "font.fnt", description, multiFrame);
    // The name is recorded before the null check, so the destructor also asks the registry to
    // remove a font that AddFont did not return.
    m_names.push_back(name);
    if (font == nullptr) {
        return;
    }
    font->SetSize(size);
    font->SetSpaceWidth(space);
    font->SetShiftRatio(shiftRatio);
    font->SetLineSpacing(lineSpacing);
    // The threshold leaves out the default 0; for example virtual_size 20 with size 10 gives a
    // virtual scale of 2.
    if (virtualSize > 0.0001f) {
        font->SetVirtualScale(virtualSize / size);
    }
}

} // namespace GUITools
