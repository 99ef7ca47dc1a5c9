// A scene snapshot applied to a live scene: the first byte of the input chooses a running scene of
// the demo tree (a location, a subscreen-rich one, the UI bar, the map, the diary, the main menu),
// the rest is a snapshot file in the profile's part folder, which the profile reads into the
// scene's records and the player applies (ScenePlayer::LoadState). The scene then runs a few frames,
// drawn, and is saved again through the profile.

#include <memory>
#include <string>

#include "engine/files/FileBinary.h"
#include "fuzz/FuzzGame.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/GameInputs.h"
#include "game/session/Profile.h"
#include "scene/ScenePlayer.h"

namespace {

// Scenes of any folder draw with the resources of every list.
const bool kAllResources = FuzzSupport::WantAllResources();

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::AllResources();
    if (size == 0) {
        return 0;
    }
    FuzzSupport::Run([&] {
        TheGame::Profile& profile = FuzzSupport::FreshProfile();
        std::unique_ptr<SceneTools::ScenePlayer> scene = FuzzSupport::MakeScene(FuzzSupport::kLiveScenes[data[0] % FuzzSupport::kLiveSceneCount]);
        scene->Update();
        const std::wstring path = profile.SceneStatePath(L"fz");
        {
            LumoraEngine::FileBinary file(path, 1, 0);
            file.Write(data + 1, 1, static_cast<LumoraEngine::u32>(size - 1));
            file.Close();
        }
        profile.LoadSceneState(scene.get(), L"fz");
        for (int frame = 0; frame < 3; ++frame) {
            scene->Update();
            FuzzSupport::GameFrame(nullptr, true);
        }
        profile.SaveSceneState(scene.get(), L"fz");
    });
    return 0;
}
