// The hidden-object jigsaw: the input is cut at its first zero byte into "data\ho_puzzle\config.xml"
// (panel, neighbours, radius, lights) and the study's layout "data\ho_puzzle\layouts\study.xml" (the
// pieces). The study is played and its jigsaw opened in place of the item list, as the jigsaw
// button does: the pieces are dealt from the layout and shown, drawn, for a few frames.

#include "fuzz/FuzzGame.h"
#include "fuzz/FuzzSupport.h"
#include "game/play/level/GameLogic.h"
#include "scene/SceneVariableManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::StartGame();
    const char* const config = "data/ho_puzzle/config.xml";
    const char* const layout = "data/ho_puzzle/layouts/study.xml";
    const FuzzSupport::Halves input = FuzzSupport::CutAtZero(data, size);
    FuzzSupport::ReplaceFile(config, input.first, input.firstSize);
    FuzzSupport::ReplaceFile(layout, input.second, input.secondSize);
    FuzzSupport::Run([] {
        FuzzSupport::PlayPlace("study", 6, true, [](FuzzSupport::LevelRun& run, int frame) {
            if (frame == 0) {
                run.level->GetVariables()->SetVariable("_ho_alternative_minigame_active", "1");
            }
        });
    });
    FuzzSupport::RestoreFile(config);
    FuzzSupport::RestoreFile(layout);
    return 0;
}
