#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Types.h"
#include "framework/GameHandlerBase.h"

namespace LumoraEngine {
class GUICheckBox;
class GUITextLabel;
class Sound;
} // namespace LumoraEngine
namespace GameTools {
class DataKeeper;
class GameSoundManager;
} // namespace GameTools
namespace GUITools {
class GUITextTool;
}

namespace TheGame {

class GameMainMenu;
class GUIGameCursor;
class Profile;
class ProfileManager;
namespace ExtrasPuzzle {
class Puzzle;
}

// The work behind the main menu's extras window: bonus-file copies under the user's documents
// folder, the wallpaper and screen-saver actions, the music page's track list and the extras puzzle.
// It polls request variables of the global store every frame and is updated last of all handlers.
class GameHandlerGameExtras : public GameFramework::GameHandlerBase {
public:
    static constexpr const char* kPuzzleTitleLabel = "window_extras/controls/button_puzzle/title";
    static constexpr const char* kPuzzleParentLayer = "window_extras/window_puzzle";
    // Where the saves tell the player where their copy went, or that none was made (optional).
    static constexpr const char* kSaveResultLabel = "window_extras/controls/save_result";
    static constexpr const char* kTracksMovingParent = "window_extras/window_music/tracks/moving_parent";
    static constexpr const char* kTrackFolder = "data\\audio\\music\\ho_playlist";
    static constexpr const char* kDefaultFolderTitle = "Larkmoor 8 Survey";

    // Nothing is owned but what the screen makes itself (track sounds, the puzzle).
    GameHandlerGameExtras(GameTools::DataKeeper* resources, GameTools::GameSoundManager* sounds,
                          ProfileManager* profiles, GameMainMenu* hub, GUITools::GUITextTool* texts,
                          GUIGameCursor* cursor);
    ~GameHandlerGameExtras() override;

    void Update() override;
    std::string GetName() const override { return "GameHandlerGameExtras"; }

    // Releases the track list and stores, saves and destroys an open puzzle.
    void Close();
    void StopAllTracks();

    // The bonus-file actions; each reads its request's value.
    void SaveConcepts();
    void SetScreensaver();
    void SetWallpaper();
    void SaveWallpapers();
    void SaveMusic();
    // Writes the configured text block onto the picture and saves it as "Wallpaper\image.bmp" under
    // the save root; that path, or the empty path when nothing was written.
    std::wstring BuildCustomWallpaper(const std::wstring& picture, const std::wstring& config, LumoraEngine::u32 variant);

    void UpdateMusicWindow();
    void UpdateMusicSelection();

    // 3 for a desktop wider than 1.35, else 1 at a width of 1024, else 2 from 1280 on, else 0.
    static LumoraEngine::u32 WallpaperVariant(LumoraEngine::u32 width, LumoraEngine::u32 height);
    // "mm:ss" of whole seconds; a length that is no number or below 0 gives "00:00".
    static std::wstring TrackTimeText(LumoraEngine::f32 seconds);
    // Whether a request value may name a bonus file: decimal digits only.
    static bool IsFileNumber(const std::string& value);

    // The folder the bonus files are read from: the executable's folder unless set (tests).
    void SetInstallFolder(const std::wstring& folder) { m_installFolder = folder; }
    const std::wstring& GetInstallFolder() const { return m_installFolder; }

    bool IsOpen() const { return m_open; }
    bool IsTrackListBuilt() const { return m_trackListBuilt; }
    LumoraEngine::i32 GetCurrentTrack() const { return m_currentTrack; }
    const std::vector<LumoraEngine::GUICheckBox*>& GetTrackButtons() const { return m_trackButtons; }
    const std::vector<LumoraEngine::GUITextLabel*>& GetTrackTitles() const { return m_trackTitles; }
    const std::vector<LumoraEngine::GUITextLabel*>& GetTrackTimes() const { return m_trackTimes; }
    const std::vector<LumoraEngine::Sound*>& GetTrackSounds() const { return m_trackSounds; }
    ExtrasPuzzle::Puzzle* GetPuzzle() const { return m_puzzle.get(); }
    const std::wstring& GetCurrentWallpaper() const { return m_currentWallpaper; }
    const std::wstring& GetFolderTitle() const { return m_folderTitle; }

private:
    Profile* CurrentProfile() const;
    void Open();
    void UpdatePuzzle();
    void ForwardDiaryRequest();
    // Stores an open puzzle into the profile, saves the profile file and destroys the puzzle.
    void StorePuzzle();
    void PlayTrack(LumoraEngine::i32 index);
    void SetButtonsChecked(LumoraEngine::i32 only);
    // Makes save root + sub-folder (documents, else desktop); false when neither could be made.
    bool PrepareFolder(const std::wstring& subFolder, std::wstring& target) const;
    // Runs one action, logging the file layer's errors it raises.
    template <class Action>
    void Guarded(const char* name, Action action);
    // A save action starts as not saved; one that made its copy names the folder.
    void BeginSave() { m_saveOutcome = std::wstring(); }
    void Saved(const std::wstring& folder) { m_saveOutcome = folder; }
    // The outcome of this frame's saves on the save-result label, when there was a save.
    void ShowSaveOutcome();
    void SetSaveResultText(const std::wstring& text);

    ProfileManager* m_profiles;
    GameMainMenu* m_hub;
    GUITools::GUITextTool* m_texts;
    GUIGameCursor* m_cursor;
    bool m_trackListBuilt = false;
    bool m_open = false;
    std::vector<LumoraEngine::GUICheckBox*> m_trackButtons;
    std::vector<LumoraEngine::GUITextLabel*> m_trackTitles;
    std::vector<LumoraEngine::GUITextLabel*> m_trackTimes;
    std::vector<LumoraEngine::Sound*> m_trackSounds;
    LumoraEngine::i32 m_currentTrack = -1;
    std::string* m_inExtrasWindow = nullptr;
    std::string* m_windowState = nullptr;
    std::string* m_conceptSave = nullptr;
    std::string* m_wallpaperSave = nullptr;
    std::string* m_screensaverSet = nullptr;
    std::string* m_wallpaperSet = nullptr;
    std::string* m_musicSave = nullptr;
    GameTools::GameSoundManager* m_sounds;
    GameTools::DataKeeper* m_resources;
    std::string* m_puzzleState = nullptr;
    std::unique_ptr<ExtrasPuzzle::Puzzle> m_puzzle;
    std::string* m_puzzleComplete = nullptr;
    std::wstring m_currentWallpaper;
    // This frame's save: the folder of the copy, empty when none was made; unset without a save.
    std::optional<std::wstring> m_saveOutcome;
    std::wstring m_folderTitle;
    std::wstring m_installFolder;
};

} // namespace TheGame
