#pragma once

// Writes the extras screen's demo content under a base folder (the program's folder): the bonus files
// "extras/concepts/concept_01.jpg", "extras/wallpapers/wallpaper_<V>_1.bmp" (V = 0 to 3) and
// "extras/music/" (the tracks again), the music page's tracks "data/audio/music/ho_playlist/track_0.ogg"
// and "track_1.ogg" (Ogg Vorbis tones of kTrackSeconds). ExtrasMenuScene is a main-menu scene that
// holds only the extras window: the puzzle's title and parent layers and the music page's two track
// buttons at kTrackButtonPosition[n] (y up), whose labels use the font "demo". Used by the demo tree's
// generator and the tests.

#include <filesystem>
#include <string>

namespace LumoraTools {

inline constexpr float kTrackSeconds[2] = {2.5f, 3.5f};
inline constexpr float kTrackButtonPosition[2][2] = {{40.0f, 300.0f}, {40.0f, 240.0f}};
inline constexpr float kTrackButtonSize[2] = {400.0f, 40.0f};

// The main menu's scene text with the extras window.
std::string ExtrasMenuScene();

// Throws std::runtime_error when a file cannot be written.
void WriteExtrasDemoData(const std::filesystem::path& base);

} // namespace LumoraTools
