/*
 * Loads a tree of inventory subscreens from inventory_subscreens.xml and tracks which one is open.
 * Each XML element becomes a Subscreen whose scene player comes from one shared players group, and
 * nested elements become child subscreens. Layers are handed out upward from above the parent
 * window's children. Open makes a subscreen current and calls its ON_OPEN script, or queues it as
 * pending while another is current. Update closes the current one when the scene variable
 * close_inventory_sub is "1", steps back to its parent and retries the pending one. SaveState and
 * LoadState carry the current and parent names and the open point.
 */
#include "game/play/inventory/InventorySubscreenManager.h"

#include <algorithm>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileBinary.h"
#include "engine/gui/GUIWindow.h"
#include "gametools/xml/XMLParser.h"
#include "quest/LogicFrameState.h"
#include "quest/Subscreen.h"
#include "quest/SubscreenManagerState.h"
#include "scene/SceneEvent.h"
#include "scene/ScenePlayer.h"
#include "scene/ScenePlayerCreatorBase.h"
#include "scene/ScenePlayersGroup.h"
#include "scene/SceneScriptManager.h"
#include "scene/SceneVariableManager.h"

namespace TheGame {

using namespace LumoraEngine;
using QuestEngine::Subscreen;

namespace {

constexpr const char* kDataFile = "inventory_subscreens.xml";
constexpr const char* kCloseRequest = "close_inventory_sub";

// The largest absolute layer among the window's children, at least the floor.
i32 TopChildLayer(const GUIWindow* window, i32 floor)
{
    i32 top = floor;
    if (window != nullptr) {
        for (u32 i = 0; i < window->GetChildCount(); ++i) {
            top = std::max(top, window->GetChild(i)->GetAbsoluteLayer());
        }
    }
    return top;
}

} // namespace

InventorySubscreenManager::InventorySubscreenManager(const std::string& dataFolder, GameTools::DataKeeper* dataKeeper,
                                                     GUITools::GUITextTool* texts, GameTools::GameSoundManager* sounds,
                                                     SceneTools::SceneVariableManager* variables, GUIWindow* parentWindow)
    : m_variables(variables)
{
    // The creator and event manager are built first because the group takes their pointers.
    m_creator = std::make_unique<SceneTools::ScenePlayerCreatorBase>(dataKeeper, texts, sounds, variables, nullptr, nullptr);
    m_events = std::make_unique<SceneTools::SceneEventManager>();
    m_group = std::make_unique<SceneTools::ScenePlayersGroup>(m_creator.get(), m_events.get());

    GameTools::XMLNode<char>* parsed = nullptr;
    try {
        // A file error while loading is fatal.
        GameTools::XMLParser().LoadFile(dataFolder + kDataFile, parsed);
    } catch (const FileError& error) {
        LogFatalText(error.GetMessage());
    }
    // The parsed tree is owned here and freed when the constructor ends; nothing is built without
    // a root.
    const std::unique_ptr<GameTools::XMLNode<char>> root(parsed);
    // The layer is passed by reference, so each subscreen built raises it for the next.
    i32 layer = TopChildLayer(parentWindow, kFirstLayer);
    if (root != nullptr) {
        Build(dataFolder, *root, nullptr, parentWindow, layer);
    }
}

InventorySubscreenManager::~InventorySubscreenManager()
{
    // The subscreens point into the group's players.
    m_subscreens.clear();
    // The group goes only after every subscreen is gone; the other members follow in reverse
    // declaration order.
    m_group.reset();
}

void InventorySubscreenManager::Build(const std::string& dataFolder, const GameTools::XMLNode<char>& element,
                                      Subscreen* parent, GUIWindow* parentWindow, i32& layer)
{
    for (int i = 0; i < element.GetChildCount(); ++i) {
        const GameTools::XMLNode<char>& child = *element.GetChild(i);
        // Children with an empty name are skipped.
        if (child.GetName().empty()) {
            continue;
        }
        std::string folder;
        std::string file;
        // Both attributes are required, and either one missing is fatal.
        if (!child.GetAttribute("scene_folder", folder) || !child.GetAttribute("scene_file", file)) {
            LogFatalText(L"InventorySubscreenManager: inventory subscreen '" + StringToWide(child.GetName()) +
                         L"' has no 'scene_folder' or 'scene_file'");
        }
        RequireStorableName(child.GetName(), "Inventory subscreen", dataFolder + kDataFile); // the part state keeps it
        // The scene path joins the data folder, the element's folder, a backslash and the file
        // name.
        m_subscreens.push_back(std::make_unique<Subscreen>(child.GetName(), dataFolder + folder + "\\" + file,
                                                           m_group.get(), parent, parentWindow, layer));
        const Subscreen& made = *m_subscreens.back();
        const GUIWindow* rootWindow = made.GetScenePlayer()->GetWindow();
        const GUIWindow* overlay = made.GetScenePlayer()->GetOverlayWindow();
        // The span covers the scene from its root window's layer up to its overlay's. For example,
        // root 100 and overlay 130 advance the layer by 30 + kLayerGap, so the next subscreen lies
        // above this overlay.
        const i32 span = overlay != nullptr ? overlay->GetAbsoluteLayer() - rootWindow->GetAbsoluteLayer() : 0;
        layer += span + kLayerGap;
        // Depth-first recursion puts each parent in m_subscreens before its children, in document
        // order.
        Build(dataFolder, child, m_subscreens.back().get(), parentWindow, layer);
    }
}

void InventorySubscreenManager::Open(const std::string& name, f32 x, f32 y, bool restart)
{
    // An unknown name is fatal.
    Subscreen* subscreen = Find(name);
    if (subscreen == nullptr) {
        LogFatalText(L"InventorySubscreenManager::Open: there is no inventory subscreen '" + StringToWide(name) + L"'");
    }
    // Only one subscreen can be pending, so a later call replaces it. Its restart flag and
    // coordinates are dropped, because it reopens at the stored point without restart.
    if (m_current != nullptr) {
        m_pending = subscreen;
        return;
    }
    m_current = subscreen;
    // Restart reloads the scene's scripts before the subscreen opens.
    if (restart) {
        subscreen->GetScenePlayer()->ReloadScripts();
    }
    // The point is kept and passed to every ON_OPEN and ON_CLOSE call.
    m_point = Vector2(x, y);
    subscreen->SetOpen(true);
    CallScript(subscreen, "ON_OPEN");
}

void InventorySubscreenManager::FireCloseEvent(Subscreen* subscreen)
{
    // ON_CLOSE fires only for a subscreen that is opened.
    if (subscreen != nullptr && subscreen->IsOpened()) {
        CallScript(subscreen, "ON_CLOSE");
    }
}

void InventorySubscreenManager::FireCloseEventOfCurrent()
{
    if (m_current != nullptr) {
        FireCloseEvent(m_current);
    }
}

void InventorySubscreenManager::Update(const QuestEngine::LogicFrameState& frame)
{
    // Every subscreen fades on each update. A close request fires ON_CLOSE only while neither
    // paused nor in the diary.
    for (const auto& subscreen : m_subscreens) {
        subscreen->UpdateFade();
        if (!frame.paused && !frame.diaryOpen && subscreen->IsCloseRequested()) {
            FireCloseEvent(subscreen.get());
        }
    }
    if (m_current == nullptr) {
        return;
    }
    // The current subscreen's activity follows m_inputActive on every update.
    m_current->SetActive(m_inputActive);
    // Acts once per request, because the variable is cleared below. The current subscreen must be
    // opened.
    if (m_variables != nullptr && m_variables->GetVariable(kCloseRequest) == "1" && m_current->IsOpened()) {
        m_current->SetOpen(false);
        // The parent becomes current, possibly null.
        m_current = m_current->GetParent();
        m_variables->SetVariable(kCloseRequest, "");
        if (m_pending != nullptr) {
            Subscreen* pending = m_pending;
            m_pending = nullptr;
            // While a parent is current, Open queues the pending subscreen again, so it opens only
            // once m_current has become null.
            Open(pending->GetName(), m_point.x, m_point.y, false);
        }
    }
}

std::string InventorySubscreenManager::GetNameOfScene(const SceneTools::ScenePlayer* scene) const
{
    for (const auto& subscreen : m_subscreens) {
        if (subscreen->GetScenePlayer() == scene) {
            return subscreen->GetName();
        }
    }
    // Empty when no subscreen owns the scene.
    return "";
}

void InventorySubscreenManager::SaveState(QuestEngine::SubscreenManagerState& state) const
{
    // With nothing current or not opened, both names are cleared and the stored point is left as
    // it was.
    if (m_current != nullptr && m_current->IsOpened()) {
        state.currentName = m_current->GetName();
        // A top-level subscreen saves an empty parent name.
        state.parentName = m_current->GetParent() != nullptr ? m_current->GetParent()->GetName() : "";
        state.point = m_point;
    } else {
        state.currentName.clear();
        state.parentName.clear();
    }
}

void InventorySubscreenManager::LoadState(const QuestEngine::SubscreenManagerState& state)
{
    Subscreen* current = state.currentName.empty() ? nullptr : Find(state.currentName);
    Subscreen* parent = state.parentName.empty() ? nullptr : Find(state.parentName);
    // A missing subscreen logs an error and returns before anything opens.
    if (!state.currentName.empty() && current == nullptr) {
        LogErrorText(L"SubscreenManager::LoadState: Current scene does not contain subscreen '" +
                     StringToWide(state.currentName) + L"'!");
        return;
    }
    if (!state.parentName.empty() && parent == nullptr) {
        LogErrorText(L"SubscreenManager::LoadState: Current scene does not contain subscreen (parent) '" +
                     StringToWide(state.parentName) + L"'!");
        return;
    }
    // The parent is opened too, but only the current one becomes m_current and restores the point.
    if (current != nullptr) {
        m_current = current;
        current->SetOpen(true);
        m_point = state.point;
    }
    if (parent != nullptr) {
        parent->SetOpen(true);
    }
}

Subscreen* InventorySubscreenManager::Find(const std::string& name) const
{
    for (const auto& subscreen : m_subscreens) {
        if (subscreen->GetName() == name) {
            return subscreen.get();
        }
    }
    return nullptr;
}

Subscreen* InventorySubscreenManager::GetSubscreen(size_t index) const
{
    // An out-of-range index gives null.
    return index < m_subscreens.size() ? m_subscreens[index].get() : nullptr;
}

void InventorySubscreenManager::CallScript(Subscreen* subscreen, const char* function) const
{
    SceneTools::ScenePlayer* scene = subscreen->GetScenePlayer();
    // The script is called only when the scene has a script manager and defines the function. It
    // receives the stored point's x and y.
    if (scene->GetScriptManager() != nullptr && scene->HasScriptFunction(function)) {
        scene->GetScriptManager()->CallFunction(function, m_point.x, m_point.y);
    }
}

} // namespace TheGame
