#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/ShaderDescriptor.h"
#include "gametools/xml/XMLParser.h"
#include "gui/support/GUIFixture.h"
#include "scene/Eye.h"
#include "scene/Flashlight.h"
#include "scene/GaussianBlur.h"
#include "scene/SceneEffectBase.h"
#include "scene/SceneEffectsFactoryBase.h"
#include "scene/SceneEffectsManager.h"
#include "scene/SceneLayer.h"
#include "scene/SceneLayerContainer.h"
#include "scene/SceneVariableManager.h"

using namespace LumoraEngine;
using GameTools::XMLNode;
using SceneTools::SceneEffectBase;
using SceneTools::SceneEffectsFactoryBase;
using SceneTools::SceneEffectsManager;
using SceneTools::SceneLayer;
using SceneTools::SceneLayerContainer;
using SceneTools::SceneVariableManager;

namespace {

// Records its updates, notifications and destruction into a shared log.
class LoggingEffect : public SceneEffectBase {
public:
    LoggingEffect(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}
    ~LoggingEffect() override { m_log.push_back("~" + m_name); }
    void Update(bool paused) override { m_log.push_back(m_name + (paused ? " paused" : " running")); }
    void Notify(i32 value) override { m_log.push_back(m_name + " " + std::to_string(value)); }

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

class SceneEffectsTest : public GUITest::GUIFixture {
protected:
    // The layers of the "layers" section, each on a plain window from its "position" and "size".
    void Load(const std::string& layersXml)
    {
        XMLNode<char>* raw = nullptr;
        GameTools::XMLParser().ParseString("<scene><layers>" + layersXml + "</layers></scene>", raw);
        tree.reset(raw);
        layers = std::make_unique<SceneLayerContainer>(raw, nullptr, nullptr, nullptr, gui->GetRootWindow());
        for (int i = 0; i < layers->GetLayerCount(); ++i) {
            SceneLayer* layer = layers->GetLayer(i);
            Vector2 position(0.0f, 0.0f);
            Vector2 size(0.0f, 0.0f);
            layer->GetElement()->GetAttribute("position", position);
            layer->GetElement()->GetAttribute("size", size);
            layer->SetWindow(Quad(position, size));
        }
    }
    SceneLayer* Layer(const std::string& path) const { return layers->FindLayer(path, ""); }

    SceneVariableManager variables;
    std::unique_ptr<XMLNode<char>> tree;
    std::unique_ptr<SceneLayerContainer> layers;
};

TEST_F(SceneEffectsTest, FactoryMakesEffectsByExactWord)
{
    Load("<a effect='eye' image='eye.png'/><b effect='orpheuseye'/><c effect='night'/><d effect='hole'/>"
         "<e effect='static_eye'/><f effect='blur'/><g effect='Blur'/><h effect='EYE'/><i effect='night '/>"
         "<j effect=''/><k/><l effect='sparkle'/>");
    SceneEffectsFactoryBase factory(nullptr, &variables);
    struct Row {
        const char* layer;
        const char* kind; // "" = no effect
        i32 mode;
    };
    const Row rows[] = {
        {"a", "eye", 0},         {"b", "flashlight", SceneTools::Flashlight::ModeOrpheusEye},
        {"c", "flashlight", SceneTools::Flashlight::ModeNight},
        {"d", "flashlight", SceneTools::Flashlight::ModeHole},
        {"e", "flashlight", SceneTools::Flashlight::ModeStaticEye},
        {"f", "blur", 0},        {"g", "", 0}, {"h", "", 0}, {"i", "", 0}, {"j", "", 0}, {"k", "", 0}, {"l", "", 0},
    };
    for (const Row& row : rows) {
        std::unique_ptr<SceneEffectBase> effect(factory.CreateEffect(Layer(row.layer)));
        const std::string kind = row.kind;
        if (kind.empty()) {
            EXPECT_EQ(effect, nullptr) << row.layer;
        } else if (kind == "eye") {
            EXPECT_NE(dynamic_cast<SceneTools::Eye*>(effect.get()), nullptr) << row.layer;
        } else if (kind == "blur") {
            EXPECT_NE(dynamic_cast<SceneTools::GaussianBlur*>(effect.get()), nullptr) << row.layer;
        } else {
            auto* flashlight = dynamic_cast<SceneTools::Flashlight*>(effect.get());
            ASSERT_NE(flashlight, nullptr) << row.layer;
            EXPECT_EQ(flashlight->GetMode(), row.mode) << row.layer;
        }
    }
    EXPECT_EQ(factory.CreateEffect(nullptr), nullptr);
    // Creating binds the effects' variables, empty.
    EXPECT_EQ(variables.GetVariableCount(), 6u);
    EXPECT_EQ(variables.GetVariable("_blur_capture"), "");
}

TEST_F(SceneEffectsTest, AnEyeWithoutImageIsFatal)
{
    Load("<a effect='eye'/><b effect='eye' image=''/>");
    SceneEffectsFactoryBase factory(nullptr, &variables);
    EXPECT_THROW(delete factory.CreateEffect(Layer("a")), FatalError);
    EXPECT_THROW(delete factory.CreateEffect(Layer("b")), FatalError);
}

TEST_F(SceneEffectsTest, ManagerFilesByKindAndUpdatesInNameThenInsertionOrder)
{
    Load("<first effect='blur'/><eye effect='eye' image='x.png' sparkles='gold'/><second effect='blur'/>"
         "<dull effect='eye' image='x.png' sparkles=''/><none effect='unknown'/>");
    SceneEffectsFactoryBase factory(nullptr, &variables);
    SceneEffectsManager manager;
    std::vector<SceneEffectBase*> made;
    for (int i = 0; i < layers->GetLayerCount(); ++i) {
        made.push_back(manager.CreateLayerEffect(factory, *layers->GetLayer(i)));
    }
    EXPECT_EQ(made[4], nullptr);
    EXPECT_EQ(manager.GetEffectCount(), 4u);
    std::vector<SceneEffectBase*> found;
    manager.GetEffects("blur", found);
    EXPECT_EQ(found, (std::vector<SceneEffectBase*>{made[0], made[2]}));
    found.clear();
    manager.GetEffects("sparkles", found);
    EXPECT_EQ(found, (std::vector<SceneEffectBase*>{made[1]}));
    found.clear();
    manager.GetEffects("eye", found);
    EXPECT_EQ(found, (std::vector<SceneEffectBase*>{made[3]}));

    std::vector<std::string> log;
    SceneEffectsManager own;
    own.AddEffect("b", new LoggingEffect("b1", log));
    own.AddEffect("a", new LoggingEffect("a1", log));
    own.AddEffect("b", new LoggingEffect("b2", log));
    own.AddEffect("a", new LoggingEffect("a2", log));
    own.AddEffect("a", nullptr);
    own.UpdateAll(false);
    own.UpdateAll(true);
    own.NotifyAll(7);
    EXPECT_EQ(log, (std::vector<std::string>{"a1 running", "a2 running", "b1 running", "b2 running", "a1 paused",
                                             "a2 paused", "b1 paused", "b2 paused", "a1 7", "a2 7", "b1 7", "b2 7"}));
    log.clear();
    own.Clear();
    EXPECT_EQ(log, (std::vector<std::string>{"~a1", "~a2", "~b1", "~b2"}));
    EXPECT_EQ(own.GetEffectCount(), 0u);
    own.AddEffect("z", new LoggingEffect("z", log));
    log.clear();
    { SceneEffectsManager gone; gone.AddEffect("y", new LoggingEffect("y", log)); }
    EXPECT_EQ(log, (std::vector<std::string>{"~y"}));
}

} // namespace
