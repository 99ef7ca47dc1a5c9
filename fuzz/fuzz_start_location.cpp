// "start_location.txt": the input is the file beside the game. A profile that asks for it is loaded
// by the game's loading handler, which moves the profile to the place the file names (a "ce_" place
// starts the bonus part; a place the level list lacks is fatal), and the level the profile then
// stands in is played.

#include <string>

#include "engine/core/MessageManager.h"
#include "fuzz/FuzzGame.h"
#include "fuzz/FuzzSupport.h"
#include "game/app/Game.h"
#include "game/app/GameHandlerGameLogicLoading.h"
#include "game/session/GameMainMenu.h"
#include "game/session/Profile.h"

namespace {

TheGame::GameHandlerGameLogicLoading* LoadingHandler(TheGame::Game& game)
{
    for (GameFramework::GameHandlerBase* handler : game.GetHandlers()) {
        if (auto* loading = dynamic_cast<TheGame::GameHandlerGameLogicLoading*>(handler)) {
            return loading;
        }
    }
    return nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TheGame::Game& game = FuzzSupport::StartGame();
    FuzzSupport::ReplaceFile(TheGame::GameHandlerGameLogicLoading::StartLocationFile, data, size);
    FuzzSupport::Run([&] {
        TheGame::Profile& profile = FuzzSupport::FreshProfile();
        profile.SetApplyStartLocation(true);
        TheGame::GameMainMenu& menu = *game.GetMainMenu();
        TheGame::GameHandlerGameLogicLoading* loading = LoadingHandler(game);
        menu.SetVariable(TheGame::GameHandlerGameLogicLoading::StateVariable, "can_load");
        for (int frame = 0; frame < 200 && menu.GetVariable(TheGame::GameHandlerGameLogicLoading::StateVariable) != "loaded";
             ++frame) {
            loading->Update();
        }
        menu.SetVariable(TheGame::GameHandlerGameLogicLoading::StateVariable, "");
        FuzzSupport::PlayProfileLevel(nullptr, 2, false);
    });
    FuzzSupport::RestoreFile(TheGame::GameHandlerGameLogicLoading::StartLocationFile);
    return 0;
}
