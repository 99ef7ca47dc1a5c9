#pragma once

// The demo game as the build writes it (the game's tree with the pictures, sounds and models of the
// demo), written once per process and shared by every case; each case gets fresh user folders and
// plays full screen on a 1366 x 768 desktop, so GUI units are screen pixels.

#include <filesystem>

#include "game/support/GameRun.h"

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

} // namespace GameTest
