/*
 * Runs the demo's sound, music, staged resource loading and looping video. The constructor builds
 * them in dependency order: the sound manager first, then the music box and the video player,
 * which are both handed that manager. The data keeper is given the media resource list, which
 * Update then advances one step per call. When a step reports completion, ShowTiles creates one
 * middle-layer window per frame of the tile pack. The destructor destroys those windows and then
 * releases the objects in reverse order of construction.
 */
#include "demo/DemoMedia.h"

#include "demo/DemoData.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "gametools/DataKeeper.h"
#include "gametools/GameSoundManager.h"
#include "gametools/MusicBox.h"
#include "gametools/TexturePack.h"
#include "gametools/VideoPlayer.h"

using namespace LumoraEngine;

namespace Demo {

namespace {
// The four volume settings' defaults: music, sounds, voices, environment.
constexpr f32 kMusicVolume = 0.8f;
} // namespace

DemoMedia::DemoMedia()
{
    m_sounds = std::make_unique<GameTools::GameSoundManager>(kMusicVolume, 1.0f, 1.0f, 1.0f);
    m_sounds->LoadSounds(kAudioList);
    m_music = std::make_unique<GameTools::MusicBox>(m_sounds.get());
    m_music->LoadPlaylists(kPlaylists);
    GameTools::MusicPlayOptions now;
    now.immediate = true;
    m_music->PlayPlaylist(kDemoPlaylist, now);

    m_keeper = std::make_unique<GameTools::DataKeeper>();
    m_keeper->LoadResourcesFile(kResourceList, false);

    // Without a GUI manager the video is given a null parent window instead of failing here.
    GUIWindow* layer = GUIManager::Instance() != nullptr ? GUIManager::Instance()->GetMiddleLayerWindow() : nullptr;
    m_video = std::make_unique<GameTools::VideoPlayer>(GameTools::VideoPlayerFiles{kDemoVideo, "", "", ""},
                                                       m_sounds.get(), Vector2(kVideoX, kVideoY), Vector2(), layer);
    m_video->SetLooping(true);
    m_video->SetVisible(true);
    m_video->Play();
}

DemoMedia::~DemoMedia()
{
    if (GUIManager* gui = GUIManager::Instance()) {
        for (GUIWindow* tile : m_tiles) {
            gui->DestroyWindow(tile);
        }
    }
    // The video and the music box go before the sound manager they were both given.
    m_video.reset();
    m_keeper.reset();
    m_music.reset();
    m_sounds.reset();
}

void DemoMedia::Update()
{
    m_sounds->Update();
    m_music->Update();
    // Because of the short-circuit, no step is taken once the keeper reports completion, and
    // ShowTiles runs only on a step that returns true.
    if (!m_keeper->IsLoadComplete() && m_keeper->LoadStep()) {
        ShowTiles();
    }
    m_video->Update();
}

void DemoMedia::ShowTiles()
{
    const GameTools::TexturePack* pack = m_keeper->GetTexturePack(kTilePack);
    GUIManager* gui = GUIManager::Instance();
    if (pack == nullptr || gui == nullptr) {
        return;
    }
    // Frames whose window comes back null are skipped, so m_tiles can hold fewer windows than
    // frames. Positions follow the frame index, not the vector size: frame 1 lies at x = 240 + 40
    // × 1 = 280.
    for (u32 frame = 0; frame < pack->GetFrameCount(kTilePack); ++frame) {
        GUIWindow* window = pack->CreateFrameWindow(kTilePack, frame, gui->GetMiddleLayerWindow());
        if (window != nullptr) {
            window->SetPosition(Vector2(kTileX + kTileStep * static_cast<f32>(frame), kTileY));
            m_tiles.push_back(window);
        }
    }
}

} // namespace Demo
