/*
 * Loads two XML files: the score tables, one entry per element keyed by its "name" attribute, and
 * the pop-up displacement. Both go through LoadTree, which turns any read or parse failure into a
 * fatal message. The profile's name set is copied in and out by LoadState and SaveState.
 */
#include "game/play/score/ScoreManager.h"

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/core/ValueText.h"
#include "game/session/ScoreState.h"
#include "gametools/xml/XMLParser.h"

namespace TheGame {

using namespace LumoraEngine;

namespace {

// The file's tree; a file that cannot be read or parsed, or holds no element, ends the run with the
// reader's message.
std::unique_ptr<GameTools::XMLNode<char>> LoadTree(const std::string& file)
{
    GameTools::XMLNode<char>* root = nullptr;
    try {
        GameTools::XMLParser parser;
        parser.LoadFile(file, root);
        if (root == nullptr) {
            // A tree without a root is raised as a FileError so that it ends the same way as a
            // parse failure.
            throw FileError(L"Incorrect '" + StringToWide(file) + L"' file format (no root element)");
        }
    } catch (const FileError& error) {
        // Frees any tree the parser had already handed back before the throw; root is null
        // otherwise.
        delete root;
        LogFatalText(error.GetMessage());
    }
    return std::unique_ptr<GameTools::XMLNode<char>>(root);
}

} // namespace

ScoreManager::ScoreManager(const std::string& platesFile, const std::string& settingsFile)
{
    LoadPlates(platesFile);
    LoadSettings(settingsFile);
}

ScoreManager::~ScoreManager() = default;

void ScoreManager::LoadPlates(const std::string& file)
{
    const auto root = LoadTree(file);
    for (int i = 0; i < root->GetChildCount(); ++i) {
        const GameTools::XMLNode<char>* node = root->GetChild(i);
        if (node->GetName().empty()) {
            continue; // text between the elements
        }
        auto entry = std::make_unique<ScoreEntry>();
        entry->kind = node->GetName() == "plate" ? 1 : 0;
        // Starting with all bits set makes an element without "points" read back as -1 after the
        // cast.
        unsigned points = 0xFFFFFFFFu;
        node->GetAttribute("points", points);
        entry->points = static_cast<i32>(points);
        std::string name;
        node->GetAttribute("name", name);
        if (entry->kind == 1) {
            node->GetAttribute("icon_name", entry->iconName);
        }
        node->GetAttribute("add_score", entry->addScore);
        // A later element with the same name replaces the earlier entry.
        m_plates[name] = std::move(entry);
    }
}

void ScoreManager::LoadSettings(const std::string& file)
{
    const auto root = LoadTree(file);
    for (int i = 0; i < root->GetChildCount(); ++i) {
        const GameTools::XMLNode<char>* node = root->GetChild(i);
        // Every "popup_displacement" element is read in turn, so the last one in the file wins.
        if (node->GetName() != "popup_displacement") {
            continue;
        }
        const char* value = node->GetAttribute("value");
        if (value == nullptr) {
            LogFatalText(L"ScoreManager:LoadSettings(): score_settings.xml : 'popup_displacement' node has no 'value' "
                         L"attribute");
        }
        // Both numbers start at zero before parsing.
        f32 numbers[2] = {0.0f, 0.0f};
        ParseFloats(value, numbers, 2);
        m_popupDisplacement = Vector2(numbers[0], numbers[1]);
    }
}

void ScoreManager::LoadState(const ScoreState& state) { m_names = state.managerNames; }

void ScoreManager::SaveState(ScoreState& state) const { state.managerNames = m_names; }

const ScoreEntry* ScoreManager::FindEntry(const std::string& name) const
{
    const auto it = m_plates.find(name);
    return it == m_plates.end() ? nullptr : it->second.get();
}

} // namespace TheGame
