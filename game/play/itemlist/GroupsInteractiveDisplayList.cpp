/*
 * Builds and runs the item list of an interactive hidden-object location, where titles sit on
 * panels that open only when a key is used. CreateScene must come first, since every other method
 * reads m_scene; Layout then reads the grid, the panel count and each panel's grid from the list
 * scene, and makes one hidden GroupTitle per group on the panel named by its list_id. Each frame,
 * Update slides the list and, only while it is fully shown, reads the key variables, moves the
 * titles of opened panels into the base class's visible titles and tells the list scene's scripts.
 */
#include "game/play/itemlist/GroupsInteractiveDisplayList.h"

#include <algorithm>

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/core/ValueText.h"
#include "engine/gui/GUIWindow.h"
#include "game/play/itemlist/GroupTitle.h"
#include "game/session/GameVariables.h"
#include "game/session/Profile.h"
#include "gametools/Sprite2D.h"
#include "gametools/xml/XMLNode.h"
#include "quest/GroupManager.h"
#include "scene/SceneLayer.h"
#include "scene/ScenePlayer.h"
#include "scene/SceneScriptManager.h"
#include "scene/SceneVariableManager.h"

namespace TheGame {

using namespace LumoraEngine;
using SceneTools::SceneLayer;

namespace {

// Holds the index of the panel a key opened, as text; Update compares it with each panel's index.
constexpr const char* kKeyUsed = GameVars::kHoKeyUseSuccess;
// Any non-empty value opens every locked panel, once per scene folder.
constexpr const char* kKeyUsedAll = GameVars::kHoKeyUseSuccessAll;

} // namespace

GroupsInteractiveDisplayList::GroupsInteractiveDisplayList(GameTools::DataKeeper* keeper,
                                                           GameTools::DataKeeper* levelKeeper,
                                                           GUITools::GUITextTool* texts,
                                                           GameTools::GameSoundManager* sounds,
                                                           QuestEngine::GroupManager* list,
                                                           SceneTools::SceneVariableManager* variables,
                                                           const std::string& sceneFolder)
    : GroupsDisplayList(keeper, levelKeeper, texts, sounds, list, variables), m_sceneFolder(sceneFolder)
{
}

// Only a locked panel still owns its titles; after Unlock the same pointers are also in m_visible,
// so deleting them here too would free them twice.
GroupsInteractiveDisplayList::~GroupsInteractiveDisplayList()
{
    for (Panel& panel : m_panels) {
        if (panel.locked) {
            for (GroupTitle* title : panel.titles) {
                delete title;
            }
        }
        panel.titles.clear();
    }
}

void GroupsInteractiveDisplayList::CreateScene(GUIWindow* parent)
{
    const std::string file = "data\\scenes\\" + m_sceneFolder + "\\" + KeysListScene;
    m_scene = std::make_unique<SceneTools::ScenePlayer>(file, m_levelKeeper, parent, m_texts, m_sounds, m_variables,
                                                        nullptr, nullptr, false, false);
}

void GroupsInteractiveDisplayList::SaveState(Profile* profile, i32 listIndex, const std::wstring& placeName)
{
    // Without a profile or before CreateScene the call does nothing.
    if (profile != nullptr && m_scene != nullptr) {
        profile->SaveGroupsListState(m_scene.get(), listIndex, placeName);
    }
}

void GroupsInteractiveDisplayList::LoadState(Profile* profile, i32 listIndex, const std::wstring& placeName)
{
    if (profile != nullptr && m_scene != nullptr) {
        profile->LoadGroupsListState(m_scene.get(), listIndex, placeName);
    }
}

std::string GroupsInteractiveDisplayList::PanelTitlesLayer(u32 panel)
{
    // Panel 2 gives TitlesLayer + "_2", that is "parent/slide_parent/background/titles_parent_2".
    return std::string(TitlesLayer) + "_" + UIntToString(panel);
}

std::string GroupsInteractiveDisplayList::UnlockMarker(u32 panel) const
{
    // Folder "forest", list index 1 and panel 0 give kKeyUsed + "_forest_1_0"; m_listIndex is only
    // set near the end of Layout, so markers built earlier use index 0.
    return std::string(kKeyUsed) + "_" + m_sceneFolder + "_" + IntToString(m_listIndex) + "_" + UIntToString(panel);
}

void GroupsInteractiveDisplayList::ReadPanelCount()
{
    m_panels.clear();
    m_panelCount = 0;
    SceneLayer* layer = m_scene->FindLayer("info/groups");
    // With no "info/groups" layer there are no panels, and BuildPanelTitles then rejects every
    // group, because no list_id can be below 0.
    if (layer == nullptr) {
        return;
    }
    unsigned count = 0;
    if (layer->GetElement() == nullptr || !layer->GetElement()->GetAttribute("count", count)) {
        MessageManager::Instance()->LogFatal(L"Interactive HO: no group count is set");
    }
    // The count comes from data: every panel's titles layer must exist before any panel is made.
    RequireLayer(SlideLayer);
    for (u32 n = 0; n < count; ++n) {
        RequireLayer(PanelTitlesLayer(n));
    }
    m_panelCount = static_cast<i32>(count);
    m_panels.resize(count);
}

// The item list window is not used; the grid comes from the list scene.
void GroupsInteractiveDisplayList::Layout(GUIWindow*, i32 listIndex)
{
    m_cellWidth = 165.0f;
    m_cellHeight = 20.0f;
    StartScene();
    ReadSlideSpeed();
    // A 165 by 20 cell stands unless the "info/item_title" layer has a sprite, whose size then
    // sets the cell.
    if (SceneLayer* layer = m_scene->FindLayer("info/item_title")) {
        if (GameTools::Sprite2D* sprite = layer->GetSprite()) {
            const Vector2 size = sprite->GetSize();
            m_cellWidth = size.x;
            m_cellHeight = size.y;
        }
        const GameTools::XMLNode<char>* element = layer->GetElement();
        // A count set through the setters wins; otherwise the element's attribute, else 3 rows and
        // 4 columns.
        if (m_rows == 0) {
            m_rows = 3;
            if (element != nullptr) {
                element->GetAttribute("rows_count", m_rows);
            }
        }
        if (m_columns == 0) {
            m_columns = 4;
            if (element != nullptr) {
                element->GetAttribute("columns_count", m_columns);
            }
        }
    }
    // At least one row and column, since the column count divides the spacing in BuildPanelTitles.
    m_rows = std::max(m_rows, 1u);
    m_columns = std::max(m_columns, 1u);

    ReadPanelCount();
    ReadSingleGroupPosition();
    // The product is formed in 64 bits so it cannot overflow, then capped by the group count: 4
    // columns by 3 rows with 7 groups gives a capacity of 7.
    const u64 cells = static_cast<u64>(m_columns) * m_rows;
    m_capacity = static_cast<u32>(std::min<u64>(cells, m_list->GetGroupCount()));
    FindSlideWindow();

    for (u32 n = 0; n < m_panels.size(); ++n) {
        Panel& panel = m_panels[n];
        // Each panel's grid comes from its own titles layer; the defaults from Panel stand for
        // attributes the element lacks.
        if (const GameTools::XMLNode<char>* element = RequireLayer(PanelTitlesLayer(n))->GetElement()) {
            element->GetAttribute("size", panel.size);
            element->GetAttribute("rows_count", panel.rows);
            element->GetAttribute("columns_count", panel.columns);
        }
        // The panel's column count divides and takes the remainder of the title index in
        // BuildPanelTitles, so it must not be 0.
        panel.rows = std::max(panel.rows, 1u);
        panel.columns = std::max(panel.columns, 1u);
    }

    ReadLabelTemplate();
    BuildPanelTitles();
    SetUpSlideCurve();
    FindLabel();
    // Set before the loop below because UnlockMarker reads it.
    m_listIndex = listIndex;

    for (u32 n = 0; n < m_panels.size(); ++n) {
        // A panel with no titles counts as finished at once, and its script hears of it here.
        CheckFinished(n);
        Panel& panel = m_panels[n];
        // A marker written by an earlier unlock reopens the panel straight away when the location
        // is laid out again.
        if (panel.locked && !m_variables->GetVariable(UnlockMarker(n)).empty()) {
            Unlock(panel);
        }
    }
}

void GroupsInteractiveDisplayList::BuildPanelTitles()
{
    const u32 groups = m_list->GetGroupCount();
    // Every list_id is checked before any title is made, so no title is created on a panel that
    // does not exist.
    for (u32 i = 0; i < groups; ++i) {
        const QuestEngine::Group* group = m_list->GetGroup(i);
        if (group->GetListId() < 0 || group->GetListId() >= m_panelCount) {
            MessageManager::Instance()->LogFatal(L"Interactive HO: group '" + StringToWide(group->GetGroupName()) +
                                                 L"' has list_id " + IntToWString(group->GetListId()) +
                                                 L", not below the group count " + IntToWString(m_panelCount));
        }
    }
    const Vector2 cell(m_cellWidth, m_cellHeight);
    for (u32 n = 0; n < m_panels.size(); ++n) {
        Panel& panel = m_panels[n];
        panel.lockLayer = m_scene->FindLayer("parent/slide_parent/background/lock_" + UIntToString(n));
        GUIWindow* titlesWindow = RequireLayer(PanelTitlesLayer(n))->GetWindow();
        // The width of the titles window's first child is the row width that the gaps divide up.
        const GUIWindow* first = titlesWindow->GetChild(0);
        const f32 width = first != nullptr ? first->GetSize().x : 0.0f;
        // The gaps follow the list's column count; one column has none.
        const f32 spacing = m_columns > 1 ? (width - static_cast<f32>(panel.columns) * m_cellWidth) /
                                                static_cast<f32>(m_columns - 1)
                                          : 0.0f;
        u32 j = 0;
        for (u32 i = 0; i < groups; ++i) {
            QuestEngine::Group* group = m_list->GetGroup(i);
            if (group->GetListId() != static_cast<i32>(n)) {
                continue;
            }
            // j counts only this panel's groups: with 4 panel columns, the sixth title (j = 5)
            // goes to column 1, row 1, at x = cell width + spacing and y = cell height.
            const Vector2 position(static_cast<f32>(j % panel.columns) * (m_cellWidth + spacing),
                                   static_cast<f32>(j / panel.columns) * m_cellHeight);
            auto* title = new GroupTitle(m_keeper, m_sounds, titlesWindow, position, cell, group);
            panel.titles.push_back(title);
            // Titles of a locked panel stay hidden and out of m_visible, so Update neither draws
            // nor updates them.
            title->SetHiddenFromList(true);
            ++j;
        }
    }
}

void GroupsInteractiveDisplayList::Unlock(Panel& panel)
{
    // Callers check locked first; calling it twice would put the same titles into m_visible twice.
    panel.locked = false;
    for (GroupTitle* title : panel.titles) {
        title->SetHiddenFromList(false);
        m_visible.push_back(title);
    }
}

void GroupsInteractiveDisplayList::CheckFinished(u32 n)
{
    Panel& panel = m_panels[n];
    // The flag makes the "_ON_FINISH_HO_LIST" call happen once per panel.
    if (panel.finished) {
        return;
    }
    for (const GroupTitle* title : panel.titles) {
        if (!title->IsFinished()) {
            return;
        }
    }
    panel.finished = true;
    CallPanelFunction("_ON_FINISH_HO_LIST", n);
}

void GroupsInteractiveDisplayList::CallPanelFunction(const std::string& name, u32 panel)
{
    // The script function is optional; it gets the panel index as an int.
    if (m_scene->HasScriptFunction(name)) {
        m_scene->GetScriptManager()->CallFunction(name, static_cast<int>(panel));
    }
}

void GroupsInteractiveDisplayList::Update(bool paused)
{
    m_scene->Update();
    // A hidden list rests at the end of its slide-out.
    StepSlide(1.0f);
    // Keys are acted on only once the list has fully slid in.
    if (m_slideState == Shown) {
        m_slideValue = 0.0f;
        // The per-folder marker makes the open-all happen once per location, even if the all-keys
        // variable is set again later.
        const std::string allMarker = std::string(kKeyUsedAll) + "_" + m_sceneFolder;
        if (!m_variables->GetVariable(kKeyUsedAll).empty() && m_variables->GetVariable(allMarker).empty()) {
            m_variables->SetVariable(allMarker, "1");
            if (m_scene->HasScriptFunction("_ON_UNLOCK_HO_ALL_LIST")) {
                m_scene->CallScriptFunction("_ON_UNLOCK_HO_ALL_LIST");
            }
            for (Panel& panel : m_panels) {
                if (panel.locked) {
                    Unlock(panel);
                }
            }
            // Clearing the variable consumes the request.
            m_variables->SetVariable(kKeyUsedAll, "");
        } else {
            const std::string key = m_variables->GetVariable(kKeyUsed);
            for (u32 n = 0; n < m_panels.size(); ++n) {
                CheckFinished(n);
                // A key of "2" opens panel 2; the break opens at most one panel per frame and
                // skips CheckFinished for the later panels until the next frame.
                if (m_panels[n].locked && !key.empty() && key == UIntToString(n)) {
                    m_variables->SetVariable(UnlockMarker(n), "1");
                    CallPanelFunction("_ON_UNLOCK_HO_LIST", n);
                    Unlock(m_panels[n]);
                    break;
                }
            }
        }
    }
    PlaceSlideWindow();
    // Only titles of open panels, plus any the base class put in m_visible, are coloured and
    // updated.
    for (GroupTitleBase* title : m_visible) {
        title->UpdateColour(*m_variables);
        title->Update(paused);
    }
    UpdateLabel(paused);
}

} // namespace TheGame
