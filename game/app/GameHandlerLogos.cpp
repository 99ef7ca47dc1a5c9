/*
 * Plays the splash logos as a state machine advanced by Update. Revealing fades the black overlay
 * out, Showing waits for the logo to end or a click, and Covering fades the overlay back and steps
 * to the next logo. After the last logo, Leaving sets the main-menu variable and fades the overlay
 * out, then releases the windows. The constructor builds the backdrop and overlay and loads each
 * logo file that exists. Unless menus are skipped, it also blocks the menu's input until Leaving
 * lets it through.
 */
#include "game/app/GameHandlerLogos.h"

#include <algorithm>

#include "engine/core/Timer.h"
#include "engine/core/TimerManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/platform/Controls.h"
#include "engine/render/RenderFiles.h"
#include "engine/render/ShaderDescriptor.h"
#include "framework/Logo.h"
#include "game/session/GameMainMenu.h"
#include "game/session/GameVariables.h"

using namespace LumoraEngine;

namespace TheGame {

namespace {

constexpr i32 kBackdropLayer = 100;
constexpr i32 kOverlayLayer = 2;
// A click this soon after the previous one (a double click's second) is still the logos'.
constexpr u32 kDoubleClickMs = 500;

// Without a timer manager the step is zero and no fade moves.
f32 FrameTime()
{
    const TimerManager* timers = TimerManager::Instance();
    return timers != nullptr ? timers->GetFrameTime() : 0.0f;
}

} // namespace

GameHandlerLogos::GameHandlerLogos(GameMainMenu* menu, MusicManager* /*music*/, GameTools::GameSoundManager* sounds)
    : m_menu(menu), m_sounds(sounds)
{
    GUIManager* gui = GUIManager::Instance();
    m_backdrop = gui->CreateChildWindow(nullptr);
    m_backdrop->SetLayer(kBackdropLayer);
    const ShaderDescriptor plain;
    // The overlay spans the whole virtual screen and starts opaque black, so the first logo
    // appears as the overlay fades out.
    m_overlay = gui->CreateWindow(Vector2(0.0f, 0.0f), gui->GetVirtualSize(), nullptr, &plain, m_backdrop);
    m_overlay->SetColor(Color(0.0f, 0.0f, 0.0f, 1.0f));
    m_overlay->SetAlpha(1.0f);
    m_overlay->SetLayer(kOverlayLayer);
    // With menus skipped, m_menuGated stays false, so the menu's input is never turned off.
    if (m_menu->IsSkipMenus()) {
        m_menu->SetVariable(GameVars::kActivateMainMenu, "1");
        Release();
        m_state = Done;
        return;
    }
    // Clicks that skip the logos must not reach the menu, which shows itself as the last one goes.
    m_menu->SetInputEnabled(false);
    m_menuGated = true;
    // Numbers with no file are skipped, so the list is dense by index even if N has gaps. A ".jpg"
    // is preferred over an ".ogv" of the same name.
    for (int n = 0; n < MaxLogos; ++n) {
        const std::string name = "logos\\" + std::to_string(n) + "_logo_big";
        const std::string sound = "logos/back" + std::to_string(n) + "_logo_big";
        if (DataFileExists(name + ".jpg")) {
            m_logos.push_back(std::make_unique<GameFramework::Logo>(name, sound, false, m_backdrop, m_sounds));
        } else if (DataFileExists(name + ".ogv")) {
            m_logos.push_back(std::make_unique<GameFramework::Logo>(name, sound, true, m_backdrop, m_sounds));
        }
    }
    // With no logos m_current stays null. Showing then passes straight to Covering, and NextLogo
    // returns false, leading to Leaving.
    if (!m_logos.empty()) {
        m_current = m_logos.front().get();
        m_current->SetActive(true);
    }
}

GameHandlerLogos::~GameHandlerLogos()
{
    Release();
}

void GameHandlerLogos::Release()
{
    // The logos are cleared before the windows they were created on are destroyed.
    m_current = nullptr;
    m_logos.clear();
    if (GUIManager* gui = GUIManager::Instance()) {
        if (m_overlay != nullptr) {
            gui->DestroyWindow(m_overlay);
        }
        if (m_backdrop != nullptr) {
            gui->DestroyWindow(m_backdrop);
        }
    }
    m_overlay = nullptr;
    m_backdrop = nullptr;
}

bool GameHandlerLogos::NextLogo()
{
    if (m_current != nullptr) {
        m_current->SetActive(false);
    }
    ++m_index;
    // m_index keeps counting past the end, so after the last logo GetLogoIndex equals the logo
    // count.
    m_current = m_index < m_logos.size() ? m_logos[m_index].get() : nullptr;
    if (m_current == nullptr) {
        return false;
    }
    m_current->SetActive(true);
    return true;
}

void GameHandlerLogos::Update()
{
    GameHandlerLogosBase::Update();
    const Controls* controls = Controls::Instance();
    // Clicks are timed only while the menu is gated, for the check in Leaving.
    if (m_menuGated && controls != nullptr && controls->IsKeyPressed("MOUSE1")) {
        m_clickSeen = true;
        m_lastClickTick = GetTickMs(true);
    }
    if (m_current != nullptr) {
        m_current->Update();
    }
    const f32 step = FrameTime();
    switch (m_state) {
    case Revealing:
        // At a rate of 2 per second the overlay goes from 1 to 0 in about half a second. The
        // threshold snaps the float residue to exactly 0.
        if (m_overlay->ChangeAlpha(-2.0f * step) < 0.0001f) {
            m_overlay->SetAlpha(0.0f);
            m_state = Showing;
        }
        break;
    case Showing: {
        if (m_current == nullptr || m_current->IsFinished() ||
            (controls != nullptr && controls->IsKeyPressed("MOUSE1"))) {
            m_state = Covering;
        }
        break;
    }
    case Covering:
        if (m_overlay->ChangeAlpha(2.0f * step) > 0.9999f) {
            m_overlay->SetAlpha(1.0f);
            if (NextLogo()) {
                m_state = Revealing;
            } else {
                m_menu->SetVariable(GameVars::kActivateMainMenu, "1");
                m_state = Leaving;
            }
        }
        break;
    case Leaving: {
        // At a rate of 1 per second the final fade takes about a second.
        const f32 alpha = m_overlay->ChangeAlpha(-step);
        // The menu shows itself over the overlay at once; it answers once the last click (one that
        // skipped the last logo, or a double click's second) is old enough not to be meant for it.
        if (m_menuGated && (!m_clickSeen || GetTickMs(true) - m_lastClickTick >= kDoubleClickMs || alpha < 0.0001f)) {
            m_menu->SetInputEnabled(true);
            m_menuGated = false;
        }
        if (alpha < 0.0001f) {
            m_overlay->SetAlpha(0.0f);
            // Release nulls m_overlay, so the Done state must not touch it; the default case does
            // nothing.
            Release();
            m_state = Done;
        }
        break;
    }
    default:
        break;
    }
}

} // namespace TheGame
