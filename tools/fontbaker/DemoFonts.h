#pragma once

#include <filesystem>

namespace FontBaker {

// Folders of the DejaVu TrueType files (Debian's fonts-dejavu-core).
extern const char* const kDejaVuSans;
extern const char* const kDejaVuSansMono;
// Pixel sizes the demo fonts are baked at.
constexpr unsigned kDemoPixelSize = 16;
constexpr unsigned kConsolePixelSize = 14;

// Bakes DejaVuSans into "data\fonts\demo" and DejaVuSansMono into "data\fonts\console" under the base
// folder and lists both in "data\fonts\fonts.xml". Throws std::runtime_error.
void WriteDemoFonts(const std::filesystem::path& baseFolder);

} // namespace FontBaker
