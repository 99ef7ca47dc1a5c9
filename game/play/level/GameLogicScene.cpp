/*
 * Runs the per-frame scene and HUD logic. Each frame it picks the scene that takes input, answers
 * the hint and skip buttons and feeds the HUD. It also opens inventory close-ups, flies collection
 * pieces and drives the camera animation. Most steps read requests the scripts leave in logic
 * variables through Var and empty them with ClearVar once handled, so each request acts once.
 * UpdateCurrentScene sets m_currentScene and m_currentSceneName, which the hint, collection-piece
 * and animation code read. Hints are drawn as rune rings through UI::AddHintRunes, and
 * AddHintSlotRing marks an inventory slot the same way.
 */
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/engine/Console.h"
#include "engine/gui/GUIWindow.h"
#include "engine/platform/Controls.h"
#include "game/play/extras/CollectedPiecesSet.h"
#include "game/play/extras/CollectionPiece.h"
#include "game/play/hud/HUDManager.h"
#include "game/play/hud/HintArrowsManager.h"
#include "game/play/hud/MiniGameDescription.h"
#include "game/play/hud/UI.h"
#include "game/play/inventory/Inventory.h"
#include "game/play/inventory/InventorySubscreenManager.h"
#include "game/play/level/GameLogic.h"
#include "game/play/level/GameLogicVariableManager.h"
#include "game/session/GameVariables.h"
#include "gametools/Sprite2D.h"
#include "gametools/xml/XMLNode.h"
#include "quest/Achievements.h"
#include "quest/DifficultySettings.h"
#include "quest/HiddenObjectsHintManager.h"
#include "quest/HintSystem.h"
#include "quest/MiniGameBase.h"
#include "quest/MiniGameState.h"
#include "quest/MiniGamesManager.h"
#include "quest/QuestGraph.h"
#include "quest/QuestVariables.h"
#include "quest/Subscreen.h"
#include "quest/SubscreenManager.h"
#include "scene/SceneCameraAnimation.h"
#include "scene/SceneLayer.h"
#include "scene/ScenePlayer.h"
#include "scene/ScenePlayersGroup.h"
#include "scene/SceneVariableManager.h"

namespace TheGame {

using namespace LumoraEngine;

namespace {

// Added to a layer sprite's half diagonal so the ring clears the sprite's corners.
constexpr f32 kLayerRingMargin = 8.0f;
// Slot rings use a fixed radius and a fixed screen height; only the x coordinate comes from the
// slot.
constexpr f32 kSlotRingRadius = 30.0f;
constexpr f32 kSlotRingHeight = 45.0f;
// Seconds the inventory stays slid open after a hint scrolls it to an item.
constexpr f32 kHintCloseDelay = 3.0f;
// Inventory close-up names are this 4-character prefix followed by the item name, which substr(4)
// recovers.
constexpr const char* kCloseUpPrefix = "iss_";

// Radius of the circle through a rectangle's corners. For example, 60 by 80 gives sqrt(3600 +
// 6400) = 100, halved to 50.
f32 HalfDiagonal(f32 width, f32 height) { return std::sqrt(width * width + height * height) * 0.5f; }

} // namespace

void GameLogic::UpdateCurrentScene()
{
    m_currentScene = m_mainScene;
    // A regular subscreen takes precedence over an inventory close-up when both report a current
    // one.
    QuestEngine::Subscreen* open = m_subscreens->GetCurrent();
    if (open == nullptr) {
        open = m_inventorySubscreens->GetCurrent();
    }
    if (open != nullptr) {
        m_currentScene = open->GetScenePlayer();
        // Input to the main scene, and to the parent of a nested subscreen, is switched off, so
        // clicks reach the open subscreen rather than the scenes under it.
        m_mainScene->SetInputEnabled(false);
        if (open->GetParent() != nullptr) {
            open->GetParent()->GetScenePlayer()->SetInputEnabled(false);
        }
        m_currentSceneName = open->GetName();
    } else {
        m_mainScene->SetInputEnabled(true);
        m_currentSceneName = m_place;
    }
    // Published so the scripts can tell which scene is in front.
    m_logicVariables->SetValue(VarCurrentScene, m_currentSceneName);
}

void GameLogic::PublishAchievementState()
{
    if (m_achievements != nullptr) {
        m_variables->SetVariable(GameVars::kNewAchievementsState, m_achievements->GetStateString());
    }
}

void GameLogic::UpdateMiniGames()
{
    UI* ui = GetUI();
    const Console* console = Console::Instance();
    const Controls* controls = Controls::Instance();
    // With console cheat mode on, holding F2 acts like pressing whichever of the skip or hint
    // buttons the branch below checks.
    const bool cheat = console != nullptr && console->IsCheatModeOn() && controls != nullptr &&
                       controls->IsKeyPressed("F2");
    const DifficultySettings& settings = GetSettings();

    if (m_currentMiniGame != nullptr && !m_currentMiniGame->IsCompleted() && m_currentMiniGame->IsInPlay()) {
        // No hint is handled while a mini-game is in play.
        if (!((ui != nullptr && ui->IsSkipButtonPushed()) || cheat)) {
            return;
        }
        // A zero skipEnabled refuses the skip and shows a comment instead.
        if (settings.skipEnabled == 0) {
            ShowComment("gameplay/ui/skip_unavailable", true);
            return;
        }
        const std::string name = m_currentMiniGame->GetName();
        if (cheat) {
            // A cheat skip also sets the scene's mini-game completion variable and the two
            // achievement variables, which a button skip leaves untouched.
            m_currentScene->SetVariable(QuestEngine::QuestVars::kCompleteMiniGamePrefix + name, "1");
            m_variables->SetVariable(QuestEngine::QuestVars::kAchievementEarnedNoSkipOnMg, "1");
            m_variables->SetVariable(QuestEngine::QuestVars::kAchievementEarnedNoSkipOnMgId, name);
        }
        m_miniGames->RequestSkip();
        if (ui != nullptr) {
            ui->SetSkipUsed();
        }
        if (m_hints != nullptr) {
            m_hints->OnMiniGameCompleted(name);
        }
        return;
    }

    if (!((ui != nullptr && ui->IsHintButtonPushed()) || cheat)) {
        return;
    }
    if (settings.hintEnabled == 0) {
        ShowComment("gameplay/ui/hint_unavailable", true);
        return;
    }
    // Levels with item lists use hidden-object hints and return here. Quest hints below run only
    // on levels without item lists.
    if (m_hasItemLists) {
        // Once the last list is reached, the hint button does nothing.
        if (m_lastListReached) {
            return;
        }
        if (m_hoPuzzle != nullptr) {
            std::vector<QuestEngine::HintRectangle> rectangles;
            m_hoPuzzle->GetHintRectangles(rectangles);
            for (const QuestEngine::HintRectangle& r : rectangles) {
                if (ui != nullptr) {
                    // Each puzzle rectangle becomes a ring at its centre through its corners. For
                    // example, 40 by 30 at (100, 200) gives centre (120, 215) and radius 25.
                    ui->AddHintRunes(Vector2(r.x + r.width * 0.5f, r.y + r.height * 0.5f), HalfDiagonal(r.width, r.height),
                                     m_hud->GetTopWindow());
                }
            }
            if (ui != nullptr) {
                ui->SetHintUsed(settings.hiddenObjectHintTime);
            }
        } else if (m_hoHints != nullptr) {
            const QuestEngine::HiddenObjectHint* hint = m_hoHints->GetHint(m_currentSceneName);
            if (hint != nullptr && ui != nullptr) {
                ui->ClearHintRunes();
                for (const QuestEngine::HintPoint& place : hint->places) {
                    ui->AddHintRunes(place.point, place.radius, m_currentScene->GetOverlayWindow());
                }
                // Only a hint flagged isWasted calls SetHintUsed.
                if (hint->isWasted) {
                    ui->SetHintUsed(settings.hiddenObjectHintTime);
                }
            }
        }
        // Cheat hints leave the per-place hint-used variable unset.
        if (!cheat) {
            m_variables->SetVariable(GameVars::kHintUsedOnPrefix + m_place, "1");
        }
        return;
    }

    if (m_hints == nullptr) {
        return;
    }
    QuestEngine::HintTarget target;
    m_hints->GetHint(m_currentSceneName, target);
    m_variables->SetVariable(GameVars::kHintUsedOnQuestScene, "1");
    m_variables->SetVariable(GameVars::kHintUsedOnQuestSceneName, m_currentSceneName);
    if (ui == nullptr) {
        return;
    }
    HintArrowsManager* arrows = m_hud->GetHintArrowsManager();
    // Rings go on the open subscreen's overlay only when a regular subscreen is open; with an
    // inventory close-up or nothing open, they go on the HUD's top window.
    GUIWindow* ringParent = m_subscreens->IsAnyOpen() ? m_currentScene->GetOverlayWindow() : m_hud->GetTopWindow();
    bool first = true;
    size_t start = 0;
    // target.layer holds '|'-separated names. The <= bound lets the piece after the last '|' be
    // read, and empty pieces are skipped. For example, "door|key" yields "door" (start becomes 5),
    // then "key" (end becomes 8, start 9, loop ends).
    while (start <= target.layer.size()) {
        size_t end = target.layer.find('|', start);
        if (end == std::string::npos) {
            end = target.layer.size();
        }
        const std::string part = target.layer.substr(start, end - start);
        start = end + 1;
        if (part.empty()) {
            continue;
        }
        SceneTools::SceneLayer* layer = m_currentScene->FindLayer(part);
        if (layer != nullptr && layer->GetSprite() != nullptr) {
            const GameTools::Sprite2D* sprite = layer->GetSprite();
            const Vector2 size = sprite->GetSize();
            Vector2 centre = sprite->GetAbsolutePosition() + size * 0.5f;
            f32 radius = HalfDiagonal(size.x, size.y) + kLayerRingMargin;
            std::string cursor;
            if (layer->GetElement() != nullptr) {
                layer->GetElement()->GetAttribute("cursor", cursor);
            }
            if (!cursor.empty() && arrows != nullptr) {
                // For arrow_back, the arrow is shown 50 below the centre. If it appears, the ring
                // becomes a large 650 ring centred 400 above.
                if (cursor == "arrow_back") {
                    if (arrows->ShowArrow(cursor, centre + Vector2(0.0f, 50.0f)) != nullptr) {
                        centre = centre - Vector2(0.0f, 400.0f);
                        radius = 650.0f;
                    }
                } else if (const GameTools::Sprite2D* arrow = arrows->ShowArrow(cursor, centre)) {
                    // For other cursors, the ring takes the arrow sprite's half diagonal, without
                    // the layer margin.
                    const Vector2 arrowSize = arrow->GetSize();
                    radius = std::sqrt(arrowSize.x * arrowSize.x + arrowSize.y * arrowSize.y) * 0.5f;
                }
            }
            // A wasting target marks the hint used and clears old runes only at the first found
            // layer, so every layer's ring stays. A non-wasting target clears before each layer,
            // leaving only the last layer's rings.
            if (target.waste) {
                if (first) {
                    ui->SetHintUsed(GetSettings().questHintTime);
                    ui->ClearHintRunes();
                }
            } else {
                ui->ClearHintRunes();
            }
            // first changes only once a layer is actually found, so unmatched names do not count
            // as the first.
            first = false;
            ui->AddHintRunes(centre, radius, ringParent);
            if (!target.inventoryItem.empty()) {
                AddHintSlotRing(target.inventoryItem);
            }
        } else if (m_inventorySubscreens->Find(part) != nullptr) {
            // An inventory close-up names its item after the "iss_" prefix; without it there is none.
            if (part.compare(0, 4, kCloseUpPrefix) == 0) {
                AddHintSlotRing(part.substr(4));
            } else {
                LogErrorText(L"Hint: inventory subscreen '" + StringToWide(part) + L"' names no item");
            }
        } else {
            LogErrorText(StringToWide("Dodive: Cannot find layer '" + part + "' to highlight!"));
        }
    }
}

void GameLogic::AddHintSlotRing(const std::string& item)
{
    Inventory* inventory = GetInventory();
    UI* ui = GetUI();
    if (inventory == nullptr || ui == nullptr) {
        return;
    }
    // The inventory is scrolled before the slot centre is read, so the ring lands on the slot's
    // scrolled position. The reset timer and the close delay keep the inventory open long enough
    // to see the ring.
    inventory->ScrollToItem(item);
    inventory->SetSlideOpen(true);
    inventory->SetSlideTimer(0.0f);
    inventory->SetCloseDelay(kHintCloseDelay);
    const Vector2 slot = inventory->GetItemSlotCenter(item);
    ui->AddHintRunes(Vector2(slot.x, kSlotRingHeight), kSlotRingRadius, m_hud->GetTopWindow());
}

void GameLogic::UpdateHUD()
{
    UI* ui = GetUI();
    if (ui != nullptr && ui->GetHUDState()) {
        // Buttons are enabled only when none of these holds: an item is held, black stripes are
        // shown, a dialog runs, the diary or map is open, hints are disabled, the give-item popup
        // is open, or the scene is locked.
        ui->SetButtonsEnabled(!IsItemTaken() && Var(VarShowBlackStripes).empty() && !m_dialogRunning &&
                              !m_frame.diaryOpen && !m_frame.mapOpen && Var(VarDisableHint).empty() &&
                              !IsGiveItemPopupOpen() && Var(VarLockScene).empty());
    }
    const bool inPlay = IsMiniGameInPlay();
    // The item list shows on item-list levels and during any mini-game in play. The description
    // and the skip button show only for a mini-game on a level without item lists.
    const bool listShown = m_hasItemLists || inPlay;
    const bool miniGameMode = !m_hasItemLists && inPlay;

    // The diary, collection piece and map are updated before the HUD and UI null check, so they
    // run even without a UI.
    UpdateDiary();
    CollectCollectionPiece();
    UpdateMap();
    if (m_hud == nullptr || ui == nullptr) {
        return;
    }
    if (m_hud->GetCollectedPieces() != nullptr) {
        m_hud->GetCollectedPieces()->TakeCollectedPiece();
    }

    ui->SetDescriptionShown(miniGameMode);
    if (m_currentMiniGame != nullptr && ui->GetDescription() != nullptr) {
        ui->GetDescription()->SetText(m_currentMiniGame->GetDescription());
    }
    ui->SetButtonMode(miniGameMode ? UI::SkipMode : UI::HintMode);
    ui->ShowItemList(listShown);
    ui->SetShown(Var(VarHideUi).empty() && Var(VarShowBlackStripes).empty() && !m_dialogRunning);
    ui->Update(m_frame);
    if (m_hud->GetHintArrowsManager() != nullptr) {
        m_hud->GetHintArrowsManager()->Update();
    }
}

void GameLogic::UpdateInventorySubscreens()
{
    Inventory* inventory = GetInventory();
    if (inventory == nullptr || inventory->GetInteractiveRequest().empty()) {
        return;
    }
    const std::string item = inventory->GetInteractiveRequest();
    // The request names an item, and its close-up is that name with the prefix; for example,
    // "lamp" opens "iss_lamp". The request is not cleared here, so the already-open check keeps it
    // from reopening every frame.
    const std::string name = kCloseUpPrefix + item;
    const QuestEngine::Subscreen* open = m_inventorySubscreens->GetCurrent();
    if (open != nullptr && open->GetName() == name) {
        return;
    }
    // Opening is blocked either by the logic variable or by a per-close-up variable named
    // kDisableOpenPrefix plus the close-up name.
    if (!Var(VarDisableOpenInventorySubscreen).empty() || !m_variables->GetVariable(GameVars::kDisableOpenPrefix + name).empty()) {
        return;
    }
    // Regular subscreens are closed and the current close-up's close event is fired first. The new
    // close-up then opens from its item's slot centre.
    m_subscreens->CloseAll();
    m_inventorySubscreens->FireCloseEventOfCurrent();
    const Vector2 point = inventory->GetItemSlotCenter(item);
    m_inventorySubscreens->Open(name, point.x, point.y, false);
}

void GameLogic::CollectCollectionPiece()
{
    // A new piece starts only when none is in flight, searching the current scene for the layer.
    // Clearing the layer variable afterwards makes the request start once.
    if (m_collectionPiece == nullptr && !Var(VarCollectCollectionPieceLayerName).empty()) {
        const std::string name = Var(VarCollectCollectionPieceLayerName);
        SceneTools::SceneLayer* layer = m_currentScene->FindLayer(name);
        if (layer == nullptr) {
            LogFatalText(StringToWide("Collecting collection piece: Cannot find layer " + name));
        }
        m_collectionPiece = std::make_unique<CollectionPiece>(layer, m_gameKeeper, m_currentScene->GetOverlayWindow());
        ClearVar(VarCollectCollectionPieceLayerName);
    }
    if (m_collectionPiece == nullptr) {
        return;
    }
    m_collectionPiece->Update();
    if (m_collectionPiece->IsFinished()) {
        m_collectionPiece->Finish();
        m_collectionPiece.reset();
        // The piece index is handed to the found variable, then cleared so the next piece starts
        // with none.
        m_logicVariables->SetValue(VarCollectionNewPieceFound, Var(VarCollectCollectionPieceIndex));
        ClearVar(VarCollectCollectionPieceIndex);
    }
}

void GameLogic::UpdateSceneAnimation()
{
    // Model, command and speed requests are applied in that order, so one frame can load a model
    // and command it.
    if (!Var(VarSceneAnimation).empty()) {
        m_cameraAnimation->SetModel(Var(VarSceneAnimation));
        ClearVar(VarSceneAnimation);
    }
    if (!Var(VarSceneAnimationState).empty()) {
        m_cameraAnimation->Command(Var(VarSceneAnimationState));
        ClearVar(VarSceneAnimationState);
    }
    if (!Var(VarSceneAnimationSpeed).empty()) {
        // strtod gives 0 for non-numeric text, so such a request sets the speed to 0.
        m_cameraAnimation->SetSpeed(static_cast<f32>(std::strtod(Var(VarSceneAnimationSpeed).c_str(), nullptr)));
        ClearVar(VarSceneAnimationSpeed);
    }
    // Published before this frame's update, after the commands above have been applied.
    m_logicVariables->SetValue(VarSceneAnimationPlaying, m_cameraAnimation->IsPlaying() ? "playing" : "");
    if (!m_frame.paused) {
        m_cameraAnimation->Update(false);
        if (m_cameraAnimation->IsPlaying()) {
            // The camera is pushed to the scene group only while the animation is playing and the
            // game is not paused.
            m_group->SetCamera(m_camera);
        }
    }
}

} // namespace TheGame
