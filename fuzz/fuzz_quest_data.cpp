// Quest data: the input is split at its first two zero bytes into the quest file, the alternative
// quest file and the navigation file of one game part. A hint system is built over them (broken
// data ends in FatalError), a hint is asked at every location, and the quest state is saved and
// read back.

#include <algorithm>
#include <string>

#include "engine/files/FileBinary.h"
#include "engine/files/FileManager.h"
#include "fuzz/FuzzSupport.h"
#include "quest/HintSystem.h"
#include "quest/NavigationGraph.h"
#include "scene/SceneVariableManager.h"

namespace {

// Locations asked for a hint at most: the search is exhaustive per request.
constexpr size_t kMaxHintLocations = 32;

void WritePart(const char* name, const std::string& text)
{
    FuzzSupport::WriteInput(std::string("data/hint_system/") + name,
                            reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::Init();
    FuzzSupport::InstallFileManager();
    std::string parts[3];
    int part = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0 && part < 2) {
            ++part;
        } else {
            parts[part] += static_cast<char>(data[i]);
        }
    }
    WritePart("quest_se.xml", parts[0]);
    WritePart("quest_specialty_se.xml", parts[1]);
    WritePart("navigation_se.xml", parts[2]);
    const std::string state = FuzzSupport::WorkFolder() + "/hint_state.kts";

    FuzzSupport::Run([&] {
        SceneTools::SceneVariableManager variables;
        variables.SetVariable("light", "on");
        QuestEngine::HintSystemSources sources;
        sources.variables = &variables;
        sources.questPath = "data\\hint_system\\quest_se.xml";
        sources.alternativePath = "data\\hint_system\\quest_specialty_se.xml";
        sources.navigationPath = "data\\hint_system\\navigation_se.xml";
        QuestEngine::HintSystem hints(sources);
        size_t asked = 0;
        for (const auto& location : hints.GetNavigationGraphA()->GetLocations()) {
            if (++asked > kMaxHintLocations) {
                break;
            }
            QuestEngine::HintTarget target;
            hints.GetHint(location.first, target);
        }
        hints.OnItemCollected("key");
        {
            LumoraEngine::FileBinary file(std::wstring(state.begin(), state.end()), 1, 0);
            hints.SaveState(file);
            file.Close();
        }
        LumoraEngine::FileBinary file(std::wstring(state.begin(), state.end()), 0, 1 << 20);
        hints.LoadState(file);
    });
    return 0;
}
