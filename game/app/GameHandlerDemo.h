#pragma once

#include <memory>
#include <string>

#include "framework/GameHandlerBase.h"

namespace Demo {
class DemoGUI;
class DemoMedia;
class DemoScene;
class DemoSprite;
}
namespace GUITools {
class GUITextTool;
}

namespace TheGame {

class GameHandlerLogos;

// The first screen until the main menu exists: the demo's turning crate, its GUI panel, its animated
// sprite and its media (music, loading resources, video), started once the logos have finished.
class GameHandlerDemo : public GameFramework::GameHandlerBase {
public:
    GameHandlerDemo(const GameHandlerLogos* logos, const GUITools::GUITextTool* texts);
    ~GameHandlerDemo() override;

    void Update() override;
    std::string GetName() const override { return "GameHandlerDemo"; }

    bool IsStarted() const { return m_scene != nullptr; }
    Demo::DemoScene* GetScene() const { return m_scene.get(); }
    Demo::DemoGUI* GetGUI() const { return m_gui.get(); }
    Demo::DemoMedia* GetMedia() const { return m_media.get(); }

private:
    const GameHandlerLogos* m_logos;
    const GUITools::GUITextTool* m_texts;
    std::unique_ptr<Demo::DemoScene> m_scene;
    std::unique_ptr<Demo::DemoGUI> m_gui;
    std::unique_ptr<Demo::DemoSprite> m_sprite;
    std::unique_ptr<Demo::DemoMedia> m_media;
};

} // namespace TheGame
