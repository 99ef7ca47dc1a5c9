// Item groups: the input is split at its first zero byte into an item-groups file and a saved scene
// record (".sif"). The groups are loaded (broken data ends in FatalError), every state of the record
// is loaded into them, every title is built, and the extra layers are switched over a small scene.

#include <memory>
#include <string>

#include "engine/files/FileBinary.h"
#include "engine/files/FileManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/render/ModelManager.h"
#include "fuzz/FuzzRender.h"
#include "fuzz/FuzzSupport.h"
#include "guitools/GUITextTool.h"
#include "quest/GamePartState.h"
#include "quest/GroupManager.h"
#include "scene/ScenePlayer.h"

namespace {

const char* const kScene = "<hall><layers><shelf size='10,10'/><table size='10,10'/></layers><maps/></hall>";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static bool ready = false;
    if (!ready) {
        FuzzSupport::InitRender();
        FuzzSupport::InstallFileManager();
        LumoraEngine::ModelManager::Instance(new LumoraEngine::ModelManager());
        auto* gui = new LumoraEngine::GUIManager();
        LumoraEngine::GUIManager::Instance(gui);
        gui->SetResolution(64.0f, 48.0f);
        FuzzSupport::WriteInput("data/scenes/hall.xml", reinterpret_cast<const std::uint8_t*>(kScene),
                                std::string(kScene).size());
        ready = true;
    }
    std::size_t split = 0;
    while (split < size && data[split] != 0) {
        ++split;
    }
    FuzzSupport::WriteInput("data/scenes/items.xml", data, split);
    const std::string state = FuzzSupport::WriteInput("hall.sif", split < size ? data + split + 1 : data,
                                                      split < size ? size - split - 1 : 0);

    FuzzSupport::Run([&] {
        static GUITools::GUITextTool texts;
        QuestEngine::GroupManager groups(&texts, "hall", "data\\scenes\\items.xml");
        QuestEngine::ProfileScene scene("hall");
        if (split + 1 < size) {
            LumoraEngine::FileBinary file(std::wstring(state.begin(), state.end()), 0, 1 << 20);
            scene.Read(file);
        }
        for (LumoraEngine::u32 i = 0; i < scene.GetStateCount(); ++i) {
            groups.LoadState(scene, i);
        }
        SceneTools::ScenePlayer player("data\\scenes\\hall.xml", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, false, false);
        for (LumoraEngine::u32 i = 0; i < groups.GetGroupCount(); ++i) {
            QuestEngine::Group* group = groups.GetGroup(i);
            group->GetTitleText();
            group->SetHiddenFromList(i % 2 == 0);
        }
        groups.Update(player);
        groups.SaveState(scene, 0);
    });
    return 0;
}
