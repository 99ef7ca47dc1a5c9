/*
 * Checks that a scene's per-layer animation records survive a save to a file and a load into a
 * freshly built scene, and which sub-animation record kinds each layer type gets. LayerScene
 * parses scene XML into layers and animations. It builds a SceneState with one layer record per
 * layer, empty timer and sound parts, and no variables part. The fixture clears the registry
 * reached through HoveredLayerRegistry::Instance() before and after each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/files/FileManager.h"
#include "engine/gui/GUITextLabel.h"
#include "gametools/xml/XMLParser.h"
#include "gui/support/GUIFixture.h"
#include "scene/HoveredLayerRegistry.h"
#include "scene/SceneAnimation.h"
#include "scene/SceneAnimationState.h"
#include "scene/SceneFadeSubAnimation.h"
#include "scene/SceneLayer.h"
#include "scene/SceneLayerContainer.h"
#include "scene/SceneLayerState.h"
#include "scene/SceneSoundManager.h"
#include "scene/SceneState.h"
#include "scene/SceneSubAnimation.h"
#include "scene/SceneTimerManager.h"
#include "scene/SceneVariableManager.h"
#include "support/TestFiles.h"

using namespace LumoraEngine;
using namespace SceneTools;
using GameTools::XMLNode;

namespace {

// The label stores its text in the state, so a loading scene's label takes the saved text over the
// text it was built with. show is a looping fade.
const char* const kScene = "<layers><back/><label type='text_label' store_text_in_state='1' text=\"'saved'\"/>"
                           "</layers><animations><show><fade time='2' alpha='0.2 0.8' loop='1'/></show>"
                           "</animations>";

// The layers and animations of one scene, and the snapshot tree it makes.
struct LayerScene {
    LayerScene(GUIWindow* root, SceneVariableManager* variables, const std::string& xml = kScene)
    {
        XMLNode<char>* raw = nullptr;
        // The XML is wrapped in a scene element before parsing. tree owns the parsed root, and
        // both containers are built from the same raw nodes.
        GameTools::XMLParser().ParseString("<scene>" + xml + "</scene>", raw);
        tree.reset(raw);
        layers = std::make_unique<SceneLayerContainer>(raw, nullptr, variables, nullptr, root);
        EXPECT_TRUE(layers->CreateLayers(false));
        animations = std::make_unique<SceneAnimationContainer>(raw);
    }
    SceneLayer* operator[](const std::string& path) const { return layers->FindLayer(path, ""); }

    // One layer record per layer in document order, each with its animation's records.
    std::unique_ptr<SceneState> CreateState() const
    {
        auto records = std::make_unique<SceneLayerContainerState>();
        // Records follow GetLayer index order; the test pairs record i with layer i the same way
        // when saving and loading.
        for (i32 i = 0; i < layers->GetLayerCount(); ++i) {
            SceneLayer* layer = layers->GetLayer(i);
            records->layers.push_back(
                std::make_unique<SceneLayerState>(layer->GetName(), layer->GetAnimation()->CreateState()));
        }
        // Null is passed for the variables part, so these trees carry no variables record.
        return std::make_unique<SceneState>("room", std::move(records), std::make_unique<SceneTimerManagerState>(),
                                            nullptr, std::make_unique<SceneSoundManagerState>());
    }

    std::unique_ptr<XMLNode<char>> tree;
    std::unique_ptr<SceneLayerContainer> layers;
    std::unique_ptr<SceneAnimationContainer> animations;
};

class SceneStateLayersTest : public GUITest::GUIFixture {
protected:
    void SetUp() override
    {
        GUIFixture::SetUp();
        // The registry is cleared on both sides so that a hovered layer from one test cannot carry
        // into the next.
        HoveredLayerRegistry::Instance().Clear();
    }
    void TearDown() override
    {
        HoveredLayerRegistry::Instance().Clear();
        GUIFixture::TearDown();
    }

    SceneVariableManager variables;
};

} // namespace

// The animations' own records go through the file and back into a fresh scene's layers.
TEST_F(SceneStateLayersTest, AnimationRecordsRoundTripThroughTheFile)
{
    LumoraTest::ScratchFolder folder("scene_state_layers");
    SingletonScope files;
    // A file manager rooted at the scratch folder, installed for the duration of this test.
    files.Install<FileManager>(new FileManager(folder.Wide(), L"", false));
    const std::wstring path = (folder.Path() / "room.scf").wstring();
    {
        LayerScene scene(gui->GetRootWindow(), &variables);
        // Starts the looping fade on back, then one 100 ms frame and a layer update, so the fade
        // is running when it is saved.
        scene["back"]->PlayAnimation(scene.animations->FindAnimation("show"), 1.0f, 0.5f, false);
        StepFrame(100);
        scene.layers->Update();
        std::unique_ptr<SceneState> state = scene.CreateState();
        // Each layer's animation fills its own record before Save.
        for (i32 i = 0; i < scene.layers->GetLayerCount(); ++i) {
            SceneLayerState& record = *state->GetLayers()->layers[static_cast<size_t>(i)];
            scene.layers->GetLayer(i)->GetAnimation()->SaveState(*record.animation);
        }
        state->SetRunState(SceneState::Running);
        ASSERT_TRUE(state->Save(path));
    }

    // The label is built with different text; the check below shows that the loaded record's text
    // wins.
    LayerScene fresh(gui->GetRootWindow(), &variables,
                     "<layers><back/><label type='text_label' text=\"'from file'\"/></layers>");
    std::unique_ptr<SceneState> state = fresh.CreateState();
    ASSERT_TRUE(state->Load(path));
    // Loaded records are pushed into the fresh layers by index.
    for (i32 i = 0; i < fresh.layers->GetLayerCount(); ++i) {
        const SceneLayerState& record = *state->GetLayers()->layers[static_cast<size_t>(i)];
        fresh.layers->GetLayer(i)->GetAnimation()->LoadState(*record.animation);
    }
    const SceneSubAnimation* fade = fresh["back"]->GetAnimation()->GetSubAnimation(SubAnimationFade);
    EXPECT_FALSE(fade->IsNeverStarted());
    EXPECT_TRUE(fade->IsPlaying());
    EXPECT_EQ(L"saved", dynamic_cast<GUITextLabel*>(fresh["label"]->GetWindow())->GetText());
    EXPECT_EQ(SceneState::Running, state->GetRunState());

    // A scene whose second layer is not a text label has no text record: its layer records do not
    // match the file, which is refused whole.
    LayerScene other(gui->GetRootWindow(), &variables, "<layers><back/><label/></layers>");
    std::unique_ptr<SceneState> mismatch = other.CreateState();
    EXPECT_FALSE(mismatch->Load(path));
}

// A plain window layer has records for the kinds 0 to 9, a text label also for 14; the follow-mouse
// record keeps the type id 16.
TEST_F(SceneStateLayersTest, RecordsFollowTheLayersKinds)
{
    LayerScene scene(gui->GetRootWindow(), &variables);
    const std::pair<const char*, std::vector<int>> cases[] = {
        {"back", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"label", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 14}},
    };
    for (const auto& [path, kinds] : cases) {
        SCOPED_TRACE(path);
        // A fresh record set for the layer's animation; Get returns null for the kinds the layer
        // lacks.
        std::unique_ptr<SceneAnimationState> state = scene[path]->GetAnimation()->CreateState();
        std::vector<int> present;
        for (int id = 0; id < SceneAnimationState::SlotCount; ++id) {
            if (const SceneSubAnimationState* record = state->Get(id)) {
                present.push_back(id);
                // The follow-mouse slot's record carries SubAnimationNone as its type id, and
                // every other record carries its slot number.
                EXPECT_EQ(record->typeId, id == SubAnimationFollowMouse ? SubAnimationNone : id);
            }
        }
        EXPECT_EQ(present, kinds);
    }
}
