/*
 * Implements the HUD inventory strip on top of InventoryBase. The constructor starts the panel's
 * scene, resolves its layers, reads the layout and builds the pop-up. Update runs once per frame:
 * it slides the panel, drops slots whose item is gone, derives selection, hover, busy and cursor
 * state from each item manager, handles clicks, and then calls the slide, scroll, pop-up, glide
 * and press steps. Slots and item managers are raw pointers owned here in two parallel vectors.
 * The game logic talks to it through setter flags and scene string variables.
 */
#include "game/play/inventory/Inventory.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/core/TimerManager.h"
#include "engine/core/ValueText.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/platform/Controls.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/Model.h"
#include "engine/render/ModelManager.h"
#include "engine/render/Shader.h"
#include "game/play/inventory/GiveItemPopUpWindow.h"
#include "game/play/inventory/InventoryNotifier.h"
#include "game/play/inventory/InventorySlot.h"
#include "game/session/GameVariables.h"
#include "gametools/DataKeeper.h"
#include "gametools/GameSoundManager.h"
#include "gametools/Sprite2D.h"
#include "gametools/xml/XMLNode.h"
#include "gametools/xml/XMLParser.h"
#include "guitools/GUITextTool.h"
#include "quest/InventoryItem.h"
#include "quest/InventoryItemInfo.h"
#include "quest/InventoryItemManager.h"
#include "scene/SceneLayer.h"
#include "scene/ScenePlayer.h"
#include "scene/SceneVariableManager.h"

namespace TheGame {

using namespace LumoraEngine;
using QuestEngine::InventoryItemManager;
using QuestEngine::InventorySlotBase;

namespace {

// Pictures less deep than this below the screen's top are near the strip: an item flying or returning
// there opens it.
constexpr f32 kNearStripY = 300.0f;
// The hidden panel stands this much higher than its place.
constexpr f32 kHiddenPanelRise = 220.0f;
// Show progress moves at this rate per second between 0 and 1, so showing or hiding takes half a
// second.
constexpr f32 kShowSpeed = 2.0f;
// The x of slot 0 inside the scroll parent.
constexpr f32 kSlotInset = 4.0f;

// Used unless the layout layer overrides them; the step's x is the distance between slot origins,
// 2 units more than the default slot width.
const Vector2 kDefaultStep(67.0f, 0.0f);
const Vector2 kDefaultSlotSize(65.0f, 64.0f);

// Text id of the comment given when a clicked item has fewer collected parts than it needs.
const char* const kPartiallyCollectedText = "gameplay/comments/inventory_item_partially_collected";

// Fixed six-decimal text for scene variables, e.g. 71.5 becomes "71.500000"; even the largest f32
// in this format fits the 64-byte buffer.
std::string SixDecimals(f32 value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", static_cast<double>(value));
    return text;
}

// The two states in which an item is being applied; both make its slot the selection and keep an
// interactive item from being used up.
bool IsApplyState(i32 state)
{
    return state == InventoryItemManager::StateApplying || state == InventoryItemManager::StateApplyingThenBack;
}

} // namespace

Inventory::Inventory(const GameTools::XMLNode<char>* items, GameTools::DataKeeper* keeper,
                     SceneTools::SceneVariableManager* variables, const GUITools::GUITextTool* texts,
                     GameTools::GameSoundManager* sounds, GUIWindow* parent, QuestEngine::HintSystem* hints)
    : InventoryBase(items, keeper, variables, texts, sounds, parent, hints)
{
    // Without a keeper the gears sprite is built with no shader.
    const Shader* gearsShader = keeper != nullptr ? keeper->GetShader(kGearsShader) : nullptr;
    m_gears = std::make_unique<GameTools::Sprite2D>(gearsShader, Vector2(0.0f, 0.0f), Vector2(-1.0f, -1.0f),
                                                    Vector2(1.0f, 1.0f));
    // The gears hang in the drag window with the flying items, at depth 202, and stay hidden until
    // Update finds a taken item while gears are wanted.
    m_gears->SetParentWindow(m_dragWindow);
    m_gears->SetDepth(202);
    m_gears->SetVisible(false);

    // Defaults that ReadLayout may override once the scene is loaded.
    m_slotsCount = 7;
    m_slotStep = kDefaultStep;
    m_slotSize = kDefaultSlotSize;

    m_panelWindow->SetLayer(50);
    // The notifier gets the slot vector by address, so it sees slots added or removed later.
    m_notifier = std::make_unique<InventoryNotifier>(this, &m_slots);
    m_scene = std::make_unique<SceneTools::ScenePlayer>(kSceneFile, keeper, m_panelWindow,
                                                        const_cast<GUITools::GUITextTool*>(texts), sounds, variables,
                                                        nullptr, nullptr, false, false);
    m_scene->Start();
    // A missing layer, or a layer without a window, is fatal; the path is searched, but the log
    // shows the short name.
    const auto windowOf = [this](const char* path, const char* name) {
        SceneTools::SceneLayer* layer = m_scene->FindLayer(path);
        if (layer == nullptr || layer->GetWindow() == nullptr) {
            LogFatalText(L"Inventory: Cannot find layer '" + StringToWide(name) + L"'");
        }
        return layer->GetWindow();
    };
    m_slideParent = windowOf(kSlideParentLayer, "slots_slide_parent");
    m_scrollParent = windowOf(kScrollParentLayer, "slots_scroll_parent");
    m_clipWindow = windowOf(kClipLayer, "slots_scroll_clipper");
    // Searches by layer name across the scene and takes the first match, or null when there is
    // none.
    const auto firstNamed = [this](const char* name) -> GUIWindow* {
        std::vector<SceneTools::SceneLayer*> found;
        m_scene->FindLayersByName(name, found);
        return found.empty() ? nullptr : found.front()->GetWindow();
    };
    // The lock must be a check box; a layer of another window type counts as missing.
    m_lock = dynamic_cast<GUICheckBox*>(firstNamed("lock"));
    if (m_lock == nullptr) {
        LogFatalText(L"Inventory: Cannot find 'lock' layer ");
    }

    // A missing or unreadable counter text file is only logged; m_counterText then stays empty and
    // the item managers receive null.
    try {
        GameTools::XMLNode<char>* root = nullptr;
        GameTools::XMLParser().LoadFile(kCounterTextFile, root);
        m_counterText.reset(root);
    } catch (const FileError& error) {
        LogErrorText(error.GetMessage());
    }

    // Runs after the scene has started and before any slot exists, so count, step and size are
    // settled when the first item is added.
    ReadLayout();

    m_leftButton = firstNamed("scroll_left_button");
    if (m_leftButton == nullptr) {
        LogFatalText(L"Inventory: Cannot find layer 'scroll_left_button'");
    }
    m_rightButton = firstNamed("scroll_right_button");
    if (m_rightButton == nullptr) {
        LogFatalText(L"Inventory: Cannot find layer 'scroll_right_button'");
    }
    // Without the slide model or a model manager the strip does not slide; the error is only
    // logged.
    const Model* slide = keeper != nullptr ? keeper->GetModel(kSlideModel) : nullptr;
    if (slide != nullptr && ModelManager::Instance() != nullptr) {
        // The clone is owned through m_slideModel; its animation is set to play once at speed 10
        // and starts stopped.
        m_slideModel.reset(ModelManager::Instance()->CloneModelUnowned(slide, nullptr, 0));
        if (AnimationControl* control = m_slideModel->GetAnimationControl()) {
            control->SetLooped(false);
            control->SetSpeed(10.0f);
            control->Stop();
        }
    } else {
        LogErrorText(L"Inventory: Cannot find model '" + StringToWide(kSlideModel) + L"'; the strip does not slide");
    }

    // The pop-up works on layers of this inventory's scene, so it is built only after the scene
    // has started.
    m_popUp = std::make_unique<GiveItemPopUpWindow>(m_scene.get(), texts);
    m_popUpShow = variables->GetOrCreateVariable(kPopUpShowVariable);
    // Empty means the pop-up is not shown; ShowGiveItemPopup sets it to "1" and a close request
    // empties it again.
    m_popUpShow->clear();
    // Any non-empty value makes the next Update refresh the icons of interactive items and then
    // empty it.
    m_updateIcons = variables->GetOrCreateVariable(kUpdateIconsVariable);
    m_scrollState = ScrollIdle;
}

Inventory::~Inventory()
{
    // The slots and the pictures of their items hang in the scene's windows: they go first.
    DeleteAllItems();
    m_scene.reset();
    m_popUp.reset();
    m_slideModel.reset();
    m_notifier.reset();
    m_counterText.reset();
    m_gears.reset();
}

void Inventory::ReadLayout()
{
    // Every attribute is optional: a missing layer, element or attribute keeps the current value.
    SceneTools::SceneLayer* layer = m_scene->FindLayer(kLayoutLayer);
    if (layer == nullptr || layer->GetElement() == nullptr) {
        return;
    }
    const GameTools::XMLNode<char>& element = *layer->GetElement();
    unsigned count = 0;
    if (element.GetAttribute("slots_count", count)) {
        // The unsigned count is capped at the largest i32 so the cast cannot turn negative, e.g.
        // 4294967295 becomes 2147483647.
        m_slotsCount = static_cast<i32>(std::min<unsigned>(count, 0x7fffffffu));
    }
    Vector2 step = m_slotStep;
    if (element.GetAttribute("slots_position_step", step)) {
        // Slot indices are offsets divided by the step: a step that is not to the right would divide by
        // zero or turn the strip round.
        if (step.x > 0.0f) {
            m_slotStep = step;
        } else {
            LogErrorText(L"Inventory: 'slots_position_step' needs a positive x; the default step is kept");
        }
    }
    // The slot size is taken as written, with no check.
    element.GetAttribute("slot_size", m_slotSize);
}

void Inventory::DeleteAllItems()
{
    // Selection and hover are cleared first so they cannot point at a deleted slot.
    m_selectedSlot = nullptr;
    m_hoveredSlot = nullptr;
    // Slots are deleted before the managers they refer to.
    for (InventorySlotBase* slot : m_slots) {
        delete slot;
    }
    m_slots.clear();
    for (InventoryItemManager* manager : m_itemManagers) {
        delete manager;
    }
    m_itemManagers.clear();
}

InventorySlotBase* Inventory::AddItem(const std::string& name)
{
    // The name may be an item or one of its parts; the node found is the item's, and its name keys
    // the slot.
    const GameTools::XMLNode<char>* node = FindItemInfoNode(name);
    if (node == nullptr) {
        LogFatalText(L"Inventory: AddItem(): Cannot find item or part with name '" + StringToWide(name) +
                     L"' in inventory.xml!");
    }
    // An item that already has a slot gains the part instead of a second slot.
    if (InventorySlotBase* slot = FindSlotByItemName(node->GetName())) {
        slot->GetItemManager()->AddPart(name);
        return slot;
    }
    // Manager and slot are created with new and owned by the two vectors; RemoveItem or
    // DeleteAllItems deletes them.
    auto* manager = new InventoryItemManager(*node, m_counterText.get(), m_keeper, m_texts, m_variables,
                                             m_notifier.get(), m_sounds);
    manager->AddPart(name);
    m_itemManagers.push_back(manager);
    auto* slot = new InventorySlot(m_keeper, m_slotSize, m_scrollParent);
    slot->SetItemManager(manager);
    m_slots.push_back(slot);
    // The new slot is placed at once, then the strip scrolls so the last slots fill the view: with
    // 9 slots and 7 visible, slot 2 goes to the left edge.
    ArrangeSlots(true);
    ScrollToSlot(static_cast<i32>(m_slots.size()) - m_slotsCount, false);
    return slot;
}

void Inventory::RemoveItem(const std::string& name)
{
    if (InventorySlotBase* slot = FindSlotByItemName(name)) {
        InventoryItemManager* manager = slot->GetItemManager();
        // Selection and hover are dropped before the slot is deleted so neither dangles.
        if (m_selectedSlot == slot) {
            m_selectedSlot = nullptr;
        }
        if (m_hoveredSlot == slot) {
            m_hoveredSlot = nullptr;
        }
        m_slots.erase(std::find(m_slots.begin(), m_slots.end(), slot));
        delete slot;
        m_itemManagers.erase(std::remove(m_itemManagers.begin(), m_itemManagers.end(), manager), m_itemManagers.end());
        delete manager;
    }
    // Runs even when no slot matched; the remaining slots glide to their new targets instead of
    // jumping.
    ArrangeSlots(false);
}

bool Inventory::IsMouseOverPanel() const { return m_scene->IsMouseOverLayers(); }

void Inventory::ArrangeSlots(bool moveNow)
{
    for (size_t i = 0; i < m_slots.size(); ++i) {
        // Only x varies: with a step of 67, slot 2 aims at 2 x 67 + 4 = 138.
        const Vector2 target(static_cast<f32>(i) * m_slotStep.x + kSlotInset, 0.0f);
        m_slots[i]->SetTargetPosition(target);
        if (moveNow) {
            m_slots[i]->SetPosition(target);
        }
    }
}

void Inventory::Update(bool paused)
{
    // Without a timer manager the frame time is 0, so nothing time-based advances.
    const f32 frameTime = TimerManager::Instance() != nullptr ? TimerManager::Instance()->GetFrameTime() : 0.0f;

    // 1-2: the whole panel rises out of view while not shown; the scene; the strip's input.
    m_showProgress = Clamp01(m_showProgress + (m_shown ? kShowSpeed : -kShowSpeed) * frameTime);
    const f32 away = 1.0f - m_showProgress;
    // GUI units grow upwards: the hidden strip goes up out of the screen's top edge.
    m_panelWindow->SetPosition(Vector2(0.0f, kHiddenPanelRise * away * away));
    // Visibility is separate from showing: the panel can be slid away yet visible, or shown yet
    // hidden.
    m_panelWindow->SetVisible(m_visible);
    m_scene->Update();
    m_slideParent->SetEnabled(m_visible);
    // Slots take input only while the strip is slid open.
    m_scrollParent->SetEnabled(m_slideOpen);
    m_hoveredSlot = nullptr;

    // 3: slots whose item is gone (their managers stay).
    bool removed = false;
    // An index loop, because erasing shifts the next slot into position i.
    for (size_t i = 0; i < m_slots.size();) {
        InventorySlotBase* slot = m_slots[i];
        if (slot->GetItemManager() != nullptr && slot->GetItemManager()->IsGone()) {
            if (m_selectedSlot == slot) {
                m_selectedSlot = nullptr;
            }
            delete slot;
            m_slots.erase(m_slots.begin() + static_cast<std::ptrdiff_t>(i));
            removed = true;
        } else {
            ++i;
        }
    }
    if (removed) {
        ArrangeSlots(false);
    }

    // 4-6: the frame's picture of the slots.
    m_busy = false;
    m_applying = false;
    m_selectedSlot = nullptr;
    m_cursorName.clear();
    bool refreshIcons = false;
    // The icon request is consumed here; refreshIcons applies it to each interactive slot in this
    // frame's loop.
    if (!m_updateIcons->empty()) {
        m_updateIcons->clear();
        refreshIcons = true;
    }
    bool mustOpen = false;
    for (InventorySlotBase* slot : m_slots) {
        InventoryItemManager* manager = slot->GetItemManager();
        const i32 state = manager->GetState();
        // A taken item, or one being applied, is the selection; with several such slots the last
        // one in order wins.
        if (state == InventoryItemManager::StateTaken || IsApplyState(state)) {
            m_selectedSlot = slot;
            m_cursorName = "finger";
        }
        if (slot->IsMouseOver()) {
            m_hoveredSlot = slot;
            m_hoveredName = manager->GetInfo()->displayText;
        }
        // An item returning to the strip, or any of the manager's flying pictures, within 300
        // units below the top opens the strip.
        if ((state == InventoryItemManager::StateReturningFading || state == InventoryItemManager::StateReturning) &&
            BelowTop(manager->GetItemPosition().y) < kNearStripY) {
            mustOpen = true;
        }
        if (state == InventoryItemManager::StateApplying) {
            m_applying = true;
        }
        if (manager->HasFlights()) {
            m_busy = true;
            for (size_t f = 0; f < manager->GetFlightCount(); ++f) {
                if (BelowTop(manager->GetFlightItem(f)->GetPosition().y) < kNearStripY) {
                    mustOpen = true;
                }
            }
        }
        const QuestEngine::InventoryItemInfo* info = manager->GetInfo();
        if (info->interactive) {
            // Interactive items are driven by scene variables keyed by the item name: a positive
            // counter lights the parts indicator, and a non-zero complete flag uses the item up
            // and is cleared, unless the item is being applied, in which case the flag waits for a
            // later frame.
            const std::string& counter = m_variables->GetVariable(GameVars::kInteractiveCounterPrefix + info->name);
            manager->GetIcon()->SetPartsIndicator(StringToInt(counter, 10) > 0);
            std::string* complete = m_variables->GetOrCreateVariable(GameVars::kInteractiveCompletePrefix + info->name);
            if (StringToInt(*complete, 10) != 0 && !IsApplyState(manager->GetState())) {
                manager->UseUp(m_dragWindow);
                complete->clear();
            }
        }
        slot->Update(paused);
        if (refreshIcons && info->interactive) {
            manager->GetIcon()->RefreshIcon(manager->GetCollectedCount(), *m_variables);
        }
        // The position is published every frame, paused or not, as the six-decimal text of
        // slot->GetPosition().
        PublishSlotPosition(slot);
    }
    // Opening restarts the close countdown: timer 0, delay kCloseDelay.
    if (mustOpen && !m_slideOpen) {
        m_slideOpen = true;
        m_slideTimer = 0.0f;
        m_closeDelay = kCloseDelay;
    }

    // 7: the interactive request lives for one frame.
    m_interactiveRequest.clear();
    // Everything below is skipped while paused, including the clicks, the gears, the cursor, the
    // strip's motion and the pop-up's close handling.
    if (paused) {
        return;
    }

    // 8: a click on a slot.
    const Controls* controls = Controls::Instance();
    // With an item selected, only a click on that same slot puts it back; otherwise the item's
    // state decides what the click does.
    if (controls != nullptr && controls->IsKeyPressed("MOUSE1") && m_hoveredSlot != nullptr) {
        if (m_selectedSlot != nullptr) {
            if (m_hoveredSlot == m_selectedSlot) {
                PutItemBack(m_selectedSlot);
            }
        } else if (!m_applying && m_clicksEnabled) {
            InventoryItemManager* manager = m_hoveredSlot->GetItemManager();
            const QuestEngine::InventoryItemInfo* info = manager->GetInfo();
            // An item used up is vanishing from the cursor: taken again it would come back.
            const bool usedUp = manager->GetState() == InventoryItemManager::StateUsingUp || manager->IsGone();
            // Used-up items ignore the click.
            if (usedUp) {
            } else if (manager->GetCollectedCount() < info->partCount) {
                // An item missing parts is not taken; the comment waits for the game logic, which
                // reads it by reference.
                m_pendingComment = m_texts != nullptr ? m_texts->GetText(kPartiallyCollectedText) : std::wstring();
            } else if (info->interactive) {
                // Interactive items are not taken either; their name is published for this frame
                // only.
                m_interactiveRequest = info->name;
            } else {
                TakeItem(m_hoveredSlot);
            }
        }
    }

    // 9: a hidden panel takes the item back.
    if (m_selectedSlot != nullptr && !m_visible) {
        m_selectedSlot->GetItemManager()->Return();
    }

    // 10: the gears at the first item on the cursor, while the game logic wants them.
    InventoryItemManager* taken = nullptr;
    // Only the first taken manager in m_itemManagers order places the gears.
    if (m_gearsWanted) {
        for (InventoryItemManager* manager : m_itemManagers) {
            if (manager->IsTaken()) {
                taken = manager;
                break;
            }
        }
    }
    if (taken != nullptr) {
        m_gears->SetPosition(taken->GetGearsPosition());
        m_gears->SetVisible(true);
    } else {
        m_gears->SetVisible(false);
    }

    // 11: the cursor.
    m_cursorActive = true;
    if (m_selectedSlot != nullptr) {
        if (m_selectedSlot->GetItemManager()->IsTaken()) {
            m_cursorActive = false;
        }
    } else if (IsPointedAt(m_leftButton) || IsPointedAt(m_rightButton) ||
               (m_clicksEnabled && m_hoveredSlot != nullptr)) {
        m_cursorName = "finger";
    }

    // 12-17.
    UpdateSlide();
    UpdateScroll();
    UpdatePopUp();
    MoveSlotsToTargets();
    UpdatePress();
    ProcessDebugVariables();
}

void Inventory::PublishSlotPosition(const InventorySlotBase* slot)
{
    const std::string& name = slot->GetItemManager()->GetInfo()->name;
    const Vector2 position = slot->GetPosition();
    m_variables->SetVariable(GameVars::kSlotPrefix + name + GameVars::kPositionX, SixDecimals(position.x));
    m_variables->SetVariable(GameVars::kSlotPrefix + name + GameVars::kPositionY, SixDecimals(position.y));
}

void Inventory::UpdatePopUp()
{
    m_popUp->Update();
    // A close request closes the pop-up, empties the show flag, hands the strip back to the
    // pointer and ends the busy state for this frame.
    if (m_popUp->IsCloseRequested()) {
        m_popUp->SetOpen(false);
        m_popUpShow->clear();
        m_pointerSlideEnabled = true;
        m_busy = false;
        if (m_sounds != nullptr) {
            m_sounds->PlaySound("sounds/inventory/give_item_pop_up_item_fly", false, 0.0f);
        }
    }
    // Emptied on every call, so each request is handled once and a request made while nothing is
    // open does not linger.
    m_popUp->ClearCloseRequest();
}

InventorySlotBase* Inventory::AddItemFlyingFrom(const std::string& name, const Vector2& start)
{
    InventorySlotBase* slot = AddItem(name);
    // The target comes from GetSlotScreenPosition, which accounts for a scroll under way, because
    // AddItem has just started an animated scroll.
    slot->GetItemManager()->ArriveFromPoint(name, start, GetSlotScreenPosition(slot), m_dragWindow);
    // Set for this frame only; from the next frame on, Update derives busy from the manager's
    // flights.
    m_busy = true;
    return slot;
}

InventorySlotBase* Inventory::AddItemViaPopup(const std::string& name)
{
    InventorySlotBase* slot = AddItem(name);
    InventoryItemManager* manager = slot->GetItemManager();
    // The picture waits in the pop-up, whose label is then set to name the item.
    manager->ArriveFromPopUp(name, GetSlotScreenPosition(slot), m_popUp.get(), m_dragWindow);
    m_popUp->SetItem(manager->GetInfo());
    m_busy = true;
    return slot;
}

void Inventory::ShowGiveItemPopup()
{
    // The strip closes, and the pointer may not open it until UpdatePopUp handles the close
    // request.
    m_slideTimer = 0.0f;
    m_closeDelay = kCloseDelay;
    m_slideOpen = false;
    m_pointerSlideEnabled = false;
    if (m_sounds != nullptr) {
        m_sounds->PlaySound("sounds/inventory/show_give_item_pop_up", false, 0.0f);
    }
    m_popUp->SetOpen(true);
    // assign(): GCC 12 reports a false -Wrestrict overlap for a literal assigned here.
    m_popUpShow->assign(1, '1');
}

void Inventory::ApplySelectedItem(bool returnAfterwards, bool animated)
{
    if (m_selectedSlot == nullptr) {
        return;
    }
    // The done flag is emptied before the manager receives it.
    if (m_applyDone != nullptr) {
        m_applyDone->clear();
    }
    InventoryItemManager* manager = m_selectedSlot->GetItemManager();
    // An item whose uses are spent goes to UseUp instead of being applied.
    if (manager->IsItemUsedUp()) {
        manager->UseUp(m_dragWindow);
    } else if (returnAfterwards) {
        manager->ApplyAndReturn(GetSlotScreenPosition(m_selectedSlot), m_dragWindow, animated, m_applyDone);
    } else {
        manager->Apply(m_dragWindow, animated, m_applyDone);
    }
}

void Inventory::ReturnSelectedItem()
{
    if (m_selectedSlot != nullptr) {
        m_selectedSlot->GetItemManager()->ReturnToSlot(GetSlotScreenPosition(m_selectedSlot), m_dragWindow);
    }
}

void Inventory::ReturnSelectedItemFading()
{
    if (m_selectedSlot != nullptr) {
        m_selectedSlot->GetItemManager()->ReturnToSlotFading(GetSlotScreenPosition(m_selectedSlot), m_dragWindow);
    }
}

Vector2 Inventory::GetItemSlotCenter(const std::string& name) const
{
    const InventorySlotBase* slot = FindSlotByItemName(name);
    // Adds half the configured slot size: a 65x64 slot adds (32.5, 32).
    return slot != nullptr ? GetSlotScreenPosition(slot) + m_slotSize * 0.5f : Vector2(0.0f, 0.0f);
}

void Inventory::SetGiveItemPopupEnabled(bool enabled) { m_popUp->SetEnabled(enabled); }

bool Inventory::IsGiveItemPopupOpen() const { return m_popUp->IsOpen(); }

bool Inventory::CanApplySelectedItemOn(const std::string& zone) const
{
    if (m_selectedSlot == nullptr) {
        return false;
    }
    return m_selectedSlot->GetItemManager()->GetInfo()->CanApplyOn(zone, *m_variables);
}

void Inventory::MarkSelectedItemDropZoneUsed(const std::string& zone, bool& animated)
{
    if (m_selectedSlot != nullptr) {
        m_selectedSlot->GetItemManager()->GetInfo()->MarkDropZoneUsed(zone, animated);
    }
}

bool Inventory::IsLocked() const { return m_lock->IsChecked(); }

void Inventory::SaveState(QuestEngine::InventoryState& state) const
{
    state.entries.clear();
    state.entries.reserve(m_slots.size());
    // Entries follow slot order; each holds the item name plus whatever the manager saves.
    for (const InventorySlotBase* slot : m_slots) {
        const InventoryItemManager* manager = slot->GetItemManager();
        if (manager->IsItemUsedUp()) {
            continue;
        }
        QuestEngine::InventoryState::Entry entry;
        entry.item = manager->GetInfo()->name;
        manager->SaveToRecord(entry);
        state.entries.push_back(std::move(entry));
    }
    state.firstVisibleSlot = m_firstVisibleSlot;
    state.locked = IsLocked();
}

void Inventory::LoadState(const QuestEngine::InventoryState& state)
{
    // All slots and managers are rebuilt; entries load in their saved order, so the slot order is
    // kept.
    DeleteAllItems();
    for (const QuestEngine::InventoryState::Entry& entry : state.entries) {
        // A profile may name an item that a later "inventory.xml" dropped: one such entry must not stop
        // every level load for good.
        if (!HasItemInfo(entry.item)) {
            LogErrorText(L"Inventory: the saved item '" + StringToWide(entry.item) +
                         L"' is not in inventory.xml; it is left out");
            continue;
        }
        // AddItem starts a scroll for each entry; the scroll is set again after the loop.
        AddItem(entry.item)->GetItemManager()->LoadFromRecord(entry);
    }
    m_firstVisibleSlot = state.firstVisibleSlot;
    ArrangeSlots(true);
    // The saved first slot is clamped to 0..LastFirstSlot(), and the offset is set directly, with
    // no animation: slot 3 with a step of 67 gives an offset of -201.
    m_scrollTargetSlot = std::clamp(m_firstVisibleSlot, 0, LastFirstSlot());
    SetScrollOffset(-m_slotStep.x * static_cast<f32>(m_scrollTargetSlot));
    m_scrollState = ScrollIdle;
    m_lock->SetChecked(state.locked);
}

} // namespace TheGame
