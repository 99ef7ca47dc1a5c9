// Score tables: the input is cut at its first zero byte into "data\score_system\score.xml" and
// "score_settings.xml", which the HUD's score manager reads when it is made (a file that cannot be
// read ends the run); every entry the tables name is looked up and the names go through a saved
// score state and back.

#include <memory>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "game/play/hud/HUDManager.h"
#include "game/play/score/ScoreManager.h"
#include "game/session/ScoreState.h"
#include "gametools/xml/XMLNode.h"
#include "gametools/xml/XMLParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::Init();
    FuzzSupport::InstallFileManager();
    const FuzzSupport::Halves input = FuzzSupport::CutAtZero(data, size);
    FuzzSupport::WriteInput("data/score_system/score.xml", input.first, input.firstSize);
    FuzzSupport::WriteInput("data/score_system/score_settings.xml", input.second, input.secondSize);
    FuzzSupport::Run([&] {
        TheGame::ScoreManager scores(TheGame::HUDManager::ScoreFile, TheGame::HUDManager::ScoreSettingsFile);
        GameTools::XMLNode<char>* parsed = nullptr;
        GameTools::XMLParser().ParseString(std::string(reinterpret_cast<const char*>(input.first), input.firstSize), parsed);
        const std::unique_ptr<GameTools::XMLNode<char>> root(parsed);
        for (int i = 0; root != nullptr && i < root->GetChildCount(); ++i) {
            std::string name;
            root->GetChild(i)->GetAttribute("name", name);
            if (const TheGame::ScoreEntry* entry = scores.FindEntry(name)) {
                scores.GetNames().insert(name + entry->iconName);
            }
        }
        scores.GetPopupDisplacement();
        TheGame::ScoreState state;
        scores.SaveState(state);
        scores.LoadState(state);
    });
    return 0;
}
