#include "game/support/DemoRun.h"

#include <unistd.h>

#include <string>

#include "compat/win32/win32_ext.h"
#include "game/play/level/GameLogicData.h"
#include "game/play/level/LevelManager.h"
#include "tools/demo_art/DemoArt.h"
#include "tools/puzzle/HoPuzzleData.h"

namespace fs = std::filesystem;

namespace GameTest {

namespace {

// The shared tree's folder, removed at the end of the process.
struct SharedTree {
    fs::path path = fs::temp_directory_path() / ("lm_demo_tree_" + std::to_string(::getpid()));
    bool written = false;
    ~SharedTree()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

} // namespace

const fs::path& DemoRun::DemoTree()
{
    static SharedTree tree;
    if (!tree.written) {
        fs::remove_all(tree.path);
        WriteGameTree(tree.path);
        // The demo's own video logo in place of the test pattern, at a quarter of its size (the
        // encoder is slow; the logo screen stretches it as it would the full one).
        LumoraTools::WriteDemoLogoVideo(tree.path, 342, 192);
        LumoraTools::WriteDemoArt(tree.path);
        LumoraTools::WriteDemoSounds(tree.path);
        LumoraTools::WriteDemoModels(tree.path);
        LumoraTools::WriteDemoHoPuzzleData(tree.path, LumoraTools::StudyPicture());
        tree.written = true;
    }
    return tree.path;
}

void DemoRun::SetUp()
{
    MakeFolders();
    NameInstall(DemoTree());
    win32compat::SetDisplayOverride({1366, 768, 32, 60}, {{1366, 768, 32, 60}}, RECT{0, 0, 1366, 768});
}

void DemoRun::TearDown()
{
    win32compat::ClearDisplayOverride();
    GameRun::TearDown();
}

void DemoRun::OwnInstall()
{
    const fs::path own = root / "install";
    fs::remove_all(own);
    fs::copy(DemoTree(), own, fs::copy_options::recursive);
    NameInstall(own);
}

size_t LoadLevelResources(TheGame::LevelManager& levels, GameFramework::LevelRecord* level,
                          TheGame::GameLogicData& keeper)
{
    std::vector<std::string> lists;
    levels.GetLevelResources(level, lists);
    for (const std::string& list : lists) {
        keeper.LoadResourcesFile(list, true);
    }
    keeper.LoadExtraStep(-1);
    return lists.size();
}

} // namespace GameTest
