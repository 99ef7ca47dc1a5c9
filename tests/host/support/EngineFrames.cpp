/*
 * Shared helpers for whole-engine host tests: small-window settings kept in one folder, a temp
 * folder tree that is removed on scope exit, and a single engine frame followed by a read-back of
 * what it presented. They also convert and save read-back frames, copy build-made fonts and video
 * into a base folder, and read or count pixels.
 */
#include "host/support/EngineFrames.h"

#include <unistd.h>

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/core/Timer.h"
#include "engine/engine/Engine.h"
#include "engine/files/FileManager.h"
#include "engine/render/Image.h"

namespace LumoraTest {

LumoraEngine::EngineSettings SmallWindowSettings(const std::wstring& name, const std::filesystem::path& folder)
{
    LumoraEngine::EngineSettings s;
    s.gameName = name;
    s.settingsFolder = folder.wstring();
    s.userFolder = folder.wstring();
    s.logFolder = folder.wstring();
    s.displayMode = "640x480x32";
    s.fullScreenDefault = false;
    return s;
}

// "<temp>/<tag>_<pid>" is removed first, so every run starts from empty "user" and "base" folders.
HostFolders::HostFolders(const std::string& tag, const std::wstring& windowName)
    : root(std::filesystem::temp_directory_path() / (tag + "_" + std::to_string(::getpid())))
{
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "user");
    std::filesystem::create_directories(root / "base");
    settings = SmallWindowSettings(windowName, root / "user");
    settings.baseFolder = (root / "base").wstring();
}

// The error_code form keeps a failed removal from throwing out of the destructor.
HostFolders::~HostFolders()
{
    LumoraEngine::SetTickSource(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

// Reads back only after EndFrame, once the frame has been presented.
D3D8Test::Image RunFrame(LumoraEngine::Engine& engine, IDirect3DDevice8* device)
{
    engine.Update();
    engine.UpdateSystems();
    engine.Render();
    engine.EndFrame();
    return D3D8Test::ReadPresentedFrame(device);
}

void SaveFrame(const D3D8Test::Image& frame, const char* path)
{
    LumoraEngine::Image picture;
    // Read-back row y is written to picture row height − 1 − y, so in a 480-row frame row 0 lands
    // at row 479. Each pixel's ARGB bytes are stored as three bytes, red first.
    picture.Create(frame.width, frame.height, 24, true);
    for (UINT y = 0; y < frame.height; ++y) {
        for (UINT x = 0; x < frame.width; ++x) {
            LumoraEngine::u8* p = picture.GetData() + ((frame.height - 1 - y) * frame.width + x) * 3;
            const std::uint32_t v = frame.At(x, y);
            p[0] = (v >> 16) & 0xFF;
            p[1] = (v >> 8) & 0xFF;
            p[2] = v & 0xFF;
        }
    }
    picture.Save(LumoraEngine::StringToWide(path));
}

void CopyBakedFonts(const std::filesystem::path& baseFolder)
{
    std::filesystem::copy(std::filesystem::path(LM_BINARY_DIR) / "game" / "data" / "fonts",
                          baseFolder / "data" / "fonts", std::filesystem::copy_options::recursive);
}

void CopyBuiltDemoVideo(const std::filesystem::path& baseFolder)
{
    const std::filesystem::path built = std::filesystem::path(LM_BINARY_DIR) / "game" / "data" / "demo";
    std::filesystem::create_directories(baseFolder / "data" / "demo");
    // Overwrites, so copying into a base folder that already holds the video replaces it.
    for (const char* name : {"loop.ogv", "loop.vkf"}) {
        std::filesystem::copy_file(built / name, baseFolder / "data" / "demo" / name,
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

std::uint32_t GuiPixel(const D3D8Test::Image& frame, float x, float y)
{
    // Fractions are truncated, and GUI y 0 is read-back row 479.
    return frame.At(static_cast<UINT>(x), 479u - static_cast<UINT>(y));
}

unsigned CountPixels(const D3D8Test::Image& image, std::uint32_t colour)
{
    unsigned n = 0;
    // Only exact matches count, so blended edge pixels are left out.
    for (std::uint32_t pixel : image.pixels) {
        n += pixel == colour ? 1 : 0;
    }
    return n;
}

} // namespace LumoraTest
