/*
 * Runs a single full-screen video player. Play records the names and layout and builds a fresh
 * player through CreatePlayer. Update fades the window toward shown or hidden and advances
 * playback. SaveState and RestoreState copy the manager's fields to and from a VideoManagerState,
 * keyed on the store's state variable. Each player step that can raise an engine error runs
 * through Guarded, which drops the player on a non-fatal error so later calls see no video.
 */
#include "game/session/VideoManager.h"

#include <algorithm>
#include <functional>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TimerManager.h"
#include "engine/files/FileBinary.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "gametools/VideoPlayer.h"
#include "scene/SceneVariableManager.h"

using namespace LumoraEngine;

namespace TheGame {

namespace {

// Alpha units per second: with a frame time of 0.25 s, each Update moves alpha by 0.5, so a full
// fade from 0 to 1 takes half a second.
constexpr f32 kFadeRate = 2.0f;

// Without a timer the frame time is 0, so fades stand still instead of jumping.
f32 FrameTime()
{
    const TimerManager* timers = TimerManager::Instance();
    return timers != nullptr ? timers->GetFrameTime() : 0.0f;
}

// Runs a step of the player; a video that cannot be decoded is logged and dropped, so the manager
// answers as stopped. A fatal error (a missing file) goes on.
bool Guarded(std::unique_ptr<GameTools::VideoPlayer>& player, const std::function<void()>& step)
{
    try {
        step();
        return true;
    } catch (const FatalError&) {
        throw;
    } catch (const Error& error) {
        LogErrorText(L"(VideoManager): " + error.GetMessage());
        // The player is passed by reference so this reset clears the manager's own pointer;
        // afterwards IsPlaying is false and GetWindow returns null.
        player.reset();
        return false;
    }
}

} // namespace

// ---- saved state ------------------------------------------------------------------------------------

VideoManagerState::VideoManagerState()
    : height(VideoManager::DefaultHeight), top(VideoManager::DefaultTop),
      player(std::make_unique<GameTools::VideoPlayerState>())
{
}

VideoManagerState::~VideoManagerState() = default;

void VideoManagerState::Save(FileBinary& file) const
{
    file.WriteBool(shown);
    file.WriteBool(spare);
    file.WriteInt32(framesSinceStop);
    file.WriteString(status);
    file.WriteString(fileName);
    file.WriteString(soundName);
    file.WriteFloat(height);
    file.WriteFloat(top);
    player->Write(file);
}

void VideoManagerState::Load(FileBinary& file)
{
    const bool readShown = file.ReadBool();
    const bool readSpare = file.ReadBool();
    const i32 readFrames = file.ReadInt32();
    std::string readStatus = file.ReadString();
    std::string readFile = file.ReadString();
    std::string readSound = file.ReadString();
    const f32 readHeight = file.ReadFloat();
    const f32 readTop = file.ReadFloat();
    auto readPlayer = std::make_unique<GameTools::VideoPlayerState>();
    readPlayer->Read(file);
    shown = readShown;
    spare = readSpare;
    framesSinceStop = readFrames;
    status = std::move(readStatus);
    fileName = std::move(readFile);
    soundName = std::move(readSound);
    height = readHeight;
    top = readTop;
    player = std::move(readPlayer);
}

VideoPlayOptions::VideoPlayOptions() : top(VideoManager::DefaultTop), height(VideoManager::DefaultHeight) {}

// ---- manager ----------------------------------------------------------------------------------------

VideoManager::VideoManager(GameTools::GameSoundManager* sounds, GUIWindow* parent, GUITools::GUITextTool*)
    : m_sounds(sounds), m_parent(parent)
{
}

VideoManager::~VideoManager() = default;

void VideoManager::CreatePlayer(bool looping, f32 alpha)
{
    // The old player is released before the new one is constructed under the same parent.
    m_player.reset();
    GameTools::VideoPlayerFiles files;
    files.diffuse = m_fileName;
    files.sound = m_soundName;
    const GUIManager* gui = GUIManager::Instance();
    // Without a GUI manager the width is 0, giving a zero-wide window.
    const f32 width = gui != nullptr ? gui->GetVirtualWidth() : 0.0f;
    m_player = std::make_unique<GameTools::VideoPlayer>(files, m_sounds, Vector2(0.0f, m_top), Vector2(width, m_height),
                                                        m_parent);
    // Alpha is set before playback starts; from alpha 0, Update raises it by kFadeRate per second
    // while m_shown holds.
    if (GUIWindow* window = m_player->GetWindow()) {
        window->SetLayer(WindowLayer);
        window->SetAlpha(alpha);
    }
    m_player->SetLooping(looping);
    // Only the start runs guarded: a decode error here leaves m_player null, and Update then
    // returns at once.
    Guarded(m_player, [&] {
        m_player->SetVisible(true);
        m_player->Play();
    });
}

void VideoManager::Play(const std::string& fileName, const std::string& soundName, const VideoPlayOptions& options)
{
    // The level's video state file keeps both names.
    RequireStorableName(fileName, "Full-screen video");
    RequireStorableName(soundName, "Full-screen video sound");
    m_player.reset();
    m_fileName = fileName;
    m_soundName = soundName;
    m_height = options.height;
    m_top = options.top;
    CreatePlayer(options.looping, options.fade ? 0.0f : 1.0f);
    // The counter restarts so the stop rule in Update counts from this video.
    m_framesSinceStop = 0;
    m_shown = true;
}

void VideoManager::Hide(bool fade)
{
    m_shown = false;
    // With fade, only m_shown changes; Update then lowers alpha each frame until it reaches 0,
    // while the video itself keeps being advanced.
    if (!fade) {
        if (GUIWindow* window = GetWindow()) {
            window->SetAlpha(0.0f);
        }
    }
}

bool VideoManager::IsPlaying() const
{
    return m_player != nullptr && m_player->IsPlaying();
}

GUIWindow* VideoManager::GetWindow() const
{
    return m_player != nullptr ? m_player->GetWindow() : nullptr;
}

void VideoManager::SetPaused(bool paused)
{
    if (m_player != nullptr) {
        m_player->Freeze(paused);
    }
}

void VideoManager::Update(bool paused)
{
    // While paused nothing fades and the stop counter holds its value.
    if (paused || m_player == nullptr) {
        return;
    }
    if (GUIWindow* window = GetWindow()) {
        const f32 step = kFadeRate * FrameTime();
        // Example: alpha 0.3, shown, step 0.05 gives 0.35; the clamp keeps alpha within 0..1 when
        // a step overshoots.
        window->SetAlpha(std::clamp(window->GetAlpha() + (m_shown ? step : -step), 0.0f, 1.0f));
    }
    // Returns when the step failed (the player is now null) or the video still plays; only a
    // finished video reaches the stop count.
    if (!Guarded(m_player, [&] { m_player->Update(); }) || m_player->IsPlaying()) {
        return;
    }
    ++m_framesSinceStop;
    // The window vanishes on the second update that finds the video stopped: the first such update
    // sets the count to 1, the next to 2.
    if (m_framesSinceStop >= 2) {
        m_shown = false;
        if (GUIWindow* window = GetWindow()) {
            window->SetAlpha(0.0f);
        }
    }
}

VideoManagerState* VideoManager::CreateState() const
{
    return new VideoManagerState();
}

void VideoManager::SaveState(VideoManagerState& state, const SceneTools::SceneVariableManager& store)
{
    // m_status is refreshed from the store even when nothing ends up saved.
    m_status = store.GetVariable(StateVariable);
    // The data may say "playing" before any video was started: nothing to save then.
    if (m_status != "playing" || m_player == nullptr) {
        return;
    }
    state.shown = m_shown;
    state.spare = m_spare;
    state.framesSinceStop = m_framesSinceStop;
    state.status = m_status;
    state.fileName = m_fileName;
    state.soundName = m_soundName;
    state.height = m_height;
    state.top = m_top;
    // The player's own state goes into the state's player object, which both the constructor and
    // Load always create.
    m_player->SaveState(*state.player);
}

void VideoManager::RestoreState(const VideoManagerState& state, SceneTools::SceneVariableManager& store)
{
    // A state with any other status, including a new one with an empty status, restores nothing
    // and leaves the store alone.
    if (state.status != "playing") {
        return;
    }
    m_shown = state.shown;
    m_spare = state.spare;
    m_framesSinceStop = state.framesSinceStop;
    m_status = state.status;
    m_fileName = state.fileName;
    m_soundName = state.soundName;
    m_height = state.height;
    m_top = state.top;
    // The store says "playing" again so that a later SaveState sees a video worth saving.
    store.SetVariable(StateVariable, m_status);
    // A restored video never loops and starts at full alpha, whatever options the original Play
    // used.
    CreatePlayer(false, 1.0f);
    // CreatePlayer may have dropped the player on a decode error, so the pointer is checked before
    // its saved time is loaded.
    if (m_player != nullptr) {
        Guarded(m_player, [&] { m_player->LoadState(*state.player); });
    }
}

} // namespace TheGame
