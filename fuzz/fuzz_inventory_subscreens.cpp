// The close-ups of inventory items: the input is "data\inventory_scenes\inventory_subscreens.xml",
// read when the hall's level is made, which builds every close-up it names (nested ones inside their
// parent). While the hall plays, each close-up is opened in turn (a second request waits until the
// one open closes), closed through "close_inventory_sub", and the open ones are saved and loaded as
// the part's state keeps them. The demo tree has no close-up scene: the target adds one,
// "close\close.xml" with its script, which the seeds name.

#include <string>

#include "fuzz/FuzzGame.h"
#include "fuzz/FuzzSupport.h"
#include "game/play/inventory/InventorySubscreenManager.h"
#include "game/play/level/GameLogic.h"
#include "quest/Subscreen.h"
#include "quest/SubscreenManagerState.h"
#include "scene/SceneVariableManager.h"

namespace {

constexpr const char* kCloseUp = "<close><layers><nightveil position='0 0' size='1366 768'/>"
                                 "<close_button type='button' position='1200 600' size='60 60'/>"
                                 "<picture position='400 200' size='500 350' shader='inventory/key_big'/></layers>"
                                 "<maps/><scripts><s file_name='close.lua'/></scripts></close>";
constexpr const char* kCloseUpScript = "function ON_OPEN(s, x, y) opened = x .. ' ' .. y end\n"
                                       "function ON_CLOSE(s, x, y) s:set_var('close_inventory_sub', '1') end\n";

// Close-ups opened at most.
constexpr std::size_t kMaxOpened = 6;

void Text(const std::string& name, const char* text)
{
    FuzzSupport::ReplaceFile(name, reinterpret_cast<const std::uint8_t*>(text), std::string(text).size());
}

void Drive(FuzzSupport::LevelRun& run, int frame)
{
    TheGame::InventorySubscreenManager* closeUps = run.level->GetInventorySubscreenManager();
    if (closeUps == nullptr || frame < 1) {
        return;
    }
    const std::size_t index = static_cast<std::size_t>(frame - 1);
    if (frame % 2 == 1 && index / 2 < closeUps->GetCount() && index / 2 < kMaxOpened) {
        const QuestEngine::Subscreen* closeUp = closeUps->GetSubscreen(index / 2);
        closeUps->Open(closeUp->GetName(), 100.0f * static_cast<float>(frame), 200.0f, frame % 4 == 1);
        if (const QuestEngine::Subscreen* next = closeUps->GetSubscreen(index / 2 + 1)) {
            closeUps->Open(next->GetName(), 50.0f, 60.0f, false);
        }
        QuestEngine::SubscreenManagerState state;
        closeUps->SaveState(state);
        closeUps->LoadState(state);
    } else {
        closeUps->FireCloseEventOfCurrent();
        run.level->GetVariables()->SetVariable("close_inventory_sub", "1");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool closeUp = [] {
        FuzzSupport::StartGame();
        Text("data/inventory_scenes/close/close.xml", kCloseUp);
        Text("data/inventory_scenes/close/close.lua", kCloseUpScript);
        return true;
    }();
    (void)closeUp;
    FuzzSupport::PlayPlaceWithFile("data/inventory_scenes/inventory_subscreens.xml", data, size, "hall",
                                   static_cast<int>(2 * kMaxOpened + 2), false, Drive);
    return 0;
}
