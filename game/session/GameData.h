#pragma once

#include <memory>

#include "gametools/DataKeeper.h"
#include "gametools/xml/XMLNode.h"

namespace TheGame {

// The game's resources for the whole run: the keeper of the game-wide resource lists, the small logo
// pictures the menu scenes find by name ("logos\N_logo_small.png", N = 0 and 1, when present), and
// the item descriptions of "data\inventory\inventory.xml", parsed in the keeper's extra step.
class GameData : public GameTools::DataKeeper {
public:
    static constexpr const char* InventoryFile = "data\\inventory\\inventory.xml";

    GameData();
    ~GameData() override;

    // The base's step; at step 101 (or -1 for LoadAll) the item descriptions are parsed (a file that
    // cannot be read is fatal) and the step is done.
    bool LoadExtraStep(LumoraEngine::i32 step) override;

    GameTools::XMLNode<char>* GetInventoryDescription() const { return m_inventory.get(); }

private:
    std::unique_ptr<GameTools::XMLNode<char>> m_inventory;
};

} // namespace TheGame
