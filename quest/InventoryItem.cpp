/*
 * Drives an item's large animated picture and its small slot icon. InventoryItem owns a Sprite2D
 * built from the item's model and shader; Update, called each frame, advances its fade, its
 * straight flight or cursor following, and ends one-shot model animations. FlyTo, FollowCursor and
 * the Play calls set the motion and animation state that Update reads. InventoryItemIcon owns a
 * window holding an icon sprite, optional plus sprites for interactive items and an optional
 * part-count label, and rebuilds the icon when the part count changes.
 */
#include "quest/InventoryItem.h"

#include "engine/core/TextTools.h"
#include "engine/core/TimerManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/Model.h"
#include "engine/render/Shader.h"
#include "gametools/DataKeeper.h"
#include "gametools/Sprite2D.h"
#include "quest/InventoryItemInfo.h"
#include "quest/InventorySlotBase.h"
#include "scene/SceneTextLabelSubAnimation.h"

namespace QuestEngine {

using namespace LumoraEngine;
using GameTools::Sprite2D;

namespace {

// Model animation ranges of a big picture.
constexpr i32 kRangeUse = 0;
// Each range is a pair of model frames; reappear runs vanish's frames backward.
constexpr i32 kRangeVanish = 1;
constexpr i32 kRangeReappear = 2;
constexpr i32 kRangeIntro = 3;

f32 FrameTime()
{
    TimerManager* timers = TimerManager::Instance();
    // Without a timer no time passes, so fades and flights stand still.
    return timers != nullptr ? timers->GetFrameTime() : 0.0f;
}

Vector2 CursorPosition()
{
    GUIManager* gui = GUIManager::Instance();
    return gui != nullptr ? gui->GetCursorPosition(0) : Vector2();
}

} // namespace

InventoryItem::InventoryItem(const InventoryItemInfo* info, const std::string& part, GameTools::DataKeeper* keeper)
    : m_info(info)
{
    // An empty part or the item's own name means the whole item with its big shader; any other
    // name selects that part's shader.
    const bool whole = part.empty() || part == info->name;
    const std::string shaderName = whole ? info->bigShader : info->GetPartShader(part);
    const Model* model = keeper->GetModel(info->model);
    const Shader* shader = keeper->GetShader(shaderName);
    m_sprite = std::make_unique<Sprite2D>(model, shader, -info->offsetPoint);
    // Starts fully transparent, so a FadeIn is needed to show it.
    m_sprite->SetAlpha(0.0f);
    m_sprite->SetVisible(true);
    m_sprite->SetScale(Vector2(0.6f, 0.6f));
    if (AnimationControl* control = m_sprite->GetModelAnimationControl()) {
        control->AddRange(kRangeUse, 10, 20);
        control->AddRange(kRangeVanish, 20, 30);
        control->AddRange(kRangeReappear, 30, 20);
        control->AddRange(kRangeIntro, 0, 10);
    }
    if (AnimationControl* frames = m_sprite->GetTextureAnimationControl()) {
        frames->SetLooped(true);
        frames->SetSpeed(info->bigItemAnimationSpeed);
        frames->Play();
    }
}

InventoryItem::~InventoryItem() = default;

void InventoryItem::Update()
{
    const f32 frameTime = FrameTime();
    f32 alpha = m_sprite->GetAlpha();
    if (m_fadeIn) {
        // m_fading is recomputed from alpha each frame, so the true set by FadeIn or FadeOut lasts
        // only until the next Update. Example: speed 2 and frame time 0.1 add 0.2 per frame, full
        // in 5 frames.
        m_fading = alpha < 0.9999f;
        if (m_fading) {
            alpha = Clamp01(alpha + frameTime * m_fadeSpeed);
        }
    } else {
        m_fading = alpha > 0.0001f;
        if (m_fading) {
            alpha = Clamp01(alpha - frameTime * m_fadeSpeed);
        }
    }
    m_sprite->SetAlpha(alpha);
    // A fully faded picture drops to depth 1.
    m_sprite->SetDepth(alpha < 0.0001f ? 1 : 100);

    if (m_motion == MotionFlying) {
        // A speed of 0 is a flight of length 0: it ends at once, whatever the frame time.
        m_flightProgress = m_flightSpeed > 0.0f ? Clamp01(m_flightProgress + frameTime * m_flightSpeed) : 1.0f;
        // Progress is linear from start to target.
        SetPosition(Lerp(m_flightStart, m_flightTarget, m_flightProgress));
        if (m_flightProgress > 0.9999f) {
            m_motion = MotionStill;
        }
    } else if (m_motion == MotionFollowing) {
        SetPosition(CursorPosition() + m_cursorOffset);
    }

    if (m_animation != AnimationNone) {
        const AnimationControl* control = m_sprite->GetModelAnimationControl();
        if (control == nullptr || !control->IsPlaying()) {
            // When the use animation stops, the cursor goes back to where it was when PlayUse
            // began.
            if (m_animation == AnimationUse) {
                if (GUIManager* gui = GUIManager::Instance()) {
                    gui->SetCursorPosition(m_useCursor, 0);
                }
            }
            m_animation = AnimationNone;
        }
    }
}

void InventoryItem::FlyTo(const Vector2& start, const Vector2& middle, const Vector2& target, GUIWindow* window)
{
    AttachToWindow(window, 200);
    SetPosition(start);
    SetVisible(true);
    m_flightStart = start;
    m_flightMiddle = middle;
    m_flightTarget = target;
    const f32 length = (target - start).Length();
    // Progress per second is the fixed speed divided by the distance, so any flight takes distance
    // divided by kFlightUnitsPerSecond seconds.
    m_flightSpeed = length > 0.0f ? kFlightUnitsPerSecond / length : 0.0f;
    m_flightProgress = 0.0f;
    m_motion = MotionFlying;
}

void InventoryItem::FollowCursor(GUIWindow* window, const Vector2& offset)
{
    m_cursorOffset = offset;
    AttachToWindow(window, 200);
    SetPosition(CursorPosition() + offset);
    SetVisible(true);
    m_motion = MotionFollowing;
}

void InventoryItem::KeepAtPointer()
{
    if (m_motion != MotionFollowing) {
        return;
    }
    // Updating the world matrix at once lets hit tests later in this frame see the new position.
    SetPosition(CursorPosition() + m_cursorOffset);
    if (GUIWindow* window = m_sprite->GetWindow()) {
        window->UpdateWorldMatrix();
    }
}

void InventoryItem::PlayRange(i32 range, f32 speed, Animation animation)
{
    if (AnimationControl* control = m_sprite->GetModelAnimationControl()) {
        control->SetRange(range);
        control->SetSpeed(speed);
        control->SetLooped(false);
        control->Play();
    }
    m_animation = animation;
    // Playing an animation stops any flight or cursor following.
    m_motion = MotionStill;
}

void InventoryItem::PlayUse()
{
    PlayRange(kRangeUse, 40.0f, AnimationUse);
    // The cursor is sampled after the animation starts; Update restores it when the animation
    // ends.
    m_useCursor = CursorPosition();
}

void InventoryItem::PlayVanish() { PlayRange(kRangeVanish, 40.0f, AnimationVanish); }

void InventoryItem::PlayReappear() { PlayRange(kRangeReappear, 40.0f, AnimationReappear); }

void InventoryItem::PlayIntro() { PlayRange(kRangeIntro, 10.0f, AnimationIntro); }

void InventoryItem::FadeIn(f32 speed)
{
    m_fadeSpeed = speed;
    m_fadeIn = true;
    m_fading = true;
}

void InventoryItem::FadeOut(f32 speed)
{
    m_fadeSpeed = speed;
    m_fadeIn = false;
    m_fading = true;
}

void InventoryItem::SetAlpha(f32 alpha) { m_sprite->SetAlpha(alpha); }

f32 InventoryItem::GetAlpha() const { return m_sprite->GetAlpha(); }

void InventoryItem::SetVisible(bool visible) { m_sprite->SetVisible(visible); }

bool InventoryItem::IsVisible() const { return m_sprite->IsVisible(); }

void InventoryItem::AttachToWindow(GUIWindow* window, i32 layer)
{
    m_sprite->SetParentWindow(window);
    m_sprite->SetDepth(layer);
}

void InventoryItem::SetPosition(const Vector2& position)
{
    // Positions at x of kOffArea or more park the picture off the area without being remembered.
    if (position.x < kOffArea) {
        m_lastValidPosition = position;
    }
    m_sprite->SetPosition(position);
}

Vector2 InventoryItem::GetPosition() const
{
    const Vector2 position = m_sprite->GetPosition();
    // While parked, the last real position is reported, so flights started from here begin where
    // the item was last seen.
    return position.x >= kOffArea ? m_lastValidPosition : position;
}

// --- icon -------------------------------------------------------------------------------------------

InventoryItemIcon::InventoryItemIcon(const InventoryItemInfo* info, GameTools::DataKeeper* keeper,
                                     const GameTools::XMLNode<char>* countLabel)
    : m_info(info), m_keeper(keeper)
{
    // The icon window starts transparent; UpdateFade brings it in.
    m_window = GUIManager::Instance()->CreateChildWindow(nullptr);
    m_window->SetAlpha(0.0f);
    BuildIcon(info->shader);
    if (info->interactive) {
        const Vector2 size(kIconSize, kIconSize);
        m_plusOn = std::make_unique<Sprite2D>(keeper->GetShader("inventory/items/plus_on"), Vector2(), size,
                                              Vector2(1.0f, 1.0f));
        m_plusOff = std::make_unique<Sprite2D>(keeper->GetShader("inventory/items/plus_off"), Vector2(), size,
                                               Vector2(1.0f, 1.0f));
        for (Sprite2D* plus : {m_plusOn.get(), m_plusOff.get()}) {
            plus->SetParent(m_icon.get());
            const Vector2 plusSize = plus->GetSize();
            // The plus sits at the icon's right edge, a quarter of its own height above the top.
            plus->SetPosition(Vector2(m_icon->GetSize().x - plusSize.x, -0.25f * plusSize.y));
        }
        m_plusOff->SetVisible(true);
        m_plusOn->SetVisible(false);
    }
    // The count label exists only for items of several parts and only when its XML is given; its
    // text label is used only if the sprite really is one.
    if (info->partCount > 1 && countLabel != nullptr) {
        m_countLabelSprite = std::make_unique<Sprite2D>(keeper, countLabel);
        m_countLabelSprite->SetParentWindow(m_window);
        m_countLabelSprite->SetDepth(10);
        if (m_countLabelSprite->GetType() == GameTools::SpriteTextLabel) {
            m_countLabel = static_cast<GUITextLabel*>(m_countLabelSprite->GetWindow());
            SceneTools::ApplyTextLabelAttributes(nullptr, nullptr, m_countLabel, countLabel);
        }
    }
}

InventoryItemIcon::~InventoryItemIcon()
{
    // Children first: a window that dies leaves its children orphaned, not destroyed.
    m_plusOn.reset();
    m_plusOff.reset();
    m_countLabelSprite.reset();
    m_icon.reset();
    if (GUIManager* gui = GUIManager::Instance()) {
        gui->DestroyWindow(m_window);
    }
}

void InventoryItemIcon::BuildIcon(const std::string& shader)
{
    // The plus sprites hang on the icon: they leave the old one before it goes and join the new one.
    for (Sprite2D* plus : {m_plusOn.get(), m_plusOff.get()}) {
        if (plus != nullptr) {
            plus->SetParentWindow(m_window);
        }
    }
    // The old icon is freed before the new one is made.
    m_icon.reset();
    m_icon = std::make_unique<Sprite2D>(m_keeper->GetShader(shader), Vector2(), Vector2(kIconSize, kIconSize),
                                        Vector2(1.0f, 1.0f));
    m_icon->SetParentWindow(m_window);
    for (Sprite2D* plus : {m_plusOn.get(), m_plusOff.get()}) {
        if (plus != nullptr) {
            plus->SetParent(m_icon.get());
        }
    }
}

void InventoryItemIcon::UpdateFade()
{
    // Alpha moves 10 per second, toward shown or hidden.
    m_window->ChangeAlpha((m_shown ? 10.0f : -10.0f) * FrameTime());
}

void InventoryItemIcon::AttachToSlot(InventorySlotBase* slot)
{
    m_slot = slot;
    // Reparents only when the slot's window differs, so repeated calls cost nothing.
    if (slot != nullptr && m_window->GetParent() != slot->GetWindow()) {
        m_window->SetParent(slot->GetWindow());
    }
}

void InventoryItemIcon::UpdateCount(i32 count, const SceneTools::SceneVariableManager& variables)
{
    if (m_info->partCount < 2) {
        if (m_countLabelSprite != nullptr) {
            m_countLabelSprite->SetVisible(false);
        }
        return;
    }
    if (m_countLabel != nullptr) {
        // Example: 2 of 3 parts shows "2/3".
        m_countLabel->SetText(std::to_wstring(count) + L"/" + std::to_wstring(m_info->partCount));
    }
    if (m_countLabelSprite != nullptr) {
        m_countLabelSprite->SetVisible(true);
    }
    // The icon can depend on the count and on scene variables, so it is rebuilt, then the slot
    // parent is applied again.
    BuildIcon(m_info->GetIcon(count, variables));
    AttachToSlot(m_slot);
}

void InventoryItemIcon::RefreshIcon(i32 count, const SceneTools::SceneVariableManager& variables)
{
    BuildIcon(m_info->GetIcon(count, variables));
    AttachToSlot(m_slot);
}

void InventoryItemIcon::SetPartsIndicator(bool on)
{
    // Both plus sprites exist together (interactive items only), so checking one covers both.
    if (m_plusOn != nullptr) {
        m_plusOn->SetVisible(on);
        m_plusOff->SetVisible(!on);
    }
}

} // namespace QuestEngine
