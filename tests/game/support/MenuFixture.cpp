/*
 * Builds the menu tests' fixture over the GUI fixture. SetUp makes a scratch folder and points the
 * file manager singleton at it. It writes empty resource lists for the main menu and the common
 * scenes, plus quest and navigation files for both "se" and "ce". It then creates a scene variable
 * store and clears pending messages. TearDown releases these before the base teardown, and the
 * helpers write videos or the menu scene and step the clock frame by frame.
 */
#include "game/support/MenuFixture.h"

#include "engine/core/MessageManager.h"
#include "engine/files/FileManager.h"
#include "quest/support/QuestWorlds.h"
#include "scene/SceneVariableManager.h"
#include "tools/media/VideoWriter.h"

namespace GameTest {

void MenuFixture::SetUp()
{
    GUIFixture::SetUp();
    folder = std::make_unique<LumoraTest::ScratchFolder>("game_menu");
    // The singleton is replaced with one rooted at the scratch folder, so engine reads resolve
    // against the files written below.
    LumoraEngine::FileManager::Instance(new LumoraEngine::FileManager(folder->Wide(), L"", false));
    Write("data/ui/main_menu_resources_loaded.xml", "<resources/>");
    Write("data/scenes/common/resources.xml", "<resources/>");
    for (const char* part : {"se", "ce"}) {
        Write(std::string("data/hint_system/quest_") + part + ".xml", QuestTest::kQuests);
        Write(std::string("data/hint_system/navigation_") + part + ".xml", QuestTest::Navigation(""));
    }
    store = std::make_unique<SceneTools::SceneVariableManager>();
    LumoraEngine::MessageManager::Instance()->ClearMessages();
}

void MenuFixture::TearDown()
{
    // Released in the reverse of SetUp's order, before the base fixture tears down.
    store.reset();
    folder.reset();
    GUIFixture::TearDown();
}

void MenuFixture::WriteVideo(const std::string& path, unsigned frames) const
{
    LumoraTools::VideoSpec spec;
    spec.frameCount = frames;
    // An empty file is written at the path first; the video files are then written by the folder's
    // absolute path for it.
    folder->Write(path, "");
    LumoraTools::WriteVideoFiles((folder->Path() / path).string(), spec, true);
}

void MenuFixture::WriteMenuScene(const std::string& layers, const std::string& rest) const
{
    Write("data/ui/main_menu_loaded.xml", SceneText(layers, rest));
}

void MenuFixture::Frames(int count, LumoraEngine::u32 ms, const std::function<void()>& frame)
{
    for (int i = 0; i < count; ++i) {
        // The clock steps before the callback, so each call sees the advanced time; a count of
        // zero or less runs nothing.
        StepFrame(ms);
        frame();
    }
}

std::string SceneText(const std::string& layers, const std::string& rest)
{
    // A non-empty rest replaces "<maps/>" entirely; SceneText("<a/>") gives
    // "<scene><layers><a/></layers><maps/></scene>".
    return "<scene><layers>" + layers + "</layers>" + (rest.empty() ? "<maps/>" : rest) + "</scene>";
}

} // namespace GameTest

namespace GameTest {

std::string GUISceneText(const std::string& layers, const std::string& rest)
{
    // The five window layers always come before the caller's layers.
    return SceneText("<window_game_logic_bottom/><window_game_logic_upper/><window_cursor/>"
                     "<window_main_menu_bottom/><window_credits/>" +
                         layers,
                     rest);
}

} // namespace GameTest
