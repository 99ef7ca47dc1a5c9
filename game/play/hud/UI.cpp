/*
 * Builds and runs the in-game UI bar around one UI scene player. The constructor plays the scene,
 * looks up its four part windows and five bonus layers, and makes the child windows that host the
 * item lists, rune rings, comment box and penalty video. Update runs once a frame: it clears the
 * map-click variable, pauses the scene with the logic's flag, updates every sub-part, slides the
 * parts and checks cheat keys. Everything else talks to the scene through shared gameplay
 * variables and clicked-layer checks.
 */
#include "game/play/hud/UI.h"

#include <algorithm>

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/core/TimerManager.h"
#include "engine/engine/Console.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/platform/Controls.h"
#include "game/play/hud/CommentBox.h"
#include "game/play/hud/HintRuneRing.h"
#include "game/play/hud/MiniGameDescription.h"
#include "game/play/hud/RapidClickPenalty.h"
#include "game/play/itemlist/GroupsDisplayList.h"
#include "game/play/itemlist/GroupsInteractiveDisplayList.h"
#include "game/session/GameVariables.h"
#include "game/session/Profile.h"
#include "gametools/Sprite2D.h"
#include "quest/GroupManager.h"
#include "quest/LogicFrameState.h"
#include "scene/SceneLayer.h"
#include "scene/ScenePlayer.h"
#include "scene/SceneVariableManager.h"

namespace TheGame {

using namespace LumoraEngine;

namespace {

constexpr const char* kItemListShown = GameVars::kUiIsItemListShowed;
constexpr const char* kMapClick = GameVars::kClickOnMap;
constexpr i32 kInteractiveListMode = 3;

} // namespace

UI::UI(GameTools::DataKeeper* keeper, GUITools::GUITextTool* texts, GameTools::GameSoundManager* sounds,
       GUIWindow* parent, SceneTools::SceneVariableManager* variables)
    : m_keeper(keeper), m_texts(texts), m_variables(variables), m_sounds(sounds)
{
    // The item-list flag starts cleared; ShowItemList sets it to "1" on the first show.
    variables->SetVariable(kItemListShown, "");
    // This is a pointer into the variable store, kept so Update can clear it and IsMapClicked can
    // read it without a lookup.
    m_mapClick = variables->GetOrCreateVariable(kMapClick);

    m_itemListWindow = MakeChildWindow(parent, 10);
    m_scene = std::make_unique<SceneTools::ScenePlayer>(kScene, keeper, parent, texts, sounds, variables, nullptr,
                                                        nullptr, false, false);
    m_scene->Start();

    // Every part is placed every frame: a scene without one of them cannot be played.
    m_leftCut = RequireWindow(kLeftCut);
    m_rightCut = RequireWindow(kRightCut);
    m_leftPart = RequireWindow(kLeftPart);
    m_rightPart = RequireWindow(kRightPart);

    m_runeWindow = MakeChildWindow(parent, 10);
    m_penaltyWindow = MakeChildWindow(parent, 0);
    // The comment box goes under the scene's comment_box_parent layer when the scene has one with
    // a window, else under the parent window.
    SceneTools::SceneLayer* commentParent = m_scene->FindLayer(kCommentBoxParent);
    if (commentParent != nullptr && commentParent->GetWindow() != nullptr) {
        m_commentWindow.reset(GUIManager::Instance()->CreateChildWindow(commentParent->GetWindow()));
    } else {
        m_commentWindow = MakeChildWindow(parent, 10);
    }
    m_topWindow = MakeChildWindow(parent, 2000);
    // These fixed rectangles are children of the left and right parts, so they move with the
    // slide.
    m_leftArea.reset(GUIManager::Instance()->CreateWindowAt(Vector2(0.0f, 0.0f), Vector2(155.0f, 165.0f), m_leftPart));
    m_rightArea.reset(
        GUIManager::Instance()->CreateWindowAt(Vector2(67.0f, 0.0f), Vector2(123.0f, 150.0f), m_rightPart));

    variables->GetOrCreateVariable(GameVars::kDiaryRecordCount);
    m_penalty = std::make_unique<RapidClickPenalty>(keeper, m_penaltyWindow.get(), sounds);
    m_commentBox = std::make_unique<CommentBox>(keeper, m_commentWindow.get());
    m_description = std::make_unique<MiniGameDescription>(keeper, texts, variables, parent, sounds);

    // Paths run from bonus_0 to bonus_4; each plate keeps a raw pointer into the scene's layers.
    for (unsigned i = 0; i < kBonusPlateCount; ++i) {
        const std::string path = "bonus_container/bonus_" + std::to_string(i) + "/points";
        SceneTools::SceneLayer* layer = m_scene->FindLayer(path);
        if (layer == nullptr) {
            MessageManager::Instance()->LogFatal(L"UI ctor. can't find layer: " + StringToWide(path));
        }
        m_plates.push_back(BonusPlate{layer, false, texts});
    }
}

UI::~UI()
{
    m_variables->SetVariable(kItemListShown, "");
    m_itemLists.clear();
    m_description.reset();
    m_rings.clear();
    m_commentBox.reset();
    m_penalty.reset();
    m_plates.clear();
    // The scene is reset last because the plates and the four part windows point into its layers.
    // The owned windows are destroyed after this body, once the penalty and rings that use them
    // are gone.
    m_scene.reset();
}

GUIWindow* UI::RequireWindow(const std::string& path) const
{
    SceneTools::SceneLayer* layer = m_scene->FindLayer(path);
    if (layer == nullptr || layer->GetWindow() == nullptr) {
        MessageManager::Instance()->LogFatal(L"UI ctor. can't find layer: " + StringToWide(path));
    }
    return layer->GetWindow();
}

GUIWindow* UI::GetPartWindow(const std::string& name) const
{
    if (name == kLeftCut) {
        return m_leftCut;
    }
    if (name == kRightCut) {
        return m_rightCut;
    }
    if (name == kLeftPart) {
        return m_leftPart;
    }
    // Any name other than the four part constants gives null.
    return name == kRightPart ? m_rightPart : nullptr;
}

void UI::Update(const QuestEngine::LogicFrameState& frame)
{
    // Cleared before the scene updates, so IsMapClicked reports only what is written after this
    // point in the frame.
    m_mapClick->clear();

    // Pause freezes the scene, disables its root window and turns off its input together.
    const bool paused = frame.paused;
    m_scene->SetPaused(paused);
    if (GUIWindow* root = m_scene->GetWindow()) {
        root->SetEnabled(!paused);
    }
    m_scene->SetInputEnabled(!paused);
    m_scene->Update();

    for (const auto& list : m_itemLists) {
        list->Update(paused);
    }
    // Rings are also hidden and frozen while the diary or the map is open.
    UpdateRunes(frame.paused || frame.diaryOpen || frame.mapOpen);
    m_penalty->Update();
    m_commentBox->Update();
    m_description->Update();

    const f32 step = TimerManager::Instance()->GetFrameTime() * kSlideSpeed;
    // At kSlideSpeed 1.5 a full slide takes about 0.67 s; m_slide rises toward 1 while shown and
    // falls toward 0 while hidden.
    m_slide = std::clamp(m_slide + (m_shown ? step : -step), 0.0f, 1.0f);
    PlaceParts();

    UpdateCheatRecharge();

    // A plate is released once its sprite has faded to near-zero alpha; a plate whose layer has no
    // sprite keeps its flag.
    for (BonusPlate& plate : m_plates) {
        const GameTools::Sprite2D* sprite = plate.layer->GetSprite();
        if (plate.active && sprite != nullptr && sprite->GetAlpha() < 0.0001f) {
            plate.active = false;
        }
    }
}

void UI::UpdateRunes(bool paused)
{
    for (const auto& ring : m_rings) {
        ring->SetVisible(!paused);
        if (!paused) {
            ring->Update();
        }
    }
    // The erase runs outside the pause check, so finished rings are removed even while paused. A
    // paused ring is only hidden, and its timer does not advance.
    std::erase_if(m_rings, [](const std::unique_ptr<HintRuneRing>& ring) { return !ring->IsActive(); });
}

void UI::PlaceParts()
{
    // At t = 1 the parts sit at the origin and the cuts on the view edges. At t = 0 the parts are
    // 200 up and out, and the cuts are 256 beyond the edges. At t = 0.5 the left part is at (-100,
    // -100) and the left cut at left - 128.
    const f32 t = m_slide;
    const f32 out = 1.0f - t;
    const GUIManager* gui = GUIManager::Instance();
    const f32 left = gui->GetViewLeft();
    const f32 right = gui->GetViewRight();
    m_leftPart->SetPosition(Vector2(out * -200.0f, out * -200.0f));
    m_rightPart->SetPosition(Vector2(out * 200.0f, out * -200.0f));
    m_leftCut->SetPosition(Vector2(t * left + out * (left - 256.0f), 0.0f));
    m_rightCut->SetPosition(Vector2(t * right + out * (right + 256.0f), 0.0f));
}

void UI::UpdateCheatRecharge()
{
    const Console* console = Console::Instance();
    const Controls* controls = Controls::Instance();
    // This works only with cheat mode on. Any of F1, H or S marks the hint as charging and fires
    // the scene's recharge event.
    if (console == nullptr || !console->IsCheatModeOn() || controls == nullptr) {
        return;
    }
    if (controls->IsKeyPressed("F1") || controls->IsKeyPressed("H") || controls->IsKeyPressed("S")) {
        m_variables->SetVariable(GameVars::kHintState, "charging");
        m_scene->FireEvent(GameVars::kCheatRechargeHint);
    }
}

void UI::CreateItemLists(const std::vector<QuestEngine::GroupManager*>& lists, i32 current,
                         const std::string& sceneFolder, GameTools::DataKeeper* levelKeeper)
{
    // The scene is restarted, and the old displays are dropped before the new ones are created.
    m_scene->Start();
    m_currentList = current;
    m_itemLists.clear();
    for (QuestEngine::GroupManager* list : lists) {
        std::unique_ptr<GroupsDisplayList> display;
        if (list->GetListMode() == kInteractiveListMode) {
            display = std::make_unique<GroupsInteractiveDisplayList>(m_keeper, levelKeeper, m_texts, m_sounds, list,
                                                                     m_variables, sceneFolder);
        } else {
            display = std::make_unique<GroupsDisplayList>(m_keeper, levelKeeper, m_texts, m_sounds, list, m_variables);
        }
        display->CreateScene(m_itemListWindow.get());
        // The display whose position equals current is selected; an out-of-range current leaves
        // none selected and makes GetCurrentItemList return null.
        display->SetSelected(static_cast<i32>(m_itemLists.size()) == current);
        m_itemLists.push_back(std::move(display));
    }
}

GroupsDisplayList* UI::GetCurrentItemList() const
{
    if (m_currentList < 0 || static_cast<size_t>(m_currentList) >= m_itemLists.size()) {
        return nullptr;
    }
    return m_itemLists[static_cast<size_t>(m_currentList)].get();
}

void UI::SelectItemList(i32 index)
{
    // Repeats and calls with no lists do nothing; an out-of-range index deselects every display.
    if (index == m_currentList || m_itemLists.empty()) {
        return;
    }
    m_currentList = index;
    for (size_t i = 0; i < m_itemLists.size(); ++i) {
        m_itemLists[i]->SetSelected(static_cast<i32>(i) == index);
    }
}

void UI::ShowItemList(bool show)
{
    // With lists, show and hide only select or deselect the current display, and the flag is set
    // just on the first show. The flag is cleared only by a hide when there are no lists.
    if (!m_itemLists.empty()) {
        if (GroupsDisplayList* current = GetCurrentItemList()) {
            current->SetSelected(show);
        }
        if (show && !m_itemListShown) {
            m_variables->SetVariable(kItemListShown, "1");
            m_itemListShown = true;
        }
        return;
    }
    if (m_itemListShown && !show) {
        m_variables->SetVariable(kItemListShown, "");
        m_itemListShown = false;
    }
}

bool UI::IsMouseOver() const
{
    const GroupsDisplayList* current = GetCurrentItemList();
    return (current != nullptr && current->IsMouseOverSelection()) || m_scene->IsMouseOverLayers();
}

void UI::SetButtonMode(i32 mode)
{
    // Repeated modes write nothing; NoMode is stored but publishes no mode variable.
    if (mode == m_buttonMode) {
        return;
    }
    m_buttonMode = mode;
    if (mode == HintMode) {
        m_variables->SetVariable(GameVars::kChangeHintButtonMode, "hint");
    } else if (mode == SkipMode) {
        m_variables->SetVariable(GameVars::kChangeHintButtonMode, "skip");
        // std::to_string of a double gives six decimals, so 2.5 seconds is published as
        // "2.500000".
        m_variables->SetVariable("_SKIP_CHARGE_TIME", std::to_string(static_cast<double>(m_skipChargeTime)));
    }
}

// Disabled buttons report no push even when the scene saw a click.
bool UI::IsHintButtonPushed() const { return m_buttonsEnabled && m_scene->IsClickedOnLayer(kHintButton); }

bool UI::IsSkipButtonPushed() const { return m_buttonsEnabled && m_scene->IsClickedOnLayer(kSkipButton); }

void UI::SetHintUsed(f32 seconds)
{
    m_variables->SetVariable(GameVars::kHintUsed, std::to_string(static_cast<double>(seconds)));
}

void UI::SetSkipUsed() { m_variables->SetVariable(GameVars::kSkipUsed, "1"); }

void UI::SetDiaryButtonEnabled(bool enabled)
{
    if (SceneTools::SceneLayer* layer = m_scene->FindLayer(kDiaryButton)) {
        layer->SetEnabled(enabled);
    }
}

bool UI::TakeOpenDiaryRequest()
{
    // Any non-empty value is a request; clearing it here makes each request return true once.
    std::string* request = m_variables->GetOrCreateVariable(GameVars::kUiOpenDiary);
    const bool requested = !request->empty();
    request->clear();
    return requested;
}

bool UI::IsMapClicked() const { return !m_mapClick->empty(); }

void UI::AddHintRunes(const Vector2& position, f32 radius, GUIWindow* window)
{
    // The ring's own window lives under the rune window, and Start puts the ring under the given
    // window. UpdateRunes drops the ring once it finishes.
    auto ring = std::make_unique<HintRuneRing>(m_keeper, m_runeWindow.get());
    ring->Start(position, radius, window);
    m_rings.push_back(std::move(ring));
}

void UI::ClearHintRunes() { m_rings.clear(); }

void UI::ShowComment(const std::wstring& text, f32 seconds, bool dismissible)
{
    m_commentBox->Show(text, seconds, dismissible);
}

void UI::StartRapidClickPenalty() { m_penalty->SetActive(true); }

void UI::StopRapidClickPenalty() { m_penalty->SetActive(false); }

bool UI::IsRapidClickPenaltyPlaying() const { return m_penalty->IsPlaying(); }

void UI::SetDescriptionShown(bool shown) { m_description->SetShown(shown); }

void UI::HideBonusPlates()
{
    for (BonusPlate& plate : m_plates) {
        plate.active = false;
        // Alpha 0 also meets Update's fade check, so these plates stay inactive.
        if (GameTools::Sprite2D* sprite = plate.layer->GetSprite()) {
            sprite->SetAlpha(0.0f);
        }
    }
}

void UI::SaveState(Profile* profile) { profile->SaveUIState(m_scene.get()); }

void UI::LoadState(Profile* profile) { profile->LoadUIState(m_scene.get()); }

} // namespace TheGame
