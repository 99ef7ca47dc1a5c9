#pragma once

#include <string>

#include "engine/core/Types.h"

namespace LumoraEngine {
class Engine;
}
namespace GameTools {
class DataKeeper;
class GameSoundManager;
class MusicBox;
}

namespace GameFramework {

class GameLogicBase;
class ProfileManagerBase;

// The process-wide mirror of the custom-cursor option: written by the options handlers, read by the
// game logic.
extern LumoraEngine::u8 CustomCursorSwitch;

// A screen handler: exists for the whole run and is updated once a frame in the game's handler order.
class GameHandlerBase {
public:
    GameHandlerBase();
    GameHandlerBase(const GameHandlerBase&) = delete;
    GameHandlerBase& operator=(const GameHandlerBase&) = delete;
    virtual ~GameHandlerBase();

    // Empty here; every derived update calls it first.
    virtual void Update();
    // Every game handler answers its class name.
    virtual std::string GetName() const;
    // True once after the flag was raised, clearing it.
    virtual bool TakeActivateRequest();
    virtual bool TakeDeactivateRequest();

protected:
    void RaiseActivateRequest() { m_activateRequest = 1; }
    void RaiseDeactivateRequest() { m_deactivateRequest = 1; }

private:
    LumoraEngine::u8 m_activateRequest = 0;
    LumoraEngine::u8 m_deactivateRequest = 0;
};

class GameHandlerGameExitBase : public GameHandlerBase {
public:
    explicit GameHandlerGameExitBase(LumoraEngine::Engine* engine);
    // The engine's "exit": the main loop ends after the current frame.
    void RequestExit();
    LumoraEngine::Engine* GetEngine() const { return m_engine; }

private:
    LumoraEngine::Engine* m_engine;
};

// A staged resource load through a data keeper (not owned).
class GameHandlerLoadingBase : public GameHandlerBase {
public:
    GameHandlerLoadingBase();
    void SetDataKeeper(GameTools::DataKeeper* keeper) { m_keeper = keeper; }
    GameTools::DataKeeper* GetDataKeeper() const { return m_keeper; }
    void LoadStep();
    void LoadAll();
    // True without a keeper, else once the keeper's steps reached its total plus 101.
    bool IsLoadComplete() const;

private:
    GameTools::DataKeeper* m_keeper = nullptr;
};

// Runs the current game logic (not owned) every frame.
class GameHandlerGameLogicBase : public GameHandlerBase {
public:
    GameHandlerGameLogicBase();
    void Update() override;
    void SetGameLogic(GameLogicBase* logic) { m_logic = logic; }
    GameLogicBase* GetGameLogic() const { return m_logic; }

private:
    GameLogicBase* m_logic = nullptr;
};

class GameHandlerLogosBase : public GameHandlerBase {
public:
    GameHandlerLogosBase();
};

// The profile operations over the profile manager (not owned).
class GameHandlerProfilesBase : public GameHandlerBase {
public:
    explicit GameHandlerProfilesBase(ProfileManagerBase* profiles);
    // False when a profile of that name exists (letter case ignored); else creates it and makes it
    // current ("profiles.pmf" rewritten).
    bool CreateProfile(const std::wstring& name);
    // False without a current profile or when another profile has the name; true without a change
    // when only the letter case differs.
    bool RenameCurrentProfile(const std::wstring& name);
    // The first remaining profile becomes current.
    void DeleteCurrentProfile();
    ProfileManagerBase* GetProfileManager() const { return m_profiles; }

private:
    ProfileManagerBase* m_profiles;
};

// The music: owns a music box loaded from "data\audio\playlists.xml".
class GameHandlerSoundsBase : public GameHandlerBase {
public:
    explicit GameHandlerSoundsBase(GameTools::GameSoundManager* sounds);
    ~GameHandlerSoundsBase() override;
    void Update() override;
    GameTools::MusicBox* GetMusicBox() const { return m_musicBox; }

private:
    GameTools::MusicBox* m_musicBox;
};

// The options screen's working copy; the derived handler applies it.
class GameHandlerOptionsBase : public GameHandlerBase {
public:
    explicit GameHandlerOptionsBase(GameTools::GameSoundManager* sounds);
    // Re-reads "ui_custom_cursors" into the working copy and the custom-cursor switch.
    void Update() override;
    // The groups' volumes, "v_fullscreen" and "ui_custom_cursors".
    virtual void ReadCurrentSettings();
    // The volume variables' default texts; full screen and custom cursors on.
    virtual void ResetToDefaults();

    LumoraEngine::f32 GetMusicVolume() const { return m_musicVolume; }
    LumoraEngine::f32 GetEnvironmentVolume() const { return m_environmentVolume; }
    LumoraEngine::f32 GetSoundVolume() const { return m_soundVolume; }
    LumoraEngine::f32 GetVoiceVolume() const { return m_voiceVolume; }
    bool GetCustomCursors() const { return m_customCursors != 0; }
    bool GetFullScreen() const { return m_fullScreen != 0; }

protected:
    bool* m_fullScreenSetting; // the storage of "v_fullscreen"
    GameTools::GameSoundManager* m_sounds;
    LumoraEngine::f32 m_musicVolume = 0.0f;
    LumoraEngine::f32 m_environmentVolume = 0.0f;
    LumoraEngine::f32 m_soundVolume = 0.0f;
    LumoraEngine::f32 m_voiceVolume = 0.0f;
    LumoraEngine::u8 m_customCursors = 0;
    LumoraEngine::u8 m_fullScreen = 0;

private:
    void ReadCustomCursors();
};

} // namespace GameFramework
