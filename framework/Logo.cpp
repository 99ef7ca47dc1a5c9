/*
 * Shows one splash logo through one of two paths. A video goes through a player sized to the logo
 * area. A picture goes through a GUI window textured with the image and created hidden. Update
 * accumulates frame time and updates the player. SetActive shows and starts, or hides and stops,
 * whichever exists. IsFinished ends a video when its player stops and a picture once the
 * accumulated time passes PictureSeconds.
 */
#include "framework/Logo.h"

#include "engine/core/TimerManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/ShaderDescriptor.h"
#include "gametools/VideoPlayer.h"

using namespace LumoraEngine;

namespace GameFramework {

Logo::Logo(const std::string& fileName, const std::string& soundName, bool video, GUIWindow* parent,
           GameTools::GameSoundManager* sounds)
    : m_sounds(sounds)
{
    if (video) {
        GameTools::VideoPlayerFiles files;
        files.diffuse = fileName + ".ogv";
        files.sound = soundName;
        m_player = std::make_unique<GameTools::VideoPlayer>(files, m_sounds, Vector2(0.0f, 0.0f),
                                                            Vector2(Width, Height), parent);
        // A video logo never makes a window, so the destructor and SetActive only touch the
        // player.
        return;
    }
    ShaderDescriptor material;
    material.AddTexture(fileName, false, true);
    GUIManager* gui = GUIManager::Instance();
    // Without a GUI manager there is neither a player nor a window: SetActive only sets the flag,
    // and IsFinished still answers after five seconds.
    if (gui == nullptr) {
        return;
    }
    m_window = gui->CreateWindow(Vector2(0.0f, 0.0f), Vector2(Width, Height), nullptr, &material, parent);
    if (m_window != nullptr) {
        // A 1366 x 768 picture lies in the corner of a 2048 x 1024 texture.
        m_window->SetUVScale(Vector2(Width / 2048.0f, Height / 1024.0f));
        m_window->SetVisible(false);
    }
}

Logo::~Logo()
{
    if (m_window != nullptr) {
        if (GUIManager* gui = GUIManager::Instance()) {
            gui->DestroyWindow(m_window);
        }
    }
}

void Logo::Update()
{
    if (const TimerManager* timers = TimerManager::Instance()) {
        m_elapsed += timers->GetFrameTime();
    }
    if (m_player) {
        m_player->Update();
    }
}

void Logo::SetActive(bool on)
{
    if (m_player) {
        m_player->SetVisible(on);
        if (on) {
            m_player->Play();
        } else {
            m_player->Stop();
        }
    } else if (m_window != nullptr) {
        m_window->SetVisible(on);
    }
    m_active = on ? 1 : 0;
}

bool Logo::IsFinished() const
{
    if (m_player) {
        return !m_player->IsPlaying();
    }
    // Strictly greater: with frames of about 0.0167 s, the picture ends on the first frame whose
    // running sum passes 5.0.
    return m_elapsed > PictureSeconds;
}

} // namespace GameFramework
