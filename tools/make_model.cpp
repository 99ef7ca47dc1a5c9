// Writes a static model file ("LMMLF" version 203): a unit quad in the x-y plane or a box from
// (-1, -1, -1) to (1, 1, 1), visible, depth-tested, in the first draw list. With a texture name the
// material file of the same name (extension "srf") is written beside it, naming that texture.
//
//   make_model <output> quad|box [texture name]

#include <cstdio>
#include <string>

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileSystem.h"
#include "engine/render/Model.h"
#include "engine/render/ModelFileWriter.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/render/TextureFileWriters.h"

using namespace LumoraEngine;

int main(int argc, char** argv)
{
    const std::string shape = argc >= 3 ? argv[2] : "";
    if ((argc != 3 && argc != 4) || (shape != "quad" && shape != "box")) {
        std::fprintf(stderr, "usage: %s <output> quad|box [texture name]\n", argv[0]);
        return 2;
    }
    MessageManager::Instance(new MessageManager(L"make_model", false, false, L"", L""));
    const u32 flags = ModelFlags::Visible | ModelFlags::DepthTest | ModelFlags::FirstList;
    const ModelFileContents contents = shape == "quad"
                                           ? QuadModelContents(flags, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f), 0.0f)
                                           : BoxModelContents(flags, Vector3(-1.0f), Vector3(1.0f));
    const std::wstring output = StringToWide(argv[1]);
    if (!WriteWholeFile(output, BuildModelFile(contents))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    if (argc == 4) {
        ShaderDescriptor material;
        material.AddTexture(argv[3], false, false);
        std::wstring materialPath = output;
        ChangeExtensionW(materialPath, L"srf");
        if (!material.Save(materialPath)) {
            std::fprintf(stderr, "cannot write the material beside %s\n", argv[1]);
            return 1;
        }
    }
    return 0;
}
