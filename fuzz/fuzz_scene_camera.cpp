// Camera-animation record: read, then written back.

#include "engine/files/FileBinary.h"
#include "fuzz/FuzzSupport.h"
#include "scene/SceneCameraAnimation.h"

// Writes the input to c.caf, reads it into a fresh camera-animation state inside FuzzSupport::Run,
// and writes that state to c.out in the work folder.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::Init();
    const std::string path = FuzzSupport::WriteInput("c.caf", data, size);
    FuzzSupport::Run([&] {
        SceneTools::SceneCameraAnimationState state;
        {
            LumoraEngine::FileBinary in(path, 0, 1 << 20);
            state.Read(in);
        }
        LumoraEngine::FileBinary out(FuzzSupport::WorkFolder() + "/c.out", 1, 0);
        state.Write(out);
        out.Close();
    });
    return 0;
}
