// "data\levels\cross_gameplay_vars.xml": the input is the list of gameplay variables the two game
// parts share. Variables of both parts are set, the profile copies the listed ones from part to part
// in both directions (a part entered for the first time takes them from the other) and saves itself,
// which copies them once more.

#include "fuzz/FuzzGame.h"
#include "fuzz/FuzzSupport.h"
#include "game/session/Profile.h"
#include "quest/GamePartState.h"
#include "scene/SceneVariableManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::StartGame();
    FuzzSupport::ReplaceFile(TheGame::Profile::kCrossVariablesFile, data, size);
    FuzzSupport::Run([] {
        TheGame::Profile& profile = FuzzSupport::FreshProfile();
        const char* const names[] = {"a", "lamp", "_collected-study-lamp", "", "door_open"};
        for (const char* name : names) {
            profile.GetMainPart().GetVariables()->SetVariable(name, "main");
            profile.GetBonusPart().GetVariables()->SetVariable(name, "bonus");
        }
        profile.SyncCrossGameplayVariables();
        profile.SetGamePart(1);
        profile.SyncCrossGameplayVariables();
        profile.SyncCrossGameplayVariables();
        profile.SetGamePart(0);
        profile.Save();
    });
    FuzzSupport::RestoreFile(TheGame::Profile::kCrossVariablesFile);
    return 0;
}
