/*
 * Moves one inventory item's pictures. InventoryItemController flies a single arriving copy into
 * its slot, from a screen point, a scene layer or a give-item pop-up, with an optional particle
 * trail. InventoryItemManager owns the item info, the slot icon, the big picture the player takes,
 * and a list of such flights. Its Update runs a state machine over the big picture (taken,
 * applying, using up, returning), then the icon fade, then every flight. A finished flight sets
 * its flag and notifies through InventoryNotifyLink, and UpdateFlights removes it, refreshing the
 * count after the last one. Public entry points store the window and flight ends before SetState,
 * which reads them.
 */
#include "quest/InventoryItemManager.h"

#include "engine/core/MessageManager.h"
#include "engine/core/TimerManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/Model.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystemManager.h"
#include "gametools/DataKeeper.h"
#include "gametools/Sprite2D.h"
#include "quest/InventoryBase.h"
#include "quest/InventoryItem.h"
#include "quest/InventoryItemInfo.h"
#include "scene/SceneLayer.h"

namespace QuestEngine {

using namespace LumoraEngine;

namespace {

constexpr u32 kTrailModelFlag = 0x800;

// A missing timer manager gives 0, so layer flights do not advance.
f32 FrameTime()
{
    TimerManager* timers = TimerManager::Instance();
    return timers != nullptr ? timers->GetFrameTime() : 0.0f;
}

} // namespace

void InventoryNotifyLink::Notify()
{
    // Without a notifier, a finished flight only sets its flag.
    if (m_manager->GetNotifier() != nullptr) {
        m_manager->GetNotifier()->Notify(m_manager);
    }
}

// --- controller -------------------------------------------------------------------------------------

InventoryItemController::InventoryItemController(const std::string& name, InventoryNotifyLink* link,
                                                 SceneTools::SceneLayer* layer, const InventoryItemInfo* info,
                                                 GameTools::DataKeeper* keeper)
    : m_picture(std::make_unique<InventoryItem>(info, name, keeper)), m_link(link), m_layer(layer)
{
    // The trail is optional: without that particle system or a particle manager, m_trail stays
    // null and every trail call below returns early.
    const ParticleSystem* source = keeper->GetParticleSystem(kTrailName);
    ParticleSystemManager* particles = ParticleSystemManager::Instance();
    if (source != nullptr && particles != nullptr) {
        m_trail = particles->CloneParticleSystem(source);
    }
    if (m_trail != nullptr) {
        if (Model* model = m_trail->GetModel()) {
            if (GUIManager* gui = GUIManager::Instance()) {
                // The trail model uses the GUI camera, the same one as the windows it flies over.
                model->SetCamera(gui->GetCamera());
            }
            model->AddFlags(kTrailModelFlag);
        }
        m_trail->SetEmitterShape(ParticleSystem::ShapePoint);
        // Hidden until StartTrail.
        m_trail->SetVisible(false);
    }
}

InventoryItemController::~InventoryItemController()
{
    if (m_trail != nullptr) {
        if (ParticleSystemManager* particles = ParticleSystemManager::Instance()) {
            particles->DestroyParticleSystem(m_trail);
        }
    }
}

void InventoryItemController::StartFromPoint(const Vector2& start, const Vector2& target, GUIWindow* window)
{
    m_window = window;
    m_flightStart = start;
    m_middlePoint = kFlightMiddlePoint;
    m_flightTarget = target;
    // The picture starts invisible and fades in at speed 2, and step 0 of UpdateFromPoint waits
    // for that fade before the flight begins.
    m_picture->SetAlpha(0.0f);
    m_picture->SetVisible(true);
    m_picture->FadeIn(2.0f);
    m_picture->AttachToWindow(window, 300);
    m_picture->SetPosition(start);
    StartTrail(start);
    m_kind = KindPoint;
    m_pointStep = 0;
}

void InventoryItemController::StartFromLayer(SceneTools::SceneLayer* layer, const Vector2& target, GUIWindow* window)
{
    m_kind = KindLayer;
    m_layer = layer;
    m_window = window;
    m_targetPosition = target;
    GUIWindow* picture = layer->GetWindow();
    m_layerSize = picture != nullptr ? picture->GetSize() : Vector2();
    m_startPosition = layer->GetAbsolutePosition();
    layer->SetEnabled(false);
    // A layer with a sprite moves the sprite into the flight window; otherwise its own window is
    // reparented. Either way it gets 10000 for depth or layer.
    if (GameTools::Sprite2D* sprite = layer->GetSprite()) {
        sprite->SetParentWindow(window);
        sprite->SetDepth(10000);
    } else if (picture != nullptr) {
        picture->SetParent(window);
        picture->SetLayer(10000);
    }
    m_progress = 0.0f;
    // Progress grows by frame time × 1, so a layer flight lasts about one second; at 60 fps that
    // is about 60 frames.
    m_speed = 1.0f;
    StartTrail(m_startPosition);
    m_layerStep = 0;
}

void InventoryItemController::StartFromPopUp(const Vector2& target, GiveItemPopUpWindowBase* popUp, GUIWindow* window)
{
    m_window = window;
    m_popUp = popUp;
    // Only a placeholder: the flight's real start is taken from the pop-up's position plus this
    // offset when the pop-up closes.
    m_flightStart = popUp->GetItemOffset();
    m_middlePoint = kFlightMiddlePoint;
    m_flightTarget = target;
    popUp->PlaceItem(m_picture.get());
    m_picture->SetAlpha(0.0f);
    m_picture->FadeIn(10.0f);
    m_picture->SetVisible(true);
    m_picture->GetSprite()->SetScale(Vector2(1.0f, 1.0f));
    m_kind = KindPopUp;
    m_popUpStep = 0;
}

void InventoryItemController::PlaceTrail(const Vector2& position)
{
    if (m_trail != nullptr) {
        m_trail->SetPosition(Vector3(position.x, position.y, 0.0f));
    }
}

void InventoryItemController::StartTrail(const Vector2& position)
{
    if (m_trail == nullptr) {
        return;
    }
    if (Model* model = m_trail->GetModel(); model != nullptr && m_window != nullptr) {
        // The trail model's depth is set 0.00001 below the window's depth.
        model->SetDepth(m_window->GetDepth() - 0.00001f);
    }
    PlaceTrail(position);
    m_trail->SetVisible(true);
    // Not looping and reset to time 0, so each start plays one fresh burst.
    m_trail->SetLooping(false);
    m_trail->SetTime(0.0f);
    m_trail->SetRunning();
}

void InventoryItemController::StopTrail()
{
    if (m_trail != nullptr) {
        m_trail->Stop();
    }
}

void InventoryItemController::Finish()
{
    // The flag is set before Notify, so it is already true during the notification.
    m_finished = true;
    if (m_link != nullptr) {
        m_link->Notify();
    }
}

void InventoryItemController::Update()
{
    // A Start method must set m_kind before the first Update; an unset kind is fatal.
    switch (m_kind) {
    case KindPoint:
        UpdateFromPoint();
        break;
    case KindLayer:
        UpdateFromLayer();
        break;
    case KindPopUp:
        UpdateFromPopUp();
        break;
    default:
        LogFatalText(L"Unknown item state in controller");
    }
    // The picture updates after the step logic, so a FlyTo or FadeOut begun this frame advances in
    // the same frame.
    m_picture->Update();
}

void InventoryItemController::UpdateFromPoint()
{
    // Steps: 0 waits for the fade-in, 1 flies with the trail following the picture, 2 fades out,
    // and 3 is finished, so Finish is called only once.
    if (m_pointStep == 0) {
        if (!m_picture->IsFading()) {
            m_picture->FlyTo(m_flightStart, m_middlePoint, m_flightTarget, m_window);
            m_pointStep = 1;
        }
    } else if (m_pointStep == 1) {
        PlaceTrail(m_picture->GetPosition());
        if (!m_picture->IsFlying()) {
            StopTrail();
            m_picture->FadeOut(10.0f);
            m_pointStep = 2;
        }
    } else if (m_pointStep == 2 && !m_picture->IsFading()) {
        m_pointStep = 3;
        Finish();
    }
}

void InventoryItemController::UpdateFromPopUp()
{
    if (m_popUpStep == 0) {
        // Nothing moves until the pop-up asks to close; the flight then leaves from the pop-up's
        // current position plus the item offset.
        if (m_popUp->IsCloseRequested()) {
            m_picture->FlyTo(m_popUp->GetPosition() + m_popUp->GetItemOffset(), m_middlePoint, m_flightTarget,
                             m_window);
            m_popUpStep = 1;
        }
    } else if (m_popUpStep == 1 && !m_picture->IsFlying()) {
        m_popUpStep = 2;
        Finish();
    }
}

void InventoryItemController::UpdateFromLayer()
{
    // A finished layer flight ignores further updates.
    if (m_layerStep != 0) {
        return;
    }
    m_progress = Clamp01(m_progress + FrameTime() * m_speed);
    // A picture without width keeps its size (the scale would be infinite).
    const f32 endScale = m_layerSize.x > 0.0f ? 54.0f / m_layerSize.x : 1.0f;
    const f32 scale = Lerp(1.0f, endScale, m_progress);
    // The end point is the target minus half the unscaled layer size; the trail sits at the
    // position plus half the scaled size. For a (108, 80) layer at scale 0.5, that is the position
    // plus (27, 20).
    const Vector2 position =
        QuadraticBezier(m_startPosition, kFlightMiddlePoint, m_targetPosition - m_layerSize * 0.5f, m_progress);
    m_layer->SetPosition(position);
    m_layer->SetScale(Vector2(scale, scale));
    m_layer->SetAlpha(1.0f);
    m_layer->SetVisible(true);
    PlaceTrail(position + m_layerSize * (scale * 0.5f));
    // Clamp01 caps progress at 1, so the flight ends on the frame that reaches the end.
    if (m_progress > 0.9999f) {
        m_progress = 1.0f;
        m_layer->SetVisible(false);
        StopTrail();
        m_layerStep = 1;
        Finish();
    }
}

// --- manager ----------------------------------------------------------------------------------------

InventoryItemManager::InventoryItemManager(const GameTools::XMLNode<char>& element,
                                           const GameTools::XMLNode<char>* countLabel, GameTools::DataKeeper* keeper,
                                           const GUITools::GUITextTool* texts,
                                           SceneTools::SceneVariableManager* variables, InventoryNotifierBase* notifier,
                                           GameTools::GameSoundManager* /*sounds*/)
    : m_info(std::make_unique<InventoryItemInfo>(element, texts)), m_notifier(notifier), m_keeper(keeper), m_variables(variables)
{
    // The icon and picture take the info's pointer, so they are built after m_info exists.
    m_icon = std::make_unique<InventoryItemIcon>(m_info.get(), keeper, countLabel);
    m_item = std::make_unique<InventoryItem>(m_info.get(), std::string(), keeper);
    m_link = std::make_unique<InventoryNotifyLink>(this);
    // The manager starts as Arriving; with no flights, the first Update moves it to InSlot.
    SetState(StateArriving);
}

InventoryItemManager::~InventoryItemManager()
{
    // The flights hold pointers to the link and the info, so they are destroyed first, all inside
    // the body and so before any member is destroyed.
    m_flights.clear();
    m_item.reset();
    m_icon.reset();
}

void InventoryItemManager::SetState(i32 state)
{
    // Each state acts on entry here, and m_state changes only after the switch, also for an
    // unknown state after the fatal log.
    switch (state) {
    case StateArriving:
        break;
    case StateInSlot:
    case StateGone:
        m_item->SetVisible(false);
        break;
    case StateTaken:
        // FollowCursor uses m_window, so callers set it first, as Take does.
        m_item->FollowCursor(m_window, Vector2());
        m_item->FadeIn(10.0f);
        break;
    case StateApplyingThenBack:
        // Cleared so that Update runs the application before starting the flight back.
        m_flyBackStarted = false;
        [[fallthrough]];
    case StateApplying:
        // An animated application vanishes and fades the picture, and UpdateApplication then steps
        // through the rest; otherwise only the use animation plays.
        if (m_animatedApplication) {
            m_item->PlayVanish();
            m_item->FadeOut(10.0f);
            m_applyStep = 0;
        } else {
            m_item->PlayUse();
        }
        break;
    case StateUsingUp:
        m_item->PlayVanish();
        m_item->FadeOut(10.0f);
        break;
    case StateReturningFading:
        m_item->FlyTo(m_flyStart, m_flyMiddle, m_flyTarget, m_window);
        // Return step 1 flies and step 2 fades out; Update moves between them.
        m_returnStep = 1;
        break;
    case StateReturning:
        m_item->FlyTo(m_flyStart, m_flyMiddle, m_flyTarget, m_window);
        break;
    default:
        LogFatalText(L"Unknown item state in manager!");
    }
    m_state = state;
}

void InventoryItemManager::AddPart(const std::string&)
{
    const i32 parts = m_info->partCount;
    // A single-part item counts to 1 at most, and a multi-part item up to partCount: with 3 parts
    // the count goes 1, 2, 3 and then stays. A partCount of 0 never counts. The part name is
    // ignored.
    if ((parts == 1 && m_collectedCount == 0) || (parts > 1 && m_collectedCount < parts)) {
        ++m_collectedCount;
    }
    m_icon->UpdateCount(m_collectedCount, *m_variables);
}

InventoryItemController* InventoryItemManager::StartFlight(const std::string& name, SceneTools::SceneLayer* layer)
{
    // Each arrival gets its own controller, so several flights can run at once.
    m_flights.push_back(std::make_unique<InventoryItemController>(name, m_link.get(), layer, m_info.get(), m_keeper));
    return m_flights.back().get();
}

void InventoryItemManager::ArriveFromPoint(const std::string& name, const Vector2& start, const Vector2& target,
                                           GUIWindow* window)
{
    m_window = window;
    m_flyBackStarted = false;
    StartFlight(name, nullptr)->StartFromPoint(start, target, window);
    // The manager stays Arriving until every flight has been removed.
    SetState(StateArriving);
}

void InventoryItemManager::ArriveFromLayer(const std::string& name, SceneTools::SceneLayer* layer,
                                           const Vector2& target, GUIWindow* window)
{
    m_window = window;
    m_flyBackStarted = false;
    StartFlight(name, layer)->StartFromLayer(layer, target, window);
    SetState(StateArriving);
}

void InventoryItemManager::ArriveFromPopUp(const std::string& name, const Vector2& target,
                                           GiveItemPopUpWindowBase* popUp, GUIWindow* window)
{
    m_window = window;
    // A pop-up arrival leaves the state and the fly-back flag unchanged.
    StartFlight(name, nullptr)->StartFromPopUp(target, popUp, window);
}

void InventoryItemManager::Take(GUIWindow* window)
{
    m_window = window;
    SetState(StateTaken);
}

void InventoryItemManager::ReturnToSlot(const Vector2& target, GUIWindow* window)
{
    m_window = window;
    // The flight back leaves from wherever the big picture is now.
    m_flyStart = m_item->GetPosition();
    m_flyTarget = target;
    SetState(StateReturning);
}

void InventoryItemManager::ReturnToSlotFading(const Vector2& target, GUIWindow* window)
{
    m_window = window;
    m_flyStart = m_item->GetPosition();
    m_flyTarget = target;
    SetState(StateReturningFading);
}

void InventoryItemManager::Apply(GUIWindow* window, bool animated, std::string* applyDone)
{
    m_window = window;
    m_animatedApplication = animated;
    m_applyDone = applyDone;
    SetState(StateApplying);
}

void InventoryItemManager::ApplyAndReturn(const Vector2& target, GUIWindow* window, bool animated,
                                          std::string* applyDone)
{
    m_window = window;
    m_animatedApplication = animated;
    m_applyDone = applyDone;
    m_flyStart = m_item->GetPosition();
    m_flyTarget = target;
    SetState(StateApplyingThenBack);
}

void InventoryItemManager::UseUp(GUIWindow* window)
{
    m_window = window;
    SetState(StateUsingUp);
}

void InventoryItemManager::Return() { SetState(StateInSlot); }

// Returns true once the application is done. Without animation, it is done when the use animation
// ends. With animation, step 0 waits for the vanish, step 1 waits for the string given to Apply to
// become non-empty, then fades in, plays the reappear animation, clears that string and drops the
// pointer, and step 2 waits for the reappear to end.
bool InventoryItemManager::UpdateApplication()
{
    if (!m_animatedApplication) {
        return !m_item->IsUsing();
    }
    if (m_applyStep == 0) {
        if (!m_item->IsVanishing()) {
            m_applyStep = 1;
        }
    } else if (m_applyStep == 1) {
        if (m_applyDone != nullptr && !m_applyDone->empty()) {
            m_item->FadeIn(5.0f);
            m_item->PlayReappear();
            m_applyDone->clear();
            m_applyDone = nullptr;
            m_applyStep = 2;
        }
    } else if (m_applyStep == 2 && !m_item->IsReappearing()) {
        m_animatedApplication = false;
        return true;
    }
    return false;
}

void InventoryItemManager::Update(bool)
{
    switch (m_state) {
    case StateArriving:
        if (m_flights.empty()) {
            SetState(StateInSlot);
        }
        break;
    case StateApplying:
        if (UpdateApplication()) {
            // After use, entering Taken again makes the picture follow the cursor.
            SetState(StateTaken);
        }
        break;
    case StateApplyingThenBack:
        if (!m_flyBackStarted) {
            if (UpdateApplication()) {
                // Flies back once, to the target stored by ApplyAndReturn.
                m_item->FlyTo(m_flyStart, m_flyMiddle, m_flyTarget, m_window);
                m_flyBackStarted = true;
            }
        } else if (!m_item->IsFlying()) {
            SetState(StateInSlot);
        }
        break;
    case StateUsingUp:
        // Only the vanish animation is waited for, not the fade.
        if (!m_item->IsVanishing()) {
            m_item->SetVisible(false);
            SetState(StateGone);
        }
        break;
    case StateReturningFading:
        if (m_returnStep == 1) {
            if (!m_item->IsFlying()) {
                m_item->FadeOut(10.0f);
                m_returnStep = 2;
            }
        } else if (m_returnStep == 2 && !m_item->IsFading()) {
            SetState(StateInSlot);
        }
        break;
    case StateReturning:
        if (!m_item->IsFlying()) {
            SetState(StateInSlot);
        }
        break;
    default:
        break;
    }
    // The picture, icon and flights update every frame, whatever the state.
    m_item->Update();
    UpdateIconVisibility();
    UpdateFlights();
}

void InventoryItemManager::UpdateIconVisibility()
{
    bool shown = false;
    // A single collected part shows the icon only while in the slot; two or more also show it
    // during any flight. A count of 0 hides it.
    if (m_collectedCount == 1) {
        shown = m_state == StateInSlot;
    } else if (m_collectedCount >= 2) {
        shown = !m_flights.empty() || m_state == StateInSlot;
    }
    m_icon->SetShown(shown);
    m_icon->UpdateFade();
}

void InventoryItemManager::UpdateFlights()
{
    // The index advances only when nothing was erased, because erasing shifts the next flight into
    // slot i.
    for (std::size_t i = 0; i < m_flights.size();) {
        m_flights[i]->Update();
        if (!m_flights[i]->IsFinished()) {
            ++i;
            continue;
        }
        // Label and icon refresh only when the final flight is removed.
        const bool last = m_flights.size() == 1;
        m_flights.erase(m_flights.begin() + static_cast<std::ptrdiff_t>(i));
        if (last) {
            m_icon->UpdateCount(m_collectedCount, *m_variables);
            if (m_info->interactive) {
                m_icon->RefreshIcon(m_collectedCount, *m_variables);
            }
        }
    }
}

bool InventoryItemManager::IsItemUsedUp() const { return m_info->IsUsedUp(); }

InventoryItem* InventoryItemManager::GetFlightItem(std::size_t index) const
{
    // An index out of range gives null.
    return index < m_flights.size() ? m_flights[index]->GetPicture() : nullptr;
}

InventoryItemController* InventoryItemManager::GetFlight(std::size_t index) const
{
    return index < m_flights.size() ? m_flights[index].get() : nullptr;
}

Vector2 InventoryItemManager::GetItemPosition() const { return m_item->GetPosition(); }

GameTools::Sprite2D* InventoryItemManager::GetItemSprite() const { return m_item->GetSprite(); }

Vector2 InventoryItemManager::GetGearsPosition() const { return m_item->GetPosition() + m_info->gearsOffset; }

void InventoryItemManager::SaveToRecord(InventoryState::Entry& entry) const
{
    m_info->SaveDropZones(entry);
    // The count is stored unsigned.
    entry.collected = static_cast<u32>(m_collectedCount);
}

void InventoryItemManager::LoadFromRecord(const InventoryState::Entry& entry)
{
    m_info->LoadDropZones(entry);
    m_collectedCount = static_cast<i32>(entry.collected);
    // Loading refreshes the label and icon and puts the item in its slot; usedUp keeps its old
    // value.
    m_icon->UpdateCount(m_collectedCount, *m_variables);
    if (m_info->interactive) {
        m_icon->RefreshIcon(m_collectedCount, *m_variables);
    }
    SetState(StateInSlot);
}

} // namespace QuestEngine
