/*
 * Writes the data the map and diary screen tests read into a base folder. This covers the hint
 * system's quest, navigation and alternative files in identical "se" and "ce" copies, the map
 * scene built by MapScene from kSlotNames, the slot and title files, both screens' Lua scripts and
 * the diary scene. It also writes a yellow morph-animated scroll, which is declared in the keeper
 * as a shader and a model under one name, and bakes a title font with its font list. Put creates
 * any missing parent folders, so each file is written in one call.
 */
#include "quest/support/ScreenData.h"

#include "engine/core/MathTypes.h"
#include "engine/render/ShaderDescriptor.h"
#include "gametools/DataKeeper.h"
#include "quest/support/InventoryData.h"
#include "support/TestFiles.h"
#include "tools/fontbaker/DemoFonts.h"
#include "tools/fontbaker/FontBaker.h"

namespace QuestTest {

namespace fs = std::filesystem;

namespace {

void Put(const fs::path& base, const std::string& relative, const std::string& text)
{
    const fs::path path = base / relative;
    // Any parent folders the relative path names are created first, so callers never prepare
    // folders themselves.
    fs::create_directories(path.parent_path());
    LumoraTest::WriteFileBytes(path, std::vector<LumoraEngine::u8>(text.begin(), text.end()));
}

} // namespace

const char* const kMapQuests = R"(<quests final_quest="fin">
  <hall><hq type="click" click_layer="hq_layer"/></hall>
  <hall_2/>
  <yard><key type="inventory_item" inventory_item="key"/></yard>
  <cellar><fin type="dialog" dialog="end"/></cellar>
  <tower/>
</quests>)";

const char* const kMapNavigation = R"(<navigation start_location="hall">
  <hall map_location="house"><yard layer="to_yard"/><hall_2 layer="to_hall_2"/><cellar layer="to_cellar" condition="key"/></hall>
  <hall_2 map_location="house"><hall layer="to_hall"/></hall_2>
  <yard map_location="garden"><hall layer="to_hall"/></yard>
  <cellar map_location="cellar"><hall layer="to_hall"/></cellar>
  <tower map_location="tower"/>
</navigation>)";

const char* const kMapAlternative =
    R"(<alt active="1"><hall_2><coin type="inventory_item" inventory_item="coin"/></hall_2></alt>)";

std::string MapScene(const std::string& missing)
{
    std::string slots;
    int index = 0;
    for (const char* name : kSlotNames) {
        // index is incremented after use, which gives the x values 50, 200, 350 and 500 for house,
        // garden, cellar and tower.
        const std::string x = std::to_string(50 + 150 * index++);
        slots += std::string("<slot_") + name + "><slot>";
        // By now index already counts the current slot from 1, so index 2 is the garden. Passing
        // "opened_picture" or "scene_name_label" drops only that layer of the garden slot.
        if (missing != "opened_picture" || index != 2) {
            slots += "<opened_picture position='" + x + " 300' size='100 80'/>";
        }
        if (missing != "scene_name_label" || index != 2) {
            slots += "<scene_name_label position='" + x + " 260' size='100 30'/>";
        }
        slots += std::string("</slot></slot_") + name + ">";
    }
    return "<map><layers><root_container>" + slots +
           "</root_container></layers><maps/><scripts><s file_name='map.lua'/></scripts></map>";
}

void WriteScreenData(const fs::path& base, GameTools::DataKeeper& keeper)
{
    // Each pass builds a std::string from the literal, so the concatenations below are string
    // operations, and both suffixes receive the same three files.
    for (const std::string part : {"se", "ce"}) {
        Put(base, "data/hint_system/quest_" + part + ".xml", kMapQuests);
        Put(base, "data/hint_system/navigation_" + part + ".xml", kMapNavigation);
        Put(base, "data/hint_system/quest_specialty_" + part + ".xml", kMapAlternative);
    }

    Put(base, "data/map/scene.xml", MapScene());
    Put(base, "data/map/scenes_names.xml",
                              "<slots><slot_house name='house'/><slot_garden name='garden'/>"
                              "<slot_cellar name='cellar'/><slot_tower name='tower'/></slots>");
    // The update function sets _map_go_to_place to the 1-based position of the clicked slot in the
    // script's list, which is in kSlotNames order. A click on the garden's opened_picture sets
    // "2".
    Put(base, "data/map/map.lua",
                              "function ON_OPEN(s) Write('@map-open') end\n"
                              "function ON_CLOSE(s) Write('@map-close') end\n"
                              "function manual_startup(s) Write('@map-startup') end\n"
                              "function update(s)\n"
                              "  for i, slot in ipairs({'house', 'garden', 'cellar', 'tower'}) do\n"
                              "    if s:is_clicked_on_layer('root_container/slot_' .. slot .. '/slot/opened_picture') then\n"
                              "      s:set_var('_map_go_to_place', tostring(i))\n"
                              "    end\n"
                              "  end\n"
                              "end\n");
    Put(base, "data/texts/texts.xml",
                              "<texts><gameplay><map><location_titles>"
                              "<house text='House'/><garden text='Garden of many roses'/><cellar text='Cellar'/>"
                              "<tower text='The tower on the far northern hills beyond the old river'/></location_titles></map></gameplay></texts>");

    // The diary: a page with a parent and a child layer; only the child has a click hook.
    Put(base, "data/diary/scene.xml",
                              "<diary><layers><page position='100 100' size='400 300'>"
                              "<tab position='10 10' size='50 50'/><note position='100 10' size='50 50'/>"
                              "</page></layers><maps/><scripts><s file_name='diary.lua'/></scripts></diary>");
    // The hook's name joins the parent layer "page" and the child "tab" with three underscores.
    // The "note" layer has no hook.
    Put(base, "data/diary/diary.lua",
                              "function ON_OPEN(s) Write('@diary-open') end\n"
                              "function ON_CLOSE(s) Write('@diary-close') end\n"
                              "function ON_CLICK_page___tab(s) Write('@diary-tab') end\n");

    fs::create_directories(base / "data/map");
    WriteSolidPng(base / "data/map/scroll.png", LumoraEngine::Color(1.0f, 1.0f, 0.0f, 1.0f));
    // The model file is a quad with kScrollFrames (41) identical morph frames.
    LumoraTest::WriteFileBytes(base / "data/map/scroll.mlf", MorphQuadFile(kScrollFrames));
    LumoraEngine::ShaderDescriptor material;
    // The texture is named by its engine path without extension, so it refers to the scroll.png
    // written above.
    material.AddTexture("data\\map\\scroll", false, true);
    keeper.DeclareShader("map/scroll", material, false, false, -1, false, true);
    // The shader and the model share the name "map/scroll", and the model's file is given as an
    // engine path with backslashes.
    keeper.DeclareModel("map/scroll", "data\\map\\scroll.mlf", false, true, -1.0f, false, true);

    FontBaker::Options title;
    title.fontFile = FontBaker::kDejaVuSans;
    title.folder = base / "data/fonts/map_location_title";
    title.textureName = "data\\fonts\\map_location_title\\font";
    title.pixelSize = 32;
    // The title font is baked at 32 pixels into its own folder. The font list then maps the name
    // "map_location_title" to that folder.
    FontBaker::Bake(title);
    FontBaker::WriteFontList(base / "data/fonts/fonts.xml", {{"map_location_title", "map_location_title"}});
}

} // namespace QuestTest
