#pragma once

// How the targets of the game's readers cut their inputs, shared by the targets and their seeds: the
// files a leading byte chooses and the scenes and folders it names.

#include <cstddef>

namespace FuzzSupport {

// fuzz_ingame_ui: the HUD's scene data (the last is played in the garden with its mini-game).
inline const char* const kIngameUiFiles[] = {"data/ingame_ui/ui.xml", "data/ingame_ui/ui_inventory.xml",
                                             "data/ingame_ui/inventory_item_counter_text.xml",
                                             "data/ingame_ui/ui_ho_list.xml",
                                             "data/ingame_ui/ui_minigame_description.xml"};
constexpr std::size_t kIngameUiFileCount = sizeof(kIngameUiFiles) / sizeof(kIngameUiFiles[0]);

// fuzz_scene_player: the scene folders of the demo tree ("fz.xml" goes into the chosen one).
inline const char* const kSceneFolders[] = {"data/scenes/hall",  "data/scenes/study", "data/scenes/garden",
                                            "data/scenes/attic", "data/ingame_ui",    "data/map",
                                            "data/diary",        "data/ui",           "data/ho_puzzle",
                                            "data/extras_puzzle"};
constexpr std::size_t kSceneFolderCount = sizeof(kSceneFolders) / sizeof(kSceneFolders[0]);

// fuzz_scene_state_live: the live scenes a snapshot is applied to.
inline const char* const kLiveScenes[] = {"data\\scenes\\hall\\hall.xml", "data\\scenes\\garden\\garden.xml",
                                          "data\\ingame_ui\\ui.xml",        "data\\map\\scene.xml",
                                          "data\\diary\\scene.xml",         "data\\ui\\main_menu_loaded.xml"};
constexpr std::size_t kLiveSceneCount = sizeof(kLiveScenes) / sizeof(kLiveScenes[0]);

// fuzz_lua: the level scripts, the places that run them and the scene file the target replaces by
// its scene of every layer kind (SceneKinds.h), where one is named.
struct LevelScript {
    const char* script;
    const char* place;
    const char* everyKindScene;
};
inline const LevelScript kLevelScripts[] = {{"data/scenes/garden/garden.lua", "garden", nullptr},
                                            {"data/scenes/study/study.lua", "study", nullptr},
                                            {"data/scenes/attic/attic.lua", "attic", nullptr},
                                            {"data/scenes/garden/garden.lua", "garden", "data/scenes/garden/garden.xml"}};
constexpr std::size_t kLevelScriptCount = sizeof(kLevelScripts) / sizeof(kLevelScripts[0]);
// The slot whose scripts run over the scene of every layer kind.
constexpr std::size_t kEveryKindScriptSlot = 3;

} // namespace FuzzSupport
