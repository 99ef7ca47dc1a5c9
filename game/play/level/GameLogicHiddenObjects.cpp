// The level's side of the hidden-object flow: closing finished item lists with the scene scripts,
// completing the location, handing out and taking back items on the scripts' request, and the
// per-group availability variables.

#include <cstdlib>

#include "engine/core/MathTypes.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "framework/LevelManagerBase.h"
#include "game/play/hud/HUDManager.h"
#include "game/play/hud/UI.h"
#include "game/play/inventory/Inventory.h"
#include "game/play/inventory/InventorySubscreenManager.h"
#include "game/play/itemlist/GroupTitle.h"
#include "game/play/itemlist/GroupsDisplayList.h"
#include "game/play/itemlist/HOItemFly.h"
#include "game/play/level/GameLogic.h"
#include "game/play/level/GameLogicVariableManager.h"
#include "game/session/GameVariables.h"
#include "gametools/GameSoundManager.h"
#include "gametools/xml/XMLNode.h"
#include "quest/GamePartState.h"
#include "quest/GroupManager.h"
#include "quest/HintSystem.h"
#include "quest/RapidClickManager.h"
#include "quest/Subscreen.h"
#include "quest/SubscreenManager.h"
#include "scene/SceneLayer.h"
#include "scene/ScenePlayer.h"
#include "scene/SceneScriptManager.h"
#include "scene/SceneVariableManager.h"

namespace TheGame {

using namespace LumoraEngine;

namespace {

// Script function called with the item name right after the collect animation starts, but only
// when the scene defines it.
constexpr const char* kItemLandedFunction = "ON_ITEM_ANIMATION_COMPLETE";
constexpr const char* kGoodClickSound = "sounds/ho_good_click";

// Up to two numbers of the text overwrite x and y; blanks and commas separate them.
void ReadPoint(const std::string& text, Vector2& point)
{
    const char* cursor = text.c_str();
    f32* targets[] = {&point.x, &point.y};
    for (f32* target : targets) {
        // Separators are skipped only before a number, so "3, 4" and " 3 4" both give x 3 and y 4.
        while (*cursor == ' ' || *cursor == ',' || *cursor == '\t') {
            ++cursor;
        }
        char* end = nullptr;
        const f32 value = std::strtof(cursor, &end);
        // No number here: stop, leaving this coordinate and any later one unchanged, e.g. "12,
        // abc" sets x to 12 and keeps y.
        if (end == cursor) {
            return;
        }
        *target = value;
        cursor = end;
    }
}

} // namespace

void GameLogic::CreateVariableManager()
{
    // UpdateGiveItemPopup uses m_logicVariables without a null check, so this must run before it.
    m_logicVariables = std::make_unique<GameLogicVariableManager>(m_variables);
    // A location completed before the "all collected" mark existed gets that mark instead.
    std::string place;
    // Without a level element the place stays empty, and both keys become the bare prefixes.
    if (m_level != nullptr && m_level->element != nullptr) {
        m_level->element->GetAttribute("place", place);
    }
    std::string* completed = m_variables->GetOrCreateVariable(GameVars::kHiddenCompletedPrefix + place);
    std::string* collected = m_variables->GetOrCreateVariable(GameVars::kAllItemsCollectedOnPrefix + place);
    // Moves the mark, e.g. completed "1" with collected "" becomes completed "" with collected
    // "1"; a place that already has the collected mark keeps both values.
    if (*completed == "1" && collected->empty()) {
        *collected = "1";
        completed->clear();
    }
}

// Matches by scene player pointer, ordinary subscreens first and then inventory subscreens; a
// scene found in neither gets the level's place name.
std::string GameLogic::GetSceneName(const SceneTools::ScenePlayer* scene) const
{
    if (m_subscreens != nullptr) {
        for (size_t i = 0; i < m_subscreens->GetCount(); ++i) {
            const QuestEngine::Subscreen* subscreen = m_subscreens->GetSubscreen(i);
            if (subscreen->GetScenePlayer() == scene) {
                return subscreen->GetName();
            }
        }
    }
    if (m_inventorySubscreens != nullptr) {
        for (size_t i = 0; i < m_inventorySubscreens->GetCount(); ++i) {
            const QuestEngine::Subscreen* subscreen = m_inventorySubscreens->GetSubscreen(i);
            if (subscreen->GetScenePlayer() == scene) {
                return subscreen->GetName();
            }
        }
    }
    return m_place;
}

void GameLogic::UpdateHiddenObjectScene()
{
    SceneTools::SceneVariableManager& store = *m_variables;
    // A level without item lists only hands out the reward name that the list branch stores on
    // completion, and turns the pending achievement values into results.
    if (!m_hasItemLists) {
        std::string& reward = *m_variables->GetOrCreateVariable(GameVars::kItemNameAfterHiddenCompleted);
        if (reward.empty()) {
            return;
        }
        // The reward is copied before the stored string is cleared, so the item is given exactly
        // once.
        const std::string item = reward;
        reward.clear();
        if (Inventory* inventory = m_hud != nullptr ? m_hud->GetInventory() : nullptr) {
            inventory->AddItemViaPopup(item);
            inventory->ShowGiveItemPopup();
        }
        // The place is read even when no hint result is pending, so the "0" result is still
        // recorded for that place.
        const std::string noHintPlace = store.GetVariable(GameVars::kAchievementNoHintOnHoName);
        if (!store.GetVariable(GameVars::kAchievementNoHintOnHo).empty()) {
            store.SetVariable(GameVars::kNoHintOnHoPrefix + noHintPlace, "1");
            store.SetVariable(GameVars::kAchievementEarnedNoHintOnHo, "1");
            store.SetVariable(GameVars::kAchievementEarnedNoHintOnHoId, noHintPlace);
        } else {
            store.SetVariable(GameVars::kNoHintOnHoPrefix + noHintPlace, "0");
        }
        const std::string noMisclickPlace = store.GetVariable(GameVars::kAchievementNoMissclickOnHoName);
        if (!store.GetVariable(GameVars::kAchievementNoMissclickOnHo).empty()) {
            store.SetVariable(GameVars::kAchievment12, "1");
            store.SetVariable(GameVars::kAchievment12Id, noMisclickPlace);
            store.SetVariable(GameVars::kNoMissclickedOnHo, "1");
        }
        // Clearing all four pending values keeps a later completion from inheriting this one's
        // results.
        for (const char* name : {GameVars::kAchievementNoHintOnHo, GameVars::kAchievementNoHintOnHoName,
                                 GameVars::kAchievementNoMissclickOnHo, GameVars::kAchievementNoMissclickOnHoName}) {
            store.SetVariable(name, "");
        }
        return;
    }

    if (m_currentList >= m_itemLists.size()) {
        return;
    }
    const bool finished = m_itemLists[m_currentList]->GetUnfinishedGroupCount() == 0;
    // The list may close only when this holds the current index as text, e.g. "0" for the first
    // list.
    std::string& canClose = *store.GetOrCreateVariable(GameVars::kCanCloseHoListOnPrefix + m_place);
    if (m_lastListReached) {
        // The close request is offered again while the UI still shows a list for the index.
        if (finished && canClose.empty()) {
            m_lastListReached = false;
        }
        return;
    }
    // Nothing happens until every group of the current list is finished.
    if (!finished) {
        return;
    }
    const std::string index = std::to_string(m_currentList);
    // Marks that a close request went out for this list, so the request index is written once per
    // list until the close is accepted.
    std::string& requestSent = *store.GetOrCreateVariable(GameVars::kHoListCloseRequestSentPrefix + m_place);
    const UI* ui = m_hud != nullptr ? m_hud->GetUI() : nullptr;
    // A request is made only while the UI shows a list at this index.
    if (requestSent.empty() && ui != nullptr && m_currentList < ui->GetItemLists().size()) {
        store.SetVariable(GameVars::kRequestCloseHoListPrefix + m_place, index);
        requestSent = "1";
    }
    if (canClose != index) {
        return;
    }
    // The close was accepted: both handshake values are cleared for the next list.
    store.SetVariable(GameVars::kIsPuzzleCanBeReset, "1");
    requestSent.clear();
    canClose.clear();
    // With three lists, accepting index 0 or 1 moves to the next list; accepting index 2 completes
    // the location.
    if (m_currentList + 1 < m_itemLists.size()) {
        ++m_currentList;
        if (m_profileScene != nullptr) {
            // The profile scene's state follows the list index.
            m_profileScene->SelectState(static_cast<i32>(m_currentList));
        }
        return;
    }
    m_lastListReached = true;
    store.SetVariable(GameVars::kHiddenCompletedPrefix + m_place, "1");
    // An existing collected value is kept; only an empty one is set.
    std::string& collected = *store.GetOrCreateVariable(GameVars::kAllItemsCollectedOnPrefix + m_place);
    if (collected.empty()) {
        collected = "1";
    }
    if (m_hints != nullptr) {
        m_hints->OnItemCollected(m_rewardItemLayer);
    }
    // The reward layer name is stored for the no-list branch to give as an item.
    store.SetVariable(GameVars::kItemNameAfterHiddenCompleted, m_rewardItemLayer);
    // The location is kept with or without the result, so the reward step can record "0" for it.
    store.SetVariable(GameVars::kAchievementNoHintOnHoName, m_place);
    // The no-hint result is pending only if no hint was recorded as used on this place.
    if (store.GetVariable(GameVars::kHintUsedOnPrefix + m_place).empty()) {
        store.SetVariable(GameVars::kAchievementNoHintOnHo, "1");
    }
    // No misclick recorded makes the result pending; otherwise the place's misclick mark is
    // cleared.
    if (store.GetVariable(GameVars::kMissclickedOnPrefix + m_place).empty()) {
        store.SetVariable(GameVars::kAchievementNoMissclickOnHo, "1");
        store.SetVariable(GameVars::kAchievementNoMissclickOnHoName, m_place);
    } else {
        store.SetVariable(GameVars::kMissclickedOnPrefix + m_place, "");
    }
}

void GameLogic::UpdateGiveItemPopup()
{
    Inventory* inventory = m_hud != nullptr ? m_hud->GetInventory() : nullptr;
    auto known = [&](const std::string& name) {
        // Items are checked against the HUD inventory when there is one, otherwise against
        // IsInventoryItem.
        return inventory != nullptr ? inventory->HasItemInfo(name) : IsInventoryItem(name);
    };
    std::string& collect = *m_logicVariables->GetVariable(VarCollectItem);
    if (!collect.empty()) {
        const std::string item = collect;
        std::string& position = *m_logicVariables->GetVariable(VarCollectPosition);
        Vector2 start(0.0f, 0.0f);
        // A missing or partial position leaves the start at 0 for the unread coordinates.
        ReadPoint(position, start);
        // Cleared before a fatal stop too: the saved store must not repeat the request at every start.
        position.clear();
        collect.clear();
        if (!known(item)) {
            LogFatalText(L"Cannot find item '" + StringToWide(item) + L"'");
        }
        std::string& noPopup = *m_variables->GetOrCreateVariable(GameVars::kCollectNotShowPopup);
        // The no-popup flag holds for one collect only: the item flies in from the given position
        // and the flag is cleared; without it the popup and its sound are used.
        if (!noPopup.empty()) {
            if (inventory != nullptr) {
                inventory->AddItemFlyingFrom(item, start);
            }
            noPopup.clear();
        } else {
            if (inventory != nullptr) {
                inventory->AddItemViaPopup(item);
                inventory->ShowGiveItemPopup();
            }
            if (m_sounds != nullptr) {
                m_sounds->PlaySound("sounds/show_give_item_pop_up");
            }
        }
        // Recorded under the level's place, whichever scene asked.
        MarkLayerCollected(item, m_place);
        if (m_hints != nullptr) {
            m_hints->OnItemCollected(item);
        }
    }
    std::string& remove = *m_logicVariables->GetVariable(VarRemoveItem);
    if (!remove.empty()) {
        // Names unknown to the inventory are dropped; the request is cleared in either case.
        if (inventory != nullptr && inventory->HasItemInfo(remove)) {
            inventory->RemoveItem(remove);
        }
        remove.clear();
    }
}

GroupTitleBase* GameLogic::FindCurrentTitle(const QuestEngine::Group* group) const
{
    // Null when the group is null, there is no UI, or the UI shows fewer lists than the current
    // index needs.
    const UI* ui = m_hud != nullptr ? m_hud->GetUI() : nullptr;
    if (group == nullptr || ui == nullptr || m_currentList >= ui->GetItemLists().size()) {
        return nullptr;
    }
    return ui->GetItemLists()[m_currentList]->FindTitle(group);
}

void GameLogic::FindItemAtOnce(QuestEngine::Group& group, QuestEngine::Item& item)
{
    // m_currentList is used without a bounds check, so callers must keep it in range, as
    // CollectHiddenObjectByName does.
    const QuestEngine::GroupManager& list = *m_itemLists[m_currentList];
    item.MarkFound();
    SceneTools::ScenePlayer* scene = nullptr;
    SceneTools::SceneLayer* layer = nullptr;
    // The fly effect is made only when the item's layer is found in a scene and the current list
    // shows a title for its group; otherwise the item is only marked found.
    const bool inScene = FindItemLayer(item, scene, layer);
    if (inScene) {
        if (GroupTitleBase* title = FindCurrentTitle(&group)) {
            m_flyEffects.push_back(std::make_unique<HOItemFly>(m_gameKeeper, &group, title, scene, layer, m_sounds,
                                                               m_sceneParent, list.IsWaitForFinishMode(),
                                                               list.IsHideAnimationMode()));
        }
    }
    if (m_rapidClicks != nullptr) {
        m_rapidClicks->Reset();
    }
    if (m_sounds != nullptr) {
        m_sounds->PlaySound(kGoodClickSound);
    }
    // Collected under the scene holding the layer, or under the level's place when no layer was
    // found.
    MarkLayerCollected(item.GetLayerFullName(), inScene ? GetSceneName(scene) : m_place);
}

void GameLogic::CollectHiddenObjectByName(const std::string& name)
{
    if (m_currentList >= m_itemLists.size()) {
        return;
    }
    QuestEngine::Group* group = m_itemLists[m_currentList]->FindGroupOfItem(name);
    QuestEngine::Item* item = group != nullptr ? group->FindItem(name) : nullptr;
    // Unknown or already found names are ignored, so repeated requests collect an item once.
    if (item == nullptr || item->IsFound()) {
        return;
    }
    FindItemAtOnce(*group, *item);
}

void GameLogic::CollectHiddenObjectAnimated(const QuestEngine::Item& item)
{
    SceneTools::ScenePlayer* scene = nullptr;
    SceneTools::SceneLayer* layer = nullptr;
    // Without a layer in any scene nothing happens: no animation, no mark, no script call.
    if (!FindItemLayer(item, scene, layer)) {
        return;
    }
    scene->PlayAnimationOnLayer("collect_item_ho_1", layer->GetFullPath());
    MarkLayerCollected(layer->GetFullPath(), GetSceneName(scene));
    const QuestEngine::Group* group =
        m_currentList < m_itemLists.size() ? m_itemLists[m_currentList]->FindGroupOfItem(item.GetName()) : nullptr;
    if (const GroupTitleBase* title = FindCurrentTitle(group)) {
        // The title's screen x is truncated to an integer, e.g. 412.7 is stored as "412".
        const i32 x = static_cast<i32>(title->GetScreenPosition().x);
        m_variables->SetVariable(GameVars::kHoItemPositionPrefix + item.GetName(), std::to_string(x));
    }
    if (scene->HasScriptFunction(kItemLandedFunction) && scene->GetScriptManager() != nullptr) {
        scene->GetScriptManager()->CallFunction(kItemLandedFunction, item.GetName());
    }
}

void GameLogic::UpdateHiddenObjectAvailability()
{
    if (!m_hasItemLists || m_currentList >= m_itemLists.size()) {
        return;
    }
    const std::string scene = GetSceneName(m_mainScene);
    const QuestEngine::GroupManager& list = *m_itemLists[m_currentList];
    for (u32 g = 0; g < list.GetGroupCount(); ++g) {
        const QuestEngine::Group& group = *list.GetGroup(g);
        // The key is lowercased as a whole, e.g. scene "Kitchen" and group "Cups" give the
        // lowercase of prefix + "Kitchen-Cups".
        const std::string key = ToLowerCopy(GameVars::kHoAvailablePrefix + scene + "-" + group.GetGroupName());
        std::string& available = *m_variables->GetOrCreateVariable(key);
        // The frame's group step ran the same rule on the same key a moment ago; running it twice
        // would skip the first frame's "0" of an empty variable.
        const bool firstMeeting = m_availabilityKeys.insert(key).second;
        // Trace: a new empty key becomes "0" on the first call; on later calls it becomes "0" or
        // "1" from the group's hidden flag, while a non-empty key met for the first time is left
        // unchanged for that call.
        if (available.empty()) {
            available = "0";
        } else if (!firstMeeting) {
            available = group.IsHiddenFromList() ? "0" : "1";
        }
    }
}

} // namespace TheGame
