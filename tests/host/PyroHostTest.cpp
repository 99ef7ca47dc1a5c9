/*
 * Checks a pyro particle effect in a live engine. The test writes a sample effect with PyroWriter
 * and a one-layer scene into a temporary base folder, creates the scene through
 * ScenePlayerCreatorBase with an effects factory and finds the effect by its type name. On a fake
 * clock it steps frames, reads the presented image and counts lit pixels near and far from the
 * layer's point. It runs twice, without and with offset movement, each time moving the layer and
 * then hiding it; the scene file is rewritten before each pass.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "compat/d3d8/D3D8Test.h"
#include "engine/core/MessageManager.h"
#include "engine/core/Timer.h"
#include "engine/engine/Engine.h"
#include "engine/files/FileManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/d3d8/RenderSystem_D3D8.h"
#include "gametools/DataKeeper.h"
#include "gametools/ScriptInitialiserBase.h"
#include "host/support/EngineFrames.h"
#include "scene/Pyro.h"
#include "scene/SceneEffectsFactoryBase.h"
#include "scene/SceneEffectsManager.h"
#include "scene/SceneLayer.h"
#include "scene/ScenePlayer.h"
#include "scene/ScenePlayerCreatorBase.h"
#include "scene/SceneVariableManager.h"
#include "tools/pyro/PyroWriter.h"

using namespace LumoraEngine;

namespace {

namespace fs = std::filesystem;

// The fake clock; each stepped frame adds 33 ticks.
u32 g_ticks = 1000;
u32 FakeTicks(bool) { return g_ticks; }

// Creates the parent folders first; the temporary stream writes and closes within the statement.
void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// Lit pixels (any channel above 40 over the black clear) within and beyond a radius of a GUI point;
// the 640 x 480 GUI is client pixel (x, 479 - y).
struct Lit {
    // Lit pixels within the radius.
    unsigned near = 0;
    // Lit pixels beyond it.
    unsigned far = 0;
    unsigned bluish = 0; // the effect's spots are golden: blue never above red
};
// Scans the whole frame; image row 0 is the top, so a pixel's GUI y is 479 - row.
Lit CountLit(const D3D8Test::Image& frame, f32 x, f32 y, f32 radius)
{
    Lit lit;
    for (UINT row = 0; row < frame.height; ++row) {
        for (UINT column = 0; column < frame.width; ++column) {
            const std::uint32_t p = frame.At(column, row);
            // A pixel with red, green and blue all at 40 or below counts as background and is
            // skipped.
            if (((p >> 16) & 0xFF) <= 40 && ((p >> 8) & 0xFF) <= 40 && (p & 0xFF) <= 40) {
                continue;
            }
            // Blue above red counts as bluish, whether near or far.
            lit.bluish += (p & 0xFF) > ((p >> 16) & 0xFF) ? 1 : 0;
            const f32 dx = static_cast<f32>(column) - x;
            const f32 dy = static_cast<f32>(479 - row) - y;
            (dx * dx + dy * dy <= radius * radius ? lit.near : lit.far) += 1;
        }
    }
    return lit;
}

// A sparkle effect on the layer "fx" at (200, 240): a lit cloud around it and nowhere else; moved to
// (440, 240) it takes its particles along with offset movement and leaves a trail without; hidden it
// draws nothing and holds no kit objects.
TEST(PyroHost, ParticlesDrawAroundTheirLayer)
{
    // The process id in the folder name keeps concurrent runs apart; leftovers of an earlier run
    // are removed.
    const fs::path root = fs::temp_directory_path() / ("lm_pyro_host_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "user");
    const fs::path base = root / "base";
    // The effect file goes under data/scenes/common/particles, and the scene names only
    // spark.pyro.
    WriteBytes(base / "data" / "scenes" / "common" / "particles" / "spark.pyro",
               PyroWriter::WriteEffect(PyroWriter::MakeSampleEffect()));
    EngineSettings settings = LumoraTest::SmallWindowSettings(L"Pyro Host", root / "user");
    settings.baseFolder = base.wstring();
    // Set before the engine starts, so all its timing follows g_ticks.
    SetTickSource(FakeTicks);
    {
        Engine engine(settings);
        GUIManager* gui = GUIManager::Instance();
        gui->SetResolution(640.0f, 480.0f);
        IDirect3DDevice8* device = static_cast<RenderSystem_D3D8*>(RenderSystem::Instance())->GetDevice();
        GameTools::DataKeeper keeper;
        // Both passes share the engine and the keeper; SCOPED_TRACE tags failures with the pass.
        for (bool offset : {false, true}) {
            SCOPED_TRACE(offset);
            // The scene gets one 1 x 1 layer "fx" at (200, 240) with the pyro effect; only
            // offset_movement differs between passes.
            std::ofstream(base / "data" / "scenes" / "fx.xml")
                << std::string("<s><layers><fx position='200,240' size='1,1' effect='pyro' effect_file='spark.pyro' "
                               "offset_movement='") +
                       (offset ? "1" : "0") + "'/></layers><maps/></s>";
            // Each pass builds its own variables, initialiser, factory and creator.
            SceneTools::SceneVariableManager variables;
            GameTools::ScriptInitialiserBase initialiser;
            SceneTools::SceneEffectsFactoryBase factory(&keeper, &variables);
            SceneTools::ScenePlayerCreatorBase creator(&keeper, nullptr, nullptr, &variables, nullptr, &initialiser);
            std::unique_ptr<SceneTools::ScenePlayer> player(creator.CreateScene(
                "fx", "data\\scenes\\fx.xml", gui->GetMiddleLayerWindow(), nullptr, &factory, false));
            player->Start();
            std::vector<SceneTools::SceneEffectBase*> effects;
            // Collects the effects of type "pyro"; the scene must hold exactly one.
            player->GetEffectsManager()->GetEffects("pyro", effects);
            ASSERT_EQ(effects.size(), 1u);
            auto* pyro = dynamic_cast<SceneTools::Pyro*>(effects[0]);
            ASSERT_NE(pyro, nullptr);
            // Advances the clock, updates the scene, then renders and reads the frame back.
            auto frame = [&]() {
                g_ticks += 33;
                player->Update();
                return LumoraTest::RunFrame(engine, device);
            };
            D3D8Test::Image image;
            // Thirty frames let the effect start and its cloud grow before the counts.
            for (int i = 0; i < 30; ++i) {
                image = frame();
            }
            ASSERT_TRUE(pyro->IsStarted());
            // Radius 110 around the layer's point; the effect must light more than 200 pixels
            // there and none beyond.
            Lit lit = CountLit(image, 200.0f, 240.0f, 110.0f);
            EXPECT_GT(lit.near, 200u);
            EXPECT_EQ(lit.far, 0u);
            EXPECT_EQ(lit.bluish, 0u);
            // The frame is saved only in the pass without offset movement.
            if (const char* dump = std::getenv("LM_PYRO_FRAME_PNG"); dump != nullptr && !offset) {
                LumoraTest::SaveFrame(image, dump);
            }

            // Moved: the cloud goes along with offset movement; without, the old particles stay.
            player->FindLayer("fx")->GetWindow()->SetPosition(Vector2(440.0f, 240.0f));
            image = frame();
            image = frame();
            const Lit old = CountLit(image, 200.0f, 240.0f, 110.0f);
            const Lit moved = CountLit(image, 440.0f, 240.0f, 110.0f);
            EXPECT_GT(moved.near, 0u);
            if (offset) {
                // With offset movement nothing stays at the old point.
                EXPECT_EQ(old.near, 0u);
                EXPECT_GT(moved.near, 200u);
            } else {
                // Without it the particles already emitted stay where they were.
                EXPECT_GT(old.near, 200u) << "the trail";
            }

            // Hidden: nothing drawn, no kit objects.
            player->FindLayer("fx")->SetVisible(false);
            // One frame after hiding is enough for the effect to stop and drop its emitter.
            image = frame();
            EXPECT_FALSE(pyro->IsStarted());
            EXPECT_EQ(pyro->GetEmitter(), nullptr);
            // A radius of 1000 around the centre covers the whole 640 x 480 frame, so no pixel may
            // be lit anywhere.
            EXPECT_EQ(CountLit(image, 320.0f, 240.0f, 1000.0f).near, 0u);
            // The scene is released inside its pass, while the engine still runs.
            player.reset();
        }
    }
    // Hands back the tick source once the engine's block has ended.
    SetTickSource(nullptr);
    fs::remove_all(root);
}

} // namespace
