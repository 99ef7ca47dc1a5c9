// One frame of a hidden-object location through the engine's real frame (scene update, engine update,
// render, present to the dummy video driver), against SDL's software renderer drawing the same layer
// list in the same run. The location is generated: a full-screen background, 30 sprite layers of mixed
// sizes with alpha, a texture-pack animation, a panel with a text label, a particle effect, and the
// scene panned by one pixel a frame (the camera move). It is laid out for 1366 x 768 and shown full
// screen on desktops of 1366 x 768, 1920 x 1080 and 3840 x 2160, where the back buffer takes the
// desktop's size and the picture is scaled up to it; each frame is drawn by one worker and by all
// workers (one per free core; the larger frames split among them). The medians and their ratios are printed at the end: wall time,
// and the CPU time of the frame's own thread for the one-worker frames and SDL.
//
//   build/bench/bench/SceneBench --benchmark_repetitions=9

#include "compat/d3d8/Bands.h"
#include "compat/d3d8/D3D8Test.h"
#include "compat/win32/win32_ext.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchEngine.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/engine/Engine.h"
#include "engine/files/FileManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/Image.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/d3d8/RenderSystem_D3D8.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/render/ShaderManager.h"
#include "gametools/DataKeeper.h"
#include "gametools/ScriptInitialiserBase.h"
#include "gametools/SpriteManager.h"
#include "scene/SceneEffectsFactoryBase.h"
#include "scene/ScenePlayer.h"
#include "scene/ScenePlayerCreatorBase.h"
#include "scene/SceneVariableManager.h"
#include "tools/media/TexturePackWriter.h"
#include "tools/pyro/PyroWriter.h"

using namespace LumoraEngine;

namespace {

namespace fs = std::filesystem;

// The layout's size; the frame is drawn at the desktop's.
constexpr int kWidth = 1366;
constexpr int kHeight = 768;
// The background picture: a power-of-two texture shown 1:1 in its lower left 1366 x 768 texels.
constexpr int kBackWidth = 2048;
constexpr int kBackHeight = 1024;
constexpr int kSprites = 30;
constexpr int kSpriteSide = 256;
constexpr int kFrameSide = 128;
constexpr int kPanelWidth = 400;
constexpr int kPanelHeight = 120;

struct SpriteLayer {
    int x, y, w, h;
    float alpha;
};

// The 30 sprites: sides from 64 to 512, anywhere on the screen, alpha 0.5 to 1.
const std::vector<SpriteLayer>& Sprites()
{
    static const std::vector<SpriteLayer> sprites = [] {
        std::vector<SpriteLayer> out;
        std::mt19937 random(5);
        auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
        for (int i = 0; i < kSprites; ++i) {
            const int side = 64 << uniform(0, 3);
            const int w = side;
            const int h = side * uniform(2, 4) / 4;
            out.push_back({uniform(0, kWidth - w), uniform(0, kHeight - h), w, h, 0.5f + 0.5f * uniform(0, 10) / 10.0f});
        }
        return out;
    }();
    return sprites;
}

// Pictures as R, G, B, A bytes, the top row first.
std::vector<std::uint8_t> Noise(int w, int h, bool alpha, unsigned seed)
{
    std::vector<std::uint8_t> p(static_cast<std::size_t>(w) * h * 4);
    std::mt19937 random(seed);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* q = &p[(static_cast<std::size_t>(y) * w + x) * 4];
            const std::uint32_t r = static_cast<std::uint32_t>(random());
            q[0] = static_cast<std::uint8_t>(r);
            q[1] = static_cast<std::uint8_t>(r >> 8);
            q[2] = static_cast<std::uint8_t>(r >> 16);
            // A round picture with a soft rim when it has alpha.
            const int dx = 2 * x - w;
            const int dy = 2 * y - h;
            q[3] = !alpha ? 255 : (dx * dx + dy * dy < w * h ? 255 : (dx * dx + dy * dy < w * h * 3 / 2 ? 128 : 0));
        }
    }
    return p;
}

void SavePng(const std::vector<std::uint8_t>& rgba, int w, int h, const fs::path& path)
{
    Image image;
    image.Create(static_cast<u32>(w), static_cast<u32>(h), 32, true, 0, Image::FormatRGBA);
    for (int y = 0; y < h; ++y) {
        // Engine pictures are stored bottom-up.
        std::memcpy(image.GetData() + static_cast<std::size_t>(h - 1 - y) * w * 4, &rgba[static_cast<std::size_t>(y) * w * 4],
                    static_cast<std::size_t>(w) * 4);
    }
    fs::create_directories(path.parent_path());
    image.SavePNG(path.wstring());
}

std::string SceneText()
{
    std::string xml = "<location><layers>";
    xml += "<back position='0,0' size='1366,768' shader='back' scale_uv='0.6669921875,0.75'/>";
    int i = 0;
    for (const SpriteLayer& s : Sprites()) {
        xml += "<s" + std::to_string(i++) + " position='" + std::to_string(s.x) + "," + std::to_string(s.y) +
               "' size='" + std::to_string(s.w) + "," + std::to_string(s.h) + "' shader='sprite' alpha='" +
               std::to_string(s.alpha) + "'/>";
    }
    xml += "<walker texture_pack='walk' texture_name='walk' position='600,300'/>";
    xml += "<panel position='40,600' size='400,120' shader='panel' alpha='0.8'>"
           "<caption type='text_label' position='20,20' size='360,40' font='demo' text=\"'Find the hidden objects'\"/>"
           "</panel>";
    xml += "<sparkle position='900,400' size='1,1' effect='pyro' effect_file='spark.pyro'/>";
    xml += "</layers><maps/></location>";
    return xml;
}

// The generated data tree under a scratch folder, and the engine that shows it full screen on a
// desktop of the given size.
class Location {
public:
    Location(int width, int height) : m_width(width), m_height(height)
    {
        win32compat::DisplayMode desktop{width, height, 32, 60};
        win32compat::SetDisplayOverride(desktop, {desktop}, RECT{0, 0, width, height});
        m_root = fs::temp_directory_path() / ("lm_scene_bench_" + std::to_string(::getpid()));
        fs::remove_all(m_root);
        const fs::path base = m_root / "base";
        fs::create_directories(m_root / "user");
        SavePng(Noise(kBackWidth, kBackHeight, false, 1), kBackWidth, kBackHeight, base / "data" / "bench" / "back.png");
        SavePng(Noise(kSpriteSide, kSpriteSide, true, 2), kSpriteSide, kSpriteSide, base / "data" / "bench" / "sprite.png");
        SavePng(Noise(64, 64, false, 3), 64, 64, base / "data" / "bench" / "panel.png");
        LumoraTools::PackSpec spec;
        spec.pageSize = 512;
        LumoraTools::PackLayer walk{"walk", 10.0f, {}};
        for (int f = 0; f < 8; ++f) {
            walk.frames.push_back(LumoraTools::SolidFrame(kFrameSide, kFrameSide, static_cast<std::uint8_t>(30 * f), 200,
                                                          100, 220));
        }
        spec.layers = {walk};
        LumoraTools::WriteTexturePack(base / "data" / "bench", "data\\bench", "walk", spec);
        const auto effect = PyroWriter::WriteEffect(PyroWriter::MakeSampleEffect());
        fs::create_directories(base / "data" / "scenes" / "common" / "particles");
        std::ofstream(base / "data" / "scenes" / "common" / "particles" / "spark.pyro", std::ios::binary)
            .write(reinterpret_cast<const char*>(effect.data()), static_cast<std::streamsize>(effect.size()));
        std::ofstream(base / "data" / "scenes" / "location.xml") << SceneText();
        BenchEngine::CopyFonts(base);

        m_engine = std::make_unique<Engine>(BenchEngine::Settings(L"Scene Bench", m_root, "1366x768x32", true,
                                                                  std::getenv("LM_SCENE_BENCH_PNG") != nullptr));
        GUIManager::Instance()->SetResolution(static_cast<f32>(kWidth), static_cast<f32>(kHeight));
        m_services.Install<GameTools::SpriteManager>(new GameTools::SpriteManager());
        m_keeper = std::make_unique<GameTools::DataKeeper>();
        for (const char* name : {"back", "sprite", "panel"}) {
            ShaderDescriptor material;
            material.AddTexture(std::string("data\\bench\\") + name, false, true);
            m_keeper->AddShader(name, ShaderManager::Instance()->CreateShader(material, ShaderManager::ShareManaged,
                                                                              true, false, -1));
        }
        m_keeper->DeclareTexturePack("walk", "data\\bench\\walk.tpf", true, true);
        m_factory = std::make_unique<SceneTools::SceneEffectsFactoryBase>(m_keeper.get(), &m_variables);
        m_creator = std::make_unique<SceneTools::ScenePlayerCreatorBase>(m_keeper.get(), nullptr, nullptr, &m_variables,
                                                                          nullptr, &m_initialiser);
        m_player.reset(m_creator->CreateScene("location", "data\\scenes\\location.xml",
                                              GUIManager::Instance()->GetMiddleLayerWindow(), nullptr, m_factory.get(),
                                              false));
        m_player->Start();
        for (int i = 0; i < 30; ++i) {
            Frame();
        }
        // A look at the location: LM_SCENE_BENCH_PNG names a picture file for its frame (the size
        // is added to the name).
        if (const char* dump = std::getenv("LM_SCENE_BENCH_PNG")) {
            const D3D8Test::Image frame = D3D8Test::ReadPresentedFrame(Device());
            Image shot;
            shot.Create(frame.width, frame.height, 24, true);
            for (UINT y = 0; y < frame.height; ++y) {
                for (UINT x = 0; x < frame.width; ++x) {
                    u8* p = shot.GetData() + ((frame.height - 1 - y) * frame.width + x) * 3;
                    const std::uint32_t v = frame.At(x, y);
                    p[0] = static_cast<u8>(v >> 16);
                    p[1] = static_cast<u8>(v >> 8);
                    p[2] = static_cast<u8>(v);
                }
            }
            shot.SavePNG(StringToWide(std::string(dump) + "." + std::to_string(frame.width) + "x" +
                                      std::to_string(frame.height) + ".png"));
        }
    }
    ~Location()
    {
        m_player.reset();
        m_creator.reset();
        m_factory.reset();
        m_keeper.reset();
        m_services.TakeDown();
        m_engine.reset();
        win32compat::ClearDisplayOverride();
        // Kept with its log when the frame was asked for.
        if (std::getenv("LM_SCENE_BENCH_PNG") == nullptr) {
            fs::remove_all(m_root);
        }
    }

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    IDirect3DDevice8* Device() const
    {
        return static_cast<RenderSystem_D3D8*>(RenderSystem::Instance())->GetDevice();
    }

    void Frame()
    {
        // The camera move: the scene pans one pixel a frame, back and forth over 32 pixels.
        m_step = (m_step + 1) % 64;
        const f32 pan = static_cast<f32>(m_step < 32 ? m_step : 64 - m_step);
        m_player->GetWindow()->SetPosition(Vector2(-pan, 0.0f));
        m_player->Update();
        GameTools::SpriteManager::Instance()->UpdateAnimations();
        GameTools::SpriteManager::Instance()->UpdateSprites();
        m_engine->Update();
        m_engine->UpdateSystems();
        m_engine->Render();
        m_engine->EndFrame();
    }

private:
    int m_width;
    int m_height;
    fs::path m_root;
    std::unique_ptr<Engine> m_engine;
    SingletonScope m_services; // the sprite registry, above the engine
    std::unique_ptr<GameTools::DataKeeper> m_keeper;
    SceneTools::SceneVariableManager m_variables;
    GameTools::ScriptInitialiserBase m_initialiser;
    std::unique_ptr<SceneTools::SceneEffectsFactoryBase> m_factory;
    std::unique_ptr<SceneTools::ScenePlayerCreatorBase> m_creator;
    std::unique_ptr<SceneTools::ScenePlayer> m_player;
    int m_step = 0;
};

// The location of the size a benchmark asks for, made when the size changes (one engine at a time).
std::unique_ptr<Location> g_location;

Location& LocationOf(int width, int height)
{
    if (g_location == nullptr || g_location->Width() != width || g_location->Height() != height) {
        g_location.reset();
        g_location = std::make_unique<Location>(width, height);
    }
    return *g_location;
}

// range(0) x range(1): the desktop; range(2): workers, 0 for one per free core.
void EngineLocationFrame(benchmark::State& state)
{
    Location& location = LocationOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const int workers = state.range(2) != 0 ? static_cast<int>(state.range(2)) : D3D8Soft::FreeCores();
    D3D8Test::SetRenderWorkers(location.Device(), workers);
    for (int i = 0; i < 3; ++i) {
        location.Frame(); // the workers started, the bands warm
    }
    for (auto _ : state) {
        location.Frame();
    }
    state.counters["workers"] = workers;
}

// The same layer list through SDL's software renderer into a surface of the desktop's size, scaled
// as the engine scales the layout (bilinear): the background, the sprites with their alpha, a frame
// of the walker, the panel; the particles as 40 small blended quads.
void SdlLocationFrame(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const float sx = static_cast<float>(width) / kWidth;
    const float sy = static_cast<float>(height) / kHeight;
    auto scaled = [&](int x, int y, int w, int h) {
        const int x0 = static_cast<int>(x * sx), y0 = static_cast<int>(y * sy);
        return SDL_Rect{x0, y0, static_cast<int>((x + w) * sx) - x0, static_cast<int>((y + h) * sy) - y0};
    };
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_XRGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    auto texture = [&](const std::vector<std::uint8_t>& rgba, int w, int h) {
        SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, w, h);
        SDL_UpdateTexture(t, nullptr, rgba.data(), w * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        if (width != kWidth) {
            SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        }
        return t;
    };
    SDL_Texture* back = texture(Noise(kBackWidth, kBackHeight, false, 1), kBackWidth, kBackHeight);
    SDL_SetTextureBlendMode(back, SDL_BLENDMODE_NONE);
    SDL_Texture* sprite = texture(Noise(kSpriteSide, kSpriteSide, true, 2), kSpriteSide, kSpriteSide);
    SDL_Texture* panel = texture(Noise(64, 64, false, 3), 64, 64);
    SDL_Texture* walker = texture(Noise(kFrameSide, kFrameSide, true, 4), kFrameSide, kFrameSide);
    SDL_Texture* spot = texture(Noise(32, 32, true, 5), 32, 32);
    int step = 0;
    for (auto _ : state) {
        step = (step + 1) % 64;
        const int pan = step < 32 ? step : 64 - step;
        SDL_Rect picture{0, kBackHeight - kHeight, kWidth, kHeight};
        SDL_Rect full = scaled(-pan, 0, kWidth, kHeight);
        SDL_RenderCopy(renderer, back, &picture, &full);
        for (const SpriteLayer& s : Sprites()) {
            SDL_SetTextureAlphaMod(sprite, static_cast<Uint8>(s.alpha * 255.0f));
            SDL_Rect to = scaled(s.x - pan, kHeight - s.y - s.h, s.w, s.h);
            SDL_RenderCopy(renderer, sprite, nullptr, &to);
        }
        SDL_Rect walk = scaled(600 - pan, kHeight - 300 - kFrameSide, kFrameSide, kFrameSide);
        SDL_RenderCopy(renderer, walker, nullptr, &walk);
        SDL_SetTextureAlphaMod(panel, 204);
        SDL_Rect box = scaled(40 - pan, kHeight - 600 - kPanelHeight, kPanelWidth, kPanelHeight);
        SDL_RenderCopy(renderer, panel, nullptr, &box);
        for (int p = 0; p < 40; ++p) {
            SDL_Rect dot = scaled(900 - pan + (p * 37) % 120 - 60, kHeight - 400 + (p * 53) % 120 - 60, 24, 24);
            SDL_RenderCopy(renderer, spot, nullptr, &dot);
        }
        SDL_RenderPresent(renderer);
    }
    for (SDL_Texture* t : {back, sprite, panel, walker, spot}) {
        SDL_DestroyTexture(t);
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
}

struct Size {
    int width;
    int height;
};
constexpr Size kSizes[] = {{1366, 768}, {1920, 1080}, {3840, 2160}};

// Per desktop: the engine with one worker, with all workers (at 1366 x 768 the frame is recorded and
// compared with the one before, not split), then SDL. Wall
// time throughout, the CPU time being the frame thread's alone once workers help.
const bool g_registered = [] {
    for (const Size& s : kSizes) {
        benchmark::RegisterBenchmark("EngineLocationFrame", EngineLocationFrame)
            ->Args({s.width, s.height, 1})
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark("EngineLocationFrame", EngineLocationFrame)
            ->Args({s.width, s.height, 0})
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark("SdlLocationFrame", SdlLocationFrame)
            ->Args({s.width, s.height})
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    return true;
}();

std::string Key(const char* name, const Size& s, int workers = -1)
{
    std::string key = std::string(name) + "/" + std::to_string(s.width) + "/" + std::to_string(s.height);
    if (workers >= 0) {
        key += "/" + std::to_string(workers);
    }
    return key;
}

} // namespace

int main(int argc, char** argv)
{
    if (!BenchEngine::Start(argc, argv)) {
        return 1;
    }
    BenchEngine::AggregateReporter reporter("median");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    g_location.reset();
    auto find = [&](const std::string& key) -> const BenchEngine::AggregateReporter::Times* {
        const auto it = reporter.times.find(key);
        return it != reporter.times.end() && it->second.wall > 0 ? &it->second : nullptr;
    };
    std::printf("\nLocation frame, medians (wall / CPU of the frame's thread), %d free cores:\n", D3D8Soft::FreeCores());
    const BenchEngine::AggregateReporter::Times* base = find(Key("EngineLocationFrame", kSizes[0], 1));
    for (const Size& s : kSizes) {
        const BenchEngine::AggregateReporter::Times* one = find(Key("EngineLocationFrame", s, 1));
        const BenchEngine::AggregateReporter::Times* all = find(Key("EngineLocationFrame", s, 0));
        const BenchEngine::AggregateReporter::Times* sdl = find(Key("SdlLocationFrame", s));
        std::printf("  %4d x %4d:", s.width, s.height);
        if (one != nullptr) {
            std::printf(" one worker %.2f / %.2f ms", one->wall, one->cpu);
            if (sdl != nullptr) {
                std::printf(" (SDL2 software %.2f / %.2f ms: %.2fx by CPU)", sdl->wall, sdl->cpu, sdl->cpu / one->cpu);
            }
        }
        if (all != nullptr) {
            std::printf("; all workers %.2f ms", all->wall);
            if (one != nullptr) {
                std::printf(" (%.2fx one worker)", one->wall / all->wall);
            }
            if (sdl != nullptr) {
                std::printf(" (%.2fx SDL2 by wall)", sdl->wall / all->wall);
            }
            if (base != nullptr) {
                std::printf(", %.2fx the 1366 x 768 one-worker frame", all->wall / base->wall);
            }
        }
        std::printf("\n");
    }
    std::printf("Targets: 1366 x 768 one worker 8 ms; 3840 x 2160 all workers at most 2x, 1920 x 1080 all workers at "
                "most 1x the 1366 x 768 one-worker frame.\n");
    benchmark::Shutdown();
    return 0;
}
