/*
 * Writes seed inputs for the fuzz targets of the game's readers, one folder per target under a
 * root. WriteGameSeeds stores that root in g_seeds, starts the game, and then runs the writers in
 * a fixed order. Each writer builds byte vectors from demo-tree files (TreeFile), from literal
 * text, or from what live scenes save, and stores them through Put. Inputs for targets that read
 * several files are pieces joined by zero bytes (Joined). Inputs that pick a file, folder or scene
 * from the GameInputs.h tables start with that table index as a leading byte (Chosen).
 */
#include "fuzz/GameSeeds.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "compat/win32/Win32RemoteMessages.h"
#include "engine/files/DurableFiles.h"
#include "fuzz/FuzzGame.h"
#include "fuzz/GameInputs.h"
#include "fuzz/SceneKinds.h"
#include "game/session/Profile.h"
#include "scene/ScenePlayer.h"

namespace fs = std::filesystem;

namespace FuzzSupport {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Root of the seed folders, set by WriteGameSeeds before any writer runs; Put appends the target
// and file names to it.
fs::path g_seeds;

// Copies the characters without a terminating zero, so a text seed adds no stray zero byte that
// CutAtZero would take as a cut between pieces.
Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Reads the whole demo-tree file in binary. A missing file ends the process with code 1 instead of
// writing an empty or partial seed.
Bytes TreeFile(const std::string& name)
{
    std::ifstream in(fs::path(TreePath(name)), std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "the demo tree lacks %s\n", name.c_str());
        std::exit(1);
    }
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Creates the target's folder on demand; the default open mode truncates, so a second Put with the
// same target and name replaces the earlier seed.
void Put(const std::string& target, const std::string& name, const Bytes& bytes)
{
    fs::create_directories(g_seeds / target);
    std::ofstream out(g_seeds / target / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Pieces joined by zero bytes, as the targets that read several files cut them.
Bytes Joined(const std::vector<Bytes>& pieces)
{
    // A zero goes only between pieces, so n pieces give n-1 zeros: {"ab", "c"} becomes 'a', 'b',
    // 0, 'c'. An empty list gives no bytes, and a zero inside a piece would move the cut.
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
    // The choice is truncated to one byte (258 would become 2); the tables used here hold at most
    // ten entries, so every index fits.
    Bytes chosen{static_cast<std::uint8_t>(choice)};
    chosen.insert(chosen.end(), bytes.begin(), bytes.end());
    return chosen;
}

// The file names of the tree below a folder with that ending, in name order.
std::vector<std::string> TreeFiles(const std::string& folder, const std::string& ending)
{
    // Searches recursively, so files in sub-folders count too. The ending is matched against the
    // file name only, so "glints.xml" also matches a name such as "hall_glints.xml".
    std::vector<std::string> names;
    const fs::path tree = fs::path(TreePath(""));
    for (const auto& entry : fs::recursive_directory_iterator(tree / folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name.size() >= ending.size() &&
            name.compare(name.size() - ending.size(), ending.size(), ending) == 0) {
            // Stores paths relative to the tree root in generic form with '/', so they can go back
            // into TreeFile and be compared with the '/' names of GameInputs.h.
            names.push_back(fs::relative(entry.path(), tree).generic_string());
        }
    }
    // Directory iteration order is unspecified; sorting keeps the seed set and its numbering the
    // same on every run.
    std::sort(names.begin(), names.end());
    return names;
}

// Drops the folders and the last extension: "data/levels/levels.xml" gives "levels".
std::string Stem(const std::string& name) { return fs::path(name).stem().string(); }

// Files of the demo tree taken as they are.
void WriteTreeFileSeeds()
{
    // Target and tree file pairs copied unchanged; map_slots receives two files, which stay apart
    // because their stems differ.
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
        // Each seed is named after the file's folder: "data/scenes/hall/glints.xml" gives
        // "hall.xml". Two matching files in one folder would therefore write the same seed, and
        // the later one wins.
        Put("glints", fs::path(glints).parent_path().filename().string() + ".xml", TreeFile(glints));
    }
    // The score file comes first and the settings file second, in that order around the zero.
    Put("score_tables", "demo.bin",
        Joined({TreeFile("data/score_system/score.xml"), TreeFile("data/score_system/score_settings.xml")}));
    // Both jigsaws read the same forms: each target gets the other's too.
    for (const char* target : {"jigsaw", "extras_puzzle"}) {
        // Each jigsaw target gets the hidden-object study layout and one seed per extras layout,
        // each joined after its own config file.
        Put(target, "ho_study.bin",
            Joined({TreeFile("data/ho_puzzle/config.xml"), TreeFile("data/ho_puzzle/layouts/study.xml")}));
        for (const std::string& layout : TreeFiles("data/extras_puzzle/layouts", ".xml")) {
            Put(target, "extras_" + Stem(layout) + ".bin",
                Joined({TreeFile("data/extras_puzzle/config.xml"), TreeFile(layout)}));
        }
    }
    for (std::size_t i = 0; i < kIngameUiFileCount; ++i) {
        // The leading byte is the file's index in kIngameUiFiles, so the seed replaces the file it
        // came from: index 1 writes "ui_inventory.bin", starting with byte 1.
        Put("ingame_ui", Stem(kIngameUiFiles[i]) + ".bin", Chosen(i, TreeFile(kIngameUiFiles[i])));
    }
    // The font list is read once and put in front of every font file, each seed named after the
    // font's folder.
    const Bytes list = TreeFile("data/fonts/fonts.xml");
    for (const std::string& font : TreeFiles("data/fonts", "font.xml")) {
        Put("font_registry", fs::path(font).parent_path().filename().string() + ".bin", Joined({list, TreeFile(font)}));
    }
    // Every scene of the tree in its own folder.
    for (std::size_t i = 0; i < kSceneFolderCount; ++i) {
        for (const std::string& scene : TreeFiles(kSceneFolders[i], ".xml")) {
            const Bytes bytes = TreeFile(scene);
            const std::string text(bytes.begin(), bytes.end());
            // TreeFiles also returns files in sub-folders, so only files lying directly in folder
            // i are kept, and only those whose text contains "<layers". The "i_" prefix keeps
            // scenes of different folders that share a stem apart.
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
        // Keeps the last table entry whose script matches and that names no every-kind scene.
        // Garden.lua matches slots 0 and 3, but slot 3 names a scene, so it stays 0. Study.lua
        // gets 1, and scripts outside the table stay in slot 0.
        std::size_t slot = 0;
        for (std::size_t i = 0; i < kLevelScriptCount; ++i) {
            slot = script == kLevelScripts[i].script && kLevelScripts[i].everyKindScene == nullptr ? i : slot;
        }
        // Seeds are named by stem only, so two scripts with the same stem in different folders
        // write one seed, and the later one in sorted order wins.
        Put("lua", Stem(script) + ".bin", Chosen(slot, TreeFile(script)));
    }
    // The scene of every layer kind among the garden's own scenes, its maps' events fired by the target.
    Put("scene_player", "2_every_kind.bin", Chosen(2, Text(kEveryKindScene)));
}

// Scripts that call every function of the game's Lua interface and of the scene player's over the
// scene of every layer kind (SceneKinds.h), and one that hands Lua bytecode whose first string
// claims 2^63 bytes to loadstring, bytecode in pieces to load, and text to both.
void WriteLuaSeeds()
{
    // Shared opening chunk: walks a fixed list of layer paths, including one that does not exist
    // and the empty path. It reads each property and writes back a changed value, and plays any
    // shader or model found on a layer.
    const std::string layers = R"(
local engine = _lumora_engine
local paths = {"back", "gate", "flash", "scroll", "slide", "tiles", "label", "edit", "button", "button/caption",
               "check", "check/mark", "slider", "slider/toddler", "area", "area/content/line", "row/right",
               "drag", "sparkle", "film", "no/such/layer", ""}

local function touch_layers(s)
  for _, path in ipairs(paths) do
    local layer, asked = engine:get_layer(s, path)
    if not layer:is_nil() then
      local name, full = layer:get_name(), layer:get_full_path()
      local x, y = layer:get_position()
      layer:set_position(x + 1, y - 1)
      layer:set_alpha(layer:get_alpha() * 0.9)
      layer:set_enabled(layer:get_enabled())
      local w, h = layer:get_size()
      local sx, sy = layer:get_scale()
      layer:set_scale(sx * 1.1, sy)
      layer:set_height(layer:get_height() + 1.7)
      local r, g, b = layer:get_color()
      layer:set_color(b, g, r)
      local angle, rx, ry = layer:get_rotate()
      layer:set_rotate(angle + 5, w / 2, h / 2)
      for _, control in ipairs({layer:get_shader(), layer:get_model()}) do
        if not control:is_nil() then
          control:play(0, control:get_frames_count() - 1, 12.5)
          Write(tostring(control:is_playing()) .. tostring(control:is_complete()) .. control:get_current_frame())
        end
      end
    end
    local text = layer:get_text()
    Write(tostring(layer:is_text_layer()) .. " " .. layer:get_text_a_a_b_b() .. " " .. asked)
  end
end
)";
    // Calls the scene object's variables, timers, events, animations, input queries and sound
    // controls, and returns the query answers in a table.
    const std::string scenePlayer = R"(
local function ask_scene(s)
  s:dbg_write("asked")
  s:set_var("count", s:get_var("count") .. "1")
  s:set_var("speed", "40")
  s:create_timer("t1", 0.05)
  s:create_timer("t2", 0.1, 1)
  local timers = tostring(s:is_timer("t1")) .. s:get_scene_time()
  s:fire_event("look")
  s:fire_event("motion", 0.5)
  s:fire_event_on_layers("frames", "flash")
  s:fire_event_on_layers("spline", "gate", 0.25)
  s:play_animation_on_layer("text", "label")
  s:play_animation_on_layer("drag", "drag")
  local answers = {s:is_layer("gate"), s:is_button_pushed("button"), s:get_check_box_state("check"),
                   s:get_edit_box_value("edit"), s:get_cursor_pos_x(), s:get_cursor_pos_y(),
                   s:get_layer_pos_x("gate"), s:get_layer_pos_y("row"), s:is_clicked_on_layer("gate"),
                   s:is_mouse_on_layer("label"), s:is_animation_complete("fade", "gate"),
                   s:is_playing_animation("shader", "flash"), s:is_key_pressed("SPACE"),
                   s:is_key_pressed_once("SPACE"), s:is_any_key_pressed(), s:is_any_key_pressed_once(),
                   s:get_slider_tick("slider"), s:get_slider_tick_count("slider")}
  s:play_sound("sounds/ho_good_click")
  s:play_sound_in_group("sounds/ho_bad_click", 2)
  s:set_sound_volume("sounds/ho_good_click", 0.5)
  s:set_sound_volume("sounds/ho_good_click", 0.25, 2)
  s:pause_sound("sounds/ho_good_click")
  s:pause_sound("sounds/ho_bad_click", 2)
  s:stop_sound("sounds/ho_good_click")
  s:stop_sound("sounds/ho_bad_click", 2)
  s:mute_sounds_group(2)
  s:unmute_sounds_group(2)
  s:set_sounds_group_volume_multiplier(1, 0.5)
  answers[#answers + 1] = s:is_sound_complete("sounds/ho_good_click")
  answers[#answers + 1] = s:is_playing_sound("sounds/ho_bad_click")
  return answers
end
)";
    // The chunks are joined into one script so the local functions of the first two parts are
    // visible to misuse, init and update. Update fires further events on frames 6 and 10.
    const std::string calls = layers + scenePlayer + R"(
-- Calls the bindings refuse: on empty handles, with arguments of the wrong kinds or missing.
local function misuse(s)
  local missing = engine:get_layer(s, "no/such/layer")
  local calls = {
    function () return missing:get_name() end,
    function () return missing:get_position() end,
    function () return engine:get_layer(s, "label"):get_model():play(0, 1, 1) end,
    function () return engine:get_layer(s, 5) end,
    function () return engine.get_layer(nil, s, "gate") end,
    function () return engine:get_layer(s, "gate").set_alpha(nil, 1) end,
    function () return engine:add_listener(s, {}) end,
    function () return engine:add_listener(nil, "on_frame") end,
    function () return engine:add_listener(s, "click_on_layer") end,
    function () return s.get_var(5, "x") end,
    function () return s:get_var() end,
    function () return s:create_timer("t", "x", {}) end,
    function () return Write(nil) end,
  }
  for _, call in ipairs(calls) do
    pcall(call)
  end
  -- Every method called on something that is not its object.
  local layer = engine:get_layer(s, "gate")
  local methods = {
    [layer] = {"is_nil", "get_name", "get_full_path", "get_position", "set_position", "get_alpha", "set_alpha",
               "get_enabled", "set_enabled", "get_size", "get_scale", "set_scale", "get_height", "set_height",
               "get_color", "set_color", "get_rotate", "set_rotate", "get_shader", "get_model", "is_text_layer",
               "get_text", "get_text_a_a_b_b"},
    [layer:get_shader()] = {"is_nil", "play", "is_playing", "is_complete", "get_current_frame", "get_frames_count"},
    [engine] = {"get_layer", "get_elapsed_time", "get_cursor_position", "add_listener", "remove_listeners_by_scene"},
  }
  for object, names in pairs(methods) do
    for _, name in ipairs(names) do
      pcall(object[name], 5, "x")
    end
  end
end

frames = 0

function init(s)
  touch_layers(scene)
  ask_scene(scene)
  misuse(scene)
end

function update(s)
  frames = frames + 1
  touch_layers(scene)
  ask_scene(scene)
  local t = engine:get_elapsed_time(scene)
  local x, y = engine:get_cursor_position(scene)
  _storage.frames = frames
  _storage.seen = {}
  _storage.seen.cursor = x .. " " .. y
  _storage.seen.again = {}
  _storage.seen.again.label = engine:get_layer(scene, "label"):get_full_path()
  _storage.seen.again.time = t
  if frames == 6 then
    s:fire_event("film")
    s:fire_event("own_model")
    s:fire_event("open")
  end
  if frames == 10 then
    s:fire_event("close")
  end
end
)";
    // Uses only the layers chunk. It subscribes at load time and in init, includes duplicate and
    // unknown subscriptions, and re-subscribes from inside the callback after the third click.
    const std::string listeners = layers + R"(
events = {}
clicks = 0

-- Subscribed while the script loads, so before the level calls the scene's entry.
engine:add_listener(scene, "on_enter")

-- The third click removes every listener of the scene and subscribes anew.
function _event_listener_callback(s, event, argument)
  events[#events + 1] = event .. " " .. tostring(argument)
  if event == "on_click" then
    clicks = clicks + 1
    if clicks == 3 then
      engine:remove_listeners_by_scene(s)
      for _, again in ipairs({"on_frame", "on_exit"}) do
        engine:add_listener(s, again)
      end
      engine:add_listener(s, "click_on_layer", "gate")
    end
  end
end

function init(s)
  for _, event in ipairs({"on_enter", "on_exit", "on_frame", "on_click", "on_frame"}) do
    engine:add_listener(scene, event)
  end
  for _, path in ipairs({"gate", "label", "button", "check"}) do
    engine:add_listener(scene, "click_on_layer", path)
    engine:add_listener(scene, "mouse_on_layer", path)
    engine:add_listener(scene, "mouse_out_layer", path)
  end
  engine:add_listener(scene, "click_on_layer", "gate")
  engine:add_listener(scene, "no_such_event", "")
end

function update(s)
  touch_layers(scene)
end
)";
    // Slot kEveryKindScriptSlot (3) runs both scripts over the garden scene that the target
    // replaces with the scene of every layer kind.
    Put("lua", "every_kind_calls.bin", Chosen(kEveryKindScriptSlot, Text(calls)));
    Put("lua", "every_kind_listeners.bin", Chosen(kEveryKindScriptSlot, Text(listeners)));
    // Lua's own format: a 12-byte header, then the main function, whose source name is a string of
    // a size_t length; here 2^63.
    Put("lua", "bytecode.bin", Chosen(0, Text(R"(
local dumped = string.dump(function () return 1 end)
huge, message = loadstring(dumped:sub(1, 12) .. "\0\0\0\0\0\0\0\128" .. dumped:sub(21))
local pieces = {dumped:sub(1, 5), dumped:sub(6)}
pieced, pieced_message = load(function () return table.remove(pieces, 1) end)
local parts = {"return ", "6"}
texts = loadstring("return 7")() + load(function () return table.remove(parts, 1) end)()
function init(s)
end
function update(s)
end
)")));
}

// Files the demo tree has none of, in the forms the game reads, naming the demo's places, items,
// texts and fonts.
void WriteTextSeeds()
{
    // Three forms of one place name: a CRLF ending, surrounding spaces and a tab, and no line
    // ending at all.
    Put("start_location", "study.txt", Text("study\r\n"));
    Put("start_location", "garden.txt", Text("  garden\t\n"));
    Put("start_location", "bonus.txt", Text("ce_attic"));
    // One variable has no name attribute, so the reader meets a missing attribute.
    Put("cross_variables", "vars.xml",
        Text("<?xml version=\"1.0\"?>\n<cross_gameplay_vars>\n  <var name=\"_collected-study-lamp\"/>\n"
             "  <var name=\"lamp\"/>\n  <var/>\n</cross_gameplay_vars>\n"));
    // Mixes CRLF and LF endings and includes an empty line and a name the demo has no item for.
    Put("add_inventory_item", "items.txt", Text("key\r\nlamp\n\nno_such_item\n"));
    Put("distributor", "distributor.xml", Text("<?xml version=\"1.0\"?>\n<root><distributor name=\"Star-Games 7\"/></root>\n"));
    // Covers escaped backslashes and quotes inside a value, a default value written as @, a dword
    // value, an empty line, and a second key without the root prefix.
    Put("registry", "install.reg",
        Text("[HKEY_CURRENT_USER\\SOFTWARE\\Tavrin Games\\Larkmoor 8 Survey]\n\"InstallPath\"=\"C:\\\\Games\\\\Larkmoor "
             "\\\"8\\\"\"\n\"Version\"=\"3\"\n@=\"default\"\n\"Count\"=dword:0000002a\n\n[SOFTWARE\\Tavrin Games]\n"
             "\"Other\"=\"x\"\n"));
    std::string wallpaper = "<?xml version=\"1.0\"?>\n<wallpaper>\n";
    // Four variants, id_0 to id_3, at x positions 40, 140, 240 and 340; only variant 2 has scale
    // 2.
    for (int variant = 0; variant < 4; ++variant) {
        wallpaper += "  <id_" + std::to_string(variant) +
                     "><text>main_menu/profile_name</text><font>demo</font><color>1 0.9 0.5 1</color>"
                     "<line_spacing>1.2</line_spacing><position>" + std::to_string(40 + 100 * variant) +
                     " 60</position><scale>" + (variant == 2 ? "2" : "1") + "</scale></id_" + std::to_string(variant) +
                     ">\n";
    }
    Put("wallpaper", "config.xml", Text(wallpaper + "</wallpaper>\n"));
    // Covers plain text, rules with several options and ids, a line break, comma-separated colour
    // numbers, back-to-back runs, and a long line with no runs.
    const char* const labels[] = {
        "Profile: Ann",
        "Plain {rule font(menu) scale(1.5) color(1 0 0 1) id(a)}{marked} and {rule id(name)}{Ann}\nsecond line",
        "{rule color(0.2, 0.4, 0.6)}{three numbers} {rule font(console)}{mono}{rule scale(0.5)}{small}",
        "No runs here, only a long line that has to wrap around in a narrow label several times over.",
    };
    // Numbers the seeds label0 to label3 in array order.
    int i = 0;
    for (const char* label : labels) {
        Put("text_markup", "label" + std::to_string(i++) + ".txt", Text(label));
    }
    // Three shortcut forms: a CRLF file with a plain URL line, a lower-case key surrounded by
    // spaces with a mailto value, and an empty URL.
    Put("url_shortcut", "website.url", Text("[InternetShortcut]\r\nURL=https://example.com/larkmoor\r\n"));
    Put("url_shortcut", "mail.url", Text("[InternetShortcut]\nIconIndex=0\n  url =  mailto:keeper@example.com \n"));
    Put("url_shortcut", "none.url", Text("[InternetShortcut]\nURL=\nWorkingDirectory=C:\\Games\n"));
    // Four zero-separated pieces. The second seed swaps the absolute values for relative ones, an
    // empty leading entry in the colon list, an empty value and unquoted or bare $HOME lines.
    Put("user_dirs", "xdg.bin",
        Joined({Text("/home/ann"), Text("/home/ann/.local/share"), Text("/usr/local/share:/usr/share"),
                Text("# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                     "XDG_DOCUMENTS_DIR=\"$HOME/Documents/\"\nXDG_PICTURES_DIR=\"/srv/pictures\"\n")}));
    Put("user_dirs", "relative.bin",
        Joined({Text("ann/"), Text("data"), Text(":/usr/share"),
                Text("  XDG_PICTURES_DIR=Pictures\nXDG_DOCUMENTS_DIR=\"\"\nXDG_DESKTOP_DIR=\"$HOME\"")}));
    // Two pieces: one line, then several lines that include a bare variable, a partial name, a
    // backslash command, an unknown variable and a lone backslash.
    Put("console", "lines.bin",
        Joined({Text("ui_console_alpha 0.6"),
                Text("v_gamma 1.25\nv_gamma\nui_con\n\\sc_take_screenshot\nno_such_variable 1\n\\")}));
    // Lines without the console's key, so that it is still open for the history and page keys.
    Put("console", "history.bin",
        Joined({Text("v_gamma"), Text("v_gamma 1.1\nui_console_alpha 0.5\nv_gamma\nui_console_size 200")}));
}

// Datagrams to the game's socket: its restore message as another copy of the game sends it, plain and
// asking for an answer; another message's; and one a byte short and one a byte long.
void WriteDatagramSeeds()
{
    // The datagram is the RemoteMessage struct's bytes as laid out in memory, sizeof(message) of
    // them, padding included.
    const std::uint32_t number = RestoreMessage();
    const auto datagram = [](const win32compat::detail::RemoteMessage& message) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&message);
        return Bytes(bytes, bytes + sizeof(message));
    };
    const Bytes restore = datagram({number, 0, 0, 0});
    Put("restore_datagram", "restore.bin", restore);
    Put("restore_datagram", "answer_wanted.bin", datagram({number, win32compat::detail::kAnswerWanted, 7, -1}));
    Put("restore_datagram", "other.bin", datagram({number + 1, 0, 0, 0}));
    // The short and long seeds are the plain restore datagram minus its last byte and plus one
    // extra zero byte.
    Put("restore_datagram", "short.bin", Bytes(restore.begin(), restore.end() - 1));
    Bytes longer = restore;
    longer.push_back(0);
    Put("restore_datagram", "long.bin", longer);
}

// Close-ups of inventory items over the target's own close-up; item lists of
// the study in each list mode; item groups files naming the study's list.
void WriteLevelFileSeeds()
{
    // The demo's own subscreens file, then a hand-written one in which an item's close-up nests
    // inside another's.
    Put("inventory_subscreens", "demo.xml", TreeFile("data/inventory_scenes/inventory_subscreens.xml"));
    Put("inventory_subscreens", "close_ups.xml",
        Text("<?xml version=\"1.0\"?>\n<inventory_subscreens>\n"
             "  <box scene_folder=\"close\" scene_file=\"close.xml\">\n"
             "    <key scene_folder=\"close\" scene_file=\"close.xml\"/>\n  </box>\n"
             "  <lamp scene_folder=\"close\" scene_file=\"close.xml\"/>\n</inventory_subscreens>\n"));
    const Bytes items = TreeFile("data/scenes/study/items.xml");
    Put("item_lists", "study.bin", Chosen(0, items));
    const std::string text(items.begin(), items.end());
    const char* const modes[] = {"single_group_mode=\"1\" wait_for_finish_mode=\"1\"",
                                 "silhouette_mode=\"1\" hide_animation_mode=\"1\"",
                                 "interactive_mode=\"1\" wait_for_finish_mode=\"0\" hide_animation_mode=\"0\""};
    int mode = 0;
    for (const char* attributes : modes) {
        std::string changed = text;
        // Replaces the 7 characters "<items " with the same text plus the mode attributes. If
        // items.xml lacked "<items ", find would give npos and replace would throw
        // std::out_of_range.
        changed.replace(changed.find("<items "), 7, "<items " + std::string(attributes) + " ");
        Put("item_lists", "study_mode" + std::to_string(mode++) + ".bin", Chosen(0, Text(changed)));
    }
    // The interactive list's groups on its two panels.
    std::string panels = text;
    panels.replace(panels.find("<items "), 7, "<items interactive_mode=\"1\" ");
    for (const char* group : {"group=\"coins\"", "group=\"feather\"", "group=\"lamp\""}) {
        // Character 7 of each group attribute is the first letter after 'group="', so coins go on
        // list 0 and the rest on list 1. The inserted text is 12 characters, so at += 12 lands
        // back on the same attribute, and the next search from at + 1 skips past it; without that
        // step the same occurrence would be found again and again.
        for (std::size_t at = panels.find(group); at != std::string::npos; at = panels.find(group, at + 1)) {
            panels.insert(at, std::string("list_id=\"") + (group[7] == 'c' ? '0' : '1') + "\" ");
            at += 12;
        }
    }
    Put("item_lists", "study_panels.bin", Chosen(0, Text(panels)));
    // Starts with byte 1 instead of the 0 that the item-list seeds use.
    Put("item_lists", "groups.bin",
        Chosen(1, Text("<?xml version=\"1.0\"?>\n<item_groups>\n  <first items_file=\"items.xml\"/>\n"
                       "  <note/>\n  <second items_file=\"items.xml\"/>\n</item_groups>\n")));
}

// Snapshots of the live scenes, saved through the profile after a few frames.
void WriteSnapshotSeeds()
{
    // One profile serves every scene. Each scene is updated and given a game frame three times,
    // then saved under the state name "seed". That file is read back at once, before the next
    // scene overwrites it, with a limit of 1 << 24 bytes (16 MiB).
    TheGame::Profile& profile = FreshProfile();
    for (std::size_t i = 0; i < kLiveSceneCount; ++i) {
        std::unique_ptr<SceneTools::ScenePlayer> scene = MakeScene(kLiveScenes[i]);
        for (int frame = 0; frame < 3; ++frame) {
            scene->Update();
            GameFrame(nullptr, false);
        }
        profile.SaveSceneState(scene.get(), L"seed");
        const std::string name = kLiveScenes[i];
        // The live names use backslashes, so the name is cut after the last '\' before Stem:
        // "data\\scenes\\hall\\hall.xml" gives "0_hall.scf", and the leading byte i is the scene's
        // index in kLiveScenes.
        Put("scene_state_live", std::to_string(i) + "_" + Stem(name.substr(name.rfind('\\') + 1)) + ".scf",
            Chosen(i, LumoraEngine::ReadWholeFile(profile.SceneStatePath(L"seed"), 1u << 24)));
    }
}

} // namespace

void WriteGameSeeds(const fs::path& root)
{
    // g_seeds must be set before the first Put. The game is started before any writer, since the
    // snapshot seeds need running scenes and the demo tree comes from the game's own start-up;
    // snapshot seeds are written last.
    g_seeds = root;
    StartGame();
    WriteTreeFileSeeds();
    WriteLuaSeeds();
    WriteTextSeeds();
    WriteLevelFileSeeds();
    WriteDatagramSeeds();
    WriteSnapshotSeeds();
}

} // namespace FuzzSupport
