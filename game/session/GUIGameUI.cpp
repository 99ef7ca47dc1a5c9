#include "game/session/GUIGameUI.h"

#include <algorithm>

#include "engine/core/MessageManager.h"
#include "engine/core/SaveReport.h"
#include "engine/core/TextTools.h"
#include "engine/core/Timer.h"
#include "engine/core/TimerManager.h"
#include "engine/core/ValueText.h"
#include "engine/files/NativePath.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "framework/ProfileManagerBase.h"
#include "game/session/GameData.h"
#include "game/session/GameMainMenu.h"
#include "game/session/GameVariables.h"
#include "game/session/NoticeVariables.h"
#include "quest/ProfileHOG.h"
#include "scene/SceneEvent.h"
#include "scene/ScenePlayer.h"
#include "scene/SceneVariableManager.h"

using namespace LumoraEngine;

namespace TheGame {

namespace {

const char* const kWindowLayers[] = {"window_game_logic_bottom", "window_game_logic_upper", "window_cursor",
                                     "window_main_menu_bottom", "window_credits"};

// A text the data inserts into a notice: a '#' in it would open a variable there.
std::string NoticeText(const std::wstring& text)
{
    std::string narrow = WideToString(text);
    std::replace(narrow.begin(), narrow.end(), '#', ' ');
    return narrow;
}

} // namespace

GUIGameUI::GUIGameUI(GameTools::GameSoundManager* sounds, GUITools::GUITextTool* texts,
                     SceneTools::SceneVariableManager* store, GameFramework::ProfileManagerBase* profiles,
                     GameData* resources)
    : m_sounds(sounds), m_texts(texts), m_store(store), m_profiles(profiles), m_resources(resources)
{
    GUIManager* gui = GUIManager::Instance();
    m_root = gui->CreateChildWindow(nullptr);
    TimerManager* timers = TimerManager::Instance();
    Timer* timer = timers != nullptr ? timers->CreateTimer(0.0f, true) : nullptr;
    try {
        m_scene = std::make_unique<SceneTools::ScenePlayer>(SceneFile, m_resources, m_root, m_texts, m_sounds, m_store,
                                                            nullptr, nullptr, false, false);
        m_sceneCreated = true;
        m_scene->Start();
        m_sceneStarted = true;
        for (int i = 0; i < 5; ++i) {
            m_windows[i] = gui->CreateChildWindow(GetLayerControl(kWindowLayers[i]));
        }
    } catch (...) {
        if (timer != nullptr) {
            timers->DeleteTimer(timer);
        }
        Release();
        throw;
    }
    // A user folder that takes no file is told once the menu shows, and that notice stands for the
    // saves it failed before; other failures from before the scene existed are told then too.
    if (const SaveReport::Failure* folder = SaveReport::GetUnwritableFolder()) {
        SetVariable(GameVars::kEngineUserFolder, NoticeText(StringToWide(ToNativePath(folder->file))));
        SetVariable(GameVars::kEngineUserFolderReason, NoticeText(folder->reason));
        SetVariable(GameVars::kEngineUserFolderKeepsProfiles, SaveReport::UnwritableFolderKeepsProfiles() ? "1" : "");
        m_toldSaveFailures = SaveReport::GetFailureCount();
    }
    const f32 elapsed = timer != nullptr ? timer->GetTime() : 0.0f;
    LogText(L"loading 'data\\ui\\gui_loaded.xml' time: " + FloatToWString(elapsed, 6));
    if (timer != nullptr) {
        timers->DeleteTimer(timer);
    }
}

GUIGameUI::~GUIGameUI()
{
    Release();
}

void GUIGameUI::Release()
{
    m_scene.reset();
    GUIManager* gui = GUIManager::Instance();
    for (GUIWindow*& window : m_windows) {
        if (window != nullptr && gui != nullptr) {
            gui->DestroyWindow(window);
        }
        window = nullptr;
    }
    if (m_root != nullptr && gui != nullptr) {
        gui->DestroyWindow(m_root);
    }
    m_root = nullptr;
}

void GUIGameUI::PublishSaveFailures()
{
    // Every failed save since the last frame is told once; the data shows the latest reason.
    const u32 failures = SaveReport::GetFailureCount();
    if (failures == m_toldSaveFailures) {
        return;
    }
    m_toldSaveFailures = failures;
    if (const SaveReport::Failure* last = SaveReport::GetLastFailure()) {
        SetVariable(GameVars::kEngineSaveFailedReason, NoticeText(last->reason));
        SetVariable(GameVars::kEngineIsSaveFailed, "1");
    }
}

void GUIGameUI::Update()
{
    PublishSaveFailures();
    m_scene->Update();
    // The data raises the request only while a profile is current; without one it stays pending.
    auto* profile =
        m_profiles != nullptr ? dynamic_cast<QuestEngine::ProfileHOG*>(m_profiles->GetCurrentProfile()) : nullptr;
    if (profile != nullptr) {
        GameMainMenu::ServeDifficultyRequest(*profile, *m_store);
    }
}

void GUIGameUI::UpdateMenuButton(bool moveOut)
{
    // The events reach the scene's in-game menu button; a GUI scene without one (no map names the
    // event) is not told, rather than warned about on every slide of the HUD.
    const std::string event =
        moveOut ? "game_ui_WindowBase/move_out_menu_button" : "game_ui_WindowBase/return_menu_button";
    if (m_scene->GetEventManager()->FindEvent(event) != nullptr) {
        m_scene->FireEvent(event);
    }
    SetVariable(GameVars::kDisableMenu, moveOut ? "1" : "");
    m_menuButtonAvailable = !moveOut;
}

bool GUIGameUI::IsCreditsWindowOpen() const
{
    return !m_store->GetVariable(GameVars::kIsInCreditsWnd).empty();
}

bool GUIGameUI::IsFinalCredits() const
{
    return m_store->GetVariable(GameVars::kIsInCreditsWnd) == "final";
}

void GUIGameUI::RequestCloseCredits()
{
    SetVariable(GameVars::kNeedToCloseCredits, "1");
}

void GUIGameUI::SetVariable(const std::string& name, const std::string& value)
{
    m_store->SetVariable(name, value);
}

void GUIGameUI::BindVariable(const std::string& name, std::string*& out)
{
    out = m_store->GetOrCreateVariable(name);
}

void GUIGameUI::GetVariable(const std::string& name, std::string& out) const
{
    out = m_store->GetVariable(name);
}

std::string GUIGameUI::GetVariable(const std::string& name) const
{
    return m_store->GetVariable(name);
}

} // namespace TheGame
