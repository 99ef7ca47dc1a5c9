#pragma once

// The demo game as the build writes it (the game's tree with the pictures, sounds and models of the
// demo), written once per process and shared by every case; each case gets fresh user folders and
// plays full screen on a 1366 x 768 desktop, so GUI units are screen pixels.

#include <filesystem>

#include "game/support/GameRun.h"

namespace GameFramework { class LevelRecord; }
namespace TheGame { class LevelManager; class GameLogicData; }

namespace GameTest {

class DemoRun : public GameRun {
protected:
    void SetUp() override;
    void TearDown() override;
    // The shared tree, written on first use; removed when the process ends.
    static const std::filesystem::path& DemoTree();
    // Copies the shared tree into this case's own install folder and names it in the registry, for a
    // case that changes the data.
    void OwnInstall();
};

// Loads every resource list of the level into the keeper and its extra step, as the loading
// handler does in stages; returns the number of lists.
size_t LoadLevelResources(TheGame::LevelManager& levels, GameFramework::LevelRecord* level,
                          TheGame::GameLogicData& keeper);

} // namespace GameTest
