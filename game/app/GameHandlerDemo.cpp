/*
 * Waits for the logos to finish, then builds the demo's scene, GUI, sprite and media once; on
 * every update after that, it advances the scene by the frame time and updates the media.
 */
#include "game/app/GameHandlerDemo.h"

#include "demo/DemoGUI.h"
#include "demo/DemoMedia.h"
#include "demo/DemoScene.h"
#include "demo/DemoSprite.h"
#include "engine/core/TimerManager.h"
#include "game/app/GameHandlerLogos.h"

namespace TheGame {

GameHandlerDemo::GameHandlerDemo(const GameHandlerLogos* logos, const GUITools::GUITextTool* texts)
    : m_logos(logos), m_texts(texts)
{
}

GameHandlerDemo::~GameHandlerDemo()
{
    // Released in reverse order of creation: the media goes first and the scene last.
    m_media.reset();
    m_sprite.reset();
    m_gui.reset();
    m_scene.reset();
}

void GameHandlerDemo::Update()
{
    GameHandlerBase::Update();
    if (m_scene == nullptr) {
        // Without a logos handler, the demo starts on the first update.
        if (m_logos != nullptr && !m_logos->IsFinished()) {
            return;
        }
        m_scene = std::make_unique<Demo::DemoScene>();
        // m_texts is dereferenced here, so it must not be null by the time the demo starts.
        m_gui = std::make_unique<Demo::DemoGUI>(*m_texts);
        m_sprite = std::make_unique<Demo::DemoSprite>();
        m_media = std::make_unique<Demo::DemoMedia>();
    }
    m_scene->Update(LumoraEngine::TimerManager::Instance()->GetFrameTime());
    m_media->Update();
}

} // namespace TheGame
