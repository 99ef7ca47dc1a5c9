// Inputs whose cost must grow with their size alone: a text label's markup, its empty lines, one
// long line and one with many characters its font lacks, and scenes of many sibling layers (plain
// windows, sliders) made and taken down. Each case runs at a size and at four times that size in the
// same run; the ratios of the least times of the repetitions are printed at the end. Linear (or
// n log n) work gives about 4, at most about 5; quadratic work gives about 16.
//
//   build/bench/bench/CostBench --benchmark_repetitions=5 --benchmark_min_time=2
//
// LM_COST_BENCH_SCALE=k runs every case at k times its size (and 4k times), for the figures at the
// sizes of real inputs (a line of a million characters, a hundred thousand layers).

#include "compat/win32/win32_ext.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchEngine.h"
#include "engine/core/MessageManager.h"
#include "engine/engine/Engine.h"
#include "engine/gui/GUIFontManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/render/ShaderManager.h"
#include "gametools/DataKeeper.h"
#include "gametools/ScriptInitialiserBase.h"
#include "gametools/SpriteManager.h"
#include "guitools/GUIFontTool.h"
#include "scene/SceneEffectsFactoryBase.h"
#include "scene/ScenePlayer.h"
#include "scene/ScenePlayerCreatorBase.h"
#include "scene/SceneVariableManager.h"

using namespace LumoraEngine;

namespace {

namespace fs = std::filesystem;

// The engine on the dummy video driver over a scratch data tree holding the built game's fonts and
// the scenes the cases write; the layers draw with a plain material.
class Stage {
public:
    Stage()
    {
        win32compat::DisplayMode desktop{800, 600, 32, 60};
        win32compat::SetDisplayOverride(desktop, {desktop}, RECT{0, 0, 800, 600});
        m_root = fs::temp_directory_path() / ("lm_cost_bench_" + std::to_string(::getpid()));
        fs::remove_all(m_root);
        m_base = m_root / "base";
        fs::create_directories(m_root / "user");
        fs::create_directories(m_base / "data" / "scenes");
        BenchEngine::CopyFonts(m_base);
        m_engine = std::make_unique<Engine>(BenchEngine::Settings(L"Cost Bench", m_root, "800x600x32", false, false));
        GUIManager::Instance()->SetResolution(800.0f, 600.0f);
        m_fontTool = std::make_unique<GUITools::GUIFontTool>();
        if (GUIManager::Instance()->GetFontManager()->GetFont("demo") == nullptr) {
            std::fprintf(stderr, "CostBench: the demo font is missing\n");
            std::exit(1);
        }
        m_services.Install<GameTools::SpriteManager>(new GameTools::SpriteManager());
        m_keeper = std::make_unique<GameTools::DataKeeper>();
        ShaderDescriptor material;
        material.SetAlphaBlend();
        m_keeper->AddShader("plain", ShaderManager::Instance()->CreateShader(material, ShaderManager::ShareManaged, true,
                                                                             false, -1));
        m_factory = std::make_unique<SceneTools::SceneEffectsFactoryBase>(m_keeper.get(), &m_variables);
        m_creator = std::make_unique<SceneTools::ScenePlayerCreatorBase>(m_keeper.get(), nullptr, nullptr, &m_variables,
                                                                          nullptr, &m_initialiser);
    }
    ~Stage()
    {
        m_creator.reset();
        m_factory.reset();
        m_keeper.reset();
        m_services.TakeDown();
        m_fontTool.reset();
        m_engine.reset();
        win32compat::ClearDisplayOverride();
        fs::remove_all(m_root);
    }

    // A label in the demo font, wide enough for no wrap to matter.
    GUITextLabel* MakeLabel()
    {
        GUIManager* gui = GUIManager::Instance();
        GUITextLabel* label = gui->CreateTextLabel(Vector2(0.0f, 0.0f), Vector2(800.0f, 600.0f), nullptr, nullptr,
                                                   gui->GetMiddleLayerWindow());
        label->SetFont("demo");
        return label;
    }

    // The scene's file name in the data tree; the file is written once.
    std::string WriteScene(const std::string& name, const std::string& text)
    {
        const std::string file = "data\\scenes\\" + name + ".xml";
        const fs::path path = m_base / "data" / "scenes" / (name + ".xml");
        if (!fs::exists(path)) {
            std::ofstream(path) << text;
        }
        return file;
    }

    std::unique_ptr<SceneTools::ScenePlayer> MakeScene(const std::string& file)
    {
        std::unique_ptr<SceneTools::ScenePlayer> player(m_creator->CreateScene(
            "cost", file, GUIManager::Instance()->GetMiddleLayerWindow(), nullptr, m_factory.get(), false));
        player->Start();
        return player;
    }

    void Frame()
    {
        m_engine->Update();
        m_engine->UpdateSystems();
        m_engine->Render();
        m_engine->EndFrame();
    }

private:
    fs::path m_root;
    fs::path m_base;
    std::unique_ptr<Engine> m_engine;
    std::unique_ptr<GUITools::GUIFontTool> m_fontTool;
    SingletonScope m_services; // the sprite registry, above the engine
    std::unique_ptr<GameTools::DataKeeper> m_keeper;
    SceneTools::SceneVariableManager m_variables;
    GameTools::ScriptInitialiserBase m_initialiser;
    std::unique_ptr<SceneTools::SceneEffectsFactoryBase> m_factory;
    std::unique_ptr<SceneTools::ScenePlayerCreatorBase> m_creator;
};

std::unique_ptr<Stage> g_stage;

Stage& TheStage()
{
    if (g_stage == nullptr) {
        g_stage = std::make_unique<Stage>();
    }
    return *g_stage;
}

std::wstring Repeat(const std::wstring& piece, int64_t count)
{
    std::wstring text;
    text.reserve(piece.size() * static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        text += piece;
    }
    return text;
}

// The label takes each text in turn (so every turn parses again) and prepares it; with drawn, its
// quads are written as the frame's render pass does.
void RunLabel(benchmark::State& state, const std::wstring& text, bool drawn)
{
    Stage& stage = TheStage();
    GUITextLabel* label = stage.MakeLabel();
    const std::wstring texts[2] = {text, text + L"a"};
    int turn = 0;
    const auto step = [&] {
        label->SetText(texts[turn ^= 1]);
        label->PrepareText();
        if (drawn) {
            label->PrepareRender();
        }
    };
    // Warm: the first turns pay for the fresh pages of their buffers.
    step();
    step();
    for (auto _ : state) {
        step();
    }
    GUIManager::Instance()->DestroyTextLabel(label);
    state.counters["characters"] = static_cast<double>(text.size());
}

// range(0) runs of "{rule}{a}": the options are sought in each run's header only.
void LabelMarkup(benchmark::State& state) { RunLabel(state, Repeat(L"{rule}{a}", state.range(0)), false); }

// range(0) empty lines: each is given a blank in one pass.
void LabelEmptyLines(benchmark::State& state) { RunLabel(state, L"a" + Repeat(L"\n", state.range(0)), false); }

// One line of range(0) characters, laid out and drawn.
void LabelLongLine(benchmark::State& state) { RunLabel(state, Repeat(L"ab ", state.range(0) / 3), true); }

// A line of range(0) characters of which one in 64 has no glyph in the font: each such character is
// reported in the log with the label's text.
void LabelUnknownCharacters(benchmark::State& state)
{
    Stage& stage = TheStage();
    GUITextLabel* label = stage.MakeLabel();
    const std::wstring line = Repeat(std::wstring(63, L'a') + L"\xFFFD", state.range(0) / 64);
    const std::wstring texts[2] = {line, line + L"a"};
    int turn = 0;
    const auto step = [&] {
        label->SetText(texts[turn ^= 1]);
        label->PrepareText();
    };
    step();
    step();
    for (auto _ : state) {
        step();
        state.PauseTiming();
        MessageManager::Instance()->ClearMessages();
        state.ResumeTiming();
    }
    GUIManager::Instance()->DestroyTextLabel(label);
}

// A scene of range(0) sibling layers of the type given made, started, drawn once and taken down.
void RunScene(benchmark::State& state, const std::string& type)
{
    Stage& stage = TheStage();
    std::string xml = "<cost><layers>";
    for (int64_t i = 0; i < state.range(0); ++i) {
        xml += "<l" + std::to_string(i) + " type='" + type + "' position='" + std::to_string(i % 700) +
               ",10' size='8,8' shader='plain'/>";
    }
    xml += "</layers><maps/></cost>";
    const std::string file = stage.WriteScene(type + "_" + std::to_string(state.range(0)), xml);
    const auto step = [&] {
        std::unique_ptr<SceneTools::ScenePlayer> player = stage.MakeScene(file);
        player->Update();
        stage.Frame();
        player.reset();
    };
    step();
    for (auto _ : state) {
        step();
    }
    state.counters["layers"] = static_cast<double>(state.range(0));
}

void SceneSiblingLayers(benchmark::State& state) { RunScene(state, "window"); }

// Sliders: the GUI forgets every window taken down in each slider and scroll area that refers to it.
void SceneSiblingSliders(benchmark::State& state) { RunScene(state, "slider"); }

struct Case {
    const char* name;
    void (*run)(benchmark::State&);
    int64_t size;
};

// Each at its size and four times it.
const Case kCases[] = {
    {"LabelMarkup", LabelMarkup, 4096},
    {"LabelEmptyLines", LabelEmptyLines, 25000},
    {"LabelLongLine", LabelLongLine, 16384},
    {"LabelUnknownCharacters", LabelUnknownCharacters, 16384},
    {"SceneSiblingLayers", SceneSiblingLayers, 3125},
    {"SceneSiblingSliders", SceneSiblingSliders, 3125},
};

int64_t Scale()
{
    const char* value = std::getenv("LM_COST_BENCH_SCALE");
    const long long scale = value != nullptr ? std::atoll(value) : 1;
    return scale >= 1 && scale <= 1024 ? scale : 1;
}

const bool g_registered = [] {
    for (const Case& c : kCases) {
        benchmark::RegisterBenchmark(c.name, c.run)
            ->Arg(Scale() * c.size)
            ->Arg(4 * Scale() * c.size)
            ->Unit(benchmark::kMillisecond)
            ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
    }
    return true;
}();

} // namespace

int main(int argc, char** argv)
{
    if (!BenchEngine::Start(argc, argv)) {
        return 1;
    }
    // Character classes as the game's loader sets them.
    std::setlocale(LC_ALL, "C");
    std::setlocale(LC_CTYPE, "C.UTF-8");
    // The least time of a case's repetitions: on a shared machine the other loads only ever add to it.
    BenchEngine::AggregateReporter reporter("min");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    g_stage.reset();
    std::printf("\nCost of four times the input (least CPU time at 4n over n; linear is 4, the bound about 5):\n");
    for (const Case& c : kCases) {
        const int64_t size = Scale() * c.size;
        const auto small = reporter.times.find(std::string(c.name) + "/" + std::to_string(size));
        const auto large = reporter.times.find(std::string(c.name) + "/" + std::to_string(4 * size));
        if (small == reporter.times.end() || large == reporter.times.end() || small->second.cpu <= 0) {
            continue;
        }
        const double ratio = large->second.cpu / small->second.cpu;
        std::printf("  %-22s n = %-8lld %10.3f ms  4n %10.3f ms  ratio %5.2f  %s\n", c.name,
                    static_cast<long long>(size), small->second.cpu, large->second.cpu, ratio,
                    ratio <= 5.5 ? "ok" : "GROWS FASTER THAN ITS INPUT");
    }
    benchmark::Shutdown();
    return 0;
}
