// "data\audio\gui_sounds.xml": the input is the GUI sound list. The game fills a fresh set of GUI
// sound groups from it (an unreadable list is fatal), every group is played in turn a few times, one
// frame each (the engine performs the starts).

#include <memory>
#include <string>

#include "engine/gui/GUISoundManager.h"
#include "fuzz/FuzzGame.h"
#include "fuzz/FuzzSupport.h"
#include "game/app/Game.h"
#include "gametools/xml/XMLNode.h"
#include "gametools/xml/XMLParser.h"

namespace {

// Groups played at most.
constexpr int kMaxGroups = 16;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::StartGame();
    FuzzSupport::ReplaceFile(TheGame::Game::GuiSoundsFile, data, size);
    FuzzSupport::Run([&] {
        auto sounds = std::make_unique<LumoraEngine::GUISoundManager>();
        TheGame::Game::LoadGuiSounds(sounds.get());
        GameTools::XMLNode<char>* parsed = nullptr;
        GameTools::XMLParser().ParseString(std::string(reinterpret_cast<const char*>(data), size), parsed);
        const std::unique_ptr<GameTools::XMLNode<char>> root(parsed);
        int played = 0;
        for (int i = 0; root != nullptr && i < root->GetChildCount() && played < kMaxGroups; ++i, ++played) {
            for (int turn = 0; turn < 3; ++turn) {
                sounds->Play(root->GetChild(i)->GetName());
                FuzzSupport::GameFrame(nullptr, false);
            }
        }
    });
    FuzzSupport::RestoreFile(TheGame::Game::GuiSoundsFile);
    return 0;
}
