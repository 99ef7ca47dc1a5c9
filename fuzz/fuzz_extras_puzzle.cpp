// The extras puzzle: the input is cut at its first zero byte into "data\extras_puzzle\config.xml"
// (panel, neighbours, radius) and the picture's layout "data\extras_puzzle\layouts\ce_01.xml" (the
// pieces). The puzzle opens as the extras screen opens it, with every piece collected: the profile's
// saved puzzle is applied, the pieces are added and dealt, a few frames are played and drawn, and
// the puzzle is saved into the profile again.

#include <memory>

#include "engine/gui/GUIManager.h"
#include "fuzz/FuzzGame.h"
#include "fuzz/FuzzSupport.h"
#include "game/app/Game.h"
#include "game/play/extras/CollectedPiecesSet.h"
#include "game/play/extras/ExtrasPuzzle.h"
#include "game/session/ExtrasPuzzleState.h"
#include "game/session/Profile.h"

namespace {

// The puzzle's picture, texture pack and scene come from the extras screen's resource list.
const bool kAllResources = FuzzSupport::WantAllResources();

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TheGame::Game& game = FuzzSupport::StartGame();
    const char* const config = "data/extras_puzzle/config.xml";
    const char* const layout = "data/extras_puzzle/layouts/ce_01.xml";
    const FuzzSupport::Halves input = FuzzSupport::CutAtZero(data, size);
    FuzzSupport::ReplaceFile(config, input.first, input.firstSize);
    FuzzSupport::ReplaceFile(layout, input.second, input.secondSize);
    FuzzSupport::Run([&] {
        TheGame::Profile& profile = FuzzSupport::FreshProfile();
        TheGame::ExtrasPuzzle::CollectorState collected;
        collected.flags.assign(TheGame::ExtrasPuzzle::CollectorState::kPieceCount, 1);
        TheGame::CollectedPiecesSet pieces;
        pieces.LoadState(collected);
        auto puzzle = std::make_unique<TheGame::ExtrasPuzzle::Puzzle>(
            &FuzzSupport::AllResources(), game.GetTextTool(), game.GetSoundManager(),
            LumoraEngine::GUIManager::Instance()->GetRootWindow());
        puzzle->LoadState(*profile.GetPuzzleState());
        puzzle->AddPieces(pieces);
        for (int frame = 0; frame < 4; ++frame) {
            puzzle->Update(false);
            FuzzSupport::GameFrame(nullptr, frame == 3);
        }
        puzzle->SaveState(*profile.GetPuzzleState());
        puzzle->LoadState(*profile.GetPuzzleState());
        puzzle->Update(false);
    });
    FuzzSupport::RestoreFile(config);
    FuzzSupport::RestoreFile(layout);
    return 0;
}
