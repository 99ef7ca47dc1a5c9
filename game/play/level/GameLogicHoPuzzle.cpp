/*
 * Runs the hidden-object jigsaw puzzle that can take the place of the item list. Each frame,
 * UpdateHoPuzzle updates the running HoPuzzle::Puzzle and turns each earned piece into found
 * items. Once the puzzle completes, it stores the puzzle's state in the profile and drops it. A
 * puzzle is created only while the VarHoAlternativeMinigameActive logic variable is non-empty. It
 * is restored from the profile unless the reset game variable reads "1". EarnedGroup decides which
 * items an earned piece collects, and the remaining count given to a new puzzle follows the same
 * list-mode split.
 */
#include <vector>

#include "framework/LevelManagerBase.h"
#include "game/play/hud/HUDManager.h"
#include "game/play/hud/UI.h"
#include "game/play/itemlist/GroupTitle.h"
#include "game/play/itemlist/GroupsDisplayList.h"
#include "game/play/level/GameLogic.h"
#include "game/play/level/GameLogicVariableManager.h"
#include "game/play/puzzle/HoPuzzle.h"
#include "game/session/GameVariables.h"
#include "game/session/Profile.h"
#include "quest/GroupManager.h"
#include "scene/SceneVariableManager.h"

namespace TheGame {

using namespace LumoraEngine;

namespace {

constexpr const char* kPuzzleReset = GameVars::kIsPuzzleCanBeReset;
// List mode in which the puzzle works through one group, one item at a time; any other mode counts
// whole groups.
constexpr i32 kSingleGroupMode = 1;

// The items an earned jigsaw item gives: in single-group mode the first remaining item of the first
// unfinished group, otherwise every remaining item of a random visible group with items left.
QuestEngine::Group* EarnedGroup(const QuestEngine::GroupManager& list, const GroupsDisplayList& display,
                                std::vector<QuestEngine::Item*>& items)
{
    if (list.GetListMode() == kSingleGroupMode) {
        QuestEngine::Group* group = list.GetFirstUnfinishedGroup();
        if (group != nullptr && group->GetFirstRemainingItem() != nullptr) {
            items.push_back(group->GetFirstRemainingItem());
        }
        // The group is returned even when it has no remaining item, so the caller relies on the
        // empty item vector alone to see that nothing was given.
        return group;
    }
    QuestEngine::Group* group = display.GetRandomRemainingGroup();
    for (u32 i = 0; group != nullptr && i < group->GetItemCount(); ++i) {
        if (QuestEngine::Item* item = group->GetItem(i); item != nullptr && !item->IsFound()) {
            items.push_back(item);
        }
    }
    return group;
}

} // namespace

void GameLogic::UpdateHoPuzzle()
{
    UI* ui = m_hud != nullptr ? m_hud->GetUI() : nullptr;
    GroupsDisplayList* display = nullptr;
    // The UI display lists and the logic lists are indexed alike, so both are bounds-checked. If
    // either is too short, display stays null and the method stops after the puzzle update.
    if (ui != nullptr && m_currentList < ui->GetItemLists().size() && m_currentList < m_itemLists.size()) {
        display = ui->GetItemLists()[m_currentList].get();
    }
    if (m_hoPuzzle != nullptr) {
        // The puzzle is updated before the display check, so it keeps animating with no item list
        // shown. It counts as paused while the game is paused or the diary or map is open.
        m_hoPuzzle->Update(m_frame.paused || m_frame.diaryOpen || m_frame.mapOpen);
    }
    if (display == nullptr) {
        return;
    }
    QuestEngine::GroupManager& list = *m_itemLists[m_currentList];
    std::string& active = *m_logicVariables->GetVariable(VarHoAlternativeMinigameActive);
    // An emptied list ends the puzzle without storing its state, unlike the completed case further
    // down.
    if (list.GetRemainingItemCount() == 0) {
        m_hoPuzzle.reset();
        active.clear();
    }

    if (m_hoPuzzle != nullptr) {
        if (m_hoPuzzle->IsItemEarned()) {
            std::vector<QuestEngine::Item*> items;
            QuestEngine::Group* group = EarnedGroup(list, *display, items);
            // Nothing left to give: the earned item waits for the next frame.
            if (!items.empty()) {
                for (QuestEngine::Item* item : items) {
                    CollectHiddenObjectAnimated(*item);
                    item->MarkFound();
                }
                GroupTitleBase* title = display->FindTitle(group);
                m_hoPuzzle->SendFireflies(title != nullptr ? title->GetScreenPosition() : Vector2(0.0f, 0.0f));
                if (title != nullptr) {
                    title->OnGroupChanged();
                }
                // The puzzle is completed only when every group is finished. In single-group mode,
                // that takes one earned piece per remaining item.
                if (list.GetUnfinishedGroupCount() == 0) {
                    m_hoPuzzle->Complete();
                }
            }
        }
        // Storing waits while the game is paused, so a puzzle completed during a pause is saved
        // and dropped on the first unpaused frame.
        if (!m_frame.paused && m_hoPuzzle->IsCompleted()) {
            m_profile->StoreAlternativeMinigameState(*m_hoPuzzle, m_place);
            m_hoPuzzle.reset();
            active.clear();
        }
        return;
    }

    if (active.empty() || m_frame.paused) {
        return;
    }
    // Reached only when no puzzle exists, the active flag is set and the game is not paused.
    m_hoPuzzle = std::make_unique<HoPuzzle::Puzzle>(m_gameKeeper, m_texts, m_variables, m_sounds,
                                                        m_hud->GetTopWindow(), m_level->element);
    // A "1" is used up once: the flag is emptied and the new puzzle starts without its stored
    // state.
    if (m_variables->GetVariable(kPuzzleReset) == "1") {
        m_variables->SetVariable(kPuzzleReset, "");
    } else {
        m_profile->RestoreAlternativeMinigameState(*m_hoPuzzle, m_place);
    }
    const QuestEngine::Group* first = list.GetFirstUnfinishedGroup();
    // Example: in single-group mode, a first unfinished group with 3 unfound items gives 3. In
    // other modes, 4 unfinished groups give 4, one per earned piece, since each piece there
    // empties a whole group.
    m_hoPuzzle->SetRemainingItems(list.GetListMode() == kSingleGroupMode
                                          ? (first != nullptr ? first->GetRemainingItemCount() : 0)
                                          : list.GetUnfinishedGroupCount());
}

} // namespace TheGame
