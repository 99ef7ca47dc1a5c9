/*
 * Keeps the cursor shapes in a map keyed by id, each with a system resource id and a
 * heap-allocated entry that holds its GUI window and hot spot. The current shape is an iterator
 * into that map, which is used only while m_hasCurrent is set. The bool behind "ui_custom_cursors"
 * chooses whether Show and IsShown act on the current window or on the system cursor through
 * Controls. SetCursor records the requested id and moves the iterator, and Update, called each
 * frame, turns that request into the system cursor resource and moves the window.
 */
#include "guitools/GUIGameCursorBase.h"

#include "engine/core/Config.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/platform/Controls.h"
#include "engine/platform/Window.h"

using namespace LumoraEngine;

namespace GUITools {

namespace {

constexpr const char* kCustomVariable = "ui_custom_cursors";

} // namespace

// m_current starts at end() and is read only after m_hasCurrent is set; std::map insertions do not
// invalidate it, so later AddCursor calls keep it valid.
GUIGameCursorBase::GUIGameCursorBase(GUIWindow* parent) : m_parent(parent), m_current(m_cursors.end())
{
    if (Config* config = Config::Instance()) {
        config->RegisterBool(kCustomVariable, VariableBool, false, true, &m_customVariable, "1", true);
    }
    // Without a config service m_customVariable stays null and the custom form is used.
    m_custom = m_customVariable != nullptr ? *m_customVariable : true;
    // No cursor has been added yet, so this hides the system cursor through Controls.
    Show(false);
}

GUIGameCursorBase::~GUIGameCursorBase()
{
    GUIManager* gui = GUIManager::Instance();
    for (auto& [id, cursor] : m_cursors) {
        if (gui != nullptr) {
            // Windows are destroyed only while a GUI manager exists, but every entry is deleted
            // either way.
            gui->DestroyWindow(cursor.entry->window);
        }
        delete cursor.entry;
    }
    m_cursors.clear();
    if (Config* config = Config::Instance()) {
        config->Unregister(kCustomVariable);
    }
}

void GUIGameCursorBase::AddCursor(i32 id, i32 resourceId, GUIWindow* window, const Vector2& hotSpot)
{
    if (window != nullptr) {
        window->SetVisible(false);
    }
    if (m_cursors.find(id) != m_cursors.end()) {
        return;
    }
    m_cursors.emplace(id, Cursor{resourceId, new CursorEntry{window, hotSpot}});
}

GUIWindow* GUIGameCursorBase::GetCurrentWindow() const
{
    return m_hasCurrent ? m_current->second.entry->window : nullptr;
}

void GUIGameCursorBase::SetCursor(i32 id)
{
    // The requested id is recorded even when it is unknown, so repeating that id later returns
    // here even if it was added in between.
    if (id == m_requestedId) {
        return;
    }
    m_requestedId = id;
    const auto it = m_cursors.find(id);
    if (it == m_cursors.end()) {
        return;
    }
    // While the custom window is visible the old window is hidden and the new one shown, so
    // visibility moves to the new shape; otherwise only the iterator changes.
    if (m_hasCurrent && m_custom && IsShown()) {
        Show(false);
        m_current = it;
        Show(true);
    }
    m_current = it;
    m_hasCurrent = true;
}

void GUIGameCursorBase::Show(bool show)
{
    GUIWindow* window = GetCurrentWindow();
    // In custom mode a missing current window falls back to the system cursor.
    if (m_custom && window != nullptr) {
        window->SetVisible(show);
    } else if (Controls* controls = Controls::Instance()) {
        controls->SetCursorVisible(show);
    }
}

bool GUIGameCursorBase::IsShown() const
{
    const GUIWindow* window = GetCurrentWindow();
    if (m_custom && window != nullptr) {
        return window->IsVisible();
    }
    const Controls* controls = Controls::Instance();
    return controls != nullptr && controls->IsCursorVisible();
}

bool GUIGameCursorBase::Update()
{
    if (!IsShown()) {
        return false;
    }
    const Config* config = Config::Instance();
    // The cursor is hidden in its old form, the mode is switched and then the cursor is shown in
    // the new form, so the two forms are never visible together.
    if (config != nullptr && m_customVariable != nullptr && config->HasChanged(kCustomVariable)) {
        Show(false);
        m_custom = *m_customVariable;
        Show(true);
    }
    // The resource is sent once for each new request and not every frame.
    if (m_requestedId != m_appliedId && m_hasCurrent) {
        m_appliedId = m_requestedId;
        if (Window* window = Window::Instance()) {
            window->SetCursorById(static_cast<u16>(m_current->second.resourceId));
        }
    }
    if (GUIWindow* window = GetCurrentWindow()) {
        const GUIManager* gui = GUIManager::Instance();
        const Vector2 pointer = gui != nullptr ? gui->GetCursorPosition(0) : Vector2(0.0f, 0.0f);
        const Vector2 hotSpot = m_current->second.entry->hotSpot;
        // For example pointer (100, 200), hot spot (2, 3) and window height 32 give the position
        // (102, 171).
        window->SetPosition(Vector2(pointer.x + hotSpot.x, pointer.y + hotSpot.y - window->GetSize().y));
    }
    if (m_custom) {
        // Hides the system cursor each frame in case something showed it again.
        if (Controls* controls = Controls::Instance(); controls != nullptr && controls->IsCursorVisible()) {
            controls->SetCursorVisible(false);
        }
    }
    return true;
}

} // namespace GUITools
