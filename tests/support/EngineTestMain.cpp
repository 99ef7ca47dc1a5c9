#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

#include "engine/core/MessageManager.h"

int main(int argc, char** argv)
{
    // Tests never touch a real display or sound card.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::setlocale(LC_ALL, "C");
    std::setlocale(LC_CTYPE, "C.UTF-8");
    // Engine code logs through the singleton; tests get one without a file.
    LumoraEngine::MessageManager::Instance(new LumoraEngine::MessageManager(L"tests", false, false, L"", L""));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
