#pragma once

// An item-groups file that uses every feature of the format: list modes, repeated item elements,
// group settings, extra layers (one listed twice) and block keys. Shared by the tests and the fuzz
// seeds.

namespace QuestTest {

inline constexpr const char* kItemGroups =
    "<items single_group_mode='1' interactive_mode='1' wait_for_finish_mode='1'>"
    "<key1 group='keys' layer_full_name='room/key1' hint_position='5 6' silhouette_name='k' is_inscribable='1'/>"
    "<cup1 group='cups' color='1 0 0 1' group_font='big' list_id='4'><x layer='shelf'/><y layer='shelf'/></cup1>"
    "<key2 group='keys' layer_full_name='room/key2'/>"
    "<cup2 group='cups'/><cup3 group='cups'/><cup4 group='cups'/><cup5 group='cups'/>"
    "<cup1 group='cups' group_font='small' is_inscribable='1'><z layer='table'/></cup1>"
    "<block_keys><b layer_full_name='room/door' block_key='door_key'/></block_keys>"
    "<lamp1 group='lamp'/>"
    "</items>";

} // namespace QuestTest
