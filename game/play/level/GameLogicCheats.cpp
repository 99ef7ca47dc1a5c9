// Developer shortcuts of the running level (cheat mode only) and the two debug services that work
// always: the debug inventory file and the copy of the concept documents.

#include <vector>

#include "engine/core/Error.h"
#include "engine/core/MathTypes.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/core/ValueText.h"
#include "engine/engine/Console.h"
#include "engine/files/DurableFiles.h"
#include "engine/files/FileBinary.h"
#include "engine/files/FileManager.h"
#include "engine/files/FileSystem.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/platform/Controls.h"
#include "game/play/hud/HUDManager.h"
#include "game/play/hud/UI.h"
#include "game/play/inventory/Inventory.h"
#include "game/play/level/GameLogic.h"
#include "game/play/level/LevelManager.h"
#include "game/session/GameVariables.h"
#include "gametools/Sprite2D.h"
#include "quest/GroupManager.h"
#include "scene/SceneVariableManager.h"

namespace TheGame {

using namespace LumoraEngine;

namespace {

constexpr const wchar_t* kDebugInventoryFile = L"g_add_inventory_item.txt";
// One item name a line; a larger file is no debug list.
constexpr u32 kDebugInventoryMaxBytes = 1024 * 1024;
constexpr const char* kConceptFolder = "extras\\concept_doc";
constexpr const wchar_t* kConceptTarget = L"Larkmoor 8 Survey";
// A concept document larger than this is not copied.
constexpr u32 kConceptMaxBytes = 256u * 1024u * 1024u;

// False whenever no console exists.
bool IsCheatModeOn()
{
    const Console* console = Console::Instance();
    return console != nullptr && console->IsCheatModeOn();
}

// The folder under base, created when missing; false when base is empty or it cannot be made.
bool PrepareTarget(const std::wstring& base, std::wstring& target)
{
    // An empty base gives no target. A FatalError propagates, any other Error means failure, and
    // success requires the folder to exist afterwards.
    if (base.empty()) {
        return false;
    }
    target = base + L"\\" + kConceptTarget;
    try {
        if (!FolderExists(target)) {
            CreateFolder(target);
        }
    } catch (const FatalError&) {
        throw;
    } catch (const Error&) {
        return false;
    }
    return FolderExists(target);
}

// The whole file through the file manager (disk first, then the packs).
std::vector<u8> ReadThroughFiles(FileManager& files, const std::string& path, u32 maxSize)
{
    // The size is checked before allocating, so an oversized file throws without reading. An empty
    // file gives an empty vector without calling Read.
    std::unique_ptr<FileBinary> file = files.OpenRead(path, 0);
    const u32 size = file->GetSize();
    if (size > maxSize) {
        throw FileError(L"'" + StringToWide(path) + L"' is too large");
    }
    std::vector<u8> bytes(size);
    if (size != 0) {
        file->Read(bytes.data(), 1, size);
    }
    return bytes;
}

} // namespace

// Gives x and y, each with the given decimals, joined by one space.
std::wstring GameLogic::Vector2ToWideText(const Vector2& value, i32 decimals, i32 flags)
{
    // The flags take no part in the text.
    (void)flags;
    return FloatToWString(value.x, decimals) + L" " + FloatToWString(value.y, decimals);
}

// All shortcuts need cheat mode. A pending go-to request is copied and cleared before it is used,
// so it is acted on once, even when the place is unknown and only logged.
void GameLogic::UpdateCheatNavigation()
{
    if (!IsCheatModeOn()) {
        return;
    }
    if (m_goTo != nullptr && !m_goTo->empty()) {
        const std::string place = *m_goTo;
        m_goTo->clear();
        if (m_levels != nullptr && m_levels->HasPlace(place)) {
            GoToPlace(place);
        } else {
            LogErrorText(L"Cannot find location '" + StringToWide(place) + L"'!");
        }
    }
    const Controls* controls = Controls::Instance();
    if (controls == nullptr) {
        return;
    }
    // F11 toggles the cursor layer's own visibility.
    if (controls->IsKeyPressed("F11") && m_cursorParent != nullptr) {
        m_cursorParent->SetVisible(!m_cursorParent->IsOwnVisible());
    }
    // MOUSE3 logs the cursor position with four decimals as a success message.
    if (controls->IsKeyPressed("MOUSE3")) {
        const GUIManager* gui = GUIManager::Instance();
        if (gui != nullptr && MessageManager::Instance() != nullptr) {
            MessageManager::Instance()->LogSuccess(Vector2ToWideText(gui->GetCursorPosition(0), 4, 0));
        }
    }
    const UI* ui = m_hud != nullptr ? m_hud->GetUI() : nullptr;
    const bool hintWithCtrl = controls->IsKeyDown("LCTRL") && ui != nullptr && ui->IsHintButtonPushed();
    // Ctrl held with the hint button pushed, or SPACE, finds every unfound item of the current
    // list at once, with each item's fly effect and sound.
    if ((hintWithCtrl || controls->IsKeyPressed("SPACE")) && m_currentList < m_itemLists.size()) {
        const QuestEngine::GroupManager& list = *m_itemLists[m_currentList];
        for (u32 g = 0; g < list.GetGroupCount(); ++g) {
            QuestEngine::Group& group = *list.GetGroup(g);
            for (u32 i = 0; i < group.GetItemCount(); ++i) {
                QuestEngine::Item& item = *group.GetItem(i);
                if (!item.IsFound()) {
                    FindItemAtOnce(group, item);
                }
            }
        }
    }
    // TAB flips the drop-zone highlight sprites together, so they stay in step with
    // m_highlightsShown.
    if (controls->IsKeyPressed("TAB")) {
        m_highlightsShown = !m_highlightsShown;
        for (const auto& sprite : m_highlights) {
            sprite->SetVisible(m_highlightsShown);
        }
    }
    // With either Ctrl key held, F4 jumps to the second-hour start scene and F5 or F6 to jump
    // scenes 0 or 1; a null scene name does nothing.
    if ((controls->IsKeyDown("LCTRL") || controls->IsKeyDown("RCTRL")) && m_levels != nullptr) {
        if (controls->IsKeyPressed("F4")) {
            if (const char* place = m_levels->GetSecondHourStartScene()) {
                const std::string name = place;
                GoToPlace(name);
                // The second-hour start variable is set after GoToPlace, to the place just
                // requested.
                m_variables->SetVariable(GameVars::kSecondHourStartScene, name);
            }
        }
        if (controls->IsKeyPressed("F5")) {
            if (const char* place = m_levels->GetJumpToScene(0)) {
                GoToPlace(place);
            }
        }
        if (controls->IsKeyPressed("F6")) {
            if (const char* place = m_levels->GetJumpToScene(1)) {
                GoToPlace(place);
            }
        }
    }
}

// Runs without cheat mode. A missing file manager, inventory or file does nothing.
void GameLogic::ImportDebugInventory()
{
    // Only the disk file beside the game: one in a pack could never be deleted and would be
    // imported again every frame.
    FileManager* files = FileManager::Instance();
    Inventory* inventory = m_hud != nullptr ? m_hud->GetInventory() : nullptr;
    if (files == nullptr || inventory == nullptr) {
        return;
    }
    const std::wstring path = files->GetBaseFolder() + L"\\" + kDebugInventoryFile;
    if (!FileExists(path)) {
        return;
    }
    std::vector<u8> bytes;
    // A failed read is only logged. The bytes stay empty, so nothing is added, but the file is
    // still deleted below.
    try {
        bytes = ReadWholeFile(path, kDebugInventoryMaxBytes);
    } catch (const FileError& error) {
        LogErrorText(L"GameLogic: " + error.GetMessage());
    }
    // Lines end at '\n' with an optional trailing '\r': "key\r\n\nrope" gives "key", an empty line
    // that is skipped, and "rope".
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = start;
        while (end < bytes.size() && bytes[end] != '\n') {
            ++end;
        }
        std::string name(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.begin() + static_cast<std::ptrdiff_t>(end));
        if (!name.empty() && name.back() == '\r') {
            name.pop_back();
        }
        // Moves past the newline; on the last line end equals the size, so the loop ends.
        start = end + 1;
        if (name.empty()) {
            continue;
        }
        // A name "inventory.xml" lacks would stop the game at every level start until the file went.
        if (!inventory->HasItemInfo(name)) {
            LogErrorText(L"GameLogic: '" + path + L"' names the unknown item '" + StringToWide(name) + L"'");
            continue;
        }
        inventory->AddItem(name);
    }
    // The file is deleted once it has been processed, so its items are added a single time.
    DeletePath(path);
}

// The request variable is cleared before any work, so a failure is not retried every frame.
void GameLogic::CopyConceptFiles()
{
    std::string* request = m_variables->GetOrCreateVariable(GameVars::kCopyConceptFiles);
    if (request->empty()) {
        return;
    }
    // One try per request: a failure is logged once and the request cleared.
    request->clear();
    FileManager* files = FileManager::Instance();
    std::wstring target;
    // The Documents folder is tried first, then the Desktop.
    if (files == nullptr || !(PrepareTarget(GetDocumentsFolder(), target) || PrepareTarget(GetDesktopFolder(), target))) {
        LogErrorText(L"GameLogic: no folder to copy the concept documents to");
        return;
    }
    try {
        std::vector<std::string> listed;
        // Only ".doc" files in the concept folder are listed.
        files->ListFiles(kConceptFolder, ".doc", false, listed);
        for (const std::string& path : listed) {
            const std::vector<u8> bytes = ReadThroughFiles(*files, path, kConceptMaxBytes);
            // The written name is the part after the last slash or backslash.
            const size_t slash = path.find_last_of("\\/");
            const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
            WriteFileDurably(target + L"\\" + StringToWide(name), bytes.data(), static_cast<u32>(bytes.size()));
        }
    } catch (const FatalError&) {
        throw;
    } catch (const Error& error) {
        LogErrorText(L"GameLogic: concept documents not copied: " + error.GetMessage());
    }
}

} // namespace TheGame
