/*
 * Builds and runs the game's inventory slot on top of the quest engine's slot. The constructor
 * makes three visuals under the slot window: a one-shot flash sprite, a scroll model sprite, and a
 * name label centred on the slot's width at kNameCentreY, with the scroll kScrollAboveName above
 * it. Update shows the label and scroll only while the slot's own item sits in it under the
 * pointer. It holds the scroll at a frame derived from the label width, so the scroll unrolls to
 * fit the name. SetItemManager fills the label, and PlayFlash restarts the flash.
 */
#include "game/play/inventory/InventorySlot.h"

#include <algorithm>

#include "engine/core/BoundingBox.h"
#include "engine/core/MessageManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/Model.h"
#include "engine/render/Shader.h"
#include "gametools/DataKeeper.h"
#include "gametools/Sprite2D.h"
#include "quest/InventoryItem.h"
#include "quest/InventoryItemInfo.h"
#include "quest/InventoryItemManager.h"

namespace TheGame {

using namespace LumoraEngine;
using GameTools::Sprite2D;

namespace {

// Where the name hangs below the slot, and how far the scroll reaches above the name.
constexpr f32 kNameCentreY = 110.0f;
constexpr f32 kScrollAboveName = 22.0f;

} // namespace

InventorySlot::InventorySlot(GameTools::DataKeeper* keeper, const Vector2& size, GUIWindow* parent)
    : InventorySlotBase(parent, size)
{
    // Without a keeper, the flash gets a null shader.
    const Shader* flashShader = keeper != nullptr ? keeper->GetShader(kFlashShader) : nullptr;
    m_flash = std::make_unique<Sprite2D>(flashShader, Vector2(-12.0f, -5.0f), Vector2(128.0f, 128.0f),
                                         Vector2(1.0f, 1.0f));
    m_flash->SetParentWindow(m_window);
    m_flash->SetDepth(3000);
    // The flash is non-looped and stopped at speed 15, so it plays only when PlayFlash starts it.
    if (AnimationControl* frames = m_flash->GetTextureAnimationControl()) {
        frames->SetLooped(false);
        frames->SetSpeed(15.0f);
        frames->Stop();
    }
    m_flash->SetVisible(false);

    const Model* scrollModel = keeper != nullptr ? keeper->GetModel(kScrollResource) : nullptr;
    if (scrollModel == nullptr) {
        LogFatalText(L"No map/scroll. see InventorySlot.cpp");
    }
    const Shader* scrollShader = keeper->GetShader(kScrollResource);
    if (scrollShader == nullptr) {
        LogFatalText(L"No map/shader. see InventorySlot.cpp");
    }
    m_scroll = std::make_unique<Sprite2D>(scrollModel, scrollShader, Vector2(0.0f, 0.0f));
    m_scroll->SetParentWindow(m_window);
    if (AnimationControl* control = m_scroll->GetModelAnimationControl()) {
        // Not looped: the frame each update gives it (up to the frame count) would wrap round to the
        // first frames, a long name on a rolled-up scroll.
        control->SetLooped(false);
        control->SetSpeed(100.0f);
        control->Play();
    }
    m_scroll->SetVisible(false);
    m_scroll->SetDepth(399);
    // The scroll hangs below the strip, outside the clip area.
    if (Model* model = m_scroll->GetWindow()->GetModel()) {
        model->SetClipper(nullptr);
    }

    // The label is created with no text and stays hidden until Update shows it.
    m_label = GUIManager::Instance()->CreateTextLabel(Vector2(0.0f, 0.0f), Vector2(500.0f, 32.0f), nullptr, nullptr,
                                                      m_window);
    m_label->SetFont(kNameFont);
    m_label->SetAlignment(GUITextLabel::AlignCenter | GUITextLabel::AlignVCenter);
    m_label->SetWordWrap(false);
    m_label->SetVisible(false);
    m_label->SetLayer(400);
    // The label is sized to its prepared text bounds and then centred horizontally. For example, a
    // slot 100 wide and a label 60 wide give x 20.
    const Vector3& half = m_label->PrepareText().GetHalfSize();
    const Vector2 labelSize(2.0f * half.x, 2.0f * half.y);
    m_label->SetSize(labelSize);
    m_label->SetPosition(Vector2(0.5f * size.x - 0.5f * labelSize.x, kNameCentreY - 0.5f * labelSize.y));
    // The scroll's left edge lines up with the label's, kScrollAboveName lower in y.
    m_scroll->SetPosition(Vector2(m_label->GetPosition().x, m_label->GetPosition().y - kScrollAboveName));
}

InventorySlot::~InventorySlot()
{
    // Clippers are cleared before the sprites and label are released. The label is destroyed only
    // while a GUI manager exists, but m_label is nulled either way.
    m_flash->GetWindow()->SetClipper(nullptr);
    m_scroll->GetWindow()->SetClipper(nullptr);
    m_flash.reset();
    m_scroll.reset();
    if (GUIManager* gui = GUIManager::Instance()) {
        m_label->SetClipper(nullptr);
        gui->DestroyTextLabel(m_label);
    }
    m_label = nullptr;
}

void InventorySlot::Update(bool paused)
{
    InventorySlotBase::Update(paused);

    // The name shows only while the manager exists, its item is in the slot, the pointer is over
    // the slot, and the game is not paused.
    const bool showName = m_itemManager != nullptr && m_itemManager->IsInSlot() && IsMouseOver() && !paused;
    m_scroll->SetVisible(showName);
    m_label->SetVisible(showName);

    const AnimationControl* flash = m_flash->GetTextureAnimationControl();
    m_flash->SetVisible(flash != nullptr && flash->IsPlaying());

    // Stopping before setting the frame holds the scroll at the computed frame instead of playing
    // it. For example, 40 frames and a width of 256 give 40 × 0.5 + 5 = 25, capped at 40.
    if (AnimationControl* control = m_scroll->GetModelAnimationControl()) {
        control->Stop();
        const f32 frames = static_cast<f32>(control->GetFrameCount());
        const f32 width = 2.0f * m_label->PrepareText().GetHalfSize().x;
        control->SetFrame(std::min(frames, frames * width / 512.0f + 5.0f));
    }
}

void InventorySlot::SetItemManager(QuestEngine::InventoryItemManager* manager)
{
    InventorySlotBase::SetItemManager(manager);
    if (manager == nullptr) {
        return;
    }
    // The text comes from the item info's display text, drawn in opaque black.
    m_label->SetText(manager->GetInfo()->displayText);
    m_label->SetColor(Color(0.0f, 0.0f, 0.0f, 1.0f));
    manager->GetIcon()->AttachToSlot(this);
}

void InventorySlot::PlayFlash()
{
    // Restarts from frame 0 even when the flash is mid-play.
    if (AnimationControl* frames = m_flash->GetTextureAnimationControl()) {
        frames->Stop();
        frames->SetFrame(0u);
        frames->Play();
    }
}

} // namespace TheGame
