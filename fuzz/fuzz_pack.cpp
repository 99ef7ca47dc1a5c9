// Pack archive: opened on its own (every file listed, read and extracted), then as the archive
// appended to an executable and as a ".pak" of a base folder through the file manager.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/TextTools.h"
#include "engine/files/FileManager.h"
#include "engine/files/MemoryMappedFile.h"
#include "engine/files/PackFile.h"
#include "fuzz/FuzzSupport.h"

using namespace LumoraEngine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::Init();
    const std::string path = FuzzSupport::WriteInput("base/a.pak", data, size);
    FuzzSupport::Run([&] {
        PackFile pack(StringToWide(path), 0, 0);
        std::vector<std::string> names;
        pack.ListFiles("", "", true, names);
        pack.ListFolders("", names);
        u8 buffer[64];
        for (const std::string& name : names) {
            std::unique_ptr<MemoryMappedFile> view = pack.OpenFile(name);
            if (view != nullptr) {
                u32 got = 0;
                const u32 take = view->GetSize() < sizeof(buffer) ? view->GetSize() : sizeof(buffer);
                view->Read(buffer, take, &got);
            }
            pack.FolderExists(name);
        }
        pack.ExtractAll(StringToWide(FuzzSupport::WorkFolder() + "/out"));
    });
    FuzzSupport::RemoveTree("out");
    FuzzSupport::Run([&] {
        FileManager files(StringToWide(FuzzSupport::WorkFolder() + "/base"), L"", true, StringToWide(path));
        std::vector<std::string> names;
        files.ListFiles("data", "", true, names);
        files.Exists("data\\a");
    });
    return 0;
}
