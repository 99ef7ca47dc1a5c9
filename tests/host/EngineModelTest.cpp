/*
 * Builds a pack archive that holds only a quad model file, starts an Engine whose base folder
 * points at it, loads the model through ModelManager and renders frames on the test Direct3D 8
 * device. Pixel counts and single-pixel reads of the captured image check that the quad is drawn
 * in red at its place over a blue clear colour.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "compat/d3d8/D3D8Test.h"
#include "engine/engine/Engine.h"
#include "engine/files/FileManager.h"
#include "engine/files/PackWriter.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraManager.h"
#include "engine/render/Model.h"
#include "engine/render/ModelFileWriter.h"
#include "engine/render/ModelManager.h"
#include "engine/render/d3d8/RenderSystem_D3D8.h"

#include "host/support/EngineFrames.h"
#include "support/TestFiles.h"

using namespace LumoraEngine;
using LumoraTest::ScratchFolder;
using LumoraTest::SmallWindowSettings;
using LumoraTest::WriteFileBytes;

namespace {

TEST(EngineModels, ModelFromAPackIsDrawnByTheRenderPhase)
{
    const ScratchFolder scratch("engine_models");
    const std::filesystem::path& root = scratch.Path();
    std::filesystem::create_directories(root / "base" / "data");
    {
        // Only the archive holds the model: the file manager has to find it there.
        const ModelFileContents quad =
            QuadModelContents(ModelFlags::Visible | ModelFlags::FirstList, Vector2(100, 100), Vector2(300, 200), 0.0f);
        // Stored as models\quad.mlf inside a pack under base/data, and requested below as
        // data\models\quad.mlf.
        const std::vector<u8> archive = BuildPackArchive({{"models\\quad.mlf", BuildModelFile(quad)}});
        WriteFileBytes(root / "base" / "data" / "pack0.pak", archive);
    }
    EngineSettings s = SmallWindowSettings(L"Model Host", root);
    s.baseFolder = (root / "base").wstring();
    {
        Engine engine(s);
        ASSERT_TRUE(FileManager::Instance()->ExistsInPacks("data\\models\\quad.mlf"));
        ASSERT_FALSE(std::filesystem::exists(root / "base" / "data" / "models"));
        auto* rs = static_cast<RenderSystem_D3D8*>(RenderSystem::Instance());
        rs->SetClearColor(Color(0.0f, 0.0f, 1.0f, 1.0f));
        Camera* camera = CameraManager::Instance()->CreateCamera(1);
        // Near 1500, far -1500 and a 640 x 480 view size. The pixel checks below expect one model
        // unit per pixel, with x running right and y running up from the bottom edge.
        camera->SetNear(1500.0f);
        camera->SetFar(-1500.0f);
        camera->SetViewSize(640.0f, 480.0f);

        ModelManager* models = ModelManager::Instance();
        ASSERT_NE(models, nullptr);
        Model* model = models->LoadModel("data\\models\\quad.mlf", camera, ModelFlags::ColouredVertices, false, false);
        ASSERT_EQ(model->GetPrimitiveCount(), 2u); // the real model, not the placeholder box
        model->SetColor(Color(1.0f, 0.0f, 0.0f, 1.0f));

        IDirect3DDevice8* device = rs->GetDevice();
        const auto frame = [&] { return LumoraTest::RunFrame(engine, device); };
        const auto red = [](const D3D8Test::Image& image) { return LumoraTest::CountPixels(image, 0xFFFF0000u); };
        // Taken before the two frames so the later check shows that each RunFrame presented
        // exactly once.
        const unsigned presents = D3D8Test::PresentCount(device);
        EXPECT_EQ(red(frame()), 0u); // the first ready frame draws nothing
        const D3D8Test::Image image = frame();
        EXPECT_EQ(D3D8Test::PresentCount(device), presents + 2);
        EXPECT_EQ(models->GetRenderedModelCount(), 1u);
        EXPECT_EQ(models->GetRenderedPrimitiveCount(), 2u);
        ASSERT_EQ(image.width, 640u);
        // x 100..300, y 100..200 with y upwards: rows 280..380.
        EXPECT_EQ(red(image), 200u * 100u);
        // (100,280) and (299,379) are the first and last covered pixels. Column 99 and row 380 lie
        // just outside the quad and show the blue clear colour.
        EXPECT_EQ(image.At(100, 280), 0xFFFF0000u);
        EXPECT_EQ(image.At(299, 379), 0xFFFF0000u);
        EXPECT_EQ(image.At(99, 280), 0xFF0000FFu);
        EXPECT_EQ(image.At(100, 380), 0xFF0000FFu);
    }
}

} // namespace
