#pragma once

#include <string>

#include "engine/core/MathTypes.h"
#include "game/session/GameVariables.h"
#include "quest/InventoryBase.h"

namespace SceneTools {
class SceneLayer;
class ScenePlayer;
} // namespace SceneTools

namespace TheGame {

// The window that announces a received item (a text with the item's name and its picture) before
// the picture flies into its slot, over the "give_item_pop_up" layers of the inventory panel's scene.
// The scene's scripts show and hide it ("ON_OPEN_GIVE_ITEM_POPUP", "ON_CLOSE_GIVE_ITEM_POPUP"); its
// data or scripts ask it to close through "_is_give_item_popup_window_close".
class GiveItemPopUpWindow : public QuestEngine::GiveItemPopUpWindowBase {
public:
    static constexpr const char* kWindowLayer = "give_item_pop_up";
    static constexpr const char* kItemPlaceLayer = "give_item_pop_up/window/background/item_place";
    static constexpr const char* kLabelLayer = "give_item_pop_up/window/background/you_got_label";
    static constexpr const char* kCloseVariable = GameVars::kIsGiveItemPopupWindowClose;
    static constexpr const char* kTextId = "gameplay/ui/give_item_window/you_got_a";

    // A missing layer is fatal.
    GiveItemPopUpWindow(SceneTools::ScenePlayer* scene, const GUITools::GUITextTool* texts);
    ~GiveItemPopUpWindow() override;

    void Update() override;
    // Stores the flag and calls the scene's open or close function.
    void SetOpen(bool open) override;
    void SetEnabled(bool enabled) override;
    bool IsEnabled() const override;
    LumoraEngine::Vector2 GetPosition() const override;
    // The item place's centre on the screen, taken when the window was built.
    LumoraEngine::Vector2 GetItemOffset() const override;
    LumoraEngine::GUIWindow* GetItemPlaceWindow() const override;
    void PlaceItem(QuestEngine::InventoryItem* item) override;
    bool IsCloseRequested() const override;
    // The text with every "%ITEM_NAME%" (any case) replaced by the item's display text.
    void SetItem(const QuestEngine::InventoryItemInfo* item) override;
    virtual void RequestClose();

    bool IsOpen() const { return m_open; }
    void ClearCloseRequest();

    LumoraEngine::GUIWindow* GetLabelWindow() const { return m_labelWindow; }

private:
    SceneTools::SceneLayer* FindLayer(const char* path) const;

    SceneTools::ScenePlayer* m_scene;
    LumoraEngine::GUIWindow* m_labelWindow = nullptr;
    SceneTools::SceneLayer* m_windowLayer = nullptr;
    SceneTools::SceneLayer* m_itemPlaceLayer = nullptr;
    bool m_open = false;
    LumoraEngine::Vector2 m_itemPlaceCentre;
    std::string* m_closeRequest = nullptr;
};

} // namespace TheGame
