/*
 * Runs the main menu's extras window once per frame. Update polls the request strings bound from
 * the menu's variable store; each non-empty one triggers its action and is cleared, and a save's
 * outcome is shown on the optional result label. The screen opens when the window variable reads
 * "1", which counts the collected puzzle pieces into the puzzle title. Close, called whenever the
 * window goes or the menu is unloaded, destroys the track sounds and stores the puzzle into the
 * current profile. The music page is rebuilt from the scene's track buttons and the ogg files that
 * exist, then selection and auto-advance run each frame.
 */
#include "game/app/GameHandlerGameExtras.h"

#include <cmath>

#include "engine/core/Error.h"
#include "engine/core/MathTypes.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/core/ValueText.h"
#include "engine/files/FileManager.h"
#include "engine/files/FileSystem.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/platform/Sound.h"
#include "engine/platform/Window.h"
#include "game/play/extras/CollectedPiecesSet.h"
#include "game/play/extras/CustomWallpaperBuilder.h"
#include "game/play/extras/ExtrasPuzzle.h"
#include "game/session/ExtrasPuzzleState.h"
#include "game/session/GUIGameCursor.h"
#include "game/session/GameMainMenu.h"
#include "game/session/GameVariables.h"
#include "game/session/Profile.h"
#include "game/session/ProfileManager.h"
#include "gametools/GameSoundManager.h"
#include "gametools/Sprite2D.h"
#include "gametools/xml/XMLNode.h"
#include "gametools/xml/XMLParser.h"
#include "guitools/GUITextTool.h"
#include "scene/SceneVariableManager.h"

using namespace LumoraEngine;

namespace TheGame {

namespace {

// Track button n lives at this prefix plus n (0, 1, 2 ...); it is used only when the scene has no
// moving-parent layer.
constexpr const char* kTracksPrefix = "window_extras/window_music/tracks/button_track_";
// Track n's title text key is this prefix plus n.
constexpr const char* kTrackTitlePrefix = "main_menu/bonus_content/music/track_";
constexpr const char* kAllPiecesVariable = GameVars::kExtrasPuzzleAllPiecesCollected;
constexpr const char* kSaveWallpaperVariable = GameVars::kExtrasPuzzleSaveWallpaper;
// One-shot request: its value is copied to the diary variable in both the menu store and the
// profile's scene variables, then the request is cleared.
constexpr const char* kDiaryRequest = "set_diary_puzzle_once_collect";
constexpr const char* kDiaryVariable = "diary_puzzle_once_collect";

// Row colours for a track's title and time: the playing track, then a hovered one, then any other.
const Color kCurrentTrackColour(0.6f, 0.6f, 0.0f, 1.0f);
const Color kHoveredTrackColour(0.6f, 1.0f, 0.0f, 1.0f);
const Color kTrackColour(1.0f, 1.0f, 1.0f, 1.0f);

void LogError(const std::wstring& text)
{
    LogErrorText(L"GameHandlerGameExtras: " + text);
}

// Pads to two digits for "mm:ss": 7 gives "07" and 42 stays "42"; 100 or more keeps all its
// digits.
std::wstring TwoDigits(u32 value)
{
    return value < 10 ? L"0" + UIntToWString(value) : UIntToWString(value);
}

void OpenFolder(const std::wstring& folder)
{
    if (FileManager* files = FileManager::Instance()) {
        files->ShellOpen(folder);
    }
}

} // namespace

// m_installFolder starts as the executable's folder; SetInstallFolder may replace it.
GameHandlerGameExtras::GameHandlerGameExtras(GameTools::DataKeeper* resources, GameTools::GameSoundManager* sounds,
                                             ProfileManager* profiles, GameMainMenu* hub, GUITools::GUITextTool* texts,
                                             GUIGameCursor* cursor)
    : m_profiles(profiles), m_hub(hub), m_texts(texts), m_cursor(cursor), m_sounds(sounds), m_resources(resources),
      m_installFolder(GetExecutableFolder())
{
    // Update dereferences every bound member with no null check, so each BindVariable call must
    // leave its pointer set.
    m_hub->BindVariable(GameVars::kIsInExtrasWindow, m_inExtrasWindow);
    m_hub->BindVariable("current_extras_wnd_state", m_windowState);
    m_hub->BindVariable(GameVars::kExtrasPuzzleStateVar, m_puzzleState);
    m_hub->BindVariable(GameVars::kExtrasPuzzleComplete, m_puzzleComplete);
    m_hub->BindVariable(GameVars::kExtrasConceptSave, m_conceptSave);
    m_hub->BindVariable(GameVars::kExtrasScreensaverSet, m_screensaverSet);
    m_hub->BindVariable(GameVars::kExtrasWallpaperSet, m_wallpaperSet);
    m_hub->BindVariable(GameVars::kExtrasWallpaperSave, m_wallpaperSave);
    m_hub->BindVariable(GameVars::kExtrasMusicSave, m_musicSave);
    // The title names the save root under documents or desktop; the built-in default is used when
    // there is no text tool or no such key.
    m_folderTitle = m_texts != nullptr && m_texts->HasText("save_extras_folder_title")
                        ? m_texts->GetText("save_extras_folder_title")
                        : StringToWide(kDefaultFolderTitle);
}

GameHandlerGameExtras::~GameHandlerGameExtras()
{
    // Close stores and saves an open puzzle, so destroying the handler keeps the player's
    // progress.
    Close();
}

Profile* GameHandlerGameExtras::CurrentProfile() const
{
    // Null without a profile manager or when the current profile is not a Profile.
    return m_profiles != nullptr ? dynamic_cast<Profile*>(m_profiles->GetCurrentProfile()) : nullptr;
}

void GameHandlerGameExtras::Update()
{
    GameHandlerBase::Update();
    // While closed, nothing runs unless the window variable is exactly "1"; Close is repeated
    // every such frame.
    if (!m_open) {
        if (*m_inExtrasWindow != "1") {
            Close();
            return;
        }
        Open();
    }
    // Only an empty window variable closes an open screen: the music stops here and Close runs
    // just below. A non-empty value other than "1" keeps the screen open.
    if (m_open && m_inExtrasWindow->empty()) {
        m_open = false;
        StopAllTracks();
    }
    // Closing while the menu is unloaded means the track list and puzzle are rebuilt after it
    // loads again.
    if (!m_open || !m_hub->IsLoaded()) {
        Close();
        return;
    }
    // Builds the list on the first open frame and again on any frame the menu reports it was
    // loaded.
    if (!m_trackListBuilt || m_hub->IsLoadedThisFrame()) {
        UpdateMusicWindow();
    }
    // Each request pairs a bound variable with its action. A non-empty value runs the action once
    // and is then cleared, even when the action raised an Error that Guarded logged. A FatalError
    // skips the clear.
    struct Request {
        std::string* value;
        const char* name;
        void (GameHandlerGameExtras::*action)();
    };
    const Request requests[] = {{m_conceptSave, "concept save", &GameHandlerGameExtras::SaveConcepts},
                                {m_screensaverSet, "screen-saver install", &GameHandlerGameExtras::SetScreensaver},
                                {m_wallpaperSet, "wallpaper set", &GameHandlerGameExtras::SetWallpaper},
                                {m_wallpaperSave, "wallpaper save", &GameHandlerGameExtras::SaveWallpapers}};
    // Reset before the actions so only this frame's saves are reported. SetScreensaver and
    // SetWallpaper never call BeginSave, so on their own they leave it unset.
    m_saveOutcome.reset();
    for (const Request& request : requests) {
        if (!request.value->empty()) {
            Guarded(request.name, [&] { (this->*request.action)(); });
            request.value->clear();
        }
    }
    // Selection runs before the music save, so SaveMusic sees the track chosen by this frame's
    // click.
    UpdateMusicSelection();
    if (!m_musicSave->empty()) {
        Guarded("music save", [&] { SaveMusic(); });
        m_musicSave->clear();
    }
    ShowSaveOutcome();
    UpdatePuzzle();
    ForwardDiaryRequest();
}

// Only the Error family is caught. A FatalError is rethrown unchanged, and other exception types
// are not caught here.
template <class Action>
void GameHandlerGameExtras::Guarded(const char* name, Action action)
{
    // A copy whose source is missing must not end the game; a fatal error still does.
    try {
        action();
    } catch (const FatalError&) {
        throw;
    } catch (const Error& error) {
        LogError(StringToWide(name) + L": " + error.GetMessage());
    }
}

// m_open is set first, so a missing profile or title label is logged once per opening, not every
// frame.
void GameHandlerGameExtras::Open()
{
    m_open = true;
    // Clears result text left over from an earlier visit.
    SetSaveResultText(L"");
    Profile* profile = CurrentProfile();
    if (profile == nullptr) {
        LogError(L"no current profile, the puzzle pieces are not counted");
        return;
    }
    CollectedPiecesSet pieces;
    pieces.LoadState(*profile->GetCollectorState());
    const u32 count = pieces.GetCount();
    const u32 total = pieces.GetTotalCount();
    // "1" only when every piece is collected; 0 of 0 also counts as all.
    m_hub->SetVariable(kAllPiecesVariable, count == total ? "1" : "");
    if (!m_hub->HasLayer(kPuzzleTitleLabel)) {
        LogErrorText(L"Can't find text label " + StringToWide(kPuzzleTitleLabel));
        return;
    }
    // The title is the puzzle text followed by the second part with its counts filled in. For
    // example, with 3 of 12 collected, "%CURRENT_PIECES%/%TOTAL_PIECES%" becomes "3/12". Without a
    // text tool both parts are empty.
    std::wstring second = m_texts != nullptr ? m_texts->GetText("main_menu/extras_menu/puzzle_second_part") : L"";
    ReplaceAllW(second, L"%CURRENT_PIECES%", UIntToWString(count));
    ReplaceAllW(second, L"%TOTAL_PIECES%", UIntToWString(total));
    const std::wstring first = m_texts != nullptr ? m_texts->GetText("main_menu/extras_menu/puzzle") : L"";
    m_hub->GetLayerLabel(kPuzzleTitleLabel)->SetText(first + second);
}

void GameHandlerGameExtras::Close()
{
    // Buttons and labels belong to the scene and are only forgotten. The sounds were created by
    // this handler; they are destroyed through the sound manager, or only forgotten when there is
    // none.
    m_trackButtons.clear();
    if (SoundManager* manager = SoundManager::Instance()) {
        for (Sound* sound : m_trackSounds) {
            manager->DestroySound(sound);
        }
    }
    m_trackSounds.clear();
    m_trackTitles.clear();
    m_trackTimes.clear();
    // -1 means no track is playing.
    m_currentTrack = -1;
    StorePuzzle();
    // Forces UpdateMusicWindow on the next open frame.
    m_trackListBuilt = false;
}

// Stops without destroying, so every track can be played again.
void GameHandlerGameExtras::StopAllTracks()
{
    for (Sound* sound : m_trackSounds) {
        sound->Stop();
    }
    m_currentTrack = -1;
}

// ---- puzzle and diary -----------------------------------------------------------------------------

void GameHandlerGameExtras::StorePuzzle()
{
    if (m_puzzle == nullptr) {
        return;
    }
    // Without a profile the puzzle is destroyed unsaved.
    if (Profile* profile = CurrentProfile()) {
        m_puzzle->SaveState(*profile->GetPuzzleState());
        profile->Save();
    } else {
        LogError(L"no current profile, the extras puzzle is not saved");
    }
    m_puzzle.reset();
}

// Driven by the state variable: "1" opens the puzzle, "activated" runs it each frame, and empty
// destroys one still alive. Any other value leaves it untouched.
void GameHandlerGameExtras::UpdatePuzzle()
{
    const std::string& state = *m_puzzleState;
    if (state == "1") {
        Profile* profile = CurrentProfile();
        if (profile == nullptr) {
            LogError(L"no current profile, the extras puzzle does not open");
            m_puzzleState->clear();
            return;
        }
        // A puzzle still open keeps what the player did.
        StorePuzzle();
        *m_puzzleState = "activated";
        // LoadState restores the saved board before AddPieces brings in the pieces from the
        // collector state.
        CollectedPiecesSet pieces;
        pieces.LoadState(*profile->GetCollectorState());
        // Without the parent layer the puzzle gets no window.
        GameTools::Sprite2D* parent = m_hub->GetLayerSprite(kPuzzleParentLayer);
        m_puzzle = std::make_unique<ExtrasPuzzle::Puzzle>(m_resources, m_texts, m_sounds,
                                                          parent != nullptr ? parent->GetWindow() : nullptr);
        m_puzzle->LoadState(*profile->GetPuzzleState());
        m_puzzle->AddPieces(pieces);
        // Completion is cleared on each opening and set to "1" when the puzzle window closes.
        m_puzzleComplete->clear();
    } else if (state == "activated") {
        if (m_puzzle == nullptr) {
            return;
        }
        m_puzzle->Update(false);
        // While active, the puzzle decides the cursor's visibility and shape each frame.
        if (m_cursor != nullptr) {
            m_cursor->SetVisible(m_puzzle->IsCursorVisible());
            m_cursor->SetCursor(m_puzzle->GetCursorName());
        }
        // Clearing the state makes the next Update take the empty branch, which stores the puzzle
        // and restores the cursor.
        if (m_puzzle->GetWindowState() == ExtrasPuzzle::Puzzle::Closed) {
            m_puzzleState->clear();
            *m_puzzleComplete = "1";
        }
        // Forwarded to the save-wallpaper variable on each frame the puzzle reports the click.
        if (m_puzzle->IsSaveWallpaperClicked()) {
            m_hub->SetVariable(kSaveWallpaperVariable, "1");
        }
    } else if (state.empty() && m_puzzle != nullptr) {
        // Restores the default cursor after the puzzle had been choosing it.
        StorePuzzle();
        if (m_cursor != nullptr) {
            m_cursor->ShowDefault();
        }
    }
}

// The request is cleared even when no profile can take it, so the value is dropped rather than
// retried.
void GameHandlerGameExtras::ForwardDiaryRequest()
{
    const std::string value = m_hub->GetVariable(kDiaryRequest);
    if (value.empty()) {
        return;
    }
    Profile* profile = CurrentProfile();
    if (profile == nullptr) {
        LogError(L"no current profile, '" + StringToWide(kDiaryRequest) + L"' is dropped");
    } else {
        // The menu copy is set only together with the profile copy.
        m_hub->SetVariable(kDiaryVariable, value);
        if (SceneTools::SceneVariableManager* variables = profile->GetSceneVariableManager()) {
            variables->SetVariable(kDiaryVariable, value);
        }
    }
    m_hub->SetVariable(kDiaryRequest, "");
}

// ---- bonus files ----------------------------------------------------------------------------------

void GameHandlerGameExtras::SetSaveResultText(const std::wstring& text)
{
    // Skipped before the menu is loaded or when the scene has no result label.
    if (m_hub->IsLoaded() && m_hub->HasLayer(kSaveResultLabel)) {
        m_hub->GetLayerLabel(kSaveResultLabel)->SetText(text);
    }
}

void GameHandlerGameExtras::ShowSaveOutcome()
{
    // No save ran this frame.
    if (!m_saveOutcome) {
        return;
    }
    // The copies open in the file browser, where there is one; the window says where they went (or
    // that none was made) in any case.
    std::wstring text;
    if (m_texts != nullptr) {
        // An empty outcome means a save was requested but no copy was made. %FOLDER% gets the
        // folder path in native form. Without a text tool, the empty text clears the label.
        text = m_texts->GetText(m_saveOutcome->empty() ? "main_menu/extras_menu/not_saved" : "main_menu/extras_menu/saved");
        ReplaceAllW(text, L"%FOLDER%", StringToWide(ResolveNativePath(*m_saveOutcome)));
    }
    SetSaveResultText(text);
    m_saveOutcome.reset();
}

// Leading zeros and any length pass, so "007" is accepted and names concept_007.jpg.
bool GameHandlerGameExtras::IsFileNumber(const std::string& value)
{
    if (value.empty()) {
        return false;
    }
    for (char c : value) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// Worked cases: 1920x1080 has a ratio of 1.78, above 1.35, giving 3. 1280x1024 (1.25) gives 2,
// 1024x768 gives 1, and 800x600 gives 0. A zero height skips the ratio test, so 0x0 gives 0.
u32 GameHandlerGameExtras::WallpaperVariant(u32 width, u32 height)
{
    if (height != 0 && static_cast<double>(width) / static_cast<double>(height) > static_cast<double>(1.35f)) {
        return 3;
    }
    if (width == 1024) {
        return 1;
    }
    return width >= 1280 ? 2 : 0;
}

bool GameHandlerGameExtras::PrepareFolder(const std::wstring& subFolder, std::wstring& target) const
{
    auto attempt = [&](const std::wstring& base) {
        // An empty folder (the desktop query failed) would put the root at the file system's root.
        if (base.empty()) {
            return false;
        }
        // For example, documents folder D, title T and sub-folder "\Music" give root D\T and
        // target D\T\Music; each is created when missing.
        const std::wstring root = base + L"\\" + m_folderTitle;
        target = root + subFolder;
        try {
            if (!FolderExists(root)) {
                CreateFolder(root);
            }
            if (!FolderExists(target)) {
                CreateFolder(target);
            }
        } catch (const FatalError&) {
            throw;
        } catch (const Error&) {
            return false;
        }
        return true;
    };
    // Documents first; the desktop only when documents failed.
    return attempt(GetDocumentsFolder()) || attempt(GetDesktopFolder());
}

void GameHandlerGameExtras::SaveConcepts()
{
    // BeginSave comes first, so a refused number or an unmade folder still reports "not saved".
    BeginSave();
    const std::string& number = *m_conceptSave;
    if (!IsFileNumber(number)) {
        LogError(L"refused the concept number '" + StringToWide(number) + L"'");
        return;
    }
    std::wstring target;
    if (!PrepareFolder(L"\\Concepts", target)) {
        return;
    }
    const std::wstring name = L"\\concept_" + StringToWide(number) + L".jpg";
    // If CopyFile raises an Error, Guarded logs it and the folder is neither opened nor reported,
    // so the outcome stays "not saved".
    CopyFile(m_installFolder + L"\\extras\\concepts" + name, target + name);
    OpenFolder(target);
    Saved(target);
}

void GameHandlerGameExtras::SetScreensaver()
{
    // No save outcome is recorded. A .scr is installed through the file manager, an .exe only
    // logs, and when neither exists nothing happens.
    const std::string& number = *m_screensaverSet;
    if (!IsFileNumber(number)) {
        LogError(L"refused the screen saver number '" + StringToWide(number) + L"'");
        return;
    }
    const std::wstring base = m_installFolder + L"\\extras\\screensaver\\screensaver_" + StringToWide(number);
    if (FileExists(base + L".scr")) {
        if (FileManager* files = FileManager::Instance()) {
            files->InstallScreenSaver(base + L".scr");
        }
    } else if (FileExists(base + L".exe")) {
        // A screen-saver installer is a Windows program.
        LogErrorText(L"Installing the screen saver '" + base + L".exe' is not supported on this platform");
    }
}

void GameHandlerGameExtras::SetWallpaper()
{
    const std::string& number = *m_wallpaperSet;
    if (!IsFileNumber(number)) {
        LogError(L"refused the wallpaper number '" + StringToWide(number) + L"'");
        return;
    }
    // Without a window the size stays 0x0, which gives variant 0.
    Window* window = Window::Instance();
    u32 width = 0;
    u32 height = 0;
    if (window != nullptr) {
        window->GetDesktopSize(width, height);
    }
    const u32 variant = WallpaperVariant(width, height);
    const std::wstring folder = m_installFolder + L"\\extras\\wallpapers\\";
    const std::wstring n = StringToWide(number);
    // For example, variant 3 and number "2" give wallpaper_3_2.bmp. A wallpaper_config_2.xml
    // replaces it with the built image.bmp, or with the empty path when building fails.
    std::wstring picture = folder + L"wallpaper_" + UIntToWString(variant) + L"_" + n + L".bmp";
    const std::wstring config = folder + L"wallpaper_config_" + n + L".xml";
    if (FileExists(config)) {
        picture = BuildCustomWallpaper(picture, config, variant);
    }
    // Only an existing picture is remembered for SaveWallpapers, even when there is no window to
    // apply it.
    if (!picture.empty() && FileExists(picture)) {
        m_currentWallpaper = picture;
        if (window != nullptr) {
            window->SetWallpaper(picture);
        }
    }
}

std::wstring GameHandlerGameExtras::BuildCustomWallpaper(const std::wstring& picture, const std::wstring& config,
                                                         u32 variant)
{
    std::wstring target;
    // The folder is prepared before the profile check. Its failure only matters after Build has
    // run, when the picture is then not saved.
    const bool prepared = PrepareFolder(L"\\Wallpaper", target);
    const Profile* profile = CurrentProfile();
    if (profile == nullptr || m_texts == nullptr) {
        LogError(L"no current profile, no custom wallpaper");
        return std::wstring();
    }
    const std::wstring output = target + L"\\image.bmp";
    try {
        // From the next statement on, the unique_ptr owns the parsed tree, so it is freed on every
        // return and throw below.
        GameTools::XMLNode<char>* parsed = nullptr;
        GameTools::XMLParser().LoadFileWide(config, parsed);
        const std::unique_ptr<GameTools::XMLNode<char>> root(parsed);
        // Each variant has its own block; variant 2 reads the element id_2.
        const std::string name = "id_" + UIntToString(variant);
        const GameTools::XMLNode<char>* block = root != nullptr ? root->GetChildByName(name) : nullptr;
        if (block == nullptr) {
            throw FileError(L"The wallpaper configuration '" + config + L"' has no element '" + StringToWide(name) +
                            L"'");
        }
        CustomWallpaperBuilder builder(picture, *block, *m_texts, *profile);
        // Nothing built or written leaves no picture: an older image.bmp must not become the wallpaper.
        if (!builder.Build() || !prepared || !builder.Save(output)) {
            return std::wstring();
        }
    } catch (const FileError& error) {
        LogErrorText(error.GetMessage());
        return std::wstring();
    }
    return output;
}

void GameHandlerGameExtras::SaveWallpapers()
{
    // Copies the picture last applied by SetWallpaper, which may be the built image.bmp.
    BeginSave();
    if (m_currentWallpaper.empty()) {
        LogError(L"no wallpaper has been set, there is none to save");
        return;
    }
    std::wstring target;
    if (!PrepareFolder(L"\\Wallpapers", target)) {
        return;
    }
    std::wstring file;
    // Takes the first free number: with wallpaper_1 and wallpaper_2 present, the copy becomes
    // wallpaper_3.bmp, so earlier saves are never overwritten.
    for (u32 k = 1;; ++k) {
        file = target + L"\\wallpaper_" + UIntToWString(k) + L".bmp";
        if (!FileExists(file)) {
            break;
        }
    }
    CopyFile(m_currentWallpaper, file);
    OpenFolder(target);
    Saved(target);
}

void GameHandlerGameExtras::SaveMusic()
{
    BeginSave();
    // A valid playing track is required, yet the whole music folder is copied, not only that
    // track.
    if (m_currentTrack < 0 || m_currentTrack >= static_cast<i32>(m_trackSounds.size())) {
        return;
    }
    const std::wstring source = m_installFolder + L"\\extras\\music\\";
    if (!FolderExists(source)) {
        LogError(L"the music folder '" + source + L"' does not exist");
        return;
    }
    std::wstring target;
    if (!PrepareFolder(L"\\Music", target)) {
        return;
    }
    CopyFolder(source, target);
    OpenFolder(target);
    Saved(target);
}

// ---- music player ---------------------------------------------------------------------------------

std::wstring GameHandlerGameExtras::TrackTimeText(f32 seconds)
{
    // The upper bound keeps the u32 cast in range. For example, 125.9 s becomes 125 whole seconds
    // and shows "02:05".
    if (!(seconds >= 0.0f) || seconds >= 4294967296.0f) {
        return L"00:00";
    }
    const u32 whole = static_cast<u32>(seconds);
    return TwoDigits(whole / 60) + L":" + TwoDigits(whole % 60);
}

void GameHandlerGameExtras::UpdateMusicWindow()
{
    // Close releases the earlier list and also stores and destroys an open puzzle before the list
    // is rebuilt.
    Close();
    const std::string prefix =
        m_hub->HasLayer(kTracksMovingParent) ? std::string(kTracksMovingParent) + "/button_track_" : kTracksPrefix;
    // Buttons are counted from 0 up to the first missing index. Each starts disabled and blank,
    // and each must have "text" and "text_time" child labels.
    for (u32 n = 0; m_hub->HasLayer(prefix + UIntToString(n)); ++n) {
        const std::string path = prefix + UIntToString(n);
        GUICheckBox* button = m_hub->GetLayerCheckBox(path);
        button->SetEnabled(false);
        m_trackButtons.push_back(button);
        GUITextLabel* title = m_hub->GetLayerLabel(path + "/text");
        GUITextLabel* time = m_hub->GetLayerLabel(path + "/text_time");
        title->SetText(L"");
        time->SetText(L"");
        m_trackTitles.push_back(title);
        m_trackTimes.push_back(time);
        button->SetChecked(false);
    }
    SoundManager* manager = SoundManager::Instance();
    const FileManager* files = FileManager::Instance();
    const f32 volume = m_sounds != nullptr ? m_sounds->GetGroupVolume("music") : 1.0f;
    // Sounds load in button order and stop at the first missing file or failed sound, so sound n
    // always matches button n. For example, with 5 buttons and track_0 to track_2 present, only
    // the first 3 rows are enabled.
    for (u32 n = 0; manager != nullptr && files != nullptr && n < m_trackButtons.size(); ++n) {
        const std::string file = std::string(kTrackFolder) + "\\track_" + UIntToString(n) + ".ogg";
        if (!files->Exists(file)) {
            break;
        }
        Sound* sound = manager->CreateSound(file, false, false);
        if (sound == nullptr) {
            break;
        }
        sound->SetVolume(volume);
        m_trackSounds.push_back(sound);
        m_trackButtons[n]->SetEnabled(true);
        m_trackTitles[n]->SetText(m_texts != nullptr ? m_texts->GetText(kTrackTitlePrefix + UIntToString(n)) : L"");
        m_trackTimes[n]->SetText(TrackTimeText(sound->GetLength()));
    }
    // The first track plays as soon as the list is built.
    if (!m_trackSounds.empty()) {
        PlayTrack(0);
        m_trackButtons[0]->SetChecked(true);
    }
    m_trackListBuilt = true;
}

// The index must be below the sound count.
void GameHandlerGameExtras::PlayTrack(i32 index)
{
    m_trackSounds[static_cast<size_t>(index)]->Play();
    m_currentTrack = index;
}

// -1 unchecks every button.
void GameHandlerGameExtras::SetButtonsChecked(i32 only)
{
    for (size_t i = 0; i < m_trackButtons.size(); ++i) {
        m_trackButtons[i]->SetChecked(static_cast<i32>(i) == only);
    }
}

void GameHandlerGameExtras::UpdateMusicSelection()
{
    const f32 volume = m_sounds != nullptr ? m_sounds->GetGroupVolume("music") : 1.0f;
    const i32 count = static_cast<i32>(m_trackSounds.size());
    // Only rows with a sound are handled. A click on another track switches to it; a click that
    // unchecked the playing track stops the music.
    for (i32 i = 0; i < count; ++i) {
        GUICheckBox* button = m_trackButtons[static_cast<size_t>(i)];
        if (button->WasClicked()) {
            if (i != m_currentTrack) {
                StopAllTracks();
                PlayTrack(i);
                SetButtonsChecked(i);
            } else if (!button->IsChecked()) {
                StopAllTracks();
            }
        }
        const Color& colour = i == m_currentTrack ? kCurrentTrackColour
                              : button->IsHovered() ? kHoveredTrackColour
                                                    : kTrackColour;
        m_trackTitles[static_cast<size_t>(i)]->SetColor(colour);
        m_trackTimes[static_cast<size_t>(i)]->SetColor(colour);
        // Reapplied each frame so a change to the music group's volume reaches the playing tracks.
        m_trackSounds[static_cast<size_t>(i)]->SetVolume(volume);
    }
    // When the current track finishes, play moves to the next one and wraps: with 3 tracks, track
    // 2 is followed by track 0. With no track playing, every button is unchecked.
    if (m_currentTrack == -1) {
        SetButtonsChecked(-1);
    } else if (m_trackSounds[static_cast<size_t>(m_currentTrack)]->GetState() == Sound::Stopped) {
        m_trackButtons[static_cast<size_t>(m_currentTrack)]->SetChecked(false);
        m_currentTrack = (m_currentTrack + 1) % count;
        m_trackButtons[static_cast<size_t>(m_currentTrack)]->SetChecked(true);
        m_trackSounds[static_cast<size_t>(m_currentTrack)]->Play();
    }
}

} // namespace TheGame
