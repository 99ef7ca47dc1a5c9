/*
 * Builds a framework game for host tests, and the per-test environment it runs in. TestGame passes
 * the test company, title, base folder and user name to GameBase, adds a counting handler, and
 * swaps in a small window after the framework fills the engine settings. It also supplies the test
 * level and profile managers. FrameworkGameTest writes the shared data tree once per process and
 * points XDG_DATA_HOME at a fresh folder for each test, restoring it when the test ends.
 */
#include "framework/support/FrameworkGame.h"

#include <unistd.h>

#include <cstdlib>

#include "demo/DemoData.h"
#include "engine/core/MessageManager.h"
#include "engine/core/Timer.h"
#include "engine/files/FileManager.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderSystem.h"
#include "framework/support/TestProfile.h"
#include "support/TestFiles.h"
#include "tools/fontbaker/DemoFonts.h"

namespace fs = std::filesystem;

namespace LumoraTest {

TestGame::TestGame(const std::wstring& baseFolder, const std::wstring& title)
    : GameBase(L"Lumora Tests", title, 101, L"SOFTWARE\\Lumora Tests\\" + title, baseFolder, "tester", 77)
{
    // Init runs before any handler is added.
    Init();
    counter = new CountingHandler();
    AddHandler(counter);
    AddHandler(nullptr);
}

TestGame::~TestGame() = default;

void TestGame::FillEngineSettings(LumoraEngine::EngineSettings& settings)
{
    GameBase::FillEngineSettings(settings);
    // Copies the settings after the base class fills them but before the small window overrides
    // them, so tests can check the framework's own choices.
    filled = settings;
    settings.displayMode = "640x480x32";
    settings.fullScreenDefault = false;
}

GameFramework::LevelManagerBase* TestGame::CreateLevelManager()
{
    return new TestLevelManager();
}

GameFramework::ProfileManagerBase* TestGame::CreateProfileManager()
{
    // The unique_ptr frees the manager if Load throws; release hands it to the caller only after
    // loading succeeds.
    auto manager = std::make_unique<TestProfileManager>(GetUserFolder());
    manager->Load(true);
    return manager.release();
}

void TestGame::PrintCheatBanner()
{
    GameBase::PrintCheatBanner();
    // Counts the calls so tests can check how often the banner was printed.
    ++banners;
}

const fs::path& FrameworkGameTest::BaseFolder()
{
    // The static local builds the tree only on first use in the process. The pid in the name keeps
    // parallel test processes apart, and remove_all clears a tree left from an earlier process
    // with the same pid.
    static const fs::path base = [] {
        const fs::path folder = fs::temp_directory_path() / ("lm_framework_game_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        Demo::WriteDemoData(folder);
        FontBaker::WriteDemoFonts(folder);
        fs::create_directories(folder / "data" / "levels");
        WriteFileBytes(folder / "data" / "levels" / "levels.xml", [] {
            const std::string xml = "<levels><stage><level place='harbour'/></stage></levels>";
            return std::vector<LumoraEngine::u8>(xml.begin(), xml.end());
        }());
        WriteFileBytes(folder / "data" / "texts" / "texts.xml", [] {
            const std::string xml = "<texts language='english'><input_letters letters='abc'/>"
                                    "<game_title text='Framework Test Title'/></texts>";
            return std::vector<LumoraEngine::u8>(xml.begin(), xml.end());
        }());
        // std::atexit takes a plain function pointer, so the lambda cannot capture folder and has
        // to rebuild the same path. Errors are ignored so cleanup at exit never throws.
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(fs::temp_directory_path() / ("lm_framework_game_" + std::to_string(::getpid())), ignored);
        });
        return folder;
    }();
    return base;
}

FrameworkGameTest::FrameworkGameTest(const std::string& tag)
    : m_dataHome(fs::temp_directory_path() / ("lm_framework_" + tag + "_" + std::to_string(::getpid())))
{
    fs::remove_all(m_dataHome);
    fs::create_directories(m_dataHome);
    // Remembers whether the variable was set, so the destructor can restore or unset it.
    if (const char* old = std::getenv("XDG_DATA_HOME")) {
        m_hadDataHome = true;
        m_oldDataHome = old;
    }
    // The 1 overwrites any existing value, so the game's user folder lands under this test's
    // folder.
    setenv("XDG_DATA_HOME", m_dataHome.c_str(), 1);
}

FrameworkGameTest::~FrameworkGameTest()
{
    // Clears any tick source a test installed, so the next test starts with none.
    LumoraEngine::SetTickSource(nullptr);
    if (m_hadDataHome) {
        setenv("XDG_DATA_HOME", m_oldDataHome.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
    std::error_code ignored;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    fs::remove_all(m_dataHome, ignored);
}

fs::path FrameworkGameTest::UserFolder(const std::wstring& title) const
{
    // Matches the company "Lumora Tests" and the user "tester" that TestGame passes to GameBase.
    return m_dataHome / "Lumora Tests" / title / "tester";
}

} // namespace LumoraTest
