#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

#include "engine/core/MessageManager.h"
#include "engine/files/NativePath.h"

int main(int argc, char** argv)
{
    // Tests never touch a real display or sound card.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::setlocale(LC_ALL, "C");
    std::setlocale(LC_CTYPE, "C.UTF-8");
    // Engine code logs through the singleton; tests get one without a file. Logs that tests make with
    // a file get the file layer's disk side, as the engine's own log does.
    LumoraEngine::InstallLogDisk();
    LumoraEngine::MessageManager::Instance(new LumoraEngine::MessageManager(L"tests", false, false, L"", L""));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
