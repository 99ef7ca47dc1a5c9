/*
 * Handles the level's clicks and the per-frame work around them: the cursor and navigation text,
 * drop-zone hover, the rapid-click penalty and the held inventory item. ClassifyLayerUnderCursor
 * sets three flags that OnClick and UpdateDropZones read later in the same frame. OnClick takes
 * one of three paths: hidden-object lists present, an item held, or no item held. It then runs a
 * shared tail for go_to layers and click scripts. OnClick leaves its verdict in m_itemClickResult,
 * and UpdateHeldItem turns that into returning or applying the item. Widgets come through the HUD,
 * so most steps skip what a null HUD, UI, inventory or text tool lacks.
 */
#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/core/BoundingBox.h"
#include "engine/core/MessageManager.h"
#include "engine/core/Random.h"
#include "engine/core/TextTools.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/platform/Controls.h"
#include "game/play/hud/HUDManager.h"
#include "game/play/hud/HintArrowsManager.h"
#include "game/play/hud/UI.h"
#include "game/play/inventory/Inventory.h"
#include "game/play/itemlist/GroupsDisplayList.h"
#include "game/play/level/GameLogic.h"
#include "game/play/level/GameLogicVariableManager.h"
#include "game/session/GUIGameCursor.h"
#include "game/session/GameVariables.h"
#include "gametools/GameSoundManager.h"
#include "gametools/Sprite2D.h"
#include "gametools/xml/XMLNode.h"
#include "guitools/GUITextTool.h"
#include "quest/CommentManager.h"
#include "quest/Diary.h"
#include "quest/DifficultySettings.h"
#include "quest/DropZone.h"
#include "quest/GroupManager.h"
#include "quest/HintSystem.h"
#include "quest/Map.h"
#include "quest/MiniGameBase.h"
#include "quest/MiniGameState.h"
#include "quest/RapidClickManager.h"
#include "quest/SubscreenManager.h"
#include "scene/SceneLayer.h"
#include "scene/ScenePlayer.h"
#include "scene/SceneVariableManager.h"

namespace TheGame {

using namespace LumoraEngine;

namespace {

// Passed to every ShowComment call as the comment's display time.
constexpr f32 kCommentTime = 3.0f;
// Close delay given to the inventory slide each time its open state changes.
constexpr f32 kSlideCloseDelay = 1.5f;
constexpr const char* kDefaultCursor = "default";
// Misuse comment ids are this folder plus the item and zone names, or plus "default" as the
// fallback.
constexpr const char* kMisuseComments = "gameplay/comments/item_misuse/";
constexpr const char* kRapidClickComments = "gameplay/comments/rapid_clicks";

// Empty when the layer or its XML element is null; otherwise whatever GetAttribute leaves in the
// value.
std::string Attribute(const SceneTools::SceneLayer* layer, const char* name)
{
    std::string value;
    if (layer != nullptr && layer->GetElement() != nullptr) {
        layer->GetElement()->GetAttribute(name, value);
    }
    return value;
}

// Script function names take the path with every "/" as "___".
std::string ScriptName(const std::string& prefix, std::string path)
{
    for (size_t at = path.find('/'); at != std::string::npos; at = path.find('/', at + 3)) {
        path.replace(at, 1, "___");
    }
    return prefix + path;
}

// Compares layer pointers, not names.
bool Contains(const std::vector<SceneTools::SceneLayer*>& layers, const SceneTools::SceneLayer* layer)
{
    return std::find(layers.begin(), layers.end(), layer) != layers.end();
}

// Falls back to the origin when there is no GUI manager.
Vector2 PointerPosition()
{
    const GUIManager* gui = GUIManager::Instance();
    return gui != nullptr ? gui->GetCursorPosition(0) : Vector2(0.0f, 0.0f);
}

} // namespace

// Does nothing when there is no UI or text tool; the id is looked up as a text before it is shown.
void GameLogic::ShowComment(const std::string& textId, bool dismissible)
{
    UI* ui = GetUI();
    if (ui != nullptr && m_texts != nullptr) {
        ui->ShowComment(m_texts->GetText(textId), kCommentTime, dismissible);
    }
}

// The flags are cleared first, so a frame with no layer under the cursor leaves all three false
// instead of carrying over the last layer's flags.
void GameLogic::ClassifyLayerUnderCursor(SceneTools::ScenePlayer* scene)
{
    m_alwaysAllowClicks = false;
    m_keepItem = false;
    m_noRapidClicks = false;
    const SceneTools::SceneLayer* layer = scene != nullptr ? scene->GetLayerUnderCursor() : nullptr;
    if (layer == nullptr) {
        return;
    }
    m_alwaysAllowClicks = Contains(m_alwaysAllowClickLayers, layer);
    m_keepItem = Contains(m_keepItemLayers, layer);
    m_noRapidClicks = Contains(m_noRapidClickLayers, layer);
}

// Reads the flags set by ClassifyLayerUnderCursor, so that step must run first in the frame. The
// hidden-object, held-item and no-item branches exclude one another, but all three reach the go_to
// and script tail below.
void GameLogic::OnClick(SceneTools::ScenePlayer* scene)
{
    SceneTools::SceneLayer* layer = scene->GetLayerUnderCursor();
    Inventory* inventory = GetInventory();
    UI* ui = GetUI();
    QuestEngine::CommentManager* comments = m_hud != nullptr ? m_hud->GetCommentManager() : nullptr;

    if (m_hasItemLists) {
        bool hit = false;
        bool closeLayer = false;
        // Every click on a layer logs that layer's full path.
        if (layer != nullptr && m_currentList < m_itemLists.size()) {
            const std::string& path = layer->GetFullPath();
            LogText(StringToWide(path));
            // Clicks on a close button's selection or on a nightveil layer are neither hits nor
            // misses, so they never count toward rapid clicks.
            closeLayer = path.find("close_button/selection") != std::string::npos ||
                         path.find("/nightveil") != std::string::npos;
            QuestEngine::GroupManager& list = *m_itemLists[m_currentList];
            QuestEngine::Group* group = list.FindGroupOfItem(layer->GetName());
            QuestEngine::Item* item = group != nullptr ? group->FindItem(layer->GetName()) : nullptr;
            const GroupsDisplayList* display = ui != nullptr && m_currentList < ui->GetItemLists().size()
                                                   ? ui->GetItemLists()[m_currentList].get()
                                                   : nullptr;
            const GroupTitleBase* title = group != nullptr && display != nullptr ? display->FindTitle(group) : nullptr;
            // An item only counts as a hit when its group has a title in the current list's
            // display. In wait-for-finish mode the item is not marked found here, but the pickup
            // still runs.
            if (item != nullptr && title != nullptr) {
                hit = true;
                if (!item->IsFound()) {
                    if (!list.IsWaitForFinishMode()) {
                        item->MarkFound();
                    }
                    PickUpHiddenObject(layer, scene);
                }
            }
        }
        bool miss = false;
        if (!hit && !closeLayer) {
            // A miss needs the default cursor, no dialog, no black stripes and a pointer away from
            // the UI. A click over a special cursor or the HUD is therefore never penalised.
            const std::string cursor = m_cursor != nullptr ? m_cursor->GetCurrentCursorName() : m_cursorState;
            miss = cursor == kDefaultCursor && !m_dialogRunning && Var(VarShowBlackStripes).empty() && !IsMouseOverUI();
        }
        if (miss) {
            // The rapid-click count and the bad-click sound are skipped only for a no-rapid-clicks
            // layer whose cursor is not "finger".
            if (!(m_noRapidClicks && (layer == nullptr || layer->GetCursorName() != "finger"))) {
                if (m_rapidClicks != nullptr && !IsPenaltyPlaying()) {
                    m_rapidClicks->AddClick();
                }
                if (m_sounds != nullptr) {
                    m_sounds->PlaySound("sounds/ho_bad_click");
                }
            }
            const Vector2 pointer = PointerPosition();
            const GUIManager* gui = GUIManager::Instance();
            const Vector2 screen = gui != nullptr ? gui->GetVirtualSize() : Vector2(0.0f, 0.0f);
            // The misclick variable for this place is only set while the pointer lies inside the
            // virtual screen, edges included.
            if (pointer.x >= 0.0f && pointer.y >= 0.0f && pointer.x <= screen.x && pointer.y <= screen.y) {
                m_variables->SetVariable(GameVars::kMissclickedOnPrefix + m_place, "1");
            }
            m_misclicked = true;
        } else if (m_rapidClicks != nullptr) {
            m_rapidClicks->Reset();
        }
    } else if (IsItemTaken()) {
        std::wstring comment;
        const std::string item = inventory->GetSelectedItemName();
        bool misuse = false;
        if (!m_alwaysAllowClicks) {
            // Zones are tested from last to first, so a later zone wins over an earlier one that
            // overlaps it.
            for (size_t i = m_dropZones.size(); i-- > 0;) {
                // Stops scanning once a misuse has produced a zone-specific comment; a misuse
                // without one keeps looking for a zone that accepts the item.
                if (misuse && !comment.empty()) {
                    break;
                }
                const QuestEngine::DropZone& zone = *m_dropZones[i];
                if (!zone.HitTest(inventory->GetSelectedItemSprite(), scene)) {
                    continue;
                }
                const std::string& zoneName = zone.GetLayerName();
                // The zone must both list the item and let the inventory apply it there. The use
                // variable "<prefix><item>-<zone>" is then set to "check_0".
                if (zone.AcceptsItem(item) && inventory->CanApplySelectedItemOn(zoneName)) {
                    m_variables->SetVariable(GameVars::kUsePrefix + item + "-" + zoneName, "check_0");
                    // Sound precedence is the item's sound for this zone, then the item's general
                    // sound, then the puzzle-solved sound.
                    std::string sound = inventory->GetSelectedItemZoneSound(zoneName);
                    if (sound.empty()) {
                        sound = inventory->GetSelectedItemSound();
                    }
                    if (sound.empty()) {
                        sound = "sounds/ho_puzzle_solved";
                    }
                    if (m_sounds != nullptr) {
                        m_sounds->PlaySound(sound);
                    }
                    bool animated = false;
                    inventory->MarkSelectedItemDropZoneUsed(zoneName, animated);
                    m_itemAppliedAnimated = animated;
                    m_itemClickResult = ItemClickUsed;
                    // Only the zone name has its slashes replaced: item "key" on zone "door" calls
                    // "ON_USE_key_ON_door".
                    CallScriptFunctionEverywhere(ScriptName("ON_USE_" + item + "_ON_", zoneName));
                    if (m_hints != nullptr) {
                        m_hints->OnItemApplied(item, zone.GetLayerPath());
                    }
                    break;
                }
                // For item "key" and zone "door" this is "gameplay/comments/item_misuse/key/door".
                const std::string specific = kMisuseComments + item + "/" + zoneName;
                if (comments != nullptr && comments->HasComments(specific)) {
                    comment = comments->GetRandomComment(specific);
                }
                misuse = true;
                m_itemClickResult = ItemClickReturn;
            }
        }
        // Only a misuse falls back to the "default" misuse comments. A click that hit no zone
        // shows no comment.
        if (m_itemClickResult != ItemClickUsed) {
            if (misuse) {
                const std::string fallback = std::string(kMisuseComments) + "default";
                if (comment.empty() && comments != nullptr && comments->HasComments(fallback)) {
                    comment = comments->GetRandomComment(fallback);
                }
                if (ui != nullptr && !comment.empty()) {
                    ui->ShowComment(comment, kCommentTime, true);
                }
            }
            // Over the inventory panel or on a keep-item layer, a click that hit no zone leaves
            // the result unchanged, so the item stays held.
            if (!IsMouseOverPanel() && !m_keepItem) {
                m_itemClickResult = ItemClickReturn;
            }
        }
    } else {
        m_itemClickResult = ItemClickNoItem;
        if (layer != nullptr) {
            const auto known = [&](const std::string& name) {
                return inventory != nullptr ? inventory->HasItemInfo(name) : IsInventoryItem(name);
            };
            std::string given;
            const std::string named = Attribute(layer, "inventory_item");
            if (!named.empty()) {
                // A layer naming an inventory item that the inventory, or the item file, does not
                // know stops the game through a fatal log.
                if (!known(named)) {
                    LogFatalText(StringToWide("Layer '" + layer->GetFullPath() + "': Inventory item '" + named +
                                              "' does not exist!"));
                }
                given = named;
            }
            // A layer whose own name is a known item gives that item, even over its inventory_item
            // attribute.
            if (known(layer->GetName())) {
                given = layer->GetName();
            }
            const std::string comment = Attribute(layer, "comment");
            if (!comment.empty()) {
                ShowComment("gameplay/comments/scenes/" + m_place + "/" + comment, true);
            }
            const std::string subscreen = Attribute(layer, "subscreen");
            if (!subscreen.empty()) {
                m_pendingSubscreen = subscreen;
            }
            // The given item's layer is hidden, made fully transparent and disabled, then recorded
            // as collected under the current scene. The same layer cannot give the item twice.
            if (!given.empty()) {
                if (inventory != nullptr) {
                    inventory->AddItemViaPopup(given);
                    inventory->ShowGiveItemPopup();
                }
                if (GameTools::Sprite2D* sprite = layer->GetSprite()) {
                    sprite->SetAlpha(0.0f);
                    sprite->SetVisible(false);
                }
                layer->SetEnabled(false);
                if (m_rapidClicks != nullptr) {
                    m_rapidClicks->Reset();
                }
                MarkLayerCollected(layer->GetFullPath(), m_currentSceneName);
                if (m_hints != nullptr) {
                    m_hints->OnItemCollected(given);
                }
            }
        }
    }

    // The tail runs only on a layer with scene input enabled, and only while a subscreen is open
    // or the blur variable is empty.
    if (layer == nullptr || !scene->IsInputEnabled() ||
        !(m_subscreens->IsAnyOpen() || m_variables->GetVariable(GameVars::kBlurActive).empty())) {
        return;
    }
    // A go_to layer leaves the place with its optional sound. Returning here skips the click
    // script and the hint notification.
    const std::string goTo = Attribute(layer, "go_to");
    if (!goTo.empty()) {
        m_logicVariables->SetValue(VarPlayLeaveSceneSound, Attribute(layer, "go_to_sound"));
        GoToPlace(goTo);
        return;
    }
    const std::string function = ScriptName("ON_CLICK_", layer->GetFullPath());
    if (scene->HasScriptFunction(function)) {
        scene->CallScriptFunction(function);
    }
    if (m_hints != nullptr) {
        m_hints->OnLayerClicked(layer->GetFullPath(), m_currentSceneName);
    }
}

// Gear feedback only happens outside hidden-object lists, or after the last list, with an item
// held and no always-allow layer under the cursor. Zones with no accepted items never count as a
// hit.
void GameLogic::UpdateDropZones(SceneTools::ScenePlayer* scene)
{
    Inventory* inventory = GetInventory();
    bool hit = false;
    if ((!m_hasItemLists || m_lastListReached) && IsItemTaken() && !m_alwaysAllowClicks) {
        for (size_t i = m_dropZones.size(); i-- > 0 && !hit;) {
            const QuestEngine::DropZone& zone = *m_dropZones[i];
            hit = !zone.GetAcceptedItems().empty() && zone.HitTest(inventory->GetSelectedItemSprite(), scene);
        }
    }
    // The custom-cursor variable is written every frame; the inventory's gears are only driven
    // while the cursor is custom.
    const bool custom = m_cursor != nullptr && m_cursor->IsCustom();
    m_logicVariables->SetValue(VarCustomCursorState, custom ? "1" : "0");
    if (custom && inventory != nullptr) {
        inventory->SetGearsWanted(hit);
    }
}

// The cursor source follows a fixed priority: pause (default cursor, shown), then UI or inventory
// panel, diary, map, jigsaw, a mini-game with its own cursor, a held item (hidden), the scene, and
// finally the fallback.
void GameLogic::UpdateNavigationText(SceneTools::ScenePlayer* scene, bool paused)
{
    const Inventory* inventory = GetInventory();
    const UI* ui = GetUI();
    const QuestEngine::Diary* diary = m_hud != nullptr ? m_hud->GetDiary() : nullptr;
    const QuestEngine::Map* map = m_hud != nullptr ? m_hud->GetMap() : nullptr;
    GUITextLabel* label = m_hud != nullptr ? dynamic_cast<GUITextLabel*>(m_hud->GetLocationName()) : nullptr;
    const bool cursorAllowed = Var(VarHideCursor).empty();

    std::string name = kDefaultCursor;
    bool shown = true;
    std::string navigation;
    if (paused) {
    } else if (IsMouseOverUI() || IsMouseOverPanel()) {
        if (IsMouseOverPanel()) {
            name = inventory->GetCursorName();
            shown = inventory->IsCursorActive();
        } else {
            name = ui->GetScenePlayer() != nullptr ? ui->GetScenePlayer()->GetCursorName() : kDefaultCursor;
        }
    } else if (m_frame.diaryOpen && diary != nullptr) {
        name = diary->GetCursorName();
    } else if (m_frame.mapOpen && map != nullptr) {
        name = map->GetCursorName();
    } else if (m_hoPuzzle != nullptr) {
        name = m_hoPuzzle->GetCursorName();
        shown = m_hoPuzzle->IsCursorVisible();
    } else if (m_currentMiniGame != nullptr && m_currentMiniGame->UsesOwnCursor()) {
        // A mini-game with its own cursor but an empty cursor name keeps the default cursor and
        // its visibility.
        if (!m_currentMiniGame->GetCursorName().empty()) {
            name = m_currentMiniGame->GetCursorName();
            shown = m_currentMiniGame->IsCursorVisible();
        }
    } else if (IsItemTaken()) {
        shown = false;
    } else if (scene != nullptr && scene->IsInputEnabled()) {
        name = scene->GetCursorName();
        shown = cursorAllowed;
        if (label != nullptr) {
            navigation = Attribute(scene->GetLayerUnderCursor(), "navigation_text");
        }
    } else {
        shown = cursorAllowed;
    }
    // A source that reports an empty name falls back to the default cursor.
    if (name.empty()) {
        name = kDefaultCursor;
    }
    m_cursorState = name;
    if (m_cursor != nullptr) {
        m_cursor->SetCursor(name);
        m_cursor->SetVisible(shown);
    }
    const Vector2 pointer = PointerPosition();
    // The coordinates are truncated to whole numbers: a pointer at 512.7 is stored as "512".
    m_variables->SetVariable(GameVars::kCursorX, std::to_string(static_cast<i32>(pointer.x)));
    m_variables->SetVariable(GameVars::kCursorY, std::to_string(static_cast<i32>(pointer.y)));
    if (label == nullptr) {
        return;
    }
    // Without navigation text the scene-name variable is emptied, and the label text and width are
    // left untouched.
    if (navigation.empty()) {
        m_variables->SetVariable("scene_name", "");
        return;
    }
    if (m_texts != nullptr) {
        label->SetText(m_texts->GetText("gameplay/map/location_titles/" + navigation));
    }
    m_variables->SetVariable("scene_name", navigation);
    char width[64];
    // The label's full width is twice its half size, written with six decimals: a half width of
    // 120.5 gives "241.000000".
    std::snprintf(width, sizeof(width), "%.6f", static_cast<double>(label->PrepareText().GetHalfSize().x * 2.0f));
    m_variables->SetVariable("scene_name_long", width);
}

void GameLogic::UpdateRapidClickPenalty()
{
    UI* ui = GetUI();
    if (m_rapidClicks != nullptr) {
        m_rapidClicks->Update(m_frame.paused);
        // The penalty only fires when the run is rapid, no item is held, no give-item popup, diary
        // or jigsaw is open, and the difficulty's hidden-object penalty is on.
        if (m_rapidClicks->IsRapid() && !IsItemTaken() && !IsGiveItemPopupOpen() && !m_frame.diaryOpen &&
            m_hoPuzzle == nullptr && GetSettings().hiddenObjectPenalty != 0) {
            // Without texts under the comment folder the penalty runs without a comment.
            std::vector<std::string> ids;
            if (m_texts != nullptr) {
                m_texts->GetTextIdsUnder(kRapidClickComments, ids);
            }
            if (!ids.empty()) {
                // One comment id under the rapid-click folder is picked at random and shown as a
                // comment the player cannot dismiss.
                const u32 pick = RandomInt(static_cast<u32>(ids.size()));
                if (ui != nullptr) {
                    ui->ShowComment(m_texts->GetText(std::string(kRapidClickComments) + "/" + ids[pick]), kCommentTime,
                                    false);
                }
            }
            m_variables->SetVariable(GameVars::kShowPenalty, "1");
            if (ui != nullptr && !ui->IsRapidClickPenaltyPlaying()) {
                ui->StartRapidClickPenalty();
            }
            // The run is reset at once, so the same clicks cannot start a second penalty.
            m_rapidClicks->Reset();
        }
    }
    // The penalty variable stays set only while the penalty plays; afterwards it is cleared every
    // frame.
    if (!IsPenaltyPlaying()) {
        m_variables->SetVariable(GameVars::kShowPenalty, "");
    }
}

// Consumes the m_itemClickResult that OnClick left for this frame. The checks run in order: the
// MOUSE2 key, then used, returned, and a plain drop request.
void GameLogic::UpdateHeldItem()
{
    Inventory* inventory = GetInventory();
    if (inventory == nullptr) {
        ClearVar(VarDropItemAfterUse);
        return;
    }
    const bool paused = m_frame.paused;
    if (inventory->IsItemTaken() && !paused) {
        const Controls* controls = Controls::Instance();
        if (controls != nullptr && controls->IsKeyPressed("MOUSE2")) {
            inventory->ReturnSelectedItem();
        } else if (m_itemClickResult == ItemClickUsed) {
            inventory->ApplySelectedItem(!Var(VarDropItemAfterUse).empty(), m_itemAppliedAnimated);
        } else if (m_itemClickResult == ItemClickReturn) {
            inventory->ReturnSelectedItemFading();
        } else if (m_itemClickResult == ItemClickNone && !Var(VarDropItem).empty()) {
            inventory->ReturnSelectedItem();
            ClearVar(VarDropItem);
        }
    }
    // Cleared every frame, so drop-after-use only affects the frame in which it was set.
    ClearVar(VarDropItemAfterUse);

    const bool stripes = !Var(VarShowBlackStripes).empty();
    const bool popUp = inventory->IsGiveItemPopupOpen();
    const bool outsideHiddenObjects = !m_hasItemLists || m_lastListReached;
    const bool openRequest = !Var(VarOpenInventory).empty();
    // The inventory slide is only driven outside hidden-object lists. A dialog, black stripes, the
    // diary, a hint arrow or a hidden inventory force it closed; otherwise an open request opens
    // it.
    if (outsideHiddenObjects) {
        const HintArrowsManager* arrows = m_hud->GetHintArrowsManager();
        const bool arrowShown = arrows != nullptr && arrows->IsShowing();
        bool open = inventory->IsSlideOpen();
        if (m_dialogRunning || stripes || m_frame.diaryOpen || arrowShown || !inventory->IsVisible()) {
            open = false;
        } else if (openRequest) {
            open = true;
        }
        // The slide timer and close delay are reset only when the open state actually changes.
        if (open != inventory->IsSlideOpen()) {
            inventory->SetSlideOpen(open);
            inventory->SetSlideTimer(0.0f);
            inventory->SetCloseDelay(kSlideCloseDelay);
        }
    }
    inventory->SetClicksEnabled(Var(VarLockScene).empty() && !m_frame.diaryOpen && !m_frame.mapOpen && !popUp);
    inventory->SetPointerSlideEnabled(outsideHiddenObjects && !m_dialogRunning && !stripes && !m_frame.diaryOpen &&
                                      !inventory->IsItemTaken() && !popUp && !openRequest);
    inventory->SetGiveItemPopupEnabled(!paused && !m_frame.diaryOpen);
    // The inventory is visible only in levels without hidden-object lists.
    inventory->SetVisible(!m_hasItemLists);
    inventory->SetShown(!IsMiniGameInPlay() && Var(VarHideUi).empty() && !m_dialogRunning && !stripes);
    inventory->Update(paused || m_frame.diaryOpen);
    // Pausing, hiding the inventory, or opening the diary or map returns any held item.
    if (inventory->IsItemTaken() && (paused || !inventory->IsVisible() || m_frame.diaryOpen || m_frame.mapOpen)) {
        inventory->ReturnSelectedItem();
    }
}

} // namespace TheGame
