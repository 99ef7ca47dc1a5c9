// Game-part state: a part block and the part folder's state files from one input (see
// PartStateLayout.h) are loaded into a fresh part; a mini-game restores itself from its folder; the
// part is saved again; an achievements body is read into three registered achievements. A missing
// piece is a missing file.

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/TextTools.h"
#include "engine/files/FileBinary.h"
#include "engine/files/FileManager.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/PartStateLayout.h"
#include "gametools/xml/XMLNode.h"
#include "gametools/xml/XMLParser.h"
#include "quest/Achievements.h"
#include "quest/GamePartState.h"
#include "quest/MiniGameBase.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::Init();
    const fs::path work = FuzzSupport::WorkFolder();
    static bool ready = false;
    if (!ready) {
        FuzzSupport::WritePartQuestData(work);
        LumoraEngine::FileManager::Instance(new LumoraEngine::FileManager(work.wstring(), L"", false));
        ready = true;
    }
    fs::remove_all(work / "profile");
    const std::vector<FuzzSupport::PartBytes> pieces = FuzzSupport::SplitPartInput(data, size);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (!pieces[i].empty() || i == 0 || i + 1 == pieces.size()) {
            FuzzSupport::WriteInput(FuzzSupport::kPartStateFiles[i], pieces[i].data(), pieces[i].size());
        }
    }
    const std::wstring profile = (work / "profile").wstring();
    FuzzSupport::Run([&] {
        QuestEngine::GamePartState part(profile, L"se");
        part.Activate();
        FuzzSupport::Run([&] {
            LumoraEngine::FileBinary block((work / "block.bin").wstring(), 0, 1 << 20);
            part.Load(block);
        });
        GameTools::XMLNode<char>* config = nullptr;
        GameTools::XMLParser().ParseString("<safe/>", config);
        std::unique_ptr<GameTools::XMLNode<char>> owner(config);
        QuestEngine::MiniGameSetup setup;
        setup.config = config;
        QuestEngine::MiniGameBase game(setup);
        part.RestoreMiniGameState(game);
        part.StoreMiniGameState(game);
        LumoraEngine::FileBinary out((work / "block.out").wstring(), 1, 0);
        part.Save(out);
        out.Close();
    });
    FuzzSupport::Run([&] {
        QuestEngine::AchievementManager achievements;
        achievements.AddAchievement("collector", 3);
        achievements.AddAchievement("plain", -1);
        achievements.AddAchievement("big", 4);
        LumoraEngine::FileBinary body((work / "achievements.bin").wstring(), 0, 1 << 20);
        achievements.Load(body);
        achievements.GetStateString();
    });
    return 0;
}
