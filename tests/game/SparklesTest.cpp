// The game's effects factory and the hidden-object sparkles.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/MessageManager.h"
#include "engine/files/FileManager.h"
#include "game/play/level/EffectsFactory.h"
#include "game/play/level/Sparkles.h"
#include "gametools/xml/XMLNode.h"
#include "gametools/xml/XMLParser.h"
#include "gui/support/GUIFixture.h"
#include "quest/DifficultySettings.h"
#include "scene/Pyro.h"
#include "scene/SceneLayer.h"
#include "scene/SceneLayerContainer.h"
#include "scene/SceneVariableManager.h"
#include "support/TestFiles.h"
#include "tools/pyro/PyroWriter.h"

using namespace LumoraEngine;
using namespace TheGame;
using GameTools::XMLNode;

namespace {

// A GUI fixture whose file manager is rooted in a scratch folder holding one sample pyro effect.
// Each test builds a one-layer scene with Layer and gives that layer to an EffectsFactory.
class SparklesTest : public GUITest::GUIFixture {
protected:
    void SetUp() override
    {
        GUIFixture::SetUp();
        folder = std::make_unique<LumoraTest::ScratchFolder>("sparkles");
        // Every file the factory reads resolves under the scratch folder. TearDown swaps in a
        // manager with empty roots before the folder is deleted.
        FileManager::Instance(new FileManager(folder->Wide(), L"", false));
        // The effect is written by PyroWriter, so the tests need no effect file on disk.
        folder->WriteBytes("data/scenes/common/particles/spark.pyro",
                           PyroWriter::WriteEffect(PyroWriter::MakeSampleEffect()));
        // Each test counts only the log lines it causes itself.
        MessageManager::Instance()->ClearMessages();
    }
    void TearDown() override
    {
        // The container is built on the parsed tree's nodes, so it goes before the tree.
        layers.reset();
        tree.reset();
        FileManager::Instance(new FileManager(L"", L"", false));
        folder.reset();
        GUIFixture::TearDown();
    }

    // One layer "fx" with the attributes, shown in a quad.
    SceneTools::SceneLayer* Layer(const std::string& attributes)
    {
        // The old container is dropped before its tree is replaced, for the same reason as in
        // TearDown.
        layers.reset();
        XMLNode<char>* raw = nullptr;
        GameTools::XMLParser().ParseString("<scene><layers><fx " + attributes + "/></layers></scene>", raw);
        // The parser hands back a raw root, and the fixture's tree takes ownership of it.
        tree.reset(raw);
        layers = std::make_unique<SceneTools::SceneLayerContainer>(raw, nullptr, nullptr, nullptr, gui->GetRootWindow());
        // The layers element holds a single child, fx, so it is layer 0.
        SceneTools::SceneLayer* layer = layers->GetLayer(0);
        layer->SetWindow(Quad(Vector2(100.0f, 80.0f), Vector2(40.0f, 30.0f)));
        return layer;
    }

    std::unique_ptr<LumoraTest::ScratchFolder> folder;
    SceneTools::SceneVariableManager variables;
    DifficultySettings settings;
    std::unique_ptr<XMLNode<char>> tree;
    std::unique_ptr<SceneTools::SceneLayerContainer> layers;
};

// A sparkles attribute wins over effect even when it is empty, and effect='pyro' yields a Pyro. An
// unknown or empty effect yields nothing and one error naming the layer. No attributes at all
// yields nothing and logs nothing.
TEST_F(SparklesTest, FactoryPicksSparklesThenTheSceneEffects)
{
    EffectsFactory factory(nullptr, nullptr, &settings, &variables);
    const struct {
        const char* attributes;
        const char* kind; // "sparkles", "pyro" or "" for none
        bool logged;
    } cases[] = {
        {"sparkles='1' effect='pyro' effect_file='spark.pyro'", "sparkles", false},
        {"sparkles='' effect_file='spark.pyro'", "sparkles", false},
        {"effect='pyro' effect_file='spark.pyro'", "pyro", false},
        {"effect='glitter'", "", true},
        {"effect=''", "", true},
        {"", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        // Each case is cleared so that the expected count of 0 or 1 covers only this case.
        MessageManager::Instance()->ClearMessages();
        // The test owns the returned effect, and it is deleted at the end of each case.
        std::unique_ptr<SceneTools::SceneEffectBase> effect(factory.CreateEffect(Layer(c.attributes)));
        const std::string kind = c.kind;
        EXPECT_EQ(dynamic_cast<Sparkles*>(effect.get()) != nullptr, kind == "sparkles");
        EXPECT_EQ(dynamic_cast<SceneTools::Pyro*>(effect.get()) != nullptr, kind == "pyro");
        EXPECT_EQ(effect == nullptr, kind.empty());
        const MessageManager& log = *MessageManager::Instance();
        ASSERT_EQ(log.GetMessageCount(), c.logged ? 1u : 0u);
        if (c.logged) {
            EXPECT_EQ(log.GetMessage(0).level, MessageManager::LevelError);
            EXPECT_NE(log.GetMessage(0).text.find(L"Layer 'fx' defines unknown effect!"), std::wstring::npos);
        }
    }
}

// The pyro is enabled only when the layer is enabled and hiddenObjectSparkles is 1. The last case
// repeats the first to show that it turns back on after being off.
TEST_F(SparklesTest, ShineOnlyOnEnabledLayersWithTheSettingOn)
{
    EffectsFactory factory(nullptr, nullptr, &settings, &variables);
    SceneTools::SceneLayer* layer = Layer("sparkles='1' effect_file='spark.pyro'");
    std::unique_ptr<Sparkles> sparkles(dynamic_cast<Sparkles*>(factory.CreateEffect(layer)));
    ASSERT_NE(sparkles, nullptr);
    const struct {
        bool layerEnabled;
        i32 setting;
        bool shines;
    } cases[] = {{true, 1, true}, {false, 1, false}, {true, 0, false}, {false, 0, false}, {true, 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.layerEnabled) + " " + std::to_string(c.setting));
        layer->SetEnabled(c.layerEnabled);
        settings.hiddenObjectSparkles = c.setting;
        // Advance 50 ms of frame time before each Update so it sees a new frame.
        StepFrame(50);
        sparkles->Update(false);
        // The enabled state is read again on every update, as the cases flip in both directions.
        EXPECT_EQ(sparkles->GetPyro()->IsEnabled(), c.shines);
    }
    // The effect itself runs with the layer shown.
    EXPECT_TRUE(sparkles->GetPyro()->IsStarted());
}

} // namespace
