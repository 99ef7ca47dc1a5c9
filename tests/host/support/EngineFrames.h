#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "compat/d3d8/D3D8Test.h"
#include "engine/engine/EngineSettings.h"

namespace LumoraEngine {
class Engine;
}

namespace LumoraTest {

// A windowed 640x480 engine whose settings file, user folder and log all lie in one folder.
LumoraEngine::EngineSettings SmallWindowSettings(const std::wstring& name, const std::filesystem::path& folder);
// The folders of a whole-engine test: "<temp>/<tag>_<pid>" made afresh with "user" and "base", and
// the small window's settings over them (named windowName, the base folder "base"). When it goes
// (also after a failed assertion) the tick source is taken away and the folder is removed.
struct HostFolders {
    HostFolders(const std::string& tag, const std::wstring& windowName);
    ~HostFolders();
    HostFolders(const HostFolders&) = delete;
    HostFolders& operator=(const HostFolders&) = delete;

    std::filesystem::path root;
    LumoraEngine::EngineSettings settings;
};

// One whole engine frame (update, systems, render, end), then the frame it presented.
D3D8Test::Image RunFrame(LumoraEngine::Engine& engine, IDirect3DDevice8* device);
// Writes a read-back frame as a picture file (PNG by the extension), for a look at it.
void SaveFrame(const D3D8Test::Image& frame, const char* path);
// Copies the fonts the build baked ("data/fonts" of the build's demo tree) under a base folder.
void CopyBakedFonts(const std::filesystem::path& baseFolder);
// Copies the demo video the build made ("data/demo/loop.ogv" and its seek file) under a base folder.
void CopyBuiltDemoVideo(const std::filesystem::path& baseFolder);
// The pixel at GUI point (x, y) of a frame from the 640 x 480 window showing the 640 x 480 GUI:
// read-back rows run bottom-up, so that is client pixel (x, 479 - y).
std::uint32_t GuiPixel(const D3D8Test::Image& frame, float x, float y);
// How many pixels of the image are exactly this colour.
unsigned CountPixels(const D3D8Test::Image& image, std::uint32_t colour);

} // namespace LumoraTest
