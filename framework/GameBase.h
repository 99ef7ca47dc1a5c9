#pragma once

#include <string>
#include <vector>

#include "engine/core/GlobalPointerHolder.h"
#include "engine/core/Types.h"

namespace LumoraEngine {
class Engine;
class GUITextLabel;
class TextureManager;
struct EngineSettings;
}
namespace GameTools {
class GameSoundManager;
}
namespace GUITools {
class GUIFontTool;
class GUITextTool;
}

namespace GameFramework {

class GameHandlerBase;
class GameLogicBase;
class LevelManagerBase;
class ProfileManagerBase;

// The game object: owns the engine and the game-wide managers and runs one frame per Tick. The
// derived game's constructor calls Init once its own overrides are in place, then adds its screen
// handlers to the handler list in their update order. Init catches nothing: an error reaches the
// loader's guard, and the destructor copes with a half-built object.
class GameBase {
public:
    // The cheat access code (a profile of this exact name) and the phrase that switches cheat mode
    // on when typed; its first letter occurs nowhere else in it, so a wrong letter restarts cleanly.
    static constexpr const char* CheatAccessCode = "moonlantern";
    static constexpr const char* CheatPhrase = "bring lights";
    enum VolumeGroup : LumoraEngine::i32 { VolumeMusic = 0, VolumeEnvironment = 1, VolumeSound = 2, VolumeVoice = 3 };

    // Keeps the values; the user folder is application data + company + title. Nothing starts.
    GameBase(const std::wstring& company, const std::wstring& title, LumoraEngine::i32 version,
             const std::wstring& registryKey, const std::wstring& installFolder, const std::string& distributor,
             LumoraEngine::u32 restoreMessage);
    GameBase(const GameBase&) = delete;
    GameBase& operator=(const GameBase&) = delete;
    // Label, handlers, the current profile selected again ("profiles.pmf" rewritten), then profile
    // manager, level manager, text tool, font tool, game sound manager and engine.
    virtual ~GameBase();

    // One frame of the whole program.
    virtual void Tick();
    virtual void Reserved();
    // Engine, variables, text and font tools, sprites, title, GUI resolution, console, sounds,
    // level and profile managers, OnInitialised, the statistics label.
    virtual void Init();
    virtual void FillEngineSettings(LumoraEngine::EngineSettings& settings);
    // 800 x 600 in the base.
    virtual void SetupGUIResolution();
    virtual void RegisterConsoleVariables();
    virtual void CreateConsole();
    virtual void OnInitialised();
    virtual LevelManagerBase* CreateLevelManager() = 0;
    virtual ProfileManagerBase* CreateProfileManager() = 0;
    virtual void ProcessDebugCommands();
    virtual void UpdateCheatMode();
    virtual void UpdateDebugKeys();
    virtual void UpdateHandlers();
    virtual void PrintCheatBanner();
    // The default volume of a group (VolumeMusic to VolumeVoice); 1 in the base.
    virtual LumoraEngine::f32 GetDefaultVolume(LumoraEngine::i32 group);
    virtual void ResetRenderDevice();

    // "FPS", model and triangle lines of the last frame into the statistics label.
    void UpdateStatisticsText();
    // True while the engine's "exit" command is pending.
    bool IsQuitRequested() const;

    const std::wstring& GetCompany() const { return m_company; }
    const std::wstring& GetTitle() const { return m_title; }
    LumoraEngine::i32 GetVersion() const { return m_version; }
    const std::string& GetDistributor() const { return m_distributor; }
    const std::wstring& GetRegistryKey() const { return m_registryKey; }
    LumoraEngine::u32 GetRestoreMessage() const { return m_restoreMessage; }
    const std::wstring& GetInstallFolder() const { return m_installFolder; }
    const std::wstring& GetUserFolder() const { return m_userFolder; }
    LumoraEngine::Engine* GetEngine() const { return m_engine; }
    GameTools::GameSoundManager* GetSoundManager() const { return m_sounds; }
    GUITools::GUIFontTool* GetFontTool() const { return m_fontTool; }
    GUITools::GUITextTool* GetTextTool() const { return m_textTool; }
    LevelManagerBase* GetLevelManager() const { return m_levelManager; }
    ProfileManagerBase* GetProfileManager() const { return m_profileManager; }
    LumoraEngine::GUITextLabel* GetStatisticsLabel() const { return m_statisticsLabel; }
    const std::vector<GameHandlerBase*>& GetHandlers() const { return m_handlers; }
    GameLogicBase* GetCurrentLogic() const { return m_currentLogic; }
    // The game-logic handler keeps this member up to date.
    GameLogicBase** GetCurrentLogicSlot() { return &m_currentLogic; }
    const std::string& GetTypedLetters() const { return m_typedLetters; }
    bool IsCheatPhraseTyped() const { return m_phraseTyped != 0; }

protected:
    // Appended in update order; null entries are skipped; deleted by the destructor.
    void AddHandler(GameHandlerBase* handler) { m_handlers.push_back(handler); }

private:
    // The first key of the phrase's letters and the space bar pressed in this frame; 0 for none.
    char TypedPhraseKey() const;

    std::wstring m_company;
    std::wstring m_title;
    LumoraEngine::i32 m_version;
    std::string m_distributor;
    std::wstring m_registryKey;
    LumoraEngine::u32 m_restoreMessage;
    std::wstring m_installFolder;
    std::wstring m_userFolder;
    LumoraEngine::Engine* m_engine = nullptr;
    // The singletons the game base installs above the engine's (sprites, mouse picker).
    LumoraEngine::SingletonScope m_services;
    LumoraEngine::TextureManager* m_textures = nullptr;
    bool* m_pauseOnNoFocus = nullptr;
    bool* m_showStatistics = nullptr;
    bool* m_showLayers = nullptr;
    LumoraEngine::GUITextLabel* m_statisticsLabel = nullptr;
    bool* m_printFrameScriptsMemory = nullptr;
    LumoraEngine::i32* m_texturesCache = nullptr;
    GameTools::GameSoundManager* m_sounds = nullptr;
    GUITools::GUIFontTool* m_fontTool = nullptr;
    GUITools::GUITextTool* m_textTool = nullptr;
    LevelManagerBase* m_levelManager = nullptr;
    ProfileManagerBase* m_profileManager = nullptr;
    LumoraEngine::i32 m_videoModeCounter = 0;
    LumoraEngine::u32 m_suspendedFrames = 0;
    LumoraEngine::u8 m_focusLostLastFrame = 0;
    std::vector<GameHandlerBase*> m_handlers;
    GameLogicBase* m_currentLogic = nullptr;
    std::string m_typedLetters;
    LumoraEngine::u8 m_phraseTyped = 0;
    // The debug keys' single step: the frame after it pauses game time again.
    LumoraEngine::u8 m_frameStep = 0;
};

} // namespace GameFramework
