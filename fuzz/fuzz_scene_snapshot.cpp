// Scene snapshot file: read into a fixed record tree; a tree read whole is checked and written again.

#include "engine/core/TextTools.h"
#include "engine/files/FileBinary.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/SceneSnapshotTree.h"

// Writes the input as s.scf and loads it into a snapshot tree through its wide path. A tree that
// fails to load ends the run. Otherwise slots 3 and 8 of each layer's animation are checked, and
// the body is written beside the input as s.scf.out.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::Init();
    FuzzSupport::InstallFileManager();
    const std::string path = FuzzSupport::WriteInput("s.scf", data, size);
    const std::wstring wide = LumoraEngine::StringToWide(path);
    FuzzSupport::Run([&] {
        auto tree = FuzzSupport::MakeSnapshotTree();
        if (!tree->Load(wide)) {
            return;
        }
        for (const auto& layer : tree->GetLayers()->layers) {
            for (int slot : {3, 8}) {
                const auto* points =
                    dynamic_cast<const SceneTools::ScenePointsSubAnimationState*>(layer->animation->Get(slot));
                if (points != nullptr) {
                    points->HasValidIndexes();
                }
            }
        }
        LumoraEngine::FileBinary out(wide + L".out", 1, 0);
        tree->WriteBody(out);
    });
    return 0;
}
