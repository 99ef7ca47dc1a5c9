/*
 * Checks that a scene's Lua script can reach its scene and change what is drawn. The test writes a
 * scene and its script into a temporary base folder, hands a "fire" function to
 * ScriptInitialiserBase and creates the scene with ScenePlayerCreatorBase. Before Start the lamp
 * stays transparent over the blue backdrop. After Start the script's startup calls fire, the event
 * "light" runs the fade through the lamp's map, and the presented frame shows the lamp.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <lua.hpp>
#include <tolua++.h>

#include "compat/d3d8/D3D8Test.h"
#include "engine/core/MessageManager.h"
#include "engine/engine/Engine.h"
#include "engine/files/FileManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/render/ShaderManager.h"
#include "engine/render/d3d8/RenderSystem_D3D8.h"
#include "gametools/DataKeeper.h"
#include "gametools/ScriptInitialiserBase.h"
#include "host/support/EngineFrames.h"
#include "scene/ScenePlayer.h"
#include "scene/ScenePlayerCreatorBase.h"
#include "scene/SceneVariableManager.h"

using namespace LumoraEngine;

namespace {

namespace fs = std::filesystem;

// A blue backdrop and a yellow lamp that starts transparent; the event "light" fades the lamp in.
const char* const Scene = "<play><layers>"
                          "<back position='0,0' size='320,240' shader='plain' color='0,0,1,1'/>"
                          "<lamp position='100,80' size='60,40' shader='plain' color='1,1,0,1' alpha='0' maps='m'/>"
                          "</layers>"
                          "<maps><m><x event='light' animation='show'/></m></maps>"
                          "<animations><show><fade time='0' alpha='0 1'/></show></animations>"
                          "<scripts><main file_name='play.lua'/></scripts></play>";

// The script fires the event when the scene starts.
const char* const Script = "function startup(s) fire(s, 'light') end\n";

// The test's own script function fire(scene, name): the scene's FireEvent.
int Fire(lua_State* state)
{
    // The first Lua argument as the scene's user data, nullptr by default.
    auto* player = static_cast<SceneTools::ScenePlayer*>(tolua_tousertype(state, 1, nullptr));
    // lua_tostring gives null unless the second argument is a string or a number.
    const char* name = lua_tostring(state, 2);
    // With either argument missing nothing happens; no results go back to Lua.
    if (player != nullptr && name != nullptr) {
        player->FireEvent(name);
    }
    return 0;
}

// Registers the global "fire" in the given Lua state.
int OpenFire(lua_State* state)
{
    lua_register(state, "fire", Fire);
    return 0;
}

// Rounds each channel to a byte, 1.0 to 255, and packs an opaque 0xAARRGGBB.
std::uint32_t Argb(f32 r, f32 g, f32 b)
{
    auto byte = [](f32 v) { return static_cast<std::uint32_t>(v * 255.0f + 0.5f); };
    return 0xFF000000u | byte(r) << 16 | byte(g) << 8 | byte(b);
}

// Binary mode writes the text's bytes unchanged.
void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

TEST(ScenePlayerHost, ScriptFiresAnEventThatFadesALayerIn)
{
    // The process id in the folder name keeps concurrent runs apart; leftovers of an earlier run
    // are removed.
    const fs::path root = fs::temp_directory_path() / ("lm_scene_player_host_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "user");
    WriteText(root / "base" / "data" / "scenes" / "play.xml", Scene);
    WriteText(root / "base" / "data" / "scenes" / "play.lua", Script);
    EngineSettings settings = LumoraTest::SmallWindowSettings(L"Scene Player Host", root / "user");
    settings.baseFolder = (root / "base").wstring();
    {
        Engine engine(settings);
        GUIManager* gui = GUIManager::Instance();
        gui->SetResolution(320.0f, 240.0f);
        GameTools::DataKeeper keeper;
        // The material both layers name.
        keeper.AddShader("plain", ShaderManager::Instance()->CreateShader(ShaderDescriptor(), ShaderManager::ShareManaged,
                                                                          true, false, -1));
        SceneTools::SceneVariableManager variables;
        GameTools::ScriptInitialiserBase initialiser;
        // OpenFire goes to the initialiser the creator uses for the scene's scripts.
        initialiser.AddVariable("", nullptr, nullptr, OpenFire);
        SceneTools::ScenePlayerCreatorBase creator(&keeper, nullptr, nullptr, &variables, nullptr, &initialiser);
        std::unique_ptr<SceneTools::ScenePlayer> player(
            creator.CreateScene("play", "data\\scenes\\play.xml", gui->GetMiddleLayerWindow(), nullptr, nullptr, false));
        IDirect3DDevice8* device = static_cast<RenderSystem_D3D8*>(RenderSystem::Instance())->GetDevice();

        // (130, 100) in GUI units is the lamp's middle: client pixel (260, 279).
        const int x = 260;
        // 479 - 2 * 100 = 279.
        const int y = 479 - 200;
        D3D8Test::Image frame;
        // Two frames before Start, while the lamp is still transparent.
        for (int i = 0; i < 2; ++i) {
            player->Update();
            frame = LumoraTest::RunFrame(engine, device);
        }
        EXPECT_EQ(frame.At(x, y), Argb(0, 0, 1)) << "the lamp is transparent before the scene starts";
        // Start runs the script's startup, which fires "light".
        player->Start();
        for (int i = 0; i < 2; ++i) {
            player->Update();
            frame = LumoraTest::RunFrame(engine, device);
        }
        if (const char* dump = std::getenv("LM_SCENE_PLAYER_FRAME_PNG")) {
            LumoraTest::SaveFrame(frame, dump);
        }
        EXPECT_EQ(frame.At(x, y), Argb(1, 1, 0)) << "the script's event faded the lamp in";
        // Client pixel (20, 459) lies on the backdrop, outside the lamp.
        EXPECT_EQ(frame.At(20, 479 - 20), Argb(0, 0, 1)) << "the backdrop beside it";
        // The scene is released before the engine at the block's end.
        player.reset();
    }
    // Removes the temporary folder once the engine is gone.
    fs::remove_all(root);
}

} // namespace
