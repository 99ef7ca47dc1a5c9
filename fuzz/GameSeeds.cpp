#include "fuzz/GameSeeds.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/files/DurableFiles.h"
#include "fuzz/FuzzGame.h"
#include "fuzz/GameInputs.h"
#include "game/session/Profile.h"
#include "scene/ScenePlayer.h"

namespace fs = std::filesystem;

namespace FuzzSupport {

namespace {

using Bytes = std::vector<std::uint8_t>;

fs::path g_seeds;

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes TreeFile(const std::string& name)
{
    std::ifstream in(fs::path(TreePath(name)), std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "the demo tree lacks %s\n", name.c_str());
        std::exit(1);
    }
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Put(const std::string& target, const std::string& name, const Bytes& bytes)
{
    fs::create_directories(g_seeds / target);
    std::ofstream out(g_seeds / target / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Pieces joined by zero bytes, as the targets that read several files cut them.
Bytes Joined(const std::vector<Bytes>& pieces)
{
    Bytes joined;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i != 0) {
            joined.push_back(0);
        }
        joined.insert(joined.end(), pieces[i].begin(), pieces[i].end());
    }
    return joined;
}

// A leading byte, then the bytes.
Bytes Chosen(std::size_t choice, const Bytes& bytes)
{
    Bytes chosen{static_cast<std::uint8_t>(choice)};
    chosen.insert(chosen.end(), bytes.begin(), bytes.end());
    return chosen;
}

// The file names of the tree below a folder with that ending, in name order.
std::vector<std::string> TreeFiles(const std::string& folder, const std::string& ending)
{
    std::vector<std::string> names;
    const fs::path tree = fs::path(TreePath(""));
    for (const auto& entry : fs::recursive_directory_iterator(tree / folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name.size() >= ending.size() &&
            name.compare(name.size() - ending.size(), ending.size(), ending) == 0) {
            names.push_back(fs::relative(entry.path(), tree).generic_string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string Stem(const std::string& name) { return fs::path(name).stem().string(); }

// Files of the demo tree taken as they are.
void WriteTreeFileSeeds()
{
    const struct {
        const char* target;
        const char* file;
    } files[] = {
        {"levels", "data/levels/levels.xml"},           {"cursors", "data/cursors/cursors.xml"},
        {"gui_sounds", "data/audio/gui_sounds.xml"},    {"ho_hints", "data/scenes/study/hints.xml"},
        {"map_slots", "data/map/scenes_names.xml"},     {"map_slots", "data/map/scenes_names_ce.xml"},
        {"inventory_items", "data/inventory/inventory.xml"}, {"texts_config", "data/texts/texts_config.xml"},
    };
    for (const auto& f : files) {
        Put(f.target, Stem(f.file) + ".xml", TreeFile(f.file));
    }
    for (const std::string& glints : TreeFiles("data/scenes", "glints.xml")) {
        Put("glints", fs::path(glints).parent_path().filename().string() + ".xml", TreeFile(glints));
    }
    Put("score_tables", "demo.bin",
        Joined({TreeFile("data/score_system/score.xml"), TreeFile("data/score_system/score_settings.xml")}));
    // Both jigsaws read the same forms: each target gets the other's too.
    for (const char* target : {"jigsaw", "extras_puzzle"}) {
        Put(target, "ho_study.bin",
            Joined({TreeFile("data/ho_puzzle/config.xml"), TreeFile("data/ho_puzzle/layouts/study.xml")}));
        for (const std::string& layout : TreeFiles("data/extras_puzzle/layouts", ".xml")) {
            Put(target, "extras_" + Stem(layout) + ".bin",
                Joined({TreeFile("data/extras_puzzle/config.xml"), TreeFile(layout)}));
        }
    }
    for (std::size_t i = 0; i < kIngameUiFileCount; ++i) {
        Put("ingame_ui", Stem(kIngameUiFiles[i]) + ".bin", Chosen(i, TreeFile(kIngameUiFiles[i])));
    }
    const Bytes list = TreeFile("data/fonts/fonts.xml");
    for (const std::string& font : TreeFiles("data/fonts", "font.xml")) {
        Put("font_registry", fs::path(font).parent_path().filename().string() + ".bin", Joined({list, TreeFile(font)}));
    }
    // Every scene of the tree in its own folder.
    for (std::size_t i = 0; i < kSceneFolderCount; ++i) {
        for (const std::string& scene : TreeFiles(kSceneFolders[i], ".xml")) {
            const Bytes bytes = TreeFile(scene);
            const std::string text(bytes.begin(), bytes.end());
            if (fs::path(scene).parent_path().generic_string() == kSceneFolders[i] &&
                text.find("<layers") != std::string::npos) {
                Put("scene_player", std::to_string(i) + "_" + Stem(scene) + ".bin", Chosen(i, bytes));
            }
        }
    }
    // The hall embedded in a host layer of a scene that is its own include list; the scene's first
    // animation opens it, the second closes it.
    Put("scene_player", "0_embedded.bin",
        Chosen(0, Text("<room include=\"fz.xml\"><hall_scene file_name=\"hall.xml\"/><layers>"
                       "<host position=\"100 100\" size=\"400 300\" scene_player=\"hall_scene\"/>"
                       "<back position=\"0 0\" size=\"1366 768\" shader=\"scenes/hall/back\"/></layers><maps/>"
                       "<animations><open><scene_player scene_player_state=\"open\"/></open>"
                       "<close><scene_player scene_player_state=\"close\"/></close></animations></room>")));
    // Every script of the tree: the level scripts in their own slots, the rest in the first.
    for (const std::string& script : TreeFiles("data", ".lua")) {
        std::size_t slot = 0;
        for (std::size_t i = 0; i < kLevelScriptCount; ++i) {
            slot = script == kLevelScripts[i][0] ? i : slot;
        }
        Put("lua", Stem(script) + ".bin", Chosen(slot, TreeFile(script)));
    }
}

// Files the demo tree has none of, in the forms the game reads, naming the demo's places, items,
// texts and fonts.
void WriteTextSeeds()
{
    Put("start_location", "study.txt", Text("study\r\n"));
    Put("start_location", "garden.txt", Text("  garden\t\n"));
    Put("start_location", "bonus.txt", Text("ce_attic"));
    Put("cross_variables", "vars.xml",
        Text("<?xml version=\"1.0\"?>\n<cross_gameplay_vars>\n  <var name=\"_collected-study-lamp\"/>\n"
             "  <var name=\"lamp\"/>\n  <var/>\n</cross_gameplay_vars>\n"));
    Put("add_inventory_item", "items.txt", Text("key\r\nlamp\n\nno_such_item\n"));
    Put("distributor", "distributor.xml", Text("<?xml version=\"1.0\"?>\n<root><distributor name=\"Star-Games 7\"/></root>\n"));
    Put("registry", "install.reg",
        Text("[HKEY_CURRENT_USER\\SOFTWARE\\Tavrin Games\\Larkmoor 8 Survey]\n\"InstallPath\"=\"C:\\\\Games\\\\Larkmoor "
             "\\\"8\\\"\"\n\"Version\"=\"3\"\n@=\"default\"\n\"Count\"=dword:0000002a\n\n[SOFTWARE\\Tavrin Games]\n"
             "\"Other\"=\"x\"\n"));
    std::string wallpaper = "<?xml version=\"1.0\"?>\n<wallpaper>\n";
    for (int variant = 0; variant < 4; ++variant) {
        wallpaper += "  <id_" + std::to_string(variant) +
                     "><text>main_menu/profile_name</text><font>demo</font><color>1 0.9 0.5 1</color>"
                     "<line_spacing>1.2</line_spacing><position>" + std::to_string(40 + 100 * variant) +
                     " 60</position><scale>" + (variant == 2 ? "2" : "1") + "</scale></id_" + std::to_string(variant) +
                     ">\n";
    }
    Put("wallpaper", "config.xml", Text(wallpaper + "</wallpaper>\n"));
    const char* const labels[] = {
        "Profile: Ann",
        "Plain {rule font(menu) scale(1.5) color(1 0 0 1) id(a)}{marked} and {rule id(name)}{Ann}\nsecond line",
        "{rule color(0.2, 0.4, 0.6)}{three numbers} {rule font(console)}{mono}{rule scale(0.5)}{small}",
        "No runs here, only a long line that has to wrap around in a narrow label several times over.",
    };
    int i = 0;
    for (const char* label : labels) {
        Put("text_markup", "label" + std::to_string(i++) + ".txt", Text(label));
    }
}

// Snapshots of the live scenes, saved through the profile after a few frames.
void WriteSnapshotSeeds()
{
    TheGame::Profile& profile = FreshProfile();
    for (std::size_t i = 0; i < kLiveSceneCount; ++i) {
        std::unique_ptr<SceneTools::ScenePlayer> scene = MakeScene(kLiveScenes[i]);
        for (int frame = 0; frame < 3; ++frame) {
            scene->Update();
            GameFrame(nullptr, false);
        }
        profile.SaveSceneState(scene.get(), L"seed");
        const std::string name = kLiveScenes[i];
        Put("scene_state_live", std::to_string(i) + "_" + Stem(name.substr(name.rfind('\\') + 1)) + ".scf",
            Chosen(i, LumoraEngine::ReadWholeFile(profile.SceneStatePath(L"seed"), 1u << 24)));
    }
}

} // namespace

void WriteGameSeeds(const fs::path& root)
{
    g_seeds = root;
    StartGame();
    WriteTreeFileSeeds();
    WriteTextSeeds();
    WriteSnapshotSeeds();
}

} // namespace FuzzSupport
