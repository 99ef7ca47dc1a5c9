#pragma once

#include "framework/GameLoaderBase.h"

namespace TheGame {

// The game's loader: the product strings and the game object.
class GameLoader : public GameFramework::GameLoaderBase {
public:
    static constexpr const wchar_t* Company = L"Tavrin Games";
    static constexpr const wchar_t* Title = L"Larkmoor 8 Survey";

    GameLoader(void* instance, void* previousInstance, const char* commandLine, int showFlag);
    ~GameLoader() override;

    GameFramework::GameBase* CreateGame() override;
};

} // namespace TheGame
