#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <SDL.h>

#include "compat/d3d8/D3D8Test.h"
#include "compat/pyro/Pyro.h"
#include "compat/win32/win32_ext.h"
#include "demo/DemoData.h"
#include "demo/DemoScene.h"
#include "engine/core/Config.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/engine/Engine.h"
#include "engine/files/FileManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/platform/Controls.h"
#include "engine/platform/Sound.h"
#include "engine/platform/Window.h"
#include "engine/render/CameraManager.h"
#include "engine/render/Image.h"
#include "engine/render/LightManager.h"
#include "engine/render/ParticleSystemManager.h"
#include "engine/render/ShaderManager.h"
#include "engine/render/SpriteGroupManager.h"
#include "engine/render/TextureInfoBox.h"
#include "engine/render/Model.h"
#include "engine/render/ModelManager.h"
#include "engine/render/Shader.h"
#include "engine/render/d3d8/RenderSystem_D3D8.h"
#include "host/support/EngineFrames.h"

using namespace LumoraEngine;

namespace {

namespace fs = std::filesystem;

// Kinds of screen pixel the crate's picture gives under the demo's light.
enum class Kind { Background, Frame, Orange, Blue, Other };

Kind Classify(std::uint32_t argb)
{
    const int r = (argb >> 16) & 0xFF;
    const int g = (argb >> 8) & 0xFF;
    const int b = argb & 0xFF;
    if (r == 0 && g == 0 && b == 0) {
        return Kind::Background;
    }
    if (r > 40 && std::abs(r - g) <= 2 && std::abs(g - b) <= 2) {
        return Kind::Frame; // white, darkened evenly by the light
    }
    if (r > 40 && b <= 2 && g > r / 3 && g < r) {
        return Kind::Orange;
    }
    if (b > 40 && r <= 2 && g <= 2) {
        return Kind::Blue;
    }
    return Kind::Other;
}

struct Census {
    int counts[5] = {};
    int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;

    int Of(Kind k) const { return counts[static_cast<int>(k)]; }
    int Drawn() const { return Of(Kind::Frame) + Of(Kind::Orange) + Of(Kind::Blue) + Of(Kind::Other); }
};

Census Count(const D3D8Test::Image& image)
{
    Census c;
    for (UINT y = 0; y < image.height; ++y) {
        for (UINT x = 0; x < image.width; ++x) {
            const Kind k = Classify(image.At(x, y));
            ++c.counts[static_cast<int>(k)];
            if (k != Kind::Background) {
                c.minX = std::min(c.minX, static_cast<int>(x));
                c.maxX = std::max(c.maxX, static_cast<int>(x));
                c.minY = std::min(c.minY, static_cast<int>(y));
                c.maxY = std::max(c.maxY, static_cast<int>(y));
            }
        }
    }
    return c;
}

// The settings record as the application fills it, over a demo data tree in a temporary folder.
class DemoHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("lm_demo_host_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "user");
        Demo::WriteDemoData(root / "base");

        settings.gameName = L"Demo Host";
        settings.version = 1;
        settings.baseFolder = (root / "base").wstring();
        settings.saveSettingsAtExit = true;
        settings.settingsFileName = L"Demo Host";
        settings.logEnabled = true;
        settings.logName = L"Demo Host";
        settings.logFolder = (root / "user").wstring();
        settings.settingsFolder = settings.logFolder;
        settings.userFolder = settings.logFolder;
        settings.displayMode = "320x240x32";
        settings.centreWindow = true;
    }

    void TearDown() override
    {
        D3D8Test::ClearScripts();
        fs::remove_all(root);
    }

    static IDirect3DDevice8* Device()
    {
        return static_cast<RenderSystem_D3D8*>(RenderSystem::Instance())->GetDevice();
    }

    fs::path root;
    EngineSettings settings;
};

TEST_F(DemoHost, DrawsTheCrateWithItsPackedMaterialAndTexture)
{
    Engine engine(settings);
    // Every manager is in its holder, the texture table (in the pack) and sound included.
    EXPECT_NE(TextureInfoBox::Instance(), nullptr);
    EXPECT_NE(Window::Instance(), nullptr);
    EXPECT_NE(RenderSystem::Instance(), nullptr);
    EXPECT_NE(CameraManager::Instance(), nullptr);
    EXPECT_NE(LightManager::Instance(), nullptr);
    EXPECT_NE(ShaderManager::Instance(), nullptr);
    EXPECT_NE(ModelManager::Instance(), nullptr);
    EXPECT_NE(SpriteGroupManager::Instance(), nullptr);
    EXPECT_NE(ParticleSystemManager::Instance(), nullptr);
    EXPECT_NE(Controls::Instance(), nullptr);
    EXPECT_NE(SoundSystem::Instance(), nullptr);
    EXPECT_NE(SoundManager::Instance(), nullptr);
    // Only the model lies on disk; its material and texture come from "data\pack0.pak".
    FileManager* files = FileManager::Instance();
    EXPECT_TRUE(fs::exists(root / "base" / "data" / "demo" / "crate.mdl"));
    EXPECT_FALSE(fs::exists(root / "base" / "data" / "demo" / "crate.srf"));
    EXPECT_TRUE(files->Exists(Demo::kCrateMaterial));
    EXPECT_TRUE(files->Exists(std::string(Demo::kCrateTexture) + ".dds"));

    Demo::DemoScene scene;
    scene.SetTurning(false);
    ASSERT_NE(scene.GetModel(), nullptr);
    for (u32 i = 0; i < MessageManager::Instance()->GetMessageCount(); ++i) {
        const LogMessage& m = MessageManager::Instance()->GetMessage(i);
        EXPECT_LT(m.level, MessageManager::LevelWarning) << WideToString(m.text);
    }
    Shader* material = scene.GetModel()->GetShaderDescriptor();
    EXPECT_NE(material, nullptr);
    if (material != nullptr) {
        ASSERT_EQ(material->GetStageCount(), 1u);
        EXPECT_EQ(material->GetStage(0)->fileName, Demo::kCrateTexture);
    }

    // The first ready frame draws nothing; the second shows the crate.
    Demo::RunFrame(engine, scene, false);
    Demo::RunFrame(engine, scene, false);
    ASSERT_EQ(D3D8Test::PresentCount(Device()), 2u);
    const D3D8Test::Image frame = D3D8Test::ReadPresentedFrame(Device());
    ASSERT_EQ(frame.width, 320u);
    ASSERT_EQ(frame.height, 240u);
    const Census c = Count(frame);
    // LM_DEMO_FRAME_PNG=<file.png> keeps the frame for a look.
    if (const char* dump = std::getenv("LM_DEMO_FRAME_PNG")) {
        LumoraTest::SaveFrame(frame, dump);
    }

    // A lit, textured crate in the middle of a black screen: every colour of its picture is seen.
    EXPECT_EQ(Classify(frame.At(0, 0)), Kind::Background);
    EXPECT_EQ(Classify(frame.At(319, 239)), Kind::Background);
    EXPECT_NE(Classify(frame.At(160, 120)), Kind::Background);
    EXPECT_GT(c.Of(Kind::Frame), 500);
    EXPECT_GT(c.Of(Kind::Orange), 500);
    EXPECT_GT(c.Of(Kind::Blue), 500);
    EXPECT_LT(c.Of(Kind::Other), c.Drawn() / 5) << "filtering edges only";
    // Centred, about as wide as high, clear of the screen's edges.
    EXPECT_NEAR((c.minX + c.maxX) / 2.0, 160.0, 12.0);
    EXPECT_NEAR((c.minY + c.maxY) / 2.0, 120.0, 12.0);
    EXPECT_GT(c.minX, 40);
    EXPECT_LT(c.maxX, 280);
    EXPECT_NEAR(static_cast<double>(c.maxX - c.minX), static_cast<double>(c.maxY - c.minY), 40.0);
}

TEST_F(DemoHost, KeepsDrawingThroughADeviceLossAndReset)
{
    Engine engine(settings);
    Demo::DemoScene scene;
    scene.SetTurning(false);
    Demo::RunFrame(engine, scene, false);
    Demo::RunFrame(engine, scene, false);
    const D3D8Test::Image before = D3D8Test::ReadPresentedFrame(Device());
    const unsigned presented = D3D8Test::PresentCount(Device());
    ASSERT_GT(Count(before).Of(Kind::Blue), 500);

    // Lost: frames go on, nothing is drawn or shown.
    D3D8Test::SetDeviceState(Device(), D3D8Test::DeviceState::Lost);
    for (int i = 0; i < 3; ++i) {
        Demo::RunFrame(engine, scene, false);
        EXPECT_FALSE(RenderSystem::Instance()->IsDeviceReady());
    }
    EXPECT_EQ(D3D8Test::PresentCount(Device()), presented);

    // Back: the next frame resets the device; the crate is drawn again as before, its texture
    // surviving the reset.
    D3D8Test::SetDeviceState(Device(), D3D8Test::DeviceState::NotReset);
    for (int i = 0; i < 2; ++i) {
        Demo::RunFrame(engine, scene, false);
    }
    EXPECT_TRUE(RenderSystem::Instance()->IsDeviceReady());
    EXPECT_GT(D3D8Test::PresentCount(Device()), presented);
    const D3D8Test::Image after = D3D8Test::ReadPresentedFrame(Device());
    EXPECT_EQ(after.pixels, before.pixels);

    // A reset the application asks for (a display-mode change) is made before the frame's update,
    // and the keys are blocked for that frame.
    *Config::Instance()->GetVideoVariables()->fullScreen = !*Config::Instance()->GetVideoVariables()->fullScreen;
    RenderSystem::Instance()->ChangeVideoMode();
    *Config::Instance()->GetVideoVariables()->fullScreen = !*Config::Instance()->GetVideoVariables()->fullScreen;
    ASSERT_TRUE(RenderSystem::Instance()->NeedsReset());
    Demo::RunFrame(engine, scene, false);
    EXPECT_FALSE(RenderSystem::Instance()->NeedsReset());
    Demo::RunFrame(engine, scene, false);
    EXPECT_EQ(D3D8Test::ReadPresentedFrame(Device()).pixels, before.pixels);
}

// The host's frame loop ends the run in the frame that sets "exit", by its own quit (the frame limit)
// or by the window's close box; the engine logs the end and writes the settings file.
TEST_F(DemoHost, ExitEndsTheRunAndTheLogAndSettingsFileAreWritten)
{
    for (bool closeBox : {false, true}) {
        int frames = 0;
        {
            Engine engine(settings);
            Demo::DemoScene scene;
            while (!engine.IsQuitting() && frames < 100) {
                ++frames;
                if (closeBox && frames == 4) {
                    win32compat::InjectWindowEvent(Window::Instance()->GetHandle(), SDL_WINDOWEVENT_CLOSE);
                }
                Demo::RunFrame(engine, scene, !closeBox && frames == 4);
            }
        }
        EXPECT_EQ(frames, 4) << closeBox;
        EXPECT_TRUE(fs::exists(root / "user" / "Demo Host.ini")) << closeBox;
        std::ifstream log(root / "user" / "Demo Host.html", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find("<BR>Exiting...<BR>"), std::string::npos) << closeBox;
        fs::remove(root / "user" / "Demo Host.ini");
    }
}

TEST_F(DemoHost, HoldsAParticleEffectTheKitReads)
{
    std::ifstream in(root / "base" / "data" / "scenes" / "common" / "particles" / "sparkle.pyro", std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    const auto library = PyroParticles::CreateParticleLibrary(PyroParticles::kPyroVersion, 0);
    PyroParticles::MemoryFileIO io(bytes.data(), bytes.size());
    const auto file = library->LoadPyroFile(&io);
    ASSERT_EQ(file->GetNumEmitters(), 1u);
    EXPECT_STREQ(file->GetFileEmitter(0)->GetName(), "spark");
}

} // namespace
