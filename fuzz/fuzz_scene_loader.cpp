// Scene loader: the input is cut at NUL bytes into a scene, an include list and an included scene,
// written as fz\scene.xml, fz\list.xml and fz\inc.xml, and the scene is loaded. Seeds name the list
// as include="list.xml" and declare the included scene in it.

#include <algorithm>
#include <memory>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "scene/SceneLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::Init();
    FuzzSupport::InstallFileManager();
    const char* const names[] = {"fz/scene.xml", "fz/list.xml", "fz/inc.xml"};
    const std::uint8_t* begin = data;
    const std::uint8_t* const end = data + size;
    for (const char* name : names) {
        const std::uint8_t* cut = name == names[2] ? end : std::find(begin, end, std::uint8_t(0));
        FuzzSupport::WriteInput(name, begin, static_cast<std::size_t>(cut - begin));
        begin = cut == end ? end : cut + 1;
    }
    FuzzSupport::Run([] {
        SceneTools::SceneLoader loader;
        std::unique_ptr<SceneTools::SceneNode> root(loader.Load("fz\\scene.xml"));
    });
    return 0;
}
