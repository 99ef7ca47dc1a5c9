// A whole scene as the scene player reads it: the first byte of the input chooses a scene folder of
// the demo tree (so the scene's scripts and includes are found as its own would be), the rest is a
// scene file "fz.xml" in it (layers with every attribute, orders, snapping, maps, the animations
// section, embedded scenes, scripts). A player is made over the keeper of every resource list of the demo tree (any load error is fatal)
// and started; it runs a few frames, drawn, with its maps' names fired as events (a map whose event
// has its name plays its animation on the layers subscribed to it), a blur's picture asked for, every
// layer asked for with the state of each sub-animation a scene answers for, a frame paused, and its
// named animations played on its first layer; its snapshot is taken, written, read and applied again.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/TextTools.h"
#include "fuzz/FuzzGame.h"
#include "fuzz/GameInputs.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/SceneKinds.h"
#include "gametools/xml/XMLNode.h"
#include "scene/SceneLayer.h"
#include "scene/ScenePlayer.h"
#include "scene/SceneState.h"

namespace {

// Scenes of any folder draw with the resources of every list.
const bool kAllResources = FuzzSupport::WantAllResources();

// Animations played and events fired at most (the seed of every kind names 20 of each).
constexpr int kMaxNamed = 32;

// The sub-animation kinds a scene answers for on every layer (text_label only on text layers).
const char* const kEveryLayerKinds[] = {"fade", "model", "shader", "video", "movement", "scale", "rotate"};

std::vector<std::string> ChildNames(const GameTools::XMLNode<char>* root, const char* section)
{
    std::vector<std::string> names;
    const GameTools::XMLNode<char>* node = root != nullptr ? root->GetChildByName(section) : nullptr;
    for (int i = 0; node != nullptr && i < node->GetChildCount() && static_cast<int>(names.size()) < kMaxNamed; ++i) {
        if (!node->GetChild(i)->GetName().empty()) {
            names.push_back(node->GetChild(i)->GetName());
        }
    }
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool added = [] {
        FuzzSupport::AddEveryKindFiles("data/scenes/garden");
        return true;
    }();
    (void)added;
    FuzzSupport::AllResources();
    if (size == 0) {
        return 0;
    }
    const std::string file = std::string(FuzzSupport::kSceneFolders[data[0] % FuzzSupport::kSceneFolderCount]) + "/fz.xml";
    FuzzSupport::ReplaceFile(file, data + 1, size - 1);
    FuzzSupport::Run([&] {
        std::unique_ptr<SceneTools::ScenePlayer> scene = FuzzSupport::MakeScene(FuzzSupport::DataName(file));
        const std::vector<std::string> animations = ChildNames(scene->GetRootNode(), "animations");
        const std::vector<std::string> events = ChildNames(scene->GetRootNode(), "maps");
        for (int frame = 0; frame < 4; ++frame) {
            scene->Update();
            FuzzSupport::GameFrame(nullptr, true);
            if (frame == 1) {
                for (const std::string& event : events) {
                    scene->FireEvent(event);
                }
                // As the scripts ask a blur for its picture.
                scene->SetVariable("_blur_radius", "4");
                scene->SetVariable("_blur_capture", "1");
                for (LumoraEngine::i32 i = 0; i < scene->GetLayerCount() && i < 64; ++i) {
                    const std::string& path = scene->GetLayer(i)->GetFullPath();
                    scene->FindLayer(path);
                    for (const char* kind : kEveryLayerKinds) {
                        scene->IsPlayingAnimation(kind, path);
                        scene->IsAnimationComplete(kind, path);
                    }
                }
            }
            scene->SetPaused(frame == 2);
        }
        const std::unique_ptr<SceneTools::SceneState> state(scene->CreateState());
        scene->SaveState(*state);
        const std::wstring path = LumoraEngine::StringToWide(FuzzSupport::WorkFolder() + "/fz.scf");
        if (state->Save(path)) {
            const std::unique_ptr<SceneTools::SceneState> again(scene->CreateState());
            if (again->Load(path)) {
                scene->LoadState(*again);
            }
        }
        scene->Update();
        if (scene->GetLayerCount() > 0) {
            for (const std::string& animation : animations) {
                scene->PlayAnimationOnLayer(animation, scene->GetLayer(0)->GetFullPath());
                scene->Update();
                FuzzSupport::GameFrame(nullptr, false);
            }
            scene->Update();
            FuzzSupport::GameFrame(nullptr, true);
        }
    });
    FuzzSupport::RestoreFile(file);
    return 0;
}
