/*
 * Creates a child GUI window as the slot's cell and forwards each frame to whatever item manager
 * is assigned to it. Position, enabling, visibility and hover queries all go straight to that
 * window, which lives from the constructor to the destructor.
 */
#include "quest/InventorySlotBase.h"

#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "quest/InventoryItemManager.h"

namespace QuestEngine {

using namespace LumoraEngine;

InventorySlotBase::InventorySlotBase(GUIWindow* parent, const Vector2& size)
{
    m_window = GUIManager::Instance()->CreateChildWindow(parent);
    m_window->SetSize(size);
}

InventorySlotBase::~InventorySlotBase()
{
    // The window is destroyed only while a GUI manager instance still exists; without one it is
    // left alone.
    if (GUIManager* gui = GUIManager::Instance()) {
        gui->DestroyWindow(m_window);
    }
}

void InventorySlotBase::Update(bool paused)
{
    // Until SetItemManager supplies a manager, the frame does nothing.
    if (m_itemManager != nullptr) {
        m_itemManager->Update(paused);
    }
}

void InventorySlotBase::SetItemManager(InventoryItemManager* manager) { m_itemManager = manager; }

void InventorySlotBase::SetPosition(const Vector2& position) { m_window->SetPosition(position); }

Vector2 InventorySlotBase::GetPosition() const { return m_window->GetPosition(); }

Vector2 InventorySlotBase::GetAbsolutePosition() const { return m_window->GetAbsolutePosition(); }

bool InventorySlotBase::IsMouseOver() const { return m_window->IsEnabled() && m_window->IsHovered(); }

void InventorySlotBase::SetEnabled(bool enabled) { m_window->SetEnabled(enabled); }

void InventorySlotBase::SetVisible(bool visible) { m_window->SetVisible(visible); }

} // namespace QuestEngine
