// Item descriptions: the input is "data\inventory\inventory.xml". The game's keeper parses it again
// (as at start-up; an unreadable file is fatal), then the garden is played with every described item
// given to the inventory (its picture, sound and drop zones from the file; the first through the
// give-item pop-up) and the inventory saved and rebuilt from its record.

#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzGame.h"
#include "fuzz/FuzzSupport.h"
#include "game/app/Game.h"
#include "game/play/hud/HUDManager.h"
#include "game/play/inventory/Inventory.h"
#include "game/session/GameData.h"
#include "gametools/xml/XMLNode.h"
#include "quest/GamePartState.h"

namespace {

// Items given at most.
constexpr int kMaxItems = 8;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TheGame::Game& game = FuzzSupport::StartGame();
    TheGame::GameData& keeper = *game.GetGameData();
    FuzzSupport::ReplaceFile(TheGame::GameData::InventoryFile, data, size);
    FuzzSupport::Run([&] {
        keeper.LoadExtraStep(-1);
        std::vector<std::string> names;
        const GameTools::XMLNode<char>* items = keeper.GetInventoryDescription();
        for (int i = 0; items != nullptr && i < items->GetChildCount() && names.size() < kMaxItems; ++i) {
            if (!items->GetChild(i)->GetName().empty()) {
                names.push_back(items->GetChild(i)->GetName());
            }
        }
        FuzzSupport::PlayPlace("garden", 6, false, [&](FuzzSupport::LevelRun& run, int frame) {
            TheGame::Inventory* inventory = run.hud->GetInventory();
            if (inventory == nullptr) {
                return;
            }
            if (frame == 0) {
                for (size_t i = 0; i < names.size(); ++i) {
                    if (i == 0) {
                        inventory->AddItemViaPopup(names[i]);
                    } else {
                        inventory->AddItem(names[i]);
                    }
                }
            } else if (frame == 3) {
                QuestEngine::InventoryState state;
                inventory->SaveState(state);
                inventory->LoadState(state);
            }
        });
    });
    FuzzSupport::RestoreFile(TheGame::GameData::InventoryFile);
    FuzzSupport::Run([&] { keeper.LoadExtraStep(-1); });
    return 0;
}
