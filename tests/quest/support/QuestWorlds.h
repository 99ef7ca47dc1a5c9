#pragma once

// A small world of four locations for the hint tests and the fuzz seeds.

#include <string>

namespace QuestTest {

// hall -> yard (weight 3), hall -> porch (a wasted hint) -> garden (0.5 + 0.5), hall -> cellar (locked until the key
// is used). The final quest waits in the cellar; the key lies in the garden, unseen by the searches.
inline const char* kQuests = R"(<quests final_quest="fin">
  <hall>
    <hq type="click" click_layer="hq_layer"/>
    <h2 type="click" click_layer="h2_layer"/>
    <h3 type="click" click_layer="h3_layer" priority="0.9" inactive_for_current_scene_search="1"/>
  </hall>
  <yard>
    <yq type="click" click_layer="yq_layer"/>
    <key_used type="apply_item" inventory_item="key" drop_zone="lock"><dependency><find_key/></dependency></key_used>
  </yard>
  <garden>
    <gq type="dialog" dialog="gardener" highlight_layer="gq_layer"/>
    <find_key type="inventory_item" inventory_item="key" inactive_for_current_scene_search="1"/>
  </garden>
  <cellar>
    <cq type="complete_mini_game" mini_game_name="safe" highlight_layer="cq_layer"/>
    <fin type="dialog" dialog="end" highlight_layer="fin_layer"><dependency><cq/></dependency></fin>
  </cellar>
</quests>)";

inline std::string Navigation(const std::string& porchToGarden)
{
    return R"(<navigation start_location="hall">
  <hall>
    <yard layer="to_yard" weight="3"/>
    <porch layer="to_porch" waste_hint="1"/>
    <cellar layer="to_cellar" condition="key_used" waste_hint="1"/>
  </hall>
  <porch><garden layer="porch_to_garden" )" +
           porchToGarden + R"(/><hall layer="porch_to_hall"/></porch>
  <yard><hall layer="yard_to_hall"/></yard>
  <garden><porch layer="garden_to_porch"/></garden>
  <cellar><hall layer="cellar_to_hall"/></cellar>
</navigation>)";
}

// The alternative quests of that world: a coin to collect in the hall.
inline const char* kAlternative = R"(<alt active="1"><hall><coin type="inventory_item" inventory_item="coin"/></hall></alt>)";

} // namespace QuestTest
