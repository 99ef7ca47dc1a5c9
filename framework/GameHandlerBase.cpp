/*
 * Implements the screen-handler base classes that the game updates once a frame in its handler
 * order. The base keeps two one-shot request flags that callers read and clear through the Take
 * methods. Each derived handler forwards to a collaborator it holds: the engine for exit, a data
 * keeper for staged loading, the current game logic, the profile manager, an owned music box, and
 * the config and sound manager behind the options screen's working copy. The options handler also
 * writes the process-wide custom-cursor switch.
 */
#include "framework/GameHandlerBase.h"

#include "engine/core/Config.h"
#include "engine/core/TextTools.h"
#include "engine/core/ValueText.h"
#include "engine/engine/Engine.h"
#include "framework/GameLogicBase.h"
#include "framework/ProfileBase.h"
#include "framework/ProfileManagerBase.h"
#include "gametools/DataKeeper.h"
#include "gametools/GameSoundManager.h"
#include "gametools/MusicBox.h"

using namespace LumoraEngine;

namespace GameFramework {

// Stays 0 until an options handler reads "ui_custom_cursors" or resets to defaults.
u8 CustomCursorSwitch = 0;

GameHandlerBase::GameHandlerBase() = default;
GameHandlerBase::~GameHandlerBase() = default;

void GameHandlerBase::Update() {}

std::string GameHandlerBase::GetName() const
{
    return "override_me";
}

bool GameHandlerBase::TakeActivateRequest()
{
    // Reading and clearing in one call makes each raised request seen once; a second call before
    // another raise returns false.
    const bool raised = m_activateRequest != 0;
    m_activateRequest = 0;
    return raised;
}

bool GameHandlerBase::TakeDeactivateRequest()
{
    const bool raised = m_deactivateRequest != 0;
    m_deactivateRequest = 0;
    return raised;
}

GameHandlerGameExitBase::GameHandlerGameExitBase(Engine* engine) : m_engine(engine) {}

void GameHandlerGameExitBase::RequestExit()
{
    if (m_engine != nullptr) {
        m_engine->Quit();
    }
}

GameHandlerLoadingBase::GameHandlerLoadingBase() = default;

void GameHandlerLoadingBase::LoadStep()
{
    if (m_keeper != nullptr) {
        m_keeper->LoadStep();
    }
}

void GameHandlerLoadingBase::LoadAll()
{
    if (m_keeper != nullptr) {
        m_keeper->LoadAll();
    }
}

bool GameHandlerLoadingBase::IsLoadComplete() const
{
    // A handler without a keeper reports its load as complete at once.
    return m_keeper == nullptr || m_keeper->IsLoadComplete();
}

GameHandlerGameLogicBase::GameHandlerGameLogicBase() = default;

void GameHandlerGameLogicBase::Update()
{
    GameHandlerBase::Update();
    if (m_logic != nullptr) {
        m_logic->Update();
    }
}

GameHandlerLogosBase::GameHandlerLogosBase() = default;

GameHandlerProfilesBase::GameHandlerProfilesBase(ProfileManagerBase* profiles) : m_profiles(profiles) {}

bool GameHandlerProfilesBase::CreateProfile(const std::wstring& name)
{
    // The duplicate check looks up the name as ProfileBase::TrimName gives it, while selection
    // uses the name the created profile reports, not the argument.
    if (m_profiles->FindProfile(ProfileBase::TrimName(name)) != nullptr) {
        return false;
    }
    ProfileBase* profile = m_profiles->CreateProfile(name);
    m_profiles->SelectProfile(profile->GetName());
    return true;
}

bool GameHandlerProfilesBase::RenameCurrentProfile(const std::wstring& name)
{
    ProfileBase* current = m_profiles->GetCurrentProfile();
    if (current == nullptr) {
        return false;
    }
    // This case-only check must come first: the case-insensitive lookup below would find the
    // current profile itself and refuse the rename.
    if (ToLowerCopyW(name) == ToLowerCopyW(current->GetName())) {
        return true;
    }
    if (m_profiles->FindProfile(name) != nullptr) {
        return false;
    }
    m_profiles->RenameProfile(current->GetName(), name);
    return true;
}

void GameHandlerProfilesBase::DeleteCurrentProfile()
{
    if (ProfileBase* current = m_profiles->GetCurrentProfile()) {
        // The name is copied first so the argument does not refer into the profile being deleted.
        const std::wstring name = current->GetName();
        m_profiles->DeleteProfile(name);
    }
}

GameHandlerSoundsBase::GameHandlerSoundsBase(GameTools::GameSoundManager* sounds)
    : m_musicBox(new GameTools::MusicBox(sounds))
{
    // The music box is held by a raw pointer and a throwing constructor never runs the destructor,
    // so the constructor frees it here before rethrowing.
    try {
        m_musicBox->LoadPlaylists("data\\audio\\playlists.xml");
    } catch (...) {
        delete m_musicBox;
        throw;
    }
}

GameHandlerSoundsBase::~GameHandlerSoundsBase()
{
    delete m_musicBox;
}

void GameHandlerSoundsBase::Update()
{
    GameHandlerBase::Update();
    m_musicBox->Update();
}

namespace {

bool* FullScreenStorage()
{
    // With no config the handler keeps a null setting, and ReadCurrentSettings then reports full
    // screen as off.
    Config* config = Config::Instance();
    return config != nullptr ? config->GetVideoVariables()->fullScreen : nullptr;
}

std::string ValueOf(const char* name, bool defaultText)
{
    const Config* config = Config::Instance();
    if (config == nullptr) {
        return std::string();
    }
    // defaultText picks the variable's default text over its current value; both give an empty
    // string without a config.
    return defaultText ? config->GetDefaultText(name) : config->GetValueText(name);
}

} // namespace

GameHandlerOptionsBase::GameHandlerOptionsBase(GameTools::GameSoundManager* sounds)
    : m_fullScreenSetting(FullScreenStorage()), m_sounds(sounds)
{
}

void GameHandlerOptionsBase::ReadCustomCursors()
{
    m_customCursors = StringToBool(ValueOf("ui_custom_cursors", false)) ? 1 : 0;
    CustomCursorSwitch = m_customCursors;
}

void GameHandlerOptionsBase::Update()
{
    GameHandlerBase::Update();
    ReadCustomCursors();
}

void GameHandlerOptionsBase::ReadCurrentSettings()
{
    if (m_sounds != nullptr) {
        m_musicVolume = m_sounds->GetGroupVolume("music");
        m_environmentVolume = m_sounds->GetGroupVolume("environment");
        m_soundVolume = m_sounds->GetGroupVolume("sounds");
        m_voiceVolume = m_sounds->GetGroupVolume("voices");
    }
    // The storage is read on each call, so changes to "v_fullscreen" made elsewhere reach the
    // working copy.
    m_fullScreen = m_fullScreenSetting != nullptr && *m_fullScreenSetting ? 1 : 0;
    ReadCustomCursors();
}

void GameHandlerOptionsBase::ResetToDefaults()
{
    if (m_sounds != nullptr) {
        // Without a sound manager the four volumes keep their previous values.
        m_musicVolume = m_sounds->GetMusicVolumeSetting();
        m_environmentVolume = m_sounds->GetEnvironmentVolumeSetting();
        m_soundVolume = m_sounds->GetSoundVolumeSetting();
        m_voiceVolume = m_sounds->GetVoiceVolumeSetting();
    }
    m_fullScreen = 1;
    m_customCursors = 1;
    // Unlike the other fields, which stay in the working copy, the global switch is updated at
    // once.
    CustomCursorSwitch = 1;
}

} // namespace GameFramework
