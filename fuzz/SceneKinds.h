/*
 * Holds a test scene and the three side files it needs, as compile-time strings shared by fuzz
 * targets and their seeds. kEveryKindScene names kinds_includes.xml as its include list. That list
 * gives the name "inner" to kinds_inner.xml, the scene embedded through the layer "host" by
 * scene_player="inner". That inner scene in turn names kinds_inner.lua as its script.
 * AddEveryKindFiles writes those three files into one folder so the scene's references resolve. It
 * does not write kEveryKindScene itself.
 */
#pragma once

// A scene with a layer of every kind (material, frame animation, models, video, texture pack, every
// control, text, every effect) and every sub-animation kind, each animation played through a map of
// the same name whose event has that name too, so that a scene player reaches each kind on the layers
// that can play it by firing the maps' names. fuzz_scene_player's seeds hold it in the garden's folder;
// fuzz_lua plays it as the garden's scene under the scripts of its binding seeds, whose layer paths
// are the ones below (with the garden's own layers that its level names). Resources it names that a
// keeper lacks are the keeper's defaults. It includes a scene embedded in a layer of its own, whose
// files a target adds beside it (AddEveryKindFiles).

#include <cstdint>
#include <string>
#include <utility>

#include "fuzz/FuzzGame.h"

namespace FuzzSupport {

// A layer plays an animation by listing a map in its maps attribute, with several maps joined by
// '|' (gate lists look, motion and spline). Each map has a single entry whose event and animation
// carry the map's own name, so firing a name reaches exactly that animation. Layers with no maps
// (niche, rune_lock, bar, row, pinned and the effect layers) still test loading: nested children,
// snapping, click offsets and effect attributes. The movement in motion has the near-duplicate
// points 600 200 and 600 200.00001, a segment of almost zero length. The look, motion and spline
// maps give start_time pairs, one of them "-1, -1".
inline constexpr const char kEveryKindScene[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<kinds include="kinds_includes.xml">
  <layers>
    <back position="0 0" size="1366 768" shader="scenes/garden/back" maps="look"/>
    <gate position="560 180" size="256 320" shader="scenes/garden/gate" cursor="hand" accepts_items="key"
          maps="look|motion|spline"/>
    <niche position="180 260" size="160 200" shader="scenes/garden/niche" accepts_items="lamp"/>
    <rune_lock position="990 290" size="244 84" mini_game_name="rune_lock" enabled="0" alpha="0">
      <rune_2 position="90 10" size="64 64" shader="scenes/garden/rune_2" cursor="hand"/>
    </rune_lock>
    <flash position="100 600" size="64 64" shader="gameplay/ui/inventory/slot_flash" maps="frames|to_frame"/>
    <scroll position="100 380" size="200 120" model="map/scroll" maps="model"/>
    <slide position="320 380" size="200 120" model="gameplay/ui/inventory/slide" maps="own_model"/>
    <tiles position="900 380" size="64 64" texture_pack="demo/sprite" texture_name="spin" maps="look"/>
    <label type="text_label" position="100 240" size="500 60" font="demo" text="'Found #count# items'"
           typing_time="1" angle="0.05" alignment_h="center" alignment_v="top" multilined="1" line_spacing="1.2"
           store_text_in_state="1" maps="text"/>
    <edit type="edit_box" position="100 160" size="300 40" font="demo" text="'Ann'" cursor="|"
          max_text_character_count="10" max_text_length="280" maps="edit"/>
    <button type="button" position="640 40" size="240 56" texture_pack="demo/sprite" texture_name="spin"
            button_click_sound="click" maps="button">
      <caption type="text_label" position="0 0" size="240 56" font="button" text="pause/resume"
               alignment_h="center" alignment_v="center" inscribable_in_bounds_group="buttons"/>
    </button>
    <check type="check_box" position="900 40" size="32 32" shader="gameplay/ui/inventory/lock" checked="1" maps="check">
      <mark position="8 8" size="16 16" shader="map/close"/>
    </check>
    <slider type="slider" position="960 120" size="300 24" shader="gameplay/ui/inventory/strip" toddler="./toddler"
            increase_button="./more" decrease_button="./less" navigation_buttons_power="2"
            toddler_min_position="0 -4" toddler_max_position="268 -4" tick_count="5" tick="2" maps="slider">
      <toddler type="button" position="0 -4" size="32 32" shader="gameplay/ui/inventory/scroll_right"/>
      <more type="button" position="304 0" size="24 24" shader="gameplay/ui/inventory/scroll_right"/>
      <less type="button" position="-28 0" size="24 24" shader="gameplay/ui/inventory/scroll_right"/>
    </slider>
    <area type="scroll_area" position="1000 200" size="280 150" content_window="./content" content_size="280 400"
          scroll_bar_v="bar" maps="area">
      <content position="0 0" size="280 400">
        <line type="text_label" position="0 360" size="280 40" font="demo" text="'first line'"/>
      </content>
    </area>
    <bar position="1300 200" size="24 150">
      <up type="button" position="0 126" size="24 24" shader="gameplay/ui/inventory/scroll_right"/>
      <down type="button" position="0 0" size="24 24" shader="gameplay/ui/inventory/scroll_right"/>
      <toddler type="button" position="0 24" size="24 24" shader="gameplay/ui/inventory/scroll_right"/>
      <background position="0 24" size="24 102" shader="gameplay/ui/inventory/strip"/>
    </bar>
    <row position="0 700" size="600 60" children_hsnap="center" children_vsnap="center">
      <left position="0 0" size="50 50" shader="gameplay/ui/inventory/lock"/>
      <right position="0 0" size="80 50" shader="gameplay/ui/inventory/lock" click_offset="5, 5" click_offset_type="bottomleft"/>
      <corner position="0 0" size="20 20" hsnap="right" vsnap="top"/>
    </row>
    <pinned position="0 0" size="40 40" hsnap="right_absolute" vsnap="bottom_absolute" camera_ignored="1"
            external_selection="niche"/>
    <drag position="1100 600" size="64 64" shader="inventory/key" maps="drag|drop|put"/>
    <sparkle position="700 600" size="64 64" effect="pyro" effect_file="sparkle.pyro" manual_loop="1"
             start_time="0.4" offset_movement="1" hot_start="1"/>
    <blur position="0 560" size="200 120" effect="blur" radius="3"/>
    <hole position="200 100" size="200 200" effect="hole" back_image="data\ui\menu_back.png" radius="40"/>
    <night position="400 100" size="200 200" effect="night" back_image="data\ui\menu_back.png"
           hole_image="data\ui\check_mark.png"/>
    <orpheus position="600 100" size="200 200" effect="orpheuseye" back_image="data\ui\menu_back.png"
             hole_image="data\ui\check_mark.png"/>
    <still position="800 100" size="200 200" effect="static_eye" back_image="data\ui\menu_back.png"
           hole_image="data\ui\check_mark.png"/>
    <eye position="1000 100" size="100 100" effect="eye" image="data\ui\check_mark.png" radius="20"/>
    <host position="1100 400" size="200 100" scene_player="inner" maps="open|close"/>
    <film position="900 500" size="160 120" video_file="data\demo\loop.ogv" maps="film|pause_film"/>
  </layers>
  <maps>
    <look><entry event="look" animation="look" start_time="0, 0.5"/></look>
    <motion><entry event="motion" animation="motion" start_time="1, 3"/></motion>
    <spline><entry event="spline" animation="spline" start_time="-1, -1"/></spline>
    <frames><entry event="frames" animation="frames"/></frames>
    <to_frame><entry event="to_frame" animation="to_frame"/></to_frame>
    <model><entry event="model" animation="model"/></model>
    <own_model><entry event="own_model" animation="own_model"/></own_model>
    <text><entry event="text" animation="text"/></text>
    <edit><entry event="edit" animation="edit"/></edit>
    <button><entry event="button" animation="button"/></button>
    <check><entry event="check" animation="check"/></check>
    <slider><entry event="slider" animation="slider"/></slider>
    <area><entry event="area" animation="area"/></area>
    <drag><entry event="drag" animation="drag"/></drag>
    <drop><entry event="drop" animation="drop"/></drop>
    <put><entry event="put" animation="put"/></put>
    <open><entry event="open" animation="open"/></open>
    <close><entry event="close" animation="close"/></close>
    <film><entry event="film" animation="film"/></film>
    <pause_film><entry event="pause_film" animation="pause_film"/></pause_film>
  </maps>
  <animations>
    <look>
      <fade color="1 0.8 0.8 1" time="0.5" alpha="0.2 1" loop="1"/>
      <window enabled="1" cursor="finger" height="2" flip="1" scale="1 1" position="%x% 10"/>
    </look>
    <motion>
      <movement speed="200" loop="1"><points><p>560 180</p><p>600 200</p><p>600 200.00001</p><p>640 180</p></points></movement>
      <rotate angle="0 360" speed="180" loop="1" pivot="left top"/>
      <scale speed="2 3" loop="0"><points><p>1 1</p><p>1.2 1.2</p></points></scale>
    </motion>
    <spline>
      <movement speed="%speed%" spline="1" loop="0"><points><p>0 0</p><p>100 80</p></points></movement>
      <rotate angle="45" speed="90" point="10 10"/>
    </spline>
    <frames><shader shader="gameplay/ui/inventory/slot_flash" frames="-1 -1" speed="10" loop="1" count="2"/></frames>
    <to_frame><shader to_frame="2" speed="5 8"/></to_frame>
    <model><model frames="0 -1" speed="30" loop="1" count="2"/></model>
    <own_model><model model="inventory/models/default_animation" frames="-1 -1" speed="10" loop="1"/></own_model>
    <text>
      <text_label text="'Typed #count# times'" typing_time="0.5" font="button" text_color="0.2 0.4 0.6 1"
                  alignment_h="right" alignment_v="bottom" font_size="18" intersymbol_factor="1.1"
                  inscribable_in_bounds="1" angle="0.2"/>
    </text>
    <edit><edit_box text="'Bob'" cursor="_" max_text_character_count="4" max_visible_text_length="100"/></edit>
    <button><button selection="./caption"/></button>
    <check><check_box checked="0" selection="./mark"/></check>
    <slider><slider tick="4" tick_count="7" inverted="1" enabled="1"/></slider>
    <area><scroll_area position="1000 210" size="280 140" content_size="280 500" scroll_bar_v="bar" enabled="1"/></area>
    <drag><follow_mouse state="pick" offset="4 4" extra_height="5"/></drag>
    <drop><follow_mouse state="drop"/></drop>
    <put><follow_mouse state="put"/></put>
    <open><scene_player scene_player_state="open"/></open>
    <close><scene_player scene_player_state="close"/></close>
    <film><video video_state="play" loop="1" count="2" speed_multiplier="2"/></film>
    <pause_film><video video_state="pause" loop="0"/></pause_film>
  </animations>
  <scripts>
    <garden file_name="garden.lua"/>
  </scripts>
</kinds>
)";

// The include list the scene names and the scene embedded in its layer "host" (opened and closed by
// its animations "open" and "close"), with a script that listens to the embedded scene's own events.
inline constexpr const char kEveryKindIncludes[] =
    "<includes><inner file_name=\"kinds_inner.xml\"/></includes>";
// The embedded scene has one layer, "panel", an empty maps element and one script, which
// AddEveryKindFiles writes as kinds_inner.lua.
inline constexpr const char kEveryKindInnerScene[] =
    "<inner><layers><panel position=\"0 0\" size=\"200 100\" shader=\"scenes/garden/niche\"/></layers><maps/>"
    "<scripts><s file_name=\"kinds_inner.lua\"/></scripts></inner>";
// The top-level block runs at load only when both _lumora_engine and scene exist; it registers
// on_enter and on_exit and looks up panel. init registers those again plus on_frame and the
// mouse_on_layer event for panel. The callback writes each event with its argument, and tostring
// turns a nil argument into "nil" instead of failing the concatenation.
inline constexpr const char kEveryKindInnerScript[] =
    "if _lumora_engine and scene then\n"
    "  for _, event in ipairs({'on_enter', 'on_exit'}) do _lumora_engine:add_listener(scene, event) end\n"
    "  panel = _lumora_engine:get_layer(scene, 'panel')\n"
    "end\n"
    "function init(s)\n"
    "  if _lumora_engine then\n"
    "    for _, event in ipairs({'on_enter', 'on_exit', 'on_frame'}) do _lumora_engine:add_listener(scene, event) end\n"
    "    _lumora_engine:add_listener(scene, 'mouse_on_layer', 'panel')\n"
    "  end\n"
    "end\n"
    "function _event_listener_callback(s, event, argument) Write(event .. ' ' .. tostring(argument)) end\n";

// Writes the include list, the embedded scene and its script into a folder of the game's tree copy.
inline void AddEveryKindFiles(const std::string& folder)
{
    // Each pair is a file name and its text, both plain character arrays, bound through structured
    // bindings.
    for (const auto& [name, text] : {std::pair{"kinds_includes.xml", kEveryKindIncludes},
                                     std::pair{"kinds_inner.xml", kEveryKindInnerScene},
                                     std::pair{"kinds_inner.lua", kEveryKindInnerScript}}) {
        // Copying into a std::string measures the text up to its NUL, so the size passed on
        // excludes the terminator.
        const std::string bytes = text;
        // The folder is used as given and joined with '/', so it must already name a folder of the
        // game's tree copy.
        ReplaceFile(folder + "/" + name, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
}

} // namespace FuzzSupport
