/*
 * Binds the give-item pop-up to layers of an already started scene. The constructor resolves the
 * window, item place and label layers once and caches the item place's screen centre, and the
 * other methods read or drive those layers. Opening and closing run scene script functions.
 * Closing is asked for through a scene string variable: any non-empty value counts as a request
 * until ClearCloseRequest empties it.
 */
#include "game/play/inventory/GiveItemPopUpWindow.h"

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/gui/GUIWindow.h"
#include "gametools/Sprite2D.h"
#include "guitools/GUITextTool.h"
#include "quest/InventoryItem.h"
#include "quest/InventoryItemInfo.h"
#include "scene/SceneLayer.h"
#include "scene/ScenePlayer.h"

namespace TheGame {

using namespace LumoraEngine;

GiveItemPopUpWindow::GiveItemPopUpWindow(SceneTools::ScenePlayer* scene, const GUITools::GUITextTool* texts)
    : GiveItemPopUpWindowBase(texts), m_scene(scene)
{
    m_windowLayer = FindLayer(kWindowLayer);
    m_itemPlaceLayer = FindLayer(kItemPlaceLayer);
    m_windowLayer->SetAlpha(0.0f);
    m_labelWindow = FindLayer(kLabelLayer)->GetWindow();
    const GameTools::Sprite2D* place = m_itemPlaceLayer->GetSprite();
    if (place != nullptr) {
        // Centre is absolute position plus half the size: a 100x80 sprite at (300, 200) gives
        // (350, 240). Without a sprite the default Vector2 is kept.
        m_itemPlaceCentre = place->GetAbsolutePosition() + place->GetSize() * 0.5f;
    }
    // A pointer into the scene's variable store, held for the window's lifetime, so requesting and
    // checking a close need no lookup.
    m_closeRequest = m_scene->GetOrCreateVariable(kCloseVariable);
}

GiveItemPopUpWindow::~GiveItemPopUpWindow() = default;

SceneTools::SceneLayer* GiveItemPopUpWindow::FindLayer(const char* path) const
{
    SceneTools::SceneLayer* layer = m_scene->FindLayer(path);
    if (layer == nullptr) {
        LogFatalText(L"GiveItemPopUpWindow: Cannot find layer '" + StringToWide(path) + L"'");
    }
    return layer;
}

void GiveItemPopUpWindow::Update() {}

void GiveItemPopUpWindow::SetOpen(bool open)
{
    m_open = open;
    m_scene->CallScriptFunction(open ? "ON_OPEN_GIVE_ITEM_POPUP" : "ON_CLOSE_GIVE_ITEM_POPUP");
}

void GiveItemPopUpWindow::SetEnabled(bool enabled) { m_windowLayer->SetEnabled(enabled); }

bool GiveItemPopUpWindow::IsEnabled() const { return m_windowLayer->IsEnabled(); }

Vector2 GiveItemPopUpWindow::GetPosition() const { return m_windowLayer->GetPosition(); }

Vector2 GiveItemPopUpWindow::GetItemOffset() const { return m_itemPlaceCentre; }

GUIWindow* GiveItemPopUpWindow::GetItemPlaceWindow() const { return m_itemPlaceLayer->GetWindow(); }

void GiveItemPopUpWindow::PlaceItem(QuestEngine::InventoryItem* item)
{
    // Layer 10 inside the item place window; the position set next is relative to that window, so
    // half the sprite size centres the item.
    item->AttachToWindow(GetItemPlaceWindow(), 10);
    const GameTools::Sprite2D* place = m_itemPlaceLayer->GetSprite();
    item->SetPosition(place != nullptr ? place->GetSize() * 0.5f : Vector2());
}

bool GiveItemPopUpWindow::IsCloseRequested() const { return !m_closeRequest->empty(); }

void GiveItemPopUpWindow::SetItem(const QuestEngine::InventoryItemInfo* item)
{
    GiveItemPopUpWindowBase::SetItem(item);
    // Without a text tool the text stays empty; a null item leaves the placeholder as it is.
    std::wstring text = m_texts != nullptr ? m_texts->GetText(kTextId) : std::wstring();
    if (item != nullptr) {
        ReplaceAllNoCaseW(text, L"%ITEM_NAME%", item->displayText);
    }
    // Only a label window gets the text; a window of any other type is left unchanged.
    if (auto* label = dynamic_cast<GUITextLabel*>(m_labelWindow)) {
        label->SetText(text);
    }
}

void GiveItemPopUpWindow::RequestClose() { *m_closeRequest = "close"; }

void GiveItemPopUpWindow::ClearCloseRequest() { m_closeRequest->clear(); }

} // namespace TheGame
