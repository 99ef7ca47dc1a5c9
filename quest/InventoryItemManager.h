#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"
#include "quest/GamePartState.h"

namespace LumoraEngine {
class GUIWindow;
class ParticleSystem;
} // namespace LumoraEngine
namespace GameTools {
class DataKeeper;
class GameSoundManager;
class Sprite2D;
template <class T>
class XMLNode;
} // namespace GameTools
namespace GUITools {
class GUITextTool;
}
namespace SceneTools {
class SceneLayer;
class SceneVariableManager;
} // namespace SceneTools

namespace QuestEngine {

class GiveItemPopUpWindowBase;
class InventoryItem;
class InventoryItemIcon;
class InventoryItemInfo;
class InventoryItemManager;
class InventoryNotifierBase;

// Flights of items fly through this point.
inline const LumoraEngine::Vector2 kFlightMiddlePoint(512.0f, 386.0f);

// Tells the inventory's notifier that one of the manager's flights has reached the slot.
class InventoryNotifyLink {
public:
    explicit InventoryNotifyLink(InventoryItemManager* manager) : m_manager(manager) {}
    void Notify();

private:
    InventoryItemManager* m_manager;
};

// One arrival of an item (or one of its parts) into its slot: a copy of the picture that flies from a
// point, from a scene layer or from the give-item pop-up, with a particle trail except from the pop-up.
class InventoryItemController {
public:
    enum Kind : LumoraEngine::i32 { KindPoint = 0, KindLayer = 1, KindPopUp = 2 };
    static constexpr const char* kTrailName = "gameplay/ui/inventory/item_fly";

    InventoryItemController(const std::string& name, InventoryNotifyLink* link, SceneTools::SceneLayer* layer,
                            const InventoryItemInfo* info, GameTools::DataKeeper* keeper);
    InventoryItemController(const InventoryItemController&) = delete;
    InventoryItemController& operator=(const InventoryItemController&) = delete;
    ~InventoryItemController();

    void StartFromPoint(const LumoraEngine::Vector2& start, const LumoraEngine::Vector2& target,
                        LumoraEngine::GUIWindow* window);
    void StartFromLayer(SceneTools::SceneLayer* layer, const LumoraEngine::Vector2& target,
                        LumoraEngine::GUIWindow* window);
    void StartFromPopUp(const LumoraEngine::Vector2& target, GiveItemPopUpWindowBase* popUp,
                        LumoraEngine::GUIWindow* window);
    void Update();
    bool IsFinished() const { return m_finished; }
    void StartTrail(const LumoraEngine::Vector2& position);

    InventoryItem* GetPicture() const { return m_picture.get(); }
    LumoraEngine::ParticleSystem* GetTrail() const { return m_trail; }
    LumoraEngine::i32 GetKind() const { return m_kind; }
    // The next update of a kind other than 0, 1 and 2 is fatal.
    void SetKind(LumoraEngine::i32 kind) { m_kind = kind; }

private:
    void UpdateFromPoint();
    void UpdateFromLayer();
    void UpdateFromPopUp();
    void StopTrail();
    void Finish();
    void PlaceTrail(const LumoraEngine::Vector2& position);

    std::unique_ptr<InventoryItem> m_picture;
    LumoraEngine::i32 m_kind = KindPoint;
    LumoraEngine::i32 m_layerStep = 0;
    LumoraEngine::i32 m_pointStep = 0;
    LumoraEngine::i32 m_popUpStep = 0;
    InventoryNotifyLink* m_link;
    bool m_finished = false;
    LumoraEngine::f32 m_progress = 0.0f;
    LumoraEngine::Vector2 m_startPosition;
    LumoraEngine::Vector2 m_targetPosition;
    LumoraEngine::f32 m_speed = 1.0f;
    LumoraEngine::Vector2 m_flightStart;
    LumoraEngine::Vector2 m_middlePoint;
    LumoraEngine::Vector2 m_flightTarget;
    GiveItemPopUpWindowBase* m_popUp = nullptr;
    SceneTools::SceneLayer* m_layer;
    LumoraEngine::Vector2 m_layerSize;
    LumoraEngine::GUIWindow* m_window = nullptr;
    LumoraEngine::ParticleSystem* m_trail = nullptr;
};

// The state machine of one held item: its description, icon and big picture, and the flights that
// bring it (or its parts) into the slot.
class InventoryItemManager {
public:
    enum State : LumoraEngine::i32 {
        StateArriving = 0,
        StateInSlot = 1,
        StateTaken = 2,
        StateApplying = 3,
        StateApplyingThenBack = 4,
        StateUsingUp = 5,
        StateReturningFading = 6,
        StateReturning = 7,
        StateGone = 9,
    };

    InventoryItemManager(const GameTools::XMLNode<char>& element, const GameTools::XMLNode<char>* countLabel,
                         GameTools::DataKeeper* keeper, const GUITools::GUITextTool* texts,
                         SceneTools::SceneVariableManager* variables, InventoryNotifierBase* notifier,
                         GameTools::GameSoundManager* sounds);
    InventoryItemManager(const InventoryItemManager&) = delete;
    InventoryItemManager& operator=(const InventoryItemManager&) = delete;
    ~InventoryItemManager();

    // One frame; the flag is not used, so flights, fades and animations go on in a pause.
    void Update(bool paused);
    // An unknown state is fatal.
    void SetState(LumoraEngine::i32 state);
    // One more part, up to the part count (one for a single-part item); the name is not consulted.
    void AddPart(const std::string& name);

    void ArriveFromPoint(const std::string& name, const LumoraEngine::Vector2& start,
                         const LumoraEngine::Vector2& target, LumoraEngine::GUIWindow* window);
    void ArriveFromLayer(const std::string& name, SceneTools::SceneLayer* layer, const LumoraEngine::Vector2& target,
                         LumoraEngine::GUIWindow* window);
    void ArriveFromPopUp(const std::string& name, const LumoraEngine::Vector2& target, GiveItemPopUpWindowBase* popUp,
                         LumoraEngine::GUIWindow* window);
    void Take(LumoraEngine::GUIWindow* window);
    void ReturnToSlot(const LumoraEngine::Vector2& target, LumoraEngine::GUIWindow* window);
    void ReturnToSlotFading(const LumoraEngine::Vector2& target, LumoraEngine::GUIWindow* window);
    // An animated application waits for the scene to set the apply-done variable.
    void Apply(LumoraEngine::GUIWindow* window, bool animated, std::string* applyDone);
    void ApplyAndReturn(const LumoraEngine::Vector2& target, LumoraEngine::GUIWindow* window, bool animated,
                        std::string* applyDone);
    void UseUp(LumoraEngine::GUIWindow* window);
    void Return();

    bool IsInSlot() const { return m_state == StateInSlot; }
    bool IsTaken() const { return m_state == StateTaken; }
    bool IsGone() const { return m_state == StateGone; }
    bool IsItemUsedUp() const;
    bool HasFlights() const { return !m_flights.empty(); }
    std::size_t GetFlightCount() const { return m_flights.size(); }
    InventoryItem* GetFlightItem(std::size_t index) const;
    InventoryItemController* GetFlight(std::size_t index) const;
    LumoraEngine::Vector2 GetItemPosition() const;
    GameTools::Sprite2D* GetItemSprite() const;
    LumoraEngine::Vector2 GetGearsPosition() const;
    void SaveToRecord(InventoryState::Entry& entry) const;
    void LoadFromRecord(const InventoryState::Entry& entry);

    InventoryItemInfo* GetInfo() const { return m_info.get(); }
    InventoryItemIcon* GetIcon() const { return m_icon.get(); }
    InventoryItem* GetItem() const { return m_item.get(); }
    InventoryNotifierBase* GetNotifier() const { return m_notifier; }
    void SetNotifier(InventoryNotifierBase* notifier) { m_notifier = notifier; }
    LumoraEngine::i32 GetState() const { return m_state; }
    LumoraEngine::i32 GetCollectedCount() const { return m_collectedCount; }
    bool IsAnimatedApplication() const { return m_animatedApplication; }
    std::string* GetApplyDoneVariable() const { return m_applyDone; }

private:
    InventoryItemController* StartFlight(const std::string& name, SceneTools::SceneLayer* layer);
    // The application steps of states 3 and 4; true where state 3 goes back to state 2.
    bool UpdateApplication();
    void UpdateIconVisibility();
    void UpdateFlights();

    std::unique_ptr<InventoryItemInfo> m_info;
    std::unique_ptr<InventoryItemIcon> m_icon;
    std::vector<std::unique_ptr<InventoryItemController>> m_flights;
    std::unique_ptr<InventoryNotifyLink> m_link;
    InventoryNotifierBase* m_notifier;
    std::unique_ptr<InventoryItem> m_item;
    LumoraEngine::i32 m_collectedCount = 0;
    LumoraEngine::i32 m_state = StateArriving;
    LumoraEngine::Vector2 m_flyStart;
    LumoraEngine::Vector2 m_flyMiddle = kFlightMiddlePoint;
    LumoraEngine::Vector2 m_flyTarget;
    LumoraEngine::i32 m_returnStep = 0;
    LumoraEngine::i32 m_applyStep = 0;
    bool m_flyBackStarted = false;
    bool m_animatedApplication = false;
    std::string* m_applyDone = nullptr;
    LumoraEngine::GUIWindow* m_window = nullptr;
    GameTools::DataKeeper* m_keeper;
    SceneTools::SceneVariableManager* m_variables;
};

} // namespace QuestEngine
