#include "host/support/EngineFrames.h"

#include "engine/engine/Engine.h"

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

D3D8Test::Image RunFrame(LumoraEngine::Engine& engine, IDirect3DDevice8* device)
{
    engine.Update();
    engine.UpdateSystems();
    engine.Render();
    engine.EndFrame();
    return D3D8Test::ReadPresentedFrame(device);
}

unsigned CountPixels(const D3D8Test::Image& image, std::uint32_t colour)
{
    unsigned n = 0;
    for (std::uint32_t pixel : image.pixels) {
        n += pixel == colour ? 1 : 0;
    }
    return n;
}

} // namespace LumoraTest
