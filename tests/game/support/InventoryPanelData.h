#pragma once

// The inventory panel's data tree for the tests: the quest tests' "inventory.xml" with its pictures,
// the panel scene "data\ingame_ui\ui_inventory.xml" and its script, the counter-label description,
// the panel's resources (slot flash, name scroll, slide and gears), the texts and a font named
// "inventory_item_name".

#include <filesystem>
#include <string>

namespace GameTools {
class DataKeeper;
}

namespace GameTest {

// Colours of the panel's pictures (ARGB).
constexpr unsigned kPanelColour = 0xFF404040u;   // the strip's background
constexpr unsigned kPopUpColour = 0xFFFFFF00u;   // the pop-up's background
constexpr unsigned kButtonColour = 0xFF808080u;  // page buttons and lock

// Frames of the name scroll's model.
constexpr int kScrollFrames = 40;
// The slide model stands this far above its place while closed (frame 0) and on it from frame 10.
constexpr float kSlideRise = 100.0f;

struct PanelLayout {
    // Attributes of "inventory/info/inventory"; empty: the attribute is absent.
    std::string slotsCount = "3";
    std::string step = "67 0";
    std::string slotSize = "65 64";
    // The clip area's size: its width is how much of the strip shows.
    std::string clipSize = "201 130";
    // Without the layout layer at all.
    bool layoutLayer = true;
    // Layers left out by their element name (to see the fatal errors).
    std::string missing;
};

// Writes everything under base and declares the resources in the keeper. The strip: page buttons at
// (10, 10) and (260, 10), 30 x 64; the clip area at (50, 10), 201 x 130; the lock at (300, 10); the
// pop-up's background at (250, 200), 300 x 200, its item place at (100, 60) in it, 100 x 100.
void WriteInventoryPanelData(const std::filesystem::path& base, GameTools::DataKeeper& keeper,
                             const PanelLayout& layout = PanelLayout());
// Only the scene file (for other layouts over data already written).
void WriteInventoryPanelScene(const std::filesystem::path& base, const PanelLayout& layout);

} // namespace GameTest
