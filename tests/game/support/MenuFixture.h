#pragma once

#include <memory>
#include <string>

#include "engine/platform/Controls.h"
#include "gui/support/GUIFixture.h"
#include "support/TestFiles.h"

namespace SceneTools {
class SceneVariableManager;
}

namespace GameTest {

// The GUI tests' software device and fake clock over a scratch data tree that the file manager
// reads, with the menu scenes' small resource lists and the quest files of both game parts.
class MenuFixture : public GUITest::GUIFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    void Write(const std::string& path, const std::string& text) const { folder->Write(path, text); }
    // A generated video (10 frames a second, the frame count given) with its seek file.
    void WriteVideo(const std::string& path, unsigned frames) const;
    // "data/ui/main_menu_loaded.xml": a scene of these layers, maps and animations.
    void WriteMenuScene(const std::string& layers, const std::string& rest = "") const;
    std::wstring UserFolder() const { return folder->Wide() + L"/user"; }

    // Frames of the given milliseconds each.
    static void Frames(int count, LumoraEngine::u32 ms, const std::function<void()>& frame);

    std::unique_ptr<LumoraTest::ScratchFolder> folder;
    std::unique_ptr<SceneTools::SceneVariableManager> store;
};

// A scene file: the layers, then maps and animations as given.
std::string SceneText(const std::string& layers, const std::string& rest = "");

} // namespace GameTest

namespace GameTest {

// Keys as a back end would report them: pressed this frame, or held.
class ScriptedControls : public LumoraEngine::Controls {
public:
    void Press(const std::string& name)
    {
        m_down[name] = true;
        m_pressed[name] = true;
        m_countDirty = true;
    }
    void Hold(const std::string& name, bool down)
    {
        m_down[name] = down;
        m_pressed[name] = false;
        m_countDirty = true;
    }
};

// "data/ui/gui_loaded.xml": the five window layers, then the given layers, maps and animations.
std::string GUISceneText(const std::string& layers = "", const std::string& rest = "");

} // namespace GameTest
